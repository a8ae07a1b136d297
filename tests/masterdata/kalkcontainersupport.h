#pragma once
// Small calculation kinds for the container tests: a leaf with entered times, a leaf that
// reports calculation messages, and a container kind, registered under test ids.
#include <memory>

#include "base/fields/classinfo.h"
#include "masterdata/kalk/kalkcontainer.h"

namespace kalktest {

inline constexpr uint16_t kTestLeafClass = 30983;
inline constexpr uint16_t kMessageLeafClass = 30984;
inline constexpr uint16_t kTestContainerClass = 30985;

// A leaf with entered times; it contributes a time when active and the time is not 0.
class tTestLeaf : public tKalkObject {
 public:
  tTestLeaf() = default;
  explicit tTestLeaf(LoadingTag t) : tKalkObject(t) {}
  uint16_t GetClassID() const override { return kTestLeafClass; }
  QString GetClassCaption() const override { return QStringLiteral("Testblatt"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  long double GetTrg() override { return Trg; }
  void SetTrg(long double v) override {
    Trg = v;
    Invalidate(false);
  }
  long double GetTg() override { return Tg; }
  void SetTg(long double v) override {
    Tg = v;
    Invalidate(false);
  }
  void SetTr(long double v) override { SetTrg(v); }
  void SetTe(long double v) override { SetTg(v); }
  bool IsZeitberechnungOK() override { return true; }
  bool HasTrg() override { return IsAktiv() && Trg != 0; }
  bool HasTg() override { return IsAktiv() && Tg != 0; }
  long double Trg = 0;
  long double Tg = 0;
};

class tMessageLeaf : public tTestLeaf {
 public:
  tMessageLeaf() = default;
  explicit tMessageLeaf(LoadingTag t) : tTestLeaf(t) {}
  uint16_t GetClassID() const override { return kMessageLeafClass; }
  int GetFehlerAnzahl() override { return Fehler; }
  int Fehler = 0;
};

class tTestContainer : public tKalkObjectContainer {
 public:
  tTestContainer() = default;
  explicit tTestContainer(LoadingTag t) : tKalkObjectContainer(t) {}
  uint16_t GetClassID() const override { return kTestContainerClass; }
  QString GetClassCaption() const override { return QStringLiteral("Testvorgang"); }
  // Field 1: the children, as a list field of leaves.
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
};

// Knows the container kind, the leaf, the cost-centre list entry and the cost centre.
class tContainerDictionary : public tClassDictionaryAccess {
 public:
  tContainerDictionary();
  ~tContainerDictionary() override;
  tClassInfo* FindClassInfo(uint16_t id) override;
  std::unique_ptr<tClassInfo> container, leaf, kstKosten, kostenstelle;
};

std::unique_ptr<tTestLeaf> Leaf(long double trg, long double tg);
void RegisterContainerTestClasses();

}  // namespace kalktest

#pragma once
// Support of the tests of the record bases: small record kinds standing in for the concrete
// master-data records (a parent kind and a child kind with their list entries), a
// calculation database of the parent kind, the dictionary that describes them, and a fixture
// with a logged-in user and record-manager files in a temporary folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "base/fields/classinfo.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "dataengine/rmfixture.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammdatenobject.h"

namespace kalktest {

inline constexpr uint16_t kParentClass = 30990;
inline constexpr uint16_t kChildClass = 30991;
inline constexpr uint16_t kIdxClass = 30992;
inline constexpr uint16_t kKalkClass = 30993;

// The database the test entries load their key-only children from.
tObjectDatenbank*& EntryDatabase();

class tTestIdx : public tStammdatenIdx {
 public:
  using tStammdatenIdx::tStammdatenIdx;
  uint16_t GetClassID() const override { return kIdxClass; }
  tStammdatenObject* GetObject() override;
  bool IsObjectVeraltet() override { return false; }
  int Loads = 0;
};

template <uint16_t Id>
class tTestStamm : public tStammdatenObject {
 public:
  tTestStamm() = default;
  explicit tTestStamm(LoadingTag t) : tStammdatenObject(t) {}
  uint16_t GetClassID() const override { return Id; }
  QString GetClassCaption() const override {
    return Id == kParentClass ? QStringLiteral("Elternsatz") : QStringLiteral("Kindsatz");
  }
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override {
    return MakeStreamable<tTestIdx>(Modus, nullptr);
  }
  int Invalidations = 0;
  void Invalidate(bool) override { ++Invalidations; }
};
using tParent = tTestStamm<kParentClass>;
using tChild = tTestStamm<kChildClass>;

class tTestKalk : public tKalkulationsObject {
 public:
  tTestKalk() = default;
  explicit tTestKalk(LoadingTag t) : tKalkulationsObject(t) {}
  uint16_t GetClassID() const override { return kKalkClass; }
};

// A calculation database of parent records. WithCodeIndex: index 10 on the record number,
// index 11 on the code; otherwise only index 10.
class tTestKalkDb : public tKalkDatenbank {
 public:
  tTestKalkDb(const QString& FileName, bool WithCodeIndex)
      : tKalkDatenbank(FileName, QStringLiteral("Testkalkulation"), 0), WithCode(WithCodeIndex) {
    InitObjektArt();
  }
  std::unique_ptr<tStammKalkObject> CreateObject() override { return MakeStreamable<tParent>(); }
  void CreateDefaultIndex() override;
  bool WithCode;
};

class tTestDictionary : public tClassDictionaryAccess {
 public:
  tTestDictionary();
  ~tTestDictionary() override;
  tClassInfo* FindClassInfo(uint16_t id) override;
  std::unique_ptr<tClassInfo> parent, child, kalk;
};

// The stream image of an object (class id first, no code-page conversion).
QByteArray Image(const tStreamable& o);
// What the database object part of o writes (no class id).
QByteArray DbObjectPart(const tDbObject& o);
// What the tStammKalkObject part of o writes (no class id).
QByteArray StammKalkPart(const tStammKalkObject& o);
std::unique_ptr<tStreamable> FromImage(const QByteArray& b, int16_t* status = nullptr);

struct B {
  QByteArray b;
  B& raw(const QByteArray& r) { b.append(r); return *this; }
  B& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  B& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  B& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  B& str(const QByteArray& s) { u8(static_cast<int>(s.size())); b.append(s); return *this; }
  B& zero(int n) { b.append(QByteArray(n, '\0')); return *this; }
};

class KalkFixture : public RecordManagerFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<tTestKalkDb> OpenDb(bool WithCodeIndex = true, const char* file = "kalk.dat");

  tTestDictionary dict;
};

}  // namespace kalktest

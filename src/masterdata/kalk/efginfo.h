#pragma once
// The valid range of each influence factor a time formula uses: one tEFGInfo per factor
// number with a lower and an upper bound (typed values of dtExtended, undefined while not
// set), kept sorted by number in a tEFGInfoListe.
//
// tEFGInfo stored form: EFGNummer (2 bytes), Zusatz (2 bytes), Untergrenze and Obergrenze
// (each a typed value with its class id).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/datavalue.h"

inline constexpr uint16_t kEFGInfoClassID = 30112;
inline constexpr uint16_t kEFGInfoListeClassID = 30113;

class tEFGInfo : public tStreamable {
 public:
  tEFGInfo(int16_t EFGNummer, long double Untergrenze, long double Obergrenze);
  explicit tEFGInfo(LoadingTag t);
  ~tEFGInfo() override;

  uint16_t GetClassID() const override { return kEFGInfoClassID; }
  QString GetClassCaption() const override { return QStringLiteral("EFG Info"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  bool IsModified() const override;
  void ClearModified() override;

  long double GetUntergrenze() const { return Untergrenze->GetAsExtended(); }
  void SetUntergrenze(long double X);
  long double GetObergrenze() const { return Obergrenze->GetAsExtended(); }
  void SetObergrenze(long double X);

  int16_t EFGNummer = 0;
  std::unique_ptr<tDataValue> Untergrenze;
  std::unique_ptr<tDataValue> Obergrenze;
  uint16_t Zusatz = 0;
};

class tEFGInfoListe : public tSortedWordCollection {
 public:
  explicit tEFGInfoListe(int aLimit);
  explicit tEFGInfoListe(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kEFGInfoListeClassID; }
  const void* KeyOf(const tStreamable* item) const override;

  // Updates the entry with that number or inserts one; the list is marked modified.
  void SetGrenzen(int16_t EFGNummer, long double Untergrenze, long double Obergrenze);
  int16_t GetEFGNummer(int Index) const;  // 1-based, 0 outside
  tEFGInfo* GetInfo(int Index) const;     // 1-based, nullptr outside
  tEFGInfo* FindInfo(int16_t EFGNummer) const;
  // The 1-based position of the entry with that number; 0 when none.
  int IndexOfInfo(int16_t EFGNummer) const;
  // The undefined value outside the list.
  long double GetUntergrenze(int Index) const;
  long double GetObergrenze(int Index) const;
  // The bound values of the entry with that number; nullptr when none.
  tDataValue* GetUntergrenzeWert(int16_t EFGNummer) const;
  tDataValue* GetObergrenzeWert(int16_t EFGNummer) const;
};

// Registers 30112 and 30113.
void RegisterEFGInfoClasses();

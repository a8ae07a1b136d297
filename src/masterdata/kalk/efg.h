#pragma once
// Influence factors: the quantities a time depends on (a weight, a distance, a count), with
// their unit, value type and, for text-valued factors, the allowed discrete values. They are
// the children of influence-factor categories, the top records of the influence-factor
// database. A standard text refers to up to six factors by number through an entry list
// (efg::tEFGListe); the list field "Einflußgrößen" shows them read-only.
//
// tEFG stored form after tStammdatenObject's: Zusatz2, Zusatz1, Einheit (short strings),
// Datentyp (1 byte), Diskret (1 byte), DiskreteWerte (count, limit, delta, then each entry
// with its class id), Zusatzwert (4 bytes). The older layout 30102 has the older master-data
// layout in front.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "masterdata/kalk/stammdatenobject.h"

class tEFGWert;

inline constexpr uint16_t kEFGClassID = 30141;
inline constexpr uint16_t kEFGOldClassID = 30102;
inline constexpr uint16_t kEFGKategorieClassID = 30147;
inline constexpr uint16_t kEFGListeClassID = 30103;
inline constexpr uint16_t kEFGIdxClassID = 30209;
inline constexpr uint16_t kDiskretValuesClassID = 30207;
inline constexpr uint16_t kDiskretWertClassID = 30208;

// A category of influence factors: no fields of its own.
class tEFGKategorie : public tStammdatenObject {
 public:
  tEFGKategorie() = default;
  explicit tEFGKategorie(LoadingTag t) : tStammdatenObject(t) {}

  uint16_t GetClassID() const override { return kEFGKategorieClassID; }
  QString GetCode() const override { return QString(); }
  void GetListText(QString& S) const override { S = GetText(); }
  // A new influence factor with empty code and text.
  std::unique_ptr<tStammKalkObject> CreateChild() override;
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override;
};

// One allowed discrete value of an influence factor: the value (in the factor's data type)
// and the number that stands for it. Stored form: the value (with its class id), then the
// number as 10-byte extended.
class tDiskretWert : public tStreamable {
 public:
  tDiskretWert(std::unique_ptr<tDataValue> Wert, long double Zahl);
  explicit tDiskretWert(LoadingTag t);
  ~tDiskretWert() override;

  uint16_t GetClassID() const override { return kDiskretWertClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Value in the memory form of the entry's data type.
  virtual bool Matches(const void* Value) const;
  virtual long double GetZahl(const void* Value) const;

  std::unique_ptr<tDataValue> Wert;
  long double Zahl = 0;
};

// The discrete values of a factor; stored only inside the factor (written directly).
class tDiskretValues : public tCollection {
 public:
  tDiskretValues() : tCollection(5, 5) {}
  explicit tDiskretValues(LoadingTag t) : tCollection(t) {}
  uint16_t GetClassID() const override { return kDiskretValuesClassID; }
  tDiskretWert* GetEntry(int i) const { return dynamic_cast<tDiskretWert*>(At(i)); }
};

class tEFG : public tStammdatenObject {
 public:
  tEFG(const QString& Code, const QString& Text);
  explicit tEFG(LoadingTag t);
  ~tEFG() override;

  uint16_t GetClassID() const override { return kEFGClassID; }
  uint16_t GetClassInfoID() const override { return kEFGOldClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Einflußgröße"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The older layout 30102.
  void LoadOld(tTVStream& s);
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  bool IsVeraltet() override;
  bool IsEqual(const tStammKalkObject* Other) const override;
  std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) override;

  // 5, 9, 12 or 14; anything else raises "Ungültiger Datentyp für Einflußgrößen".
  void SetDatentyp(uint8_t T);
  uint8_t GetDatentyp() const { return Datentyp; }
  bool HatDiskreteWerte() const;
  // Value in the memory form of Datentyp.
  bool IsWertGueltig(const void* Value) const;
  long double GetWertAlsZahl(const void* Value) const;
  const QString& GetEinheit() const { return Einheit; }
  void SetEinheit(const QString& S) { Einheit = S.left(255); }

  QString Zusatz1;
  QString Zusatz2;
  QString Einheit;
  uint8_t Datentyp = dtExtended;
  uint8_t Diskret = 0;
  std::unique_ptr<tDiskretValues> DiskreteWerte;
  int32_t Zusatzwert = 0;

 private:
  void LoadOwn(tTVStream& s);
};

// An entry of a standard text's factor list: the factor's number 1 to 6 in the text.
// Stored form: that of tStammdatenIdx, then EFGNummer (2 bytes).
class tEFGIdx : public tStammdatenIdx {
 public:
  tEFGIdx(uint8_t Modus, int16_t EFGNummer, std::unique_ptr<tStammdatenObject> EFG);
  tEFGIdx(uint8_t Modus, int16_t EFGNummer, int32_t Datensatz, const QString& Code);
  explicit tEFGIdx(LoadingTag t) : tStammdatenIdx(t) {}

  uint16_t GetClassID() const override { return kEFGIdxClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The held factor; else the provider's, which then learns the record number.
  tStammdatenObject* GetObject() override;
  // Only influence factors are taken.
  void SetObject(std::unique_ptr<tStammdatenObject> Object) override;
  bool IsObjectVeraltet() override;
  tEFG* GetEFG();

  int16_t EFGNummer = 0;
};

namespace efg {

// The influence factors of a standard text, sorted by number (no duplicates). Stored form:
// the sorted collection, then Modus (1 byte).
class tEFGListe : public tSortedWordCollection {
 public:
  explicit tEFGListe(uint8_t Modus);
  explicit tEFGListe(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kEFGListeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  const void* KeyOf(const tStreamable* item) const override;

  tEFGIdx* GetEntry(int Index) const;  // 1-based, nullptr outside
  tEFGIdx* FindEntry(int16_t Nummer) const;
  tEFG* GetEFG(int16_t Nummer) const;
  void SetEFG(int16_t Nummer, std::unique_ptr<tEFG> EFG);
  int16_t GetEFGNummer(int Index) const;
  bool HasCode(const QString& Code) const;
  std::unique_ptr<tEFGWert> CreateEFGWert(int16_t Nummer) const;
  bool IsEqual(const tEFGListe* Other) const;
  void SetOwner(tStammdatenObject* Owner);

  uint8_t Modus = 0;
  tStammdatenObject* Besitzer = nullptr;  // given to new entries; not owned, not stored
};

}  // namespace efg

// The list value of "Einflußgrößen": reads the addressed factor's field, also when asked to
// write, so a standard text's list cannot change a factor.
class tEFGListDataValue : public tListDataValue {
 public:
  tEFGListDataValue() = default;
  explicit tEFGListDataValue(LoadingTag t) : tListDataValue(t) {}
  void TransferSubData(tFieldPath* path, bool toObject) override;
};

class tEFGListClassField : public tListClassField {
 public:
  using tListClassField::tListClassField;
  std::unique_ptr<tDataValue> CreateDataValue() const override;
};

// Registers 30102, 30103, 30141, 30147, 30208 and 30209.
void RegisterEFGClasses();

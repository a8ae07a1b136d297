#pragma once
// The value of one influence factor in a calculation section: a typed value of the factor's
// data type that knows its factor, its number within the standard text, the time formula it
// is entered for, its group and the section that owns it. A change is reported to the
// section (EFGWertGeaendert) and invalidates it.
//
// tEFGWert stored form: that of the typed value (data type, name, has-value byte, data),
// then EFGNummer (2 bytes) and Gruppe (2 bytes).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"

class tEFG;
class tKalkulationsObject;
class tZeitformel;

inline constexpr uint16_t kEFGWertClassID = 30104;
inline constexpr uint16_t kEFGWertListeClassID = 30105;

class tEFGWert : public tDataValue {
 public:
  // A value of the factor's data type (dtExtended without factor); dtExtended starts with
  // the undefined value.
  tEFGWert(tEFG* EFG, int16_t Gruppe, tKalkulationsObject* Abschnitt, tZeitformel* Zeitformel,
           int16_t EFGNummer);
  explicit tEFGWert(LoadingTag t);
  ~tEFGWert() override;

  uint16_t GetClassID() const override { return kEFGWertClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Einflußgrößenwert"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // Raises "Ungültiger Wert für Einflußgröße" for a value the formula or factor rejects.
  void CheckDataValue(const void* src) override;

  // Added operation.
  virtual bool SetGruppe(int16_t G, bool Notify);

  long double GetWertAlsZahl() const;
  // True when Value differed and was taken.
  bool SetWert(const tDataValue& Value, bool Notify);
  void SetEFG(tEFG* E) { EFG = E; }
  tEFG* GetEFG() const { return EFG; }

  tEFG* EFG = nullptr;                       // not owned
  int16_t EFGNummer = 0;
  tZeitformel* Zeitformel = nullptr;         // not owned
  int16_t Gruppe = 0;
  tKalkulationsObject* Abschnitt = nullptr;  // not owned
};

// The values of a section, sorted by EFGNummer.
class tEFGWertListe : public tSortedWordCollection {
 public:
  tEFGWertListe() : tSortedWordCollection(6, 5) {}
  explicit tEFGWertListe(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kEFGWertListeClassID; }
  QString GetClassCaption() const override { return QString(); }
  const void* KeyOf(const tStreamable* item) const override;
  // Every item read must be a tEFGWert; otherwise read error 30105 and no items.
  void Load(tTVStream& s) override;

  tEFGWert* GetWert(int Index) const;  // 1-based, nullptr outside
  tEFGWert* FindWert(int16_t EFGNummer) const;
  // The number of the first value whose factor's trimmed code equals Code; 0 when none.
  int16_t FindNummerByCode(const QString& Code) const;
  void SetAbschnitt(tKalkulationsObject* Abschnitt);
};

// The list value of a value list: the element is found by its EFGNummer.
class tEFGWertListeDataValue : public tListDataValue {
 public:
  tEFGWertListeDataValue() = default;
  explicit tEFGWertListeDataValue(LoadingTag t) : tListDataValue(t) {}
  void TransferSubData(tFieldPath* path, bool toObject) override;
};

class tEFGWertListeClassField : public tListClassField {
 public:
  using tListClassField::tListClassField;
  std::unique_ptr<tDataValue> CreateDataValue() const override;
};

// Registers 30104 and 30105.
void RegisterEFGWertClasses();

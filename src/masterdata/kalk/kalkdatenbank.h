#pragma once
// Object databases of master-data and calculation records, and the usage proof: an index
// whose filter admits a record when the record, or one of its descendants of a given class,
// carries a given code (or one beginning with it).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "dataengine/objectdb/objectdatenbank.h"

class tStammKalkObject;

inline constexpr uint16_t kNachweisFilterBedingungClassID = 30136;
inline constexpr uint16_t kNachweisFilterBedingungOldClassID = 30131;
inline constexpr uint16_t kNachweisIndexDefinitionClassID = 30132;

// The dialog that asks for the code of a new record. Execute shows Code and answers the
// modal result (1 Ok, 2 Abbruch); on Ok Code holds the entered code. One dialog serves a
// whole question loop.
class tCodeEingabe {
 public:
  virtual ~tCodeEingabe() = default;
  virtual int Execute(QString& Code) = 0;
};
// Creates the dialog; installed by the widget layer.
using tCodeEingabeFactory = std::function<std::unique_ptr<tCodeEingabe>()>;
void SetCodeEingabeFactory(tCodeEingabeFactory factory);

class tKalkDatenbank : public tObjectDatenbank {
 public:
  ~tKalkDatenbank() override;

  // Added operations, in slot order.
  // Class id of the records of level Ebene below the database's records.
  virtual uint16_t GetKlassenID(int /*Ebene*/) const { return 0; }
  virtual tIndexDefinition* GetNachweisIndex() { return nullptr; }
  virtual void Import() {}
  virtual std::unique_ptr<tStammKalkObject> CreateObject() = 0;
  // Asks for the code of a new record until it is new, the user accepts a duplicate or
  // cancels.
  virtual void AskNewCode(QString& Code, bool& Cancel);

  // Whether a record with this code exists (exact match on index 11). A database without
  // index 11 answers false.
  bool CodeExists(const QString& Code);
  // Without asking, a new empty record; with asking, nil when the user cancels.
  std::unique_ptr<tStammKalkObject> CreateNewObject(bool Ask);

  int16_t ObjektEbene = 0;
  int16_t ObjektKlasse = 0;
  uint8_t Bereit = 0;

 protected:
  tKalkDatenbank(const QString& FileName, const QString& Name, int8_t OpenMode);
  // Takes ObjektEbene and ObjektKlasse from a record of the database's kind; the concrete
  // databases call it in their constructors (CreateObject is virtual).
  void InitObjektArt();
};

// Stored form after the filter condition's link byte: the code (with "*" appended for a
// prefix) as short string, then KlassenID (2 bytes). The older layout 30131 lacks KlassenID.
class tNachweisFilterBedingung : public tFilterBedingung {
 public:
  explicit tNachweisFilterBedingung(uint16_t KlassenID);
  explicit tNachweisFilterBedingung(LoadingTag t) : tFilterBedingung(t) {}

  uint16_t GetClassID() const override { return kNachweisFilterBedingungClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  // Object must be a tStammKalkObject (the invalid-cast error otherwise).
  bool Matches(const tStreamable* Object) override;

  // A trailing "*" sets the prefix flag; the rest is trimmed.
  void SetCode(const QString& S);

  QString Code;
  uint16_t KlassenID = 0;
  uint8_t Praefix = 0;
};

class tNachweisIndexDefinition : public tFilterIndexDefinition {
 public:
  tNachweisIndexDefinition(uint16_t ClassNo, uint16_t FilterKlassenID);
  explicit tNachweisIndexDefinition(LoadingTag t) : tFilterIndexDefinition(t) {}

  uint16_t GetClassID() const override { return kNachweisIndexDefinitionClassID; }
  // "Verwendungsnachweis", a blank, the condition's code and "*" for a prefix.
  void GetName(QString& S) const override;
  tNachweisFilterBedingung* GetBedingung() const;

  tKalkDatenbank* Datenbank = nullptr;  // not owned, not stored
};

// Registers 30131, 30132 and 30136.
void RegisterKalkDatenbankClasses();

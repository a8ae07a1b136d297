#pragma once
// Master-data records that form trees (work methods with standard texts, influence-factor
// categories with influence factors). A record holds three child lists; an entry either
// embeds its child or refers to the child's own record by record number and code, and such
// a child is loaded on demand through the master-data provider. When the parent is
// inserted, updated or deleted, its referred children follow in the same database.
//
// Stored form after tStammKalkObject's: the lists (30139), the reference (30219 or 0), the
// release info (30205), 4 reserved bytes.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "masterdata/kalk/stammkalkobject.h"

class tStammdatenObject;

inline constexpr uint16_t kStammdatenObjectClassID = 30140;
inline constexpr uint16_t kStammdatenObjectListeClassID = 30138;
inline constexpr uint16_t kStammdatenObjectListenClassID = 30139;
inline constexpr uint16_t kReferenzInfoClassID = 30219;

// A reference to a stored record: its class, how it was made (number or code), its record
// number and the creator and change stamps it had when the reference was taken.
class tReferenzInfo : public tStreamable {
 public:
  tReferenzInfo(uint16_t KlassenID, uint16_t Nummer, const QString& Code);
  explicit tReferenzInfo(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kReferenzInfoClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Record number and both stamps from the record's header.
  void CopyFrom(const tDbObject* Record);
  // Same record number, creation date and creation time.
  bool IsSameRecord(const tDbObject* Record) const;
  const QString& GetCode() const { return Code; }

  uint16_t KlassenID = 0;
  uint16_t Nummer = 0;
  int32_t Datensatz = 0;
  QString Code;
  std::array<uint8_t, kStampSize> Erstellt{};
  std::array<uint8_t, kStampSize> Geaendert{};
};

// One entry of a child list. Mode 0 refers to the child by record number and code; any
// other mode embeds the child in the stored form.
class tStammdatenIdx : public tStreamable {
 public:
  tStammdatenIdx(uint8_t Modus, std::unique_ptr<tStammdatenObject> Object);
  tStammdatenIdx(uint8_t Modus, int32_t Datensatz, const QString& Code);
  explicit tStammdatenIdx(LoadingTag t);
  ~tStammdatenIdx() override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;

  // The child; a key-only entry loads it through the provider (nullptr when it cannot).
  virtual tStammdatenObject* GetObject() = 0;
  virtual void SetObject(std::unique_ptr<tStammdatenObject> Object);
  virtual void UpdateKey();
  virtual bool HasObject() const { return Objekt != nullptr; }
  virtual bool IsObjectVeraltet() = 0;
  virtual bool ReloadObject();

  void SetOwner(tStammdatenObject* Parent);
  // Whether Object is the owner or one of the owner's owners (a damaged list naming its own
  // record or an ancestor's, directly or through a ring of records): such an entry is no
  // child, and loading it would nest without end. The first time the entry is found so, the
  // ring is shown as an error; the entry then stays childless.
  bool NenntBesitzer(const tStammdatenObject* Object);
  // The entry was found to name its owner or an owner's owner (not stored).
  bool IstKreisverweis() const { return SchliesstKreis; }
  // Gives up the held object without freeing it.
  std::unique_ptr<tStammdatenObject> DetachObject();

  uint8_t Modus = 0;
  int32_t Datensatz = 0;
  QString Code;
  std::unique_ptr<tStammdatenObject> Objekt;
  tStammdatenObject* Besitzer = nullptr;  // not owned

 private:
  bool SchliesstKreis = false;
};

// The entries of one list (a plain collection without class id of its own).
class tStammdatenIdxListe : public tCollection {
 public:
  tStammdatenIdxListe() : tCollection(10, 10) {}
  explicit tStammdatenIdxListe(LoadingTag t) : tCollection(t) {}
  tStammdatenIdx* Entry(int i) const { return static_cast<tStammdatenIdx*>(At(i)); }
};

class tStammdatenObjectListe : public tStreamable {
 public:
  tStammdatenObjectListe();
  explicit tStammdatenObjectListe(LoadingTag t);
  ~tStammdatenObjectListe() override;

  uint16_t GetClassID() const override { return kStammdatenObjectListeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  // Also frees the entries waiting in Geloescht.
  void ClearModified() override;

  // 1-based position of the entry whose loaded object is Object; 0 when none.
  virtual int IndexOfObject(const tStammdatenObject* Object) const;
  virtual bool IsEmpty() const { return Eintraege.Count() == 0; }

  int Count() const { return Eintraege.Count(); }
  tStammdatenIdx* Entry(int Index) const;  // 1-based
  void Add(std::unique_ptr<tStammdatenIdx> Entry);
  void InsertAt(int Index, std::unique_ptr<tStammdatenIdx> Entry);  // before position Index
  // Moves the entry to Geloescht.
  void Delete(int Index);
  std::unique_ptr<tStammdatenIdx> Extract(int Index);
  void Move(int From, int To);
  tStammdatenObject* GetObject(int Index) const;
  tStammdatenIdx* GetGeloescht(int Index) const;  // 1-based
  int GeloeschtCount() const { return Geloescht.Count(); }
  void SetOwner(tStammdatenObject* Owner);

  tStammdatenIdxListe Eintraege;
  tStammdatenIdxListe Geloescht;  // not stored
  tStammdatenObject* Besitzer = nullptr;
};

class tStammdatenObjectListen : public tStreamable {
 public:
  tStammdatenObjectListen();
  explicit tStammdatenObjectListen(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kStammdatenObjectListenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;
  void SetOwner(tStammdatenObject* Owner);

  std::array<std::unique_ptr<tStammdatenObjectListe>, 3> Listen;
};

class tStammdatenObject : public tStammKalkObject {
 public:
  tStammdatenObject();
  explicit tStammdatenObject(LoadingTag t);
  ~tStammdatenObject() override;

  uint16_t GetClassID() const override { return kStammdatenObjectClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The older stored form: tStammKalkObject's alone.
  void LoadOld(tTVStream& s);
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void CheckFieldData(tFieldPath*, tDataValue*, int) override {}
  bool IsModified() const override;
  void ClearModified() override;
  void Assign(const tUserClass* source) override;
  std::unique_ptr<tDbObject> CreateCopy() const override;
  int32_t GetNummer() const override;
  void AfterInsert(tObjectDatenbank* Database, bool SetStamps) override;
  void BeforeUpdate(tObjectDatenbank* Database, bool SetChangeStamp, int OnlyIfUnchanged) override;
  void BeforeDelete(tObjectDatenbank* Database) override;
  void PurgeChildren() override;

  tStammKalkObject* GetChild(int Index) const override;
  int GetChildCount() const override;
  bool IsEmpty() const override;
  bool IsReferenz() const override { return Referenz != nullptr; }
  void SetReferenz(bool Flag) override;
  bool AddChild(std::unique_ptr<tStammKalkObject> Object) override;
  void DeleteChild(int Index) override;
  std::unique_ptr<tStammKalkObject> ExtractChild(int Index) override;
  void MoveChild(int From, int To) override;

  // Added operations, in slot order.
  virtual int GetChildNummer(const tStammKalkObject* Child) const;
  virtual bool IsFreigegeben() const { return FreigabeInfo && FreigabeInfo->IsFreigegeben(); }
  virtual tStammdatenObject* GetChildObject(int Index) const;
  virtual bool IsReferenzAktuell() const;
  virtual void SetOwner(tStammdatenObject* Parent) { Besitzer = Parent; }
  // A new, empty entry of the record's own kind; the caller gives it this record
  // (SetObject), since the entry owns what it holds.
  virtual std::unique_ptr<tStammdatenIdx> CreateIdx(uint8_t Modus) = 0;
  virtual void InsertChildAt(int Index, std::unique_ptr<tStammdatenObject> Child);

  void AddZeitformel(std::unique_ptr<tStammdatenObject> Formel);
  tStammdatenObjectListe& Liste(int i) const { return *Listen->Listen[i]; }

  tStammdatenObject* Besitzer = nullptr;  // not owned
  std::unique_ptr<tStammdatenObjectListen> Listen;
  std::array<uint8_t, 4> Reserve{};
  std::unique_ptr<tReferenzInfo> Referenz;
  std::unique_ptr<tFreigabeInfo> FreigabeInfo;

 private:
  void Append(int List, std::unique_ptr<tStammdatenObject> Child, int Before);
};

// Registers 30138, 30139 and 30219.
void RegisterStammdatenClasses();

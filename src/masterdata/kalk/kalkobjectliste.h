#pragma once
// The child lists of a calculation container. The container's record holds only index
// entries (record number of each child plus the child once read); children are separate
// records of the same object database and are read on first access. Entries taken out wait
// in a removed list until the container is stored.
//
// Stored forms: 30119 record number (4 bytes), reserved word (2 bytes); 30120 the entries
// collection (count, limit, delta, then each entry as an object); 30216 selector byte and
// the three lists as objects.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"

class tKalkObject;
class tKalkObjectContainer;
class tObjectDatenbank;

inline constexpr uint16_t kKalkObjectIdxClassID = 30119;
inline constexpr uint16_t kKalkObjectListeClassID = 30120;
inline constexpr uint16_t kKalkObjectListenClassID = 30216;

class tKalkObjectIdx : public tStreamable {
 public:
  tKalkObjectIdx(int32_t Datensatz, std::unique_ptr<tKalkObject> Child, tObjectDatenbank* Datenbank);
  explicit tKalkObjectIdx(LoadingTag t);
  ~tKalkObjectIdx() override;

  uint16_t GetClassID() const override { return kKalkObjectIdxClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;

  // The child, read by record number on first access; nil when it cannot be read. Damaged
  // lists are passed over as records that cannot be read, shown as an error on the first
  // access and never read again: an entry naming the container itself or one of its
  // ancestors (it closes a ring of records), an entry naming a record that another entry
  // read already (see tKalkObjectContainer::IsGelesen), and a record whose header carries
  // another number than the one it is stored under (a copy of another record).
  tKalkObject* GetObject();
  void SetContainer(tKalkObject* C);
  void SetDatenbank(tObjectDatenbank* D) { Datenbank = D; }
  std::unique_ptr<tKalkObject> ReleaseChild();
  // A new entry for a copy of the container: with KeepDatensatz (the copy is a reference) the
  // same record number and, when the child can be read, a copy of it; otherwise record
  // number 0 and a copy of the child, nil when the child cannot be read. No database.
  std::unique_ptr<tKalkObjectIdx> CopyEntry(bool KeepDatensatz);

  tObjectDatenbank* Datenbank = nullptr;  // not owned, not stored
  int32_t Datensatz = 0;
  uint16_t Reserved = 0;
  std::unique_ptr<tKalkObject> Child;
  tKalkObject* Container = nullptr;  // not owned, not stored
  bool Uebergangen = false;           // not stored: the entry is damaged and passed over
};

class tKalkObjectListe : public tStreamable {
 public:
  explicit tKalkObjectListe(tKalkObject* Container = nullptr);
  explicit tKalkObjectListe(LoadingTag t);
  ~tKalkObjectListe() override;

  uint16_t GetClassID() const override { return kKalkObjectListeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void SetModified(bool value) override;
  void ClearModified() override;

  virtual bool AllZeitberechnungOK();
  virtual long double SumTrg();
  virtual long double SumTgAuftrag();
  virtual long double SumTr();
  virtual long double SumTa();
  virtual int IndexOfObject(const tKalkObject* Child);
  virtual bool IsEmpty() const { return Eintraege.Count() == 0; }

  void SetContainer(tKalkObject* C);
  void SetDatenbank(tObjectDatenbank* D);
  void Add(std::unique_ptr<tKalkObject> Child);
  void InsertAt(int Position, std::unique_ptr<tKalkObject> Child);
  void DeleteEntry(int Position);
  std::unique_ptr<tKalkObject> ExtractEntry(int Position);
  void Move(int From, int To);
  tKalkObject* GetChildObject(int Position);
  tKalkObject* GetRemovedObject(int Position);
  int Count() const { return Eintraege.Count(); }
  int RemovedCount() const { return Entfernt.Count(); }
  tKalkObjectIdx* GetEntry(int Position) const;
  tKalkObjectIdx* GetRemovedEntry(int Position) const;
  void ForEachUpdateKostenstelle();
  bool AnyHasTrg();
  bool AnyHasTg();
  uint16_t SumFehlerAnzahl();
  uint16_t SumHinweisAnzahl();
  int32_t SumBerechnungsNr();
  void GetFehlerText(int Index, QString& Text);

  tCollection Eintraege{10, 10};
  tCollection Entfernt{10, 10};  // not stored
  tKalkObject* Container = nullptr;
  tObjectDatenbank* Datenbank = nullptr;

 private:
  template <class F>
  void ForEachChild(F f);
};

class tKalkObjectListen : public tStreamable {
 public:
  explicit tKalkObjectListen(tKalkObject* Container = nullptr);
  explicit tKalkObjectListen(LoadingTag t);
  ~tKalkObjectListen() override;

  uint16_t GetClassID() const override { return kKalkObjectListenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void ClearModified() override;

  // List (Nummer and 0x7F), 0..2; nil for another number.
  tKalkObjectListe* GetListe(int Nummer) const;
  void SetContainer(tKalkObject* C);
  void SetDatenbank(tObjectDatenbank* D);
  void ForEachUpdateKostenstelle();

  uint8_t Selector = 0;
  std::array<std::unique_ptr<tKalkObjectListe>, 3> Listen;
};

// The value of a container's child-list field for the form engine. Its data is the container
// (not a collection): an element is the child at the path's list index, read through the
// child's own field transfer (always reading).
class tKalkObjectListDataValue : public tListDataValue {
 public:
  tKalkObjectListDataValue() = default;
  explicit tKalkObjectListDataValue(LoadingTag t) : tListDataValue(t) {}
  void TransferSubData(tFieldPath* path, bool toObject) override;
  // Binds the value to the container; Level is the path level of the element's fields.
  void SetContainer(tKalkObjectContainer* Container, int32_t Level);
  tKalkObjectContainer* Container() const { return static_cast<tKalkObjectContainer*>(ref_); }
};

class tKalkObjectListClassField : public tListClassField {
 public:
  using tListClassField::tListClassField;
  std::unique_ptr<tDataValue> CreateDataValue() const override;
};

// The steps from an object to its parent that reading child lists took in this process: the
// places of the containers (tKalkObjectContainer::LeseOrt) and the ring checks. They grow with
// the records read, whatever their depth.
uint64_t LeseSchritte();

void RegisterKalkObjectListeClasses();

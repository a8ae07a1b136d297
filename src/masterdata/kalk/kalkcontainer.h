#pragma once
// A calculation object with children: the base of operations, work plans, parts and
// articles. Its setup and per-unit times are the sums of its children's times, or its own
// entered times while no child contributes one; its costs are its children's costs scaled by
// its own quantity. Both are kept in companion objects (tZeitSummen, tKostenSummen) that
// recompute only after something below has changed.
//
// A container may be a reference: it then mirrors a stored master record of the same kind
// (found by code through the calculation master-data provider), shows the master's children
// from the master's database and keeps only its own four factors.
//
// Children are separate records of the container's object database. The store hooks insert
// new children with the container's record number as owner number and delete the records of
// removed children.
//
// Stored form after tKalkObject's: child lists (30216), release info (30205 or 0), cost-centre
// list settings (30222; older records lack it), PPS info (30127 or 0), influence-factor groups
// (30130), two empty objects, cost sums (30215), time sums (30217), a reserved longword.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <map>
#include <set>
#include <utility>

#include "masterdata/kalk/kalkobject.h"

class tEFGGruppenListe;
class tFreigabeInfo;
class tKalkObjectListe;
class tKalkObjectListen;
class tKostenSummen;
class tKSTKostenListe;
class tKSTStellen;
class tPPSInfo;
class tZeitSummen;

// Class id and class-info id of the container; not registered for loading (every stored
// container is of a concrete kind with its own id).
inline constexpr uint16_t kKalkObjectContainerClassID = 30121;

class tKalkObjectContainer : public tKalkObject {
 public:
  tKalkObjectContainer();
  explicit tKalkObjectContainer(LoadingTag t);
  ~tKalkObjectContainer() override;

  uint16_t GetClassID() const override { return kKalkObjectContainerClassID; }
  // An outermost container recomputes its out-of-date time records first.
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // Source must be a container.
  void Assign(const tUserClass* source) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  void CheckFieldData(tFieldPath* path, tDataValue* value, int level) override;
  void SetValueState(tFieldPath* Path, tDataValue* Value, int Level) override;
  bool IsModified() const override;
  void ClearModified() override;
  std::unique_ptr<tDbObject> CreateCopy() const override;
  void SetDatenbank(tObjectDatenbank* Database) override;
  void AfterInsert(tObjectDatenbank* Database, bool SetStamps) override;
  void BeforeUpdate(tObjectDatenbank* Database, bool SetChangeStamp, int OnlyIfUnchanged) override;
  void BeforeDelete(tObjectDatenbank* Database) override;
  void PurgeChildren() override;

  // The tree protocol over list 0.
  tStammKalkObject* GetChild(int Index) const override;
  int GetChildCount() const override;
  bool IsEmpty() const override;
  void DeleteChild(int Index) override;
  std::unique_ptr<tStammKalkObject> ExtractChild(int Index) override;
  void MoveChild(int From, int To) override;
  tPPSInfo* GetPPSInfo() const override { return GetPPSInfoOwner(); }
  // The code may make a child container a reference (its outermost kind is one of the
  // provider's code classes and the code is not blank).
  void SetCode(const QString& S) override;
  void SetReferenz(bool On) override;
  void Invalidate(bool Deep) override;

  // Times and costs through the sums.
  long double GetTrg() override;
  void SetTrg(long double Value) override;
  long double GetTg() override;
  void SetTg(long double Value) override;
  long double GetTr() override;
  void SetTr(long double Value) override;
  long double GetTe() override;
  void SetTe(long double Value) override;
  bool IsZeitberechnungOK() override;
  bool IsReferenzAktuell() override;
  void SetKostenstellenCode(const QString& Text) override;
  double GetKosten(int Art) override;
  bool IsKostenberechnungOK() override;
  void InvalidateKosten(bool Deep) override;
  int GetFehlerAnzahl() override;
  int GetHinweisAnzahl() override;
  void GetFehlerText(int Index, QString& Text) override;
  int32_t GetBerechnungsNr() override;
  void UpdateStammdaten() override;
  void UpdateReferenzen() override;
  void UpdateKostenstelle() override;
  bool HasTrg() override;
  bool HasTg() override;
  int32_t GetChildNummer(const tKalkObject* Child) const override;
  // The own groups, else the parent's.
  tEFGGruppenListe* GetEFGGruppen() const override;
  void InvalidateZeitSummen(bool Deep) override;
  void KindGelesen() override;

  // Added operations, in slot order.
  virtual bool IsPPSFreigegeben();
  virtual bool IsFreigegeben() const;
  virtual tKalkObject* GetChildObject(int Position) const;
  // The parent's owner; without parent the own PPS info.
  virtual tPPSInfo* GetPPSInfoOwner() const;
  virtual void InsertChildAt(int Position, std::unique_ptr<tKalkObject> Child);

  void AddChildObject(std::unique_ptr<tKalkObject> Child);
  // Deletes (the record goes when the container is stored) or extracts (returned, its record
  // stays) the child at Position; when the last child with a setup (basic) time went, the
  // container's own trg (tg) becomes 0.
  std::unique_ptr<tKalkObject> RemoveChild(int Position, bool Extract);
  // A container without parent recomputes every out-of-date time record.
  void RecalcIfTop();

  tKalkObjectListe* Liste0() const;
  tKalkObjectListen* GetListen() const { return Listen.get(); }
  tZeitSummen* GetZeitSummen() const { return ZeitSummen.get(); }
  tKostenSummen* GetKostenSummen() const { return KostenSummen.get(); }
  tEFGGruppenListe* GetEigeneEFGGruppen() const { return EFGGruppen.get(); }
  tFreigabeInfo* GetFreigabeInfo() const { return FreigabeInfo.get(); }
  tPPSInfo* GetEigenePPSInfo() const { return PPSInfo.get(); }
  tKSTStellen* GetKSTStellen() const { return KSTStellen.get(); }
  // The cost-centre cost list, built when absent.
  tKSTKostenListe* GetKSTKostenListe();
  bool HasKSTKostenListe() const { return KSTKostenListe != nullptr; }

  // The records read through the child lists of this container and of the containers below
  // it that read the same database (a reference reading its master's database opens its own):
  // a record is read once, and a second entry naming it gives no child. Kept in memory only; emptied
  // when the lists are replaced (Load, Assign).
  bool IsGelesen(const tObjectDatenbank* Db, int32_t Nr) const { return GeleseneSaetze.count({Db, Nr}) != 0; }
  void MerkeGelesen(const tObjectDatenbank* Db, int32_t Nr) { GeleseneSaetze.insert({Db, Nr}); }
  // Whether a damage of kind Art (0 a ring, 1 a record named twice, 2 a record carrying another
  // number) is met for the first time in this container's reading memory: each kind is said
  // once per reading, however many entries it passes over.
  bool ErsteMeldung(int Art) {
    const uint8_t bit = static_cast<uint8_t>(1u << Art);
    if (GemeldeteSchaeden & bit) return false;
    GemeldeteSchaeden |= bit;
    return true;
  }

  // Where the container stands among the objects above it, kept until any object with children
  // read gets another parent or a container another list database (ObjekteVerschoben): the
  // container whose memory the entries of its lists read in (see tKalkObjectIdx::GetObject),
  // the outermost container above it and the number of levels between the two. Each container
  // takes it from its parent's, so a read costs the same at every depth.
  struct tLeseOrt {
    uint64_t Stand = 0;
    tKalkObjectContainer* Bereich = nullptr;
    tKalkObjectContainer* Wurzel = nullptr;
    int32_t Tiefe = 0;
  };
  const tLeseOrt& LeseOrt();
  // Invalidates every container's tLeseOrt.
  static void ObjekteVerschoben();
  // The records read below this outermost container, each with the least level it was read at;
  // an entry can close a ring only with a record read at its container's level or above.
  std::map<std::pair<const tObjectDatenbank*, int32_t>, int32_t> BaumGelesen;
  // The steps taken from a container to its parent to find its place, counted for the
  // process (a read costs steps in proportion to the records read, not to their depth).
  static uint64_t LeseOrtSchritte();

  uint32_t ReservedLongC = 0;

 protected:
  // The factors a reference keeps while it takes over its master's content.
  void SaveFaktoren();
  void RestoreFaktoren();
  // Gives the child lists the container's database, or for a reference the provider's
  // database of the reference's class.
  void SetListenDatenbank();
  // Takes over the stored master's content keeping (KeepFaktoren) the own four factors.
  void TakeMaster(tKalkObjectContainer* Master, bool KeepFaktoren);
  bool IsGesperrteKlasse() const;
  // Nr is the record of this container or of one of its ancestors in Db.
  bool IsEigenerSatz(int32_t Nr, const tObjectDatenbank* Db) const;

  std::unique_ptr<tKalkObjectListen> Listen;
  std::unique_ptr<tKostenSummen> KostenSummen;
  std::unique_ptr<tZeitSummen> ZeitSummen;
  std::array<double, 4> Faktoren{1.0, 1.0, 1.0, 1.0};
  std::unique_ptr<tPPSInfo> PPSInfo;
  std::unique_ptr<tFreigabeInfo> FreigabeInfo;
  std::unique_ptr<tEFGGruppenListe> EFGGruppen;
  std::unique_ptr<tStreamable> Reserviert1;
  std::unique_ptr<tStreamable> Reserviert2;
  std::unique_ptr<tKSTKostenListe> KSTKostenListe;
  std::unique_ptr<tKSTStellen> KSTStellen;

 private:
  void BindOwned();
  std::set<std::pair<const tObjectDatenbank*, int32_t>> GeleseneSaetze;
  uint8_t GemeldeteSchaeden = 0;
  tLeseOrt Ort;
};

/*
 * Supplies the calculation master data: opens the cost-centre, operation, plan and part databases
 * only when their data and index files exist, and publishes itself through a process-wide pointer
 * once they are open. Class IDs choose the database both for creating new databases and for
 * looking up open ones. Reference checks read records from those databases to tell whether a
 * stored reference is current, in what state it is, or to build a reference from a code or record
 * number.
 */
#include "masterdata/kalk/kalkstammdaten.h"

#include <QFileInfo>

#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "dataengine/objectdb/indexdb.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenobject.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"

namespace {
// Set at the end of the constructor and cleared by the destructor of the same instance; nil before
// and after.
tKalkStammdaten* gKalkStammdaten = nullptr;
bool DictionaryLoaded() { return ClassDictionaryAccess() != nullptr; }
}  // namespace

tKalkStammdaten* KalkStammdatenProvider() { return gKalkStammdaten; }

tKalkStammdaten::tKalkStammdaten(const QString& Path) : tStammdaten(Path) {
  // The base constructor took the path; the cost-centre database belongs to it. The
  // calculation reference is set once the databases are open: a record made while they open
  // (the database asks its record kind) must not ask a provider that is still being built.
  OpenKostenstellenDB();
  // The calculation databases open before the pointer is set, so nothing reads it during opening.
  OpenKalkDatenbanken();
  gKalkStammdaten = this;
}

// Databases close before the pointer is cleared, and the pointer is cleared only when it still
// points to this instance.
tKalkStammdaten::~tKalkStammdaten() {
  KostenstellenDB.reset();
  VorgangDB.reset();
  ArbeitsplanDB.reset();
  BauteilDB.reset();
  if (gKalkStammdaten == this) gKalkStammdaten = nullptr;
}

void tKalkStammdaten::OpenKostenstellenDB() {
  KostenstellenDB.reset();
  // Without the class dictionary no database is opened and KostenstellenDB stays empty.
  if (!DictionaryLoaded()) return;
  // A look-up never creates files: without the database's two files there is no database.
  const QString name = tKostenstellenDB::DateiName();
  if (!QFileInfo(name).isFile() || !QFileInfo(tIndexDb::FileNameFor(name)).isFile()) return;
  try {
    // A failure shows its message and leaves no cost-centre database.
    KostenstellenDB = tKostenstellenDB::Create(-2);
  } catch (const Exception& e) {
    ShowError(e.Message());
    KostenstellenDB.reset();
  }
}

void tKalkStammdaten::SetPfad(const QString& Path) {
  // An unchanged path only reaches the base class: the open database and the loaded parameters are
  // kept.
  const bool anders = Path != Pfad;
  tStammdaten::SetPfad(Path);
  if (!anders) return;
  OpenKostenstellenDB();
  LadeStandardParameter();
}

std::unique_ptr<tKalkDatenbank> tKalkStammdaten::CreateDatenbank(uint16_t KlassenID, int OpenMode) {
  // Modes outside the int8 range throw before the narrowing cast.
  if (OpenMode < -128 || OpenMode > 127) throw ERangeError(QStringLiteral("Bereichsüberschreitung"));
  const auto mode = static_cast<int8_t>(OpenMode);
  // Articles can be created here but have no slot in GetDatenbank, which returns nil for them.
  switch (KlassenID) {
    case calc::kArbeitsplanClassID: return tArbeitsplanDB::Create(mode);
    case calc::kVorgangClassID: return tArbeitsvorgangsDB::Create(mode);
    case calc::kBauteilClassID: return tBauteilDB::Create(mode);
    case calc::kArtikelClassID: return tArtikelDB::Create(mode);
    case kKostenstelleClassID: return tKostenstellenDB::Create(mode);
    default: return tStammdaten::CreateDatenbank(KlassenID, OpenMode);
  }
}

tKalkDatenbank* tKalkStammdaten::GetDatenbank(uint16_t KlassenID) {
  switch (KlassenID) {
    case calc::kArbeitsplanClassID: return ArbeitsplanDB.get();
    case calc::kVorgangClassID: return VorgangDB.get();
    case calc::kBauteilClassID: return BauteilDB.get();
    case kKostenstelleClassID: return KostenstellenDB.get();
    default: return nullptr;
  }
}

// False for no reference, no open database or a failing check; true only when the record is
// unchanged since the stored stamp.
bool tKalkStammdaten::IsReferenzAktuell(const tReferenzInfo* Referenz) {
  if (!Referenz) return false;
  tKalkDatenbank* db = GetDatenbank(Referenz->KlassenID);
  if (!db) return false;
  try {
    return !db->IsChangedSince(Referenz->Datensatz, Referenz->Geaendert.data());
  } catch (const Exception&) {
    return false;
  }
}

// 1 no reference or database, 2 unreadable or another record, 0 stamp equal, 3 changed with the
// same code, 4 changed with another code or not a master object.
int tKalkStammdaten::GetReferenzStatus(const tReferenzInfo* Referenz) {
  if (!Referenz) return 1;
  tKalkDatenbank* db = GetDatenbank(Referenz->KlassenID);
  if (!db) return 1;
  std::unique_ptr<tDbObject> o;
  try {
    o = db->GetObject(Referenz->Datensatz, false);
  } catch (const Exception&) {
    return 2;
  }
  if (!o || !Referenz->IsSameRecord(o.get())) return 2;
  if (o->CompareChangeStamp(Referenz->Geaendert.data()) == 0) return 0;
  auto* r = dynamic_cast<tStammKalkObject*>(o.get());
  return r && r->GetCode() == Referenz->GetCode() ? 3 : 4;
}

std::unique_ptr<tReferenzInfo> tKalkStammdaten::CreateReferenzInfoByCode(uint16_t KlassenID, const QString& Code) {
  try {
    tKalkDatenbank* db = GetDatenbank(KlassenID);
    if (!db) return nullptr;
    auto ref = MakeStreamable<tReferenzInfo>(KlassenID, uint16_t{0}, Code);
    // Switching the index stays in effect on the database after the call.
    db->SetIndex(128 + 11);
    const void* values[] = {&Code};
    // With no match the reference is still returned, holding only class and code; any exception
    // gives nil.
    if (std::unique_ptr<tDbObject> o = db->FindObject(0, values, 0)) ref->CopyFrom(o.get());
    return ref;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<tReferenzInfo> tKalkStammdaten::CreateReferenzInfo(uint16_t KlassenID, int32_t Datensatz) {
  // The record number must fit the 16-bit field the reference is built with.
  if (Datensatz < 0 || Datensatz > 65535) return nullptr;
  try {
    tKalkDatenbank* db = GetDatenbank(KlassenID);
    if (!db) return nullptr;
    auto ref = MakeStreamable<tReferenzInfo>(KlassenID, static_cast<uint16_t>(Datensatz), QString());
    ref->Datensatz = Datensatz;
    if (std::unique_ptr<tDbObject> o = db->GetObject(Datensatz, false)) ref->CopyFrom(o.get());
    return ref;
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<tKostenstelle> tKalkStammdaten::LookupKostenstelle(const QString& Code) {
  // Without a cost-centre database every look-up gives nil.
  return KostenstellenDB ? KostenstellenDB->FindByCode(Code) : nullptr;
}

namespace {
// A database of this kind is opened only when both its files exist in a set calculation-data
// folder: the provider never creates files and never falls back on the current directory.
template <class T>
std::unique_ptr<tKalkDatenbank> OpenExisting() {
  tStammApp* app = StammApp();
  // No application or an empty calculation-data path means no database, not a look-up in the
  // current directory.
  if (!app || app->GetKalkDatenPfad().isEmpty()) return nullptr;
  const QString name = tNachweisDb::DateiName(T::kArt);
  if (!QFileInfo(name).isFile() || !QFileInfo(tIndexDb::FileNameFor(name)).isFile()) return nullptr;
  return T::Create(0);
}
}  // namespace

void tKalkStammdaten::OpenKalkDatenbanken() {
  // All three are closed first, so a reopen never keeps old databases.
  VorgangDB.reset();
  ArbeitsplanDB.reset();
  BauteilDB.reset();
  if (!DictionaryLoaded()) return;
  try {
    // A throw stops the later opens; the ones before stay open.
    VorgangDB = OpenExisting<tArbeitsvorgangsDB>();
    ArbeitsplanDB = OpenExisting<tArbeitsplanDB>();
    BauteilDB = OpenExisting<tBauteilDB>();
  } catch (const Exception& e) {
    // The databases opened before the failure stay open.
    ShowError(e.Message());
  }
}

// Any non-null parameter counts as changed.
bool tKalkStammdaten::StandardParameterGeaendert(const tParameter* Parameter) { return Parameter != nullptr; }

/*
 * Implements the neutral base of the master-data provider and the global pointer that reaches it.
 * The constructor installs itself as the provider and takes the path, and the clipboard lives only
 * while the data-description dictionary is loaded. Most look-ups answer with nothing, with no
 * database or with "current". CreateDatenbank opens the two kinds of database known here, and
 * GetReferenzObject resolves a reference through GetDatenbank.
 */
#include "masterdata/kalk/stammdaten.h"

#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "dataengine/objectdb/objectdatenbank.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammdatendb.h"
#include "masterdata/kalk/stammdatenobject.h"

namespace {
tStammdaten* gStammdaten = nullptr;
// The data-description dictionary installs itself as the class look-up while it is loaded.
bool DictionaryLoaded() { return ClassDictionaryAccess() != nullptr; }
}  // namespace

tStammdaten* StammdatenProvider() { return gStammdaten; }

tStammdaten::tStammdaten(const QString& Path) {
  gStammdaten = this;
  SetPfad(Path);
  // Aktiv is set only after SetPfad, since SetPfad skips an unchanged path once Aktiv is set.
  Aktiv = 1;
  Trenner = QStringLiteral(".");
}

tStammdaten::~tStammdaten() {
  Clipboard.reset();
  // The pointer is cleared only when it still points here, so ending an older provider leaves a
  // newer one in place.
  if (gStammdaten == this) gStammdaten = nullptr;
}

void tStammdaten::SetPfad(const QString& Path) {
  // A fresh provider takes the first path also when it is empty, so the clipboard rule runs.
  if (Path == Pfad && Aktiv) return;
  Pfad = Path;
  if (DictionaryLoaded()) {
    if (!Clipboard) Clipboard = std::make_unique<tStammKalkClipboard>();
  } else {
    Clipboard.reset();
  }
}

void tStammdaten::GetAVCode(const tStammKalkObject*, QString& S) { S.clear(); }
void tStammdaten::GetSTDTextName(const tStammKalkObject*, QString& S) { S.clear(); }

std::unique_ptr<tKalkDatenbank> tStammdaten::CreateDatenbank(uint16_t KlassenID, int OpenMode) {
  // The range is checked before narrowing to int8_t, so 200 raises ERangeError instead of becoming
  // -56.
  if (OpenMode < -128 || OpenMode > 127) throw ERangeError(QStringLiteral("Bereichsüberschreitung"));
  const auto mode = static_cast<int8_t>(OpenMode);
  switch (KlassenID) {
    // Two class ids lead to the same kind of database; any other id gives nullptr.
    case 30100: return tAVDB::Create(mode);
    case 30102:
    case 30147: return tEFGDB::Create(mode);
    default: return nullptr;
  }
}

bool tStammdaten::IsReferenzAktuell(const tReferenzInfo*) { return true; }
int tStammdaten::GetReferenzStatus(const tReferenzInfo*) { return 0; }
std::unique_ptr<tReferenzInfo> tStammdaten::CreateReferenzInfoByCode(uint16_t, const QString&) { return nullptr; }
std::unique_ptr<tReferenzInfo> tStammdaten::CreateReferenzInfo(uint16_t, int32_t) { return nullptr; }
tKalkDatenbank* tStammdaten::GetDatenbank(uint16_t) { return nullptr; }
// Any given object counts as outdated here; only nullptr does not.
bool tStammdaten::IsEFGVeraltet(const tStammKalkObject* EFG) { return EFG != nullptr; }
bool tStammdaten::IsSTDTextVeraltet(const tStammKalkObject* Text) { return Text != nullptr; }
bool tStammdaten::IsZeitformelVeraltet(const tStammKalkObject* Formel) { return Formel != nullptr; }

std::unique_ptr<tDbObject> tStammdaten::GetReferenzObject(const tReferenzInfo* Referenz) {
  if (!Referenz) return nullptr;
  tKalkDatenbank* db = GetDatenbank(Referenz->KlassenID);
  if (!db) return nullptr;
  std::unique_ptr<tDbObject> o = db->GetObject(Referenz->Datensatz, false);
  // A record that is no longer the referenced one gives nullptr, as do a missing database and a
  // missing record.
  if (o && !Referenz->IsSameRecord(o.get())) return nullptr;
  return o;
}

/*
 * Defines the four databases of the calculation records, each by one description, together with
 * the behaviour of their common base. A description gives the file, the names and the class ids of
 * the record level and its descendants. The base opens the file from the calculation-data folder
 * and answers the class id of a level. It also finds and binds the usage-proof index and creates
 * the three default indexes when the list is empty. The concrete kinds create their record
 * objects, and two of them also run an import.
 */
#include "masterdata/kalk/nachweisdb.h"

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/fileroutines.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/stammapp.h"

using calc::kAblaufabschnittClassID;
using calc::kArbeitsplanClassID;
using calc::kArtikelClassID;
using calc::kBauteilClassID;
using calc::kVorgangClassID;

// Class ids run from the record class downward and are padded with 0: operations reach two levels,
// work plans three, parts four and articles all five.
const tNachweisDbArt tArbeitsvorgangsDB::kArt{
    "Vorgang.dat", "Arbeitsvorgänge", "Standardvorgangscode", "tArbeitsVorgangDB",
    {kVorgangClassID, kAblaufabschnittClassID, 0, 0, 0}, 1};
const tNachweisDbArt tArbeitsplanDB::kArt{
    "Arbeitsplan.dat", "Arbeitspläne", "Arbeitsplancode", "tArbeitsplanDB",
    {kArbeitsplanClassID, kVorgangClassID, kAblaufabschnittClassID, 0, 0}, 2};
const tNachweisDbArt tBauteilDB::kArt{
    "Bauteil.dat", "Bauteile", "Bauteilcode", "tBauteilDB",
    {kBauteilClassID, kArbeitsplanClassID, kVorgangClassID, kAblaufabschnittClassID, 0}, 2};
const tNachweisDbArt tArtikelDB::kArt{
    "Artikel.dat", "Artikel", "Artikelcode", "tArtikelDB",
    {kArtikelClassID, kBauteilClassID, kArbeitsplanClassID, kVorgangClassID, kAblaufabschnittClassID}, 2};

// ---------------------------------------------------------------------- tNachweisDb

QString tNachweisDb::DateiName(const tNachweisDbArt& Art) {
  tStammApp* app = StammApp();
  return FindFileAnyCase((app ? app->GetKalkDatenPfad() : QString()) + QString::fromUtf8(Art.Datei));
}

tNachweisDb::tNachweisDb(const tNachweisDbArt& Art, int8_t OpenMode)
    : tKalkDatenbank(DateiName(Art), QString::fromUtf8(Art.Name), OpenMode), Art(Art) {
  // The record kind until a record of it tells its own.
  ObjektKlasse = static_cast<int16_t>(Art.KlassenIDs[0]);
}

tNachweisDb::~tNachweisDb() = default;

void tNachweisDb::RaiseCreateFailure(const tNachweisDbArt& Art, const Exception& e) {
  // The database name goes in front of the message, so the caller can see which of the four files
  // failed.
  throw Exception(QString::fromUtf8(Art.Name) + QStringLiteral(": ") + e.Message());
}

// Levels outside 0..4 answer 0 rather than reading past the array.
uint16_t tNachweisDb::GetKlassenID(int Ebene) const { return Ebene >= 0 && Ebene < 5 ? Art.KlassenIDs[Ebene] : 0; }

tIndexDefinition* tNachweisDb::GetNachweisIndex() {
  tIndexList* list = GetIndexList();
  if (!list) return nullptr;
  // The list is searched only while no position is known; the first usage-proof definition found
  // is bound to this database.
  if (NachweisPosition == 0) {
    for (int i = 0; i < list->Count(); ++i) {
      if (auto* d = dynamic_cast<tNachweisIndexDefinition*>(list->Definition(i))) {
        // The position is stored 1-based, so that 0 can mean not found yet.
        NachweisPosition = static_cast<uint16_t>(i + 1);
        d->Datenbank = this;
        break;
      }
    }
  }
  // A list that lost definitions since has nothing at the remembered position.
  if (NachweisPosition == 0 || NachweisPosition > list->Count()) return nullptr;
  tIndexDefinition* d = list->Definition(NachweisPosition - 1);
  // A usage proof made anew at that place belongs to this database as well.
  if (auto* n = dynamic_cast<tNachweisIndexDefinition*>(d); n && !n->Datenbank) n->Datenbank = this;
  return d;
}

void tNachweisDb::CreateDefaultIndex() {
  tKalkDatenbank::CreateDefaultIndex();
  // The base call may already have made indexes, and only a list that is still empty gets the
  // defaults here.
  if (GetIndexList()->Count() > 0) return;
  const uint16_t klasse = Art.KlassenIDs[0];
  try {
    // The order of the CreateIndex calls gives the numbers of the header: the record number first,
    // then the code index named by the description, then the usage proof.
    auto nummer = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Datensatznummer"), false, klasse, false, 0);
    nummer->AddField(QStringLiteral("Datensatznummer"), dtInt32, 0, false, 4);
    CreateIndex(std::move(nummer));
    auto code = MakeStreamable<tFilterIndexDefinition>(QString::fromUtf8(Art.CodeIndex), true, klasse, false, 0);
    code->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 50);
    CreateIndex(std::move(code));
    // The usage proof joins ObjektKlasse with the class of the next level, GetKlassenID(1): for
    // articles this is the part class.
    CreateIndex(MakeStreamable<tNachweisIndexDefinition>(static_cast<uint16_t>(ObjektKlasse), GetKlassenID(1)));
  } catch (const Exception& e) {
    ShowError(QStringLiteral("Fehler bei der Indexdefinition (") + QString::fromUtf8(Art.Klasse) +
              QStringLiteral(".CreateDefaultIndex).\r") + e.Message());
  }
}

// ---------------------------------------------------------------------- the four kinds

std::unique_ptr<tStammKalkObject> tArbeitsvorgangsDB::CreateObject() { return MakeStreamable<calc::tVorgang>(); }
std::unique_ptr<tStammKalkObject> tArbeitsplanDB::CreateObject() { return MakeStreamable<calc::tArbeitsplan>(); }
std::unique_ptr<tStammKalkObject> tBauteilDB::CreateObject() { return MakeStreamable<calc::tBauteil>(); }
std::unique_ptr<tStammKalkObject> tArtikelDB::CreateObject() { return MakeStreamable<calc::tArtikel>(); }

// Only operations and work plans have an import, and the runner gets this database as its target.
void tArbeitsvorgangsDB::Import() { RunImportRunner(tImportArt::Standardvorgaenge, this); }
void tArbeitsplanDB::Import() { RunImportRunner(tImportArt::Arbeitsplaene, this); }

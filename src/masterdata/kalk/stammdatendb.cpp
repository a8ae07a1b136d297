/*
 * Opens the two master-data databases: tAVDB on "Stammdaten.dat" and tEFGDB on "EFG.dat", both
 * located in the master-data folder by StammdatenDatei. Each CreateDefaultIndex runs the base
 * index setup, sets Bereit and then adds a code index over one class of its records through
 * CreateCodeIndex. GetKlassenID maps level 0 to the record class and level 1 to the child class,
 * and Import runs the matching import.
 */
#include "masterdata/kalk/stammdatendb.h"

#include "base/lang/messages.h"
#include "base/text/fileroutines.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/stammappaccess.h"

namespace {

QString StammdatenDatei(const char* name) {
  tStammAppAccess* app = StammAppAccess();
  // Without an app only the bare file name is looked up.
  return FindFileAnyCase((app ? app->GetStammdatenPfad() : QString()) + QString::fromLatin1(name));
}

// The code index of the records of class KlassenID, created when the database has no index
// yet. A failure of the definition is shown with Message in front.
void CreateCodeIndex(tObjectDatenbank& db, const char* IndexName, uint16_t KlassenID, const char* Message) {
  // Only a database without any index gets the code index, so an existing database keeps its
  // indexes and never receives a second one.
  if (db.GetIndexList()->Count() > 0) return;
  try {
    // The index covers only records of class KlassenID and is keyed by their field Code.
    auto def = MakeStreamable<tFilterIndexDefinition>(QString::fromLatin1(IndexName), true, KlassenID, false, 0);
    def->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 50);
    db.CreateIndex(std::move(def));
  } catch (const EDevException& e) {
    ShowError(QString::fromLatin1(Message) + QLatin1Char('\r') + e.Message());
  }
}

}  // namespace

// ---------------------------------------------------------------------- tAVDB

tAVDB::tAVDB(int8_t OpenMode)
    : tKalkDatenbank(StammdatenDatei("Stammdaten.dat"), QStringLiteral("Stammdaten"), OpenMode) {
  InitObjektArt();
}

void tAVDB::CreateDefaultIndex() {
  tKalkDatenbank::CreateDefaultIndex();
  Bereit = 1;
  CreateCodeIndex(*this, "AV Code", kArbeitsverfahrenClassID, "Fehler bei der Indexdefinition (tAVDB.CreateDefaultIndex).");
}

uint16_t tAVDB::GetKlassenID(int Ebene) const {
  // Any level other than 0 and 1 gives 0.
  return Ebene == 0 ? kArbeitsverfahrenClassID : Ebene == 1 ? kSTDTextOldClassID : 0;
}

std::unique_ptr<tStammKalkObject> tAVDB::CreateObject() { return MakeStreamable<tArbeitsverfahren>(); }

void tAVDB::Import() { RunImportRunner(tImportArt::Arbeitsverfahren, this); }

// ---------------------------------------------------------------------- tEFGDB

tEFGDB::tEFGDB(int8_t OpenMode)
    : tKalkDatenbank(StammdatenDatei("EFG.dat"), QStringLiteral("Einflußgrößen"), OpenMode) {
  InitObjektArt();
}

void tEFGDB::CreateDefaultIndex() {
  tKalkDatenbank::CreateDefaultIndex();
  Bereit = 1;
  // The index holds the influence factors, not the categories.
  CreateCodeIndex(*this, "EFG Code", kEFGOldClassID, "Fehler bei der Indexdefinition (tEFGDB.CreateDefaultIndex).");
}

uint16_t tEFGDB::GetKlassenID(int Ebene) const {
  return Ebene == 0 ? kEFGKategorieClassID : Ebene == 1 ? kEFGOldClassID : 0;
}

std::unique_ptr<tStammKalkObject> tEFGDB::CreateObject() { return MakeStreamable<tEFGKategorie>(); }

void tEFGDB::Import() { RunImportRunner(tImportArt::Einflussgroessen, this); }

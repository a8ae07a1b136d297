/*
 * Takes over the catalogues of work methods and influence factors into the calculation databases
 * inside modal progress dialogs. AVImport and EFGImport load the catalogue list, build a progress
 * dialog on it and call Execute. The modal dialog runs the whole import in AfterShow, catches any
 * exception into failure_ and closes itself. RunModal then raises that exception again after exec
 * returns, and the routine's catch shows it in an error box. Cancel sets Abbruch, which the loops
 * test between entries. The work-method import also pumps messages between texts so that a click
 * can arrive.
 */
#include "masterdata/ui/katalogimport.h"

#include <memory>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"
#include "masterdata/grundliste.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"

namespace {

// Throws rather than returning null, so any catalogue path lookup without an application object
// ends in the error box.
tStammApp& App() {
  tStammApp* app = StammApp();
  if (!app) throw Exception(QStringLiteral("Es gibt kein Stammdaten-Anwendungsobjekt."));
  return *app;
}

// Turns a captured exception into text for the error box: an Exception's message, a
// std::exception's what() in local 8-bit encoding, and an empty string for anything else.
QString MessageOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return x.Message();
  } catch (const std::exception& x) {
    return QString::fromLocal8Bit(x.what());
  } catch (...) {
    return QString();
  }
}

// Runs a modal progress dialog; a failure stored by its import is raised again here.
template <class Dlg>
int RunModal(Dlg& dlg, std::exception_ptr& failure) {
  // exec has to return first so the dialog is closed before the stored failure is raised; the
  // result is then discarded.
  const int result = dlg.exec();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------- work methods

tDlgProgressAV::tDlgProgressAV(tKalkDatenbank* Db, tGrundListe* Liste)
    : tDlgProgress(0, 0, QStringLiteral("Arbeitsverfahren werden importiert ..."), QString(), 1, true),
      Datenbank(Db),
      Liste(Liste) {
  setObjectName(QStringLiteral("DlgProgressAV"));
  if (!Db)
    throw EDevException(QStringLiteral("Ungültige Arbeitsverfahrendatenbank."), QStringLiteral("tDlgProgressAV.Create"));
  if (!Liste)
    throw EDevException(QStringLiteral("Ungültige Arbeitsverfahrenliste."), QStringLiteral("tDlgProgressAV.Create"));
  // Opens the remark file for the dialog's whole life. A nonzero status raises with text 1014, and
  // the destructor closes the file only when the status is 0.
  OpenStdBemerkungDatei(0, BemerkungPos.data(), BemerkungStatus);
  if (BemerkungStatus != 0) throw EDevException(GetLanguageText(1014), QStringLiteral("tDlgProgressAV.Create"));
  // The maximum is the entry count, since entries and progress steps are numbered from 1.
  SetMax(Liste->Count());
}

tDlgProgressAV::~tDlgProgressAV() {
  if (BemerkungStatus == 0) {
    int result = 0;
    CloseStdBemerkungDatei(BemerkungPos.data(), result);
  }
}

int tDlgProgressAV::Execute() { return RunModal(*this, failure_); }

void tDlgProgressAV::AfterShow() {
  // The constructor already refuses null pointers; this only keeps a dialog without them from
  // doing anything.
  if (!Datenbank || !Liste) return;
  // A failure closes the dialog and reaches the routine outside the window system's event
  // handling.
  try {
    Import();
  } catch (...) {
    failure_ = std::current_exception();
  }
  // Closes with Accepted also after a failure or a cancel; the caller learns of a failure only
  // through Execute's rethrow.
  done(QDialog::Accepted);
}

void tDlgProgressAV::Import() {
  // An empty catalogue counts as a failure and ends in the error box.
  if (Liste->Count() == 0) throw Exception(QStringLiteral("Keine Arbeitsverfahren zum Importieren gefunden."));
  // A cancel stops before the next entry; work methods already inserted stay in the database.
  for (int i = 1; i <= Liste->Count() && !Abbruch; ++i) {
    ProgressEvent(nullptr, i);
    ImportEntry(i);
  }
}

void tDlgProgressAV::ImportEntry(int Index) {
  const tGrundtext* entry = Liste->GetItem(Index);
  if (!entry) throw EDevException(QStringLiteral("Ungültiges Arbeitsverfahren."), QStringLiteral("tDlgProgressAV.Import"));
  auto av = MakeStreamable<tArbeitsverfahren>(entry);

  tStandardliste texte(100, 50);
  bool ok = false;
  // When the standard-text file for this code cannot be read, ok stays false and the work method
  // is stored without texts.
  texte.LoadFromFile(App().GetStdTextDatei(entry->GetCode()), ok);
  if (ok) {
    for (int j = 1; j <= texte.Count() && !Abbruch; ++j) {
      tStandardtext* katalogtext = texte.GetItem(j);
      if (!katalogtext)
        throw EDevException(QStringLiteral("Ungültiger Standardtext."), QStringLiteral("tDlgProgressAV.Import"));
      // Each text loads its remark from the open remark file before it is copied into a tSTDText
      // child.
      katalogtext->LoadBemerkung(BemerkungPos.data());
      av->AddChild(MakeStreamable<tSTDText>(uint8_t{0}, static_cast<const tStandardtext*>(katalogtext)));
      // A long work method can be cancelled between its texts.
      PumpMessages(false);
    }
  }
  // The work method is inserted first, then gets its formulas through its index entries, and is
  // written once more by UpdateObject.
  Datenbank->InsertObject(av.get(), true);

  // Time formulas come only from a provider of type tStammdatenAlt; with any other provider the
  // texts keep none.
  if (auto* provider = dynamic_cast<tStammdatenAlt*>(StammdatenProvider())) {
    for (int c = 1; c <= av->GetChildCount(); ++c) {
      tStammdatenIdx* idx = av->Liste(0).Entry(c);
      tStammdatenObject* text = av->GetChildObject(c);
      // A child without an index entry or object gets no formula.
      if (!idx || !text) continue;
      // A text can receive both a Tombel formula and a general formula, each only when the
      // provider creates one.
      if (std::unique_ptr<tTombelFormel> f = provider->CreateTombelFormel(idx)) text->AddZeitformel(std::move(f));
      if (std::unique_ptr<tAllgemeineFormel> f = provider->CreateAFormel(idx)) text->AddZeitformel(std::move(f));
    }
  }
  Datenbank->UpdateObject(av.get(), true, true);
}

void AVImport(tKalkDatenbank* Db) {
  try {
    if (!Db) throw EDevException(QStringLiteral("Ungültige Arbeitsverfahrendatenbank."), QStringLiteral("AVImport"));
    tAVListe liste(100, 50);
    bool ok = false;
    liste.LoadFromFile(App().GetAVKatalogDatei(), false, ok);
    // An unreadable catalogue raises here, so no dialog is built.
    if (!ok) throw Exception(QStringLiteral("Fehler beim Lesen der Arbeitsverfahren."));
    tDlgProgressAV dlg(Db, &liste);
    dlg.Execute();
  } catch (...) {
    ShowError(QStringLiteral("Fehler beim Importieren der Arbeitsverfahren.") + QStringLiteral("\n\r") +
              MessageOf(std::current_exception()));
  }
}

// ---------------------------------------------------------------------- influence factors

tDlgProgressEFG::tDlgProgressEFG(tKalkDatenbank* Db, tGrundListe* Liste)
    : tDlgProgress(0, 0, QStringLiteral("Einflußgrößen werden importiert ..."), QString(), 1, true),
      Datenbank(Db),
      Liste(Liste) {
  setObjectName(QStringLiteral("DlgProgressEFG"));
  if (!Db)
    throw EDevException(QStringLiteral("Ungültige Einflußgrößendatenbank."), QStringLiteral("tDlgProgressEFG.Create"));
  if (!Liste)
    throw EDevException(QStringLiteral("Ungültige Einflußgrößenliste."), QStringLiteral("tDlgProgressEFG.Create"));
  SetMax(Liste->Count());
}

int tDlgProgressEFG::Execute() { return RunModal(*this, failure_); }

void tDlgProgressEFG::AfterShow() {
  if (!Datenbank || !Liste) return;
  try {
    Import();
  } catch (...) {
    failure_ = std::current_exception();
  }
  done(QDialog::Accepted);
}

void tDlgProgressEFG::Import() {
  // An empty catalogue raises as in the work-method import.
  if (Liste->Count() == 0) throw Exception(QStringLiteral("Keine Einflußgrößen zum Importieren gefunden."));
  auto kategorie = MakeStreamable<tEFGKategorie>();
  kategorie->SetText(QStringLiteral("Allgemeine Einflußgrößen"));
  for (int i = 1; i <= Liste->Count() && !Abbruch; ++i) {
    ProgressEvent(nullptr, i);
    const tGrundtext* entry = Liste->GetItem(i);
    // Missing entries are skipped here, whereas the work-method import raises on them.
    if (!entry) continue;
    kategorie->AddChild(MakeStreamable<tEFG>(entry->GetCode(), entry->GetText()));
  }
  // After a cancel the category is discarded whole: cancelling at entry 40 of 100 stores nothing.
  if (!Abbruch) Datenbank->InsertObject(kategorie.get(), true);
}

void EFGImport(tKalkDatenbank* Db) {
  try {
    if (!Db) throw EDevException(QStringLiteral("Ungültige Einflußgrößendatenbank."), QStringLiteral("EFGImport"));
    tEFGListe liste(100, 50);
    bool ok = false;
    liste.LoadFromFile(App().GetEFGKatalogDatei(), false, ok);
    if (!ok) throw Exception(QStringLiteral("Fehler beim Lesen der Einflußgrößen."));
    tDlgProgressEFG dlg(Db, &liste);
    dlg.Execute();
  } catch (...) {
    ShowError(QStringLiteral("Fehler beim Importieren der Einflußgrößen.") + QStringLiteral("\n\r") +
              MessageOf(std::current_exception()));
  }
}

void InstallKatalogImportRoutinen() {
  SetImportRunner(tImportArt::Arbeitsverfahren, [](tKalkDatenbank* Db) { AVImport(Db); });
  SetImportRunner(tImportArt::Einflussgroessen, [](tKalkDatenbank* Db) { EFGImport(Db); });
}

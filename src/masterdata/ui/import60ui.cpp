/*
 * Shows the version-6.0 imports on screen. Each routine asks for a source folder or file, builds
 * the matching import object and a local tImportAnzeigeUi, and runs the import. The import calls
 * back into that display: Start and Step drive the "Bitte warten" window, and StartAnteile, if the
 * import calls it, opens the "Anteile" window that collects timings through AddLesen, AddErzeugen
 * and AddSpeichern. Both windows are held by unique_ptr in the display, so they close when the
 * routine returns or the import throws. InstallImport60Routinen registers the three routines as
 * import runners.
 */
#include "masterdata/ui/import60ui.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/text/fileroutines.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathkinds.h"
#include "frame/ui/dlgpathsettings.h"
#include "frame/ui/dlgrunning.h"
#include "masterdata/kalk/importroutinen.h"
#include "masterdata/stammapp.h"
#include "masterdata/stammappaccess.h"

namespace {

// Every window here is parented to the main form; without an application object they get no
// parent.
QWidget* MainWindow() { return BreloxApp() ? BreloxApp()->GetMainForm() : nullptr; }

// The share of Teil in Gesamt in percent, rounded; 0 while nothing was timed.
int Anteil(int32_t Teil, int32_t Gesamt) {
  // Guards the division: until some time has been added, every bar reads 0.
  if (Gesamt == 0) return 0;
  // Example: Teil 1, Gesamt 8 gives 12.5, which lround turns into 13.
  return static_cast<int>(std::lround(static_cast<double>(Teil) * 100.0 / Gesamt));
}

}  // namespace

// ---------------------------------------------------------------------- TDlgAnteil

TDlgAnteil::TDlgAnteil(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("DlgAnteil"));
  setWindowTitle(QStringLiteral("Anteile"));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  setFixedSize(326, 137);
  move(451, 13);
  // Each row puts a label at x 15 and a 200-wide percentage bar at x 100 on the same y, with the
  // bar's text hidden.
  auto row = [this](const QString& text, int y, QLabel*& label, QProgressBar*& bar, const char* name) {
    label = new QLabel(text, this);
    label->move(15, y);
    bar = new QProgressBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(100, y, 200, 16);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  };
  row(QStringLiteral("Lesen"), 30, LblLesen, BarLesen, "BarLesen");
  row(QStringLiteral("Erzeugen"), 60, LblErzeugen, BarErzeugen, "BarErzeugen");
  row(QStringLiteral("Speichern"), 90, LblSpeichern, BarSpeichern, "BarSpeichern");
}

// Only accumulates; the bars are redrawn solely in AddSpeichern, so reading and building times
// show up at the next storing step.
void TDlgAnteil::AddLesen(int32_t Ms) {
  Lesen += Ms;
  Gesamt += Ms;
}

void TDlgAnteil::AddErzeugen(int32_t Ms) {
  Erzeugen += Ms;
  Gesamt += Ms;
}

void TDlgAnteil::AddSpeichern(int32_t Ms) {
  Speichern += Ms;
  Gesamt += Ms;
  // Example: Lesen 300, Erzeugen 500, Speichern 200 give Gesamt 1000 and bars of 30, 50 and 20.
  // Rounded shares need not add up to 100.
  BarLesen->setValue(Anteil(Lesen, Gesamt));
  BarErzeugen->setValue(Anteil(Erzeugen, Gesamt));
  BarSpeichern->setValue(Anteil(Speichern, Gesamt));
}

// ---------------------------------------------------------------------- the windows of an import

tImportAnzeigeUi::tImportAnzeigeUi() = default;
tImportAnzeigeUi::~tImportAnzeigeUi() = default;

void tImportAnzeigeUi::StartAnteile() {
  // A second call replaces and so closes the earlier "Anteile" window.
  Anteile = std::make_unique<TDlgAnteil>(MainWindow());
  Anteile->show();
}

void tImportAnzeigeUi::Start(const QString& Zeile, int32_t Gesamt) {
  Running = std::make_unique<TDlgRunning>(MainWindow(), true);
  Running->show();
  Running->Start(GetLanguageText(298), Zeile, QString(), Gesamt);
  // Forces an immediate paint so the window is drawn before the import's work begins.
  Running->repaint();
}

// Without a running window the import is told to go on; otherwise the window's answer is passed on
// unchanged.
bool tImportAnzeigeUi::Step() { return Running ? Running->Step(1, true) : true; }

// Timings reported before StartAnteile are dropped.
void tImportAnzeigeUi::AddLesen(int32_t Ms) {
  if (Anteile) Anteile->AddLesen(Ms);
}
void tImportAnzeigeUi::AddErzeugen(int32_t Ms) {
  if (Anteile) Anteile->AddErzeugen(Ms);
}
void tImportAnzeigeUi::AddSpeichern(int32_t Ms) {
  if (Anteile) Anteile->AddSpeichern(Ms);
}

// ---------------------------------------------------------------------- the routines

namespace {

// The folder chosen with the path dialog on a path with this default extension, starting at
// Start; empty when the dialog was not closed with OK.
QString WaehleOrdner(int32_t Kind, const QString& Start, const QString& Extension) {
  // The path dialog edits this path object in place, so the chosen folder is read back from it
  // after OK.
  TEx1Path path(Kind, Start, QString(), Extension, 0);
  TfrmPathDlg dlg(&path, MainWindow());
  if (dlg.exec() != QDialog::Accepted) return {};
  return path.GetDirectory();
}

QString KalkDatenPfad() { return StammApp() ? StammApp()->GetKalkDatenPfad() : QString(); }

}  // namespace

void STDVorImport(tKalkDatenbank* Db) {
  // An empty folder means the dialog was cancelled, and nothing is imported.
  const QString folder = WaehleOrdner(pathkind::Kalkulation, KalkDatenPfad(), QStringLiteral("STD"));
  if (folder.isEmpty()) return;
  tSTDVorImport import(folder, Db);
  // Declared after the import object, so the windows are destroyed first when the routine ends or
  // the import throws.
  tImportAnzeigeUi anzeige;
  import.Run(anzeige);
}

void KSTImport(tKalkDatenbank* Db) {
  const QString start = StammAppAccess() ? StammAppAccess()->GetStammdatenPfad() : QString();
  const QString folder = WaehleOrdner(pathkind::Stammdaten, start, QStringLiteral("DAT"));
  if (folder.isEmpty()) return;
  tKSTImport import(folder, Db);
  tImportAnzeigeUi anzeige;
  import.Run(anzeige);
}

void AplanImport(tKalkDatenbank* Db) {
  const QString start = KalkDatenPfad();
  QFileDialog dlg(MainWindow());
  dlg.setObjectName(QStringLiteral("AplanDialog"));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setDefaultSuffix(QStringLiteral("APL"));
  // Without a calculation-data folder the dialog opens in its own default directory.
  if (!start.isEmpty()) dlg.setDirectory(start);
  dlg.setNameFilters({QStringLiteral("Arbeitspläne *.APL (*.APL)"), QStringLiteral("Alle Dateien *.* (*)")});
  // Preselects the work-plan filter so only .APL files are listed at first.
  dlg.selectNameFilter(dlg.nameFilters().first());
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const QFileInfo chosen(dlg.selectedFiles().first());
  QString prefix;
  // AplanPrefix both tests the chosen name and hands back its prefix.
  if (!AplanPrefix(chosen.fileName(), prefix)) {
    ShowError(QStringLiteral("Die Datei \"") + chosen.fileName().trimmed() +
              QStringLiteral("\" ist keine Arbeitsplandatei (<Name>1A.APL, <Name>2A.APL, <Name>3A.APL oder "
                             "<Name>BA.APL). Es wird nichts übernommen."));
    return;
  }
  // The import gets the folder of the chosen file, passed through AddBackslash, together with the
  // prefix, and reads that prefix's files from there.
  tAplanImport import(AddBackslash(chosen.absolutePath()), Db, prefix);
  tImportAnzeigeUi anzeige;
  import.Run(anzeige);
}

void InstallImport60Routinen() {
  // Each runner only forwards the database pointer to its routine.
  SetImportRunner(tImportArt::Standardvorgaenge, [](tKalkDatenbank* Db) { STDVorImport(Db); });
  SetImportRunner(tImportArt::Kostenstellen, [](tKalkDatenbank* Db) { KSTImport(Db); });
  SetImportRunner(tImportArt::Arbeitsplaene, [](tKalkDatenbank* Db) { AplanImport(Db); });
}

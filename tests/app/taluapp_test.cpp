// The main window in-process, offscreen, in a temporary program directory laid out by the
// build's tools, with the sample studies in its studies folder, the scripted presenter and a
// login that answers "Warden".
#include <gtest/gtest.h>

#include <cerrno>


#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardItemModel>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <memory>

#include "app/runviewer.h"
#include "app/taluapp.h"
#include "appsupport.h"
#include "base/lang/languagefile.h"
#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "base/settings/breloxinifile.h"
#include "base/stream/loadingfile.h"
#include "base/text/decimalseparator.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "frame/normpath.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/ui/framedialogs.h"
#include "frame/ui/filehistory.h"
#include "masterdata/einstkalk.h"
#include "media/mediaitem.h"
#include "platform/hooks.h"
#include "study/deckblatt.h"
#include "platform/inifile.h"
#include "platform/systemerror.h"
#include "samplestudies.h"
#include "study/aalistsettings.h"
#include "study/ablaufabschnitt.h"
#include "study/ablaufliste.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/mpliste.h"
#include "study/messpunkt.h"
#include "study/studieninfo.h"
#include "study/zeitstudie.h"
#include "transfer/comportstatus.h"
#include "transfer/transferhelpers.h"
#include "frame/filecollection32.h"

namespace {

// Every window title checked below is this prefix followed by the file name of the current study,
// so a change to the title format touches every title check at once.
const QString kTitle = QStringLiteral("TALU 7.1 Viewer - ");

// Reads a whole file for byte comparison. A file that cannot be opened yields the marker text
// "<missing>" rather than an empty array, so a vanished file never equals a file that was emptied.
QByteArray Bytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates or overwrites a file with exactly the given bytes. ASSERT_TRUE inside a void helper
// returns only from this helper on failure, so the calling case goes on and fails later on its own
// checks.
void Put(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Each case gets a fresh temporary program directory, so settings, studies and language files
// written by one case never reach another; the QTemporaryDir member removes the whole tree when
// the fixture is destroyed.
class MainWindow : public ::testing::Test {
 protected:
  // Builds the program folder in a fixed order: the language file first, then the default files
  // made by the external tool into that folder, then the studies folder with the two samples.
  void SetUp() override {
    InitializeUnitsOnce();
    ASSERT_TRUE(tmp.isValid());
    // Every folder path held by the fixture ends with a slash, so file names are appended
    // directly, e.g. bin + "TALUViewer.INI".
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    // The tool gets the program folder and a stamp path beside it. It must finish within the child
    // wait time and exit with 0, or the case stops here before any window is made.
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(tool.exitCode(), 0);
    daten = bin + QStringLiteral("Daten/");
    ASSERT_TRUE(QDir().mkpath(daten));
    // Only the small sample and the raw data are copied for every case; the large sample is copied
    // by the one case that needs it.
    for (const char* name : {samplestudies::kKleineStudie, samplestudies::kRohdaten})
      ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/Daten/") + QString::fromLatin1(name),
                              daten + QString::fromLatin1(name)));
    // Both user variables are cleared so no value from the environment running the tests reaches
    // the start; the per-user sections read and written below all end in _WARDEN.
    qunsetenv("BRELOX_USER");
    qunsetenv("TALUViewer_USER");
    // The login callback ignores the user list and the given name and always returns "Warden", the
    // name LblBenutzer must show. A case that needs a failed login installs one returning an empty
    // string.
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    // The scripted presenter collects every message shown; clearing it here lets cases compare its
    // texts with an exact list.
    testsupport::presenter().clear();
    // The decimal separator is process-wide; the one in force is saved so TearDown can restore it
    // and the comma set here does not leak into other suites.
    separator_ = DecimalSeparator();
    SetDecimalSeparator(u',');
  }
  // Resets every process-wide hook and value a case may change: the login and text study loader
  // callbacks, the decimal separator, both transfer block sizes and the display settings a start
  // reads from the settings file.
  void TearDown() override {
    SetLoginDialog({});
    SetTextStudieLoader({});
    SetDecimalSeparator(separator_);
    SetSendBlockSize(kDefaultTransferBlockSize);
    SetReceiveBlockSize(kDefaultTransferBlockSize);
    TeDisplaySettings() = tTeDisplaySettings();
  }
  // A failed start does not stop the case: the failure is reported with every message the
  // presenter collected, joined by '|', and the window is still returned so the case can inspect
  // it.
  std::unique_ptr<tTaluApp> Start(const QStringList& params = {}) {
    auto w = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    EXPECT_FALSE(w->StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    return w;
  }
  // The settings file lives in the program folder beside the language file.
  QString Ini() const { return bin + QStringLiteral("TALUViewer.INI"); }
  // Full path of the small sample in the studies folder; most cases open or copy it.
  QString Beispiel() const { return daten + QString::fromLatin1(samplestudies::kKleineStudie); }
  // Stores a study into the studies folder.
  QString Speichere(tZeitstudie& z, const QString& name) const {
    const QString file = daten + name;
    // A nonzero result fails this check, but the path is still returned, so the start that follows
    // shows whether the file can be opened; saving under the same name again overwrites the file.
    EXPECT_EQ(z.Speichern(file), 0);
    return file;
  }

  QTemporaryDir tmp;
  QString bin;
  QString daten;
  // Separator in force before SetUp set the comma; TearDown puts it back.
  QChar separator_;
};

// ---------------------------------------------------------------- start and file panels

TEST_F(MainWindow, StartsWithTheEmptyStudyWhenTheParameterNamesNoReadableStudy) {
  // A folder, an empty file, a text file that is no study and a file whose name holds a blank and
  // umlauts, together with no parameter, an empty parameter and a missing file, give the cases
  // below.
  ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/ordner")));
  Put(tmp.path() + QStringLiteral("/leer.NVO"), QByteArray());
  Put(tmp.path() + QStringLiteral("/text.NVO"), QByteArray("TALU 3.0\r\nkeine Zeitstudie\r\n"));
  Put(tmp.path() + QStringLiteral("/mit Blank äöü.NVO"), QByteArray("kein Inhalt"));
  // Every parameter list must give the same result: the empty study named STUDIE.NVO, no date,
  // size, maximum or protection text, one work place and the login name.
  const QStringList cases[] = {{},
                               {QString()},
                               {tmp.path() + QStringLiteral("/fehlt.NVO")},
                               {tmp.path() + QStringLiteral("/ordner")},
                               {tmp.path() + QStringLiteral("/leer.NVO")},
                               {tmp.path() + QStringLiteral("/text.NVO")},
                               {tmp.path() + QStringLiteral("/mit Blank äöü.NVO")}};
  for (const QStringList& params : cases) {
    SCOPED_TRACE(params.join(u' ').toStdString());
    // Each iteration builds a new window and destroys it at the end of the loop body; only the
    // settings file carries over from one parameter list to the next.
    auto w = Start(params);
    ASSERT_TRUE(w->Zeitstudie);
    EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("STUDIE.NVO"));
    EXPECT_EQ(w->Dateiname, QStringLiteral("STUDIE.NVO"));
    EXPECT_EQ(w->LblDatei->text(), QStringLiteral("STUDIE.NVO"));
    EXPECT_EQ(w->LblDatum->text(), QString());
    EXPECT_EQ(w->LblGroesse->text(), QString());
    // The count follows the language text right-aligned in three characters: one work place gives
    // "  1", the ten places of the large sample give " 10".
    EXPECT_EQ(w->LblAPlaetze->text(), GetLanguageText(1439) + QStringLiteral("  1"));
    EXPECT_EQ(w->LblMaxFZ->text(), QString());
    EXPECT_EQ(w->LblGeschuetzt->text(), QString());
    EXPECT_EQ(w->LblBenutzerText->text(), GetLanguageText(2811));
    EXPECT_EQ(w->LblBenutzer->text(), QStringLiteral("Warden"));
    // The work place selected at load is number 1 in every case.
    EXPECT_EQ(w->APlatzNrBeimLaden, 1);
  }
}

// A study file the user may not read: the window starts with the empty study. The file holds a
// readable study, so the case fails if the file is read after all.
TEST_F(MainWindow, AStudyFileWithoutReadPermissionGivesTheEmptyStudy) {
  testsupport::WithoutRootFileRights asAnyUser;
  const QString file = tmp.path() + QStringLiteral("/gesperrt.NVO");
  ASSERT_TRUE(QFile::copy(Beispiel(), file));
  // Only the owner's write right is left. The probe open just below must fail, which shows the
  // window cannot read the file either; if it could, the copied sample would load and Dateiname
  // would be the file name instead of STUDIE.NVO.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
  QFile probe(file);
  ASSERT_FALSE(probe.open(QIODevice::ReadOnly)) << "read without read permission";
  auto w = Start({file});
  ASSERT_TRUE(w->Zeitstudie);
  EXPECT_EQ(w->Dateiname, QStringLiteral("STUDIE.NVO"));
  EXPECT_EQ(w->LblMaxFZ->text(), QString());
}

// The largest progress time of all work places, not only of the current one.
TEST_F(MainWindow, MaxFZShowsTheLargestProgressTimeOfAllWorkPlaces) {
  tZeitstudie z(true);
  // The study gets a second work place numbered 2; its other numeric arguments are zero.
  tAPlatz* zweiter = z.AddAPlatz(2, 0, 0, QStringLiteral("AP 2"));
  // Progress times per work place: 120 and 480 on the first, 300 and 1234 on the second, so the
  // largest of all is 1234 while the largest on work place 1 is 480.
  const std::pair<tAPlatz*, std::vector<int32_t>> punkte[] = {{z.GetAPlatzListe().GetAPlatz(1), {120, 480}},
                                                            {zweiter, {300, 1234}}};
  for (const auto& [ap, fzs] : punkte) {
    uint16_t aa = 1;
    // aa counts 1, 2 within each work place; every point has the same other values. The sections
    // are rebuilt after the points are added, so the saved study carries them.
    for (int32_t fz : fzs) ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(aa++, fz, 100, 1.0f, 1.0f, 0), 1);
    ap->RebuildAblaufabschnitte();
  }
  // Work place 1 is current when the study is saved, so a label showing 1234 can only come from
  // the second work place.
  z.SelectAPlatzNr(1);
  auto w = Start({Speichere(z, QStringLiteral("MAXFZ.NVO"))});
  ASSERT_EQ(w->Zeitstudie->GetAPlatzListe().Count(), 2);
  EXPECT_EQ(w->LblMaxFZText->text(), QStringLiteral("Max. FZ"));
  EXPECT_EQ(w->LblMaxFZ->text(), QStringLiteral("1234 HM"));
}

TEST_F(MainWindow, ASampleShowsItsNameDateSizeWorkPlacesAndLargestProgressTime) {
  // Also under a name with blanks and umlauts.
  const QString file = daten + QStringLiteral("Studie mit Ümlaut.NVO");
  ASSERT_TRUE(QFile::copy(Beispiel(), file));
  // A relative name is held with its full path.
  {
    // The current folder is process-wide; it is changed only for the start with the relative name
    // and put back right after it, before any check can fail and leave it changed.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(bin));
    auto relativ = Start({QStringLiteral("Daten/") + QString::fromLatin1(samplestudies::kKleineStudie)});
    QDir::setCurrent(cwd);
    // Dateiname holds the absolute path of the sample although only "Daten/" plus the name was
    // given, while the title shows the file name alone.
    EXPECT_EQ(relativ->Dateiname, Beispiel());
    EXPECT_EQ(relativ->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kKleineStudie));
  }
  auto w = Start({file});
  ASSERT_TRUE(w->Zeitstudie);
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("Studie mit Ümlaut.NVO"));
  EXPECT_EQ(w->LblDatei->text(), QStringLiteral("Studie mit Ümlaut.NVO"));
  EXPECT_EQ(w->Zeitstudie->GetDateiname(), file);
  EXPECT_EQ(w->LblDatumText->text(), GetLanguageText(1437));
  // The date label is the file's modification date in local time, formatted dd.MM.yyyy.
  EXPECT_EQ(w->LblDatum->text(), QFileInfo(file).lastModified().date().toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(w->LblGroesseText->text(), GetLanguageText(1438));
  EXPECT_EQ(w->LblGroesse->text(), tFileItem32(QFileInfo(file)).GetSizeText());  // as in the open dialog
  EXPECT_EQ(w->LblAPlaetze->text(), GetLanguageText(1439) + QStringLiteral("  1"));
  EXPECT_EQ(w->LblMaxFZText->text(), QStringLiteral("Max. FZ"));
  // Only the form is checked here: a positive number without a leading zero followed by " HM".
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]* HM$")).match(w->LblMaxFZ->text()).hasMatch())
      << w->LblMaxFZ->text().toStdString();  // its value: MaxFZShowsTheLargestProgressTimeOfAllWorkPlaces
  // The sample carries study information: it counts as protected.
  EXPECT_EQ(w->LblGeschuetzt->text(), GetLanguageText(1440));
  // The recording type label shows the name the study class gives for the loaded study's type.
  EXPECT_EQ(w->LblErfassungstyp->text(), tZeitstudie::GetErfassungstypName(w->Zeitstudie->GetErfassungstyp()));
  EXPECT_EQ(w->APlatzNrBeimLaden, 1);
  // A clean load shows no message at all; the joined texts are printed when it does.
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();

  // 1234 bytes show 2 KB: kilobytes of 1024 bytes, rounded up, as the open dialog shows them;
  // without a study the work-place, protection and maximum labels are empty.
  const QString small = tmp.path() + QStringLiteral("/klein.bin");
  Put(small, QByteArray(1234, 'x'));
  // UpdateFilePanel takes any file path and an optional study; here the file is no study and the
  // study pointer is null.
  w->UpdateFilePanel(small, nullptr);
  EXPECT_EQ(w->LblGroesse->text(), QStringLiteral("2 KB"));
  EXPECT_EQ(w->LblAPlaetze->text(), QString());
  EXPECT_EQ(w->LblMaxFZ->text(), QString());
}

TEST_F(MainWindow, TheLargeSampleOpenedAsTheOpenDialogsOkDoesFillsTheWindow) {
  // The large sample is copied only here. The window first opens the small one, so
  // OeffneZeitstudie replaces a current study the way the open dialog's OK does.
  const QString gross = daten + QString::fromLatin1(samplestudies::kGrosseStudie);
  ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/Daten/") + QString::fromLatin1(samplestudies::kGrosseStudie),
                          gross));
  auto w = Start({Beispiel()});
  w->OeffneZeitstudie(gross);
  ASSERT_TRUE(w->Zeitstudie);
  EXPECT_EQ(w->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kGrosseStudie));
  EXPECT_EQ(w->Dateiname, gross);
  EXPECT_EQ(w->LblDatei->text(), QString::fromLatin1(samplestudies::kGrosseStudie));
  EXPECT_EQ(w->LblAPlaetze->text(), GetLanguageText(1439) + QStringLiteral(" 10"));
  EXPECT_EQ(w->LblGroesse->text(), tFileItem32(QFileInfo(gross)).GetSizeText());
  // The work places as the generator made them: the largest progress time, and every sequence
  // section with its points and the points without a fault mark.
  const auto made = samplestudies::GrosseStudie();
  // The expected maximum is computed from a freshly generated study instead of a fixed number; it
  // must be positive so the label check cannot pass on an empty study.
  const int32_t maxFZ = made->GetAPlatzListe().GetMaxFZ(true);
  ASSERT_GT(maxFZ, 0);
  EXPECT_EQ(w->LblMaxFZ->text(), QString::number(maxFZ) + QStringLiteral(" HM"));
  // Work places and sections are addressed by 1-based numbers; the counts are asserted before the
  // loops so every indexed lookup stays in range.
  ASSERT_EQ(w->Zeitstudie->GetAPlatzListe().Count(), made->GetAPlatzListe().Count());
  for (int i = 1; i <= made->GetAPlatzListe().Count(); ++i) {
    SCOPED_TRACE(i);
    tAblaufListe& erwartet = made->GetAPlatzListe().GetAPlatz(i)->GetAblaufListe();
    tAblaufListe& geladen = w->Zeitstudie->GetAPlatzListe().GetAPlatz(i)->GetAblaufListe();
    ASSERT_EQ(geladen.Count(), erwartet.Count());
    for (int k = 1; k <= erwartet.Count(); ++k) {
      const tAblaufabschnitt* e = erwartet.GetAblaufabschnitt(k);
      const tAblaufabschnitt* g = geladen.GetAblaufabschnitt(k);
      // A null section on either side stops the case before it is dereferenced.
      ASSERT_TRUE(e && g);
      EXPECT_EQ(g->GetAANr(), e->GetAANr());
      EXPECT_EQ(g->GetAnzahlMP(), e->GetAnzahlMP());
      EXPECT_EQ(g->GetAnzahlMitKennung(), e->GetAnzahlMitKennung());
      // Points are compared by their numbers in order, one per index from 1 to the section's point
      // count.
      for (int n = 1; n <= e->GetAnzahlMP(); ++n) ASSERT_EQ(g->GetMPListe().GetNr(n), e->GetMPListe().GetNr(n));
    }
  }
  // The commands of a study with sequence sections.
  EXPECT_TRUE(w->ActionDruckenZeitstudie->isEnabled());
  EXPECT_TRUE(w->ActionEinzelauswertung->isEnabled());
  EXPECT_TRUE(w->ActionZeitband->isEnabled());
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
}

TEST_F(MainWindow, OnlyAStudyWithStudyInformationShowsText1440) {
  // The same file name is saved twice, first with study information text 1 set to "geheim", then
  // with an empty text; only the first must show text 1440, the empty text counts as no
  // information.
  for (const char* text : {"geheim", ""}) {
    auto z = samplestudies::KleineStudie();
    z->GetStudienInfo().SetText(1, QString::fromLatin1(text));
    const QString file = Speichere(*z, QStringLiteral("GESCHUETZT.NVO"));
    auto w = Start({file});
    EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("GESCHUETZT.NVO"));
    // The language text must not be empty, or both iterations would compare empty with empty and
    // pass without showing anything.
    EXPECT_FALSE(GetLanguageText(1440).isEmpty());
    EXPECT_EQ(w->LblGeschuetzt->text(), *text ? GetLanguageText(1440) : QString()) << text;
  }
}

TEST_F(MainWindow, AStudyWithAChangedChecksumShowsTheMessageAndTheEmptyStudyBecomesCurrent) {
  const QString file = daten + QStringLiteral("GEAENDERT.NVO");
  // One byte in the middle of the sample is flipped with XOR 0x55, which always changes the byte
  // and keeps the file length, so the stored checksum no longer matches the content.
  QByteArray bytes = Bytes(Beispiel());
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
  Put(file, bytes);
  auto w = Start({file});
  ASSERT_TRUE(w->Zeitstudie);
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("STUDIE.NVO"));
  // The message names the full path and separates its two sentences with a carriage return; it
  // must be the only message.
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Die Zeitstudie ") + file +
                        QStringLiteral(" wurde unzulässig geändert.\rDie Datei kann nicht mehr gelesen werden.")});
  // The hook that names the file being loaded must be gone after the failed load as well.
  EXPECT_FALSE(platform::hookInstalled(QStringLiteral("SetLoadingFileNameHook")));
}

// The open dialog's captions and the language texts they come from.
void ExpectOpenDialogCaptions(tDlgMultiOpen32& f) {
  // Pairs each caption with the number of the language text it must equal; the three list columns
  // come from the header items of the dialog's list model.
  QStandardItemModel* m = f.ListModel();
  const std::pair<QString, int> captions[] = {
      {f.BtnOk->text(), 289},        {f.BtnCancel->text(), 736},    {f.BtnHelp->text(), 417},
      {f.LblFileName->text(), 37},   {f.LblFileType->text(), 38},   {f.LblDrives->text(), 41},
      {f.LblFolders->text(), 42},    {m->horizontalHeaderItem(0)->text(), 203},
      {m->horizontalHeaderItem(1)->text(), 847}, {m->horizontalHeaderItem(2)->text(), 848}};
  for (const auto& [caption, nr] : captions) {
    // The empty check comes first, so a missing language file, which makes every text empty, fails
    // here instead of passing as empty equals empty.
    EXPECT_FALSE(caption.isEmpty()) << nr;
    EXPECT_EQ(caption, GetLanguageText(nr)) << nr;
  }
}

// As in a real start, the window and its open dialog are built before the application object
// loads the language file; a later language change reaches the dialog too.
TEST_F(MainWindow, TheOpenDialogTakesItsCaptionsFromTheLanguageLoadedAtTheStartAndLater) {
  // With the language file closed no text is available, as the empty text 37 confirms; the start
  // must load it again and reach the dialog built before that.
  CloseLanguageFile();
  ASSERT_EQ(GetLanguageText(37), QString());
  auto w = Start();
  ASSERT_TRUE(w->OpenDialog);
  tDlgMultiOpen32& f = *w->OpenDialog->Form();
  ExpectOpenDialogCaptions(f);
  // Two captions are also checked against fixed German words, so the texts must really come from
  // the German file and not just from whatever GetLanguageText returns.
  EXPECT_EQ(f.LblFileName->text(), QStringLiteral("Dateiname:"));
  EXPECT_EQ(f.LblFolders->text(), QStringLiteral("Ordner:"));

  // A second language file whose texts all differ from the German ones.
  const uint8_t andere = 1;
  // The path of the second file comes from the same naming rule the application uses for language
  // index 1.
  const QString andereDatei = GetLanguageFileName(bin, QStringLiteral("TALUViewer"), andere);
  {
    auto deutsch = LoadLanguageFile(bin + QStringLiteral("TALUViewer.049"));
    ASSERT_TRUE(deutsch);
    tLanguageFile neu;
    // Every text of the German file is copied with the prefix "X " under the same number, so every
    // caption must change after the switch, e.g. "Dateiname:" becomes "X Dateiname:".
    for (int nr = 1; nr <= deutsch->GetCount(); ++nr) neu.AddText(QStringLiteral("X ") + deutsch->GetText(nr));
    SaveLanguageFile(andereDatei, &neu);
  }
  // Switches back to German when the case ends, also after a failed ASSERT, so the process does
  // not keep the test language for later cases.
  struct tZurueck {
    tTaluApp* w;
    ~tZurueck() { w->App()->SetLanguage(kLanguageGerman); }
  } zurueck{w.get()};
  w->App()->SetLanguage(andere);
  // On a failed switch the presenter's texts show the reason.
  ASSERT_EQ(w->App()->GetLanguage(), andere) << testsupport::presenter().texts().join(u'|').toStdString();
  ExpectOpenDialogCaptions(f);
  EXPECT_EQ(f.LblFileName->text(), QStringLiteral("X Dateiname:"));
}

TEST_F(MainWindow, HandlersOfTheApplicationObject) {
  auto w = Start({Beispiel()});
  // Master data loaded at the start: the device keyboard layout is there.
  EXPECT_TRUE(w->Tastatur);
  // The search-paths-changed handler runs the one installed before it, then for the media
  // kind 2048 points the cover sheet's media list at the media folder.
  int previous = 0;
  // Wraps the installed handler: the copy captured as mine runs after the counter is raised, so
  // the checks below see both the count and the effect of the original handler.
  w->App()->OnPathSettingsChanged = [&, mine = w->App()->OnPathSettingsChanged](tBreloxApp* a, int32_t k) {
    ++previous;
    mine(a, k);
  };
  tMediaItems* items = w->Zeitstudie->GetDeckblatt().GetMediaItems();
  ASSERT_NE(items, nullptr);
  // The check needs at least one entry in the media list; the sample file is added when the study
  // has none.
  if (items->Count() == 0) items->Add(Beispiel(), false);
  // kinds 1 has no 2048 bit and must leave LastDirectory at "/alt/"; 2048 | 2 = 2050 has it, so
  // LastDirectory becomes the media base path. Both calls pass through the wrapper, which gives
  // the count of 2.
  for (int32_t kinds : {1, 2048 | 2}) {
    items->LastDirectory = QStringLiteral("/alt/");
    w->App()->OnPathSettingsChanged(w->App(), kinds);
    EXPECT_EQ(items->LastDirectory, kinds & 2048 ? MediaBasePath() : QStringLiteral("/alt/")) << kinds;
  }
  EXPECT_EQ(previous, 2);
}

TEST_F(MainWindow, MinimumSizeAndTheRightPanelFollowTheWidth) {
  auto w = Start();
  // The start fixes the minimum size to the initial size.
  EXPECT_EQ(w->minimumSize(), QSize(w->InitialWidth, w->InitialHeight));
  w->show();
  // Widening the window by 100 pixels must widen the right panel by exactly 100, so the right
  // panel alone takes up any added width.
  w->resize(w->InitialWidth + 100, w->InitialHeight);
  // Events are processed so the resize reaches the layout before the panel width is read.
  QApplication::processEvents();
  EXPECT_EQ(w->PanelRechts->width(), w->InitialPanel4Width + 100);
  w->close();
}

// ---------------------------------------------------------------- idle update

TEST_F(MainWindow, IdleShowsTheModifiedStudyAndRenamesChangedRawData) {
  {
    // This window is destroyed at the end of the block, so it never exists at the same time as the
    // raw-data window below.
    auto w = Start({Beispiel()});
    w->LblStatus->setText(QStringLiteral("alt"));
    w->App()->DoIdle();  // the registered idle procedure
    // An unmodified study clears whatever the status label held; after SetModified the next idle
    // pass shows text 1568, while the title keeps the file name.
    EXPECT_EQ(w->LblStatus->text(), QString());
    w->Zeitstudie->SetModified(true);
    w->App()->DoIdle();
    EXPECT_EQ(w->LblStatus->text(), GetLanguageText(1568));
    EXPECT_EQ(w->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kKleineStudie));
  }
  const QString kws = daten + QString::fromLatin1(samplestudies::kRohdaten);
  // The raw data's bytes are kept to show that the rename below changes only names and never the
  // file on disk.
  const QByteArray before = Bytes(kws);
  auto w = Start({kws});
  ASSERT_TRUE(w->Zeitstudie);
  ASSERT_TRUE(w->Zeitstudie->HasUrprotokoll());
  EXPECT_EQ(w->LblUrprotokoll->text(), GetLanguageText(1435));
  // An idle pass without a change leaves FileRenamed false.
  w->App()->DoIdle();
  EXPECT_EQ(w->Dateiname, kws);  // the unchanged device protocol keeps its name
  EXPECT_FALSE(w->FileRenamed);
  w->Zeitstudie->SetModified(true);
  w->App()->DoIdle();
  // Path 2 of the path settings is the studies folder, which here must be the fixture's Daten
  // folder.
  const QString studies = w->App()->GetPathSettings()->GetPath(2)->GetDirectory();
  EXPECT_EQ(studies, daten);
  // After a change the study is named ROHDATEN.NVO in the studies folder and the original-protocol
  // label is cleared. The new name is not written: no such file exists afterwards, and the raw
  // data keep their bytes.
  EXPECT_EQ(w->Dateiname, studies + QStringLiteral("ROHDATEN.NVO"));
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("ROHDATEN.NVO"));
  EXPECT_EQ(w->LblDatei->text(), QStringLiteral("ROHDATEN.NVO"));
  EXPECT_EQ(w->LblUrprotokoll->text(), QString());
  EXPECT_EQ(w->LblStatus->text(), GetLanguageText(1568));
  EXPECT_TRUE(w->FileRenamed);
  EXPECT_EQ(Bytes(kws), before);
  EXPECT_FALSE(QFileInfo::exists(studies + QStringLiteral("ROHDATEN.NVO")));
}

// ---------------------------------------------------------------- settings

TEST_F(MainWindow, ASettingsFileThatMayNotBeWrittenOrReadIsKeptAndTheStartSaysSoOnceWithTheReason) {
  testsupport::WithoutRootFileRights asAnyUser;
  // A start writes the settings file once; it then holds every section the program knows.
  { auto w = Start(); }
  {
    platform::TIniFile ini(Ini());
    // A section the program does not know is added, so the bytes that must stay unchanged hold
    // foreign content too.
    ini.WriteString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), QStringLiteral("bleibt"));
  }
  QFile f(Ini());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Bytes before any locked start; each lock below must leave the file exactly like this.
  const QByteArray before = f.readAll();
  f.close();
  struct Case {
    const char* name;
    QFileDevice::Permissions permissions;
    QString reason;
  };
  // Two locks: read rights only for owner and group, whose reason is the fixed read-only sentence,
  // and write right only for the owner, whose reason is the system text for EACCES.
  for (const Case& c : {Case{"read-only", QFileDevice::ReadOwner | QFileDevice::ReadGroup,
                             QStringLiteral("Die Datei ist schreibgeschützt.")},
                        Case{"unreadable", QFileDevice::WriteOwner, platform::SystemErrorText(EACCES)}}) {
    // Path, reason and a closing sentence, separated by line feeds.
    const QString message = QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden.\n%2\n"
                                           "Die Einstellungen dieser Sitzung werden nicht gesichert.")
                                .arg(Ini(), c.reason);
    SCOPED_TRACE(c.name);
    // The lock is set before the start, so the start meets it; the presenter is cleared so only
    // this lock's messages count.
    ASSERT_TRUE(QFile::setPermissions(Ini(), c.permissions));
    testsupport::presenter().clear();
    {
      auto w = Start();
      // Said at the start, with the reason.
      EXPECT_EQ(testsupport::presenter().texts(), QStringList{message});
      // A changed setting must not make the program write over the file either.
      w->App()->LastUser = QStringLiteral("Anderer");
    }
    // Rights are restored before the bytes are read, since the unreadable lock would not let the
    // file be opened.
    ASSERT_TRUE(QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // The exit does not say it again.
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{message});
  }
}

// The reads clean up keys no longer used; a file that may not be written keeps them, and every
// setting behind them is still read.
TEST_F(MainWindow, ASettingsFileThatMayNotBeWrittenIsReadWholeWithTheKeysTheStartCleansUp) {
  { auto w = Start(); }
  {
    platform::TIniFile ini(Ini());
    // Keys the start normally cleans up, as the next case shows: the removed surcharge key, the
    // per-user timeout and the whole Schrifarten_WARDEN section; beside them a receive block size
    // and a font family that must still take effect.
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Anwenderparameter"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Schnittstelle"), QStringLiteral("Blockgröße_Empfangen"), QStringLiteral("2048"));
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen_WARDEN"), QStringLiteral("Timeout"), QStringLiteral("5"));
    ini.WriteString(QStringLiteral("Schrifarten_WARDEN"), QStringLiteral("Alt"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Zeitband_WARDEN"), QStringLiteral("Fontname"), QStringLiteral("Courier New"));
  }
  const QByteArray before = Bytes(Ini());
  // Read rights only, so the start may read the file but not write it.
  ASSERT_TRUE(QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  testsupport::presenter().clear();
  {
    auto w = Start();
    // The settings behind the kept keys still apply: the receive block size 2048 and the font
    // family.
    EXPECT_EQ(ReceiveBlockSize(), 2048);
    EXPECT_EQ(w->ZeitbandSettings.Font.family(), QStringLiteral("Courier New"));
    // The start says once that the file is kept; the hint on the removed surcharge parameters
    // follows, no failed write.
    EXPECT_EQ(testsupport::presenter().texts(),
              (QStringList{QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden.\nDie Datei ist "
                                          "schreibgeschützt.\nDie Einstellungen dieser Sitzung werden nicht gesichert.")
                               .arg(Ini()),
                           QStringLiteral("Die Unterstützung von anwenderspezifischen Zuschlagsparametern wurde aus TALU "
                                          "entfernt. Bitte verwenden Sie statt dessen Kostenstellen, um unterschiedliche "
                                          "Zuschlagsparameter zu verwalten.")}));
  }
  // The count stays at 2 after the window is gone, so the end adds no message.
  EXPECT_EQ(testsupport::presenter().texts().size(), 2);
  ASSERT_TRUE(QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  // Rights are restored first; the bytes must equal the file before the start, removed keys
  // included.
  EXPECT_EQ(Bytes(Ini()), before);
}

// A settings file that can no longer be written (a folder stands in its place): the first failed
// write is told with the file and the reason; later ones of the file for the same reason (the
// form saving its position again, a dialog saving its settings, the end) are not.
TEST_F(MainWindow, AFailedWriteOfTheSettingsFileIsToldOnceInARun) {
  auto w = Start();
  // A folder of the same name in place of the settings file makes every later write fail with
  // EISDIR, after the start has already read the file.
  QFile::remove(Ini());
  ASSERT_TRUE(QDir().mkpath(Ini()));
  testsupport::presenter().clear();
  {
    QWidget form;
    new TFormIni(&form);
    // Each show and close gives the form a chance to save its position; two rounds must still give
    // only one message.
    for (int i = 0; i < 2; ++i) {
      form.show();
      form.close();
    }
  }
  // Fixed text, then "\n\r", then the file and the system text for EISDIR.
  const QStringList once{QStringLiteral("Fehler beim Speichern der Einstellungen. Fensterposition konnte nicht gesichert "
                                        "werden.\n\rFehler beim Schreiben der Einstellungsdatei \"%1\".\n%2")
                             .arg(Ini(), platform::SystemErrorText(EISDIR))};
  EXPECT_EQ(testsupport::presenter().texts(), once);
  // A direct write through the application's settings file must not throw, and adds no message, as
  // the check after the end shows.
  EXPECT_NO_THROW(CreateAppIniFile()->WriteString(QStringLiteral("Export"), QStringLiteral("expPfad"), QStringLiteral("/x/")));
  // Destroying the window runs the end, which writes the settings again; the messages must stay
  // the single one.
  w.reset();
  EXPECT_EQ(testsupport::presenter().texts(), once);
  ASSERT_TRUE(QDir().rmdir(Ini()));
}

TEST_F(MainWindow, ASecondSectionOfANameGoesWhenTheSectionIsWrittenAndLinesNobodyChangesSurvive) {
  { auto w = Start(); }
  // The font sections the program writes whole, a second copy of two sections (number formats,
  // fonts), which the reads do not see, and a comment inside one.
  QByteArray written = Bytes(Ini());
  ASSERT_TRUE(written.contains("[Zahlenformat]\r\n"));
  written.replace("[Zahlenformat]\r\n", "[Zahlenformat]\r\n; von Hand\r\n");
  for (const char* fonts : {"Fonts", "Fonts_WARDEN"})
    written += "\r\n[" + QByteArray(fonts) + "]\r\nListe_Name=Arial\r\nListe_Height=-13\r\nListe_Bold=1\r\n"
               "Liste_Italic=0\r\nListe_Underline=0\r\nListe_Strikeout=0\r\n";
  // copies adds a second [Zahlenformat] and a second [Fonts] at the end; the next start must drop
  // both and keep everything else byte for byte.
  const QByteArray copies = written + "\r\n[Zahlenformat]\r\nZweite_Stellen=4\r\n\r\n[Fonts]\r\nZweite_Name=Arial\r\n";
  Put(Ini(), copies);
  // The section written whole replaces its copies (none can show once the first is gone); the
  // comment and every line nobody changes stay byte for byte.
  { auto w = Start(); }
  // Compared as std::string so gtest prints the differing content on failure.
  EXPECT_EQ(Bytes(Ini()).toStdString(), written.toStdString());
  QByteArray before = Bytes(Ini());
  // A changed setting changes its line and nothing else.
  {
    auto w = Start();
    // Globale_Anzahl_Nk goes from 3 to 4; the window writes it when it is destroyed at the end of
    // the block.
    w->App()->ZahlenFormate->SetFormat(QStringLiteral("Globale_Anzahl_Nk"), 4);
  }
  QByteArray expected = before;
  // The old line must exist, or replace would change nothing and the comparison would check an
  // unchanged file.
  ASSERT_TRUE(expected.contains("Globale_Anzahl_Nk=3\r\n"));
  expected.replace("Globale_Anzahl_Nk=3\r\n", "Globale_Anzahl_Nk=4\r\n");
  EXPECT_EQ(Bytes(Ini()).toStdString(), expected.toStdString());
}

TEST_F(MainWindow, StoredSettingsAreCheckedDeletedErasedAndKept) {
  {
    // Written before any start, so the first start meets these values: a removed key, print rights
    // -5, a send block size of 70000, a receive block size of 2048 and a foreign section.
    platform::TIniFile ini(Ini());
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Anwenderparameter"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Druckrechte"), QStringLiteral("-5"));
    ini.WriteString(QStringLiteral("Schnittstelle"), QStringLiteral("Blockgröße_Senden"), QStringLiteral("70000"));
    ini.WriteString(QStringLiteral("Schnittstelle"), QStringLiteral("Blockgröße_Empfangen"), QStringLiteral("2048"));
    ini.WriteString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), QStringLiteral("bleibt"));
    const struct {
      const char* section;
      const char* key;
      const char* value;
    } user[] = {
        {"Auswertung", "teeinheit", "9"},
        {"Auswertung", "tefaktor", "zwei"},
        {"Auswertung", "teNKS", "3"},
        {"Einstellungen_Ablaufabschnittliste", "Kommastellen", "300"},
        {"Einstellungen_Ablaufabschnittliste", "LfdNr", "1"},
        {"Einstellungen_Ablaufabschnittliste", "Unbekannt", "x"},
        {"Sonstige_Einstellungen", "Schnittstelle", "1"},
        {"Sonstige_Einstellungen", "Timeout", "5"},
        {"Sonstige_Einstellungen", "Fremd", "bleibt"},
        {"Sonstige_Einstellungen", "BZMAKmitteln", "70000"},
        {"Sonstige_Einstellungen", "LGRundung", "2"},
        {"Schrifarten", "Alt", "1"},
        {"DeckblattFrei", "MaskenVersion", "70000"},
        {"DeckblattFrei", "Alt", "1"},
        {"Export", "expPfad", "/tmp/export/datei.txt"},
        {"Export", "expSpaltenB", "33"},
        {"Export", "expAPlatz", "40000"},
        {"Export", "Alt", "1"},
        {"Zeitband", "Fontname", "Courier New"},
        {"Zeitband", "Fontheight", "-20"},
        {"Plausibilitätskontrolle", "Einstellungen", "2"},
    };
    // Every entry goes into its section with the suffix _WARDEN; most are out of range, unreadable
    // or unknown to the program.
    for (const auto& u : user)
      ini.WriteString(QString::fromUtf8(u.section) + QStringLiteral("_WARDEN"), QString::fromUtf8(u.key),
                      QString::fromUtf8(u.value));
  }
  {
    auto w = Start();
    // The hint on the removed surcharge parameters, once.
    EXPECT_EQ(testsupport::presenter().texts(),
              QStringList{QStringLiteral("Die Unterstützung von anwenderspezifischen Zuschlagsparametern wurde aus TALU "
                                         "entfernt. Bitte verwenden Sie statt dessen Kostenstellen, um unterschiedliche "
                                         "Zuschlagsparameter zu verwalten.")});
    // Print rights -5 are replaced by 0x3FFFF, which is 262143 in decimal, the value the file
    // holds after the start.
    EXPECT_EQ(w->Druckrechte, 0x3FFFFu);
    // A send block size of 70000 falls back to the default, while the receive block size 2048 is
    // kept.
    EXPECT_EQ(SendBlockSize(), kDefaultTransferBlockSize);
    EXPECT_EQ(ReceiveBlockSize(), 2048);
    // teeinheit 9 becomes 0, the unreadable tefaktor "zwei" gives 2, and teNKS 3 stays.
    EXPECT_EQ(TeDisplaySettings().teeinheit, 0);
    EXPECT_EQ(TeDisplaySettings().tefaktor, 2);
    EXPECT_EQ(TeDisplaySettings().teNKS, 3);
    // Kommastellen 300 becomes 2; column 0 is shown, column 1 is not.
    EXPECT_EQ(w->AAListSettings->Kommastellen, 2);
    EXPECT_TRUE(w->AAListSettings->IsSpalte(0));
    EXPECT_FALSE(w->AAListSettings->IsSpalte(1));
    // BZMAKmitteln 70000 becomes 0; LGRundung 2 turns rounding on with the limit 0.1, and the file
    // then holds LGRundung -1 and LGRundungAktiv 1, as checked below.
    EXPECT_EQ(w->App()->EinstKalk->BZMAKmitteln, 0);
    EXPECT_TRUE(w->App()->EinstKalk->LGRundungAktiv);
    EXPECT_EQ(w->App()->EinstKalk->LGRundungsgrenze, 0.1L);
    // MaskenVersion 70000 becomes 1; expPfad keeps only its folder /tmp/export/; expSpaltenB 33
    // lands in Werte[5]; expAPlatz 40000 becomes 0.
    EXPECT_EQ(w->MaskenVersion, 1);
    EXPECT_EQ(w->ExportSettings.Verzeichnis, QStringLiteral("/tmp/export/"));
    EXPECT_EQ(w->ExportSettings.Werte[5], 33);
    EXPECT_EQ(w->ExportSettings.APlatz, 0);
    EXPECT_EQ(w->ZeitbandSettings.Font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(w->ValidityOptions, 2);
  }
  // Read after the window is gone: the file shows what the start removed and what it kept.
  platform::TIniFile ini(Ini());
  const QString u = QStringLiteral("_WARDEN");
  // has checks only whether a key exists, whatever its value.
  auto has = [&](const QString& section, const char* key) {
    return ini.ValueExists(section, QString::fromUtf8(key));
  };
  EXPECT_FALSE(has(QStringLiteral("Sonstige_Einstellungen"), "Anwenderparameter"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Druckrechte"), QString()),
            QStringLiteral("262143"));
  // Schnittstelle and Timeout in the user section go, while the foreign user key Fremd and the
  // foreign section stay.
  EXPECT_FALSE(has(QStringLiteral("Sonstige_Einstellungen") + u, "Schnittstelle"));
  EXPECT_FALSE(has(QStringLiteral("Sonstige_Einstellungen") + u, "Timeout"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen") + u, QStringLiteral("Fremd"), QString()),
            QStringLiteral("bleibt"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), QString()), QStringLiteral("bleibt"));
  // The whole Schrifarten_WARDEN section goes, not only its key.
  EXPECT_FALSE(ini.ReadSections().contains(QStringLiteral("Schrifarten") + u));
  EXPECT_FALSE(has(QStringLiteral("Einstellungen_Ablaufabschnittliste") + u, "Unbekannt"));
  EXPECT_FALSE(has(QStringLiteral("DeckblattFrei") + u, "Alt"));
  EXPECT_FALSE(has(QStringLiteral("Export") + u, "Alt"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Export") + u, QStringLiteral("expPfad"), QString()), QStringLiteral("/tmp/export/"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Auswertung") + u, QStringLiteral("teeinheit"), QString()), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen") + u, QStringLiteral("LGRundung"), QString()),
            QStringLiteral("-1"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen") + u, QStringLiteral("LGRundungAktiv"), QString()),
            QStringLiteral("1"));
  // The font name keeps the spelling the file had.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Zeitband") + u, QStringLiteral("Fontname"), QString()),
            QStringLiteral("Courier New"));
}

TEST_F(MainWindow, EverySettingRoundTripsGlobalAndPerUser) {
  {
    auto w = Start();
    // 0x155 is 341 in decimal, the value the global section must hold after the end.
    w->Druckrechte = 0x155;
    SetSendBlockSize(1024);
    SetReceiveBlockSize(2048);
    w->AAListSettings->Kommastellen = 4;
    w->AAListSettings->AusreisserAusblenden = 1;
    // Columns 0, 3, 6 and so on are turned on; the check after the restart reads them as col % 3
    // == 0.
    for (int col = 0; col < kAAListSpalten; col += 3) w->AAListSettings->SetSpalte(col, true);
    w->LVBLK = false;
    w->AutoUpdateDeckblatt = true;
    w->Dateiangaben = false;
    w->Parameterhinweis = true;
    tEinstKalk& k = *w->App()->EinstKalk;
    k.ARVerteil = true;
    k.ARkenn = true;
    k.ARZAGraf = false;
    k.Epsilonausgleich = true;
    k.Diffzuschlag = false;
    k.EpsBerechnung = false;
    k.BZMAKmitteln = 65535;
    k.LGRundungAktiv = true;
    k.LGRundungsgrenze = 0.25L;
    k.LGStudie = false;
    k.MengeInDeckblatt = false;
    k.Epsilonvorgabe = 7.5f;
    k.EinheitinFormular = false;
    w->LGmitTRG = false;
    tZeitbandSettings& zb = w->ZeitbandSettings;
    zb.EinheitScreen = 3;
    zb.FaktorScreen = 4;
    zb.Gitter = false;
    zb.VolleHoehe = false;
    zb.EinheitPrint = 5;
    zb.FaktorPrint = 6;
    zb.Font.setFamily(QStringLiteral("Times New Roman"));
    zb.Font.setPixelSize(17);
    zb.Font.setBold(true);
    zb.Font.setItalic(true);
    zb.Font.setUnderline(true);
    zb.Font.setStrikeOut(true);
    zb.InFarbe = false;
    zb.Ausrichtung = 2;
    zb.Legende = 1;
    zb.UBZusammenfassen = true;
    zb.Zeitartfarben = true;
    w->TransferAA = false;
    w->TransferAP = false;
    w->TransferZyklus = false;
    w->TransferSteuer = false;
    w->TransferTast = false;
    w->TransferLG = false;
    w->MaskenVersion = 65535;
    w->ExportSettings.Verzeichnis = QStringLiteral("/tmp/aus/");
    w->ExportSettings.APlatz = -3;
    w->ExportSettings.MitDeckblatt = false;
    w->ExportSettings.MitAblaufabschnitten = false;
    w->ExportSettings.MitMesspunkten = false;
    // Werte[0] to Werte[12] get 100 to 112.
    for (int i = 0; i < 13; ++i) w->ExportSettings.Werte[i] = static_cast<int16_t>(100 + i);
    w->BDDateiname = QStringLiteral("/tmp/basis.dat");
    w->AAFlag = false;
    w->DoppeltFlag = true;
    w->BasisdateiAnlegen = true;
    // teeinheit 5, tefaktor 1 and teNKS 4, in the order the checks after the restart read them.
    TeDisplaySettings() = {5, 1, 4};
    w->FileHistory->SetMaxCount(4);
    w->ValidityOptions = 0x1A;
    w->ComPortStatus->PortNumber = 3;
    w->ComPortStatus->AltesInstallationsprotokoll = true;
  }
  // Global keys in the global sections, the others in the user's.
  {
    // Read after the window is destroyed at the end of the block above, which is when these values
    // were written.
    platform::TIniFile ini(Ini());
    const QString u = QStringLiteral("_WARDEN");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Druckrechte"), QString()),
              QStringLiteral("341"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Schnittstelle"), QStringLiteral("Blockgröße_Senden"), QString()),
              QStringLiteral("1024"));
    // Print rights are global only; each key of the loop below must be in the user section and not
    // in the global one.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen") + u, QStringLiteral("Druckrechte")));
    for (const char* key : {"AutoUpdateDeckblatt", "Dateiangaben", "Parameterhinweis", "ARVerteil", "ARkenn", "ARZAGraf",
                            "Epsilonausgleich", "Diffzuschlag", "EpsBerechnung", "BZMAKmitteln", "LGRundung",
                            "LGRundungAktiv", "LGRundungsgrenze", "LGStudie", "MengeInDeckblatt", "Epsilonvorgabe",
                            "EinheitinFormular", "LGmitTRG"}) {
      EXPECT_TRUE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen") + u, QString::fromLatin1(key))) << key;
      EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen"), QString::fromLatin1(key))) << key;
    }
    for (const char* section : {"Einstellungen_Ablaufabschnittliste", "Einstellungen_Uebersicht", "Zeitband",
                                "TransferZlog", "DeckblattFrei", "Export", "Basisdatei_Einstellungen", "Auswertung",
                                "Historie", "Plausibilitätskontrolle", "Schnittstelle"})
      EXPECT_FALSE(ini.ReadSection(QString::fromUtf8(section) + u).isEmpty()) << section;
    // The section holds exactly these six keys in this order, with the key names as the file has
    // them.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("TransferZlog") + u),
              (QStringList{QStringLiteral("AA"), QStringLiteral("AP"), QStringLiteral("Zylus"), QStringLiteral("Steuer"),
                           QStringLiteral("Tast"), QStringLiteral("LG")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Zeitband") + u, QStringLiteral("FontItalic"), QString()), QStringLiteral("1"));
  }
  // The process-wide values are reset before the second start, so matching values below can only
  // come from the file.
  SetSendBlockSize(kDefaultTransferBlockSize);
  SetReceiveBlockSize(kDefaultTransferBlockSize);
  TeDisplaySettings() = tTeDisplaySettings();
  auto w = Start();
  EXPECT_EQ(w->Druckrechte, 0x155u);
  EXPECT_EQ(SendBlockSize(), 1024);
  EXPECT_EQ(ReceiveBlockSize(), 2048);
  EXPECT_EQ(w->AAListSettings->Kommastellen, 4);
  EXPECT_EQ(w->AAListSettings->AusreisserAusblenden, 1);
  for (int col = 0; col < kAAListSpalten; ++col) EXPECT_EQ(w->AAListSettings->IsSpalte(col), col % 3 == 0) << col;
  EXPECT_FALSE(w->LVBLK);
  EXPECT_TRUE(w->AutoUpdateDeckblatt);
  EXPECT_FALSE(w->Dateiangaben);
  EXPECT_TRUE(w->Parameterhinweis);
  const tEinstKalk& k = *w->App()->EinstKalk;
  EXPECT_TRUE(k.ARVerteil);
  EXPECT_TRUE(k.ARkenn);
  EXPECT_FALSE(k.ARZAGraf);
  EXPECT_TRUE(k.Epsilonausgleich);
  EXPECT_FALSE(k.Diffzuschlag);
  EXPECT_FALSE(k.EpsBerechnung);
  EXPECT_EQ(k.BZMAKmitteln, 65535);
  EXPECT_TRUE(k.LGRundungAktiv);
  EXPECT_EQ(k.LGRundungsgrenze, 0.25L);
  EXPECT_FALSE(k.LGStudie);
  EXPECT_FALSE(k.MengeInDeckblatt);
  EXPECT_EQ(k.Epsilonvorgabe, 7.5f);
  EXPECT_FALSE(k.EinheitinFormular);
  EXPECT_FALSE(w->LGmitTRG);
  const tZeitbandSettings& zb = w->ZeitbandSettings;
  EXPECT_EQ(zb.EinheitScreen, 3);
  EXPECT_EQ(zb.FaktorScreen, 4);
  EXPECT_FALSE(zb.Gitter);
  EXPECT_FALSE(zb.VolleHoehe);
  EXPECT_EQ(zb.EinheitPrint, 5);
  EXPECT_EQ(zb.FaktorPrint, 6);
  EXPECT_EQ(zb.Font.family(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(zb.Font.pixelSize(), 17);
  EXPECT_TRUE(zb.Font.bold() && zb.Font.italic() && zb.Font.underline() && zb.Font.strikeOut());
  EXPECT_FALSE(zb.InFarbe);
  EXPECT_EQ(zb.Ausrichtung, 2);
  EXPECT_EQ(zb.Legende, 1);
  EXPECT_TRUE(zb.UBZusammenfassen);
  EXPECT_TRUE(zb.Zeitartfarben);
  EXPECT_FALSE(w->TransferAA || w->TransferAP || w->TransferZyklus || w->TransferSteuer || w->TransferTast ||
               w->TransferLG);
  EXPECT_EQ(w->MaskenVersion, 65535);
  EXPECT_EQ(w->ExportSettings.Verzeichnis, QStringLiteral("/tmp/aus/"));
  EXPECT_EQ(w->ExportSettings.APlatz, -3);
  EXPECT_FALSE(w->ExportSettings.MitDeckblatt || w->ExportSettings.MitAblaufabschnitten ||
               w->ExportSettings.MitMesspunkten);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(w->ExportSettings.Werte[i], 100 + i) << i;
  EXPECT_EQ(w->BDDateiname, QStringLiteral("/tmp/basis.dat"));
  EXPECT_FALSE(w->AAFlag);
  EXPECT_TRUE(w->DoppeltFlag);
  EXPECT_TRUE(w->BasisdateiAnlegen);
  EXPECT_EQ(TeDisplaySettings().teeinheit, 5);
  EXPECT_EQ(TeDisplaySettings().tefaktor, 1);
  EXPECT_EQ(TeDisplaySettings().teNKS, 4);
  EXPECT_EQ(w->FileHistory->GetMaxCount(), 4);
  EXPECT_EQ(w->ValidityOptions, 0x1A);
  EXPECT_EQ(w->ComPortStatus->PortNumber, 3);
  EXPECT_TRUE(w->ComPortStatus->AltesInstallationsprotokoll);
}

TEST_F(MainWindow, AFailedStartWritesNoSettingsAndRunsNoLoop) {
  // The login is cancelled: the application object's start fails.
  SetLoginDialog([](TUserList&, const QString&) { return QString(); });
  // If no settings file exists yet, both reads give the marker text and the check still holds as
  // long as the run creates none.
  const QByteArray before = Bytes(Ini());
  bool loopEntered = false;
  // Pending events are processed during the start; only a running message loop counts.
  QTimer::singleShot(0, [&] {
    if (QThread::currentThread()->loopLevel() > 0) loopEntered = true;
    QApplication::closeAllWindows();
  });
  const QStringList params{Beispiel()};
  // The run returns 1 for the cancelled login.
  EXPECT_EQ(RunTaluViewer(bin, bin + QStringLiteral("TALUViewer"), &params), 1);
  EXPECT_FALSE(loopEntered);
  // Events left by the run are processed before checking that nothing was written and that no
  // application object remains.
  QApplication::processEvents();
  EXPECT_EQ(Bytes(Ini()), before);
  EXPECT_EQ(TaluApp(), nullptr);
}

TEST_F(MainWindow, WithLanguageIndex12TheWindowIsMadeFreedAndWritesItsSettings) {
  {
    auto w = Start();
    ASSERT_TRUE(w->Zeitstudie);
    // The state the entry finds when no language file could be loaded.
    w->App()->Language = kLanguageNone;
    EXPECT_TRUE(w->StartFailed());
    EXPECT_FALSE(w->App()->GetStartFailed());
    w->MaskenVersion = 42;
  }
  platform::TIniFile ini(Ini());
  EXPECT_EQ(ini.ReadString(QStringLiteral("DeckblattFrei_WARDEN"), QStringLiteral("MaskenVersion"), QString()),
            QStringLiteral("42"));
}

// ---------------------------------------------------------------- open study, recent files

TEST_F(MainWindow, OpenStudySetsUpTheDialogLoadsTheChosenStudyAndStoresItsFolder) {
  auto w = Start();
  // Path 2 of the path settings must be a TEx1Path to take filters; the four extensions added here
  // lead to the filter string checked below.
  auto* path = dynamic_cast<TEx1Path*>(w->App()->GetPathSettings()->GetPath(2));
  ASSERT_NE(path, nullptr);
  for (const char* ext : {"kws", "SAV", "TXT", "NVO"}) path->GetFilters().AddFilter(QString::fromLatin1(ext), 0);
  const QString andere = tmp.path() + QStringLiteral("/andere/");
  ASSERT_TRUE(QDir().mkpath(andere));
  ASSERT_TRUE(QFile::copy(Beispiel(), andere + QStringLiteral("ZWEITE.NVO")));
  QVariant help;
  QString fileName, defaultExt, initialDir, filter;
  bool mustExist = false;
  {
    // The script runs when the dialog opens: it records the dialog's setup, then goes to the other
    // folder, types the name and presses OK, all before the trigger returns.
    DialogScript script({[&](QDialog* d) {
      auto* form = static_cast<tDlgMultiOpen32*>(d);
      help = form->property("helpContext");
      fileName = form->FileName;
      defaultExt = form->DefaultExt;
      initialDir = form->InitialDir;
      filter = form->Filter;
      mustExist = form->FileMustExist;
      EXPECT_EQ(form->windowTitle(), GetLanguageText(1441));
      form->GoToFolder(andere, true);
      form->EditFileName->setText(QStringLiteral("ZWEITE.NVO"));
      form->BtnOk->click();
    }});
    w->ActionOeffnenZeitstudie->trigger();
    EXPECT_TRUE(script.Done());
  }
  // Help context 11200, name pattern *.NVO, default extension NVO, the studies folder as start
  // folder, and the file must exist.
  EXPECT_EQ(help.toInt(), 11200);
  EXPECT_EQ(fileName, QStringLiteral("*.NVO"));
  EXPECT_EQ(defaultExt, QStringLiteral("NVO"));
  EXPECT_EQ(initialDir, daten);
  EXPECT_TRUE(mustExist);
  // Two language texts followed by " TXT|*.TXT".
  EXPECT_EQ(filter, GetLanguageText(1442) + GetLanguageText(1443) + QStringLiteral(" TXT|*.TXT"));
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("ZWEITE.NVO"));
  EXPECT_EQ(w->Dateiname, andere + QStringLiteral("ZWEITE.NVO"));
  EXPECT_FALSE(w->LblGroesse->text().isEmpty());
  // After OK the path remembers the other folder, and the chosen file is first in the history.
  EXPECT_EQ(path->GetDirectory(), andere);
  EXPECT_EQ(w->FileHistory->GetFile(0), andere + QStringLiteral("ZWEITE.NVO"));
  EXPECT_FALSE(platform::hookInstalled(QStringLiteral("SetLoadingFileNameHook")));
  // A cancelled dialog changes nothing.
  {
    // Rejecting the dialog keeps the current study and shows no message.
    DialogScript script({[](QDialog* d) { d->reject(); }});
    w->ActionOeffnenZeitstudie->trigger();
  }
  EXPECT_EQ(w->Dateiname, andere + QStringLiteral("ZWEITE.NVO"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
}

TEST_F(MainWindow, AStudyThatCannotBeReadIsNamedWithTheReasonAndTheCurrentStudyStays) {
  testsupport::WithoutRootFileRights asAnyUser;
  const QString gesperrt = daten + QStringLiteral("GESPERRT.NVO");
  ASSERT_TRUE(QFile::copy(Beispiel(), gesperrt));
  ASSERT_TRUE(QFile::setPermissions(gesperrt, QFileDevice::WriteOwner));
  QFile probe(gesperrt);
  ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
  // The message holds the full path and the system text for EACCES.
  const QString expected =
      QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(gesperrt, platform::SystemErrorText(EACCES));
  // Named on the command line: the message, then the empty study.
  testsupport::presenter().clear();
  {
    // Named on the command line, the file gives the message and the empty study.
    auto w = Start({gesperrt});
    EXPECT_EQ(w->Dateiname, QStringLiteral("STUDIE.NVO"));
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{expected});
  }
  // Chosen in the open dialog: the message, and the study opened before stays current.
  auto w = Start({Beispiel()});
  // Cleared after the start, so only the dialog's message is compared.
  testsupport::presenter().clear();
  {
    DialogScript script({[&](QDialog* d) {
      auto* form = static_cast<tDlgMultiOpen32*>(d);
      form->GoToFolder(daten, true);
      form->EditFileName->setText(QStringLiteral("GESPERRT.NVO"));
      form->BtnOk->click();
    }});
    w->ActionOeffnenZeitstudie->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{expected});
  EXPECT_EQ(w->Dateiname, Beispiel());
  EXPECT_TRUE(w->Zeitstudie);
}

TEST_F(MainWindow, TheLoaderNamesTheStudyWhileLoadingAndTheHookIsRemovedAlsoOnFailure) {
  auto w = Start({Beispiel()});
  // Goes to the file's folder with a trailing slash, types the file name and presses OK; the
  // script must have run.
  auto open = [&](const QString& file) {
    DialogScript script({[&](QDialog* d) {
      auto* form = static_cast<tDlgMultiOpen32*>(d);
      form->GoToFolder(QFileInfo(file).absolutePath() + u'/', true);
      form->EditFileName->setText(QFileInfo(file).fileName());
      form->BtnOk->click();
    }});
    w->ActionOeffnenZeitstudie->trigger();
    EXPECT_TRUE(script.Done());
  };
  // A chain error while the ratings are filled names the file.
  auto z = samplestudies::KleineStudie();
  // Point 20 of the current work place gets chain value 3 before the study is saved under a new
  // name.
  z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(20)->SetVerkettung(3);
  const QString kette = Speichere(*z, QStringLiteral("KETTE.NVO"));
  open(kette);
  // The first shown message starts with "Zeitstudie: ", the full path and a carriage return; the
  // study still opens, as the title shows.
  ASSERT_FALSE(testsupport::presenter().shown().empty());
  EXPECT_TRUE(testsupport::presenter().shown()[0].text.startsWith(QStringLiteral("Zeitstudie: ") + kette + u'\r'))
      << testsupport::presenter().shown()[0].text.toStdString();
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("KETTE.NVO"));
  EXPECT_FALSE(platform::hookInstalled(QStringLiteral("SetLoadingFileNameHook")));

  // A file the study reader does not take goes to the text readers, which raise here.
  const QString fremd = daten + QStringLiteral("FREMD.NVO");
  // Content the study reader does not take, so loading reaches the text loader callback.
  Put(fremd, QByteArray("NIVO 2.2 irgendwas\r\n"));
  QString named;
  bool installed = false;
  // The callback records whether the naming hook is installed and which name it holds, then
  // throws; the only message is the exception's first text, and the hook is gone afterwards.
  SetTextStudieLoader([&](std::unique_ptr<tZeitstudie>, const QString&, bool) -> std::unique_ptr<tZeitstudie> {
    installed = platform::hookInstalled(QStringLiteral("SetLoadingFileNameHook"));
    GetLoadingFileName(named);
    throw EDevException(QStringLiteral("Lesefehler."), QStringLiteral("Test"));
  });
  testsupport::presenter().clear();
  open(fremd);
  EXPECT_TRUE(installed);
  EXPECT_EQ(named, fremd);
  EXPECT_FALSE(platform::hookInstalled(QStringLiteral("SetLoadingFileNameHook")));
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Lesefehler.")});
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("KETTE.NVO"));  // the current study stays

  // A file that cannot be read at all leaves the current study.
  SetTextStudieLoader({});
  testsupport::presenter().clear();
  open(fremd);
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("KETTE.NVO"));
  EXPECT_EQ(w->Dateiname, kette);
}

TEST_F(MainWindow, RecentFilesOpenMoveToTopAndTellAVanishedFile) {
  const QString zweite = daten + QStringLiteral("ZWEITE.NVO");
  ASSERT_TRUE(QFile::copy(Beispiel(), zweite));
  auto w = Start({Beispiel()});
  // The opened sample is in the history but not in the menu, because it is the current file.
  ASSERT_EQ(w->FileHistory->Count(), 1);
  EXPECT_EQ(w->FileHistory->GetFile(0), Beispiel());
  EXPECT_EQ(w->FileHistory->MenuEntries().size(), 0u);  // the current file is not listed

  bool move = true;
  // OpenRecentFile sets move to false; the opened file moves to position 0 and the previous one to
  // 1.
  w->OpenRecentFile(zweite, move);
  EXPECT_FALSE(move);
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("ZWEITE.NVO"));
  ASSERT_EQ(w->FileHistory->Count(), 2);
  EXPECT_EQ(w->FileHistory->GetFile(0), zweite);
  EXPECT_EQ(w->FileHistory->GetFile(1), Beispiel());
  // The menu lists the other file only; choosing it opens its study and moves it up.
  auto entries = w->FileHistory->MenuEntries();
  // entries[0] is the separator, entries[1] the only other file.
  ASSERT_EQ(entries.size(), 2u);  // separator and one entry
  EXPECT_TRUE(entries[1]->text().contains(QString::fromLatin1(samplestudies::kKleineStudie)));
  entries[1]->trigger();
  EXPECT_EQ(w->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kKleineStudie));
  EXPECT_EQ(w->FileHistory->GetFile(0), Beispiel());
  EXPECT_EQ(w->FileHistory->GetFile(1), zweite);
  // Pending events are processed before the menu is read again; it then lists ZWEITE.NVO, now the
  // other file.
  QApplication::processEvents();
  entries = w->FileHistory->MenuEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[1]->text().contains(QStringLiteral("ZWEITE.NVO")));

  // A vanished file: the message, and the study stays.
  ASSERT_TRUE(QFile::remove(zweite));
  testsupport::presenter().clear();
  move = true;
  w->OpenRecentFile(zweite, move);
  // A missing file also sets move to false; the message names the full path.
  EXPECT_FALSE(move);
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Datei ") + zweite + QStringLiteral(" existiert nicht.")});
  EXPECT_EQ(w->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kKleineStudie));
}

TEST_F(MainWindow, FileMenuTextsAndExit) {
  auto w = Start();
  EXPECT_EQ(w->FileMenu->title(), GetLanguageText(1450));
  EXPECT_EQ(w->ActionOeffnenZeitstudie->text(), GetLanguageText(1452));
  EXPECT_EQ(w->ActionOeffnenZeitstudie->statusTip(), GetLanguageText(1510));
  EXPECT_EQ(w->ActionBeenden->text(), GetLanguageText(1466));
  EXPECT_EQ(w->ActionBeenden->statusTip(), GetLanguageText(1524));
  // Every language text the window uses must exist, so an empty text cannot pass an equality check
  // unseen.
  for (int n : {1435, 1436, 1437, 1438, 1439, 1440, 1441, 1442, 1443, 1450, 1452, 1466, 1508, 1510, 1524, 1568, 2811})
    EXPECT_FALSE(GetLanguageText(n).isEmpty()) << n;
  w->show();
  ASSERT_TRUE(w->isVisible());
  // Beenden hides the shown window.
  w->ActionBeenden->trigger();
  EXPECT_FALSE(w->isVisible());
}

}  // namespace

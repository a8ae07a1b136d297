// The application object: the start-up order, its failures, the settings it reads and
// writes back, the search paths it installs and its small services.
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QProcessEnvironment>
#include <map>

#include "appfixture.h"
#include "base/lang/languagefile.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/tvstream.h"
#include "frame/userlist.h"
#include "base/stream/exceptions.h"
#include "base/text/stringroutines.h"
#include "frame/breloxextensionlist.h"
#include "frame/pathsettinglist.h"
#include "platform/filelock.h"
#include "platform/systemerror.h"
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kSonstige = QStringLiteral("Sonstige_Einstellungen");
}

TEST_F(AppFixture, StartRunsEveryStepInOrderAndShutdownWritesBack) {
  Prepare();
  {
    auto app = Start();
    EXPECT_FALSE(app->GetStartFailed());
    EXPECT_EQ(BreloxApp(), app.get());
    EXPECT_EQ(app->GetLanguage(), 0);
    EXPECT_EQ(app->GetTitle(), QStringLiteral("TALUViewer 7.1"));
    ASSERT_NE(app->GetUserList(), nullptr);
    EXPECT_EQ(app->GetUserList()->GetCurrentUserName(), QStringLiteral("Anna"));
    ASSERT_NE(app->GetPathSettings(), nullptr);
    EXPECT_EQ(app->GetPathSettings()->GetCurrentName(), QStringLiteral("Grundeinstellungen"));
    EXPECT_EQ(TwoDigitYearCenturyWindow(), 49);
    EXPECT_NE(BreloxExtList(), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  }
  EXPECT_EQ(BreloxApp(), nullptr);
  EXPECT_EQ(TraceLines(), (QStringList{
                              QStringLiteral("· tBreloxApp.Create ..."),
                              QStringLiteral("· tBreloxApp.CreateDrucker ..."),
                              QStringLiteral("· ... tBreloxApp.CreateDrucker"),
                              QStringLiteral("· tBreloxApp.CreateClientImage ..."),
                              QStringLiteral("· ... tBreloxApp.CreateClientImage"),
                              QStringLiteral("· tBreloxApp.KonvertINIFiles ..."),
                              QStringLiteral("· ... tBreloxApp.KonvertINIFiles"),
                              QStringLiteral("· tBreloxApp.ReadINIFile ..."),
                              QStringLiteral("· ... tBreloxApp.ReadINIFile"),
                              QStringLiteral("· tBreloxApp.InstallOk ..."),
                              QStringLiteral("· ... tBreloxApp.InstallOk"),
                              QStringLiteral("· tBreloxApp.ReadUserList ..."),
                              QStringLiteral("· Anwenderliste initialisieren ..."),
                              QStringLiteral("· tUserList.InitList ..."),
                              QStringLiteral("· ... tUserList.InitList"),
                              QStringLiteral("· ... Anwenderliste initialisiert"),
                              QStringLiteral("· ... tBreloxApp.ReadUserList"),
                              QStringLiteral("· tBreloxApp.ReadINIFileUser ..."),
                              QStringLiteral("· ... tBreloxApp.ReadINIFileUser"),
                              QStringLiteral("· tBreloxApp.ReadSuchpfade ..."),
                              QStringLiteral("· ... tBreloxApp.ReadSuchpfade"),
                              QStringLiteral("· tBreloxApp.LeseBreloxExtListEx ..."),
                              QStringLiteral("· ... tBreloxApp.LeseBreloxExtListEx"),
                              QStringLiteral("· ... tBreloxApp.Create"),
                          }));
  // Global and per-user settings, the user file, the path file and the registry.
  EXPECT_EQ(ReadIni(kSonstige, QStringLiteral("Landeskennung")), QStringLiteral("049"));
  EXPECT_EQ(ReadIni(kSonstige, QStringLiteral("Anwender")), QStringLiteral("Anna"));
  EXPECT_EQ(ReadIni(kSonstige, QStringLiteral("Debug")), QStringLiteral("<none>"));
  EXPECT_EQ(ReadIni(kSonstige + QStringLiteral("_ANNA"), QStringLiteral("Vorschauzoom")), QStringLiteral("60"));
  EXPECT_EQ(ReadIni(kSonstige + QStringLiteral("_ANNA"), QStringLiteral("Kundentextanzeige")), QStringLiteral("1"));
  EXPECT_EQ(ReadIni(QStringLiteral("Zahlenformat"), QStringLiteral("Globale_Anzahl_Stellen")), QStringLiteral("12"));
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.MPE")));
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("BRELOX.EXT")));
  int16_t status = 0;
  auto users = LoadUserList(Use(), status);
  ASSERT_TRUE(users);
  ASSERT_NE(users->FindUser(QStringLiteral("Anna")), nullptr);
  EXPECT_EQ(users->FindUser(QStringLiteral("Anna"))->GetPathSettingName(), QStringLiteral("Grundeinstellungen"));
}

TEST_F(AppFixture, MissingUserFileFailsTheStartAndNothingIsWrittenBack) {
  CopyLanguageFile();
  MakeRequiredFolders();
  WriteIni(kSonstige, QStringLiteral("Druckkopf"), QStringLiteral("1"));
  const QByteArray iniBefore = [&] { QFile f(Ini()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().front(), GetLanguageText(390) + QStringLiteral("\r\"") + Use() + QStringLiteral("\"\r\n") +
                                   GetLanguageText(389));
    EXPECT_EQ(app->GetPathSettings(), nullptr);
  }
  // A folder in place of the user file: it cannot be opened, and the message says why.
  ASSERT_TRUE(QDir().mkpath(Use()));
  testsupport::presenter().clear();
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
    EXPECT_EQ(Shown(), QStringList{GetLanguageText(386) + QStringLiteral("\r\"") + Use() +
                                   QStringLiteral("\"\rDer Name bezeichnet einen Ordner.\r\n") + GetLanguageText(389)});
  }
  ASSERT_TRUE(QDir().rmdir(Use()));
  EXPECT_FALSE(TraceLines().contains(QStringLiteral("· tBreloxApp.ReadSuchpfade ...")));
  EXPECT_FALSE(QFileInfo::exists(Use()));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.MPE")));
  QFile f(Ini());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), iniBefore);
  // The file-kind registry is written in any case.
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("BRELOX.EXT")));
}

TEST_F(AppFixture, UnknownLandeskennungFallsBackToGerman) {
  Prepare();
  WriteIni(kSonstige, QStringLiteral("Landeskennung"), QStringLiteral("999"));
  auto app = Start();
  EXPECT_FALSE(app->GetStartFailed());
  EXPECT_EQ(app->GetLanguage(), 0);
  ASSERT_FALSE(Shown().isEmpty());
  EXPECT_EQ(Shown().front(), QStringLiteral("Die Landeskennung konnte nicht übernommen werden. Die Sprache wird auf "
                                            "\"Deutsch\" umgestellt."));
}

TEST_F(AppFixture, WithoutAnyLanguageFileTheStartFailsNamingNone) {
  WriteUsers({}, false);
  CopyLanguageFile();
  MakeRequiredFolders();
  QFile::remove(bin + QStringLiteral("TALUViewer.049"));
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
    EXPECT_EQ(app->GetLanguage(), 12);
    EXPECT_TRUE(Shown().contains(QStringLiteral("Die Landeskennung konnte nicht übernommen werden. Die Sprache wird "
                                                "auf \"(keine)\" umgestellt.")));
    // The German file that failed is told once, naming it.
    const QString failed = QStringLiteral("Fehler beim Öffnen der Sprachdatei \"%1TALUViewer.049\".").arg(bin);
    EXPECT_EQ(Shown().filter(failed).size(), 1) << Shown().join(u'|').toStdString();
    EXPECT_FALSE(TraceLines().contains(QStringLiteral("· tBreloxApp.ReadUserList ...")));
  }
  EXPECT_FALSE(QFileInfo::exists(Ini()));
}

TEST_F(AppFixture, DruckkopfOutOfRangeIsReadAndWrittenAsZeroAndEmptyLastUserKeepsTheKey) {
  Prepare();
  WriteIni(kSonstige, QStringLiteral("Druckkopf"), QStringLiteral("5"));
  WriteIni(kSonstige, QStringLiteral("Anwender"), QStringLiteral("Vorher"));
  {
    auto app = Start();
    EXPECT_EQ(app->Druckkopf, 0);
    EXPECT_EQ(proposedName, QStringLiteral("Vorher"));
    // Shutdown takes the logged-in user as last user; without a user list it stays empty.
    app->UserList.reset();
    app->LastUser.clear();
  }
  EXPECT_EQ(ReadIni(kSonstige, QStringLiteral("Druckkopf")), QStringLiteral("0"));
  EXPECT_EQ(ReadIni(kSonstige, QStringLiteral("Anwender")), QStringLiteral("Vorher"));
}

TEST_F(AppFixture, AdministratorStartsWithTheDefaultSettingAndKeepsItsStoredName) {
  Prepare();
  loginAs = QStringLiteral("Warden");
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    EXPECT_TRUE(app->GetUserList()->IsAdminAccount());
    app->GetPathSettings()->AddSetting(QStringLiteral("Andere"));
    app->GetPathSettings()->SelectSetting(QStringLiteral("Andere"));
  }
  EXPECT_EQ(ReadIni(kSonstige + QStringLiteral("_WARDEN"), QStringLiteral("Vorschauzoom")), QStringLiteral("60"));
  int16_t status = 0;
  auto users = LoadUserList(Use(), status);
  ASSERT_TRUE(users);
  EXPECT_EQ(users->FindUser(QStringLiteral("Anna"))->GetPathSettingName(), QStringLiteral("Grundeinstellungen"));
}

TEST_F(AppFixture, UserWorksWithTheStoredSettingAndItIsStoredAgain) {
  Prepare();
  {
    // A path file with a second setting "Halle" whose folders exist.
    TPathSettingList list(bin, kViewerProductNo);
    OpenLanguageFile(bin + QStringLiteral("TALUViewer.049"));
    list.AddDefaultSetting();
    list.AddSetting(QStringLiteral("Halle"));
    CloseLanguageFile();
    ASSERT_EQ(list.WriteToFile(bin + QStringLiteral("TALUViewer.MPE")), 0);
    int16_t status = 0;
    auto users = LoadUserList(Use(), status);
    users->FindUser(QStringLiteral("Anna"))->SetPathSettingName(QStringLiteral("Halle"));
    ASSERT_EQ(StoreUserList(*users, Use()), 0);
  }
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    EXPECT_EQ(app->GetPathSettings()->GetCurrentName(), QStringLiteral("Halle"));
    app->GetPathSettings()->SelectSetting(QStringLiteral("Grundeinstellungen"));
  }
  int16_t status = 0;
  auto users = LoadUserList(Use(), status);
  EXPECT_EQ(users->FindUser(QStringLiteral("Anna"))->GetPathSettingName(), QStringLiteral("Grundeinstellungen"));
}

TEST_F(AppFixture, CancelledLoginFailsTheStartAndWritesNothing) {
  Prepare();
  loginAs.clear();
  const QByteArray useBefore = [&] { QFile f(Use()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
    EXPECT_EQ(app->GetUserList(), nullptr);
  }
  EXPECT_FALSE(QFileInfo::exists(Ini()));
  QFile f(Use());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), useBefore);
}

TEST_F(AppFixture, MissingRequiredFolderShowsTheCheckAndFailsWhenTheDialogIsCancelled) {
  CopyLanguageFile();
  WriteUsers({QStringLiteral("Anna")}, false);
  int dialogShown = 0;
  SetPathCheckDialog([&](TPathSettingList&, int helpContext) {
    ++dialogShown;
    EXPECT_EQ(helpContext, 61000);
    return false;
  });
  auto app = Start();
  EXPECT_TRUE(app->GetStartFailed());
  EXPECT_EQ(dialogShown, 1);
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_TRUE(Shown()[0].startsWith(GetLanguageText(395)));
  EXPECT_EQ(Shown()[1], GetLanguageText(398) + QStringLiteral("\r\n") + GetLanguageText(389));
}

TEST_F(AppFixture, OldSettingsFileIsConvertedEvenWithoutAnApplicationSettingsFile) {
  Prepare();
  {
    platform::TIniFile old(bin + QStringLiteral("viewer.INI"));
    old.WriteString(QStringLiteral("FORMINI_800_600"), QStringLiteral("Main_Left"), QStringLiteral("17"));
    old.WriteString(QStringLiteral("FORMINI_800_600"), QStringLiteral("Main_Top"), QStringLiteral("x"));
  }
  tBreloxAppParams p = Params();
  p.ExeFile = bin + QStringLiteral("viewer");
  {
    auto app = CreateApplication<tBreloxApp>(p);
    EXPECT_FALSE(app->GetStartFailed()) << Shown().join(u'|').toStdString();
  }
  EXPECT_EQ(ReadIni(QStringLiteral("FORMINI_800_600"), QStringLiteral("Main_Left")), QStringLiteral("17"));
  EXPECT_EQ(ReadIni(QStringLiteral("FORMINI_800_600"), QStringLiteral("Main_Top")), QStringLiteral("<none>"));
}

TEST_F(AppFixture, FailedSettingsWriteIsReportedAndTheUserFileStillWritten) {
  Prepare();
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    app->GetUserList()->AddNewUser(QStringLiteral("Bernd"), QString());
    // The settings file cannot be replaced: a folder stands in its place.
    QFile::remove(Ini());
    ASSERT_TRUE(QDir().mkpath(Ini()));
    testsupport::presenter().clear();
  }
  ASSERT_EQ(Shown().size(), 1);
  // The file and the reason.
  EXPECT_EQ(Shown().front(), QStringLiteral("Fehler beim Schreiben der Datei \"") + Ini() +
                                 QStringLiteral("\". Die Einstellungen konnten nicht gesichert werden.\r"
                                                "Der Name bezeichnet einen Ordner."));
  int16_t status = 0;
  auto users = LoadUserList(Use(), status);
  ASSERT_TRUE(users);
  EXPECT_NE(users->FindUser(QStringLiteral("Bernd")), nullptr);
}

TEST_F(AppFixture, FailedUserFileWriteIsReportedWithItsStatus) {
  Prepare();
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    app->GetUserList()->AddNewUser(QStringLiteral("Bernd"), QString());
    // The user file cannot be replaced: a non-empty folder stands in its place.
    QFile::remove(Use());
    ASSERT_TRUE(QDir().mkpath(Use() + QStringLiteral("/x")));
    testsupport::presenter().clear();
  }
  // Texts 391 and 387 around the status (the language file is closed by now), the file and the
  // reason in words.
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Fehler (-4) beim Speichern der Benutzerdatei.\r\"") + Use() +
                                 QStringLiteral("\"\rDer Name bezeichnet einen Ordner.")});
}

// A disk so full that not even the lock files of the settings and user files can be made:
// both messages at the exit name their file and the disk's reason.
TEST_F(AppFixture, AFullDiskAtTheExitIsNamedInBothMessages) {
  Prepare();
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    app->GetUserList()->AddNewUser(QStringLiteral("Bernd"), QString());
    WriteIni(QStringLiteral("Test"), QStringLiteral("Wert"), QStringLiteral("1"));
    testsupport::presenter().clear();
    platform::filelocktest::SetCreationError(ENOSPC);
  }
  platform::filelocktest::SetCreationError(0);
  const QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
  const QString full = platform::SystemErrorText(ENOSPC);
  EXPECT_EQ(shown.filter(Ini()).size(), 1) << shown.join(u'|').toStdString();
  EXPECT_EQ(shown.filter(Use()).size(), 1) << shown.join(u'|').toStdString();
  for (const QString& m : shown) EXPECT_TRUE(m.contains(full)) << m.toStdString();
  int16_t status = 0;
  auto users = LoadUserList(Use(), status);
  ASSERT_TRUE(users);
  EXPECT_EQ(users->FindUser(QStringLiteral("Bernd")), nullptr);  // the file as it was
}

TEST_F(AppFixture, AHeaderTextAndALogoPathOutsideTheCodePageComeBackAfterARestart) {
  Prepare();
  const QString header = QString::fromUtf8("Werk Łódź – Halle 2");
  const QString logo = tmp.path() + QString::fromUtf8("/Łódź Logos/logo.png");
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    app->Kopftext1 = header;
    app->Kopftext2 = QString::fromUtf8("– Ż –");
    app->SetClientLogoFileName(logo);
  }
  // The key keeps what an older program can read; the exact text stands beside it.
  QFile ini(Ini());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray bytes = ini.readAll();
  EXPECT_TRUE(bytes.contains("Kopftext1=Werk ?\xF3" "d? \x96 Halle 2\r\nKopftext1_UTF8=Werk %C5%81%C3%B3d%C5%BA %E2%80%93 Halle 2\r\n"))
      << bytes.toStdString();
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    EXPECT_EQ(app->Kopftext1, header);
    EXPECT_EQ(app->Kopftext2, QString::fromUtf8("– Ż –"));
    EXPECT_EQ(app->GetClientLogoFileName(), logo);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
  }
}

// Run in a process of its own (another instance of the program), as the unprivileged user when
// the tests run as root (root writes into any folder).
TEST_F(AppFixture, AProgramFolderNoFileCanBeMadeInIsToldOnceAtTheStartWithTheReason) {
  Prepare();
  { auto app = Start(); }
  const QString home = tmp.path() + QStringLiteral("/home");
  ASSERT_TRUE(QDir().mkpath(home));
  testsupport::giveToChildUser(tmp.path() + QStringLiteral("/prog"), tmp.path());
  testsupport::giveToChildUser(home, tmp.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home);
  const QString message = QStringLiteral("Im Programmverzeichnis \"%1\" können keine Dateien geschrieben werden. "
                                         "Zugriff verweigert. Die Einstellungen, die Benutzer und die Suchpfade "
                                         "dieser Sitzung werden nicht gesichert.")
                              .arg(bin);
  // With every file there, and without the search-path and the settings file (which the start
  // would make).
  for (const char* missing : {"", "TALUViewer.MPE", "TALUViewer.INI"}) {
    SCOPED_TRACE(missing);
    if (*missing) {
      ASSERT_TRUE(QFile::remove(bin + QString::fromLatin1(missing)));
    }
    const std::map<QString, QByteArray> before = testsupport::filesIn(bin);
    ASSERT_TRUE(testsupport::setChildMayWrite(bin, false));
    // A new user and a changed setting, written back at the end.
    const testsupport::ChildRun r = testsupport::runChild(
        QStringLiteral(TALU_APPCHILD),
        {bin, QStringLiteral("Anna"), bin + QStringLiteral("TALUViewer.049"), QStringLiteral("add"),
         QStringLiteral("Bernd"), QStringLiteral("zoom"), QStringLiteral("80")},
        env, tmp.path());
    ASSERT_TRUE(testsupport::setChildMayWrite(bin, true));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("\ndone\n"))) << r.output.toStdString();
    // One box at the start, none at the end, and nothing written.
    EXPECT_EQ(testsupport::messageLines(r.output), QStringList{message}) << r.output.toStdString();
    EXPECT_TRUE(testsupport::filesIn(bin) == before);
  }
}

TEST_F(AppFixture, InstallingEqualPathsAsksNobodyButTellsWithZero) {
  Prepare();
  auto app = Start();
  ASSERT_FALSE(app->GetStartFailed());
  int asked = 0;
  std::vector<int32_t> told;
  app->OnPathSettingsChanging = [&](tBreloxApp*, TPathSetting*, int32_t, bool&) { ++asked; };
  app->OnPathSettingsChanged = [&](tBreloxApp*, int32_t kinds) { told.push_back(kinds); };
  auto same = std::make_unique<TPathSettingList>(bin, kViewerProductNo);
  same->AddSettingObject(app->GetPathSettings()->GetCurrentSetting()->CloneSetting());
  same->SelectSetting(QStringLiteral("Grundeinstellungen"));
  app->SetPathSettings(std::move(same));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(told, std::vector<int32_t>{0});

  // A changed media folder is asked first; a refusal keeps the old list.
  auto changed = std::make_unique<TPathSettingList>(bin, kViewerProductNo);
  changed->AddSettingObject(app->GetPathSettings()->GetCurrentSetting()->CloneSetting());
  changed->SelectSetting(QStringLiteral("Grundeinstellungen"));
  changed->GetPath(2048)->SetDirectory(tmp.path() + QStringLiteral("/medien"));
  TPathSettingList* installed = app->GetPathSettings();
  app->OnPathSettingsChanging = [&](tBreloxApp*, TPathSetting*, int32_t kinds, bool& accept) {
    ++asked;
    EXPECT_EQ(kinds, 2048);
    accept = false;
  };
  app->SetPathSettings(std::move(changed));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(app->GetPathSettings(), installed);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(AppFixture, IdleProceduresAndGarbage) {
  Prepare();
  auto app = Start();
  ASSERT_FALSE(app->GetStartFailed());
  int calls = 0;
  int tag = 0;
  const tIdleProcId id{reinterpret_cast<const void*>(0x12345678), &tag};
  app->InsertIdleProc(nullptr, false, id, [&] { ++calls; });
  EXPECT_THROW(app->InsertIdleProc(nullptr, false, id, [] {}), Exception);
  try {
    app->InsertIdleProc(nullptr, false, id, [] {});
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Prozedur bereits in Liste vorhanden (tIdleProcColl.InsertProc)."));
  }
  EXPECT_THROW(app->InsertIdleProc(nullptr, false, tIdleProcId{nullptr, &tag}, [] {}), Exception);
  app->DoIdle();
  EXPECT_EQ(calls, 1);
  app->RemoveIdleProc(tIdleProcId{reinterpret_cast<const void*>(0x999999), nullptr});  // unknown: nothing
  app->RemoveIdleProc(id);
  app->DoIdle();
  EXPECT_EQ(calls, 1);

  auto dialog = std::make_unique<QObject>();
  QObject* raw = dialog.get();
  app->AddGarbage(std::move(dialog));
  QObject other;
  EXPECT_THROW(app->RemoveGarbage(&other), EDevException);
  EXPECT_EQ(app->RemoveGarbage(raw).get(), raw);
  EXPECT_EQ(app->RemoveGarbage(nullptr), nullptr);
}

TEST_F(AppFixture, SmallServices) {
  Prepare();
  auto app = Start();
  ASSERT_FALSE(app->GetStartFailed());
  EXPECT_TRUE(app->CanPrint());
  EXPECT_TRUE(app->TestOptionBits(15));
  EXPECT_FALSE(app->TestOptionBits(32));
  EXPECT_FALSE(app->IsEditionOption5());
  EXPECT_THROW(app->GetProgressBarVisible(), Exception);
  EXPECT_EQ(app->GetIniFileName(), bin + QStringLiteral("TALUViewer.INI"));
  EXPECT_EQ(app->GetLanguageFileName(0), bin + QStringLiteral("TALUViewer.049"));
  EXPECT_TRUE(app->LanguageFileExists(0));
  EXPECT_FALSE(app->LanguageFileExists(1));
  EXPECT_TRUE(app->GetMediaPath().endsWith(u'/'));
  EXPECT_EQ(GetHeaderStyleName(1), GetLanguageText(873));
  EXPECT_THROW(GetHeaderStyleName(2), EDevException);
  app->SetKundentext(QStringLiteral("Kunde"));
  EXPECT_EQ(app->GetKundentext(), QStringLiteral("Kunde"));
  app->SetKundentextAnzeige(false);
  EXPECT_EQ(app->GetKundentext(), QString());
  // Two-digit years after the start: the window of 49 years.
  EXPECT_EQ(ExpandTwoDigitYear(75, 2024, TwoDigitYearCenturyWindow()), 1975);
  EXPECT_EQ(ExpandTwoDigitYear(74, 2024, TwoDigitYearCenturyWindow()), 2074);
  // A switch to a language whose file is missing keeps the language.
  app->SetLanguage(1);
  EXPECT_EQ(app->GetLanguage(), 0);
  EXPECT_FALSE(GetLanguageText(389).isEmpty());
}

TEST_F(AppFixture, EditSuchpfadeSavesAndInstallsWhatTheDialogChanged) {
  Prepare();
  auto app = Start();
  ASSERT_FALSE(app->GetStartFailed());
  const QString media = tmp.path() + QStringLiteral("/medien/");
  std::vector<int32_t> told;
  app->OnPathSettingsChanged = [&](tBreloxApp*, int32_t kinds) { told.push_back(kinds); };
  SetPathSettingsDialog([&](TPathSettingList& list, int helpContext, bool fromCheck) {
    EXPECT_EQ(helpContext, 61000);
    EXPECT_FALSE(fromCheck);
    list.GetPath(2048)->SetDirectory(media);
    return true;
  });
  app->EditSuchpfade();
  EXPECT_EQ(told, std::vector<int32_t>{2048});
  EXPECT_EQ(app->GetMediaPath(), media);
  int16_t status = 0;
  auto stored = LoadPathSettingList(bin + QStringLiteral("TALUViewer.MPE"), status);
  ASSERT_TRUE(stored);
  stored->SelectSetting(QStringLiteral("Grundeinstellungen"));
  EXPECT_EQ(stored->GetPath(2048)->Directory, media);

  // A missing path file is said and made anew; a cancelled dialog changes nothing.
  QFile::remove(bin + QStringLiteral("TALUViewer.MPE"));
  testsupport::presenter().clear();
  SetPathSettingsDialog([](TPathSettingList&, int, bool) { return false; });
  app->EditSuchpfade();
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Die Datei mit den Suchpfadeinstellungen konnte nicht gefunden "
                                                "werden. Die Datei wird neu angelegt.")});
  EXPECT_EQ(app->GetMediaPath(), media);
  SetPathSettingsDialog({});
}

TEST_F(AppFixture, DialogsTakeTheMainWindowsFont) {
  Prepare();
  auto app = Start();
  ASSERT_FALSE(app->GetStartFailed());
  QWidget form;
  auto* own = new QLabel(&form);
  QFont design = form.font();
  QFont ownFont = design;
  ownFont.setBold(true);  // differs from the design font: kept
  own->setFont(ownFont);
  app->AdjustFormFont(&form);  // no main window yet: nothing happens
  EXPECT_EQ(form.font(), design);
  QWidget main;
  QFont mainFont(QStringLiteral("Courier New"), 13);
  main.setFont(mainFont);
  app->SetMainForm(&main);
  app->AdjustFormFont(&form, &design);
  EXPECT_EQ(form.font().family(), mainFont.family());
  EXPECT_EQ(form.font().pointSize(), 13);
  EXPECT_EQ(own->font().family(), mainFont.family());
  EXPECT_TRUE(own->font().bold());
  app->SetMainForm(nullptr);
}

TEST_F(AppFixture, AUserSettingOutOfRangeFailsTheStartWithItsMessage) {
  Prepare();
  WriteIni(kSonstige + QStringLiteral("_ANNA"), QStringLiteral("Vorschauzoom"), QStringLiteral("70000"));
  auto app = Start();
  EXPECT_TRUE(app->GetStartFailed());
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown().front().contains(QStringLiteral("70000")));
  EXPECT_EQ(app->GetPathSettings(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Damaged own files: the user reads which file is damaged, never the stream's developer text.

namespace {

QByteArray ReadBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A copy of `good` with two bytes "ei" (class id 26981) put where the reader takes them for a
// class id; empty when no such place was found.
QByteArray DamagedWithUnknownClass(const QString& file, const QByteArray& good,
                                   const std::function<void(const QString&)>& load) {
  QStringList reported;
  SetStreamErrorReporter([&](const QString& m) { reported << m; });
  QByteArray found;
  for (int at = 0; at + 1 < good.size() && at < 4096 && found.isEmpty(); ++at) {
    QByteArray bad = good;
    bad[at] = 'e';
    bad[at + 1] = 'i';
    WriteBytes(file, bad);
    reported.clear();
    load(file);
    if (!reported.isEmpty() && reported.front().contains(QStringLiteral("26981"))) found = bad;
  }
  SetStreamErrorReporter({});
  WriteBytes(file, good);
  return found;
}

}  // namespace

TEST_F(AppFixture, PathsOfADamagedPathFileAreNeverOfferedForCreation) {
  Prepare();
  // A path file whose first set (the one the start selects) names folders that do not exist,
  // followed by a second set; damaged in the second set, so the first reads as it was stored.
  const QString fehlt = tmp.path() + QStringLiteral("/fehlt/");
  const QString mpe = bin + QStringLiteral("TALUViewer.MPE");
  TPathSettingList list(bin, kViewerProductNo);
  TPathSetting* standard = list.AddDefaultSetting();
  const int32_t required = GetRequiredKinds(kViewerProductNo);
  for (int32_t kind : AllPathKinds())
    if (kind & required) standard->GetKindPath(kind)->Directory = fehlt + QString::number(kind) + u'/';
  list.AddSetting(QStringLiteral("Werk 2"));
  const QByteArray good = framesupport::StoreBytes(list);
  // The last place where the reader takes two bytes for a class id (one of the second set).
  QByteArray unknownClass;
  QStringList reported;
  SetStreamErrorReporter([&](const QString& m) { reported << m; });
  for (qsizetype at = good.size() - 2; at > good.size() / 2 && unknownClass.isEmpty(); --at) {
    QByteArray bad = good;
    bad[at] = 'e';
    bad[at + 1] = 'i';
    WriteBytes(mpe, bad);
    reported.clear();
    int16_t status = 0;
    LoadPathSettingList(mpe, status);
    if (!reported.isEmpty() && reported.front().contains(QStringLiteral("26981"))) unknownClass = bad;
  }
  SetStreamErrorReporter({});
  ASSERT_FALSE(unknownClass.isEmpty());

  QStringList offered;
  SetPathCheckDialog([&](TPathSettingList& l, int) {
    if (TPathSetting* s = l.GetCurrentSetting())
      for (int i = 0; i < s->GetPathCount(); ++i) offered << s->GetPathAt(i)->Directory;
    return false;
  });
  for (const QByteArray& damaged : {unknownClass, good.left(good.size() - 3)}) {
    SCOPED_TRACE(damaged.size());
    WriteBytes(mpe, damaged);
    QFile::remove(mpe + QStringLiteral(".defekt"));
    testsupport::presenter().clear();
    offered.clear();
    auto app = Start();
    EXPECT_FALSE(app->GetStartFailed());
    EXPECT_TRUE(offered.isEmpty()) << offered.join(u'|').toStdString();
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(mpe + QStringLiteral(".defekt"))) << shown[0].toStdString();
    EXPECT_FALSE(shown.join(u'|').contains(fehlt)) << shown.join(u'|').toStdString();
    // The defaults are in use and nothing of the damaged file was made.
    ASSERT_NE(app->GetPathSettings(), nullptr);
    for (int32_t kind : AllPathKinds()) {
      if (kind & required) {
        EXPECT_EQ(app->GetPathSettings()->GetPath(kind)->Directory,
                  DefaultPathInfo(kind, bin, kViewerProductNo).Directory);
      }
    }
    EXPECT_FALSE(QFileInfo::exists(fehlt));
  }
}

TEST_F(AppFixture, DamagedUserPathAndLanguageFilesAreNamedAndThePathFileIsKeptBeside) {
  Prepare();
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
  }
  const QString mpe = bin + QStringLiteral("TALUViewer.MPE");
  const QByteArray goodPaths = ReadBytes(mpe);
  const QByteArray badPaths = DamagedWithUnknownClass(mpe, goodPaths, [](const QString& f) {
    int16_t status = 0;
    LoadPathSettingList(f, status);
  });
  ASSERT_FALSE(badPaths.isEmpty());
  const QByteArray goodUsers = ReadBytes(Use());
  const QByteArray badUsers = DamagedWithUnknownClass(Use(), goodUsers, [](const QString& f) {
    int16_t status = 0;
    LoadUserList(f, status);
  });
  ASSERT_FALSE(badUsers.isEmpty());

  // The program shows the stream's messages as error boxes.
  SetStreamErrorReporter([](const QString& m) { ShowError(m); });
  // A damaged path file: replaced by the defaults, the damaged one kept beside it and named.
  WriteBytes(mpe, badPaths);
  testsupport::presenter().clear();
  {
    auto app = Start();
    EXPECT_FALSE(app->GetStartFailed());
  }
  QStringList shown = Shown();
  ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
  EXPECT_FALSE(shown[0].contains(QStringLiteral("registriert"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(mpe)) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(mpe + QStringLiteral(".defekt"))) << shown[0].toStdString();
  EXPECT_EQ(ReadBytes(mpe + QStringLiteral(".defekt")), badPaths);
  // The stream's own detail is in the trace log.
  EXPECT_TRUE(ReadBytes(tmp.path() + QStringLiteral("/trace.log")).contains("(ID:26981)"));

  // A damaged user file: the start fails with a message that names the file.
  WriteBytes(Use(), badUsers);
  testsupport::presenter().clear();
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
  }
  shown = Shown();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("registriert"))) << shown.join(u'|').toStdString();
  EXPECT_TRUE(shown[0].contains(Use())) << shown[0].toStdString();

  // A damaged language file: the message names it.
  const QString lang = bin + QStringLiteral("TALUViewer.049");
  const QByteArray badLang = DamagedWithUnknownClass(lang, ReadBytes(lang), [](const QString& f) {
    try {
      LoadLanguageFile(f, false);
    } catch (const std::exception&) {
    }
  });
  SetStreamErrorReporter([](const QString& m) { ShowError(m); });
  EXPECT_FALSE(badLang.isEmpty());
  if (!badLang.isEmpty()) {
    WriteBytes(lang, badLang);
    testsupport::presenter().clear();
    QString message;
    try {
      OpenLanguageFile(lang);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(message.contains(lang)) << message.toStdString();
  }
  // A language file cut short: the message says so in words after the code.
  const QByteArray goodLang = ReadBytes(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
  for (const qsizetype keep : {goodLang.size() / 2, goodLang.size() - 1}) {
    WriteBytes(lang, goodLang.left(keep));
    QString message;
    try {
      OpenLanguageFile(lang);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_TRUE(message.contains(lang)) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt.")))
        << message.toStdString();
  }
  SetStreamErrorReporter({});
}

// A path file as the former version wrote it for a program folder of over 255 bytes: every
// path cut to the same 255 bytes, the folder itself. At the start each kind gets its default
// folder where that exists; a required one that does not exist is named in one message and
// chosen in the path dialog, which opens; no kind is set to the program folder.
TEST_F(AppFixture, AFormerPathFileOfALongProgramFolderNeverPointsAtTheProgramFolder) {
  bin = tmp.path() + u'/' + QString(150, u'a') + u'/' + QString(150, u'b') + QStringLiteral("/bin/");
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_GT(bin.size(), 300);
  Prepare();
  const QString mpe = bin + QStringLiteral("TALUViewer.MPE");
  QByteArray former;
  QStringList defaults;  // by kind, in rising order
  QString medienText, medien;
  {
    OpenLanguageFile(bin + QStringLiteral("TALUViewer.049"));
    for (int32_t kind : AllPathKinds()) defaults << DefaultPathInfo(kind, bin, kViewerProductNo).Directory;
    medienText = DefaultPathInfo(pathkind::Medien, bin, kViewerProductNo).Description;
    medien = DefaultPathInfo(pathkind::Medien, bin, kViewerProductNo).Directory;
    TPathSettingList list(bin, kViewerProductNo);
    list.AddDefaultSetting();
    TPathSetting* standard = list.GetDefaultSetting();
    for (int i = 0; i < standard->GetPathCount(); ++i) {
      TNormPath* p = standard->GetPathAt(i);
      p->Directory = p->Directory.left(255);
      ASSERT_EQ(p->Directory, bin.left(255));
    }
    former = framesupport::StoreBytes(list);
    CloseLanguageFile();
  }
  for (const bool medienMissing : {false, true}) {
    SCOPED_TRACE(medienMissing);
    WriteBytes(mpe, former);
    if (medienMissing) {
      ASSERT_TRUE(QDir(medien).removeRecursively());
    }
    testsupport::presenter().clear();
    QStringList offered;
    SetPathCheckDialog([&](TPathSettingList& l, int) {
      for (int32_t kind : AllPathKinds()) offered << l.GetPath(kind)->Directory;
      return false;
    });
    auto app = Start();
    if (!medienMissing) {
      ASSERT_FALSE(app->GetStartFailed()) << Shown().join(u'|').toStdString();
      EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
      EXPECT_TRUE(offered.isEmpty());
      for (int i = 0; i < kPathKindCount; ++i)
        EXPECT_EQ(app->GetPathSettings()->GetPath(AllPathKinds()[static_cast<size_t>(i)])->Directory, defaults[i]) << i;
      // The file was written whole: read again, it gives the same folders.
      int16_t status = -1;
      auto back = LoadPathSettingList(mpe, status);
      ASSERT_NE(back, nullptr);
      for (int i = 0; i < kPathKindCount; ++i)
        EXPECT_EQ(back->GetPath(AllPathKinds()[static_cast<size_t>(i)])->Directory, defaults[i]) << i;
    } else {
      EXPECT_TRUE(app->GetStartFailed());
      // The dialog showed every other kind at its default and the lost one empty.
      ASSERT_EQ(offered.size(), kPathKindCount);
      for (int i = 0; i < kPathKindCount; ++i) {
        const int32_t kind = AllPathKinds()[static_cast<size_t>(i)];
        EXPECT_EQ(offered[i], kind == pathkind::Medien ? QString() : defaults[i]) << kind;
      }
      // One message before it names the file, the kind and what was left of its folder.
      const QStringList shown = Shown();
      ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
      EXPECT_TRUE(shown[0].contains(mpe)) << shown[0].toStdString();
      EXPECT_TRUE(shown[0].contains(medienText + QStringLiteral(" (")))
          << shown[0].toStdString();
      EXPECT_TRUE(shown[0].contains(u'"' + bin.left(255) + QStringLiteral("…\""))) << shown[0].toStdString();
      EXPECT_EQ(shown[1], GetLanguageText(398) + QStringLiteral("\r\n") + GetLanguageText(389));
      // The cancelled dialog leaves the file as it was.
      EXPECT_EQ(ReadBytes(mpe), former);
      EXPECT_FALSE(QFileInfo::exists(medien));
    }
    for (const QString& dir : offered) EXPECT_NE(dir, bin);
  }
}

// Path files as the former version wrote them (every path cut to 255 bytes), wherever the cut
// falls: right after a separator where the program folder (a root of 250 bytes) or its parent
// (254) is left, both of which exist; inside a name (252); and a user's own studies folder of
// 305 bytes whose cut leaves its existing parent. A kind gets its default folder where that is
// the cut's image and exists (a kind the viewer does not use takes it in any case); any other
// is named in one box and left empty for the dialog. No kind ever points at the program
// folder or a parent folder, and once the file is written whole it is read back unchanged.
TEST_F(AppFixture, AFormerPathFileCutAnywhereNeverPointsAtAParentFolder) {
  struct Case {
    const char* name;
    int root;             // bytes of the folder above bin/, 0: the fixture's short one
    bool dataMissing;     // the program folder's "Daten" folder does not exist
    bool ownStudies;      // the studies point at a folder of the user's own of 305 bytes
    int32_t lostKinds;    // the kinds named in the box
  };
  const int32_t data = pathkind::Studien | pathkind::Rohdaten | pathkind::Gesamt;
  const Case cases[] = {
      {"program folder left whole", 250, false, false, 0},
      {"program folder left, its Daten missing", 250, true, false, data},
      {"parent folder left", 254, false, false, 0},
      {"cut inside a name", 252, false, false, 0},
      {"own folder cut on a separator", 0, false, true, pathkind::Studien},
  };
  const QString tmpPath = tmp.path();
  char folder = 'a';  // a folder of its own for each case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++folder;
    testsupport::presenter().clear();
    const QString root = c.root == 0 ? tmpPath + u'/' + folder
                                     : tmpPath + u'/' + QString(c.root - tmpPath.size() - 3, u'r') + u'/' + folder;
    bin = root + QStringLiteral("/bin/");
    if (c.root != 0) {
      ASSERT_EQ(root.toUtf8().size(), c.root);
    }
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile::remove(bin + QStringLiteral("TALUViewer.049"));
    Prepare();
    const QString mpe = bin + QStringLiteral("TALUViewer.MPE");
    QFile::remove(mpe);
    OpenLanguageFile(bin + QStringLiteral("TALUViewer.049"));
    std::map<int32_t, QString> expected;
    QStringList descriptions;
    for (int32_t kind : AllPathKinds()) {
      expected[kind] = DefaultPathInfo(kind, bin, kViewerProductNo).Directory;
      if (c.lostKinds & kind) descriptions << DefaultPathInfo(kind, bin, kViewerProductNo).Description;
    }
    if (c.dataMissing) {
      ASSERT_TRUE(QDir(expected[pathkind::Studien]).removeRecursively());
    }
    if (c.ownStudies) {
      QString own = tmpPath + QStringLiteral("/eigene") + folder + u'/';
      own += QString(254 - own.size(), u's') + u'/';
      ASSERT_EQ(own.size(), 255);
      own += QString(305 - own.size() - 1, u't') + u'/';
      ASSERT_EQ(own.size(), 305);
      ASSERT_TRUE(QDir().mkpath(own));
      expected[pathkind::Studien] = own;
    }
    // What the former version wrote.
    QByteArray former;
    QString studiesCut;
    {
      TPathSettingList list(bin, kViewerProductNo);
      list.AddDefaultSetting();
      for (int32_t kind : AllPathKinds()) {
        TNormPath* p = list.GetDefaultSetting()->GetKindPath(kind);
        p->Directory = expected[kind].left(255);
      }
      studiesCut = list.GetDefaultSetting()->GetKindPath(pathkind::Studien)->Directory;
      former = framesupport::StoreBytes(list);
    }
    CloseLanguageFile();
    WriteBytes(mpe, former);

    QStringList offered;
    SetPathCheckDialog([&](TPathSettingList& l, int) {
      for (int32_t kind : AllPathKinds()) offered << l.GetPath(kind)->Directory;
      return false;
    });
    {
      auto app = Start();
      const QStringList shown = Shown();
      if (c.lostKinds == 0) {
        ASSERT_FALSE(app->GetStartFailed()) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        EXPECT_TRUE(offered.isEmpty());
        for (int32_t kind : AllPathKinds())
          EXPECT_EQ(app->GetPathSettings()->GetPath(kind)->Directory, expected[kind]) << kind;
      } else {
        EXPECT_TRUE(app->GetStartFailed());
        ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].contains(mpe)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(u'"' + studiesCut + QStringLiteral("…\""))) << shown[0].toStdString();
        for (const QString& d : descriptions)
          EXPECT_TRUE(shown[0].contains(d + QStringLiteral(" ("))) << d.toStdString();
        EXPECT_EQ(shown[0].count(QStringLiteral("…\"")), descriptions.size()) << shown[0].toStdString();
        EXPECT_EQ(shown[1], GetLanguageText(398) + QStringLiteral("\r\n") + GetLanguageText(389));
        ASSERT_EQ(offered.size(), kPathKindCount);
        for (int i = 0; i < kPathKindCount; ++i) {
          const int32_t kind = AllPathKinds()[static_cast<size_t>(i)];
          EXPECT_EQ(offered[i], (c.lostKinds & kind) ? QString() : expected[kind]) << kind;
        }
        // The cancelled dialog leaves the file as it was.
        EXPECT_EQ(ReadBytes(mpe), former);
      }
    }
    if (c.ownStudies) {
      // The folder chosen again in the dialog is written whole.
      testsupport::presenter().clear();
      SetPathCheckDialog([&](TPathSettingList& l, int) {
        l.GetPath(pathkind::Studien)->SetDirectory(expected[pathkind::Studien]);
        return true;
      });
      auto app = Start();
      EXPECT_FALSE(app->GetStartFailed());
      EXPECT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
    }
    if (c.lostKinds == 0 || c.ownStudies) {
      // Read again, the written file gives the same folders and no box.
      testsupport::presenter().clear();
      SetPathCheckDialog({});
      auto app = Start();
      EXPECT_FALSE(app->GetStartFailed());
      EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
      for (int32_t kind : AllPathKinds())
        EXPECT_EQ(app->GetPathSettings()->GetPath(kind)->Directory, expected[kind]) << kind;
    }
  }
}

// A copy that stopped inside a file already at its full size leaves zeros after the point where
// it stopped. A user file of two users zeroed from byte 64 on is refused at the start with one
// message naming it and saying why, and the program never writes it back: its bytes are those
// it had. A language file zeroed from byte 200 on, or with zeros after its whole content, is
// named too.
TEST_F(AppFixture, FilesWhoseRestIsZerosAreRefusedAndNeverWrittenBack) {
  Prepare();
  WriteUsers({QStringLiteral("Anna"), QStringLiteral("Bernd")}, false, QStringLiteral("geheim"));
  QByteArray users = ReadBytes(Use());
  ASSERT_GT(users.size(), 200);
  users = users.left(64) + QByteArray(users.size() - 64, '\0');
  WriteBytes(Use(), users);
  {
    auto app = Start();
    EXPECT_TRUE(app->GetStartFailed());
  }
  ASSERT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Fehler-3 beim Lesen der Benutzerdatei.\r\"") + Use() +
                                    QStringLiteral("\"\rDie Datei ist beschädigt: ")))
      << Shown()[0].toStdString();
  EXPECT_EQ(ReadBytes(Use()), users);

  // The language file: zeros from byte 200 on, or zeros after its end.
  WriteUsers({QStringLiteral("Anna")}, false, QStringLiteral("geheim"));
  const QString lang = bin + QStringLiteral("TALUViewer.049");
  const QByteArray goodLang = ReadBytes(lang);
  for (const QByteArray& bad : {goodLang.left(200) + QByteArray(goodLang.size() - 200, '\0'),
                                goodLang.left(60000) + QByteArray(goodLang.size() - 60000, '\0'),
                                goodLang + QByteArray(128, '\0')}) {
    WriteBytes(lang, bad);
    testsupport::presenter().clear();
    {
      auto app = Start();
      EXPECT_TRUE(app->GetStartFailed());
    }
    const QStringList named = Shown().filter(QStringLiteral("Fehler beim Öffnen der Sprachdatei \"%1\".").arg(lang));
    ASSERT_EQ(named.size(), 1) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("Die Datei ist beschädigt: "))) << named[0].toStdString();
    EXPECT_EQ(ReadBytes(lang), bad);
  }
}

// Bytes after the whole content of the user and the language file (a line end, text, the
// end-of-file marks of a copy tool) are no damage: the program starts with the users of the file
// and says nothing, and the exit writes the user file back as its list. Zeros alone after the
// content are still refused, with one message, and the file keeps its bytes.
TEST_F(AppFixture, UserAndLanguageFilesWithBytesAfterTheirContentStartTheProgram) {
  Prepare();
  WriteUsers({QStringLiteral("Anna"), QStringLiteral("Bernd")}, false, QStringLiteral("geheim"));
  const QString lang = bin + QStringLiteral("TALUViewer.049");
  const QByteArray goodUsers = ReadBytes(Use());
  const QByteArray goodLang = ReadBytes(lang);
  const struct {
    const char* what;
    QByteArray tail;
    bool refused;
  } tails[] = {
      {"CR LF", QByteArray("\r\n"), false},
      {"text", QByteArray("JUNK"), false},
      {"128 end-of-file marks", QByteArray(128, '\x1A'), false},
      {"zeros, then a line end", QByteArray(2, '\0') + "\r\n", false},
      {"128 zeros", QByteArray(128, '\0'), true},
  };
  for (const auto& t : tails) {
    for (const bool inUsers : {true, false}) {
      SCOPED_TRACE(std::string(t.what) + (inUsers ? " after the user file" : " after the language file"));
      const QString file = inUsers ? Use() : lang;
      WriteBytes(Use(), goodUsers);
      WriteBytes(lang, goodLang);
      const QByteArray tailed = (inUsers ? goodUsers : goodLang) + t.tail;
      WriteBytes(file, tailed);
      testsupport::presenter().clear();
      {
        auto app = Start();
        EXPECT_EQ(app->GetStartFailed(), t.refused) << Shown().join(u'|').toStdString();
        if (!t.refused) {
          EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
          ASSERT_NE(app->GetUserList(), nullptr);
          EXPECT_NE(app->GetUserList()->FindUser(QStringLiteral("Bernd")), nullptr);
          EXPECT_FALSE(GetLanguageText(391).isEmpty());  // the texts of the language file
        }
      }
      if (t.refused) {
        // One message names the file (a refused language file is followed by the switch to no
        // language, which names none).
        const QStringList named = Shown().filter(QStringLiteral("\"") + file + QStringLiteral("\""));
        ASSERT_EQ(named.size(), 1) << Shown().join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("Die Datei ist beschädigt: ihr Inhalt endet vorzeitig, die "
                                                     "übrigen 128 Bytes sind Nullbytes")))
            << named[0].toStdString();
        EXPECT_EQ(ReadBytes(file), tailed);
      } else if (!inUsers) {
        EXPECT_EQ(ReadBytes(lang), tailed);  // the program never writes its language file
      } else {
        // The exit wrote the user file back as its list; the next start reads it.
        EXPECT_FALSE(ReadBytes(Use()).endsWith(t.tail));
        testsupport::presenter().clear();
        auto app = Start();
        EXPECT_FALSE(app->GetStartFailed());
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
      }
    }
  }
}

// The temporaries of whole-file writes that a run killed during its exit left in the program
// folder are gone after the next start; one of a process that still runs, and foreign files of
// a like name, stay.
TEST_F(AppFixture, TemporariesOfAKilledRunAreRemovedAtTheStart) {
  Prepare();
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const QStringList leftOver = {QStringLiteral("TALUViewer.USE.~%1-34f489").arg(dead),
                                QStringLiteral("TALUViewer.INI.~%1-2ced49").arg(dead)};
  const QStringList kept = {QStringLiteral("TALUViewer.USE.~%1-34f489").arg(::getppid()),
                            QStringLiteral("TALUViewer.INI.~Notiz")};
  for (const QString& name : leftOver + kept) WriteBytes(bin + name, ReadBytes(Use()));
  // In the raw-data folder: a killed save's temporary, and the raw-data save's own temporary of
  // earlier versions (from long ago, with its safe write's temporary; one changed just now stays).
  OpenLanguageFile(bin + QStringLiteral("TALUViewer.049"));
  const QString raw = DefaultPathInfo(pathkind::Rohdaten, bin, kViewerProductNo).Directory;
  CloseLanguageFile();
  const QStringList rawLeftOver = {QStringLiteral("ROH.KWS.~tmp0"), QStringLiteral(".zentralog-AbC123.tmp"),
                                   QStringLiteral(".zentralog-AbC123.tmp.~%1-0a0b0c").arg(dead)};
  const QString rawKept = QStringLiteral(".zentralog-XyZ789.tmp");
  for (const QString& name : rawLeftOver + QStringList{rawKept}) WriteBytes(raw + name, "Rohdaten");
  {
    QFile f(raw + rawLeftOver[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  {
    auto app = Start();
    EXPECT_FALSE(app->GetStartFailed());
    for (const QString& name : leftOver) EXPECT_FALSE(QFileInfo::exists(bin + name)) << name.toStdString();
    for (const QString& name : rawLeftOver) EXPECT_FALSE(QFileInfo::exists(raw + name)) << name.toStdString();
  }
  for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(bin + name)) << name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(raw + rawKept));
}

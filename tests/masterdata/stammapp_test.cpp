/*
 * Checks how the master-data application object starts in a throwaway program directory, and how
 * it reloads. The start logs in a fixed user, loads the folder given by path kind 1 and calls the
 * load callback, and a new path setting reloads from the new folder. Other tests check the
 * per-user rating-rounding keys written back when the main form closes, program files whose names
 * differ in case, and the move of the tariff surcharge keys from the INI file into the folder's
 * surcharge file. Each test writes its files before CreateStammApp, because the start reads them.
 * TearDown puts back the global login and hashing settings used by the other tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/lang/languagetexts.h"
#include "base/text/pascalstr.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "frame/normpath.h"
#include "frame/passwordhash.h"
#include "frame/pathkinds.h"
#include "frame/pathsetting.h"
#include "frame/product.h"
#include "frame/userlist.h"
#include "masterdata/einstkalk.h"
#include "masterdata/grundliste.h"
#include "masterdata/loadingscopes.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/zaliste.h"
#include "masterdatasupport.h"
#include "platform/inifile.h"

using namespace masterdatasupport;

namespace {

// A program directory in a temporary folder with the language file, a user "Anna" and the
// folders of the required search paths; the application object starts there.
struct StammAppStart : ::testing::Test {
  // Builds the program directory before any app exists. It copies the language file, stores a user
  // list holding only "Anna" with password checking off, and creates a directory for every path
  // kind the viewer product requires.
  void SetUp() override {
    PrepareOnce();
    // A low iteration count keeps the hashing in StoreUserList cheap; TearDown sets the default
    // back.
    SetPasswordHashIterations(1000);
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    TUserList users;
    users.AddNewUser(QStringLiteral("Anna"), QString());
    users.SetPasswordCheckFlag(false);
    ASSERT_EQ(StoreUserList(users, bin + QStringLiteral("TALUViewer.USE")), 0);
    for (int32_t kind : AllPathKinds()) {
      // Path kinds are bit flags, so only the kinds whose bit is set in the required mask get a
      // directory.
      if (kind & GetRequiredKinds(kViewerProductNo)) {
        ASSERT_TRUE(QDir().mkpath(DefaultPathInfo(kind, bin, kViewerProductNo).Directory));
      }
    }
    // folderA is the default directory of path kind 1 with a trailing slash, the exact string
    // GetStammdatenPfad returns after the start.
    folderA = AddBackslashed(DefaultPathInfo(1, bin, kViewerProductNo).Directory);
    folderB = tmp.path() + QStringLiteral("/B/");
    ASSERT_TRUE(QDir().mkpath(folderB));
    // The login dialog always answers "Anna", so the start needs no input; the per-user INI
    // section Sonstige_Einstellungen_ANNA used below belongs to this user.
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Anna"); });
    SetPathCheckDialog({});
    // Drains messages left from earlier work, so later checks on shown messages see only this
    // test's.
    TakeMessages();
  }
  void TearDown() override {
    SetLoginDialog({});
    SetPasswordHashIterations(kDefaultPasswordIterations);
    // The tests' own language file stays loaded for the other tests.
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    TakeMessages();
  }
  // Adds '/' only when it is missing: "x" gives "x/" and "x/" stays as it is.
  static QString AddBackslashed(const QString& d) { return d.endsWith(u'/') ? d : d + u'/'; }

  // ExeDir and ExeFile point into bin, where the start looks for the INI, user and language files
  // named after AppName.
  tBreloxAppParams Params() const {
    tBreloxAppParams p;
    p.AppName = QStringLiteral("TALUViewer");
    p.Version = QStringLiteral("7.1");
    p.ProductNo = kViewerProductNo;
    p.ModuleFlags = 15;
    p.VariantCode = 1;
    p.ExeDir = bin;
    p.ExeFile = bin + QStringLiteral("TALUViewer");
    return p;
  }
  QString Ini() const { return bin + QStringLiteral("TALUViewer.INI"); }

  // A master-data folder: a time-kind list whose first human kind has the name, an
  // influence-factor catalogue with one entry and surcharge defaults with Zrer.
  static void FillFolder(const QString& folder, const QString& zaName, const char* efgLine, long double zrer) {
    tZAListe list(true);
    // The first human time kind carries the folder's name; the load callback reads it back to tell
    // which folder was loaded.
    list.GetZA(kZAGruppeMensch, 1)->Name = zaName;
    tTVMemoryStream s;
    list.Store(s);
    WriteFile(folder + QStringLiteral("zeitart.glo"), s.Data());
    // One catalogue line; the callback reports its first item's Code, so "01 Gewicht" shows as
    // "01".
    WriteFile(folder + QStringLiteral("efg.kat"), efgLine);
    tParameter p;
    // A different Zrer per folder lets LoadDefaultParameters show which folder's surcharge
    // defaults are active.
    p.SetZrer(zrer);
    SaveParameter(folder + QStringLiteral("Zuschlag.glo"), &p);
  }

  // A path setting like the current one, with another master-data folder.
  std::unique_ptr<TPathSettingList> SettingWithStammdaten(const tStammApp& app, const QString& folder) {
    // Starts from the default setting of the same program directory and replaces only path 1's
    // directory, so a change of the master-data folder is the only difference.
    auto list = std::make_unique<TPathSettingList>(app.GetExePath(), kViewerProductNo);
    list->AddDefaultSetting();
    list->SelectSetting(QString::fromLatin1(kDefaultSettingName));
    list->GetPath(1)->Directory = folder;
    return list;
  }

  QTemporaryDir tmp;
  QString bin;
  QString folderA;
  QString folderB;
};

}  // namespace

TEST_F(StammAppStart, StartLoadsAndPathChangeReloadsTheMasterData) {
  FillFolder(folderA, QStringLiteral("Rüsten A"), "01 Gewicht\r\n", 11);
  FillFolder(folderB, QStringLiteral("Rüsten B"), "02 Weg\r\n", 22);
  WriteFile(folderA + QStringLiteral("standard.kat"), "03 Montage\r\n");
  QStringList events;
  // The callback records each master-data load with the time-kind name, the first influence-factor
  // code and the catalogue code.
  std::unique_ptr<tStammApp> app = CreateStammApp(
      Params(),
      [&](tStammApp* a) {
        // At the first load the catalogue code is empty, which is why the expected string ends in
        // a space.
        events << QStringLiteral("geladen ") + a->Zeitarten->GetName(kZAGruppeMensch, 1) + u' ' +
                      a->EFGKatalog->GetItem(1)->Code + u' ' + a->GetKatalogCode();
      },
      0);
  ASSERT_FALSE(app->GetStartFailed()) << TakeMessages().join(u'|').toStdString();
  // While the app lives, the global StammApp() returns it; after reset it returns nullptr.
  EXPECT_EQ(StammApp(), app.get());
  EXPECT_EQ(app->GetStammdatenPfad(), folderA);
  EXPECT_EQ(events, QStringList{QStringLiteral("geladen Rüsten A 01 ")});
  ASSERT_NE(app->AVKatalog, nullptr);
  // The single line of standard.kat, which exists in folderA only; after the switch folderB gives
  // a count of 0.
  EXPECT_EQ(app->AVKatalog->Count(), 1);
  EXPECT_EQ(ClassDictionary, nullptr);  // no "brelox.ddd" in the folder
  ASSERT_NE(app->EinstKalk, nullptr);
  tParameter p;
  // Reads the surcharge defaults of the current master-data folder: Zrer 11 from folderA here, and
  // 22 after the switch.
  LoadDefaultParameters(&p);
  EXPECT_EQ(p.GetZrer(), 11);

  app->OnPathSettingsChanged = [&](tBreloxApp*, int32_t kinds) {
    events << QStringLiteral("Pfade %1 ").arg(kinds) + app->EFGKatalog->GetItem(1)->Code;
  };
  app->SetKatalogCode(QStringLiteral("03"));
  app->SetPathSettings(SettingWithStammdaten(*app, folderB));
  EXPECT_EQ(app->GetStammdatenPfad(), folderB);
  // The order shows that the new folder's catalogue "02" is already loaded when
  // OnPathSettingsChanged runs with kinds 1, and that the load callback follows it.
  EXPECT_EQ(events, (QStringList{QStringLiteral("geladen Rüsten A 01 "), QStringLiteral("Pfade 1 02"),
                                 QStringLiteral("geladen Rüsten B 02 ")}));
  // The code "03" set before the switch does not survive it.
  EXPECT_EQ(app->GetKatalogCode(), QString());
  EXPECT_EQ(app->AVKatalog->Count(), 0);
  LoadDefaultParameters(&p);
  EXPECT_EQ(p.GetZrer(), 22);
  EXPECT_TRUE(TakeMessages().isEmpty());
  app.reset();
  EXPECT_EQ(StammApp(), nullptr);
}

TEST_F(StammAppStart, MainFormSwitchesLongCodesOffAndKeepsTheRatingRounding) {
  {
    platform::TIniFile ini(Ini());
    // Writes only the older single key; after the start it should come out as active rounding with
    // a limit of 0.1.
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("LGRundung"), QStringLiteral("2"));
  }
  {
    // The app is destroyed at the end of this block, before the INI is read again and a second app
    // is created.
    std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
    ASSERT_FALSE(app->GetStartFailed());
    app->SetLongCodes(true);
    app->MainFormCreated();
    // MainFormCreated turns long codes off even though they were set just before.
    EXPECT_FALSE(app->GetLongCodes());
    EXPECT_TRUE(app->EinstKalk->LGRundungAktiv);
    EXPECT_EQ(app->EinstKalk->LGRundungsgrenze, 0.1L);
    // Closing writes the settings back: the old key becomes "-1" and the two newer keys hold the
    // values.
    app->MainFormClosing();
  }
  platform::TIniFile ini(Ini());
  const QString section = QStringLiteral("Sonstige_Einstellungen_ANNA");
  EXPECT_EQ(ini.ReadString(section, QStringLiteral("LGRundung"), QString()), QStringLiteral("-1"));
  EXPECT_EQ(ini.ReadString(section, QStringLiteral("LGRundungAktiv"), QString()), QStringLiteral("1"));
  // The limit is expected in the text that PascalStr makes of 0.1L with width 23, trimmed.
  EXPECT_EQ(ini.ReadString(section, QStringLiteral("LGRundungsgrenze"), QString()), PascalStr(0.1L, 23).trimmed());
  // Read again, the kept keys give the same settings.
  std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
  app->MainFormCreated();
  EXPECT_TRUE(app->EinstKalk->LGRundungAktiv);
  // Read back from text, the long double is compared with a tolerance instead of exactly.
  EXPECT_NEAR(static_cast<double>(app->EinstKalk->LGRundungsgrenze), 0.1, 1e-12);
}

TEST_F(StammAppStart, ProgramFilesCopiedInAnotherCaseAreUsed) {
  // A program folder from another system: language, user and settings files in upper case.
  ASSERT_TRUE(QFile::rename(bin + QStringLiteral("TALUViewer.049"), bin + QStringLiteral("TALUVIEWER.049")));
  ASSERT_TRUE(QFile::rename(bin + QStringLiteral("TALUViewer.USE"), bin + QStringLiteral("TALUVIEWER.USE")));
  {
    platform::TIniFile ini(bin + QStringLiteral("TALUVIEWER.INI"));
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("LGRundung"), QStringLiteral("2"));
  }
  {
    std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
    ASSERT_FALSE(app->GetStartFailed()) << TakeMessages().join(u'|').toStdString();
    app->MainFormCreated();
    EXPECT_TRUE(app->EinstKalk->LGRundungAktiv);
    app->MainFormClosing();
  }
  // Everything was read from and written back into the files as they are named.
  const QStringList files = QDir(bin).entryList(QDir::Files);
  // No mixed-case twin was created, so reading and writing both used the upper-case files.
  for (const char* name : {"TALUViewer.INI", "TALUViewer.USE", "TALUViewer.049"})
    EXPECT_FALSE(files.contains(QString::fromLatin1(name))) << name;
  platform::TIniFile ini(bin + QStringLiteral("TALUVIEWER.INI"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("LGRundungAktiv"), QString()),
            QStringLiteral("1"));
}

TEST_F(StammAppStart, TariffMigrationWritesIntoTheMasterDataFolder) {
  {
    platform::TIniFile ini(Ini());
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("TarifZuschlagTu"), QStringLiteral("1"));
  }
  // Records whether the working directory already held the file, so the check below only sees
  // whether the start created one there.
  const QString cwdFile = QDir::currentPath() + QStringLiteral("/Zuschlag.glo");
  const bool cwdFileBefore = QFile::exists(cwdFile);
  std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
  ASSERT_FALSE(app->GetStartFailed()) << TakeMessages().join(u'|').toStdString();
  EXPECT_FALSE(app->TarifZuschlagTu);
  EXPECT_EQ(QFile::exists(cwdFile), cwdFileBefore);
  ASSERT_TRUE(QFile::exists(folderA + QStringLiteral("Zuschlag.glo")));
  std::unique_ptr<tParameter> p = LoadParameterFile(folderA + QStringLiteral("Zuschlag.glo"));
  EXPECT_TRUE(p->TuVereinbart);
  // With only the flag key present, the file gets two ranges: up to 50 with 25 and up to 100 with
  // 20.
  ASSERT_EQ(p->Bereiche->GetCount(), 2);
  EXPECT_EQ(p->Bereiche->GetBereich(0)->ObereGrenze, 50);
  EXPECT_EQ(p->Bereiche->GetBereich(0)->Zuschlag, 25);
  EXPECT_EQ(p->Bereiche->GetBereich(1)->ObereGrenze, 100);
  EXPECT_EQ(p->Bereiche->GetBereich(1)->Zuschlag, 20);
  platform::TIniFile ini(Ini());
  // After a successful move, none of the six tariff keys remain in the INI file.
  for (const char* key : {"TarifZuschlagTu", "TarifGrenze1", "TarifGrenze2", "TarifZu1", "TarifZu2", "TarifZu3"})
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen"), QString::fromLatin1(key))) << key;
}

TEST_F(StammAppStart, AFailedTariffMigrationIsShownAndKeepsTheOldKeys) {
  const QString section = QStringLiteral("Sonstige_Einstellungen");
  {
    platform::TIniFile ini(Ini());
    ini.WriteString(section, QStringLiteral("TarifZuschlagTu"), QStringLiteral("1"));
    ini.WriteString(section, QStringLiteral("TarifZu1"), QStringLiteral("30"));
  }
  // A folder in place of "Zuschlag.glo" cannot be written over, by root neither: it stands
  // for a master-data folder the user may not write to.
  ASSERT_TRUE(QDir().mkpath(folderA + QStringLiteral("Zuschlag.glo/belegt")));
  {
    std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
    EXPECT_FALSE(app->GetStartFailed());
    EXPECT_FALSE(app->TarifZuschlagTu);
    const QStringList shown = TakeMessages();
    // Exactly one message is shown, and it names the surcharge parameter file.
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Zuschlagsparameterdatei"))) << shown[0].toStdString();
  }
  {
    platform::TIniFile ini(Ini());
    // A failed write leaves both keys as they were.
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("TarifZuschlagTu"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("TarifZu1"), QString()), QStringLiteral("30"));
  }
  // The next start that can write the file migrates the kept keys and only then deletes them.
  ASSERT_TRUE(QDir(folderA + QStringLiteral("Zuschlag.glo")).removeRecursively());
  std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
  ASSERT_FALSE(app->GetStartFailed());
  EXPECT_TRUE(TakeMessages().isEmpty());
  std::unique_ptr<tParameter> p = LoadParameterFile(folderA + QStringLiteral("Zuschlag.glo"));
  ASSERT_GE(p->Bereiche->GetCount(), 1);
  // The kept TarifZu1 value becomes the first range's surcharge.
  EXPECT_EQ(p->Bereiche->GetBereich(0)->Zuschlag, 30);
  platform::TIniFile ini(Ini());
  EXPECT_FALSE(ini.ValueExists(section, QStringLiteral("TarifZuschlagTu")));
  EXPECT_FALSE(ini.ValueExists(section, QStringLiteral("TarifZu1")));
}

TEST_F(StammAppStart, TariffRangesAreWrittenInOrder) {
  {
    platform::TIniFile ini(Ini());
    const QString s = QStringLiteral("Sonstige_Einstellungen");
    ini.WriteString(s, QStringLiteral("TarifZuschlagTu"), QStringLiteral("1"));
    ini.WriteString(s, QStringLiteral("TarifGrenze1"), QStringLiteral("120"));
    ini.WriteString(s, QStringLiteral("TarifGrenze2"), QStringLiteral("60"));
    ini.WriteString(s, QStringLiteral("TarifZu1"), QStringLiteral("30"));
    ini.WriteString(s, QStringLiteral("TarifZu3"), QStringLiteral("5"));
  }
  // Limits 120 and 60 are given with surcharges Zu1=30 and Zu3=5 and no Zu2. The file is expected
  // to hold the range at 100 with 5 before the range at 120 with 30, ordered by upper limit, and
  // the 60 limit does not appear.
  std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
  std::unique_ptr<tParameter> p = LoadParameterFile(folderA + QStringLiteral("Zuschlag.glo"));
  ASSERT_EQ(p->Bereiche->GetCount(), 2);
  EXPECT_EQ(p->Bereiche->GetBereich(0)->ObereGrenze, 100);
  EXPECT_EQ(p->Bereiche->GetBereich(0)->Zuschlag, 5);
  EXPECT_EQ(p->Bereiche->GetBereich(1)->ObereGrenze, 120);
  EXPECT_EQ(p->Bereiche->GetBereich(1)->Zuschlag, 30);
}

TEST_F(StammAppStart, TariffKeyFalseOnlyDeletesTheKeys) {
  {
    platform::TIniFile ini(Ini());
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("TarifZuschlagTu"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("TarifZu2"), QStringLiteral("7"));
  }
  std::unique_ptr<tStammApp> app = CreateStammApp(Params(), {}, 0);
  ASSERT_FALSE(app->GetStartFailed());
  // With the flag "0", no surcharge file is written; the keys are only removed.
  EXPECT_FALSE(QFile::exists(folderA + QStringLiteral("Zuschlag.glo")));
  platform::TIniFile ini(Ini());
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("TarifZuschlagTu")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("TarifZu2")));
}

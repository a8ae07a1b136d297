/*
 * Tests the settings ini file wrapper. With a user list, the wrapper sends reads and writes for a
 * section to a per-user section named after the current user, while section listings show the real
 * section names. The tests also cover font styles and fonts read from settings, the
 * locale-independent form of extended floating values, and the error for a missing inner file. One
 * test cross-checks the written file with Python's configparser. Users is a test user list whose
 * current name the tests set directly.
 */
#include "base/settings/breloxinifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "base/settings/fontsettings.h"
#include "common/testsupport.h"
#include "common/zahlentexte.h"

namespace {

class Users : public tIniUserList {
 public:
  QString current;
  QString GetCurrentUserName() const override { return current; }
};

class BreloxIniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath("TALUViewer.INI"); }
  Users users;
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(BreloxIniFileTest, PerUserSectionNames) {
  // Without a user list the section name is used as it is. With one, the current user name is
  // upper-cased, stripped of blanks and appended after an underscore. ß keeps its form, and an
  // empty name leaves just the underscore.
  tBreloxIniFile global(nullptr, path());
  EXPECT_EQ(global.GetUserSection("Fonts"), "Fonts");
  tBreloxIniFile perUser(&users, path());
  users.current = QString::fromUtf8("Anna Müller");
  EXPECT_EQ(perUser.GetUserSection("Fonts"), QString::fromUtf8("Fonts_ANNAMÜLLER"));
  users.current = QString::fromUtf8("hans maier ß");
  EXPECT_EQ(perUser.GetUserSection("Druckereinstellungen"), QString::fromUtf8("Druckereinstellungen_HANSMAIERß"));
  users.current.clear();
  EXPECT_EQ(perUser.GetUserSection("S"), "S_");
}

// Both objects share one file: the global object writes section Fonts and the per-user object
// writes its own section, so the same key holds two values.
TEST_F(BreloxIniFileTest, ReadsAndWritesGoToTheUserSectionSectionListsDoNot) {
  tBreloxIniFile global(nullptr, path());
  tBreloxIniFile perUser(&users, path());
  users.current = QString::fromUtf8("Anna Müller");
  global.WriteInteger("Fonts", "Wert", 1);
  perUser.WriteInteger("Fonts", "Wert", 2);
  perUser.WriteBool("Fonts", "An", true);
  EXPECT_EQ(global.ReadInteger("Fonts", "Wert", 0), 1);
  EXPECT_EQ(perUser.ReadInteger("Fonts", "Wert", 0), 2);
  // ReadSection and ReadSectionValues go through the user section, but ReadSections lists the
  // file's real section names.
  EXPECT_EQ(perUser.ReadSection("Fonts"), QStringList({"Wert", "An"}));
  EXPECT_EQ(perUser.ReadSectionValues("Fonts"), QStringList({"Wert=2", "An=1"}));
  EXPECT_EQ(perUser.ReadSections(), QStringList({"Fonts", QString::fromUtf8("Fonts_ANNAMÜLLER")}));
  perUser.DeleteKey("Fonts", "An");
  // Deleting and erasing through the per-user object only touch the user section. The global
  // section survives, and the file ends up with just [Fonts] and CRLF line ends.
  perUser.EraseSection("Fonts");
  EXPECT_EQ(global.ReadSections(), QStringList({"Fonts"}));
  EXPECT_EQ(readAll(path()), QByteArray("[Fonts]\r\nWert=1\r\n"));
}

// 13 reads as bold, underline and strikeout. 16 reads as no style rather than the default. -1 and
// a missing key give the default.
TEST_F(BreloxIniFileTest, FontStyleBits) {
  tBreloxIniFile ini(nullptr, path());
  ini.WriteInteger("S", "a", 13);
  ini.WriteInteger("S", "b", 16);
  ini.WriteInteger("S", "c", -1);
  EXPECT_EQ(ini.ReadFontStyle("S", "a", 0), fsBold | fsUnderline | fsStrikeOut);
  EXPECT_EQ(ini.ReadFontStyle("S", "b", fsItalic), 0);
  EXPECT_EQ(ini.ReadFontStyle("S", "c", fsItalic), fsItalic);
  EXPECT_EQ(ini.ReadFontStyle("S", "none", fsBold), fsBold);
}

// A write into a missing folder throws, and a read of the same key returns the default.
TEST_F(BreloxIniFileTest, WriteFailuresAreReportedAsExceptions) {
  tBreloxIniFile ini(nullptr, dir.filePath("no/such/folder/x.ini"));
  EXPECT_THROW(ini.WriteString("S", "k", "v"), Exception);
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
}

// ReadFontFromIni falls back to Arial 8 without styles both when nothing is stored and when the
// stored family is unknown. The values written here go to the user's section, as the file contents
// show.
TEST_F(BreloxIniFileTest, FontFromSettingsSection) {
  tBreloxIniFile ini(&users, path());
  users.current = "Anna";
  QFont f;
  ReadFontFromIni(f, ini, "Beschreibung");  // nothing stored: Arial 8
  EXPECT_EQ(f.family(), "Arial");
  EXPECT_EQ(f.pointSize(), 8);
  EXPECT_EQ(FontStyles(f), 0);
  ini.WriteString("Beschreibung", "Schriftname", "Courier New");
  ini.WriteInteger("Beschreibung", QString::fromUtf8("Schriftgröße"), 11);
  ini.WriteInteger("Beschreibung", "Schriftstiel", fsBold | fsItalic);
  ReadFontFromIni(f, ini, "Beschreibung");
  EXPECT_EQ(f.family(), "Courier New");
  EXPECT_EQ(f.pointSize(), 11);
  EXPECT_EQ(FontStyles(f), fsBold | fsItalic);
  EXPECT_TRUE(readAll(path()).contains("[Beschreibung_ANNA]"));
  ini.WriteString("Beschreibung", "Schriftname", "Keine Solche Schrift");
  ReadFontFromIni(f, ini, "Beschreibung");
  EXPECT_EQ(f.family(), "Arial");
  EXPECT_EQ(f.pointSize(), 8);
  EXPECT_EQ(FontStyles(f), 0);
}

// Without an ini file factory, CreateFontFromSettings shows one error dialog and still returns a
// font with a family. With a factory it reads the size written beforehand. The factory is global,
// so it is reset at the end.
TEST_F(BreloxIniFileTest, FontFromSettingsWithoutApplicationShowsTheErrorAndGivesAFont) {
  testsupport::presenter().clear();
  SetAppIniFileFactory({});
  const QFont f = CreateFontFromSettings("Beschreibung");
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_TRUE(testsupport::presenter().shown()[0].text.startsWith("Fehler beim Lesen der Einstellungen.\r"));
  EXPECT_FALSE(f.family().isEmpty());

  SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(&users, path()); });
  users.current = "X";
  {
    tBreloxIniFile ini(&users, path());
    ini.WriteInteger("Beschreibung", QString::fromUtf8("Schriftgröße"), 12);
  }
  EXPECT_EQ(CreateFontFromSettings("Beschreibung").pointSize(), 12);
  SetAppIniFileFactory({});
}

// NoInner has no inner file: reading through it raises EDevException, and calling the base
// CreateIniFile raises an Exception that names the abstract method.
TEST_F(BreloxIniFileTest, AbstractInnerFileIsRefused) {
  class NoInner : public tBreloxCustomIniFile {
   public:
    using tBreloxCustomIniFile::tBreloxCustomIniFile;
    void make() { inner_ = CreateIniFile(); }
  };
  NoInner ini(nullptr, path());
  try {
    ini.ReadString("S", "k", "");
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültige Einstellungsdateiinstanz."));
  }
  try {
    ini.make();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Aufruf der abstrakten Methode tBreloxCustomIniFile.CreateIniFile.");
  }
}

// A file written by us, read back by an independent ini reader.
TEST_F(BreloxIniFileTest, IndependentReaderSeesTheSameSectionsAndValues) {
  // The test is skipped without python3. The script reads the file as cp1252 with configparser,
  // keeps key case, turns off % interpolation and prints section|key|value lines in file order.
  const QString python = QStandardPaths::findExecutable("python3");
  if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
  tBreloxIniFile global(nullptr, path());
  tBreloxIniFile perUser(&users, path());
  users.current = QString::fromUtf8("Anna Müller");
  global.WriteString("Sonstige_Einstellungen", "Landeskennung", "049");
  global.WriteInteger("Zahlenformat", "Globale_Anzahl_Stellen", 12);
  perUser.WriteString("Fonts", "Liste_Name", "Arial");
  perUser.WriteInteger("Fonts", "Liste_Height", -13);
  global.WriteInteger("Zahlenformat", "Globale_Anzahl_Nk", 3);
  perUser.WriteString("Fonts", "Titel_Name", QString::fromUtf8("Schrift € äöü"));
  const QString script = QStringLiteral(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp1252')\n"
      "out=[]\n"
      "for s in c.sections():\n"
      "  for k,v in c.items(s): out.append(s+'|'+k+'|'+v)\n"
      "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\n");
  QProcess p;
  p.start(python, {"-c", script, path()});
  // python3 may be a version manager's shim (a shell script that runs more programs): under load a
  // start takes many seconds, so the bound is generous.
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Values written in mixed order between sections still come out grouped by section, in
  // first-write order. The € and the umlauts must survive the cp1252 reading.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n'),
            QStringList({"Sonstige_Einstellungen|Landeskennung|049",
                         "Zahlenformat|Globale_Anzahl_Stellen|12",
                         "Zahlenformat|Globale_Anzahl_Nk|3",
                         QString::fromUtf8("Fonts_ANNAMÜLLER|Liste_Name|Arial"),
                         QString::fromUtf8("Fonts_ANNAMÜLLER|Liste_Height|-13"),
                         QString::fromUtf8("Fonts_ANNAMÜLLER|Titel_Name|Schrift € äöü")}));
}

// For both decimal separators the written text uses a point, a blank or minus sign, a 15-digit
// mantissa and a four-digit exponent, and it reads back as the same value. The separator is
// restored before the check of a malformed value.
TEST_F(BreloxIniFileTest, ExtendedValuesInTheLocaleIndependentForm) {
  const QChar oldSeparator = DecimalSeparator();
  tBreloxIniFile ini(nullptr, path());
  for (QChar sep : {QChar(u','), QChar(u'.')}) {
    SetDecimalSeparator(sep);
    ini.WriteExt("S", "a", 1.5L);
    ini.WriteExt("S", "b", -1234.56789012345L);
    ini.WriteExt("S", "c", 0.0L);
    EXPECT_TRUE(readAll(path()).contains("a= 1.50000000000000E+0000\r\n"));
    EXPECT_TRUE(readAll(path()).contains("b=-1.23456789012345E+0003\r\n"));
    EXPECT_TRUE(readAll(path()).contains("c= 0.00000000000000E+0000\r\n"));
    EXPECT_EQ(ini.ReadExt("S", "a", 0), 1.5L);
    EXPECT_NEAR(static_cast<double>(ini.ReadExt("S", "b", 0)), -1234.56789012345, 1e-10);
    EXPECT_EQ(ini.ReadExt("S", "missing", 2.25L), 2.25L);
  }
  SetDecimalSeparator(oldSeparator);
  // A non-numeric stored value raises EDevException instead of giving the default.
  ini.WriteString("S", "bad", "abc");
  try {
    ini.ReadExt("S", "bad", 0);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), "Fehler beim Lesen eines numerischen Wertes.");
  }
}

// Stored extended values follow the one rule of number texts read from files.
TEST_F(BreloxIniFileTest, ExtendedValuesReadByTheOneNumberRule) {
  // Each case of the shared number-text table is stored as a string. Valid cases must read back as
  // their value, and invalid ones must raise.
  tBreloxIniFile ini(nullptr, path());
  for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
    SCOPED_TRACE(z.text);
    ini.WriteString("S", "x", QString::fromLatin1(z.text));
    if (z.ok) {
      EXPECT_EQ(static_cast<double>(ini.ReadExt("S", "x", 0)), z.value);
    } else {
      EXPECT_THROW(ini.ReadExt("S", "x", 0), EDevException);
    }
  }
}

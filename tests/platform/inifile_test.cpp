#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "common/testsupport.h"
#include "common/zahlentexte.h"
#include "platform/filelock.h"
#include "platform/safefile.h"
#include "platform/toldfailures.h"
#include "writerprocesses.h"

using platform::TIniFile;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class IniFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("test.ini")); }
};

}  // namespace

TEST_F(IniFileTest, WritesCrLfLinesInOrderAndAppendsNewSectionsAndKeys) {
  TIniFile ini(path());
  ini.WriteString("Einstellungen", "Protokoll", "1");
  ini.WriteString("Fonts", "Liste_Name", "Arial");
  ini.WriteString("Einstellungen", "Debug", "0");
  ini.WriteInteger("Fonts", "Liste_Height", -13);
  ini.WriteBool("Einstellungen", "Protokoll", false);  // replaces in place
  EXPECT_EQ(readAll(path()),
            QByteArray("[Einstellungen]\r\nProtokoll=0\r\nDebug=0\r\n\r\n"
                       "[Fonts]\r\nListe_Name=Arial\r\nListe_Height=-13\r\n"));
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndStoredSpellingStays) {
  writeAll(path(), "; comment\r\n[Sonstige_Einstellungen]\r\n  Landeskennung = 049  \r\n");
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadString("SONSTIGE_einstellungen", "landeskennung", "x"), "049");
  EXPECT_EQ(ini.ReadString("Sonstige_Einstellungen", "fehlt", "x"), "x");
  EXPECT_EQ(ini.ReadString("Fehlt", "Landeskennung", "x"), "x");
  ini.WriteString("sonstige_einstellungen", "LANDESKENNUNG", "044");
  EXPECT_EQ(readAll(path()), QByteArray("; comment\r\n[Sonstige_Einstellungen]\r\nLandeskennung=044\r\n"));
  // Umlauts fold too.
  ini.WriteString("Größe", "Wert", "1");
  EXPECT_EQ(ini.ReadString("GRÖSSE", "wert", "-"), "-");
  EXPECT_EQ(ini.ReadString("GRÖßE", "wert", "-"), "1");
}

TEST_F(IniFileTest, Windows1252OnDisk) {
  TIniFile ini(path());
  ini.WriteString("Fonts_ANNAMÜLLER", "Schriftgröße", "10 € · ß");
  const QByteArray raw = readAll(path());
  EXPECT_EQ(testsupport::hex(raw),
            testsupport::hex(QByteArray("[Fonts_ANNAM\xDCLLER]\r\nSchriftgr\xF6\xDF" "e=10 \x80 \xB7 \xDF\r\n")));
  EXPECT_EQ(ini.ReadString("fonts_annamüller", "SCHRIFTGRÖSSE", ""), "");
  EXPECT_EQ(ini.ReadString("fonts_annamüller", "SCHRIFTGRÖßE", ""), "10 € · ß");
}

TEST_F(IniFileTest, AValueOutsideTheCodePageComesBackExactlyFromItsSecondFormBesideIt) {
  const QString header = QString::fromUtf8("Werk Łódź – Halle 2");
  const QString logo = QString::fromUtf8("/home/anna/Łódź Logos/logo.png");
  {
    TIniFile ini(path());
    ini.WriteString("Sonstige_Einstellungen_ANNA", "Kopftext1", header);
    ini.WriteString("Sonstige_Einstellungen_ANNA", "Firmenlogo", logo);
    ini.WriteString("Sonstige_Einstellungen_ANNA", "Kopftext2", QString::fromUtf8("Ж"));
  }
  // The key holds what an older program can read ("–" is in the code page), the UTF-8 form
  // stands beside it.
  EXPECT_EQ(readAll(path()),
            QByteArray("[Sonstige_Einstellungen_ANNA]\r\n"
                       "Kopftext1=Werk ?\xF3" "d? \x96 Halle 2\r\n"
                       "Kopftext1_UTF8=Werk %C5%81%C3%B3d%C5%BA %E2%80%93 Halle 2\r\n"
                       "Firmenlogo=/home/anna/?\xF3" "d? Logos/logo.png\r\n"
                       "Firmenlogo_UTF8=/home/anna/%C5%81%C3%B3d%C5%BA Logos/logo.png\r\n"
                       "Kopftext2=?\r\nKopftext2_UTF8=%D0%96\r\n"));
  // A new object reading the file (a restart) sees the values; the lists show them, not the
  // second keys.
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadString("sonstige_einstellungen_anna", "KOPFTEXT1", ""), header);
  EXPECT_EQ(ini.ReadString("Sonstige_Einstellungen_ANNA", "Firmenlogo", ""), logo);
  EXPECT_EQ(ini.ReadString("Sonstige_Einstellungen_ANNA", "Kopftext2", ""), QString::fromUtf8("Ж"));
  EXPECT_EQ(ini.ReadSection("Sonstige_Einstellungen_ANNA"), QStringList({"Kopftext1", "Firmenlogo", "Kopftext2"}));
  EXPECT_EQ(ini.ReadSectionValues("Sonstige_Einstellungen_ANNA"),
            QStringList({"Kopftext1=" + header, "Firmenlogo=" + logo, QString::fromUtf8("Kopftext2=Ж")}));
  // Written whole from those lists, the section stays byte for byte.
  const QByteArray before = readAll(path());
  ini.WriteSectionValues("Sonstige_Einstellungen_ANNA", ini.ReadSectionValues("Sonstige_Einstellungen_ANNA"));
  EXPECT_EQ(readAll(path()), before);
  // A program that knows nothing of the second key writes the first anew: its value wins.
  {
    QByteArray changed = before;
    changed.replace("Kopftext1=Werk ?\xF3" "d? \x96 Halle 2", "Kopftext1=Werk Lodz");
    writeAll(path(), changed);
  }
  EXPECT_EQ(ini.ReadString("Sonstige_Einstellungen_ANNA", "Kopftext1", ""), "Werk Lodz");
  EXPECT_TRUE(ini.ReadSection("Sonstige_Einstellungen_ANNA").contains("Kopftext1_UTF8"));
  // A value the code page holds, and a delete, take the second key with them.
  ini.WriteString("Sonstige_Einstellungen_ANNA", "Kopftext1", "?");
  ini.DeleteKey("Sonstige_Einstellungen_ANNA", "firmenlogo");
  ini.WriteSectionValues("Sonstige_Einstellungen_ANNA", {"Kopftext1=?", "Kopftext2=x"});
  EXPECT_EQ(readAll(path()), QByteArray("[Sonstige_Einstellungen_ANNA]\r\nKopftext1=?\r\nKopftext2=x\r\n"));
  EXPECT_EQ(ini.ReadString("Sonstige_Einstellungen_ANNA", "Kopftext1", ""), "?");
}

TEST_F(IniFileTest, SectionListsEraseAndDelete) {
  writeAll(path(), "[A]\nk1=1\nk2=2\n\n[B_HANS]\nx=y\n[a]\nk9=9\n");  // LF only, duplicate [a]
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B_HANS", "a"}));
  EXPECT_EQ(ini.ReadSection("a"), QStringList({"k1", "k2"}));  // the first wins
  EXPECT_EQ(ini.ReadSectionValues("A"), QStringList({"k1=1", "k2=2"}));
  EXPECT_TRUE(ini.ValueExists("A", "K2"));
  EXPECT_FALSE(ini.SectionExists("C"));
  ini.DeleteKey("A", "k1");
  ini.EraseSection("A");  // both copies go
  EXPECT_EQ(readAll(path()), QByteArray("[B_HANS]\r\nx=y\r\n"));
  ini.DeleteKey("B_HANS", "x");
  EXPECT_EQ(ini.ReadSections(), QStringList({"B_HANS"}));
}

TEST_F(IniFileTest, TypedReadsFallBackToTheDefault) {
  writeAll(path(), "[S]\nint=42\nneg=-7\nhex=0x1F\nhex2=$10\nbad=12a\nbool=2\nfloat=1,5\n");
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadInteger("S", "int", 0), 42);
  EXPECT_EQ(ini.ReadInteger("S", "neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("S", "hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("S", "hex2", 0), 16);
  EXPECT_EQ(ini.ReadInteger("S", "bad", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "none", 5), 5);
  EXPECT_TRUE(ini.ReadBool("S", "bool", false));
  EXPECT_TRUE(ini.ReadBool("S", "none", true));
  EXPECT_FALSE(ini.ReadBool("S", "bad", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "float", 0), 1.5);
  ini.WriteDate("S", "d", QDate(2024, 2, 29));
  ini.WriteTime("S", "t", QTime(7, 5, 9));
  EXPECT_EQ(ini.ReadString("S", "d", ""), "29.02.2024");
  EXPECT_EQ(ini.ReadDate("S", "d", QDate()), QDate(2024, 2, 29));
  EXPECT_EQ(ini.ReadTime("S", "t", QTime()), QTime(7, 5, 9));
}

// A float value follows the one rule of number texts read from files, except that the decimal
// comma the earlier program wrote is a decimal point.
TEST_F(IniFileTest, FloatValuesFollowTheOneRule) {
  TIniFile ini(path());
  for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
    SCOPED_TRACE(z.text);
    ini.WriteString("S", "f", z.text);
    const bool komma = QByteArray(z.text) == "12,5";
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "f", -1), komma ? 12.5 : z.ok ? z.value : -1);
  }
}

TEST_F(IniFileTest, LineBreaksInValuesCannotForgeKeysAndBadNamesAreRefused) {
  TIniFile ini(path());
  ini.WriteString("S", "Name", "a\r\n[Evil]\nx=1");
  EXPECT_EQ(ini.ReadSections(), QStringList({"S"}));
  EXPECT_EQ(ini.ReadString("S", "Name", ""), "a [Evil] x=1");
  EXPECT_THROW(ini.WriteString("S", "a=b", "1"), platform::IniFileError);
  EXPECT_THROW(ini.WriteString("S]", "a", "1"), platform::IniFileError);
  EXPECT_THROW(ini.WriteString("S", "", "1"), platform::IniFileError);
}

TEST_F(IniFileTest, SeesChangesOfOtherObjectsAndKeepsTheOldFileWhenAWriteFails) {
  TIniFile a(path());
  TIniFile b(path());
  a.WriteString("S", "k", "1");
  EXPECT_EQ(b.ReadString("S", "k", ""), "1");
  b.WriteString("S", "k", "22");
  EXPECT_EQ(a.ReadString("S", "k", ""), "22");

  // A folder in place of the file cannot be replaced: the write fails and is reported.
  QDir(dir.path()).mkdir("sub.ini");
  TIniFile c(dir.filePath("sub.ini"));
  EXPECT_THROW(c.WriteString("S", "k", "1"), platform::IniFileError);
  TIniFile d(dir.filePath("nofolder/x.ini"));
  EXPECT_THROW(d.WriteString("S", "k", "1"), platform::IniFileError);
  EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nk=22\r\n"));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  ini.EraseSection("S");
  ini.DeleteKey("S", "k");
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, AFullDiskAtAnyWriteKeepsTheOldSettingsFileAndRaises) {
  writeAll(path(), "[Sonstige_Einstellungen]\r\nLandeskennung=049\r\nAnwender=Anna\r\n\r\n[Fonts]\r\nListe_Name=Arial\r\n");
  int value = 0;
  testsupport::expectFullDiskKeepsFile(path(), [&] {
    TIniFile ini(path());
    try {
      ini.WriteInteger("Fonts", "Liste_Height", ++value);
    } catch (const platform::IniFileError& e) {
      // The file and the reason.
      EXPECT_EQ(e.reason(), QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz frei."));
      EXPECT_EQ(e.message(), QStringLiteral("Fehler beim Schreiben der Einstellungsdatei \"%1\".\n").arg(path()) + e.reason());
      return true;
    }
    return false;
  });
}

TEST_F(IniFileTest, ABatchWritesTheFileOnceWithTheBytesOfSingleWrites) {
  const QByteArray start = "; Kopf\r\n[Fonts]\r\nListe_Name=Arial\r\n\r\n[Zahlenformat]\r\nA=1\r\n";
  auto writeKeys = [](platform::TCustomIniFile& a, platform::TCustomIniFile& b) {
    a.EraseSection("Zahlenformat");
    a.WriteInteger("Zahlenformat", "Zeit", 2);
    a.WriteString("Fonts", "Liste_Name", "Courier New");
    b.WriteBool("Sonstige_Einstellungen_ANNA", "Ctl3D", true);  // another object on the same file
    a.DeleteKey("Fonts", "Fehlt");
    b.WriteInteger("Fonts", "Liste_Height", -13);
  };
  // Key by key, for the bytes to compare with.
  writeAll(path(), start);
  {
    TIniFile a(path()), b(path());
    writeKeys(a, b);
  }
  const QByteArray expected = readAll(path());

  writeAll(path(), start);
  platform::safefiletest::Scope record(platform::safefiletest::Faults{});
  {
    platform::TIniFileBatch batch(path());
    TIniFile a(path()), b(path());
    writeKeys(a, b);
    EXPECT_TRUE(batch.Pending());
    EXPECT_EQ(readAll(path()), start);  // nothing written yet
    EXPECT_EQ(a.ReadString("Fonts", "Liste_Height", ""), "-13");  // reads see the collected keys
    EXPECT_EQ(platform::safefiletest::Committed(), QStringList());
    batch.Commit();
    EXPECT_FALSE(batch.Pending());
  }
  EXPECT_EQ(readAll(path()), expected);
  EXPECT_EQ(platform::safefiletest::Committed(), QStringList{path()});
  // After the batch every write reaches the file again.
  TIniFile(path()).WriteString("Fonts", "Liste_Name", "Arial");
  EXPECT_EQ(platform::safefiletest::Committed().size(), 2);
}

TEST_F(IniFileTest, ABatchThatIsDroppedOrFailsLeavesTheOldFile) {
  writeAll(path(), "[A]\r\nk=1\r\n");
  {
    platform::TIniFileBatch batch(path());
    EXPECT_THROW(platform::TIniFileBatch second(path()), platform::IniFileError);  // one at a time
    TIniFile(path()).WriteString("A", "k", "2");
  }
  EXPECT_EQ(readAll(path()), QByteArray("[A]\r\nk=1\r\n"));
  EXPECT_EQ(TIniFile(path()).ReadString("A", "k", ""), "1");
  platform::TIniFileBatch batch(path());
  TIniFile(path()).WriteString("A", "k", "3");
  platform::safefiletest::Scope full(platform::safefiletest::Faults{0, true, 0});
  EXPECT_THROW(batch.Commit(), platform::IniFileError);
  EXPECT_EQ(readAll(path()), QByteArray("[A]\r\nk=1\r\n"));
  EXPECT_EQ(testsupport::namesIn(dir.path()), QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniFileTest, EveryByteOfLinesItDoesNotChangeIsWrittenBackUnchanged) {
  // A comment and another program's key holding every byte value except the line break
  // (0x0D stands inside the line, not before its end), UTF-8 text among them.
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    if (b != 0x0A) all.append(static_cast<char>(b));
  const QByteArray utf8 = QStringLiteral("Grüße € – “x”").toUtf8();
  const QByteArray before = "; " + all + "\r\n[Fremd]\r\nText=" + utf8 + "\r\nAlles=x" + all +
                            "x\r\n\r\n[Eigene]\r\nWert=1\r\n";
  writeAll(path(), before);
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadString("Fremd", "Text", ""), platform::DecodeWindows1252(utf8));
  ini.WriteString("Eigene", "Wert", "2");
  QByteArray expected = before;
  expected.replace("Wert=1", "Wert=2");
  EXPECT_EQ(readAll(path()), expected);
  // The five bytes Windows-1252 leaves undefined are the C1 controls of the same number.
  for (char16_t c : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    const QByteArray byte(1, static_cast<char>(c));
    EXPECT_EQ(platform::DecodeWindows1252(byte), QString(QChar(c)));
    EXPECT_EQ(platform::EncodeWindows1252(QString(QChar(c))), byte);
  }
  EXPECT_EQ(platform::EncodeWindows1252(QStringLiteral("Ł")), QByteArray("?"));
}

TEST_F(IniFileTest, ABatchCarriesOnlyItsOwnChangesIntoAFileChangedSinceItWasRead) {
  writeAll(path(), "[S]\r\nZoom=60\r\nKopf=alt\r\nWeg=1\r\n\r\n[Alt]\r\nA=1\r\n");
  const auto base = platform::TIniFileSnapshot::Read(path());
  // Another process changes the file after this one read it.
  writeAll(path(), "; fremd\r\n[S]\r\nZoom=80\r\nKopf=alt\r\nWeg=1\r\nNeu=ja\r\n\r\n[Alt]\r\nA=1\r\n");
  {
    platform::TIniFileBatch batch(path(), base);
    TIniFile ini(path());
    ini.WriteString("S", "Zoom", "60");  // unchanged since read: the other process's 80 stays
    ini.WriteString("S", "Kopf", "neu");  // changed here
    ini.DeleteKey("S", "Weg");            // removed here
    ini.EraseSection("Alt");              // erased here
    ini.WriteString("Mein", "K", "v");    // new here
    batch.Commit();
  }
  EXPECT_EQ(readAll(path()), QByteArray("; fremd\r\n[S]\r\nZoom=80\r\nKopf=neu\r\nNeu=ja\r\n\r\n[Mein]\r\nK=v\r\n"));
  // Unchanged since read: the batch's own file goes out as it is.
  writeAll(path(), "[S]\r\nZoom=60\r\n");
  {
    platform::TIniFileBatch batch(path(), platform::TIniFileSnapshot::Read(path()));
    TIniFile(path()).WriteString("S", "Zoom", "70");
    batch.Commit();
  }
  EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nZoom=70\r\n"));
}

TEST_F(IniFileTest, ASectionWrittenWholeChangesOnlyTheLinesOfChangedKeys) {
  // Spacing, a comment and the sections around: what the write does not change stays byte for
  // byte.
  const QByteArray rest = "[Fonts]\r\nx=y\r\n";
  const QByteArray single = "[Zahlenformat]\r\n; eigene\r\nA = 1\r\nB=2\r\n\r\n" + rest;
  writeAll(path(), single);
  TIniFile ini(path());
  platform::safefiletest::Scope record(platform::safefiletest::Faults{});
  ini.WriteSectionValues("Zahlenformat", {"A=1", "B=2"});
  EXPECT_EQ(readAll(path()), single);
  EXPECT_EQ(platform::safefiletest::Committed(), QStringList());  // nothing changed: not written
  // A key with a second line (A=9, which the reads see once the first line is gone): a kept
  // key keeps exactly one line, with the value written; a dropped key loses every line.
  const QByteArray start = "[Zahlenformat]\r\n; eigene\r\nA = 1\r\nB=2\r\nA=9\r\n\r\n" + rest;
  struct Case {
    QStringList values;
    QByteArray section;  // the first section as it then is
    QString a;           // what a read of A then answers
  } cases[] = {
      {{"A=1", "B=2"}, "[Zahlenformat]\r\n; eigene\r\nA = 1\r\nB=2\r\n\r\n", "1"},
      {{"a=1", "B=5"}, "[Zahlenformat]\r\n; eigene\r\nA = 1\r\nB=5\r\n\r\n", "1"},
      {{"A=3"}, "[Zahlenformat]\r\n; eigene\r\nA=3\r\n\r\n", "3"},
      {{"B=2"}, "[Zahlenformat]\r\n; eigene\r\nB=2\r\n\r\n", ""},
      {{"A=1", "B=2", "Neu=7"}, "[Zahlenformat]\r\n; eigene\r\nA = 1\r\nB=2\r\nNeu=7\r\n\r\n", "1"},
      {{}, "[Zahlenformat]\r\n; eigene\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.join(u',').toStdString());
    writeAll(path(), start);
    ini.WriteSectionValues("ZAHLENFORMAT", c.values);
    EXPECT_EQ(readAll(path()), c.section + rest);
    EXPECT_EQ(ini.ReadString("Zahlenformat", "A", ""), c.a);
  }
  // A new section goes to the end; a section left empty goes.
  writeAll(path(), "[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n");
  ini.WriteSectionValues("C", {"v=a=b", "w=\r\nx"});
  EXPECT_EQ(readAll(path()), QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\nx=1\r\n\r\n[C]\r\nv=a=b\r\nw= x\r\n"));
  ini.WriteSectionValues("C", {});
  ini.WriteSectionValues("A", {});
  EXPECT_EQ(readAll(path()), QByteArray("[B]\r\nx=1\r\n"));
  EXPECT_THROW(ini.WriteSectionValues("B", {"ohne Gleichheitszeichen"}), platform::IniFileError);
  EXPECT_THROW(ini.WriteSectionValues("B]", {"a=1"}), platform::IniFileError);
}

TEST_F(IniFileTest, NothingDeletedComesBackThroughASecondLineOrSection) {
  // Each file holds A a second time where the reads do not look while the first line is there.
  struct Fixture {
    const char* name;
    QByteArray file;
  } fixtures[] = {
      {"duplicate key", "[S]\r\nA=1\r\nB=2\r\nA=9\r\n"},
      {"key in other case", "[S]\r\nA=1\r\nB=2\r\na=9\r\n"},
      {"duplicate section", "[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nx=1\r\n\r\n[s]\r\nA=9\r\nC=3\r\n"},
  };
  enum class Op { Delete, Rewrite };
  struct Case {
    int fixture;
    Op op;
    bool merged;  // in a batch, with another process changing B to 3 before the commit
    QByteArray result;
  } cases[] = {
      {0, Op::Delete, false, "[S]\r\nB=2\r\n"},
      {0, Op::Rewrite, false, "[S]\r\nB=2\r\n"},
      {0, Op::Delete, true, "[S]\r\nB=3\r\n"},
      {0, Op::Rewrite, true, "[S]\r\nB=3\r\n"},
      {1, Op::Delete, false, "[S]\r\nB=2\r\n"},
      {1, Op::Rewrite, false, "[S]\r\nB=2\r\n"},
      {1, Op::Delete, true, "[S]\r\nB=3\r\n"},
      {1, Op::Rewrite, true, "[S]\r\nB=3\r\n"},
      // A delete leaves the later copy its other keys (no read sees them); a section written
      // whole replaces every copy.
      {2, Op::Delete, false, "[S]\r\nB=2\r\n\r\n[T]\r\nx=1\r\n\r\n[s]\r\nC=3\r\n"},
      {2, Op::Rewrite, false, "[S]\r\nB=2\r\n\r\n[T]\r\nx=1\r\n"},
      {2, Op::Delete, true, "[S]\r\nB=3\r\n\r\n[T]\r\nx=1\r\n\r\n[s]\r\nC=3\r\n"},
      {2, Op::Rewrite, true, "[S]\r\nB=3\r\n\r\n[T]\r\nx=1\r\n"},
  };
  for (const Case& c : cases) {
    const Fixture& f = fixtures[c.fixture];
    SCOPED_TRACE(std::string(f.name) + (c.op == Op::Delete ? " delete" : " rewrite") + (c.merged ? " merged" : ""));
    writeAll(path(), f.file);
    const auto apply = [&] {
      TIniFile ini(path());
      if (c.op == Op::Delete)
        ini.DeleteKey("S", "A");
      else
        ini.WriteSectionValues("S", {"B=2"});
    };
    if (c.merged) {
      platform::TIniFileBatch batch(path(), platform::TIniFileSnapshot::Read(path()));
      apply();
      QByteArray theirs = f.file;
      theirs.replace("B=2", "B=3");
      writeAll(path(), theirs);
      batch.Commit();
    } else {
      apply();
    }
    EXPECT_EQ(readAll(path()), c.result);
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("S", "A", "-"), "-");
    // Nor after the section's last key that the reads see is deleted too.
    ini.DeleteKey("S", "B");
    EXPECT_EQ(ini.ReadString("S", "A", "-"), "-");
  }
  // A section erased in a batch: its later copy does not come forward in the merge.
  writeAll(path(), fixtures[2].file);
  {
    platform::TIniFileBatch batch(path(), platform::TIniFileSnapshot::Read(path()));
    TIniFile(path()).EraseSection("S");
    writeAll(path(), "[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nx=2\r\n\r\n[s]\r\nA=9\r\nC=3\r\n");
    batch.Commit();
  }
  EXPECT_EQ(readAll(path()), QByteArray("[T]\r\nx=2\r\n"));
}

// A failed write told once: the same file for the same reason is told before, another reason or
// another file is not; what a start told of a file covers every reason while it still holds.
TEST_F(IniFileTest, AFailedWriteIsToldOnceAndWhatTheStartToldCoversItWhileItHolds) {
  platform::ForgetToldIniWriteFailures();
  const QString other = dir.filePath(QStringLiteral("other.ini"));
  const QString full = QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz frei.");
  EXPECT_FALSE(platform::IniWriteFailureTold(path(), full));
  platform::NoteIniWriteFailureTold(path(), full);
  EXPECT_TRUE(platform::IniWriteFailureTold(path(), full));
  EXPECT_TRUE(platform::IniWriteFailureTold(dir.path() + QStringLiteral("/./test.ini"), full));
  EXPECT_FALSE(platform::IniWriteFailureTold(path(), QStringLiteral("Die Datei ist schreibgeschützt.")));
  EXPECT_FALSE(platform::IniWriteFailureTold(other, full));

  writeAll(other, "[A]\r\nB=1\r\n");
  ASSERT_TRUE(QFile::setPermissions(other, QFileDevice::ReadOwner));
  platform::NoteIniFileNotRewritableTold(other);
  try {
    TIniFile(other).WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("2"));
    ADD_FAILURE() << "the write of a read-only file succeeded";
  } catch (const platform::IniFileError& e) {
    EXPECT_EQ(e.fileName(), other);
    EXPECT_TRUE(platform::IniWriteFailureTold(e.fileName(), e.reason()));
  }
  EXPECT_TRUE(platform::IniWriteFailureTold(other, full));
  // Writable again: a failure is news.
  ASSERT_TRUE(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_FALSE(platform::IniWriteFailureTold(other, full));
  // A new run has told nothing.
  platform::ForgetToldIniWriteFailures();
  EXPECT_FALSE(platform::IniWriteFailureTold(path(), full));
}

namespace {

// The program's write-back of its settings: the file read at the start, the values this process
// would write then (`own`), another process's changes in between, and at the end this process's
// values (`atExit`) written in one batch.
void writeBackAtExit(const QString& file, const std::vector<std::pair<QString, QString>>& own,
                     const std::function<void(TIniFile&)>& otherProcess,
                     const std::vector<std::pair<QString, QString>>& atExit) {
  auto snapshot = platform::TIniFileSnapshot::Read(file);
  const auto writeAll = [&](const std::vector<std::pair<QString, QString>>& values) {
    TIniFile ini(file);
    for (const auto& [key, value] : values) {
      const qsizetype slash = key.indexOf(u'/');
      ini.WriteString(key.left(slash), key.mid(slash + 1), value);
    }
  };
  {
    platform::TIniFileBatch probe(file);
    writeAll(own);
    snapshot.SetOwnValues(probe);
  }
  {
    TIniFile other(file);
    otherProcess(other);
  }
  platform::TIniFileBatch batch(file, snapshot);
  writeAll(atExit);
  batch.Commit();
}

}  // namespace

TEST_F(IniFileTest, AKeyAnotherProcessRemovedStaysRemovedWhenThisProcessDidNotChangeIt) {
  const std::vector<std::pair<QString, QString>> a1 = {{"S/A", "1"}};
  struct Case {
    const char* name;
    std::function<void(TIniFile&)> other;
    std::vector<std::pair<QString, QString>> atExit;
    QByteArray result;
  } cases[] = {
      {"DeleteKey", [](TIniFile& o) { o.DeleteKey("S", "A"); }, a1, "[S]\r\nB=2\r\n\r\n[T]\r\nx=1\r\n"},
      {"EraseSection", [](TIniFile& o) { o.EraseSection("S"); }, a1, "[T]\r\nx=1\r\n"},
      {"WriteSectionValues", [](TIniFile& o) { o.WriteSectionValues("S", {"B=2"}); }, a1,
       "[S]\r\nB=2\r\n\r\n[T]\r\nx=1\r\n"},
      // Another process's change is kept, this process's own change wins.
      {"changed there", [](TIniFile& o) { o.WriteString("S", "A", "5"); }, a1,
       "[S]\r\nA=5\r\nB=2\r\n\r\n[T]\r\nx=1\r\n"},
      {"changed here", [](TIniFile& o) { o.DeleteKey("S", "A"); }, {{"S/A", "3"}},
       "[S]\r\nB=2\r\nA=3\r\n\r\n[T]\r\nx=1\r\n"},
      {"erased, changed here", [](TIniFile& o) { o.EraseSection("S"); }, {{"S/A", "3"}},
       "[T]\r\nx=1\r\n\r\n[S]\r\nA=3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path(), "[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nx=1\r\n");
    writeBackAtExit(path(), a1, c.other, c.atExit);
    EXPECT_EQ(readAll(path()), c.result);
  }
  // A key the file did not hold at the start is written as before.
  writeAll(path(), "[S]\r\nB=2\r\n");
  writeBackAtExit(path(), a1, [](TIniFile& o) { o.WriteString("S", "B", "3"); }, a1);
  EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nB=3\r\nA=1\r\n"));
}

TEST_F(IniFileTest, APlainValueAnotherProcessWroteIsNotOverwrittenByAStaleSecondForm) {
  const QString omega = QStringLiteral("ΩΩ");
  writeAll(path(), "[S]\r\nA=1\r\n");
  TIniFile(path()).WriteString("S", "A", omega);
  ASSERT_EQ(readAll(path()), QByteArray("[S]\r\nA=??\r\nA_UTF8=%CE%A9%CE%A9\r\n"));
  // The other process writes the code page's form itself, a plain value.
  writeBackAtExit(path(), {{"S/A", omega}}, [](TIniFile& o) { o.WriteString("S", "A", "??"); }, {{"S/A", omega}});
  EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nA=??\r\n"));
  EXPECT_EQ(TIniFile(path()).ReadString("S", "A", "-"), "??");
  // This process's own new value outside the code page wins over it.
  TIniFile(path()).WriteString("S", "A", omega);
  writeBackAtExit(path(), {{"S/A", omega}}, [](TIniFile& o) { o.WriteString("S", "A", "??"); },
                  {{"S/A", QStringLiteral("ΣΣ")}});
  EXPECT_EQ(TIniFile(path()).ReadString("S", "A", "-"), QStringLiteral("ΣΣ"));
}

TEST_F(IniFileTest, AKeyAndItsSecondFormAreOneValueAtTheWriteBack) {
  // The file at the start, this process's value at the start and at the end, what another
  // process does in between, and the file and value at the end: always one process's value,
  // both lines of it or none, never one process's line with the other's second form.
  struct Case {
    const char* name;
    QByteArray start;
    QString own, atExit;
    std::function<void(TIniFile&)> other;
    QByteArray file;
    QString value;  // "-": no key
  } cases[] = {
      {"another process writes the code page's form of this process's unchanged new value", "[S]\r\nB=1\r\n",
       QStringLiteral("Łódź"), QStringLiteral("Łódź"),
       [](TIniFile& o) { o.WriteString("S", "A", QStringLiteral("?ód?")); }, "[S]\r\nB=1\r\nA=?\xF3" "d?\r\n",
       QStringLiteral("?ód?")},
      {"another process deletes the key beside an orphaned second form; this process's unchanged value is new",
       "[S]\r\nA_UTF8=%C5%81\r\n", QStringLiteral("Ł"), QStringLiteral("Ł"),
       [](TIniFile& o) { o.DeleteKey("S", "A"); }, "[S]\r\nA=?\r\nA_UTF8=%C5%81\r\n", QStringLiteral("Ł")},
      {"this process changes only the second form away while another process writes a new one",
       "[S]\r\nA=?\r\nA_UTF8=%C5%81\r\n", QStringLiteral("Ł"), QStringLiteral("?"),
       [](TIniFile& o) { o.WriteString("S", "A", QStringLiteral("Ń")); }, "[S]\r\nA=?\r\n", QStringLiteral("?")},
      {"another process's new value outside the code page stays whole beside this process's unchanged one",
       "[S]\r\nA=1\r\n", QStringLiteral("1"), QStringLiteral("1"),
       [](TIniFile& o) { o.WriteString("S", "A", QStringLiteral("Łódź")); },
       "[S]\r\nA=?\xF3" "d?\r\nA_UTF8=%C5%81%C3%B3d%C5%BA\r\n", QStringLiteral("Łódź")},
      {"this process removes a value whose second form another process changed", "[S]\r\nA=?\r\nA_UTF8=%C5%81\r\nB=1\r\n",
       QStringLiteral("Ł"), QString(), [](TIniFile& o) { o.WriteString("S", "A", QStringLiteral("Ń")); },
       "[S]\r\nB=1\r\n", QStringLiteral("-")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path(), c.start);
    auto snapshot = platform::TIniFileSnapshot::Read(path());
    {
      platform::TIniFileBatch probe(path());
      TIniFile(path()).WriteString("S", "A", c.own);
      snapshot.SetOwnValues(probe);
    }
    {
      TIniFile other(path());
      c.other(other);
    }
    {
      platform::TIniFileBatch batch(path(), snapshot);
      TIniFile ini(path());
      if (c.atExit.isNull())
        ini.DeleteKey("S", "A");
      else
        ini.WriteString("S", "A", c.atExit);
      batch.Commit();
    }
    EXPECT_EQ(readAll(path()), c.file);
    EXPECT_EQ(TIniFile(path()).ReadString("S", "A", "-"), c.value);
  }
}

// A section that stands twice: the reads see the first. Another process empties the first and
// puts a key into a second one behind the others; this process's write-back of another key leaves
// the second one as unseen as both processes saw it.
TEST_F(IniFileTest, ASecondSectionOfANameStaysUnseenAtTheWriteBack) {
  writeAll(path(), "[T]\r\nA=1\r\n[S]\r\nB=1\r\n");
  writeBackAtExit(
      path(), {{"S/B", "1"}}, [&](TIniFile&) { writeAll(path(), "[T]\r\n[S]\r\nB=1\r\n[T]\r\nC=5\r\n"); },
      {{"S/B", "2"}});
  EXPECT_EQ(readAll(path()), QByteArray("[T]\r\n[S]\r\nB=2\r\n[T]\r\nC=5\r\n"));
  TIniFile ini(path());
  EXPECT_EQ(ini.ReadString("T", "C", "-"), "-");
  EXPECT_EQ(ini.ReadString("S", "B", "-"), "2");
}

// Random files, random changes of another process between start and end, random changes of this
// process: every key reads as this process's value where it changed it, else as the other
// process left it. The values include code-page forms of the others ("??", "?ód?", "?") and the
// files second forms left behind without their key.
TEST_F(IniFileTest, TheWriteBackKeepsWhatAnotherProcessDidToKeysThisOneLeft) {
  // Thousands of synced writes: in memory where the machine has a memory file system (on a loaded
  // disk the syncs alone take minutes), else in the test's folder.
  QTemporaryDir memory{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talu-writeback-XXXXXX")
                                                                  : dir.filePath(QStringLiteral("writeback-XXXXXX"))};
  ASSERT_TRUE(memory.isValid());
  const QString file = memory.filePath(QStringLiteral("test.ini"));
  std::mt19937 random(20261214);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const QStringList sections = {"S", "T"}, keys = {"A", "B", "C"};
  const QStringList values = {"1",
                              "2",
                              QStringLiteral("ΩΩ"),
                              "??",
                              QStringLiteral("ΣΣ"),
                              QStringLiteral("Łódź"),
                              QStringLiteral("?ód?"),
                              QStringLiteral("Ł"),
                              "?"};
  using State = std::map<QString, QString>;  // "S/A" -> value; absent: no key
  const auto readState = [&] {
    State s;
    TIniFile ini(file);
    for (const QString& sec : sections)
      for (const QString& k : keys)
        if (const QString v = ini.ReadString(sec, k, "-"); v != "-") s[sec + u'/' + k] = v;
    return s;
  };
  for (int run = 0; run < 1500; ++run) {
    SCOPED_TRACE(run);
    QFile::remove(file);
    {
      TIniFile ini(file);
      for (const QString& sec : sections)
        for (const QString& k : keys) {
          if (pick(3) != 0) ini.WriteString(sec, k, values[pick(values.size())]);
          // Now and then a second form of its own: left behind beside no key or another value.
          if (pick(5) == 0)
            ini.WriteString(sec, k + QStringLiteral("_UTF8"),
                            QString::fromLatin1(values[5 + pick(2) * 2].toUtf8().toPercentEncoding()));
        }
    }
    const State start = readState();
    // This process's keys: at the start what the file holds (else a default of its own), at the end
    // changed now and then.
    std::vector<std::pair<QString, QString>> own, atExit;
    for (const QString& sec : sections)
      for (const QString& k : {QStringLiteral("A"), QStringLiteral("B")}) {
        const QString id = sec + u'/' + k;
        const QString v0 = start.count(id) ? start.at(id) : values[pick(values.size())];
        own.emplace_back(id, v0);
        atExit.emplace_back(id, pick(4) == 0 ? values[pick(values.size())] : v0);
      }
    State theirs;
    writeBackAtExit(
        file, own,
        [&](TIniFile& o) {
          for (int n = pick(3) + 1; n > 0; --n) {
            const QString sec = sections[pick(sections.size())];
            switch (pick(5)) {
              case 0: o.WriteString(sec, keys[pick(keys.size())], values[pick(values.size())]); break;
              case 1: o.DeleteKey(sec, keys[pick(keys.size())]); break;
              case 2: o.EraseSection(sec); break;
              case 3:
                // A hand edit or an older program puts a second section of the name behind the
                // others: the reads do not see it.
                writeAll(file, readAll(file) + "[" + sec.toLatin1() + "]\r\n" + keys[pick(keys.size())].toLatin1() +
                                   "=" + QByteArray::number(pick(3)) + "\r\n");
                break;
              default: {
                QStringList list;
                for (const QString& k : keys)
                  if (pick(2) == 0) list << k + u'=' + values[pick(values.size())];
                o.WriteSectionValues(sec, list);
              }
            }
          }
          theirs = readState();
        },
        atExit);
    State expected = theirs;
    for (size_t i = 0; i < own.size(); ++i) {
      const auto& [id, v0] = own[i];
      const QString& v1 = atExit[i].second;
      // Changed here, or new here and left alone there: this process's value.
      const bool untouchedThere = start.count(id) == theirs.count(id) && (!start.count(id) || start.at(id) == theirs.at(id));
      if (v1 != v0 || (!start.count(id) && untouchedThere)) expected[id] = v1;
    }
    EXPECT_EQ(readState(), expected) << readAll(file).toStdString();
  }
}

// Random settings files made of section heads, keys, second forms, comments and stray bytes,
// read and merged by a write-back into another such file: every step ends, and what the write
// made reads back as written where this process changed it. Bounded in time (TALU_FUZZ_ITERATIONS
// runs that many without the bound).
// A settings file whose rest is zeros (a copy that stopped inside a file already at its full
// size) is damaged: named with the reason and never written over from what could be read.
TEST_F(IniFileTest, ASettingsFileWithZerosIsRefusedAndKeptAsItIs) {
  const QByteArray good = "[Sonstige_Einstellungen]\r\nDruckkopf=1\r\nLandeskennung=49\r\n";
  const QByteArray zeroed = good.left(30) + QByteArray(good.size() - 30, '\0');
  writeAll(path(), zeroed);
  EXPECT_EQ(platform::IniFileNotRewritableReason(path()),
            QStringLiteral("Die Datei ist beschädigt: sie enthält Nullbytes (eine abgebrochene Kopie)."));
  TIniFile ini(path());
  EXPECT_THROW(ini.WriteString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Druckkopf"), QStringLiteral("2")),
               platform::IniFileError);
  EXPECT_EQ(readAll(path()), zeroed);
  writeAll(path(), good);
  EXPECT_EQ(platform::IniFileNotRewritableReason(path()), QString());
}

TEST_F(IniFileTest, RandomFilesReadAndMergeWithoutFault) {
  int iterations = 300;
  const bool bounded = !qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS");
  if (!bounded) iterations = qEnvironmentVariableIntValue("TALU_FUZZ_ITERATIONS");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  std::mt19937 random(4711);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const pieces[] = {"[S]", "[s]", "[T]", "[", "]", "A=1", "a=2", "B=", "A_UTF8=%CE%A9", "A_UTF8=%",
                                "b_utf8=%CE%A3%CE%A3", "B=??", ";x=y", " = ", "==", "\r", "\n", "\r\n", "\x81", "\xA6"};
  const auto randomFile = [&] {
    QByteArray bytes;
    for (int n = pick(12); n > 0; --n) {
      bytes += pieces[pick(static_cast<int>(std::size(pieces)))];
      if (pick(2) == 0) bytes += "\r\n";
    }
    return bytes;
  };
  for (int run = 0; run < iterations; ++run) {
    if (bounded && std::chrono::steady_clock::now() > deadline) break;
    SCOPED_TRACE(run);
    writeAll(path(), randomFile());
    TIniFile ini(path());
    for (const QString& sec : ini.ReadSections()) {
      ini.ReadSectionValues(sec);
      for (const QString& key : ini.ReadSection(sec)) ini.ReadString(sec, key, {});
    }
    const QByteArray theirs = randomFile();
    const QString mine = pick(2) == 0 ? QStringLiteral("ΩΩ") : QStringLiteral("7");
    writeBackAtExit(path(), {{"S/A", "1"}}, [&](TIniFile&) { writeAll(path(), theirs); }, {{"S/A", mine}});
    EXPECT_EQ(TIniFile(path()).ReadString("S", "A", "-"), mine) << theirs.toStdString();
  }
}

namespace {

// The values <prefix>1 .. <prefix><count> of section Test that do not read as their number.
int missingValues(const QString& file, const QStringList& prefixes, int count) {
  TIniFile ini(file);
  int missing = 0;
  for (const QString& prefix : prefixes)
    for (int i = 1; i <= count; ++i)
      if (ini.ReadInteger(QStringLiteral("Test"), prefix + QString::number(i), -1) != i) ++missing;
  return missing;
}

// A folder for thousands of synced writes: in memory where the machine has a memory file system.
QString memoryFolderPattern(const QTemporaryDir& dir, const char* name) {
  return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/talu-%1-XXXXXX").arg(name)
                                                   : dir.filePath(QStringLiteral("%1-XXXXXX").arg(name));
}

}  // namespace

// Two other processes of the program write one settings file at the same time, one by its path and
// one through a symbolic link to its folder: one lock for the file, no value lost.
TEST_F(IniFileTest, TwoProcessesReachingOneFileByDifferentPathsLoseNoValue) {
  QTemporaryDir memory{memoryFolderPattern(dir, "settings")};
  ASSERT_TRUE(memory.isValid());
  ASSERT_TRUE(QDir().mkpath(memory.filePath(QStringLiteral("programm"))));
  ASSERT_TRUE(
      QFile::link(memory.filePath(QStringLiteral("programm")), memory.filePath(QStringLiteral("verknuepft"))));
  const QString file = memory.filePath(QStringLiteral("programm/TALUViewer.INI"));
  const QString other = memory.filePath(QStringLiteral("TALUViewer.INI"));
  ASSERT_TRUE(QFile::link(QStringLiteral("verknuepft/TALUViewer.INI"), other));
  RunWritersAtOnce(QStringLiteral("iniwrite"), {{file, QStringLiteral("a")}, {other, QStringLiteral("b")}}, 200,
                   dir.filePath(QStringLiteral("go")));
  EXPECT_EQ(missingValues(file, {QStringLiteral("a"), QStringLiteral("b")}, 200), 0);
  EXPECT_EQ(TIniFile(file).ReadSection(QStringLiteral("Test")).size(), 400);
  EXPECT_FALSE(QFile::exists(platform::FileLock::LockFileName(file)));
}

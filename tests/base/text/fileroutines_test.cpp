#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

#include "base/text/decimalseparator.h"
#include "base/text/fileroutines.h"
#include "base/stream/loadingfile.h"
#include "common/testsupport.h"

namespace {

void WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileRoutines, ExistenceTests) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  WriteFile(dir + "/studie.nvo", "x");
  WriteFile(dir + "/.versteckt", "x");
  QDir(dir).mkdir("Daten");
  EXPECT_TRUE(FileExistsEx(dir + "/studie.nvo"));
  EXPECT_TRUE(FileExistsEx(dir + "/.versteckt"));  // hidden files count
  EXPECT_FALSE(FileExistsEx(dir + "/*.nvo"));      // wildcards never match
  EXPECT_FALSE(FileExistsEx(dir + "/studie.nv?"));
  EXPECT_FALSE(FileExistsEx(dir + "/Daten"));
  EXPECT_FALSE(FileExistsEx(QString()));

  EXPECT_TRUE(DirectoryExistsEx(dir + "/Daten"));
  EXPECT_TRUE(DirectoryExistsEx(dir + "/Daten/"));
  EXPECT_TRUE(DirectoryExistsEx(QStringLiteral("/")));
  EXPECT_TRUE(DirectoryExistsEx(dir + "/studie.nvo"));  // a file of that name counts too
  EXPECT_FALSE(DirectoryExistsEx(dir + "/Dat*"));
  EXPECT_FALSE(DirectoryExistsEx(dir + "/fehlt"));
  EXPECT_FALSE(DirectoryExistsEx(QString()));
}

TEST(FileRoutines, PathParts) {
  const QString cwd = QDir::currentPath();
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  QDir(dir).mkpath("Daten/Studien");
  EXPECT_EQ(AddBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
  EXPECT_EQ(AddBackslash(QStringLiteral("/a/")), QStringLiteral("/a/"));
  EXPECT_EQ(AddBackslash(QString()), QStringLiteral("/"));
  EXPECT_EQ(GetParentDir(dir + "/Daten/Studien/"), dir + "/Daten/");
  EXPECT_EQ(GetParentDir(dir + "/Daten"), dir + "/");
  EXPECT_EQ(GetParentDir(QStringLiteral("/")), QStringLiteral("/"));
  EXPECT_EQ(GetParentDir(QStringLiteral("/home")), QStringLiteral("/"));
  // A parent that does not exist: the path itself.
  EXPECT_EQ(GetParentDir(dir + "/fehlt/auch/"), dir + "/fehlt/auch/");

  QString full;
  ExpandFileNameIn(dir + "/Daten", QStringLiteral("../x.txt"), full);
  EXPECT_EQ(full, dir + "/x.txt");
  ExpandFileNameIn(dir + "/Daten", QStringLiteral("Studien/a.nvo"), full);
  EXPECT_EQ(full, dir + "/Daten/Studien/a.nvo");
  ExpandFileNameIn(dir + "/Daten", QStringLiteral("/etc/hosts"), full);
  EXPECT_EQ(full, QStringLiteral("/etc/hosts"));
  EXPECT_EQ(QDir::currentPath(), cwd);  // nothing switched the current directory
}

TEST(FileRoutines, AFileNameWithoutFolderKeepsABackslashOfThisSystemsNames) {
  // This system's names, absolute or relative, are cut at "/" only; names from Windows (a drive
  // or a leading backslash) at "/", backslash and the drive colon.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/anna/Mess\\ung.NVO", "Mess\\ung.NVO"}, {"Studien/Mess\\ung.NVO", "Mess\\ung.NVO"},
      {"Mess\\ung.NVO", "Mess\\ung.NVO"},           {"/a\\b/c\\d.NVO", "c\\d.NVO"},
      {"Studie 10:30.NVO", "Studie 10:30.NVO"},       {"STUDIE.NVO", "STUDIE.NVO"},
      {"/a/b/", ""},                                  {"C:\\x/y\\STUDIE.NVO", "STUDIE.NVO"},
      {"A:STUDIE.NVO", "STUDIE.NVO"},                 {"\\\\server\\Daten\\S.NVO", "S.NVO"},
      {"C:\\Daten\\a:b.NVO", "a:b.NVO"},
  };
  for (const auto& [path, name] : cases)
    EXPECT_EQ(FileNameWithoutFolder(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
}

TEST(FileRoutines, FileSizeToStr) {
  SetDecimalSeparator(u',');  // the text keeps its point whatever the separator
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 Bytes"},
      {1024, "1024 Bytes"},
      {1025, "1.00 KB"},
      {1536, "1.50 KB"},
      {3LL * 1024 * 1024, "3.00 MB"},
      {5LL * 1024 * 1024 * 1024 * 1024, "5120.00 GB"},
  };
  for (const auto& [size, text] : cases) {
    QString s;
    FileSizeToStr(true, s, size);
    EXPECT_EQ(s, QString::fromLatin1(text)) << size;
  }
  QString s;
  FileSizeToStr(false, s, 1536);
  EXPECT_EQ(s, QStringLiteral("1.50"));
  SetDecimalSeparator(u'.');
}

TEST(FileRoutines, GetEnvVarWithIndirection) {
  qputenv("TALU_T_A", "%TALU_T_B%");
  qputenv("TALU_T_B", "/tmp");
  qputenv("TALU_T_C", "%TALU_T_B");
  qputenv("TALU_T_X", "%TALU_T_Y%");
  qputenv("TALU_T_Y", "%TALU_T_X%");
  QString v;
  GetEnvVar(QStringLiteral("TALU_T_A"), true, v);
  EXPECT_EQ(v, QStringLiteral("/tmp"));
  GetEnvVar(QStringLiteral("TALU_T_A"), false, v);
  EXPECT_EQ(v, QStringLiteral("%TALU_T_B%"));
  GetEnvVar(QStringLiteral("TALU_T_C"), true, v);
  EXPECT_EQ(v, QStringLiteral("%TALU_T_B"));  // only a leading "%": unchanged
  GetEnvVar(QStringLiteral("TALU_T_NICHT_GESETZT"), true, v);
  EXPECT_EQ(v, QString());
  GetEnvVar(QStringLiteral("TALU_T_X"), true, v);  // a cycle ends after 16 steps
  EXPECT_EQ(v, QStringLiteral("%TALU_T_Y%"));
  for (const char* n : {"TALU_T_A", "TALU_T_B", "TALU_T_C", "TALU_T_X", "TALU_T_Y"}) qunsetenv(n);
}

TEST(FileRoutines, FindFileInTree) {
  QTemporaryDir tmp;
  const QString root = tmp.path();
  QDir(root).mkpath("a/b");
  QDir(root).mkpath("c");
  QDir(root).mkpath(".versteckt");
  WriteFile(root + "/a/b/ziel.txt", "x");
  WriteFile(root + "/.versteckt/nur.txt", "x");
  QString dir = root;
  EXPECT_TRUE(FindFileInTree(dir, QStringLiteral("ziel.txt")));
  EXPECT_EQ(dir, root + "/a/b/");
  dir = root;
  EXPECT_FALSE(FindFileInTree(dir, QStringLiteral("nur.txt")));  // folders starting with "." are skipped
  dir = root + "/";
  EXPECT_FALSE(FindFileInTree(dir, QStringLiteral("fehlt.txt")));
  // A link back up the tree does not make the search endless.
  ASSERT_TRUE(QFile::link(root, root + "/a/zurueck"));
  dir = root;
  EXPECT_FALSE(FindFileInTree(dir, QStringLiteral("fehlt.txt")));
  dir = root;
  EXPECT_TRUE(FindFileInTree(dir, QStringLiteral("ziel.txt")));
}

TEST(FileRoutines, MakeBackupCopy) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  WriteFile(dir + "/STUDIE.NVO", "neu");
  WriteFile(dir + "/STUDIE.~NVO", "alt");
  EXPECT_TRUE(MakeBackupCopy(dir + "/STUDIE.NVO"));
  EXPECT_EQ(ReadFile(dir + "/STUDIE.~NVO"), QByteArray("neu"));
  EXPECT_EQ(ReadFile(dir + "/STUDIE.NVO"), QByteArray("neu"));
  EXPECT_EQ(BackupFileName(QStringLiteral("/x/SETTINGS.INI")), QStringLiteral("/x/SETTINGS.~INI"));
  EXPECT_EQ(BackupFileName(QStringLiteral("/x.d/SETTINGS")), QStringLiteral("/x.d/SETTINGS.~"));
  EXPECT_FALSE(MakeBackupCopy(dir + "/fehlt.ini"));
  EXPECT_FALSE(QFile::exists(dir + "/fehlt.~ini"));
}

TEST(LoadingFileHook, NameOnlyWhileSet) {
  QString name = QStringLiteral("x");
  GetLoadingFileName(name);
  EXPECT_EQ(name, QString());
  try {
    tLoadingFileNameScope scope([] { return QStringLiteral("/daten/studie.nvo"); });
    GetLoadingFileName(name);
    EXPECT_EQ(name, QStringLiteral("/daten/studie.nvo"));
    throw std::runtime_error("Lesefehler");
  } catch (const std::runtime_error&) {
  }
  GetLoadingFileName(name);
  EXPECT_EQ(name, QString());  // cleared after a failure too
}

}  // namespace

TEST(FileRoutines, AFullDiskWhileMakingTheBackupKeepsTheOlderBackup) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  WriteFile(dir + "/STUDIE.NVO", QByteArray(100, 'n'));
  WriteFile(dir + "/STUDIE.~NVO", "alt");
  testsupport::expectFullDiskKeepsFile(dir + "/STUDIE.~NVO", [&] { return !MakeBackupCopy(dir + "/STUDIE.NVO"); }, 16);
}

TEST(FileRoutines, FindFileAnyCase) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString d = tmp.path() + u'/';
  for (const char* name : {"standard.kat", "STANDARD.KAT", "EFG.KAT", "Bemerk.Dat", "BEMERK.DAT",
                           "\xC3\x84RGER.TXT", "CAF\xC3\x89.TXT", "STRASSE.TXT"})
    WriteFile(d + QString::fromUtf8(name), "x");
  ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("ZUSCHLAG.GLO")));
  ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("BILDER/alt")));
  for (const char* name : {"BILDER/FOTO1.JPG", "BILDER/foto2.JPG", "BILDER/alt/BILD.jpg"})
    WriteFile(d + QString::fromLatin1(name), "x");
  const struct {
    const char* asked;
    const char* found;  // nullptr: the name asked for, unchanged
  } cases[] = {
      {"standard.kat", nullptr},                   // exact, though another case exists
      {"efg.kat", "EFG.KAT"},                      // upper case
      {"Efg.Kat", "EFG.KAT"},                      // mixed case asked
      {"bemerk.dat", "BEMERK.DAT"},                // two candidates: the first in code-point order
      {"\xC3\xA4rger.txt", "\xC3\x84RGER.TXT"},    // the umlauts are German upper case
      {"caf\xC3\xA9.txt", nullptr},                // accented letters must match as they are
      {"stra\xC3\x9F" "e.txt", nullptr},           // so must the sharp s
      {"Zuschlag.glo", nullptr},                   // folders are no candidates
      {"fehlt.dat", nullptr},                      // none: a new file gets the name asked for
      {"bilder/foto1.jpg", "BILDER/FOTO1.JPG"},    // folders in another case too
      {"Bilder/Alt/bild.jpg", "BILDER/alt/BILD.jpg"},  // each folder of the path
      {"BILDER/foto2.jpg", "BILDER/foto2.JPG"},    // the folder exact, the file in another case
      {"bilder/fehlt.jpg", nullptr},               // no such file: the name asked for, unchanged
      {"fehlt/foto1.jpg", nullptr},                // no such folder
  };
  for (const auto& c : cases) {
    const QString asked = d + QString::fromUtf8(c.asked);
    EXPECT_EQ(FindFileAnyCase(asked), c.found ? d + QString::fromUtf8(c.found) : asked) << c.asked;
  }
  EXPECT_EQ(FindFileAnyCase(QString()), QString());
  EXPECT_EQ(FindFileAnyCase(d), d);
}

// The companion of a data file: the exact name, else one spelt like the data file with only
// the suffix in another case, else any match that is not another data file's own.
TEST(FileRoutines, FindCompanionAnyCase) {
  const struct {
    std::vector<const char*> files;
    const char* data;
    const char* found;  // nullptr: data + ".idx", unchanged
  } cases[] = {
      {{"A.DAT", "A.DAT.idx", "A.DAT.IDX"}, "A.DAT", "A.DAT.idx"},           // exact
      {{"A.DAT", "A.DAT.IDX"}, "A.DAT", "A.DAT.IDX"},                         // the suffix in another case
      {{"A.DAT", "a.dat.idx"}, "A.DAT", "a.dat.idx"},                         // pair spelt differently
      {{"a.dat", "A.DAT.IDX", "a.dat.IDX"}, "a.dat", "a.dat.IDX"},           // own spelling first
      {{"A.DAT", "a.dat", "a.dat.idx"}, "A.DAT", nullptr},                    // another data file's own
      {{"A.DAT.IDX"}, "a.dat", "A.DAT.IDX"},                                  // a lone index file
      {{"A.DAT"}, "A.DAT", nullptr},                                          // none
  };
  for (const auto& c : cases) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path() + u'/';
    for (const char* f : c.files) WriteFile(d + QString::fromLatin1(f), "x");
    const QString data = d + QString::fromLatin1(c.data);
    EXPECT_EQ(FindCompanionAnyCase(data, QStringLiteral(".idx")),
              c.found ? d + QString::fromLatin1(c.found) : data + QStringLiteral(".idx"))
        << c.data << " with " << c.files.size() << " files";
  }
}


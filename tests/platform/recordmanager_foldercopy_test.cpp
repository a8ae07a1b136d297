// Moving a folder onto its database server: the local record-manager files of a folder set to
// the test server are copied there with their keys, checked, and left as they were; a file on
// the server already stops the copy before anything is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <libpq-fe.h>
#include <signal.h>

#include "common/testsupport.h"
#include "platform/recordmanager/foldercopy.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

template <class T>
void Put(std::vector<uint8_t>& r, size_t at, T v) {
  std::memcpy(r.data() + at, &v, sizeof v);
}

std::vector<uint8_t> FromHex(const char* hex) {
  const QByteArray b = testsupport::fromHex(hex);
  return {b.begin(), b.end()};
}

// Every file below `folder` with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString name = it.next();
    QFile f(name);
    if (f.open(QIODevice::ReadOnly)) out[name] = f.readAll();
  }
  return out;
}

int32_t IdAt(const Block& f, size_t at) {
  int32_t v;
  std::memcpy(&v, f.data.data() + at, 4);
  return v;
}

std::vector<int32_t> WalkIds(Block& f, int8_t keyNo, size_t at) {
  std::vector<int32_t> ids;
  f.data.resize(200000);
  int16_t s = f.Op(rm::opGetFirst, keyNo, 200000);
  while (s == 0) {
    ids.push_back(IdAt(f, at));
    s = f.Op(rm::opGetNext, keyNo, 200000);
  }
  EXPECT_EQ(s, rm::stEndOfFile);
  return ids;
}

class RecordManagerFolderCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestServerSocket().isEmpty()) GTEST_SKIP() << kNoTestServer;
    ASSERT_TRUE(settings.isValid());
    ASSERT_TRUE(files.isValid());
    ASSERT_TRUE(aside.isValid());
    platform::tRegistry::SetStorageFile(settings.filePath("registry.txt"));
    Transaction(rm::opReset);
    // STAMDAT lies in a subfolder named like the test's own folder: its names on the server are
    // then names no other test process uses, and a process that sets the whole temporary folder
    // to the server finds no folder of its own to write their markers into.
    stamdat = files.filePath(QFileInfo(files.path()).fileName() + QStringLiteral("/STAMDAT"));
    ASSERT_TRUE(QDir().mkpath(stamdat + QStringLiteral("/KALK")));
  }
  void TearDown() override { Transaction(rm::opReset); }
  // Sets the test's own folder (STAMDAT lies below it) to the test server, or takes it back.
  bool ToServer() {
    QString why;
    const bool ok = rm::SetServerFolder(files.path(), TestServerConnection(), &why);
    EXPECT_TRUE(ok) << why.toStdString();
    return ok;
  }
  void ToLocal() { rm::RemoveServerFolder(files.path()); }
  std::string File(const char* name) const { return (stamdat + QLatin1Char('/') + QLatin1String(name)).toStdString(); }

  // The folder's files while it is local: an object database (variable-length records, one of
  // them 100 KB, control records kept out of three keys) and its index file (a supplemental
  // index numbered 10), remarks (a case-insensitive key with duplicates) and cost centres in a
  // subfolder (a key dropped, so the keys are numbered 0 and 2), with plain files beside them.
  void MakeLocalFiles() {
    const std::string objects = File("objekte.dat");
    ASSERT_EQ(Create(objects,
                     FromHex("85 00 00 08 04 00 00 00 00 00 29 09 00 00 00 00 "
                             "03 00 04 00 0E 00 00 00 00 00 00 00 00 00 00 00 "
                             "07 00 04 00 0F 00 00 00 00 00 00 FF 00 00 00 00 "
                             "0F 00 02 00 16 02 00 00 00 00 00 00 00 00 00 00 "
                             "03 00 04 00 06 02 00 00 00 00 00 00 00 00 00 00 "
                             "0B 00 04 00 0E 00 00 00 00 00 00 00 00 00 00 00"),
                     -1),
              0);
    {
      Block f;
      ASSERT_EQ(f.Open(objects), 0);
      auto rec = [](int32_t number, int32_t owner, int32_t control, uint16_t cls, size_t size) {
        std::vector<uint8_t> r(size, 0);
        Put(r, 0, cls);
        Put(r, 2, number);
        Put(r, 6, owner);
        Put(r, 10, control);
        Put(r, 14, cls);
        for (size_t i = 133; i < size; ++i) r[i] = static_cast<uint8_t>(i * 7);
        return r;
      };
      ASSERT_EQ(f.Insert(rec(0, -1, 1, 27012, 133)), 0);
      ASSERT_EQ(f.Insert(rec(0, -1, 2, 27025, 133)), 0);
      ASSERT_EQ(f.Insert(rec(2, 0, 0, 30109, 100000)), 0);
      ASSERT_EQ(f.Insert(rec(1, 2, 0, 30108, 500)), 0);
      ASSERT_EQ(f.Insert(rec(3, 2, 0, 30108, 133)), 0);
      f.SetKey<int32_t>(3);
      ASSERT_EQ(f.Op(rm::opGetEqual, 0), 0);
      ASSERT_EQ(f.Delete(), 0);  // a gap in the record addresses
    }
    const std::string index = File("objekte.dat.idx");
    ASSERT_EQ(Create(index,
                     FromHex("42 01 00 10 02 00 00 00 00 00 28 05 00 00 00 00 "
                             "01 00 04 00 07 00 00 00 00 00 00 00 00 00 00 00 "
                             "05 00 02 00 07 00 00 00 00 00 00 00 00 00 01 00"),
                     -1),
              0);
    {
      Block f;
      ASSERT_EQ(f.Open(index), 0);
      std::vector<uint8_t> ks = FromHex("09 00 01 00 12 03 00 00 00 00 00 00 00 00 0A 00 "
                                        "44 00 06 00 02 03 00 00 00 00 0B FF 00 00 0A 00");
      uint32_t len = static_cast<uint32_t>(ks.size());
      ASSERT_EQ(rm::Call(rm::opCreateIndex, f.pb, ks.data(), &len, nullptr, 255, static_cast<int8_t>(10 + 128)), 0);
      auto entry = [](int32_t recNo, uint16_t idx, const char* text) {
        std::vector<uint8_t> e(322, 0);
        Put(e, 0, recNo);
        Put(e, 4, idx);
        e[idx - 2] = static_cast<uint8_t>(idx);
        std::memcpy(e.data() + 67, text, std::strlen(text));
        return e;
      };
      ASSERT_EQ(f.Insert(entry(1, 10, "Beta")), 0);
      ASSERT_EQ(f.Insert(entry(2, 10, "Alpha")), 0);
      ASSERT_EQ(f.Insert(entry(2, 11, "")), 0);
    }
    const std::string remarks = File("bemerk.dat");
    ASSERT_EQ(Create(remarks, FileDef(40, 0, 2,
                                      {{1, 4, rm::kfExtendedType, rm::ktInteger},
                                       {5, 20, rm::kfExtendedType | rm::kfDuplicates | rm::kfModifiable |
                                                   rm::kfCaseInsensitive, rm::ktZString}})),
              0);
    {
      Block f;
      ASSERT_EQ(f.Open(remarks), 0);
      int32_t id = 0;
      for (const char* text : {"Pause", "rüsten", "PAUSE", "Störung", "pause"}) {
        std::vector<uint8_t> r(40, 0);
        Put(r, 0, ++id);
        std::memcpy(r.data() + 4, text, std::strlen(text));
        ASSERT_EQ(f.Insert(r), 0);
      }
    }
    const std::string centres = File("KALK/Arbeitsplatz.dat");
    ASSERT_EQ(Create(centres, FileDef(16, 0, 3,
                                      {{1, 4, rm::kfExtendedType, rm::ktInteger},
                                       {5, 4, rm::kfBinary | rm::kfDuplicates},
                                       {9, 8, rm::kfExtendedType | rm::kfModifiable, rm::ktString}})),
              0);
    {
      Block f;
      ASSERT_EQ(f.Open(centres), 0);
      for (int32_t id = 1; id <= 300; ++id) {
        std::vector<uint8_t> r(16, 0);
        Put(r, 0, id);
        Put(r, 4, id % 7);
        const QByteArray code = QByteArray::number(100000 - id);
        std::memcpy(r.data() + 8, code.constData(), static_cast<size_t>(code.size()));
        ASSERT_EQ(f.Insert(r), 0);
      }
      std::vector<uint8_t> drop(1, 0);
      uint32_t len = 0;
      // Dropped by its explicit number: the keys after it keep theirs.
      ASSERT_EQ(rm::Call(rm::opDropIndex, f.pb, drop.data(), &len, nullptr, 255, static_cast<int8_t>(1 + 128)), 0);
    }
    QFile plain(stamdat + QStringLiteral("/zeitarten.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("plain master data stay where they are");
    plain.close();
    Transaction(rm::opReset);
  }

  QTemporaryDir settings;
  QTemporaryDir files;
  QTemporaryDir aside;
  QString stamdat;
};

}  // namespace

// Every file copied with every record and key (the command checks each key walk against the
// local file); the local files untouched; after they are moved out of the folder the program's
// names reach the copies on the server, which read as the local files did.
TEST_F(RecordManagerFolderCopy, CopiesEveryFileWithItsRecordsAndKeys) {
  MakeLocalFiles();
  const QMap<QString, QByteArray> before = Contents(stamdat);
  ASSERT_TRUE(ToServer());

  const rm::FolderCopy copy = rm::CopyFolderToServer(stamdat);
  ASSERT_TRUE(copy.ok) << copy.report.join('\n').toStdString();
  ASSERT_EQ(copy.copied.size(), 4) << copy.copied.join('\n').toStdString();
  const QString copied = copy.copied.join('\n');
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("objekte.dat")) + QStringLiteral(" (4 Sätze)")));
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("objekte.dat.idx")) + QStringLiteral(" (3 Sätze)")));
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("bemerk.dat")) + QStringLiteral(" (5 Sätze)")));
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("KALK/Arbeitsplatz.dat")) + QStringLiteral(" (300 Sätze)")));
  EXPECT_EQ(Contents(stamdat), before);
  EXPECT_EQ(platform::tRegistry::StorageFile(), settings.filePath("registry.txt"));

  // The local files go aside, as the README tells; the program's names now reach the server.
  for (const char* name : {"objekte.dat", "objekte.dat.idx", "bemerk.dat", "KALK/Arbeitsplatz.dat"}) {
    for (const char* companion : {"", "-wal", "-shm", ".rmlock"}) {
      const QString from = QString::fromStdString(File(name)) + QLatin1String(companion);
      if (QFile::exists(from)) {
        ASSERT_TRUE(QFile::rename(from, aside.filePath(QString::fromLatin1(name).replace('/', '_') +
                                                       QLatin1String(companion))));
      }
    }
  }
  Transaction(rm::opReset);
  Block objects, index, remarks, centres;
  ASSERT_EQ(objects.Open(File("objekte.dat")), 0);
  EXPECT_EQ(WalkIds(objects, 0, 2), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(WalkIds(objects, 1, 2), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(WalkIds(objects, 2, 2), (std::vector<int32_t>{1, 2}));
  objects.SetKey<int32_t>(2);
  ASSERT_EQ(objects.Op(rm::opGetEqual, 3), 0);
  EXPECT_EQ(IdAt(objects, 10), 2);
  objects.SetKey<int32_t>(2);
  ASSERT_EQ(objects.Op(rm::opGetEqual, 0, 200000), 0);
  ASSERT_EQ(objects.len, 100000u);
  EXPECT_EQ(objects.data[99999], static_cast<uint8_t>(99999 * 7));
  EXPECT_EQ(objects.RecordCount(), 4u);

  ASSERT_EQ(index.Open(File("objekte.dat.idx")), 0);
  EXPECT_EQ(WalkIds(index, 10, 0), (std::vector<int32_t>{2, 1}));  // Alpha, Beta
  ASSERT_EQ(remarks.Open(File("bemerk.dat")), 0);
  EXPECT_EQ(WalkIds(remarks, 1, 0), (std::vector<int32_t>{1, 3, 5, 2, 4}));  // PAUSE x3 in insertion order
  ASSERT_EQ(centres.Open(File("KALK/Arbeitsplatz.dat")), 0);
  const std::vector<int32_t> byCode = WalkIds(centres, 2, 0);
  ASSERT_EQ(byCode.size(), 300u);
  EXPECT_EQ(byCode.front(), 300);
  centres.SetKey<int32_t>(5);
  EXPECT_EQ(centres.Op(rm::opGetEqual, 1), rm::stInvalidKeyNumber);  // the dropped key stays dropped
  // The copies take writes under their keys' rules.
  std::vector<uint8_t> again(40, 0);
  Put(again, 0, int32_t{1});
  EXPECT_EQ(remarks.Insert(again), rm::stDuplicateKey);
}

// A file on the server already: nothing is copied (not even the files that are not there yet),
// and the message names the file. A folder not set to a server is refused naming it.
TEST_F(RecordManagerFolderCopy, RefusesToOverwriteAFileOnTheServer) {
  // bemerk.dat exists on the server; then the folder holds local files, made while it was local.
  ASSERT_TRUE(ToServer());
  ASSERT_EQ(Create(File("bemerk.dat"), FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  ToLocal();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(File("bemerk.dat"))));  // its marker
  MakeLocalFiles();
  ASSERT_TRUE(ToServer());
  const QMap<QString, QByteArray> before = Contents(stamdat);

  const rm::FolderCopy copy = rm::CopyFolderToServer(stamdat);
  EXPECT_FALSE(copy.ok);
  EXPECT_TRUE(copy.copied.isEmpty());
  ASSERT_EQ(copy.report.size(), 1) << copy.report.join('\n').toStdString();
  EXPECT_TRUE(copy.report[0].contains(QString::fromStdString(File("bemerk.dat")) +
                                      QStringLiteral(": die Datei existiert schon auf dem Server")));
  EXPECT_EQ(Contents(stamdat), before);
  // objekte.dat was not copied: its name on the server is free.
  ASSERT_TRUE(QFile::rename(QString::fromStdString(File("objekte.dat")), aside.filePath("objekte.dat")));
  EXPECT_FALSE(rm::IsRecordManagerFile(File("objekte.dat")));
  ToLocal();

  const rm::FolderCopy local = rm::CopyFolderToServer(files.filePath("nowhere"));
  EXPECT_FALSE(local.ok);
  const rm::FolderCopy unset = rm::CopyFolderToServer(aside.path());
  EXPECT_FALSE(unset.ok);
  ASSERT_EQ(unset.report.size(), 1);
  EXPECT_TRUE(unset.report[0].contains(QStringLiteral("\"%1\" ist keinem Datenbankserver zugeordnet").arg(aside.path())));
  EXPECT_TRUE(unset.report[0].contains(QStringLiteral("--connection")));
}

// A local copy of the folder (made on a local disk, set to no server) goes onto the server that
// --connection names, each file under its name below the copy; the folder set to that server
// then reads it there.
TEST_F(RecordManagerFolderCopy, CopiesALocalCopyToTheServerItNames) {
  MakeLocalFiles();
  const QMap<QString, QByteArray> before = Contents(files.path());
  const rm::FolderCopy copy = rm::CopyFolderToServer(files.path(), TestServerConnection());
  ASSERT_TRUE(copy.ok) << copy.report.join('\n').toStdString();
  EXPECT_EQ(copy.copied.size(), 4) << copy.copied.join('\n').toStdString();
  EXPECT_EQ(Contents(files.path()), before);  // the local copy stays as it was
  // The copy's files move aside; the same folder, now set to the server, reads them there.
  for (const char* name : {"objekte.dat", "objekte.dat.idx", "bemerk.dat", "KALK/Arbeitsplatz.dat"}) {
    for (const char* companion : {"", "-wal", "-shm", ".rmlock"}) {
      const QString from = QString::fromStdString(File(name)) + QLatin1String(companion);
      if (QFile::exists(from)) {
        ASSERT_TRUE(QFile::rename(from, aside.filePath(QString::fromLatin1(name).replace('/', '_') +
                                                       QLatin1String(companion))));
      }
    }
  }
  ASSERT_TRUE(ToServer());
  Transaction(rm::opReset);
  Block remarks;
  ASSERT_EQ(remarks.Open(File("bemerk.dat")), 0);
  EXPECT_EQ(WalkIds(remarks, 0, 0), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  Block centres;
  ASSERT_EQ(centres.Open(File("KALK/Arbeitsplatz.dat")), 0);
  EXPECT_EQ(WalkIds(centres, 0, 0).size(), 300u);
}

// The server stops while the second of three files is copied (its session is frozen at its first
// statement on that file, so the copy gives up after the wait bound; then the server is shut
// down): that file leaves nothing on the server (each file is copied in one transaction:
// definition, keys, records), so the same run again after the restart copies it and the third,
// keeps the first (checked against its local file) and checks all three.
TEST_F(RecordManagerFolderCopy, ARunStoppedHalfwayIsSimplyRunAgain) {
  QTemporaryDir serverData;
  const QString script = QStringLiteral(TALU_SOURCE_DIR "/tools/pgtestserver.sh");
  auto run = [&](const char* command) {
    return std::system(QStringLiteral("bash '%1' %2 '%3' >/dev/null 2>&1")
                           .arg(script, QLatin1String(command), serverData.path())
                           .toUtf8()
                           .constData()) == 0;
  };
  ASSERT_TRUE(run("start"));
  struct Stop {
    std::function<void()> f;
    ~Stop() { f(); }
  } stop{[&] {
    rm::SetServerWaitBound({});
    run("stop");
  }};
  const QString connection =
      QStringLiteral("host='%1/socket' port=5432 dbname=talu_test user=postgres").arg(serverData.path());
  // b.dat large enough that its copy is still under way when its session is frozen.
  const int32_t counts[] = {10, 30000, 10};
  const char* names[] = {"a.dat", "b.dat", "c.dat"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Create(File(names[i]), FileDef(8, 0, 1, {{1, 4, rm::kfExtendedType, rm::ktInteger}})), 0);
    Block f;
    ASSERT_EQ(f.Open(File(names[i])), 0);
    ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
    for (int32_t id = 0; id < counts[i]; ++id) {
      std::vector<uint8_t> r(8, 0);
      Put(r, 0, id);
      Put(r, 4, id * 3);
      ASSERT_EQ(f.Insert(r), 0);
    }
    ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  }
  Transaction(rm::opReset);
  QString why;
  ASSERT_TRUE(rm::SetServerFolder(files.path(), connection, &why)) << why.toStdString();

  rm::SetServerWaitBound(std::chrono::milliseconds(3000));
  std::atomic<pid_t> frozen{0};
  // The engine's session is frozen at its first statement on b.dat (its schema's name is in it).
  std::thread watch([&] {
    PGconn* c = PQconnectdb(connection.toUtf8().constData());
    const std::string engine = "SELECT pid FROM pg_stat_activity WHERE application_name = 'talu/" +
                               std::to_string(::getpid()) + "' AND strpos(query, 'b.dat') > 0";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    pid_t pid = 0;
    while (pid <= 0 && std::chrono::steady_clock::now() < until) {
      pid = static_cast<pid_t>(std::atoi(QueryValue(c, engine).c_str()));
      if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (pid > 0 && ::kill(pid, SIGSTOP) == 0) frozen = pid;
    PQfinish(c);
  });
  const rm::FolderCopy first = rm::CopyFolderToServer(stamdat);
  watch.join();
  ASSERT_GT(frozen, 0);
  ::kill(frozen, SIGCONT);
  EXPECT_FALSE(first.ok);
  ASSERT_EQ(first.copied.size(), 1) << first.copied.join('\n').toStdString();
  EXPECT_TRUE(first.report.join('\n').contains(QString::fromStdString(File("b.dat")))) << first.report.join('\n').toStdString();
  ASSERT_TRUE(run("kill"));
  ASSERT_TRUE(run("resume"));
  rm::SetServerWaitBound({});
  PGconn* c = PQconnectdb(connection.toUtf8().constData());
  EXPECT_EQ(QueryValue(c, "SELECT count(*) FROM pg_class WHERE relname = 'rm_file'"), "1");  // nothing of b.dat
  PQfinish(c);
  Transaction(rm::opStop);  // as a new run of the command starts
  const rm::FolderCopy again = rm::CopyFolderToServer(stamdat);
  ASSERT_TRUE(again.ok) << again.report.join('\n').toStdString();
  const QString copied = again.copied.join('\n');
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("a.dat")) + QStringLiteral(" (schon auf dem Server, geprüft)")))
      << copied.toStdString();
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("b.dat")) + QStringLiteral(" (30000 Sätze)"))) << copied.toStdString();
  EXPECT_TRUE(copied.contains(QString::fromStdString(File("c.dat")) + QStringLiteral(" (10 Sätze)"))) << copied.toStdString();
  Transaction(rm::opReset);
}

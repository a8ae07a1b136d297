// The record manager shared by several processes: each case runs the other side in a child
// process of the test helper `rmchild` on the same file.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "common/testsupport.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/registry.h"
#include "rmengines.h"
#include "rmtesthelpers.h"

using namespace rmtest;
namespace rm = platform::recordmanager;

namespace {

using Clock = std::chrono::steady_clock;

// One run of the helper; killed with SIGKILL if still running at the end of the test. What the
// child writes to its error output (a sanitizer build reports its faults and leaks there) fails
// the test when it holds a sanitizer report, and is shown when the test failed otherwise.
class Child {
 public:
  Child(const QTemporaryDir& dir, const QStringList& args) : args_(args.join(' ')) {
    static int serial = 0;
    // The child starts with this process's settings (which name the server, if any).
    const QString registry = dir.filePath(QStringLiteral("registry-child%1.txt").arg(++serial));
    QFile::copy(dir.filePath(QStringLiteral("registry.txt")), registry);
    p_.setProgram(QStringLiteral(TALU_RMCHILD));
    p_.setArguments(QStringList{registry} + args);
    p_.start();
  }
  ~Child() {
    if (p_.state() != QProcess::NotRunning) Kill();
    const QByteArray errors = p_.readAllStandardError();
    if (errors.contains("Sanitizer") || errors.contains("runtime error:"))
      ADD_FAILURE() << "rmchild " << args_.toStdString() << " reported:\n" << errors.constData();
    else if (!errors.isEmpty() && ::testing::Test::HasFailure())
      std::cerr << "rmchild " << args_.toStdString() << " wrote:\n" << errors.constData() << std::endl;
  }
  // Waits until the child has printed `line` (a whole line).
  bool WaitFor(const QByteArray& line, int ms = testsupport::kChildWaitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      if (out_.split('\n').contains(line)) return true;
      if (p_.state() == QProcess::NotRunning && !p_.bytesAvailable()) return false;
      p_.waitForReadyRead(50);
      out_ += p_.readAllStandardOutput();
    }
    return false;
  }
  // Waits for the end; gives the exit code (-1: did not end or crashed).
  int Finish(int ms = testsupport::kChildWaitMs) {
    if (!p_.waitForFinished(ms)) return -1;
    out_ += p_.readAllStandardOutput();
    return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
  }
  // Kills the child; returns when its locks are gone (on a server: when its session ended).
  void Kill() {
    const qint64 pid = p_.processId();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    p_.waitForFinished(testsupport::kChildWaitMs);
    WaitUntilServerSessionEnds(pid);
  }
  qint64 Pid() const { return p_.processId(); }
  QByteArray Output() const { return out_.trimmed(); }
  // The last line printed.
  QByteArray LastLine() const { return out_.trimmed().split('\n').last(); }

 private:
  QString args_;
  QProcess p_;
  QByteArray out_;
};

class RecordManagerProcesses : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::tRegistry::SetStorageFile(dir.filePath("registry.txt"));
    Transaction(rm::opReset);
    if (GetParam() == EngineKind::Server && !PointTemporaryFolderAtTestServer()) GTEST_SKIP() << kNoTestServer;
  }
  void TearDown() override { Transaction(rm::opReset); }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  QString QPath(const char* name) const { return dir.filePath(name); }

  // 8-byte records: id, second value; key 0 is the id.
  std::string MakeFile(const char* name) {
    const std::string file = Path(name);
    EXPECT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), 0);
    return file;
  }

  QTemporaryDir dir;
};

std::vector<uint8_t> Rec(int32_t id, int32_t second) {
  std::vector<uint8_t> r(8);
  std::memcpy(r.data(), &id, 4);
  std::memcpy(r.data() + 4, &second, 4);
  return r;
}

std::vector<int32_t> Walk(Block& f, int8_t keyNo) {
  std::vector<int32_t> ids;
  int16_t s = f.Op(rm::opGetFirst, keyNo);
  while (s == 0) {
    int32_t id;
    std::memcpy(&id, f.data.data(), 4);
    ids.push_back(id);
    s = f.Op(rm::opGetNext, keyNo);
  }
  EXPECT_EQ(s, rm::stEndOfFile);
  return ids;
}

int16_t LockedGetDirect(Block& f, uint32_t pos, uint16_t bias) {
  std::memcpy(f.data.data(), &pos, 4);
  f.len = 8192;
  return rm::Call(rm::opGetDirect + bias, f.pb, f.data.data(), &f.len, f.key, 255, 0);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, RecordManagerProcesses, testing::Values(EngineKind::Sqlite, EngineKind::Server),
                         EngineName);

// An index another process creates while this one has the file open is kept up here: the
// record inserted afterwards is in it, for this process and for a fresh one.
TEST_P(RecordManagerProcesses, IndexCreatedByAnotherProcessIsMaintainedHere) {
  const std::string file = MakeFile("index.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(a.Insert(Rec(1, 50)), 0);
  EXPECT_EQ(a.Op(rm::opGetFirst, 5), rm::stInvalidKeyNumber);

  Child b(dir, {"createindex", QString::fromStdString(file), "5"});
  ASSERT_EQ(b.Finish(), 0) << b.Output().constData();
  EXPECT_EQ(b.Output(), "0");

  ASSERT_EQ(a.Insert(Rec(2, 10)), 0);
  EXPECT_EQ(Walk(a, 5), (std::vector<int32_t>{2, 1}));
  a.SetKey<int32_t>(10);
  EXPECT_EQ(a.Op(rm::opGetEqual, 5), 0);

  Child fresh(dir, {"walk", QString::fromStdString(file), "5"});
  ASSERT_EQ(fresh.Finish(), 0);
  EXPECT_EQ(fresh.Output(), "2 1 end 9");
}

// Record locks held by a live process refuse locking reads and writes here with 84; they end
// when that process is killed. A wait lock waits for the holder.
TEST_P(RecordManagerProcesses, LocksOfAnotherProcessRefuseUntilItDies) {
  const std::string file = MakeFile("locks.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  uint32_t pos[4] = {};
  for (int32_t id = 1; id <= 3; ++id) {
    ASSERT_EQ(a.Insert(Rec(id, id)), 0);
    pos[id] = a.Position();
  }
  struct Case {
    const char* name;
    uint16_t op;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"single-record no-wait lock", rm::opGetDirect + rm::kSingleNoWaitLock, {2}},
      {"multi-record no-wait locks", rm::opGetDirect + rm::kMultiNoWaitLock, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList args{"lock", QString::fromStdString(file), QString::number(c.op)};
    for (int32_t id : c.ids) args << QString::number(pos[id]);
    Child b(dir, args);
    ASSERT_TRUE(b.WaitFor("locked")) << b.Output().constData();
    for (int32_t id : c.ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(LockedGetDirect(a, pos[id], rm::kSingleNoWaitLock), rm::stRecordLocked);
      EXPECT_EQ(LockedGetDirect(a, pos[id], rm::kMultiNoWaitLock), rm::stRecordLocked);
      a.SetKey<int32_t>(id);
      EXPECT_EQ(a.Op(rm::opGetEqual + rm::kSingleNoWaitLock, 0), rm::stRecordLocked);
      ASSERT_EQ(a.GetDirect(pos[id], 0), 0);  // reading without a lock is fine
      EXPECT_EQ(a.Update(Rec(id, 100)), rm::stRecordLocked);
      EXPECT_EQ(a.Delete(), rm::stRecordLocked);
    }
    ASSERT_EQ(a.GetDirect(pos[1], 0), 0);  // other records are free
    EXPECT_EQ(a.Update(Rec(1, 100)), 0);
    b.Kill();
    for (int32_t id : c.ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(LockedGetDirect(a, pos[id], rm::kSingleNoWaitLock), 0);
      EXPECT_EQ(a.Update(Rec(id, 200)), 0);  // writing releases this lock again
    }
  }
  // A wait lock waits until the holder is gone.
  Child b(dir, {"lock", QString::fromStdString(file), QString::number(rm::opGetDirect + rm::kSingleNoWaitLock),
                QString::number(pos[2])});
  ASSERT_TRUE(b.WaitFor("locked"));
  const pid_t pid = static_cast<pid_t>(b.Pid());
  // The flag is set before the kill: a lock got after the holder's end always sees it.
  std::atomic<bool> killing{false};
  const auto start = Clock::now();
  std::thread killer([pid, &killing] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    killing = true;
    ::kill(pid, SIGKILL);
  });
  EXPECT_EQ(LockedGetDirect(a, pos[2], rm::kSingleWaitLock), 0);
  EXPECT_TRUE(killing);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  killer.join();
  // Records written in a transaction stay locked for others until its end.
  ASSERT_EQ(Transaction(rm::opBeginTransaction + rm::kConcurrentTransaction + rm::kSingleNoWaitLock), 0);
  ASSERT_EQ(a.GetDirect(pos[3], 0), 0);
  ASSERT_EQ(a.Update(Rec(3, 300)), 0);
  {
    Child c(dir, {"lock", QString::fromStdString(file), QString::number(rm::opGetDirect + rm::kSingleNoWaitLock),
                  QString::number(pos[3])});
    EXPECT_EQ(c.Finish(), 1);
    EXPECT_EQ(c.Output(), "lock 84");
  }
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  Child d(dir, {"lock", QString::fromStdString(file), QString::number(rm::opGetDirect + rm::kSingleNoWaitLock),
                QString::number(pos[3])});
  EXPECT_TRUE(d.WaitFor("locked"));
}

// Two processes inserting at once, each record a transaction of its own: every insert waits
// its turn and succeeds. Only a transaction held open past the wait refuses a write (85).
TEST_P(RecordManagerProcesses, ShortWritesOfTwoProcessesAllSucceed) {
  const std::string file = MakeFile("inserts.dat");
  const QString go = QPath("go");
  Child one(dir, {"insert", QString::fromStdString(file), "1", "3000", go});
  Child two(dir, {"insert", QString::fromStdString(file), "100001", "3000", go});
  ASSERT_TRUE(one.WaitFor("ready"));
  ASSERT_TRUE(two.WaitFor("ready"));
  QFile(go).open(QIODevice::WriteOnly);
  EXPECT_EQ(one.Finish(), 0) << one.Output().constData();
  EXPECT_EQ(two.Finish(), 0) << two.Output().constData();
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  EXPECT_EQ(a.RecordCount(), 6000u);
  const auto ids = Walk(a, 0);
  ASSERT_EQ(ids.size(), 6000u);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids[2999], 3000);
  EXPECT_EQ(ids[3000], 100001);
  EXPECT_EQ(ids.back(), 103000);

  Child holder(dir, {"hold", QString::fromStdString(file)});
  ASSERT_TRUE(holder.WaitFor("holding")) << holder.Output().constData() << " exit " << holder.Finish();
  const auto start = Clock::now();
  EXPECT_EQ(a.Insert(Rec(5000, 0)), rm::stFileLocked);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900));
  EXPECT_EQ(Walk(a, 0).size(), 6000u);  // readers do not wait for the writer
  holder.Kill();
  EXPECT_EQ(a.Insert(Rec(5000, 0)), 0);
  a.SetKey<int32_t>(900000);
  EXPECT_EQ(a.Op(rm::opGetEqual, 0), rm::stKeyNotFound);  // the dead transaction left nothing
}

// Two processes creating the same missing file at once: one creates it, the other is told it
// exists; the file is whole and no temporary file is left.
TEST_P(RecordManagerProcesses, TwoCreatorsMakeOneFile) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const QString name = QPath("new.dat") + QString::number(round);
    const QString go = QPath("go") + QString::number(round);
    Child one(dir, {"create", name, go});
    Child two(dir, {"create", name, go});
    ASSERT_TRUE(one.WaitFor("ready"));
    ASSERT_TRUE(two.WaitFor("ready"));
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_EQ(one.Finish(), 0);
    ASSERT_EQ(two.Finish(), 0);
    QList<QByteArray> statuses{one.LastLine(), two.LastLine()};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (QList<QByteArray>{"0", "59"}));
    EXPECT_TRUE(rm::IsRecordManagerFile(name.toStdString()));
    Block f;
    ASSERT_EQ(f.Open(name.toStdString()), 0);
    ASSERT_EQ(f.Insert(Rec(1, 1)), 0);
    EXPECT_EQ(f.RecordCount(), 1u);
    ASSERT_EQ(f.Close(), 0);
  }
  EXPECT_TRUE(QDir(dir.path()).entryList({"*rmtmp*"}).isEmpty());
}

// A file open in another process is neither replaced by a create over it nor opened
// exclusively here.
TEST_P(RecordManagerProcesses, CreateDoesNotReplaceAFileOpenElsewhere) {
  const std::string file = MakeFile("busy.dat");
  {
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    ASSERT_EQ(a.Insert(Rec(1, 1)), 0);
    ASSERT_EQ(a.Close(), 0);
  }
  Child b(dir, {"lock", QString::fromStdString(file), QString::number(rm::opGetDirect + rm::kSingleNoWaitLock), "1"});
  ASSERT_TRUE(b.WaitFor("locked"));
  EXPECT_EQ(Create(file, FileDef(8, 0, 1, {{1, 4, rm::kfBinary}})), rm::stFileLocked);
  Block ex;
  EXPECT_EQ(ex.Open(file, rm::kOpenExclusive), rm::stFileLocked);  // nor opened exclusively
  b.Kill();
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  EXPECT_EQ(a.RecordCount(), 1u);
}

// A walk in key order sees what another process wrote ahead of it meanwhile, and no longer
// what it deleted.
TEST_P(RecordManagerProcesses, WalkSeesWritesOfAnotherProcessOnTheWay) {
  const std::string file = MakeFile("walk.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  for (int32_t id : {10, 20, 30, 40}) ASSERT_EQ(a.Insert(Rec(id, 0)), 0);
  auto idOf = [&a] {
    int32_t id;
    std::memcpy(&id, a.data.data(), 4);
    return id;
  };
  ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  ASSERT_EQ(idOf(), 20);
  const QString go = QPath("go");
  QFile(go).open(QIODevice::WriteOnly);
  Child b(dir, {"insert", QString::fromStdString(file), "25", "1", go});
  ASSERT_EQ(b.Finish(), 0);
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(idOf(), 25);
  // Deleted by another process while this walk stands before it.
  Child d(dir, {"delete", QString::fromStdString(file), "30"});
  ASSERT_EQ(d.Finish(), 0) << d.Output().constData();
  ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
  EXPECT_EQ(idOf(), 40);
  EXPECT_EQ(a.Op(rm::opGetNext, 0), rm::stEndOfFile);
}

// A long walk, whose next batches are read ahead, sees what another process wrote far ahead of
// it meanwhile, and no longer what it deleted there.
TEST_P(RecordManagerProcesses, LongWalkSeesWritesOfAnotherProcessFarAhead) {
  const std::string file = MakeFile("longwalk.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(Transaction(rm::opBeginTransaction), 0);
  for (int32_t id = 0; id < 8000; id += 2) ASSERT_EQ(a.Insert(Rec(id, 0)), 0);
  ASSERT_EQ(Transaction(rm::opEndTransaction), 0);
  std::vector<int32_t> ids;
  auto take = [&] {
    int32_t id;
    std::memcpy(&id, a.data.data(), 4);
    ids.push_back(id);
  };
  int16_t s = a.Op(rm::opGetFirst, 0);
  for (; s == 0 && ids.size() < 1500; s = a.Op(rm::opGetNext, 0)) take();
  ASSERT_EQ(s, 0);
  const QString go = QPath("go");
  QFile(go).open(QIODevice::WriteOnly);
  Child b(dir, {"insert", QString::fromStdString(file), "6001", "1", go});
  ASSERT_EQ(b.Finish(), 0);
  Child d(dir, {"delete", QString::fromStdString(file), "6002"});
  ASSERT_EQ(d.Finish(), 0) << d.Output().constData();
  for (; s == 0; s = a.Op(rm::opGetNext, 0)) take();
  EXPECT_EQ(s, rm::stEndOfFile);
  std::vector<int32_t> expected;
  for (int32_t id = 0; id < 8000; id += 2) {
    if (id == 6002) expected.push_back(6001);
    else expected.push_back(id);
  }
  EXPECT_EQ(ids, expected);
}

// Locks held here are seen by other processes and end with close and reset.
TEST_P(RecordManagerProcesses, LocksHeldHereEndWithCloseAndReset) {
  const std::string file = MakeFile("mine.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(a.Insert(Rec(1, 1)), 0);
  const uint32_t pos = a.Position();
  const QStringList lockArgs{"lock", QString::fromStdString(file),
                             QString::number(rm::opGetDirect + rm::kSingleNoWaitLock), QString::number(pos)};
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    if (reset) {
      ASSERT_EQ(a.Open(file), 0);
    }
    ASSERT_EQ(LockedGetDirect(a, pos, rm::kMultiNoWaitLock), 0);
    {
      Child refused(dir, lockArgs);
      EXPECT_EQ(refused.Finish(), 1);
      EXPECT_EQ(refused.Output(), "lock 84");
    }
    ASSERT_EQ(reset ? Transaction(rm::opReset) : a.Close(), 0);
    Child taken(dir, lockArgs);
    EXPECT_TRUE(taken.WaitFor("locked"));
  }
}

// Two processes each add 1 to a counter 400 times: read with a lock bias, write back. The lock
// is taken before the record is read, so no increment is lost, whichever operation reads it.
TEST_P(RecordManagerProcesses, LockedIncrementsOfTwoProcessesAreNeverLost) {
  const std::string file = MakeFile("counter.dat");
  {
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    ASSERT_EQ(a.Insert(Rec(0, 0)), 0);
    ASSERT_EQ(a.Insert(Rec(1, 0)), 0);
  }
  const struct {
    const char* name;
    uint16_t op;
  } cases[] = {
      {"get equal, single no-wait", rm::opGetEqual + rm::kSingleNoWaitLock},
      {"get equal, multiple no-wait", rm::opGetEqual + rm::kMultiNoWaitLock},
      {"get next, single wait", rm::opGetNext + rm::kSingleWaitLock},
      {"get greater or equal, multiple wait", rm::opGetGreaterOrEqual + rm::kMultiWaitLock},
      {"get first, single no-wait", rm::opGetFirst + rm::kSingleNoWaitLock},
      {"step first, multiple no-wait", rm::opStepFirst + rm::kMultiNoWaitLock},
  };
  int32_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString go = QPath(c.name);
    const QStringList args{"count", QString::fromStdString(file), QString::number(c.op), "400", go};
    Child one(dir, args);
    Child two(dir, args);
    ASSERT_TRUE(one.WaitFor("ready"));
    ASSERT_TRUE(two.WaitFor("ready"));
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_EQ(one.Finish(60000), 0) << one.Output().constData();
    EXPECT_EQ(two.Finish(60000), 0) << two.Output().constData();
    expected += 800;
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    int32_t sum = 0;
    for (int16_t s = a.Op(rm::opStepFirst, 0); s == 0; s = a.Op(rm::opStepNext, 0)) {
      int32_t counter;
      std::memcpy(&counter, a.data.data() + 4, 4);
      sum += counter;
    }
    EXPECT_EQ(sum, expected);
  }
}

// A get with a wait bias that waits for another process's lock gives the record as that process
// left it, not the one this walk had read ahead before the wait.
TEST_P(RecordManagerProcesses, LockedGetAfterAWaitGivesTheRecordChangedMeanwhile) {
  const std::string file = MakeFile("changed.dat");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  std::vector<uint32_t> positions;
  for (int32_t id = 0; id < 200; ++id) {
    ASSERT_EQ(a.Insert(Rec(id, 7)), 0);
    positions.push_back(a.Position());
  }
  const struct {
    const char* name;
    uint16_t op;
  } cases[] = {
      {"get next", rm::opGetNext + rm::kSingleWaitLock},
      {"get next, multiple", rm::opGetNext + rm::kMultiWaitLock},
      {"get equal", rm::opGetEqual + rm::kSingleWaitLock},
      {"step next", rm::opStepNext + rm::kMultiWaitLock},
  };
  int32_t target = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Transaction(rm::opReset), 0);
    ASSERT_EQ(a.Open(file), 0);
    // The walk stands before the target (in key and in physical order) and has read the rows
    // after it.
    ASSERT_EQ(a.Op(rm::opGetFirst, 0), 0);
    for (int32_t id = 1; id < target; ++id) ASSERT_EQ(a.Op(rm::opGetNext, 0), 0);
    const QString go = QPath(c.name);
    Child b(dir, {"lockupdate", QString::fromStdString(file), QString::number(positions[target]),
                  QString::number(1000 + target), go});
    ASSERT_TRUE(b.WaitFor("locked")) << b.Output().constData();
    QFile(go).open(QIODevice::WriteOnly);
    a.SetKey<int32_t>(target);
    ASSERT_EQ(a.Op(c.op, 0), 0);
    EXPECT_EQ(b.Finish(), 0) << b.Output().constData();
    int32_t id, second;
    std::memcpy(&id, a.data.data(), 4);
    std::memcpy(&second, a.data.data() + 4, 4);
    EXPECT_EQ(id, target);
    EXPECT_EQ(second, 1000 + target);
    target += 10;
  }
}

// Two processes write 1,000 times each into their own 4 bytes of one record with update chunk.
// The chunk goes into the record as it is while its lock is held, so neither puts back the
// other's bytes from an older copy: each reads its own value back after every write, and both
// last values stand at the end.
TEST_P(RecordManagerProcesses, ChunkUpdatesOfTwoProcessesIntoOneRecordLoseNothing) {
  const std::string file = Path("chunks.dat");
  ASSERT_EQ(Create(file, FileDef(16, 0, 1, {{1, 4, rm::kfBinary}})), 0);
  uint32_t pos = 0;
  {
    Block a;
    ASSERT_EQ(a.Open(file), 0);
    std::vector<uint8_t> rec(16, 0);
    rec[0] = 1;
    ASSERT_EQ(a.Insert(rec), 0);
    pos = a.Position();
  }
  const QString go = QPath("go");
  Child one(dir, {"chunk", QString::fromStdString(file), QString::number(pos), "4", "1000", go});
  Child two(dir, {"chunk", QString::fromStdString(file), QString::number(pos), "8", "1000", go});
  ASSERT_TRUE(one.WaitFor("ready")) << one.Output().constData();
  ASSERT_TRUE(two.WaitFor("ready")) << two.Output().constData();
  QFile(go).open(QIODevice::WriteOnly);
  EXPECT_EQ(one.Finish(120000), 0) << one.Output().constData();
  EXPECT_EQ(two.Finish(120000), 0) << two.Output().constData();
  EXPECT_EQ(one.LastLine(), "lost 0");
  EXPECT_EQ(two.LastLine(), "lost 0");
  Block a;
  ASSERT_EQ(a.Open(file), 0);
  ASSERT_EQ(a.GetDirect(pos, 0), 0);
  ASSERT_EQ(a.len, 16u);
  int32_t values[4];
  std::memcpy(values, a.data.data(), 16);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 1000);
  EXPECT_EQ(values[2], 1000);
  EXPECT_EQ(values[3], 0);
}

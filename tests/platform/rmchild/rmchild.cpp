// Another process on a record-manager file, for the tests: runs one command given on its
// command line and tells how it went on standard output and by its exit code.
//   rmchild <registry file> createindex <file> <key number>   creates a supplemental key on
//                                                               the 4 bytes at offset 4
//   rmchild <registry file> walk <file> <key number>           prints the ids in that key's order
//   rmchild <registry file> lock <file> <op> <pos>...          locks records with get direct
//                                                               and op, prints "locked", waits
//   rmchild <registry file> hold <file>                        inserts id 900000 in a transaction
//                                                               left open, prints "holding", waits
//   rmchild <registry file> open <file>...                     opens every file named, prints
//                                                               "open" or the first failure's
//                                                               status, waits
//   rmchild <registry file> test <connection>                  "Verbindung testen": connects
//                                                               once, prints 0 or the message
//   rmchild <registry file> insert <file> <first id> <count> <go file>
//                                                               waits for the go file, inserts
//                                                               without a transaction
//   rmchild <registry file> delete <file> <id>                 deletes the record of that id
//   rmchild <registry file> create <file> <go file>            waits for the go file, creates
//                                                               with -1, prints the status
//   rmchild <registry file> count <file> <op> <times> <go file>
//                                                               waits for the go file, then
//                                                               `times` times: op (a get or step
//                                                               with a lock bias; get next goes
//                                                               on from id 0), second value + 1,
//                                                               update; 84 and 85 are retried
//   rmchild <registry file> lockupdate <file> <pos> <value> <go file>
//                                                               locks the record at pos (get
//                                                               direct, wait bias), prints
//                                                               "locked", waits for the go file,
//                                                               200 ms, sets its second value
//   rmchild <registry file> chunk <file> <pos> <offset> <times> <go file>
//                                                               goes to the record at pos, waits
//                                                               for the go file, then writes 1 to
//                                                               `times` into its 4 bytes at offset
//                                                               with update chunk (84 and 85 are
//                                                               retried), reading them back after
//                                                               each write; prints "lost <n>", the
//                                                               reads that did not give the value
//                                                               just written
//   rmchild <registry file> regwrite <prefix> <count> <go file>
//                                                               waits for the go file, then writes
//                                                               the integers <prefix>1 .. <prefix>
//                                                               <count> (value = number) into the
//                                                               registry key \Test, one open and
//                                                               write each; prints "done <n>", the
//                                                               writes that failed
//   rmchild <settings file> iniwrite <prefix> <count> <go file>
//                                                               as regwrite, into the settings
//                                                               file (section Test, one object
//                                                               and write each)
//   rmchild <file> lockloop <times> <hold ms> <wait ms> <go file>
//                                                               waits for the go file, then
//                                                               `times` times takes the file's
//                                                               lock (waiting up to <wait ms>),
//                                                               holds it <hold ms> and lets go;
//                                                               prints "done <n>", the locks
//                                                               not taken
// Records are 8 bytes: id (int32) and a second int32; key 0 is the id (chunk: any length).
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/filelock.h"
#include "platform/inifile.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"

namespace rm = platform::recordmanager;

namespace {

struct File {
  alignas(8) uint8_t pb[128] = {};
  uint8_t key[256] = {};
  uint8_t data[64] = {};
  uint32_t len = 0;

  int16_t Open(const std::string& name) {
    std::string n = name;
    len = 0;
    return rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0);
  }
  int16_t Op(uint16_t op, int8_t keyNum) {
    len = sizeof data;
    return rm::Call(op, pb, data, &len, key, 255, keyNum);
  }
  int16_t Insert(int32_t id) {
    std::memset(data, 0, sizeof data);
    std::memcpy(data, &id, 4);
    std::memcpy(data + 4, &id, 4);
    len = 8;
    return rm::Call(rm::opInsert, pb, data, &len, key, 255, 0);
  }
};

[[noreturn]] void WaitForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Every line goes out at once: a process ended by a sanitizer's report (which skips the
  // flushing of standard output) still shows what it got to.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (argc < 4) return 100;
  // These processes show what two processes see of each other's work, not the wait bound (the
  // connection tests check that in the test program). They run beside the other test programs on
  // one test server, where on a loaded machine a new session can take longer than the default
  // bound to start: they wait longer, so that a slow start is not taken for a dead server.
  rm::SetServerWaitBound(std::chrono::seconds(120));
  platform::tRegistry::SetStorageFile(QString::fromLocal8Bit(argv[1]));
  const std::string cmd = argv[2];
  const std::string name = argv[3];
  File f;
  if (cmd == "regwrite" && argc >= 6) {
    const int count = std::atoi(argv[4]);
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[5])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int i = 1; i <= count; ++i) {
      platform::tRegistry reg(platform::RegistryRoot::LocalMachine);
      try {
        if (!reg.OpenKey(QStringLiteral("\\Test"), true)) throw platform::ERegistryException(QStringLiteral("OpenKey"));
        reg.WriteInteger(QString::fromStdString(name) + QString::number(i), i);
      } catch (const platform::ERegistryException& e) {
        std::printf("write %d: %s\n", i, e.what());
        ++failures;
      }
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  if (cmd == "iniwrite" && argc >= 6) {
    const int count = std::atoi(argv[4]);
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[5])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int i = 1; i <= count; ++i) {
      try {
        platform::TIniFile(QString::fromLocal8Bit(argv[1]))
            .WriteInteger(QStringLiteral("Test"), QString::fromStdString(name) + QString::number(i), i);
      } catch (const platform::IniFileError& e) {
        std::printf("write %d: %s\n", i, e.what());
        ++failures;
      }
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  if (cmd == "lockloop" && argc >= 7) {
    const int times = std::atoi(argv[3]);
    const auto hold = std::chrono::milliseconds(std::atoi(argv[4]));
    const int waitMs = std::atoi(argv[5]);
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[6])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int i = 0; i < times; ++i) {
      const platform::FileLock lock(QString::fromLocal8Bit(argv[1]), waitMs);
      if (lock.Locked())
        std::this_thread::sleep_for(hold);
      else
        ++failures;
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  if (cmd == "create") {
    if (argc < 5) return 100;
    std::vector<uint8_t> def(32, 0);
    def[0] = 8;          // record length
    def[3] = 4;          // page size 1024
    def[4] = 1;          // one key
    def[16] = 1;         // at byte 1
    def[18] = 4;         // 4 bytes
    def[20] = rm::kfBinary;
    Say("ready");
    while (!std::filesystem::exists(argv[4])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    uint32_t len = static_cast<uint32_t>(def.size());
    std::string n = name;
    const int16_t s = rm::Call(rm::opCreate, f.pb, def.data(), &len, n.data(), 255, -1);
    std::printf("%d\n", s);
    return 0;
  }
  if (cmd == "open") {
    std::vector<File> files(static_cast<size_t>(argc - 3));
    for (int i = 3; i < argc; ++i)
      if (const int16_t s = files[static_cast<size_t>(i - 3)].Open(argv[i])) {
        std::printf("%s: %d %s\n", argv[i], s, rm::LastServerMessage().toLocal8Bit().constData());
        return 1;
      }
    Say("open");
    WaitForever();
  }
  if (cmd == "test") {
    QString message;
    if (rm::TestServerConnection(QString::fromLocal8Bit(argv[3]), &message)) {
      Say("0");
      return 0;
    }
    std::printf("%s\n", message.toLocal8Bit().constData());
    return 1;
  }
  if (int16_t s = f.Open(name)) {
    std::printf("open %d\n", s);
    return 1;
  }
  if (cmd == "createindex" && argc >= 5) {
    uint8_t seg[16] = {};
    seg[0] = 5;  // at byte 5
    seg[2] = 4;  // 4 bytes
    seg[4] = rm::kfBinary | rm::kfDuplicates;
    f.len = sizeof seg;
    const int16_t s = rm::Call(rm::opCreateIndex, f.pb, seg, &f.len, nullptr, 255,
                               static_cast<int8_t>(rm::kExplicitKeyNumber + std::atoi(argv[4])));
    std::printf("%d\n", s);
    return s == 0 ? 0 : 1;
  }
  if (cmd == "walk" && argc >= 5) {
    const int8_t keyNo = static_cast<int8_t>(std::atoi(argv[4]));
    int16_t s = f.Op(rm::opGetFirst, keyNo);
    while (s == 0) {
      int32_t id;
      std::memcpy(&id, f.data, 4);
      std::printf("%d ", id);
      s = f.Op(rm::opGetNext, keyNo);
    }
    std::printf("end %d\n", s);
    return 0;
  }
  if (cmd == "lock" && argc >= 6) {
    const uint16_t op = static_cast<uint16_t>(std::atoi(argv[4]));
    for (int i = 5; i < argc; ++i) {
      const uint32_t pos = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10));
      std::memcpy(f.data, &pos, 4);
      f.len = sizeof f.data;
      if (int16_t s = rm::Call(op, f.pb, f.data, &f.len, f.key, 255, 0)) {
        std::printf("lock %d\n", s);
        return 1;
      }
    }
    Say("locked");
    WaitForever();
  }
  if (cmd == "delete" && argc >= 5) {
    const int32_t id = std::atoi(argv[4]);
    std::memcpy(f.key, &id, 4);
    int16_t s = f.Op(rm::opGetEqual, 0);
    if (s == 0) s = rm::Call(rm::opDelete, f.pb, nullptr, &f.len, nullptr, 255, 0);
    std::printf("%d\n", s);
    return s == 0 ? 0 : 1;
  }
  if (cmd == "hold") {
    uint32_t len = 0;
    if (rm::Call(rm::opBeginTransaction + rm::kConcurrentTransaction, nullptr, nullptr, &len, nullptr, 255, 0) != 0 ||
        f.Insert(900000) != 0)
      return 1;
    Say("holding");
    WaitForever();
  }
  if (cmd == "count" && argc >= 7) {
    const uint16_t op = static_cast<uint16_t>(std::atoi(argv[4]));
    const int times = std::atoi(argv[5]);
    const bool next = op % 100 == rm::opGetNext;
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[6])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int done = 0; done < times;) {
      const auto retry = [](int16_t s) { return s == rm::stRecordLocked || s == rm::stFileLocked; };
      int16_t s = 0;
      if (next) {
        std::memset(f.key, 0, 4);
        s = f.Op(rm::opGetEqual, 0);
      }
      if (s == 0) {
        const int32_t id = 1;  // the record of the gets by value
        std::memcpy(f.key, &id, 4);
        s = f.Op(op, 0);
      }
      if (s == 0) {
        int32_t counter;
        std::memcpy(&counter, f.data + 4, 4);
        ++counter;
        std::memcpy(f.data + 4, &counter, 4);
        f.len = 8;
        s = rm::Call(rm::opUpdate, f.pb, f.data, &f.len, f.key, 255, 0);
      }
      if (s == 0) {
        ++done;
      } else if (retry(s)) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      } else {
        std::printf("count: %d\n", s);
        if (++failures > 10) break;
      }
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  if (cmd == "lockupdate" && argc >= 7) {
    const uint32_t pos = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const int32_t value = std::atoi(argv[5]);
    std::memcpy(f.data, &pos, 4);
    f.len = sizeof f.data;
    if (int16_t s = rm::Call(rm::opGetDirect + rm::kSingleWaitLock, f.pb, f.data, &f.len, f.key, 255, 0)) {
      std::printf("lock %d\n", s);
      return 1;
    }
    Say("locked");
    while (!std::filesystem::exists(argv[6])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::memcpy(f.data + 4, &value, 4);
    f.len = 8;
    const int16_t s = rm::Call(rm::opUpdate, f.pb, f.data, &f.len, f.key, 255, 0);
    std::printf("%d\n", s);
    return s == 0 ? 0 : 1;
  }
  if (cmd == "chunk" && argc >= 8) {
    const uint32_t pos = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const uint32_t offset = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10));
    const int32_t times = std::atoi(argv[6]);
    const auto get = [&] {
      std::memcpy(f.data, &pos, 4);
      f.len = sizeof f.data;
      return rm::Call(rm::opGetDirect, f.pb, f.data, &f.len, f.key, 255, 0);
    };
    if (int16_t s = get()) {
      std::printf("get %d\n", s);
      return 1;
    }
    int lost = 0;
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[7])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int32_t value = 1; value <= times && failures <= 10;) {
      int32_t bytes = value;
      uint8_t desc[rm::kChunkWriteDescriptorSize];
      rm::PackChunkWrite(desc, rm::ChunkRectangle{1, offset, 4, 4, &bytes, 4});
      uint32_t len = sizeof desc;
      const int16_t s = rm::Call(rm::opUpdateChunk, f.pb, desc, &len, nullptr, 255, 0);
      if (s == rm::stRecordLocked || s == rm::stFileLocked) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        continue;
      }
      if (s != 0) {
        std::printf("chunk %d: %d\n", value, s);
        ++failures;
        continue;
      }
      if (int16_t g = get()) {
        std::printf("get %d: %d\n", value, g);
        ++failures;
      } else {
        int32_t now;
        std::memcpy(&now, f.data + offset, 4);
        if (now != value) ++lost;
      }
      ++value;
    }
    std::printf("lost %d\n", lost);
    return failures == 0 ? 0 : 1;
  }
  if (cmd == "insert" && argc >= 7) {
    const int32_t first = std::atoi(argv[4]);
    const int32_t count = std::atoi(argv[5]);
    int failures = 0;
    Say("ready");
    while (!std::filesystem::exists(argv[6])) std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (int32_t id = first; id < first + count; ++id) {
      if (int16_t s = f.Insert(id)) {
        std::printf("insert %d: %d\n", id, s);
        ++failures;
      }
    }
    std::printf("done %d\n", failures);
    return failures == 0 ? 0 : 1;
  }
  return 100;
}

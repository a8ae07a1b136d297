// Moving a folder onto its database server (see foldercopy.h).
#include "platform/recordmanager/foldercopy.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/folderchecks.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverconnect.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"
#include "platform/systemerror.h"

namespace platform::recordmanager {

namespace {

namespace fs = std::filesystem;

// The largest record copied; a larger one fails its file (status 22).
constexpr uint32_t kRecordBuffer = 64u << 20;
// Stat's reply: the file header and up to 119 keys of up to 119 segments each is far more than
// any file has; the engine answers 22 for a shorter buffer.
constexpr uint32_t kStatBuffer = 16 + 16 * 2048;
constexpr size_t kFileHeaderSize = 16;
constexpr size_t kSegmentSize = 16;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// One position block on a file, with its buffers.
struct File {
  alignas(8) uint8_t pb[kPosBlockSize] = {};
  std::unique_ptr<uint8_t[]> data{new uint8_t[kRecordBuffer]};  // not cleared: only what is read is touched
  uint8_t key[256] = {};
  uint32_t len = 0;
  bool open = false;

  ~File() { Close(); }
  int16_t Open(const fs::path& name) {
    std::string n = name.string();
    uint32_t l = 0;
    const int16_t s = Call(opOpen, pb, nullptr, &l, n.data(), 255, kOpenNormal);
    open = s == stOk;
    return s;
  }
  void Close() {
    if (!open) return;
    uint32_t l = 0;
    Call(opClose, pb, nullptr, &l, nullptr, 255, 0);
    open = false;
  }
  int16_t Op(uint16_t op, int8_t keyNum) {
    len = kRecordBuffer;
    return Call(op, pb, data.get(), &len, key, 255, keyNum);
  }
  int16_t Insert(const uint8_t* record, uint32_t size) {
    std::vector<uint8_t> copy(record, record + size);
    uint32_t l = size;
    return Call(opInsert, pb, copy.data(), &l, key, 255, 0);
  }
  // The stat reply (the file's definition in the create's layout, counts included).
  int16_t Stat(std::vector<uint8_t>& out) {
    out.assign(kStatBuffer, 0);
    uint32_t l = kStatBuffer;
    uint8_t name[256] = {};
    const int16_t s = Call(opStat, pb, out.data(), &l, name, 255, 0);
    out.resize(s == stOk ? l : 0);
    return s;
  }
};

int16_t Transaction(uint16_t op) {
  uint32_t l = 0;
  return Call(op, nullptr, nullptr, &l, nullptr, 255, 0);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The key numbers of a stat reply, in the order of its key blocks.
std::vector<uint8_t> KeyNumbers(const std::vector<uint8_t>& stat) {
  std::vector<uint8_t> numbers;
  bool startsKey = true;
  for (size_t at = kFileHeaderSize; at + kSegmentSize <= stat.size(); at += kSegmentSize) {
    if (startsKey) numbers.push_back(stat[at + 14]);
    startsKey = (U16(stat, at + 4) & kfSegmented) == 0;
  }
  return numbers;
}

// The create's file definition from a stat reply: the counts cleared; key numbers taken from the
// blocks where they are not simply 0, 1, 2, ... (a file whose key was dropped keeps its gap).
std::vector<uint8_t> CreateDefinition(const std::vector<uint8_t>& stat) {
  std::vector<uint8_t> def = stat;
  if (def.size() < kFileHeaderSize) return def;
  // The record count (header bytes 6..9) and each segment's unique-value count (its bytes 6..9).
  for (size_t at = 0; at + kSegmentSize <= def.size(); at += kSegmentSize)
    for (size_t i = at + 6; i < at + 10; ++i) def[i] = 0;
  const std::vector<uint8_t> numbers = KeyNumbers(stat);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != i) {
      const uint16_t flags = static_cast<uint16_t>(U16(def, 10) | ffKeyNumbersFromLayout);
      def[10] = static_cast<uint8_t>(flags);
      def[11] = static_cast<uint8_t>(flags >> 8);
      break;
    }
  }
  return def;
}

// Walks both files by key `keyNo` side by side: same records, same key values, same count.
QString CompareByKey(File& local, File& server, int8_t keyNo) {
  int16_t a = local.Op(opGetFirst, keyNo);
  int16_t b = server.Op(opGetFirst, keyNo);
  uint64_t n = 0;
  while (a == stOk && b == stOk) {
    if (local.len != server.len || std::memcmp(local.data.get(), server.data.get(), local.len) != 0 ||
        std::memcmp(local.key, server.key, sizeof local.key) != 0)
      return QStringLiteral("Satz %1 nach Schlüssel %2 weicht ab").arg(n + 1).arg(keyNo);
    ++n;
    a = local.Op(opGetNext, keyNo);
    b = server.Op(opGetNext, keyNo);
  }
  if (a != b) return QStringLiteral("nach Schlüssel %1: Status %2 lokal, %3 auf dem Server").arg(keyNo).arg(a).arg(b);
  if (a != stEndOfFile) return QStringLiteral("nach Schlüssel %1: Status %2").arg(keyNo).arg(a);
  return {};
}

// Whether `server` holds what `local` holds: stat alike (definition, record count, unique
// values), then every key walked. Empty when it does; else what differs.
QString CheckCopy(File& local, File& server) {
  std::vector<uint8_t> stat, copied;
  if (int16_t s = local.Stat(stat)) return QStringLiteral("Stat: Status %1").arg(s);
  if (int16_t c = server.Stat(copied)) return QStringLiteral("Stat auf dem Server: Status %1").arg(c);
  // (The copy may carry the flag that its key numbers come from the layout.)
  for (std::vector<uint8_t>* b : {&copied, &stat})
    if (b->size() > 11) (*b)[11] &= static_cast<uint8_t>(~(ffKeyNumbersFromLayout >> 8));
  if (copied != stat) return QStringLiteral("Dateidefinition oder Satzanzahl auf dem Server weicht ab");
  for (const uint8_t keyNo : KeyNumbers(stat)) {
    const QString why = CompareByKey(local, server, static_cast<int8_t>(keyNo));
    if (!why.isEmpty()) return why;
  }
  return {};
}

// Copies one file (its private copy `source`) to `target` (below the folder set to the server)
// in one transaction: the definition, the keys and every record, so a failure leaves nothing of
// the file on the server. Then the copy is checked. Empty when done; else what failed.
QString CopyFile(const fs::path& source, const fs::path& target, uint64_t& records) {
  File local;
  if (int16_t s = local.Open(source)) return QStringLiteral("Öffnen: Status %1").arg(s);
  std::vector<uint8_t> stat;
  if (int16_t s = local.Stat(stat)) return QStringLiteral("Stat: Status %1").arg(s);
  std::vector<uint8_t> def = CreateDefinition(stat);
  if (int16_t s = Transaction(opBeginTransaction)) return QStringLiteral("Transaktion: Status %1").arg(s);
  struct Abort {
    bool active = true;
    ~Abort() {
      if (active) Transaction(opAbortTransaction);
    }
  } abort;
  {
    uint8_t pb[kPosBlockSize] = {};
    uint32_t l = static_cast<uint32_t>(def.size());
    std::string n = target.string();
    // Key number -1: a file that exists on the server is never replaced.
    if (int16_t s = Call(opCreate, pb, def.data(), &l, n.data(), 255, -1))
      return s == stFileExists ? QStringLiteral("die Datei existiert schon auf dem Server")
                               : QStringLiteral("Anlegen auf dem Server: Status %1").arg(s);
  }
  File server;
  if (int16_t s = server.Open(target)) return QStringLiteral("Öffnen auf dem Server: Status %1").arg(s);
  // Every record in the order of its address.
  records = 0;
  int16_t s = local.Op(opStepFirst, 0);
  while (s == stOk) {
    if (int16_t w = server.Insert(local.data.get(), local.len))
      return QStringLiteral("Einfügen von Satz %1: Status %2").arg(records + 1).arg(w);
    ++records;
    s = local.Op(opStepNext, 0);
  }
  if (s != stEndOfFile) return QStringLiteral("Lesen von Satz %1: Status %2").arg(records + 1).arg(s);
  abort.active = false;
  if (int16_t e = Transaction(opEndTransaction)) return QStringLiteral("Speichern: Status %1").arg(e);
  return CheckCopy(local, server);
}

// A file found on the server before anything is copied: kept when it holds what the local file
// holds (a run that stopped after copying it), else what differs.
QString CheckExisting(const fs::path& source, const fs::path& target) {
  File local, server;
  if (int16_t s = local.Open(source)) return QStringLiteral("Öffnen: Status %1").arg(s);
  if (int16_t s = server.Open(target)) return QStringLiteral("Öffnen auf dem Server: Status %1").arg(s);
  return CheckCopy(local, server);
}

// Copies a file with its write-ahead log (the latest changes) into `to`; false when the file
// changed while it was copied (another program writes it).
bool PrivateCopy(const fs::path& file, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  const auto stamp = [](const fs::path& p) {
    std::error_code e;
    const auto t = fs::last_write_time(p, e);
    const auto size = fs::exists(p, e) ? fs::file_size(p, e) : 0;
    return std::make_pair(t, size);
  };
  const fs::path wal = file.string() + "-wal";
  const auto before = std::make_pair(stamp(file), stamp(wal));
  if (!fs::copy_file(file, to, ec)) return false;
  if (fs::exists(wal, ec) && !fs::copy_file(wal, to.string() + "-wal", ec)) return false;
  return std::make_pair(stamp(file), stamp(wal)) == before;
}

}  // namespace

FolderCopy CopyFolderToServer(const QString& folderName, const QString& connectionOverride) {
  FolderCopy result;
  std::error_code ec;
  const fs::path folder = fs::absolute(fs::path(folderName.toStdString()), ec).lexically_normal();
  const QString shown = Q(folder);
  if (!fs::is_directory(folder, ec)) {
    result.report << QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(shown);
    return result;
  }
  auto folderLocation = ServerLocationFor((folder / "x").string());
  // Whether the folder's database serves another folder of the settings is known once their
  // servers are connected (as at the program's start): each configured server is connected, in
  // stored order, and a folder whose database may be an earlier one's is asked, before the
  // folder's refusal is read.
  if (folderLocation && folderLocation->refusal.isEmpty()) {
    {
      const ServerCallBound bound;
      WriteServerFileMarkers();
    }
    folderLocation = ServerLocationFor((folder / "x").string());
  }
  const bool named = !connectionOverride.trimmed().isEmpty();
  if (!folderLocation && !named) {
    result.report << QStringLiteral("Der Ordner \"%1\" ist keinem Datenbankserver zugeordnet (Einstellungen, "
                                    "\"Server Folders\"); nennen Sie den Server mit --connection.")
                         .arg(shown);
    return result;
  }
  if (folderLocation && !folderLocation->refusal.isEmpty()) {
    result.report << folderLocation->refusal;
    return result;
  }
  // A folder before it that may reach its database and whose server did not answer: nothing is
  // known, nothing is copied.
  if (folderLocation && !folderLocation->unsettled.empty()) {
    const std::string database = DatabaseNameOf(QString::fromStdString(folderLocation->connection));
    result.report << UnsettledText(folderLocation->unsettled.front().first, Q(folder), QString::fromStdString(database));
    return result;
  }
  std::string connection = folderLocation ? folderLocation->connection : std::string();
  // Each file's name on the server is its name below the folder set to the server; a folder not
  // set to one (a local copy, its server named by the caller) stands for that folder itself.
  struct Item {
    fs::path local;
    std::string relative;
  };
  std::vector<Item> items;
  for (const fs::path& f : LocalRecordManagerFiles(folder)) {
    if (!folderLocation) {
      items.push_back({f, f.lexically_relative(folder).generic_string()});
    } else if (const auto loc = ServerLocationFor(f.string())) {
      items.push_back({f, loc->relativeName});
    }
  }
  if (named) {
    const QString why = CheckConnectionParameters(connectionOverride);
    if (!why.isEmpty()) {
      result.report << why;
      return result;
    }
    connection = connectionOverride.toStdString();
  }
  if (items.empty()) {
    result.ok = true;
    result.report << QStringLiteral("Im Ordner \"%1\" liegen keine lokalen Datenbankdateien.").arg(shown);
    return result;
  }

  // The engine sees only a private folder set to the server: the copies' local names lie there,
  // so the local files stay as they are and their names never reach the server engine.
  errno = 0;
  QTemporaryDir work;
  if (!work.isValid()) {
    const int error = errno;
    result.report << QStringLiteral("Kein temporärer Ordner: %1")
                         .arg(error != 0 ? SystemErrorText(error) : QStringLiteral("Das System nennt keinen Grund."));
    return result;
  }
  const fs::path root(work.path().toStdString());
  const fs::path sources = root / "local";
  const fs::path targets = root / "server";
  fs::create_directories(targets, ec);
  const QString settings = tRegistry::StorageFile();
  tRegistry::SetStorageFile(QString::fromStdString((root / "registry.txt").string()));
  struct Restore {
    QString settings;
    ~Restore() {
      Transaction(opReset);
      tRegistry::SetStorageFile(settings);
    }
  } restore{settings};
  Transaction(opReset);
  SetLastServerMessage({});
  QString why;
  if (!SetServerFolder(Q(targets), QString::fromStdString(connection), &why)) {
    result.report << why;
    return result;
  }
  if (!TestServerConnection(QString::fromStdString(connection), &why)) {
    result.report << QStringLiteral("Keine Verbindung zum Server (%1): %2")
                         .arg(ConnectionForDisplay(QString::fromStdString(connection)), why);
    return result;
  }
  // Each file as the engine reads it: a private copy (with its write-ahead log).
  for (const Item& item : items) {
    if (!PrivateCopy(item.local, sources / item.relative)) {
      result.report << QStringLiteral("%1: die Datei wurde während des Kopierens geändert oder kann nicht gelesen "
                                      "werden. Beenden Sie das Programm auf allen Arbeitsplätzen.")
                           .arg(Q(item.local));
      return result;
    }
  }
  // A file on the server already is kept when it holds what the local file holds (an earlier run
  // copied it); nothing is copied when one differs.
  std::vector<bool> there(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    fs::create_directories((targets / item.relative).parent_path(), ec);
    if (!IsRecordManagerFile(targets / item.relative)) continue;
    const QString differs = CheckExisting(sources / item.relative, targets / item.relative);
    if (differs.isEmpty()) {
      there[i] = true;
    } else {
      result.report << QStringLiteral("%1: die Datei existiert schon auf dem Server (%2) und weicht ab: %3.")
                           .arg(Q(item.local), QString::fromStdString(item.relative), differs);
    }
  }
  if (!result.report.isEmpty()) return result;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    const fs::path source = sources / item.relative;
    if (there[i]) {
      result.copied << QStringLiteral("%1 (schon auf dem Server, geprüft)").arg(Q(item.local));
      continue;
    }
    uint64_t records = 0;
    const QString failed = CopyFile(source, targets / item.relative, records);
    if (!failed.isEmpty()) {
      result.report << QStringLiteral("%1: %2").arg(Q(item.local), failed);
      if (!LastServerMessage().isEmpty()) result.report << LastServerMessage();
      return result;
    }
    result.copied << QStringLiteral("%1 (%2 Sätze)").arg(Q(item.local)).arg(records);
  }
  result.ok = true;
  if (!folderLocation) {
    // A local copy: its files lie at no name the program reads from the server.
    result.report << QStringLiteral("Alle Dateien sind auf dem Server.");
    return result;
  }
  result.report << QStringLiteral(
      "Alle Dateien sind auf dem Server. Verschieben Sie die lokalen Dateien (mit ihren Begleitdateien -wal, -shm "
      "und .rmlock) aus dem Ordner, bevor das Programm wieder startet: an ihrer Stelle legt es kleine "
      "Markierungsdateien an.");
  return result;
}

}  // namespace platform::recordmanager

// Where a record-manager file may lie (see folderchecks.h).
#include "platform/recordmanager/folderchecks.h"

#include <QFile>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/recordmanager/engines.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"

namespace platform::recordmanager {

namespace {

namespace fs = std::filesystem;

// The probe is a function-local static, so a test's replacement holds for every later call; it
// starts empty, and then FileSystemTypeOf asks statfs.
FileSystemTypeProbe& Probe() {
  static FileSystemTypeProbe probe;
  return probe;
}

// statfs's type numbers of the kernel's file systems that matter here (linux/magic.h).
constexpr std::array<std::pair<long, const char*>, 17> kKnownTypes{{
    {0x6969, "nfs"},
    {0xFF534D42, "cifs"},
    {0xFE534D42, "smb3"},
    {0x517B, "smbfs"},
    {0x01021997, "9p"},
    {0x5346414F, "afs"},
    {0x6B414653, "afs"},
    {0x73757245, "coda"},
    {0x00C36400, "ceph"},
    {0x564C, "ncpfs"},
    {0x0BD00BD0, "lustre"},
    {0xEF53, "ext4"},
    {0x01021994, "tmpfs"},
    {0x58465342, "xfs"},
    {0x9123683E, "btrfs"},
    {0x794C7630, "overlay"},
    {0x65735546, "fuse"},
}};

// The type a mount of the device `dev` has in /proc/self/mountinfo ("fuse.sshfs"), empty when
// not found. Fields: id, parent, major:minor, root, mount point, options, optional fields, "-",
// type, source, options.
std::string MountTypeOf(dev_t dev) {
  // If the mount table cannot be opened, the loop reads nothing and the type is empty.
  std::ifstream in("/proc/self/mountinfo");
  // The device is formatted like the table's third field, e.g. major 0 and minor 52 give "0:52".
  const std::string device = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, majorMinor;
    fields >> id >> parent >> majorMinor;
    if (majorMinor != device) continue;
    // The optional fields vary in number, so the type is found after the " - " separator, not by
    // its position.
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    // The first line for the device decides, even when the device is mounted more than once.
    return type;
  }
  return {};
}

std::string StatfsTypeOf(const std::string& folder) {
  struct statfs sf {};
  if (statfs(folder.c_str(), &sf) != 0) return {};
  // Only the low 32 bits are kept, so an f_type read as a negative number still equals a table
  // constant such as 0xFF534D42.
  const long magic = static_cast<long>(static_cast<unsigned long>(sf.f_type) & 0xFFFFFFFFul);
  const auto known = std::find_if(kKnownTypes.begin(), kKnownTypes.end(),
                                  [magic](const auto& t) { return t.first == magic; });
  if (known == kKnownTypes.end()) {
    char hex[16];
    // An unknown type comes back as hex text, which matches no network name and so is never
    // refused.
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(magic));
    return hex;
  }
  // FUSE carries the real kind only in the mount table (fuse.sshfs, fuse.gvfsd-fuse, ...).
  if (std::string(known->second) == "fuse") {
    // If stat fails or the mount table has no match, the plain "fuse" name is kept, and it does
    // not count as a network type.
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
      const std::string mounted = MountTypeOf(st.st_dev);
      if (!mounted.empty()) return mounted;
    }
  }
  return known->second;
}

// How deep below a folder its record-manager files are looked for.
constexpr int kFolderDepth = 4;

// The folder of `fileName`, or the nearest folder above it that exists.
fs::path ExistingFolderOf(const std::string& fileName) {
  // An error from absolute is not checked; the walk works on whatever path results.
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(fileName), ec).lexically_normal().parent_path();
  // The walk climbs while the folder is missing, e.g. "/mnt/share/new/a.dat" with no "new" folder
  // gives "/mnt/share".
  while (!p.empty() && !fs::is_directory(p, ec)) {
    // Reaching the root with nothing found gives an empty path, which NetworkFolderRefusal treats
    // as no refusal.
    if (p == p.parent_path()) return {};
    p = p.parent_path();
  }
  return p;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

std::string FileSystemTypeOf(const std::string& folder) {
  // An empty std::function tests false, so only a set probe replaces statfs.
  if (Probe()) return Probe()(folder);
  return StatfsTypeOf(folder);
}

void SetFileSystemTypeProbe(FileSystemTypeProbe probe) { Probe() = std::move(probe); }

std::vector<std::filesystem::path> LocalRecordManagerFiles(const std::filesystem::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  // Unreadable subfolders are skipped instead of ending the walk; an error on the start folder
  // leaves ec set, the loop never runs, and the list is empty.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    // Entries directly in the folder have depth 0, so files are found down to depth 4 and folders
    // at depth 4 are not entered.
    if (it->is_directory(ec) && it.depth() >= kFolderDepth) it.disable_recursion_pending();
    if (it->is_regular_file(ec) && SqliteIsRecordManagerFile(it->path())) found.push_back(it->path());
  }
  // Sorting gives the same order in the reports and in the copy on every run, whatever order the
  // directory returns.
  std::sort(found.begin(), found.end());
  return found;
}

bool IsNetworkFileSystemType(const std::string& type) {
  static const char* const kNetwork[] = {"nfs",       "nfs4",        "cifs",          "smb3",
                                         "smbfs",     "9p",          "afs",           "coda",
                                         "ceph",      "ncpfs",       "lustre",        "davfs",
                                         "fuse.sshfs", "fuse.gvfsd-fuse", "fuse.rclone", "fuse.glusterfs",
                                         "fuse.s3fs", "fuse.smbnetfs", "fuse.curlftpfs"};
  // Names must match exactly, so plain "fuse", a hex type and an empty type are all local.
  return std::any_of(std::begin(kNetwork), std::end(kNetwork), [&](const char* n) { return type == n; });
}

QString NetworkFolderMessage(const QString& folder, const QString& type) {
  return QStringLiteral(
             "Der Ordner \"%1\" liegt auf einem Netzlaufwerk (%2). Datenbankdateien werden dort nicht als lokale "
             "Dateien angelegt oder geöffnet, weil mehrere Arbeitsplätze sie beschädigen können. Ordnen Sie den "
             "Ordner einem Datenbankserver zu (docs/several-workstations.md), "
             "oder wählen Sie unter \"Einstellungen > Suchpfade ...\" einen Ordner auf einem lokalen Laufwerk.")
      .arg(folder, type);
}

namespace {

// The section of the settings file where a line naming `folder` stands outside the section of the
// server folders (a line appended to the file lands in its last section), or empty.
QString MisplacedFolderLine(const QString& folder) {
  // If the settings file cannot be opened, no section is named.
  QFile file(tRegistry::StorageFile());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // The server folders' header is built as "[HKEY_LOCAL_MACHINE<key>]" and compared without case.
  const QString wanted = QStringLiteral("[HKEY_LOCAL_MACHINE") + QString::fromLatin1(kServerFoldersKey) + u']';
  QString section;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      section = line;
      continue;
    }
    // Only quoted value lines outside that section are checked. A matching line that comes before
    // any header yields an empty section, which the caller treats as none.
    if (!line.startsWith(u'"') || section.compare(wanted, Qt::CaseInsensitive) == 0) continue;
    // The name lies between the leading quote and `"=`, e.g. `"/data/x"=...` gives /data/x.
    const qsizetype end = line.indexOf(QStringLiteral("\"="), 1);
    if (end < 0) continue;
    const QString name = line.mid(1, end - 1);
    // The normalized form is compared too, so a line naming "/data/./x" matches the folder
    // "/data/x".
    if (name == folder || Q(fs::path(name.toStdString()).lexically_normal()) == folder) return section;
  }
  return {};
}

}  // namespace

QString LocalBesideServerMessage(const QString& folder, const QString& onServer) {
  QString text = QStringLiteral(
                     "Der Ordner \"%1\" ist keinem Datenbankserver zugeordnet, der Ordner \"%2\" aber schon: "
                     "Datenbankdateien, die das Programm in \"%1\" anlegt, liegen nur auf diesem Arbeitsplatz, und die "
                     "anderen Arbeitsplätze sehen sie nicht. Ordnen Sie ihn einer eigenen Datenbank zu (Abschnitt "
                     "[HKEY_LOCAL_MACHINE%3] der Einstellungen, docs/several-workstations.md).")
                     .arg(folder, onServer, QString::fromLatin1(kServerFoldersKey));
  // The note is added only when a misplaced line was found.
  if (const QString section = MisplacedFolderLine(folder); !section.isEmpty())
    text += QStringLiteral(" Seine Zeile in \"%1\" steht im Abschnitt %2 und gilt dort nicht.")
                .arg(tRegistry::StorageFile(), section);
  return text;
}

QString NetworkFolderRefusal(const std::string& fileName) {
  const fs::path folder = ExistingFolderOf(fileName);
  if (folder.empty()) return {};
  // Only an existing folder reaches the type check.
  const std::string type = FileSystemTypeOf(folder.string());
  if (!IsNetworkFileSystemType(type)) return {};
  return NetworkFolderMessage(Q(folder), QString::fromStdString(type));
}

QStringList CheckRecordManagerFolders(const std::vector<std::string>& programFolders) {
  QStringList problems;
  std::error_code ec;
  for (const auto& [name, connection] : ServerFolders()) {
    const fs::path folder(name.toStdString());
    // A shared-database refusal is listed, but the folder's other checks still run.
    if (const QString refused = SharedDatabaseRefusal(name); !refused.isEmpty()) problems << refused;
    if (!fs::is_directory(folder, ec)) {
      problems << QStringLiteral(
                      "Der Ordner \"%1\" ist einem Datenbankserver zugeordnet, existiert aber nicht. Legen Sie ihn "
                      "an oder berichtigen Sie den Ordner in den Einstellungen (%2).")
                      .arg(name, ConnectionForDisplay(connection));
      // A missing folder gets only this line; its files are not looked for.
      continue;
    }
    const std::vector<fs::path> local = LocalRecordManagerFiles(folder);
    if (!local.empty()) {
      QStringList names;
      for (const fs::path& p : local) names << Q(p);
      problems << QStringLiteral(
                      "Der Ordner \"%1\" ist einem Datenbankserver zugeordnet, enthält aber lokale Datenbankdateien, "
                      "die das Programm dort nicht mehr liest: %2. Bringen Sie sie mit \"rmtoserver\" auf den "
                      "Server (siehe docs/several-workstations.md, \"Moving a folder onto the server\").")
                      .arg(name, names.join(QStringLiteral(", ")));
    }
  }
  // A program folder kept on a server (the master data, say) beside one that is not: the files
  // made in the other stay on this workstation, unseen by the others.
  QString onServer;
  for (const std::string& f : programFolders) {
    // ServerLocationFor takes a file name, so a name "x" inside the folder tests the folder
    // itself. The first mapped program folder is the one named in the later messages.
    if (f.empty() || !fs::is_directory(f, ec) || !ServerLocationFor((fs::path(f) / "x").string())) continue;
    onServer = Q(fs::absolute(fs::path(f), ec).lexically_normal());
    break;
  }
  for (const std::string& f : programFolders) {
    if (f.empty() || !fs::is_directory(f, ec)) continue;  // missing folders are the path check's
    // A file name inside the folder decides whether the folder is kept on a server.
    const std::string probe = (fs::path(f) / "x").string();
    if (ServerLocationFor(probe)) continue;
    const QString folder = Q(fs::absolute(fs::path(f), ec).lexically_normal());
    const std::string type = FileSystemTypeOf(f);
    // A folder on a network file system gets only the network message; the beside-a-server message
    // needs a mapped folder and a local file system.
    if (IsNetworkFileSystemType(type)) problems << NetworkFolderMessage(folder, QString::fromStdString(type));
    else if (!onServer.isEmpty()) problems << LocalBesideServerMessage(folder, onServer);
    for (const auto& [name, connection] : ServerFolders()) {
      const QString server = Q(fs::path(name.toStdString()).lexically_normal());
      QString mine = folder;
      // A trailing slash is dropped, but "/" alone is kept, so the text compares with the
      // normalized server folder.
      if (mine.endsWith(QLatin1Char('/')) && mine.size() > 1) mine.chop(1);
      // The probe of this folder was not mapped, so a match without case here means the spelling
      // differs from a server folder.
      if (mine.compare(server, Qt::CaseInsensitive) == 0)
        problems << QStringLiteral(
                        "Der Ordner \"%1\" ist nicht der Ordner \"%2\", der einem Datenbankserver zugeordnet ist: die "
                        "Groß- und Kleinschreibung unterscheidet sich. Seine Datenbankdateien bleiben lokal. Verwenden "
                        "Sie in den Suchpfaden und in den Einstellungen dieselbe Schreibweise.")
                        .arg(folder, server);
    }
  }
  // The list is empty when every folder passed.
  return problems;
}

}  // namespace platform::recordmanager

// libFuzzer target for the readers of the program folder's whole stored-object files: the
// language file, the user file, the search-path file and the file-kind list. Each input is read
// as each of them; what loads is written again, and that image must read back to itself, with a
// line end after it too, while zeros alone after it are refused (the damage a copy leaves that
// stopped inside a file already at its full size).
//
// With TALU_PROGRAMFILES_SEEDS=<folder> set, the first run writes a sound file of each kind into
// that folder as a start corpus (a user file of two users, a search-path file with its block of
// texts the fields cannot hold, a language file of three texts, a file-kind list).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "base/lang/languagefile.h"
#include "base/registerclasses.h"
#include "frame/breloxextensionlist.h"
#include "frame/passwordhash.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "frame/userlist.h"

namespace {

QString gFolder;

void put(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(bytes);
}

QByteArray get(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void check(bool holds) {
  if (!holds) std::abort();
}

// `image(file)`: the bytes of the file read and written again, empty when it is refused.
void exercise(const QByteArray& data, const std::function<QByteArray(const QString&)>& image) {
  const QString input = gFolder + QStringLiteral("/eingabe");
  put(input, data);
  const QByteArray written = image(input);
  if (written.isEmpty()) return;
  put(input, written);
  check(image(input) == written);
  put(input, written + "\r\n");
  check(image(input) == written);
  put(input, written + QByteArray(128, '\0'));
  check(image(input).isEmpty());
}

QByteArray languageImage(const QString& file) {
  try {
    std::unique_ptr<tLanguageFile> loaded = LoadLanguageFile(file, false);
    const QString out = gFolder + QStringLiteral("/sprache");
    SaveLanguageFile(out, loaded.get(), false);
    return get(out);
  } catch (const std::exception&) {
    return {};
  }
}

QByteArray userImage(const QString& file) {
  try {
    int16_t status = 0;
    std::unique_ptr<TUserList> loaded = LoadUserList(file, status);
    if (!loaded) return {};
    const QString out = gFolder + QStringLiteral("/benutzer");
    check(StoreUserList(*loaded, out) == 0);
    return get(out);
  } catch (const std::exception&) {
    return {};
  }
}

QByteArray pathImage(const QString& file) {
  try {
    int16_t status = 0;
    std::unique_ptr<TPathSettingList> loaded = LoadPathSettingList(file, status);
    if (!loaded) return {};
    const QString out = gFolder + QStringLiteral("/pfade");
    check(loaded->WriteToFile(out) == 0);
    return get(out);
  } catch (const std::exception&) {
    return {};
  }
}

// The file-kind list: read from one folder and written to another, the image of what was read
// (the built-ins for a refused file). Written back to its own folder, an image that holds more
// than the built-ins stays as it is, with a line end after it too; with zeros after it, it is
// refused (the built-ins) and left as it is.
QByteArray gBuiltIns;

QByteArray kindImage(const QString& dir) {
  const QString other = gFolder + QStringLiteral("/arten2/");
  QFile::remove(other + QStringLiteral("BRELOX.EXT"));
  LoadBreloxExtList(dir);
  StoreBreloxExtList(other);
  return get(other + QStringLiteral("BRELOX.EXT"));
}

QByteArray kindWrittenBack(const QString& dir) {
  LoadBreloxExtList(dir);
  StoreBreloxExtList(dir);
  return get(dir + QStringLiteral("BRELOX.EXT"));
}

void exerciseKinds(const QByteArray& data) {
  const QString dir = gFolder + QStringLiteral("/arten/");
  const QString ext = dir + QStringLiteral("BRELOX.EXT");
  put(ext, data);
  const QByteArray written = kindImage(dir);
  if (written == gBuiltIns) return;
  put(ext, written);
  check(kindWrittenBack(dir) == written);
  put(ext, written + "\r\n");
  check(kindWrittenBack(dir) == written);
  const QByteArray zeros = written + QByteArray(128, '\0');
  put(ext, zeros);
  check(kindImage(dir) == gBuiltIns);
  check(kindWrittenBack(dir) == zeros);
}

void writeSeeds(const QString& folder) {
  QDir().mkpath(folder);
  TUserList users;
  users.AddNewUser(QStringLiteral("Meier"), QStringLiteral("x"));
  users.AddNewUser(QStringLiteral("Özdemir"), QString());
  users.SetAdminPassword(QStringLiteral("y"));
  check(StoreUserList(users, folder + QStringLiteral("/benutzer")) == 0);
  TPathSettingList paths(QStringLiteral("/opt/talu/"), kViewerProductNo);
  paths.AddDefaultSetting();
  paths.AddSetting(QStringLiteral("Werk Łódź"));
  check(paths.WriteToFile(folder + QStringLiteral("/pfade")) == 0);
  tLanguageFile texts;
  for (const char* text : {"Erster", "", "Dritter"}) texts.AddText(QString::fromLatin1(text));
  SaveLanguageFile(folder + QStringLiteral("/sprache"), &texts, false);
  put(folder + QStringLiteral("/arten"),
      QByteArray::fromHex("020004000200555602036B777355560F03545854"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static int argc = 1;
  static char arg0[] = "fuzz_programfiles";
  static char* argv[] = {arg0, nullptr};
  static QCoreApplication app(argc, argv);
  RegisterBaseClasses();
  RegisterFrameClasses();
  SetPasswordHashIterations(1);
  const QString shm = QStringLiteral("/dev/shm");
  gFolder = QStringLiteral("%1/talu_fuzz_programfiles_%2")
                .arg(QDir(shm).exists() ? shm : QDir::tempPath())
                .arg(QCoreApplication::applicationPid());
  QDir().mkpath(gFolder + QStringLiteral("/arten"));
  QDir().mkpath(gFolder + QStringLiteral("/arten2"));
  QDir().mkpath(gFolder + QStringLiteral("/leer"));
  gBuiltIns = kindImage(gFolder + QStringLiteral("/leer/"));
  check(!gBuiltIns.isEmpty());
  if (const char* seeds = std::getenv("TALU_PROGRAMFILES_SEEDS")) writeSeeds(QString::fromLocal8Bit(seeds));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  exercise(bytes, languageImage);
  exercise(bytes, userImage);
  exercise(bytes, pathImage);
  exerciseKinds(bytes);
  return 0;
}

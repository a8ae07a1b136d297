// makedefaultfiles <program directory> <stamp file>
// Lays out what the viewer needs beside its executable on a fresh machine: the default user
// file (no users, password check off) and the default folders of the search-path kinds the
// viewer requires. Existing files and folders are left as they are, so a rebuild never
// overwrites users or data. The folder names follow the texts of the language file, which
// must be in the program directory already.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "frame/userlist.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: makedefaultfiles <program directory> <stamp file>\n";
    return 2;
  }
  RegisterBaseClasses();
  RegisterFrameClasses();
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  const QString appName = QStringLiteral("TALUViewer");
  try {
    OpenLanguageFile(GetLanguageFileName(dir, appName, kLanguageGerman));
  } catch (const std::exception& e) {
    err << "makedefaultfiles: " << e.what() << "\n";
    return 1;
  }

  const QString userFile = dir + appName + QStringLiteral(".USE");
  if (!QFile::exists(userFile)) {
    TUserList users;
    users.SetPasswordCheckFlag(false);
    if (const int16_t status = StoreUserList(users, userFile); status != 0) {
      err << "makedefaultfiles: cannot write " << userFile << " (status " << status << ")\n";
      return 1;
    }
  }

  const int32_t required = GetRequiredKinds(kViewerProductNo);
  for (int32_t kind : AllPathKinds()) {
    if (!(kind & required)) continue;
    const QString folder = DefaultPathInfo(kind, dir, kViewerProductNo).Directory;
    if (!QDir().mkpath(folder)) {
      err << "makedefaultfiles: cannot create " << folder << "\n";
      return 1;
    }
  }
  CloseLanguageFile();

  QFile stamp(QString::fromLocal8Bit(argv[2]));
  if (!stamp.open(QIODevice::WriteOnly)) return 1;
  return 0;
}

// makesamplestudies <program directory> <stamp file>
// Writes the sample studies into the studies folder of the program directory through the
// study's own store: a small study, a large one and a raw-data file (see samplestudies.h).
// The folder name follows the language file, which must be in the program directory.
// A master-data folder without a data-description dictionary gets the sample dictionary
// (sampledictionary.h), whose layout for the free cover sheet lets the samples print their
// forms; a dictionary already there is left as it is.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "base/text/fileroutines.h"
#include "dataengine/classdictionary.h"
#include "dataengine/registerclasses.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"
#include "media/registerclasses.h"
#include "sampledictionary.h"
#include "samplestudies.h"
#include "study/registerclasses.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: makesamplestudies <program directory> <stamp file>\n";
    return 2;
  }
  RegisterBaseClasses();
  RegisterDataengineClasses();
  RegisterFrameClasses();
  RegisterMediaClasses();
  RegisterMasterdataClasses();
  RegisterStudyClasses();
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
  try {
    OpenLanguageFile(GetLanguageFileName(dir, QStringLiteral("TALUViewer"), kLanguageGerman));
    const QString folder = DefaultPathInfo(pathkind::Studien, dir, kViewerProductNo).Directory;
    if (const int16_t status = samplestudies::WriteAll(folder); status != 0) {
      err << "makesamplestudies: cannot write the samples into " << folder << " (status " << status << ")\n";
      return 1;
    }
    const QString stamm = DefaultPathInfo(pathkind::Stammdaten, dir, kViewerProductNo).Directory;
    if (!FileExistsEx(FindFileAnyCase(stamm + tClassDictionary::kFileName)) &&
        (!QDir().mkpath(stamm) ||
         !sampledictionary::WriteDictionaryFile(QDir(stamm).absolutePath(), sampledictionary::BuildSampleDictionary()))) {
      err << "makesamplestudies: cannot write the sample dictionary into " << stamm << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    err << "makesamplestudies: " << e.what() << "\n";
    return 1;
  }
  CloseLanguageFile();
  QFile stamp(QString::fromLocal8Bit(argv[2]));
  if (!stamp.open(QIODevice::WriteOnly)) return 1;
  return 0;
}

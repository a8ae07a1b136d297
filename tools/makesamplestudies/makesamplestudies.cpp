// makesamplestudies <program directory> <stamp file>
// Writes the sample studies into the studies folder of the program directory through the
// study's own store: a small study, a large one and a raw-data file (see samplestudies.h).
// The folder name follows the language file, which must be in the program directory.
// A master-data folder without a data-description dictionary gets the sample dictionary
// (sampledictionary.h), whose layout for the free cover sheet lets the samples print their
// forms; a dictionary already there is left as it is. The two studies are then read back and
// stored with their cover sheet filled from the evaluation over a fresh master-data folder.
// Nothing in the files depends on the folder or the time: every build writes the same bytes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <memory>

#include "base/lang/languages.h"
#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "base/text/fileroutines.h"
#include "base/text/numbertexts.h"
#include "dataengine/classdictionary.h"
#include "dataengine/registerclasses.h"
#include "evaluation/deckblattfelder.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "masterdata/einstkalk.h"
#include "masterdata/registerclasses.h"
#include "masterdata/zaliste.h"
#include "media/registerclasses.h"
#include "sampledictionary.h"
#include "samplestudies.h"
#include "study/registerclasses.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

namespace {

// The master data a fresh program folder gives the evaluation: the standard time-kind list
// (the folder holds no list of its own) and the default calculation settings.
class FreshMasterData : public tStudyAccess {
 public:
  explicit FreshMasterData(const QString& stammdaten) {
    LoadZeitartenDateien(stammdaten, Zeitarten);
    SetStudyAccess(this);
  }
  ~FreshMasterData() override { SetStudyAccess(nullptr); }
  tZAListe* GetZeitarten() const override { return Zeitarten.get(); }
  const tEinstKalk* GetEinstKalk() const override { return &Kalk; }
  bool GetLGWirktAufTw() const override { return false; }

 private:
  std::unique_ptr<tZAListe> Zeitarten;
  tEinstKalk Kalk;
};

// The cover sheet of a stored sample with its evaluation, as the program's evaluation fills
// it: the study is read back (the loader fills the ratings left open) and stored again. The
// program's automatic cover-sheet update is off by default, so the samples bring it along.
int16_t FillCoverSheet(const QString& file) {
  bool ok = false;
  std::unique_ptr<tZeitstudie> z = LoadZeitstudie(file, true, ok);
  if (!ok || !z) return -1;
  BelegeFelderDeckblatt(z->GetDeckblatt(), *z);
  return z->Speichern(file);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: makesamplestudies <program directory> <stamp file>\n";
    return 2;
  }
  // The evaluation's texts in the cover sheet take the program's German forms (decimal comma)
  // whatever the build machine's locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  InitNumberTexts();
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
    {
      const FreshMasterData masterData(stamm);
      for (const char* name : {samplestudies::kKleineStudie, samplestudies::kGrosseStudie})
        if (const int16_t status = FillCoverSheet(QDir(folder).filePath(QString::fromLatin1(name))); status != 0) {
          err << "makesamplestudies: cannot evaluate " << name << " (status " << status << ")\n";
          return 1;
        }
    }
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

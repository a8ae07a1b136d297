// libFuzzer target for the readers of stored files: the stream directory and the
// checksummed cached file, with the objects of the base classes read through them.
#include <QCoreApplication>
#include <QDir>
#include <cstddef>
#include <cstdint>

#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/importexport/registerimportexport.h"
#include "dataengine/dbsettings.h"
#include "platform/messagepresenter.h"
#include "tests/base/stream/readerexercise.h"

namespace {

// Messages of the readers (an unregistered class id) are answered silently.
class tSilentPresenter : public platform::MessagePresenter {
 public:
  int present(platform::MessageRequest& request) override { return request.defaultAnswer; }
  void showInfoWindow(const QString&, const QString&) override {}
  void closeInfoWindow() override {}
  bool infoWindowShown() const override { return false; }
};

QString ScratchFile() {
  const QString shm = QStringLiteral("/dev/shm");
  const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
  return QStringLiteral("%1/talu_fuzz_readers_%2.bin").arg(base).arg(QCoreApplication::applicationPid());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static tSilentPresenter presenter;
  platform::setMessagePresenter(&presenter);
  RegisterBaseClasses();
  // The form-definition tree of the data-description dictionary.
  RegisterFormularClasses();
  // The export and import definitions among its versions.
  RegisterDBSettingsClasses();
  RegisterImportExportClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString scratch = ScratchFile();
  readerexercise::Exercise(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                           scratch);
  // A loaded form tree is linked as the dictionary does; broken links raise, never crash.
  tTVMemoryStream s;
  s.SetData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  std::unique_ptr<tStreamable> o = s.Get();
  if (auto* forms = dynamic_cast<tFormularClassList*>(o.get())) {
    try {
      forms->InitAfterLoad();
    } catch (const Exception&) {
    }
  }
  return 0;
}

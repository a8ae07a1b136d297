// libFuzzer target for the readers of stored files: the stream directory and the
// checksummed cached file, with the objects of the base classes read through them.
#include <QCoreApplication>
#include <QDir>
#include <cstddef>
#include <cstdint>

#include "base/registerclasses.h"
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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString scratch = ScratchFile();
  readerexercise::Exercise(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                           scratch);
  return 0;
}

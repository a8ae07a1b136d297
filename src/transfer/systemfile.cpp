#include "transfer/systemfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/hooks.h"
#include "base/lang/messages.h"
#include "base/stream/tvstream.h"
#include "base/text/fileroutines.h"
#include "platform/messagepresenter.h"
#include "platform/safefile.h"
#include "platform/systemerror.h"
#include "transfer/breloxcomport.h"
#include "transfer/transferhelpers.h"

namespace {

// Writes the whole file or nothing: a temporary file renamed over the target. A failure is
// reported with the save message and the reason in words; the caller keeps the data for
// another try.
bool saveWhole(const QString& path, const QByteArray& data) {
  const int error = QFileInfo(path).dir().exists() ? platform::WriteFileSafely(path, data) : ENOENT;
  if (error == 0) return true;
  ShowError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\r%2")
                .arg(path, platform::SystemErrorText(error)));
  return false;
}

tSystemFileSaveDialog& saveDialog() {
  static tSystemFileSaveDialog dialog;
  return dialog;
}

bool askRetry() {
  platform::MessageRequest r;
  r.kind = platform::MessageKind::Question;
  r.title = QStringLiteral("Gerätesystemdatei empfangen");
  r.text = QStringLiteral("Gerätesystemdateien sollten gespeichert werden ! Vorgang wiederholen ?");
  r.buttons = {{QStringLiteral("&Wiederholen"), platform::mrRetry, QStringLiteral("Retry")},
               {QStringLiteral("Abbrechen"), platform::mrCancel, QStringLiteral("Cancel")}};
  r.defaultAnswer = platform::mrRetry;
  r.cancelAnswer = platform::mrCancel;
  return platform::messagePresenter().present(r) == platform::mrRetry;
}

}  // namespace

void SetSystemFileSaveDialog(tSystemFileSaveDialog dialog) {
  platform::noteHook("SetSystemFileSaveDialog", static_cast<bool>(dialog));
  saveDialog() = std::move(dialog);
}

int ReceiveSystemFile(TBreloxComPort* port, uint16_t /*answerCode*/, uint16_t messageCode, QWidget* owner) {
  if (!port || (messageCode != kSystemFileCodeA && messageCode != kSystemFileCodeB)) return 0;
  std::unique_ptr<tTVMemoryStream> stream = std::make_unique<tTVMemoryStream>();
  tFileHeader header;
  const int result = ReceiveFile(port, stream, header);
  if (result != 0) return result;  // a part of a file is never saved
  const QByteArray data = stream->Data();
  if (owner) {
    // Until the file is saved or the user gives up: a cancelled dialog asks whether to try
    // again, a failed save shows the dialog again.
    for (;;) {
      const QString path =
          saveDialog() ? saveDialog()(owner, QString::fromLatin1(kSystemFileName)) : QString();
      if (!path.isEmpty()) {
        if (saveWhole(path, data)) break;
        continue;
      }
      if (!askRetry()) break;
    }
  } else {
    // A file of that name in another case is written over, not doubled.
    const QString path = FindFileAnyCase(QDir::current().filePath(QString::fromLatin1(kSystemFileName)));
    while (!saveWhole(path, data) && askRetry()) {
    }
  }
  return result;
}

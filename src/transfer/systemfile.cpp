#include "transfer/systemfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/hooks.h"
#include "base/lang/messages.h"
#include "base/stream/tvstream.h"
#include "platform/messagepresenter.h"
#include "transfer/breloxcomport.h"
#include "transfer/transferhelpers.h"

namespace {

// Writes the whole file or nothing: a temporary file renamed over the target.
bool saveWhole(const QString& path, const QByteArray& data) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(data) != data.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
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
    for (;;) {
      const QString path =
          saveDialog() ? saveDialog()(owner, QString::fromLatin1(kSystemFileName)) : QString();
      if (!path.isEmpty()) {
        if (!QFileInfo(path).dir().exists() || !saveWhole(path, data))
          ShowError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.").arg(path));
        break;
      }
      if (!askRetry()) break;
    }
  } else {
    saveWhole(QDir::current().filePath(QString::fromLatin1(kSystemFileName)), data);  // failure ignored
  }
  return result;
}

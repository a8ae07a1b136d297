/*
 * Wraps BtrvCall in one function per master-data operation (open, close, get, key-only get,
 * insert, update). Each wrapper sends its status through Finish or FinishOpen: these store it in
 * BtrvLastStatus for BtrvOk and, while BtrvErrorReports is true, show a box for any non-zero
 * status. The message is built from texts looked up by number through a replaceable text source.
 * An open's box also carries BtrvFileReason, which looks at the file's folder and adds the
 * engine's last message.
 */
#include "dataengine/btrvoperations.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <map>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/hooks.h"
#include "platform/recordmanager/recordmanager.h"

int32_t BtrvLastStatus = 0;
bool BtrvErrorReports = true;

namespace {

// Dummy data and key buffer, plus a shared length, for calls that send no data; BtrvOpen zeroes
// the length before its call.
void* gNil = nullptr;
uint16_t gDataLen = 0;

// Function-local statics that stay empty until a setter installs a source; while empty, the
// built-in lookup is used.
std::function<QString(int)>& TextSource() {
  static std::function<QString(int)> source;
  return source;
}
std::function<int64_t()>& FreeSpaceSource() {
  static std::function<int64_t()> source;
  return source;
}

// Every text is cut to 255 characters, whichever source gave it.
QString Text(int nr) {
  const QString t = TextSource() ? TextSource()(nr) : GetLanguageText(nr);
  return t.left(255);
}

int64_t FreeSpaceOfCurrentDrive() {
  if (FreeSpaceSource()) return FreeSpaceSource()();
  return QStorageInfo(QDir::currentPath()).bytesAvailable();
}

// A number right-aligned in `width` characters; wider numbers become that many asterisks.
QString Field(int32_t value, int width) {
  const QString s = QString::number(value);
  // Example: Field(7, 3) gives "  7", and Field(12345, 4) gives "****".
  return s.size() > width ? QString(width, u'*') : s.rightJustified(width, u' ');
}

// The operation number is used only in the report text.
void Finish(int16_t status, int32_t op) {
  BtrvLastStatus = status;
  if (status != 0 && BtrvErrorReports) ReportBtrvStatus(status, op);
}

// An open's status: its box names the file's folder and the reason too.
void FinishOpen(int16_t status, const QString& fileName) {
  // The status line of the box names operation 0 rather than the open's own operation; the folder
  // reason follows after a carriage return.
  BtrvLastStatus = status;
  if (status != 0 && BtrvErrorReports)
    ShowError(BuildBtrvStatusMessage(status, 0) + u'\r' + BtrvFileReason(fileName, status));
}

}  // namespace

void SetBtrvTextSource(std::function<QString(int)> source) {
  platform::noteHook("SetBtrvTextSource", static_cast<bool>(source));
  TextSource() = std::move(source);
}
void SetBtrvFreeSpaceSource(std::function<int64_t()> source) {
  platform::noteHook("SetBtrvFreeSpaceSource", static_cast<bool>(source));
  FreeSpaceSource() = std::move(source);
}

bool BtrvOk() { return BtrvLastStatus == 0; }

namespace {
// The caller's key buffer size as the engine call takes it (a key is at most 255 bytes).
uint8_t DeclaredKeyLength(uint16_t KeyLen) { return static_cast<uint8_t>(std::min<uint16_t>(KeyLen, 255)); }
}  // namespace

void BtrvOpen(void* PosBlock, const QString& FileName, int8_t OpenMode, uint8_t Op) {
  gDataLen = 0;
  QByteArray name = QFile::encodeName(FileName);  // whole, zero-terminated by QByteArray
  // The key length given for the name comes from NameKeyLength, and the open mode goes in the
  // key-number slot.
  FinishOpen(BtrvCall(Op, PosBlock, gNil, gDataLen, name.data(), NameKeyLength(name), OpenMode), FileName);
}

void BtrvClose(void* PosBlock) { Finish(BtrvCall(1, PosBlock, gNil, gDataLen, gNil, 0, 0), 1); }

void BtrvGet(void* PosBlock, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum,
             uint16_t GetKind) {
  // Example: GetKind 7 (first) gives operation 12.
  const uint16_t op = static_cast<uint16_t>(5 + GetKind);
  Finish(BtrvCall(op, PosBlock, DataBuf, DataLen, KeyBuf, DeclaredKeyLength(KeyLen), KeyNum), op);
}

void BtrvGetKeyEqual(void* PosBlock, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum) {
  Finish(BtrvCall(55, PosBlock, gNil, gDataLen, KeyBuf, DeclaredKeyLength(KeyLen), KeyNum), 55);
}

void BtrvInsert(void* PosBlock, void* DataBuf, uint16_t DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum) {
  // Any length the call writes back lands in this local and is not passed back to the caller.
  uint16_t len = DataLen;
  Finish(BtrvCall(2, PosBlock, DataBuf, len, KeyBuf, DeclaredKeyLength(KeyLen), KeyNum), 2);
}

void BtrvUpdate(void* PosBlock, void* DataBuf, uint16_t DataLen, void* KeyBuf, uint16_t KeyLen, int8_t KeyNum) {
  uint16_t len = DataLen;
  Finish(BtrvCall(3, PosBlock, DataBuf, len, KeyBuf, DeclaredKeyLength(KeyLen), KeyNum), 3);
}

QString BuildBtrvStatusMessage(int32_t Status, int32_t Op) {
  // Maps a status to the number of its text; a status missing from the table gets no text, but the
  // message still shows the status and the operation numbers.
  static const std::map<int32_t, int> kTexts = {
      {3, 1052},  {4, 1053},  {5, 1054},  {6, 1055},  {8, 1056},  {11, 1057}, {12, 1058},
      {15, 1059}, {18, 1060}, {19, 1061}, {20, 1062}, {22, 1063}, {24, 1064}, {25, 1065},
      {43, 1066}, {59, 1067}, {83, 1068}, {94, 1069},
  };
  QString statusText;
  if (auto it = kTexts.find(Status); it != kTexts.end()) statusText = Text(it->second);
  // For status 15 the text is rebuilt with text 1070 and the free bytes of the current drive
  // appended.
  if (Status == 15) statusText = Text(1059) + Text(1070) + QString::number(FreeSpaceOfCurrentDrive());
  // Layout: the status text, a carriage return, text 1071, the status right-aligned in 4
  // characters, text 1072, then the operation in 3. Status 4 with operation 5 gives "   4" and "
  // 5". The whole message is then cut to 255 characters.
  const QString msg = statusText + u'\r' + Text(1071) + Field(Status, 4) + Text(1072) + Field(Op, 3);
  return msg.left(255);
}

QString BtrvFileReason(const QString& FileName, int32_t Status) {
  if (Status == 0) return {};
  const QFileInfo file(FileName);
  // The folder is the file's absolute parent path, cleaned and written with native separators.
  const QString folder = QDir::toNativeSeparators(QDir::cleanPath(file.absolutePath()));
  const QByteArray path = QFile::encodeName(folder);
  QString reason;
  // The first matching case wins. A missing folder is reported before anything else, and write
  // access is tested only for statuses 25, 94 and 46.
  if (!QFileInfo(folder).isDir())
    reason = QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(folder);
  else if ((Status == 25 || Status == 94 || Status == 46) && ::access(path.constData(), W_OK) != 0)
    reason = QStringLiteral("Der Ordner \"%1\" ist schreibgeschützt.").arg(folder);
  else if (Status == 12)
    reason = QStringLiteral("Die Datei fehlt im Ordner \"%1\".").arg(folder);
  else
    reason = QStringLiteral("Ordner: \"%1\".").arg(folder);
  // The engine's last server message, when there is one, is appended after a space.
  const QString engine = platform::recordmanager::LastServerMessage();
  return engine.isEmpty() ? reason : reason + u' ' + engine;
}

void ReportBtrvStatus(int32_t Status, int32_t Op) { ShowError(BuildBtrvStatusMessage(Status, Op)); }

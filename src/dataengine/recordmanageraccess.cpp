/*
 * Funnels every record-manager operation through BtrvCall, which uses a test-installed entry when
 * one is set and the engine otherwise, and builds the engine-wide reset, stop and version requests
 * on it. StartBtrieve checks and repairs the engine's registry settings, derives BufferLimit from
 * the communication buffer size, then asks for the version. The engine entry and BufferLimit are
 * the state these functions share.
 */
#include "dataengine/recordmanageraccess.h"

#include <array>
#include <exception>

#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "platform/hooks.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/registry.h"

namespace rm = platform::recordmanager;

// Stays at the default unless StartBtrieve reads the communication buffer size from the registry.
int32_t BufferLimit = kDefaultBufferLimit;

const QString kBtrvSettingsKey = QString::fromLatin1(rm::kSettingsKey);

namespace {

tBtrvEngineEntry& EngineEntry() {
  static tBtrvEngineEntry entry;
  return entry;
}

const QString kMaxComm = QStringLiteral("Max Communication Buffer Size");
const QString kCompression = QStringLiteral("Compression Buffer Size");
const QString kSharing = QStringLiteral("File Sharing On Local Drives");
const QString kBalanced = QStringLiteral("Balanced Trees");
const QString kCache = QStringLiteral("Cache Size");
constexpr int kMinCacheSize = 4194304;  // 4 MB

void Trace(const QString& text, uint8_t kind) { WriteLog(text, kind, true); }

}  // namespace

// An empty function makes BtrvCall fall back to rm::Call; the hook note records only whether an
// entry was installed.
void SetBtrvEngineEntry(tBtrvEngineEntry entry) {
  platform::noteHook("SetBtrvEngineEntry", static_cast<bool>(entry));
  EngineEntry() = std::move(entry);
}

// Goes straight to rm::Call, so a wrapper installed through SetBtrvEngineEntry can forward a call
// without reaching BtrvCall and so calling itself again.
int16_t CallOwnEngine(uint16_t op, void* posBlock, void* dataBuf, uint32_t* dataLen, void* keyBuf,
                      uint8_t keyLen, int8_t keyNum) {
  return rm::Call(op, posBlock, dataBuf, dataLen, keyBuf, keyLen, keyNum);
}

int16_t BtrvCall(uint16_t Op, void* PosBlock, void* DataBuf, uint16_t& DataLen, void* KeyBuf, uint8_t KeyLen,
                 int8_t KeyNum) {
  // The engine works on a 32-bit length; narrowing back keeps only the low 16 bits, so a returned
  // 70000 arrives as 4464.
  uint32_t len = DataLen;
  const int16_t status = EngineEntry() ? EngineEntry()(Op, PosBlock, DataBuf, &len, KeyBuf, KeyLen, KeyNum)
                                       : rm::Call(Op, PosBlock, DataBuf, &len, KeyBuf, KeyLen, KeyNum);
  DataLen = static_cast<uint16_t>(len);
  // An open that succeeds with a word of the engine's own (the owner's open of a server file whose
  // unique index cannot be made again, a value being stored twice) shows it: the file is usable,
  // and the owner learns which records to mend. The engine's message is emptied at every open.
  if (status == 0 && Op % 100 == rm::opOpen && Op < rm::kConcurrentTransaction &&
      !rm::LastServerMessage().isEmpty())
    ShowWarning(rm::LastServerMessage());
  return status;
}

void BtrvReset() {
  uint16_t len = 0;
  BtrvCall(rm::opReset, nullptr, nullptr, len, nullptr, 0, 0);
}

void BtrvStop() {
  BtrvReset();
  uint16_t len = 0;
  BtrvCall(rm::opStop, nullptr, nullptr, len, nullptr, 0, 0);
}

// Asks with a zeroed position block and a 15-byte buffer. The first two little-endian words are
// version and revision, and byte 4 is the platform letter. Example: bytes 6,0,5,0,'S' give
// "BTRIEVE /S  Version 6.05", with revision 5 padded to " 5" and its blank made a zero. A revision
// of 123 is cut to "12", and only two digits of the version are kept.
void BtrvVersion(QString& Text) {
  std::array<uint8_t, rm::kPosBlockSize> posBlock{};
  std::array<uint8_t, 15> data{};
  uint16_t len = static_cast<uint16_t>(data.size());
  const int16_t status = BtrvCall(rm::opVersion, posBlock.data(), data.data(), len, nullptr, 0, 0);
  Text = QStringLiteral("BTRIEVE");
  if (status != 0) {
    Text += QStringLiteral("  Version X.XX");
    return;
  }
  const uint16_t version = static_cast<uint16_t>(data[0] | (data[1] << 8));
  const uint16_t revision = static_cast<uint16_t>(data[2] | (data[3] << 8));
  const char platformChar = static_cast<char>(data[4]);
  if (platformChar != ' ') Text += QStringLiteral(" /") + QChar::fromLatin1(platformChar);
  Text += QStringLiteral("  Version ");
  Text += QString::number(version).left(2);
  Text += u'.';
  QString rev = QString::number(revision).rightJustified(2, u' ').left(2);
  if (rev.startsWith(u' ')) rev[0] = u'0';
  Text += rev;
}

void DoneRecordManagerAccess() {
  BtrvReset();
  BtrvStop();
}

// Opens a file name the engine will not find, read-only with operation 200, and ignores the
// status. The key length is 13: the 12 name bytes plus the terminator. The reset afterwards
// releases anything the attempt left open.
void CreateBtrvKey() {
  Trace(QStringLiteral("· CreateBtrvKey ..."), tracelog::kPlain);
  std::array<uint8_t, rm::kPosBlockSize> posBlock{};
  QByteArray name("abcdefgh.ijk");
  uint16_t len = 0;
  BtrvCall(200, posBlock.data(), nullptr, len, name.data(), NameKeyLength(name), rm::kOpenReadOnly);
  BtrvReset();
  Trace(QStringLiteral("· ... CreateBtrvKey"), tracelog::kPlain);
}

void StartBtrieve() {
  Trace(QStringLiteral("· StartBtrieve ..."), tracelog::kBegin);
  Trace(QStringLiteral("· Registrierung prüfen ..."), tracelog::kPlain);
  {
    platform::tRegistry reg(platform::RegistryRoot::LocalMachine);
    bool refused = false;
    // The key is opened read-only first; when it is missing, CreateBtrvKey lets the engine write
    // it and the open is tried once more.
    bool open = reg.OpenKeyReadOnly(kBtrvSettingsKey);
    if (!open) {
      CreateBtrvKey();
      open = reg.OpenKeyReadOnly(kBtrvSettingsKey);
    }
    if (!open) {
      refused = true;
    } else {
      try {
        // BufferLimit takes the raw size at once; if a later read raises, the catch leaves it
        // there rather than at the reduced value set below.
        const int maxComm = reg.ReadInteger(kMaxComm);
        BufferLimit = maxComm;
        const int compression = reg.ReadInteger(kCompression);
        // A repair is needed when the compression buffer is smaller than the communication buffer
        // or either switch reads "0". For example, 16384 and 8192 lead to writing 16384 as the
        // compression size.
        const bool repair = compression < maxComm || reg.ReadString(kSharing) == QStringLiteral("0") ||
                            reg.ReadString(kBalanced) == QStringLiteral("0");
        if (repair) {
          if (!reg.OpenKey(kBtrvSettingsKey, false)) {
            refused = true;
          } else {
            reg.WriteInteger(kCompression, maxComm);
            reg.WriteString(kSharing, QStringLiteral("1"));
            // The cache is only raised to the minimum, never lowered.
            if (reg.ReadInteger(kCache) < kMinCacheSize) reg.WriteInteger(kCache, kMinCacheSize);
            reg.WriteString(kBalanced, QStringLiteral("1"));
          }
        }
        // Example: a communication buffer of 16384 gives 16000, the same as the default.
        BufferLimit = maxComm - 384;
      } catch (const std::exception& e) {
        // The application's standard display of an exception: its message in an error box.
        ShowError(QString::fromUtf8(e.what()));
      }
    }
    // The key file lies in the user's own folders: the message names it and why it cannot be
    // written (no advice to start the program with other rights).
    if (refused)
      ShowError(QStringLiteral("Zugriff auf die Registrierung verweigert.") +
                FileAndReason(platform::tRegistry::StorageFile(), platform::tRegistry::StorageProblem()));
    // Closes on every path, including a refused open and a caught exception.
    reg.CloseKey();
  }
  Trace(QStringLiteral("· ... Registrierung geprüft"), tracelog::kPlain);
  Trace(QStringLiteral("· BtrvVersion ..."), tracelog::kPlain);
  QString version;
  BtrvVersion(version);
  Trace(QStringLiteral("· ... BtrvVersion"), tracelog::kPlain);
  Trace(QStringLiteral("· ... StartBtrieve"), tracelog::kEnd);
}

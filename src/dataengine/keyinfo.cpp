/*
 * Reads the record manager's settings key from the local machine's registry into name/value lines
 * and flags the values that need attention. Without allKeys it reads five known values by name in
 * a fixed order. With it, it walks every value name of the key and formats each one by its
 * registry data type. The size rules compare against the communication buffer size, which is read
 * before either branch builds a line.
 */
#include "dataengine/keyinfo.h"

#include "base/stream/exceptions.h"
#include "dataengine/recordmanageraccess.h"
#include "platform/registry.h"

namespace {

// Method name passed with each exception raised below.
const QString kMethod = QStringLiteral("tDlgBtrvInfo.FillKeys");
const QString kMaxComm = QStringLiteral("Max Communication Buffer Size");
const QString kCompression = QStringLiteral("Compression Buffer Size");
const QString kCache = QStringLiteral("Cache Size");
const QString kSharing = QStringLiteral("File Sharing On Local Drives");
const QString kBalanced = QStringLiteral("Balanced Trees");

// Value names match without regard to case, so "cache size" gets the same highlight as "Cache
// Size".
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A buffer size below the communication buffer limits what the engine moves in one call.
bool SizeHighlighted(const QString& name, int value, int maxComm) {
  // Example: a cache size of 4096 with a communication buffer of 8192 is highlighted; 8192 or more
  // is not.
  return (SameName(name, kCompression) || SameName(name, kCache)) && value < maxComm;
}

// Sharing on local drives and balanced trees must be switched on ("1").
bool TextHighlighted(const QString& name, const QString& value) {
  return (SameName(name, kSharing) || SameName(name, kBalanced)) && value != QStringLiteral("1");
}

}  // namespace

void FillKeys(tKeyInfoList& lines, bool allKeys) {
  lines.clear();
  platform::tRegistry reg(platform::RegistryRoot::LocalMachine);
  // The existence check comes first so that a missing key and a key that fails to open raise
  // different messages.
  if (!reg.KeyExists(kBtrvSettingsKey))
    throw EDevException::CreateFmt(QStringLiteral("Der Schlüsel \"%S\" ist nicht vorhanden."), {kBtrvSettingsKey},
                                   kMethod);
  if (!reg.OpenKeyReadOnly(kBtrvSettingsKey))
    throw EDevException::CreateFmt(QStringLiteral("Der Schlüssel \"%S\" konnte nicht geöffnet werden."),
                                   {kBtrvSettingsKey}, kMethod);

  const int maxComm = reg.ReadInteger(kMaxComm);
  if (!allKeys) {
    // The communication buffer size is the reference for the other sizes and is never highlighted
    // itself.
    lines.push_back({kMaxComm, QString::number(maxComm), false});
    for (const QString& name : {kCompression, kCache}) {
      const int value = reg.ReadInteger(name);
      lines.push_back({name, QString::number(value), value < maxComm});
    }
    for (const QString& name : {kSharing, kBalanced}) {
      const QString value = reg.ReadString(name);
      lines.push_back({name, value, value != QStringLiteral("1")});
    }
    return;
  }

  // Each value name in the order GetValueNames returns them; maxComm comes from the read above
  // even if that value is absent from this list.
  for (const QString& name : reg.GetValueNames()) {
    tKeyInfo line{name, QString(), false};
    const platform::RegistryDataType type = reg.GetDataType(name);
    switch (type) {
      case platform::RegistryDataType::Unknown:
        line.Value = QStringLiteral("(unbek. Typ)");
        break;
      case platform::RegistryDataType::String:
      case platform::RegistryDataType::ExpandString:
        line.Value = reg.ReadString(name);
        line.Highlight = TextHighlighted(name, line.Value);
        break;
      case platform::RegistryDataType::Integer: {
        const int value = reg.ReadInteger(name);
        line.Value = QString::number(value);
        line.Highlight = SizeHighlighted(name, value, maxComm);
        break;
      }
      case platform::RegistryDataType::Binary:
        line.Value = QStringLiteral("(Binärdaten)");
        break;
      // Lines pushed before the unexpected type stay in `lines` when this raises.
      default:
        throw EDevException::CreateFmt(QStringLiteral("Ungültiger Datentyp (%D)"), {static_cast<int>(type)},
                                       kMethod);
    }
    lines.push_back(std::move(line));
  }
}

// The engine's settings key in the registry. The engine writes it with its defaults when it
// starts and the key is missing; the program's start checks and repairs the values.
#include "platform/recordmanager/recordmanager.h"
#include "platform/registry.h"

namespace platform::recordmanager {

const char* const kSettingsKey =
    "\\SOFTWARE\\Btrieve Technologies\\Microkernel Workstation Engine\\Version  6.15\\Settings";

void WriteSettingsKeyIfMissing() {
  tRegistry reg(RegistryRoot::LocalMachine);
  const QString key = QString::fromLatin1(kSettingsKey);
  if (reg.KeyExists(key)) return;
  try {
    if (!reg.OpenKey(key, true)) return;
    // The defaults need no repair: the compression buffer is as large as the communication
    // buffer, sharing on local drives and balanced trees are on, the cache is 4 MB.
    reg.WriteInteger(QStringLiteral("Max Communication Buffer Size"), 65280);
    reg.WriteInteger(QStringLiteral("Compression Buffer Size"), 65280);
    reg.WriteInteger(QStringLiteral("Cache Size"), 4194304);
    reg.WriteString(QStringLiteral("File Sharing On Local Drives"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("Balanced Trees"), QStringLiteral("1"));
  } catch (const ERegistryException&) {
    // A registry that cannot be written is reported by the program's settings check.
  }
}

}  // namespace platform::recordmanager

/*
 * Records, per setter name, whether its hook is currently set; a later call for the same name
 * overwrites the earlier entry.
 */
#include "platform/hooks.h"

#include <QMap>

namespace platform {
namespace {
// A function-local static, so the map is built on first use, even when a setter runs during static
// initialization.
QMap<QString, bool>& states() {
  static QMap<QString, bool> s;
  return s;
}
}  // namespace

void noteHook(const char* setter, bool installed) { states().insert(QString::fromLatin1(setter), installed); }
bool hookInstalled(const QString& setter) { return states().value(setter, false); }
QStringList notedHooks() { return states().keys(); }

}  // namespace platform

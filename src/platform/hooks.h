#pragma once
// The global hooks through which a lower folder reaches a higher one (the setters
// SetXxxSource, SetXxxHook, SetXxxFactory, ...) report here whenever they are set or
// cleared, under the setter's name. The start-up installs them folder by folder
// (InstallBaseHooks, InstallFrameUi, ...); this record lets a test check that none was left
// empty.
#include <QStringList>

namespace platform {

// Called by a setter with its own name and whether the hook is now set.
void noteHook(const char* setter, bool installed);
// Whether the hook of that setter is set now (false for a setter never called).
bool hookInstalled(const QString& setter);
// Every setter called so far, installed or not, sorted.
QStringList notedHooks();

}  // namespace platform

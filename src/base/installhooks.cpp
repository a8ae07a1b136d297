/*
 * Sends every stream error report to the message layer's error box.
 */
#include "base/installhooks.h"

#include "base/lang/messages.h"
#include "base/stream/tvstream.h"

void InstallBaseHooks() { SetStreamErrorReporter([](const QString& message) { ShowError(message); }); }

#pragma once
// The widget layer of the platform: installs what the model layer reaches through hooks.

namespace platform {
// The Qt message presenter as default presenter, the beep, the desktop's file icons and the
// printer device on QPrinter. Called once at start-up (and by the widget tests' main).
void InstallPlatformUi();
}  // namespace platform

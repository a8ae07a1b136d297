#pragma once
// The operating system's default warning beep. The widget layer installs the sound
// (platform/ui/platformui.h); without it a beep is silent.
#include <functional>

namespace platform {
void Beep();
void SetBeepHandler(std::function<void()> handler);
}  // namespace platform

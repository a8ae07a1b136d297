#pragma once
// The operating system's default warning beep.
namespace platform {
void Beep();
}

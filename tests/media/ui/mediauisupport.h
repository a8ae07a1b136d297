#pragma once
#include "mediasupport.h"
#include "media/ui/mediaui.h"

namespace mediasupport {

struct tInstalledMediaUi {
  tInstalledMediaUi() { InstallMediaUi(); }
};

// The media ui installed, then a temporary media base directory (which replaces the
// application's media directory that the install sets).
class tMediaUiBase : private tInstalledMediaUi, public tMediaBase {};

}  // namespace mediasupport

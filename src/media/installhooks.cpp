/*
 * Installs two hooks: the application object makes its client image as a tClientImage, and the
 * page header draws the logo through it.
 */
#include "media/installhooks.h"

#include <memory>

#include "frame/breloxapp.h"
#include "media/imageenitem.h"
#include "printing/header.h"

void InstallMediaHooks() {
  SetApplicationClientImageFactory([] { return std::make_unique<tClientImage>(); });
  SetClientLogoDrawer([](tMetaFileRecorder& recorder, const platform::tRect& rect) {
    tBreloxApp* app = BreloxApp();
    auto* logo = app ? dynamic_cast<tClientImage*>(app->GetClientImage()) : nullptr;
    // False tells the header nothing was drawn: no application, another image type, or no file.
    if (!logo || !logo->Exists()) return false;
    logo->Draw(&recorder, rect);
    return true;
  });
}

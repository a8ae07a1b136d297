/*
 * Connects the media model to its widgets at start-up and finds an item's viewer. InstallMediaUi
 * registers with the model a view factory, a print picture loader, the media path source, the
 * open-dialog runner, the client image factory and the logo drawer. The view factory picks a
 * viewer by the item's dynamic type.
 */
#include "media/ui/mediaui.h"

#include <QApplication>
#include <QStringList>

#include "base/stream/exceptions.h"
#include "frame/breloxapp.h"
#include "media/imageenitem.h"
#include "media/ui/dmpviewer.h"
#include "media/ui/imageenviewer.h"
#include "media/ui/mediaviewer.h"
#include "media/ui/openmediadialog.h"
#include "media/ui/pdfviewer.h"
#include "media/ui/wmpviewer.h"
#include "printing/header.h"

namespace {

// The first matching cast wins, so a kind derived from another must come before it. A kind not
// listed gets a viewer whose CreateControl returns nullptr, and tMediaViewer::createViewer then
// stops before making any control.
std::unique_ptr<tMediaItemView> createView(tMediaItem& item) {
  if (auto* image = dynamic_cast<tImageEnItem*>(&item)) return std::make_unique<tImageEnViewer>(*image);
  if (auto* video = dynamic_cast<tDMPItem*>(&item)) return std::make_unique<tDMPViewer>(*video);
  if (auto* audio = dynamic_cast<tWMPItem*>(&item)) return std::make_unique<tWMPViewer>(*audio);
  if (auto* pdf = dynamic_cast<tPDFItem*>(&item)) return std::make_unique<tPDFViewer>(*pdf);
  if (auto* other = dynamic_cast<tDefaultMediaItem*>(&item)) return std::make_unique<tDefaultMediaViewer>(*other);
  // A kind without a viewer control of its own: the ownership rules without a control.
  struct tNoControlViewer : tMediaViewer {
    using tMediaViewer::tMediaViewer;
    QWidget* CreateControl(QWidget*) override { return nullptr; }
  };
  return std::make_unique<tNoControlViewer>(item);
}

}  // namespace

void InstallMediaUi() {
  SetMediaItemViewFactory(&createView);
  SetPrintPictureLoader(&LoadPrintPictureWithProgress);
  SetMediaBasePathSource([] {
    tBreloxApp* app = BreloxApp();
    // With no application object, the media path is an empty string.
    return app ? app->GetMediaPath() : QString();
  });
  SetOpenMediaDialogRunner(&RunOpenMediaDialogUi);
  SetApplicationClientImageFactory([] { return std::make_unique<tClientImage>(); });
  SetClientLogoDrawer([](tMetaFileRecorder& recorder, const platform::tRect& rect) {
    tBreloxApp* app = BreloxApp();
    auto* logo = app ? dynamic_cast<tClientImage*>(app->GetClientImage()) : nullptr;
    // Returns false, drawing nothing, when there is no application, its client image is not a
    // tClientImage, or the logo does not exist.
    if (!logo || !logo->Exists()) return false;
    logo->Draw(&recorder, rect);
    return true;
  });
}

tMediaViewer& MediaViewer(tMediaItem& item) {
  // Fails when the item has no view or its view is not a tMediaViewer.
  auto* viewer = dynamic_cast<tMediaViewer*>(item.View());
  if (!viewer)
    throw EDevException(QStringLiteral("Keine Anzeige für Multimediaeinträge installiert."),
                        QStringLiteral("MediaViewer"));
  return *viewer;
}

/*
 * Maps each stored class ID to the function that rebuilds its object from a stream, so loading can
 * dispatch on the ID it reads.
 */
#include "media/registerclasses.h"

#include "base/stream/streamregistry.h"
#include "media/dmpitem.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"
#include "media/pdfitem.h"
#include "media/wmpitem.h"

void RegisterMediaClasses() {
  RegisterStreamClass({kDefaultMediaItemClassID, &CreateFromStream<tDefaultMediaItem>});
  RegisterStreamClass({kImageEnItemClassID, &CreateFromStream<tImageEnItem>});
  RegisterStreamClass({kWMPItemClassID, &CreateFromStream<tWMPItem>});
  RegisterStreamClass({kPDFItemClassID, &CreateFromStream<tPDFItem>});
  RegisterStreamClass({kDMPItemClassID, &CreateFromStream<tDMPItem>});
  RegisterStreamClass({kMediaItemsClassID, &tMediaItems::LoadMediaItems});
  // Both old picture IDs load as tPictureItemOld, and both item-list IDs, current and old, go
  // through tMediaItems::LoadMediaItems.
  RegisterStreamClass({kPictureItemOldClassID1, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kPictureItemOldClassID2, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kMediaItemsOldClassID, &tMediaItems::LoadMediaItems});
}

#include "media/registerclasses.h"

#include "base/stream/streamregistry.h"
#include "media/imageenitem.h"
#include "media/mediaitem.h"

void RegisterMediaClasses() {
  RegisterStreamClass({kDefaultMediaItemClassID, &CreateFromStream<tDefaultMediaItem>});
  RegisterStreamClass({kImageEnItemClassID, &CreateFromStream<tImageEnItem>});
  RegisterStreamClass({kMediaItemsClassID, &tMediaItems::LoadMediaItems});
  RegisterStreamClass({kPictureItemOldClassID1, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kPictureItemOldClassID2, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kMediaItemsOldClassID, &tMediaItems::LoadMediaItems});
}

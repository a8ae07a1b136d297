#include "media/registerclasses.h"

#include "base/streamregistry.h"
#include "media/mediaitem.h"

void RegisterMediaClasses() {
  RegisterStreamClass({kDefaultMediaItemClassID, &CreateFromStream<tDefaultMediaItem>});
  RegisterStreamClass({kMediaItemsClassID, &tMediaItems::LoadMediaItems});
  RegisterStreamClass({kPictureItemOldClassID1, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kPictureItemOldClassID2, &CreateFromStream<tPictureItemOld>});
  RegisterStreamClass({kMediaItemsOldClassID, &tMediaItems::LoadMediaItems});
}

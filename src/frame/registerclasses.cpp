/*
 * Fills the stream class registry with one entry per stored class of the frame. Each entry pairs
 * the class id that an object stream records for an object with CreateFromStream for that class,
 * or CreateFromStreamOld for the old right layout. Objects of these classes can only be read back
 * once RegisterFrameClasses has run, so it has to come before any stream holding them is read.
 */
#include "frame/registerclasses.h"

#include "base/stream/streamregistry.h"
#include "frame/breloxextension.h"
#include "frame/colorallocation.h"
#include "frame/filter.h"
#include "frame/filterlist.h"
#include "frame/normpath.h"
#include "frame/pathsettinglist.h"
#include "frame/user.h"
#include "frame/right.h"

void RegisterFrameClasses() {
  // Search paths.
  RegisterStreamClass({kFilterClassID, &CreateFromStream<TFilter>});
  RegisterStreamClass({kFilterListClassID, &CreateFromStream<TFilterList>});
  RegisterStreamClass({kNormPathClassID, &CreateFromStream<TNormPath>});
  RegisterStreamClass({kEx1PathClassID, &CreateFromStream<TEx1Path>});
  RegisterStreamClass({kEx2PathClassID, &CreateFromStream<TEx2Path>});
  RegisterStreamClass({kPathSettingClassID, &CreateFromStream<TPathSetting>});
  RegisterStreamClass({kPathSettingListClassID, &CreateFromStream<TPathSettingList>});
  // File kinds.
  RegisterStreamClass({kBreloxExtensionClassID, &CreateFromStream<tBreloxExtension>});
  // Rights: the old layout of the load-and-store right is read only.
  RegisterStreamClass({rightclassid::BaseLoadStoreRightOld, &CreateFromStreamOld<TBaseLoadStoreRight>});
  // Both 23502 and 23505 produce a TBaseLoadStoreRight, whose GetClassID returns 23505. A right
  // read in the old layout is therefore stored again in the current one, and nothing ever writes
  // 23502.
  RegisterStreamClass({rightclassid::BaseLoadStoreRight, &CreateFromStream<TBaseLoadStoreRight>});
  RegisterStreamClass({rightclassid::SimpleBoolRight, &CreateFromStream<tSimpleBoolRight>});
  RegisterStreamClass({rightclassid::BoolRightsArray, &CreateFromStream<tBoolRightsArray>});
  RegisterStreamClass({rightclassid::TALUSettingsRights, &CreateFromStream<tTALUSettingsRights>});
  RegisterStreamClass({rightclassid::SearchPathRights, &CreateFromStream<tSearchPathRights>});
  // Users.
  RegisterStreamClass({kUserClassID, &CreateFromStream<TUser>});
  RegisterStreamClass({kPathUserClassID, &CreateFromStream<TPathUser>});
  // Colour allocations.
  RegisterStreamClass({kColorAllocationClassID, &CreateFromStream<tColorAllocation>});
  RegisterStreamClass({kColorAllocationsClassID, &CreateFromStream<tColorAllocations>});
  RegisterStreamClass({kColorAllocationsCollectionClassID, &CreateFromStream<tColorAllocationsCollection>});
}

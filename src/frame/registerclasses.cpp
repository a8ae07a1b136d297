#include "frame/registerclasses.h"

#include "base/streamregistry.h"
#include "frame/breloxextension.h"
#include "frame/colorallocation.h"
#include "frame/filter.h"
#include "frame/right.h"

void RegisterFrameClasses() {
  // Search paths.
  RegisterStreamClass({kFilterClassID, &CreateFromStream<TFilter>});
  // File kinds.
  RegisterStreamClass({kBreloxExtensionClassID, &CreateFromStream<tBreloxExtension>});
  // Rights: the old layout of the load-and-store right is read only.
  RegisterStreamClass({rightclassid::BaseLoadStoreRightOld, &CreateFromStreamOld<TBaseLoadStoreRight>});
  RegisterStreamClass({rightclassid::BaseLoadStoreRight, &CreateFromStream<TBaseLoadStoreRight>});
  RegisterStreamClass({rightclassid::SimpleBoolRight, &CreateFromStream<tSimpleBoolRight>});
  RegisterStreamClass({rightclassid::BoolRightsArray, &CreateFromStream<tBoolRightsArray>});
  RegisterStreamClass({rightclassid::TALUSettingsRights, &CreateFromStream<tTALUSettingsRights>});
  RegisterStreamClass({rightclassid::SearchPathRights, &CreateFromStream<tSearchPathRights>});
  // Colour allocations.
  RegisterStreamClass({kColorAllocationClassID, &CreateFromStream<tColorAllocation>});
}

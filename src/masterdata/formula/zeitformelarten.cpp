#include "masterdata/formula/zeitformelarten.h"

#include "base/stream/streamregistry.h"
#include "masterdata/formula/aformelcode.h"

void RegisterZeitformelArtenClasses() {
  RegisterStreamClass({kAFormelCodeClassID, &CreateFromStream<tAFormelCode>});
}

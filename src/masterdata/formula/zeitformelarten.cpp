/*
 * Registers the stream classes of the general formula's code, the general formula and the TOMBEL
 * formula for loading.
 */
#include "masterdata/formula/zeitformelarten.h"

#include "base/stream/streamregistry.h"
#include "masterdata/formula/aformelcode.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"

void RegisterZeitformelArtenClasses() {
  RegisterStreamClass({kAFormelCodeClassID, &CreateFromStream<tAFormelCode>});
  RegisterAllgemeineFormelClasses();
  RegisterTombelFormelClasses();
}

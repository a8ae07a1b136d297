/*
 * Registers each print layout class's stream class id with a factory, so objects can be created by
 * the id stored in a stream. The rectangle and text classes have an old id that uses
 * CreateFromStreamOld besides their current id.
 */
#include "dataengine/printlayout/registerprintlayout.h"

#include "base/stream/streamregistry.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"

void RegisterPrintLayoutClasses() {
  RegisterStreamClass({kPrintingGroupClassID, &CreateFromStream<tPrintingGroup>});
  RegisterStreamClass({kPrintingRectOldClassID, &CreateFromStreamOld<tPrintingRect>});
  RegisterStreamClass({kPrintingLineClassID, &CreateFromStream<tPrintingLine>});
  RegisterStreamClass({kPrintingTextOldClassID, &CreateFromStreamOld<tPrintingText>});
  RegisterStreamClass({kPrintingImageClassID, &CreateFromStream<tPrintingImage>});
  RegisterStreamClass({kPrintingFieldClassID, &CreateFromStream<tPrintingField>});
  RegisterStreamClass({kPrintingSystemFieldClassID, &CreateFromStream<tPrintingSystemField>});
  // The table's parts are registered under their own ids because the table stores them as separate
  // objects with class id.
  RegisterStreamClass({kPrintingTableClassID, &CreateFromStream<tPrintingTableObject>});
  RegisterStreamClass({kPrintingTableHeaderClassID, &CreateFromStream<tPrintingTableHeader>});
  RegisterStreamClass({kPrintingTableRowClassID, &CreateFromStream<tPrintingTableRow>});
  RegisterStreamClass({kPrintingTableFooterClassID, &CreateFromStream<tPrintingTableFooter>});
  RegisterStreamClass({kPrintingRectClassID, &CreateFromStream<tPrintingRect>});
  RegisterStreamClass({kPrintingTextClassID, &CreateFromStream<tPrintingText>});
}

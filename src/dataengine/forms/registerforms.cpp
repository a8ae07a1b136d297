/*
 * Registers each stored class of the form engine with the stream registry, so that objects can be
 * recreated from their class ids while reading. Each record pairs an id with the factory to call.
 * Ids marked Old use CreateFromStreamOld for the older stored layout of the same class. The check
 * at the start makes a repeated call return early while the first record is still registered with
 * this unit's factory.
 */
#include "dataengine/forms/registerforms.h"

#include "base/stream/streamregistry.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/forms/screentableversion.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/screenmask/screentableobject.h"

// Only the first record is tested: if its id maps to this unit's factory, the whole table is taken
// as registered. If the id is held by another factory, the loop runs, and RegisterStreamClass has
// to deal with the clash.
void RegisterFormularClasses() {
  // The unit registers once: while the registry holds its first record, a further call is
  // the same unit starting again.
  if (const tStreamRegistration* first = FindStreamClass(kFormularClassListClassID, true);
      first && first->Load == &CreateFromStream<tFormularClassList>)
    return;
  // The formular class list must stay the first record, because it is the one the early return
  // tests.
  static const tStreamRegistration kRecords[] = {
      {kFormularClassListClassID, &CreateFromStream<tFormularClassList>},
      {kFormularClassClassID, &CreateFromStream<tFormularClass>},
      {kFormularTypeClassID, &CreateFromStream<tFormularType>},
      {kDataFieldAttributesClassID, &CreateFromStream<tDataFieldAttributes>},
      {kDataFieldAttributesOldClassID, &CreateFromStreamOld<tDataFieldAttributes>},
      {kSubClassInfosClassID, &CreateFromStream<tSubClassInfos>},
      {kFieldPathsClassID, &CreateFromStream<tFieldPaths>},
      {kDataFieldsClassID, &CreateFromStream<tDataFields>},
      {kScreenMaskVersionClassID, &CreateFromStream<tScreenMaskVersion>},
      {kScreenMaskGroupClassID, &CreateFromStream<tScreenMaskGroup>},
      {kScreenMaskRectClassID, &CreateFromStream<tScreenMaskRect>},
      {kScreenMaskLineClassID, &CreateFromStream<tScreenMaskLine>},
      {kScreenMaskTextClassID, &CreateFromStream<tScreenMaskText>},
      {kScreenMaskImageClassID, &CreateFromStream<tScreenMaskImage>},
      {kScreenMaskFieldClassID, &CreateFromStream<tScreenMaskField>},
      {kScreenTableVersionClassID, &CreateFromStream<tScreenTableVersion>},
      {kScreenTableObjectClassID, &CreateFromStream<tScreenTableObject>},
      {kPrintingVersionClassID, &CreateFromStream<tPrintingVersion>},
      {kPrintingGroupClassID, &CreateFromStream<tPrintingGroup>},
      {kPrintingRectClassID, &CreateFromStream<tPrintingRect>},
      {kPrintingRectOldClassID, &CreateFromStreamOld<tPrintingRect>},
      {kPrintingLineClassID, &CreateFromStream<tPrintingLine>},
      {kPrintingTextClassID, &CreateFromStream<tPrintingText>},
      {kPrintingTextOldClassID, &CreateFromStreamOld<tPrintingText>},
      {kPrintingImageClassID, &CreateFromStream<tPrintingImage>},
      {kPrintingFieldClassID, &CreateFromStream<tPrintingField>},
      {kPrintingSystemFieldClassID, &CreateFromStream<tPrintingSystemField>},
      {kPrintingTableClassID, &CreateFromStream<tPrintingTableObject>},
      {kPrintingTableHeaderClassID, &CreateFromStream<tPrintingTableHeader>},
      {kPrintingTableRowClassID, &CreateFromStream<tPrintingTableRow>},
      {kPrintingTableFooterClassID, &CreateFromStream<tPrintingTableFooter>},
  };
  // Records are registered in table order, so the record that the guard checks goes in first.
  for (const tStreamRegistration& rec : kRecords) RegisterStreamClass(rec);
}

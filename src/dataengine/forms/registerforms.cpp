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
#include "dataengine/printlayout/registerprintlayout.h"

void RegisterFormularClasses() {
  RegisterStreamClass({kFormularClassListClassID, &CreateFromStream<tFormularClassList>});
  RegisterStreamClass({kFormularClassClassID, &CreateFromStream<tFormularClass>});
  RegisterStreamClass({kFormularTypeClassID, &CreateFromStream<tFormularType>});
  RegisterStreamClass({kScreenMaskVersionClassID, &CreateFromStream<tScreenMaskVersion>});
  RegisterStreamClass({kDataFieldAttributesOldClassID, &CreateFromStreamOld<tDataFieldAttributes>});
  RegisterStreamClass({kScreenTableVersionClassID, &CreateFromStream<tScreenTableVersion>});
  RegisterStreamClass({kPrintingVersionClassID, &CreateFromStream<tPrintingVersion>});
  RegisterStreamClass({kSubClassInfosClassID, &CreateFromStream<tSubClassInfos>});
  RegisterStreamClass({kFieldPathsClassID, &CreateFromStream<tFieldPaths>});
  RegisterStreamClass({kDataFieldsClassID, &CreateFromStream<tDataFields>});
  RegisterStreamClass({kDataFieldAttributesClassID, &CreateFromStream<tDataFieldAttributes>});
  RegisterPrintLayoutClasses();
}

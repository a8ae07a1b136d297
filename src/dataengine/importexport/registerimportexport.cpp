#include "dataengine/importexport/registerimportexport.h"

#include "base/stream/streamregistry.h"
#include "dataengine/importexport/txtexport.h"
#include "dataengine/importexport/txtimport.h"

void RegisterImportExportClasses() {
  RegisterStreamClass({kTxtSubstitutionClassID, &CreateFromStream<tTxtSubstitution>});
  RegisterStreamClass({kTxtExportVersionClassID, &CreateFromStream<tTxtExportVersion>});
  RegisterStreamClass({kTxtExportFieldClassID, &CreateFromStream<tTxtExportField>});
  RegisterStreamClass({kTxtExportContainerClassID, &CreateFromStream<tTxtExportContainer>});
  RegisterStreamClass({kTxtExportTextClassID, &CreateFromStream<tTxtExportText>});
  RegisterStreamClass({kTxtImportVersionClassID, &CreateFromStream<tTxtImportVersion>});
  RegisterStreamClass({kTxtImportContainerClassID, &CreateFromStream<tTxtImportContainer>});
  RegisterStreamClass({kTxtImportFieldClassID, &CreateFromStream<tTxtImportField>});
  RegisterStreamClass({kTxtImportEmptyClassID, &CreateFromStream<tTxtImportEmpty>});
}

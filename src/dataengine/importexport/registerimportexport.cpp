/*
 * Fills the stream class registry with the text and database import and export classes. Each call
 * pairs one class ID with a factory that builds that type while a stream is read, so a stored
 * definition can be rebuilt from the class IDs it contains.
 */
#include "dataengine/importexport/registerimportexport.h"

#include "base/stream/streamregistry.h"
#include "dataengine/importexport/dbimportexport.h"
#include "dataengine/importexport/txtexport.h"
#include "dataengine/importexport/txtimport.h"

// Makes twenty-one pairings, one per line: the text classes first, then the database classes, then
// the two settings classes.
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
  RegisterStreamClass({kDBExportVersionClassID, &CreateFromStream<tDBExportVersion>});
  RegisterStreamClass({kDBExportContainerClassID, &CreateFromStream<tDBExportContainer>});
  RegisterStreamClass({kDBExportFieldClassID, &CreateFromStream<tDBExportField>});
  RegisterStreamClass({kDBKeyFieldClassID, &CreateFromStream<tDBKeyField>});
  RegisterStreamClass({kDBImportVersionClassID, &CreateFromStream<tDBImportVersion>});
  // Two IDs lead to tDBImportContainer. This older one goes through CreateFromStreamOld and the
  // current one further down through CreateFromStream, so definitions stored under either ID load
  // as the same type.
  RegisterStreamClass({kDBImportContainerOldClassID, &CreateFromStreamOld<tDBImportContainer>});
  RegisterStreamClass({kDBImportFieldClassID, &CreateFromStream<tDBImportField>});
  RegisterStreamClass({kDBImportTableFieldLinkClassID, &CreateFromStream<tDBImportTableFieldLink>});
  RegisterStreamClass({kDBImportTableFieldClassID, &CreateFromStream<tDBImportTableField>});
  RegisterStreamClass({kDBImportContainerClassID, &CreateFromStream<tDBImportContainer>});
  RegisterStreamClass({kExportDBSettingsClassID, &CreateFromStream<tExportDBSettings>});
  RegisterStreamClass({kImportDBSettingsClassID, &CreateFromStream<tImportDBSettings>});
}

#pragma once
// The input queries of a form print job: one query for every "Eingabeaufforderung" system
// field of the layout (groups and the parts of tables searched at any depth). The answers
// are asked once before the first page and printed wherever the field stands.
#include "dataengine/forms/inputqueryinfos.h"

class tPrintingVersion;
class tPrintingSystemField;

class tPrintingInputQueryInfo : public tInputQueryInfo {
 public:
  // Only an input-prompt system field (number 13) is accepted; anything else raises
  // "Ungültiges Systemfeldobjekt.". The answer starts as the field's default answer.
  explicit tPrintingInputQueryInfo(tExtFormularObject* field);
  // The field's prompt.
  void GetDescription(QString& text) const override;
};

class tPrintingInputQueryInfos : public tInputQueryInfos {
 public:
  // Made through tInputQueryInfos::Create<tPrintingInputQueryInfos>(version); a nil version
  // raises "Ungültige Druckausgabeversion.".
  explicit tPrintingInputQueryInfos(tPrintingVersion* version);

  tPrintingVersion* PrintingVersion = nullptr;  // not owned

 protected:
  void Fill() override;
};

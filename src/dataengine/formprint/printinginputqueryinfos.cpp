/*
 * Collects the input queries of a layout. Fill walks every object, table parts included, and
 * inserts one tPrintingInputQueryInfo for each system field number 13, in walk order. Each info
 * checks its field and starts with the field's default answer.
 */
#include "dataengine/formprint/printinginputqueryinfos.h"

#include "base/stream/exceptions.h"
#include "dataengine/formprint/layoutwalk.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/printlayout/printingfield.h"

namespace {
constexpr uint8_t kInputQueryField = 13;
}

tPrintingInputQueryInfo::tPrintingInputQueryInfo(tExtFormularObject* field) : tInputQueryInfo(field) {
  auto* sf = dynamic_cast<tPrintingSystemField*>(field);
  if (!sf || sf->SystemFieldNo != kInputQueryField)
    throw EDevException(QStringLiteral("Ungültiges Systemfeldobjekt."),
                        QStringLiteral("tPrintingInputQueryInfo.Create"));
  Answer = sf->DefaultAnswer;
}

void tPrintingInputQueryInfo::GetDescription(QString& text) const {
  auto* sf = dynamic_cast<tPrintingSystemField*>(Field);
  // A field that is not a system field gives an empty description, not an error.
  text = sf ? sf->Prompt : QString();
}

tPrintingInputQueryInfos::tPrintingInputQueryInfos(tPrintingVersion* version) : PrintingVersion(version) {
  if (!version)
    throw EDevException(QStringLiteral("Ungültige Druckausgabeversion."),
                        QStringLiteral("tPrintingInputQueryInfos.Create"));
}

void tPrintingInputQueryInfos::Fill() {
  WalkPrintingLayout(*PrintingVersion, true, [this](tPrintingObject& o) {
    // Fields with any other system field number produce no query.
    if (auto* sf = dynamic_cast<tPrintingSystemField*>(&o); sf && sf->SystemFieldNo == kInputQueryField)
      Insert(std::make_unique<tPrintingInputQueryInfo>(sf));
  });
}

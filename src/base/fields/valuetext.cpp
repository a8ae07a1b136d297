/*
 * Keeps the installed value/text conversion pair in file-level globals, and each call forwards to
 * it, giving empty text or false when none is set.
 */
#include "base/fields/valuetext.h"

#include "platform/hooks.h"

namespace {
tValueToTextFn gToText;
tTextToValueFn gFromText;
}  // namespace

void SetValueTextConversions(tValueToTextFn toText, tTextToValueFn fromText) {
  platform::noteHook("SetValueTextConversions", static_cast<bool>(toText) && static_cast<bool>(fromText));
  gToText = std::move(toText);
  gFromText = std::move(fromText);
}

// True only when both are set, since SetValueTextConversions accepts either one empty.
bool HasValueTextConversions() { return gToText && gFromText; }

QString ValueToText(const tDataValue& value, const tValueTextFormat& f) {
  return gToText ? gToText(value, f) : QString();
}

bool TextToValue(tDataValue& value, const QString& text, const tValueTextFormat& f) {
  return gFromText ? gFromText(value, text, f) : false;
}

#pragma once
// The text form of typed values as the base object needs it for SearchText and for copying
// linked values between fields of different types. The conversions themselves belong to the
// form engine (dataengine/formvalueconvert.h), which installs them here at start-up; base/
// only calls through this seam.

#include <QString>
#include <cstdint>
#include <functional>

class tDataValue;

// The form engine's default conversion options, or those with decimals and width replaced.
struct tValueTextFormat {
  bool DefaultOptions = true;
  int16_t Decimals = 0;
  int32_t Width = 0;
};

using tValueToTextFn = std::function<QString(const tDataValue& value, const tValueTextFormat& f)>;
using tTextToValueFn =
    std::function<bool(tDataValue& value, const QString& text, const tValueTextFormat& f)>;

void SetValueTextConversions(tValueToTextFn toText, tTextToValueFn fromText);
bool HasValueTextConversions();

// The value's display text; empty while no conversion is installed.
QString ValueToText(const tDataValue& value, const tValueTextFormat& f = {});
// Parses text into the value; false while no conversion is installed or the text is no value.
bool TextToValue(tDataValue& value, const QString& text, const tValueTextFormat& f = {});

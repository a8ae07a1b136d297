/*
 * Every caller shares one function-local format set. It is created with the German defaults on
 * first use. Replacing it copies over that shared instance, so the new formats apply to all texts
 * produced afterwards.
 */
#include "dataengine/formprint/formdatetexts.h"

namespace {
tFormDateTimeFormats& formats() {
  static tFormDateTimeFormats f;
  return f;
}
}  // namespace

const tFormDateTimeFormats& FormDateTimeFormats() { return formats(); }

void ReplaceFormDateTimeFormats(const tFormDateTimeFormats& f) { formats() = f; }

QString FormDateText(const QDate& date, bool longFormat) {
  const tFormDateTimeFormats& f = formats();
  // The locale supplies the day and month names; the pattern is chosen by longFormat.
  return f.Locale.toString(date, longFormat ? f.LongDate : f.ShortDate);
}

QString FormTimeText(const QTime& time, bool longFormat) {
  const tFormDateTimeFormats& f = formats();
  return f.Locale.toString(time, longFormat ? f.LongTime : f.ShortTime);
}

/*
 * Implements the date and clock-time entry fields on top of the extended entry field. Each field
 * turns its text into a packed record and back through its converter, filters typed characters,
 * and validates by parsing the text and rewriting it in normal form. The date and time classes
 * mirror each other step for step. The T-prefixed subclasses add only the window creation in their
 * constructors.
 */
#include "dataengine/ui/datetimefields.h"

#include "base/text/stringroutines.h"

namespace {
// Validation of a converter-backed text: refused gives the range code, accepted is rewritten
// in its normal form (the user's modified state stays).
template <class Rec, class Conv>
int ValidateConverted(tBreloxExtEntryField& f, const Conv& conv) {
  // The record starts zeroed. At most maxLength characters are parsed, and on failure the text
  // stays as typed and the range code is returned.
  Rec r{};
  if (!conv.StrToValue(f.text(), f.maxLength(), &r)) return kEntryErrorRange;
  QString s;
  conv.ValueToStr(&r, s, 254);
  // The modified flag is read before the rewrite and set back after it, so normalising the text
  // never changes whether the field counts as edited by the user.
  const bool modified = f.isModified();
  if (s != f.text()) f.setText(s);
  f.setModified(modified);
  return 0;
}
}  // namespace

// ---- date ---------------------------------------------------------------------------------
tBreloxCustomDateField::tBreloxCustomDateField(QWidget* parent) : tBreloxExtEntryField(parent) {
  setMaxLength(15);
}

void tBreloxCustomDateField::InitValue() {
  tDatumRec d;
  GetCurrentDatumRec(d);
  TransferValue(&d, false);
}

bool tBreloxCustomDateField::IsCharAllowed(QChar ch) const {
  // Backspace passes so deletion works; space and the dot are the only non-digits a date takes.
  return ch == u'\b' || ch == u' ' || ch == u'.' || (ch >= u'0' && ch <= u'9');
}

bool tBreloxCustomDateField::IsZeroValue(const QString& text) const {
  tDatumRec d;
  // A text counts as zero only when it parses and yields the default record; a text that does not
  // parse is not zero.
  return converter_.StrToValue(text, maxLength(), &d) && d == tDatumRec{};
}

void tBreloxCustomDateField::TransferValue(void* data, bool get) {
  auto* d = static_cast<tDatumRec*>(data);
  if (get) {
    // On get, a text that does not parse yields the zero record instead of an error.
    if (!converter_.StrToValue(text(), maxLength(), d)) *d = tDatumRec{};
  } else {
    QString s;
    converter_.ValueToStr(d, s, 254);
    setText(s);
  }
}

int tBreloxCustomDateField::ValidateValue() {
  return ValidateConverted<tDatumRec>(*this, converter_);
}

tDatumRec tBreloxCustomDateField::GetAsDatum() {
  tDatumRec d;
  // Any nonzero result from GetValue gives the zero date in place of whatever was read.
  if (GetValue(&d) != 0) return tDatumRec{};
  return d;
}

void tBreloxCustomDateField::SetAsDatum(const tDatumRec& date) {
  // Ignored while the user's input is being validated, which leaves the text being checked as it
  // is.
  if (!InUserValidation()) SetValue(&date);
}

TBreloxDateField::TBreloxDateField(QWidget* parent) : tBreloxCustomDateField(parent) {
  CreateWnd();
}

// ---- time of day --------------------------------------------------------------------------
tBreloxCustomTimeField::tBreloxCustomTimeField(QWidget* parent) : tBreloxExtEntryField(parent) {
  setMaxLength(15);
}

void tBreloxCustomTimeField::InitValue() {
  tUhrzeitRec t;
  GetCurrentUhrzeitRec(t);
  TransferValue(&t, false);
}

bool tBreloxCustomTimeField::IsCharAllowed(QChar ch) const {
  // Same filter as the date, with the colon as the separator in place of the dot.
  return ch == u'\b' || ch == u' ' || ch == u':' || (ch >= u'0' && ch <= u'9');
}

bool tBreloxCustomTimeField::IsZeroValue(const QString& text) const {
  tUhrzeitRec t;
  return converter_.StrToValue(text, maxLength(), &t) && t == tUhrzeitRec{};
}

void tBreloxCustomTimeField::TransferValue(void* data, bool get) {
  auto* t = static_cast<tUhrzeitRec*>(data);
  if (get) {
    if (!converter_.StrToValue(text(), maxLength(), t)) *t = tUhrzeitRec{};
  } else {
    QString s;
    converter_.ValueToStr(t, s, 254);
    setText(s);
  }
}

int tBreloxCustomTimeField::ValidateValue() {
  return ValidateConverted<tUhrzeitRec>(*this, converter_);
}

tUhrzeitRec tBreloxCustomTimeField::GetAsUhrzeit() {
  tUhrzeitRec t;
  if (GetValue(&t) != 0) return tUhrzeitRec{};
  return t;
}

void tBreloxCustomTimeField::SetAsUhrzeit(const tUhrzeitRec& time) {
  // Like SetAsDatum, this does nothing during user validation.
  if (!InUserValidation()) SetValue(&time);
}

TBreloxTimeField::TBreloxTimeField(QWidget* parent) : tBreloxCustomTimeField(parent) {
  CreateWnd();
}

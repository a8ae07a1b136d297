/*
 * Implements the entry-field widgets on top of QLineEdit. In the base field, GetValue runs
 * efValidateField and calls efTransfer into the caller's buffer only on code 0; SetValue transfers
 * the other way and then clears the modified flag. Flags for being inside GetValue, SetValue or
 * user validation let subclasses tell which path is running. Typed and pasted characters pass
 * through AcceptsChar and ConvertChar, and painting shows the error text, the plain edit or a
 * display text. The simple field keeps floating values in exact_, so a display rounded to fewer
 * decimals does not replace the stored value, and it takes its length, picture, decimals and
 * alignment from a per-type table.
 */
#include "dataengine/ui/entryfields.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "base/text/realformats.h"
#include "dataengine/formvalueconvert.h"

// ---- helpers ------------------------------------------------------------------------------
bool IsBlankNumberText(const QString& text) {
  const QString t = text.trimmed();
  // An empty or all-blank text does not count here; texts such as "-" or "--" do, and the extended
  // type reads them as the undefined value.
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c != u'-' && c != DecimalSeparator()) return false;
  return true;
}

bool EntryTextToFloat(const QString& text, long double& value) {
  QString t = text.trimmed();
  // The locale separator becomes "." before parsing, so with "," as separator " 1,5 " gives 1.5.
  t.replace(DecimalSeparator(), u'.');
  if (t.isEmpty()) {  // an empty numeric field stands for 0
    value = 0;
    return true;
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  // A text that fails to parse leaves value unchanged.
  if (!ok) return false;
  value = v;
  return true;
}

QString EntryFloatText(int width, int decimals, long double value) {
  QString s;
  FloatToStrAuto(width, decimals, s, value);
  // Middle dots are removed and the padding blanks trimmed, so the result can be shorter than
  // width.
  s.remove(QChar(0x00B7));
  return s.trimmed();
}

// ---- tBreloxBaseEntryField ----------------------------------------------------------------
tBreloxBaseEntryField::tBreloxBaseEntryField(QWidget* parent) : QLineEdit(parent) {
  // textEdited fires only for user edits, not for setText, so everModified_ records whether the
  // user ever typed; SetValue resets isModified but not this flag.
  connect(this, &QLineEdit::textEdited, this, [this] { everModified_ = true; });
}

void tBreloxBaseEntryField::SetShowError(bool value) {
  if (showError_ == value) return;
  showError_ = value;
  update();
}

void tBreloxBaseEntryField::SetError(const QString& value) {
  if (error_ == value) return;
  error_ = value;
  // A changed error text repaints only while the error is being shown.
  if (showError_) update();
}

int tBreloxBaseEntryField::GetValue(void* data) {
  // The flag is cleared on both the normal and the throwing path, so an exception cannot leave
  // InGetValue true.
  inGetValue_ = true;
  int code = 0;
  try {
    code = efValidateField();
    if (code == 0) efTransfer(data, true);
  } catch (...) {
    inGetValue_ = false;
    throw;
  }
  inGetValue_ = false;
  return code;
}

void tBreloxBaseEntryField::SetValue(const void* data) {
  inSetValue_ = true;
  try {
    // The caller's buffer is taken as const, but efTransfer receives it as non-const and, with get
    // false, only reads from it.
    efTransfer(const_cast<void*>(data), false);
  } catch (...) {
    inSetValue_ = false;
    throw;
  }
  inSetValue_ = false;
  // After a set the field counts as unmodified, so a later get of a float type returns the kept
  // exact_ instead of re-reading the text.
  setModified(false);
  update();
}

int tBreloxBaseEntryField::ValidateField() {
  const int code = efValidateField();
  // ErrorState selects the error background in PaintErrorEF.
  ErrorState = code != 0;
  if (code != 0 && OnError) OnError(code);
  return code;
}

int tBreloxBaseEntryField::RunUserValidation(int code) {
  // A handler that validates the field again gets the code back unchanged instead of recursing.
  // The handler takes the code by reference, so it can change the returned result.
  if (inUserValidation_ || !OnUserValidation) return code;
  inUserValidation_ = true;
  try {
    OnUserValidation(code);
  } catch (...) {
    inUserValidation_ = false;
    throw;
  }
  inUserValidation_ = false;
  return code;
}

QString tBreloxBaseEntryField::GetDisplayText() const { return text(); }

void tBreloxBaseEntryField::RecreateWnd() { update(); }

bool tBreloxBaseEntryField::AcceptsChar(QChar) const { return true; }

void PaintErrorEF(const QString& text, tBreloxBaseEntryField* field, int top) {
  if (!field) throw EDevException(QStringLiteral("Ungültiges Eingabefeld."),
                                  QStringLiteral("PaintErrorEF"));
  QPainter p(field);
  const QRect client(0, 0, field->width(), field->height());
  const QPalette& pal = field->palette();
  QColor back;
  // The background is the disabled base colour, the normal base colour, or pale yellow when
  // ErrorState is set.
  if (!field->isEnabled())
    back = pal.color(QPalette::Disabled, QPalette::Base);
  else if (!field->ErrorState)
    back = pal.color(QPalette::Active, QPalette::Base);
  else
    back = QColor(255, 255, 192);  // error background of the field colours
  p.fillRect(client, back);
  p.setClipRect(client);
  p.setPen(QColor(255, 0, 0));
  const int x = field->TextMargin - 1 + 1;  // plus the left border's pen
  // The red error text is clipped to the client rect; the frame below is drawn in the Mid colour
  // after clipping is turned off.
  p.drawText(QRect(x, top, client.width() - x, client.height() - top),
             Qt::AlignLeft | Qt::AlignTop, text);
  p.setClipping(false);
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(client.adjusted(0, 0, -1, -1));
}

void tBreloxBaseEntryField::paintEvent(QPaintEvent* event) {
  if (showError_) {
    // top centres one line of text: a 24-px field with a 16-px font height gives 4.
    PaintErrorEF(error_, this, (height() - fontMetrics().height()) / 2);
    return;
  }
  const QString shown = GetDisplayText();
  // While the display text equals the text, the normal line-edit painting with cursor and
  // selection is used.
  if (shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  // Not editing and a display form other than the text: draw the frame, then that text.
  QPainter p(this);
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                      .adjusted(TextMargin, 0, -TextMargin, 0);
  p.setPen(palette().color(QPalette::Text));
  p.drawText(r, int(alignment()) | Qt::AlignVCenter, shown);
}

void tBreloxBaseEntryField::keyPressEvent(QKeyEvent* event) {
  // Paste is routed through insertFromPaste so that clipboard text is filtered like typing.
  if (event->matches(QKeySequence::Paste)) {
    insertFromPaste();
    event->accept();
    return;
  }
  const QString t = event->text();
  // Only printable text typed without Ctrl is filtered; control keys, shortcuts and navigation go
  // straight to QLineEdit.
  if (!t.isEmpty() && t.at(0).unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier)) {
    QString converted;
    for (QChar c : t) {
      // One rejected character drops the whole text of the key press.
      if (!AcceptsChar(c)) {
        event->accept();
        return;
      }
      converted += ConvertChar(c);
    }
    // Only converted text is inserted here, for example "a" becoming "A" under picture "!";
    // unchanged text goes through QLineEdit's own handling.
    if (converted != t) {
      insert(converted);
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void tBreloxBaseEntryField::insertFromPaste() {
  const QString t = QApplication::clipboard()->text();
  QString accepted;
  for (QChar c : t)
    if (c.unicode() >= 32 && AcceptsChar(c)) accepted += ConvertChar(c);
  if (!accepted.isEmpty()) insert(accepted);
}

void tBreloxBaseEntryField::wheelEvent(QWheelEvent* event) {
  QLineEdit::wheelEvent(event);
  if (OnMouseWheel)
    OnMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
}

void tBreloxBaseEntryField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The callbacks run after Qt's own focus handling, so AfterExit sees the validation result.
  if (AfterEnter) AfterEnter();
}

void tBreloxBaseEntryField::focusOutEvent(QFocusEvent* event) {
  // The field validates as it is left, still counting as the edited field, so a valid text
  // is rewritten in its normal form.
  const bool forced = forceFocus_;
  // The previous forced state is restored, so a focus forced through SetForceFocus stays in place.
  forceFocus_ = true;
  ValidateField();
  forceFocus_ = forced;
  QLineEdit::focusOutEvent(event);
  if (AfterExit) AfterExit();
}

// ---- tBreloxExtEntryField -----------------------------------------------------------------
tBreloxExtEntryField::tBreloxExtEntryField(QWidget* parent) : tBreloxBaseEntryField(parent) {}

void tBreloxExtEntryField::CreateWnd() {
  // The value is kept in a buffer big enough for every subclass's data (a packed record).
  alignas(8) unsigned char saved[16] = {};
  // On a re-create the current value is read into saved before InitValue and written back after
  // it, so InitValue's value shows only on the first creation.
  if (created_) TransferValue(saved, true);
  InitValue();
  if (created_) TransferValue(saved, false);
  created_ = true;
  setModified(false);
  update();
}

bool tBreloxExtEntryField::AcceptsChar(QChar ch) const {
  if (ch.unicode() < 32) return false;
  return IsCharAllowed(ch);
}

QString tBreloxExtEntryField::GetDisplayText() const {
  const QString t = text();
  // While editing, the raw text is shown.
  if (HasEditFocus()) return t;
  if (Uninitialized ||
      ((ZeroDisplay == zdHide || (ZeroDisplay == zdHideUntilModified && !EverModified())) &&
       IsZeroValue(t)))
    return QString(t.size(), u' ');
  return t;
}

int tBreloxExtEntryField::efTransfer(void* data, bool get) {
  // Without data nothing is transferred and the result is 0.
  if (!data) return 0;
  TransferValue(data, get);
  return 0;
}

// ---- tBreloxCustomSimpleField -------------------------------------------------------------
namespace {
// Per-type defaults: maximum length, picture character, decimal places and right alignment.
struct tTypeDefaults {
  int MaxLength;
  char16_t Picture;
  uint8_t Decimals;
  bool RightAlign;
};
tTypeDefaults DefaultsOf(tSimpleDataType t) {
  switch (t) {
    case sftString: return {15, u'X', 0, false};
    case sftChar: return {1, u'X', 0, false};
    case sftBoolean: return {1, u'B', 0, false};
    case sftYesNo: return {1, u'Y', 0, false};
    case sftLongInt: return {11, u'i', 0, true};
    case sftWord: return {5, u'9', 0, true};
    case sftInteger: return {6, u'i', 0, true};
    case sftByte: return {3, u'9', 0, true};
    case sftShortInt: return {4, u'i', 0, true};
    case sftReal: case sftExtended: case sftDouble: case sftSingle: return {8, u'E', 2, true};
    case sftComp: return {14, u'i', 0, true};
  }
  // Reached only for a value outside the enum's cases.
  throw Exception(QStringLiteral("Ungültiger Datentyp."));
}
}  // namespace

tBreloxCustomSimpleField::tBreloxCustomSimpleField(QWidget* parent)
    : tBreloxBaseEntryField(parent) {
  // dataType_ starts as sftString so that SetDataType(sftExtended) does not return early and
  // applies the extended type's defaults.
  dataType_ = sftString;
  SetDataType(sftExtended);
}

bool tBreloxCustomSimpleField::IsFloatType() const {
  return dataType_ == sftReal || dataType_ == sftExtended || dataType_ == sftDouble ||
         dataType_ == sftSingle;
}

// Relies on the enum order: every type from sftLongInt on is numeric.
bool tBreloxCustomSimpleField::IsNumericType() const { return dataType_ >= sftLongInt; }

void tBreloxCustomSimpleField::ClearExactValue() {
  exact_ = 0;
  // Marked modified so that the next get reads the text into exact_ instead of returning the zero.
  setModified(true);
}

void tBreloxCustomSimpleField::DefaultRange() {
  switch (dataType_) {
    // Each range matches the C type used for that data type in the transfers; text types get 0..0,
    // which PlatformValidate never checks.
    case sftLongInt: RangeLo = INT32_MIN; RangeHi = INT32_MAX; break;
    case sftWord: RangeLo = 0; RangeHi = UINT16_MAX; break;
    case sftInteger: RangeLo = INT16_MIN; RangeHi = INT16_MAX; break;
    case sftByte: RangeLo = 0; RangeHi = UINT8_MAX; break;
    case sftShortInt: RangeLo = INT8_MIN; RangeHi = INT8_MAX; break;
    case sftComp: RangeLo = -9.2e18L; RangeHi = 9.2e18L; break;
    case sftSingle: RangeLo = -FLT_MAX; RangeHi = FLT_MAX; break;
    case sftReal: case sftDouble: RangeLo = -DBL_MAX; RangeHi = DBL_MAX; break;
    case sftExtended:
      RangeLo = -std::numeric_limits<long double>::max();
      RangeHi = std::numeric_limits<long double>::max();
      break;
    default: RangeLo = 0; RangeHi = 0; break;
  }
}

void tBreloxCustomSimpleField::ApplyTypeDefaults() {
  const tTypeDefaults d = DefaultsOf(dataType_);
  setMaxLength(d.MaxLength);
  picture_ = QChar(d.Picture);
  // The decimal limit is the length minus two for numeric types: the float default of 8 gives 6,
  // byte's 3 gives 1, and lengths under 3 give 0.
  decimalsLimit_ = IsNumericType() ? (d.MaxLength < 3 ? 0 : d.MaxLength - 2) : 0;
  decimalPlacesEx_ = d.Decimals;
  setAlignment(d.RightAlign ? Qt::AlignRight : Qt::AlignLeft);
}

void tBreloxCustomSimpleField::SetDataType(tSimpleDataType value) {
  if (value == dataType_) return;
  // Out-of-range types are rejected before any state changes.
  if (value > sftComp) throw Exception(QStringLiteral("Ungültiger Datentyp."));
  ClearExactValue();
  dataType_ = value;
  DefaultRange();
  ApplyTypeDefaults();
  // Re-created without the old text.
  clear();
  setModified(false);
  // The last-used decimals start at the new type's decimals, so the first get compares at those.
  lastDecimals_ = decimalPlacesEx_;
  update();
}

bool tBreloxCustomSimpleField::AcceptsChar(QChar ch) const {
  const QChar sep = DecimalSeparator();
  switch (picture_.unicode()) {
    // Pictures: "B" takes T or F, "Y" takes J, N or Y, "i" signed integers, "9" unsigned ones, and
    // "E" floats with exponent and separator. Every other picture, "X" and "!" included, takes any
    // character.
    case u'B': return QStringLiteral("TtFf").contains(ch);
    case u'Y': return QStringLiteral("JjNnYy").contains(ch);
    case u'i': return ch == u' ' || ch.isDigit() || ch == u'-';
    case u'9': return ch == u' ' || ch.isDigit();
    case u'E':
      return ch == u' ' || ch.isDigit() || ch == u'-' || ch == u'+' || ch == u'E' ||
             ch == u'e' || ch == sep || (ch == u'.' && sep == u'.');
    default: return true;
  }
}

QChar tBreloxCustomSimpleField::ConvertChar(QChar ch) const {
  if (picture_ != u'!') return ch;
  return UpperCaseAnsi(QString(ch)).at(0);
}

int tBreloxCustomSimpleField::efTransfer(void* data, bool get) {
  if (!data) return 0;
  // Non-float types convert directly between text and data in PlatformTransfer.
  if (!IsFloatType()) return PlatformTransfer(data, get);
  if (!get) {
    long double v = 0;
    switch (dataType_) {
      case sftReal: case sftDouble: v = *static_cast<const double*>(data); break;
      case sftExtended: v = *static_cast<const long double*>(data); break;
      case sftSingle: v = *static_cast<const float*>(data); break;
      default:
        throw Exception(QStringLiteral("Ungültiger Datentyp (tBreloxCustomSimpleField.efTransfer)."));
    }
    // On a set the incoming value replaces exact_ only when the field is modified or SetValue is
    // running; otherwise the kept exact_ is shown again.
    if (isModified() || InSetValue()) exact_ = v;
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, exact_));
  } else {
    // The text is compared with exact_ at the smaller of the current and the last decimals. With
    // exact_ 1.23456 shown with 2 decimals, reading back text that formats alike keeps 1.23456,
    // while a typed 1.24 replaces it.
    if (isModified() || InSetValue()) {
      long double read = 0;
      // In an extended field a text made only of "-" and separators stands for the undefined
      // value.
      if (dataType_ == sftExtended && IsBlankNumberText(text()))
        read = GetUndefinedValue();
      else if (!EntryTextToFloat(text(), read))
        read = 0;
      const int dec = std::min<int>(decimalPlacesEx_, lastDecimals_);
      if (EntryFloatText(maxLength(), dec, exact_) != EntryFloatText(maxLength(), dec, read))
        exact_ = read;
    }
    switch (dataType_) {
      case sftReal: case sftDouble: *static_cast<double*>(data) = double(exact_); break;
      case sftExtended: *static_cast<long double*>(data) = exact_; break;
      case sftSingle: *static_cast<float*>(data) = float(exact_); break;
      default:
        throw Exception(QStringLiteral("Ungültiger Datentyp (tBreloxCustomSimpleField.efTransfer)."));
    }
  }
  // Records the decimals of the text just written or compared.
  lastDecimals_ = decimalPlacesEx_;
  return 0;
}

int tBreloxCustomSimpleField::PlatformTransfer(void* data, bool get) {
  const QString t = text();
  if (get) {
    // Integer types parse the trimmed text as a 64-bit number and then cast it to the target
    // width; text that does not parse gives 0.
    const QString tr = t.trimmed();
    switch (dataType_) {
      case sftString: *static_cast<QString*>(data) = t; break;
      // An empty text gives a blank character.
      case sftChar: *static_cast<QChar*>(data) = t.isEmpty() ? QChar(u' ') : t.at(0); break;
      case sftBoolean: *static_cast<bool*>(data) = tr.startsWith(u'T', Qt::CaseInsensitive); break;
      case sftYesNo:
        *static_cast<bool*>(data) = tr.startsWith(u'J', Qt::CaseInsensitive) ||
                                    tr.startsWith(u'Y', Qt::CaseInsensitive);
        break;
      case sftLongInt: *static_cast<int32_t*>(data) = int32_t(tr.toLongLong()); break;
      case sftWord: *static_cast<uint16_t*>(data) = uint16_t(tr.toLongLong()); break;
      case sftInteger: *static_cast<int16_t*>(data) = int16_t(tr.toLongLong()); break;
      case sftByte: *static_cast<uint8_t*>(data) = uint8_t(tr.toLongLong()); break;
      case sftShortInt: *static_cast<int8_t*>(data) = int8_t(tr.toLongLong()); break;
      case sftComp: *static_cast<int64_t*>(data) = tr.toLongLong(); break;
      default: break;
    }
    return 0;
  }
  QString s;
  switch (dataType_) {
    case sftString: s = *static_cast<const QString*>(data); break;
    case sftChar: s = QString(*static_cast<const QChar*>(data)); break;
    case sftBoolean: s = *static_cast<const bool*>(data) ? u"T"_qs : u"F"_qs; break;
    case sftYesNo: s = *static_cast<const bool*>(data) ? u"J"_qs : u"N"_qs; break;
    case sftLongInt: s = QString::number(*static_cast<const int32_t*>(data)); break;
    case sftWord: s = QString::number(*static_cast<const uint16_t*>(data)); break;
    case sftInteger: s = QString::number(*static_cast<const int16_t*>(data)); break;
    case sftByte: s = QString::number(*static_cast<const uint8_t*>(data)); break;
    case sftShortInt: s = QString::number(*static_cast<const int8_t*>(data)); break;
    case sftComp: s = QString::number(*static_cast<const int64_t*>(data)); break;
    default: break;
  }
  // Cut to maxLength: a 20-character string in a default 15-character field keeps its first 15.
  setText(s.left(maxLength()));
  return 0;
}

int tBreloxCustomSimpleField::PlatformValidate() {
  // Text, char and boolean types only run the user validation, with code 0.
  if (dataType_ <= sftYesNo) return RunUserValidation(0);
  const QString t = text().trimmed();
  int code = 0;
  bool ok = t.isEmpty();
  // An empty text counts as 0 and is valid. For sftByte, "300" gives kEntryErrorRange and "1.5"
  // gives kEntryErrorInvalidNum.
  const long long v = ok ? 0 : t.toLongLong(&ok);
  if (!ok)
    code = kEntryErrorInvalidNum;
  else if (v < RangeLo || v > RangeHi)
    code = kEntryErrorRange;
  return RunUserValidation(code);
}

int tBreloxCustomSimpleField::efValidateField() {
  if (dataType_ != sftExtended) {
    if (!IsFloatType()) return PlatformValidate();
    // The other floating types: number and range.
    long double v = 0;
    int code = 0;
    // Only the first 80 characters are parsed.
    if (!EntryTextToFloat(text().left(80), v))
      code = text().trimmed().isEmpty() ? 0 : kEntryErrorInvalidNum;
    else if (v < RangeLo || v > RangeHi)
      code = kEntryErrorRange;
    return RunUserValidation(code);
  }
  const QString t = text().left(80);
  int code = 0;
  long double v = 0;
  // A text made only of "-" and separators is valid and means the undefined value.
  if (IsBlankNumberText(t)) {
    v = GetUndefinedValue();
  } else if (!EntryTextToFloat(t, v)) {
    code = kEntryErrorInvalidNum;
  } else if (v < RangeLo || v > RangeHi) {
    code = kEntryErrorRange;
  }
  // The normal form is written back only while editing, with real focus or the focus forced during
  // focusOutEvent, and not inside GetValue; exact_ takes the parsed value.
  if (code == 0 && HasEditFocus() && !InGetValue()) {
    // The value into the field in its normal form; the field stays modified by the user.
    const bool modified = isModified();
    exact_ = v;
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, v));
    setModified(modified);
    lastDecimals_ = decimalPlacesEx_;
    update();
  }
  return RunUserValidation(code);
}

QString tBreloxCustomSimpleField::GetDisplayText() const {
  QString t = text();
  if (IsNumericType() && !HasEditFocus() &&
      (ZeroDisplay == zdHide || (ZeroDisplay == zdHideUntilModified && !EverModified()))) {
    QString n = t.trimmed();
    // A comma is read as a decimal point regardless of the locale separator.
    const int comma = n.indexOf(u',');
    if (comma >= 0) n[comma] = u'.';
    bool ok = false;
    const double v = n.toDouble(&ok);
    // Blanked when the value equals ZeroDisplayValue, which may be any number and not only 0.
    if (ok && v == double(ZeroDisplayValue)) return QString(t.size(), u' ');
  }
  if (!Uninitialized || HasEditFocus()) {
    // Masking comes before padding: "12" with PadChar "_" and length 5 shows "*****" in password
    // mode, otherwise "12___".
    if (PasswordMode) t = QString(t.size(), PasswordChar);
    if (PadChar != u' ' && t.size() < maxLength()) t += QString(maxLength() - t.size(), PadChar);
    return t;
  }
  // An uninitialized field shows blanks unless it is being edited.
  return QString(t.size(), u' ');
}

// ---- TBreloxSimpleField -------------------------------------------------------------------
void TBreloxSimpleField::SetMaxLengthEx(int value) {
  if (value > 255) value = 255;
  // Lengths are capped at 255; zero or a negative value keeps the current length but still
  // recomputes the limits.
  if (value > 0) setMaxLength(value);
  if (IsNumericType()) {
    decimalsLimit_ = maxLength() < 3 ? 0 : maxLength() - 2;
    // The decimal places are cut down to the new limit, and non-numeric types are forced to 0.
    if (decimalPlacesEx_ > decimalsLimit_) decimalPlacesEx_ = uint8_t(decimalsLimit_);
  } else {
    decimalsLimit_ = 0;
    decimalPlacesEx_ = 0;
  }
}

void TBreloxSimpleField::SetDecimalPlacesEx(int value) {
  if (value < 0) value = 0;
  // Clamped to 0 through decimalsLimit_.
  if (value > decimalsLimit_) value = decimalsLimit_;
  decimalPlacesEx_ = uint8_t(value);
  // Re-created: the kept value is shown with the new decimals.
  if (IsFloatType() && !text().isEmpty()) {
    // The modified flag is kept, so redrawing the text does not count as a user change.
    const bool modified = isModified();
    setText(EntryFloatText(maxLength(), decimalPlacesEx_, exact_));
    setModified(modified);
  }
  update();
}

/*
 * Converts data values to text and back under a set of display options: blanking of zero, width
 * and decimals, upper case, the time and addition formats, and the true and false texts. The
 * run-time library's own parsing (trim, integers, floats, date-times) is rebuilt here so the
 * results match it. The fixed date formats use a table that gives 1-based field positions and
 * zero-padded patterns. InstallFormValueConversions connects these routines to the base's
 * value-text seams, and SetZeitartAccess provides the time-kind codes that the dtZeitart cases
 * need.
 */
#include "dataengine/formvalueconvert.h"

#include "base/fields/valuetext.h"

#include <QDate>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/text/codepage.h"
#include "base/text/converters.h"
#include "base/text/decimalseparator.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"
#include "platform/hooks.h"

// A character is upper-cased only if its upper-case form does not come back from the Latin-1252
// conversion as "?". A character with no mapped capital is therefore kept as it is.
QString UpperCaseAnsi(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    const QChar u = c.toUpper();
    if (u == c) continue;
    if (UnicodeToLatin1252(QString(u)) != QByteArray("?")) c = u;
  }
  return r;
}

namespace {

const tZeitartAccess* gZeitarten = nullptr;

// The run-time library's Trim: characters up to the blank removed at both ends.
QString TrimControls(const QString& s) {
  // Every character with a code of 32 or below counts as blank, so tabs, CR and LF are removed as
  // well.
  qsizetype a = 0, b = s.size();
  while (a < b && s[a].unicode() <= 32) ++a;
  while (b > a && s[b - 1].unicode() <= 32) --b;
  return s.mid(a, b - a);
}

// The run-time library's StrToInt: a 32-bit whole number (blanks in front, a sign, decimal
// or "$"/"0x" hex digits); false when the text is none.
bool PlatformStrToInt(const QString& s, int32_t& value) {
  int64_t v = 0;
  int32_t code = 0;
  // A nonzero code means the text was not read completely, so trailing characters make the
  // conversion fail.
  if (!PascalValInt(s, v, code) || code != 0) return false;
  // Values that fit in 64 bits but not in 32 are refused rather than cut down.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The run-time library's StrToFloat: blanks around, a sign, digits with the decimal
// separator in force, an optional exponent; false when the text is none.
bool PlatformStrToFloat(const QString& text, long double& value) {
  // The text is rebuilt with "." as the decimal mark before PascalValFloat reads it. For example,
  // with a comma as separator, " -1,5e3 " becomes "-1.5E3".
  const QString s = TrimControls(text);
  const QChar sep = DecimalSeparator();
  QString normal;
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) normal += s[i++];
  int digits = 0;
  // Only ASCII digits count; other Unicode digits stop the scan, and the final length check then
  // makes the parse fail.
  while (i < n && s[i].isDigit() && s[i].unicode() < 128) { normal += s[i++]; ++digits; }
  if (i < n && s[i] == sep) {
    normal += u'.';
    ++i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { normal += s[i++]; ++digits; }
  }
  // Digits on either side of the separator count, so ",5" is accepted as 0.5, while "" or a lone
  // separator is refused.
  if (digits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    normal += u'E';
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) normal += s[i++];
    int expDigits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { normal += s[i++]; ++expDigits; }
    // An "E" with no exponent digits, as in "1E", is refused.
    if (expDigits == 0) return false;
  }
  // Anything left over after the number, such as "12a", makes the text not a number.
  if (i != n) return false;
  long double v = 0;
  if (!PascalValFloat(normal, v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Date-time as days since 30 December 1899 (the fraction is the time of day).
const QDate kDateTimeBase(1899, 12, 30);

// The platform's date-time text with the format "c": the short date, then the long time
// unless the time part is 0.
QString PlatformDateTimeToStr(double dt) {
  tDatumRec d;
  DateTimeToDatumRec(d, dt);
  QString s = DatumRecToStr(d);
  // The time is added only when dt has a fraction; a date at exactly midnight prints without a
  // time.
  if (dt != std::trunc(dt)) {
    tUhrzeitRec t;
    DateTimeToUhrzeitRec(t, dt);
    s += u' ' + UhrzeitRecToStr(t, true);
  }
  return s;
}

// Whole number of a date or time part: digits only.
bool ReadDigits(const QString& s, int& value) {
  // At most 9 digits are allowed, so the value stays below 1,000,000,000 and cannot overflow an
  // int.
  if (s.isEmpty() || s.size() > 9) return false;
  int v = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + c.digitValue();
  }
  value = v;
  return true;
}

// The platform's text-to-date-time conversion: day.month[.year] in the short-date order,
// optionally followed by hours:minutes[:seconds]; a missing year is the current one, a year
// of one or two digits goes through the two-digit-year window.
bool PlatformStrToDateTime(const QString& text, double& value) {
  const QString s = TrimControls(text);
  const QStringList parts = s.split(u' ', Qt::SkipEmptyParts);
  // Extra blanks between the date and the time are skipped, but a third part makes the text
  // invalid.
  if (parts.isEmpty() || parts.size() > 2) return false;
  const QStringList dateParts = parts[0].split(u'.');
  if (dateParts.size() < 2 || dateParts.size() > 3) return false;
  int day = 0, month = 0, year = GetCurrentYear();
  if (!ReadDigits(dateParts[0], day) || !ReadDigits(dateParts[1], month)) return false;
  if (dateParts.size() == 3) {
    if (!ReadDigits(dateParts[2], year)) return false;
    // Only years of one or two digits go through the window; "0005" stays year 5.
    if (dateParts[2].size() <= 2) year = ExpandTwoDigitYear(static_cast<uint16_t>(year));
  }
  const QDate d(year, month, day);
  // QDate checks the calendar, so "31.02.2020" is refused.
  if (!d.isValid()) return false;
  double t = 0;
  if (parts.size() == 2) {
    const QStringList tp = parts[1].split(u':');
    if (tp.size() < 2 || tp.size() > 3) return false;
    int h = 0, m = 0, sec = 0;
    if (!ReadDigits(tp[0], h) || !ReadDigits(tp[1], m)) return false;
    if (tp.size() == 3 && !ReadDigits(tp[2], sec)) return false;
    if (h > 23 || m > 59 || sec > 59) return false;
    // For example, 06:00 gives 21600 / 86400 = 0.25.
    t = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
  }
  const double days = static_cast<double>(kDateTimeBase.daysTo(d));
  // Before the base date the time fraction is subtracted, so its size grows away from zero:
  // 29.12.1899 12:00 gives -1 - 0.5 = -1.5, and 31.12.1899 06:00 gives 1.25.
  value = days >= 0 ? days + t : days - t;
  return true;
}

// The floating text of the conversions: empty for 0 without ShowZero, otherwise the number
// in Width with Decimals, trimmed.
QString FloatText(long double x, const tDataValueConvertOptions& o) {
  // Zero gives an empty text unless ShowZero is set; any other value is laid out by
  // FloatToStrWidth and then trimmed.
  if (x == 0 && !o.ShowZero) return {};
  QString s;
  FloatToStrWidth(o.Width, o.Decimals, s, x);
  return TrimStr(s);
}

QString IntText(int64_t v, const tDataValueConvertOptions& o) {
  if (v == 0 && !o.ShowZero) return {};
  return QString::number(v);
}

QString TimeText(const tUhrzeitRec& t, const tDataValueConvertOptions& o) {
  // An all-zero time counts as empty.
  if (t == tUhrzeitRec{} && !o.ShowZero) return {};
  return UhrzeitRecToStr(t, true);
}

QString DurationText(long double hm, const tDataValueConvertOptions& o) {
  // The stored value is divided by the factor of ZeitFormat; zero is passed on unchanged, and
  // FloatText then blanks it.
  if (hm != 0) hm /= GetZeitFormatFactor(o.ZeitFormat);
  return FloatText(hm, o);
}

QString AdditionText(long double x, const tDataValueConvertOptions& o) {
  // The stored value is per cent; it is converted into AdditionFormat for display, the reverse of
  // SetDataValueAsStr's dtAddition case.
  if (x != 0) x = ConvertAddition(afAdditionPerCent, o.AdditionFormat, x);
  return FloatText(x, o);
}

// This throws ERangeError instead of returning false, so an out-of-range number reaches the caller
// as an exception.
[[noreturn]] void RaiseRange(int32_t v, int lo, int hi) {
  throw ERangeError(QStringLiteral("Fehler bei Bereichsprüfung: %1 liegt nicht im Bereich %2..%3.")
                        .arg(v)
                        .arg(lo)
                        .arg(hi));
}

// DayPos, MonthPos and YearPos are 1-based character positions in the text. Pattern zero-pads each
// number to the given width, so a day of 5 is written as "05".
struct DatumFormatDef {
  const char* Name;
  const char* Pattern;
  int DayPos, MonthPos, YearPos, YearLen;
  enum Order { YMD, DMY, MDY } Order;
  bool TwoDigitYear;
};

// Worked positions: in "TT.MM.JJJJ" the day starts at 1, the month at 4 and the year at 7. In
// "JJJJMMTT" the year fills 1 to 4, the month 5 to 6 and the day 7 to 8.
const DatumFormatDef kDatumFormats[] = {
    {"JJJJMMTT", "%.4D%.2D%.2D", 7, 5, 1, 4, DatumFormatDef::YMD, false},
    {"JJMMTT", "%.2D%.2D%.2D", 5, 3, 1, 2, DatumFormatDef::YMD, true},
    {"TT.MM.JJJJ", "%.2D.%.2D.%.4D", 1, 4, 7, 4, DatumFormatDef::DMY, false},
    {"TT.MM.JJ", "%.2D.%.2D.%.2D", 1, 4, 7, 2, DatumFormatDef::DMY, true},
    {"MM-TT-JJJJ", "%.2D-%.2D-%.4D", 4, 1, 7, 4, DatumFormatDef::MDY, false},
    {"MM-TT-JJ", "%.2D-%.2D-%.2D", 4, 1, 7, 2, DatumFormatDef::MDY, true},
};

const DatumFormatDef* FindDatumFormat(const QString& normalised) {
  for (const auto& f : kDatumFormats)
    if (normalised == QLatin1String(f.Name)) return &f;
  return nullptr;
}

// Blanks are trimmed and the text is upper-cased, so " tt.mm.jj " matches "TT.MM.JJ".
QString NormaliseFormat(const QString& format) { return UpperCaseAnsi(TrimControls(format)); }

// 0 to 49 map to 2000 to 2049, 50 to 99 map to 1950 to 1999, and larger years are kept; for
// example 49 becomes 2049 and 50 becomes 1950.
int ExpandCentury(int year) {
  if (year < 50) return 2000 + year;
  if (year < 100) return 1900 + year;
  return year;
}

}  // namespace

// ---- Conversion options -----------------------------------------------------------------

void InitDataValueConvertOptions(tDataValueConvertOptions& options) {
  // Every option is reset to its default-constructed value.
  options = tDataValueConvertOptions();
}

// ---- Values and texts -------------------------------------------------------------------

bool GetDataValueAsStr(const tDataValue* value, const tDataValueConvertOptions& o,
                       QString& text) {
  text.clear();
  // A nil value gives false with an empty text; every other path returns true or throws.
  if (!value) return false;
  const tDataType type = value->DataType;
  // A type with no blank form here, such as a string, date or char, gives an empty text. An
  // unknown type without a value is not reported.
  if (!value->HasValue()) {
    // The type's blank form, never upper-cased.
    switch (type) {
      case dtByte: case dtWord: case dtInt16: case dtInt32: text = IntText(0, o); break;
      case dtSingle: case dtDouble: case dtExtended: text = FloatText(0, o); break;
      case dtBoolean: text = o.FalseText; break;
      case dtUhrzeit: text = TimeText(tUhrzeitRec{}, o); break;
      case dtZeit8: case dtZeit10: text = DurationText(0, o); break;
      case dtAddition: text = AdditionText(0, o); break;
      default: break;
    }
    return true;
  }
  switch (type) {
    case dtByte: text = IntText(value->Get<uint8_t>(), o); break;
    case dtWord: text = IntText(value->Get<uint16_t>(), o); break;
    case dtInt16: text = IntText(value->Get<int16_t>(), o); break;
    case dtInt32: text = IntText(value->Get<int32_t>(), o); break;
    case dtSingle: case dtDouble: case dtExtended: text = FloatText(value->GetAsExtended(), o); break;
    case dtShortString: case dtPShortString: case dtPChar: case dtFliesstext:
      text = value->GetText();
      break;
    // Any nonzero byte counts as true.
    case dtBoolean: text = value->Get<uint8_t>() != 0 ? o.TrueText : o.FalseText; break;
    case dtUhrzeit: text = TimeText(value->Get<tUhrzeitRec>(), o); break;
    case dtDatum: {
      const tDatumRec d = value->Get<tDatumRec>();
      // A zero date is blank unless ShowZero is set.
      if (d != tDatumRec{} || o.ShowZero) text = DatumRecToStr(d);
      break;
    }
    case dtZeit8: case dtZeit10: text = DurationText(value->GetAsExtended(), o); break;
    case dtChar: {
      const uint8_t c = value->Get<uint8_t>();
      // The single stored byte is read through the ANSI code page.
      text = AnsiToUnicode(QByteArray(1, static_cast<char>(c)));
      break;
    }
    case dtZeitart:
      // Without an installed time-kind access the text stays empty.
      if (gZeitarten) text = gZeitarten->GetCode(o.ZeitartTyp, value->Get<uint8_t>());
      break;
    case dtDateTime: text = PlatformDateTimeToStr(value->Get<double>()); break;
    case dtAddition: text = AdditionText(value->GetAsExtended(), o); break;
    default:
      // Only a value that has content reaches here with an unknown type; the type number goes into
      // the message.
      throw EDevException::CreateFmt(QStringLiteral("Unbekannter Datentyp (%D)."), {type},
                                     QStringLiteral("GetDataValueAsStr"));
  }
  // Upper case applies to every kind of value text, including numbers and the true and false
  // texts.
  if (o.UpperCase) text = UpperCaseAnsi(text);
  return true;
}

bool SetDataValueAsStr(tDataValue* value, const QString& input,
                       const tDataValueConvertOptions& o) {
  if (!value) return false;
  // With UpperCase set, the input is upper-cased before any case, so strings are stored in
  // capitals.
  const QString text = o.UpperCase ? UpperCaseAnsi(input) : input;
  bool error = false;

  // An empty or blank text counts as 0 without an error. Text that is not a number sets error and
  // also yields 0, so the range checks below never fire for it.
  auto parseInt = [&]() -> int32_t {
    const QString t = TrimStr(text);
    int32_t v = 0;
    if (t.isEmpty()) return 0;
    if (!PlatformStrToInt(t, v)) {
      error = true;
      return 0;
    }
    return v;
  };
  auto parseFloat = [&]() -> long double {
    const QString t = TrimStr(text);
    long double v = 0;
    if (t.isEmpty()) return 0;
    if (!PlatformStrToFloat(t, v)) {
      error = true;
      return 0;
    }
    return v;
  };
  // While error is set nothing is written, so a failed conversion leaves the stored value
  // unchanged.
  auto write = [&](const auto& v) {
    if (!error) value->Set(v);
  };

  switch (value->DataType) {
    case dtByte: {
      const int32_t v = parseInt();
      // For example, "300" raises the message "300 liegt nicht im Bereich 0..255" instead of
      // returning false.
      if (v < 0 || v > 255) RaiseRange(v, 0, 255);
      write(static_cast<uint8_t>(v));
      break;
    }
    case dtWord: {
      const int32_t v = parseInt();
      if (v < 0 || v > 65535) RaiseRange(v, 0, 65535);
      write(static_cast<uint16_t>(v));
      break;
    }
    case dtInt16: {
      const int32_t v = parseInt();
      if (v < -32768 || v > 32767) RaiseRange(v, -32768, 32767);
      write(static_cast<int16_t>(v));
      break;
    }
    case dtInt32: write(parseInt()); break;
    case dtSingle: {
      const long double v = parseFloat();
      // A float overflow is reported as a plain error, not as a range exception.
      if (std::fabs(v) > std::numeric_limits<float>::max()) error = true;
      if (!error) write(static_cast<float>(v));
      break;
    }
    case dtDouble: case dtZeit8: {
      long double v = parseFloat();
      // A dtZeit8 text is scaled to the stored unit first, so the double range check applies to
      // the scaled value.
      if (value->DataType == dtZeit8) v *= GetZeitFormatFactor(o.ZeitFormat);
      if (std::fabs(v) > std::numeric_limits<double>::max()) error = true;
      if (!error) write(static_cast<double>(v));
      break;
    }
    case dtExtended: write(parseFloat()); break;
    case dtZeit10: {
      const long double v = parseFloat();
      write(v * GetZeitFormatFactor(o.ZeitFormat));
      break;
    }
    case dtAddition: {
      const long double v = parseFloat();
      // The input is read in AdditionFormat and stored as per cent.
      if (!error) write(ConvertAddition(o.AdditionFormat, afAdditionPerCent, v));
      break;
    }
    case dtShortString: case dtPShortString:
      // Short strings are cut to 255 characters. Strings are stored without regard to error, which
      // nothing sets for them.
      value->Set(text.left(255));
      break;
    case dtPChar: case dtFliesstext:
      value->Set(text);
      break;
    case dtBoolean: {
      // Both sides are upper-cased, so "ja" matches a true text of "Ja". If the true and false
      // texts are the same, true wins.
      const QString t = UpperCaseAnsi(TrimStr(text));
      if (t == UpperCaseAnsi(o.TrueText))
        write(uint8_t{1});
      else if (t == UpperCaseAnsi(o.FalseText))
        write(uint8_t{0});
      else
        error = true;
      break;
    }
    case dtUhrzeit: {
      tUhrzeitRec t{};
      try {
        const QString s = TrimStr(text);
        // The converter's exceptions count as a plain error, so a bad time returns false instead
        // of throwing.
        if (!TimeConverter8().StrToValue(s, 255, &t)) error = true;
      } catch (const std::exception&) {
        error = true;
      }
      write(t);
      break;
    }
    case dtDatum: {
      tDatumRec d{};
      if (!DateConverter().StrToValue(TrimStr(text), 255, &d)) error = true;
      write(d);
      break;
    }
    case dtChar: {
      const QByteArray b = UnicodeToAnsi(text.left(1));
      // Only the first character is used; empty input stores 0.
      value->Set(static_cast<uint8_t>(b.isEmpty() ? 0 : b[0]));
      break;
    }
    case dtZeitart: {
      const int n = gZeitarten ? gZeitarten->FindCode(o.ZeitartTyp, TrimStr(text)) : 0;
      // Codes have to be from 1 to 255; with no time-kind access, n is 0 and the text is refused.
      if (n <= 0 || n > 255) error = true;
      write(static_cast<uint8_t>(n));
      break;
    }
    case dtDateTime: {
      double dt = 0;
      // The text is passed untrimmed, because PlatformStrToDateTime trims it itself.
      if (!PlatformStrToDateTime(text, dt)) error = true;
      write(dt);
      break;
    }
    default:
      throw EDevException::CreateFmt(QStringLiteral("Unbekannter Datentyp (%D)."),
                                     {value->DataType}, QStringLiteral("SetDataValueAsStr"));
  }
  return !error;
}

bool GetDataValue(const tDataValue* value, bool inList, void* buffer) {
  if (!value)
    throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."),
                        QStringLiteral("GetDataValue"));
  // inList chooses the list element's buffer form over the plain one.
  return inList ? value->GetSubDataValue(buffer) : value->GetDataValue(buffer);
}

void SetDataValue(tDataValue* value, bool inList, const void* buffer) {
  if (!value)
    throw EDevException(QStringLiteral("Ungültiges Datenwert-Objekt."),
                        QStringLiteral("SetDataValue"));
  if (inList)
    value->SetSubDataValue(buffer);
  else
    value->SetDataValue(buffer, -1);
}

void SetDataValueDefault(tDataValue* value, const tDataValue* def) {
  if (!value)
    throw EDevException(QStringLiteral("Ungültige Datenwerteinstanz."),
                        QStringLiteral("SetDataValueDefault"));
  // The flag is cleared first; after that the default's content is assigned if it has any, and
  // otherwise the value is zeroed.
  value->SetHasValue(false);
  if (def && def->HasValue())
    value->Assign(*def);
  else
    value->SetZeroValue();
}

QString DataValuePatternText(const tDataValue& value, int16_t decimals) {
  tDataValueConvertOptions o;
  o.Decimals = decimals;
  // Only Decimals and a width of 20 are set; every other option keeps its default-constructed
  // value.
  o.Width = 20;
  QString text;
  GetDataValueAsStr(&value, o, text);
  return text;
}

namespace {

// The options of the base's value-text seam: the defaults, or with decimals and width set.
tDataValueConvertOptions ValueTextOptions(const tValueTextFormat& f) {
  tDataValueConvertOptions o;
  InitDataValueConvertOptions(o);
  // With DefaultOptions set, the format's Decimals and Width are ignored.
  if (!f.DefaultOptions) {
    o.Decimals = f.Decimals;
    o.Width = f.Width;
  }
  return o;
}

}  // namespace

void InstallFormValueConversions() {
  // After this call the base's value-text and pattern-text requests are served by the routines in
  // this file.
  SetDataValuePatternTextSource(&DataValuePatternText);
  SetValueTextConversions(
      [](const tDataValue& value, const tValueTextFormat& f) {
        QString text;
        GetDataValueAsStr(&value, ValueTextOptions(f), text);
        return text;
      },
      [](tDataValue& value, const QString& text, const tValueTextFormat& f) {
        return SetDataValueAsStr(&value, text, ValueTextOptions(f));
      });
}

// ---- Time kinds ---------------------------------------------------------------------------

void SetZeitartAccess(const tZeitartAccess* access) {
  // Only the pointer is kept, so the object has to outlive every conversion that uses it; nullptr
  // removes the access.
  platform::noteHook("SetZeitartAccess", static_cast<bool>(access));
  gZeitarten = access;
}
const tZeitartAccess* ZeitartAccess() { return gZeitarten; }

// ---- Date formats -------------------------------------------------------------------------

bool IsDatumFormat(const QString& format) {
  // True only for one of the six table names after trimming and upper-casing, so "tt.mm.jj" also
  // counts.
  return FindDatumFormat(NormaliseFormat(format)) != nullptr;
}

void DatumToStr(const QString& format, const tDatumRec& date, QString& text) {
  const QString fmt = NormaliseFormat(format);
  const DatumFormatDef* f = FindDatumFormat(fmt);
  if (!f)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiges Datumsformat \"%S\"."), {fmt},
                                   QStringLiteral("DatumToStr"));
  const int year = ExpandCentury(date.Jahr);
  // Two-digit formats keep the last two decimal digits of the expanded year. Jahr 1987 with
  // "TT.MM.JJ" and the date 3 July gives "03.07.87", and Jahr 5 becomes 2005, written "05".
  const int y = f->TwoDigitYear ? QString::number(year).right(2).toInt() : year;
  switch (f->Order) {
    case DatumFormatDef::YMD:
      text = DelphiFormat(QLatin1String(f->Pattern), {y, date.Monat, date.Tag});
      break;
    case DatumFormatDef::DMY:
      text = DelphiFormat(QLatin1String(f->Pattern), {date.Tag, date.Monat, y});
      break;
    case DatumFormatDef::MDY:
      text = DelphiFormat(QLatin1String(f->Pattern), {date.Monat, date.Tag, y});
      break;
  }
}

tDatumRec StrToDatum(const QString& format, const QString& input) {
  const QString fmt = NormaliseFormat(format);
  const DatumFormatDef* f = FindDatumFormat(fmt);
  if (!f)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiges Datumsformat \"%S\"."), {fmt},
                                   QStringLiteral("StrToDatum"));
  const QString trimmed = TrimControls(input);
  const QString text = UpperCaseAnsi(trimmed);
  // The message shows the trimmed input as typed, before upper-casing, together with the
  // normalised format.
  auto fail = [&]() {
    return Exception(DelphiFormat(
        QStringLiteral("Die Zeichenkette \"%S\" kann mit dem Datumsformat \"%S\" nicht als "
                       "Datum ausgewertet werden."),
        {trimmed, fmt}));
  };
  auto piece = [&](int pos, int len, int max) {
    int32_t v = 0;
    // mid takes the piece at its 1-based position; text that is too short, or a piece that is not
    // a number, or out of 0 to max, throws fail().
    if (!PlatformStrToInt(text.mid(pos - 1, len), v) || v < 0 || v > max) throw fail();
    return v;
  };
  const int yearLen = f->TwoDigitYear ? 2 : 4;
  tDatumRec d;
  // Day and month are accepted from 0 to 255; the calendar is not checked here.
  d.Tag = static_cast<uint8_t>(piece(f->DayPos, 2, 255));
  d.Monat = static_cast<uint8_t>(piece(f->MonthPos, 2, 255));
  // A two-digit year goes through ExpandCentury, so "03.07.87" with "TT.MM.JJ" gives Tag 3, Monat
  // 7 and Jahr 1987.
  d.Jahr = static_cast<uint16_t>(ExpandCentury(piece(f->YearPos, yearLen, 65535)));
  return d;
}


/*
 * Turns range texts into tSimpleIntegerItem and tIntegerItem objects held by a tIntegerRange,
 * writes them back as text, and tests numbers against them. Each item keeps a pointer to its
 * range, which its constructor refuses when null, so every bound is formatted by the range's
 * Digits through NumberText. The base methods of tRangeItem and tRange raise an Exception, so
 * parsing, printing and testing work only through the derived classes. Contains answers true as
 * soon as any item's Test accepts the value, and false for a range without items.
 */
#include "base/collections/range.h"

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/text/pascalstr.h"
#include "base/text/stringroutines.h"

namespace {
const QString kInvalidRange = QStringLiteral("Ungültige Bereichsinstanz.");

// The platform's integer conversion: a text that is no 32-bit whole number raises with the
// conversion's message.
int32_t StrToInt(const QString& s) {
  int64_t v = 0;
  int32_t code = 0;
  // Values read but outside the 32-bit range, such as "3000000000", raise the same message as a
  // text that is no number.
  if (!PascalValInt(s, v, code) || v < INT32_MIN || v > INT32_MAX)
    throw Exception(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(s));
  return static_cast<int32_t>(v);
}
}  // namespace

QString GetOddSuffix() { return QStringLiteral("(u)"); }
QString GetEvenSuffix() { return QStringLiteral("(g)"); }

void tRangeItem::GetAsString(QString&) const {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tRangeItem.GetAsString"));
}

bool tRangeItem::Test(int32_t) const {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tRangeItem.Test"));
}

tSimpleIntegerItem::tSimpleIntegerItem(const tIntegerRange* range, int32_t value) : Range(range), Value(value) {
  if (!range) throw EDevException(kInvalidRange, QStringLiteral("tSimpleIntegerItem.Create"));
}

void tSimpleIntegerItem::GetAsString(QString& text) const { text = Range->NumberText(Value); }

tIntegerItem::tIntegerItem(const tIntegerRange* range, int32_t from, int32_t to, uint8_t option)
    : Range(range), From(from), To(to), Option(option) {
  if (!range) throw EDevException(kInvalidRange, QStringLiteral("tIntegerItem.Create"));
}

void tIntegerItem::GetAsString(QString& text) const {
  QString suffix;
  switch (Option) {
    case kAll: break;
    case kOdd: suffix = GetOddSuffix(); break;
    case kEven: suffix = GetEvenSuffix(); break;
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Option (%D)."), {Option},
                                     QStringLiteral("tIntegerItem.GetAsString"));
  }
  // Digits 3, From 5, To 12 and kEven give "005-012(g)".
  text = Range->NumberText(From) + u'-' + Range->NumberText(To) + suffix;
}

bool tIntegerItem::Test(int32_t value) const {
  if (value < From || value > To) return false;
  // value % 2 is -1 for negative odd values, still nonzero, so -3 counts as odd.
  const bool odd = (value % 2) != 0;
  if (Option == kOdd) return odd;
  if (Option == kEven) return !odd;
  return true;
}

void tRange::SetAsString(const QString&) {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode tRange.SetAsString"));
}

tRangeItem* tRange::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return Items[static_cast<size_t>(index)].get();
}

QString tIntegerRange::NumberText(int32_t value) const {
  if (Digits < 0) return QString::number(value);
  // The magnitude is taken in 64 bits so INT32_MIN negates without overflow; the sign is not
  // counted in the width: Digits 3 turns -7 into "-007".
  QString digits = QString::number(value < 0 ? -static_cast<int64_t>(value) : value);
  if (digits.size() < Digits) digits.prepend(QString(Digits - digits.size(), u'0'));
  return value < 0 ? u'-' + digits : digits;
}

bool tIntegerRange::Contains(int32_t value) const {
  for (const auto& item : Items)
    if (item->Test(value)) return true;
  return false;
}

void tIntegerRange::SetAsString(const QString& text) {
  // The old items are dropped first, so a failing part leaves the items of earlier parts.
  Clear();
  const QStringList parts = text.split(GetSeparator());
  for (const QString& raw : parts) {
    const QString part = TrimStr(raw);
    if (part.isEmpty()) continue;
    // Any dash makes the part a range, so "-5" alone has an empty lower bound and is refused; a
    // negative number can only be an upper bound, as in "7--3".
    const auto dash = part.indexOf(u'-');
    if (dash < 0) {
      int32_t value = 0;
      try {
        value = StrToInt(part);
      } catch (const Exception& e) {
        throw Exception(
            DelphiFormat(QStringLiteral("Der Abschnitt \"%S\" konnte nicht als Einzelwert ausgewertet werden."), {part}) +
            u'\r' + e.Message());
      }
      Add(std::make_unique<tSimpleIntegerItem>(this, value));
      continue;
    }
    const QString left = TrimStr(part.left(dash));
    // Lowercasing lets "(U)" and "(G)" match; the suffix is cut off before the number is read, so
    // "10-20(g)" gives 20 and kEven.
    QString right = TrimStr(part.mid(dash + 1)).toLower();
    uint8_t option = tIntegerItem::kAll;
    if (right.endsWith(GetOddSuffix())) {
      option = tIntegerItem::kOdd;
      right = TrimStr(right.left(right.size() - GetOddSuffix().size()));
    } else if (right.endsWith(GetEvenSuffix())) {
      option = tIntegerItem::kEven;
      right = TrimStr(right.left(right.size() - GetEvenSuffix().size()));
    }
    if (left.isEmpty() || right.isEmpty())
      throw Exception(DelphiFormat(QStringLiteral("Der Abschnitt \"%S\" ist kein gültiger Bereich."), {part}));
    int32_t from = 0, to = 0;
    try {
      from = StrToInt(left);
      to = StrToInt(right);
    } catch (const Exception& e) {
      throw Exception(
          DelphiFormat(QStringLiteral("Der Abschnitt \"%S\" konnte nicht als Bereich ausgewertet werden."), {part}) +
          u'\r' + e.Message());
    }
    // A range whose lower bound exceeds the upper is accepted; its Test then answers false for
    // every value.
    Add(std::make_unique<tIntegerItem>(this, from, to, option));
  }
}

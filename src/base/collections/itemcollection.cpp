/*
 * Keeps integers, 16-bit word pairs and floats in the int32 slots of the collection, each as its
 * raw 32 bits, so the word and float accessors are views over GetInteger, SetInteger, AddInteger,
 * SetLoWord and SetHiWord. Every indexed access goes through CheckIndex, which reports a bad index
 * through Error; setters then do nothing and getters answer 0. SetRangeText rebuilds the whole
 * contents from a range text, and TExItemCollection adds one flag byte in front of the inherited
 * stream data.
 */
#include "base/collections/itemcollection.h"

#include <QStringList>
#include <cstring>

#include "base/text/delphiformat.h"
#include "base/stream/tvstream.h"

bool tItemCollection::CheckIndex(int i) const {
  if (i >= 0 && i < Count()) return true;
  Error(-1, i);
  return false;
}

void tItemCollection::AddInteger(int32_t v) {
  // A zero slot is inserted first and then overwritten with v in the last slot.
  Insert(0);
  SlotAt(Count() - 1) = v;
}

void tItemCollection::AddWords(uint16_t lo, uint16_t hi) {
  // hi goes into the upper 16 bits: lo 0x0001 and hi 0x0002 give 0x00020001.
  AddInteger(static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | lo));
}

void tItemCollection::AddSingle(float f) {
  int32_t bits;
  // memcpy keeps the float's bit pattern unconverted: 1.0f is stored as 0x3F800000, not as 1.
  std::memcpy(&bits, &f, 4);
  AddInteger(bits);
}

void tItemCollection::SetInteger(int i, int32_t v) {
  if (CheckIndex(i)) SlotAt(i) = v;
}

void tItemCollection::SetWords(int i, uint16_t lo, uint16_t hi) {
  // Each half checks the index on its own, so a bad index is reported twice.
  SetLoWord(i, lo);
  SetHiWord(i, hi);
}

void tItemCollection::SetLoWord(int i, uint16_t v) {
  if (!CheckIndex(i)) return;
  const uint32_t old = static_cast<uint32_t>(SlotAt(i));
  // Only the low word changes: old 0x12345678 with v 0xABCD gives 0x1234ABCD.
  SlotAt(i) = static_cast<int32_t>((old & 0xFFFF0000u) | v);
}

void tItemCollection::SetHiWord(int i, uint16_t v) {
  if (!CheckIndex(i)) return;
  const uint32_t old = static_cast<uint32_t>(SlotAt(i));
  SlotAt(i) = static_cast<int32_t>((old & 0x0000FFFFu) | (static_cast<uint32_t>(v) << 16));
}

void tItemCollection::SetSingle(int i, float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  SetInteger(i, bits);
}

int32_t tItemCollection::GetInteger(int i) const { return CheckIndex(i) ? SlotAt(i) : 0; }

uint16_t tItemCollection::GetLoWord(int i) const {
  return static_cast<uint16_t>(static_cast<uint32_t>(GetInteger(i)));
}

uint16_t tItemCollection::GetHiWord(int i) const {
  return static_cast<uint16_t>(static_cast<uint32_t>(GetInteger(i)) >> 16);
}

float tItemCollection::GetSingle(int i) const {
  const int32_t bits = GetInteger(i);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

namespace {

// Decimal integer with an optional sign; raises with the conversion's own message.
int32_t ParseRangeBound(const QString& text) {
  bool ok = false;
  const int32_t v = text.toInt(&ok, 10);
  // toInt also takes blanks around the digits; the bound has been trimmed already, and a
  // text with inner blanks is refused by toInt.
  if (!ok) throw Exception(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
  return v;
}

}  // namespace

void tItemCollection::SetRangeText(const QString& text) {
  // The old contents are deleted before parsing, so a failing section leaves the values of earlier
  // sections in the collection.
  DeleteAll();
  const QStringList sections = text.split(u';');
  for (const QString& raw : sections) {
    const QString section = raw.trimmed();
    if (section.isEmpty()) continue;
    QString fromText = section, toText = section;
    // Only the first dash splits, so a section starting with a sign, such as "-3", has an empty
    // lower bound and is refused as an open range.
    const qsizetype dash = section.indexOf(u'-');
    if (dash >= 0) {
      fromText = section.left(dash).trimmed();
      toText = section.mid(dash + 1).trimmed();
      if (fromText.isEmpty() || toText.isEmpty())
        throw Exception(DelphiFormat(
            QStringLiteral("Der Abschnitt \"%S\" ist kein gültiger Bereich."), {section}));
    }
    int32_t from = 0, to = 0;
    try {
      from = ParseRangeBound(fromText);
      to = ParseRangeBound(toText);
    } catch (const Exception& e) {
      // The section's own message comes first, then the conversion's message after the carriage
      // return.
      throw Exception(
          DelphiFormat(QStringLiteral("Der Abschnitt \"%S\" konnte nicht ausgewertet werden.\r"),
                       {section}) +
          e.Message());
    }
    // The 64-bit counter lets a range ending at INT32_MAX stop; "3-5" adds 3, 4, 5, and a range
    // whose lower bound exceeds the upper adds nothing.
    for (int64_t v = from; v <= to; ++v) AddInteger(static_cast<int32_t>(v));
  }
}

void TExItemCollection::Store(tTVStream& s) const {
  // The flag byte precedes the collection data, and Load reads it back in the same order.
  s.WriteU8(ExFlag);
  tItemCollection::Store(s);
}

void TExItemCollection::Load(tTVStream& s) {
  ExFlag = s.ReadU8();
  tItemCollection::Load(s);
}

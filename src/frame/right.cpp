/*
 * Implements the right classes. Each class maps its sub-right ids to Boolean values and labels,
 * and throws an exception for any id or index it does not have. Store and Load of every subclass
 * call TRight's versions first, so each record starts with the reserved field, the id and the
 * name. Each Load must read exactly what the matching Store writes, in the same order. The
 * load-and-store right and the search-path right share the two-level rule in setTwoLevel. The
 * array and settings rights use single-bit ids and turn an id back into an index by testing each
 * bit in turn.
 */
#include "frame/right.h"

#include "base/lang/languagetexts.h"
#include "base/stream/tvstream.h"

namespace {

// A developer exception for an index outside the class's range; the context reads "class.method",
// for example "tSimpleBoolRight.GetSubRightID".
[[noreturn]] void raiseBadIndex(const char* cls, const char* operation, int index) {
  throw EDevException::CreateFmt(QStringLiteral("Ungültiger Subrechte-Index (%D)."), {index},
                                 QStringLiteral("%1.%2").arg(QLatin1String(cls), QLatin1String(operation)));
}

// The same developer exception for a sub-right id the class does not have.
[[noreturn]] void raiseBadID(const char* cls, const char* operation, int32_t id) {
  throw EDevException::CreateFmt(QStringLiteral("Ungültige Subrechte-ID (%D)."), {id},
                                 QStringLiteral("%1.%2").arg(QLatin1String(cls), QLatin1String(operation)));
}

// Implication of the two-level rights: granting 2 grants 1, withdrawing 1 withdraws 2.
void setTwoLevel(uint8_t& value1, uint8_t& value2, int32_t id, bool value) {
  // Any id other than 1 is handled as 2, so callers check the id first. Starting from both
  // granted, (1, false) clears both; starting from both withdrawn, (2, true) sets both.
  if (id == 1) {
    value1 = value ? 1 : 0;
    if (!value) value2 = 0;
  } else {
    value2 = value ? 1 : 0;
    if (value) value1 = 1;
  }
}

}  // namespace

// Thrown as ERight, not as a developer exception; MakeTableRight uses it for any id outside its
// table.
void RaiseUnknownRightID(int32_t rightId) {
  throw ERight(GetLanguageText(346) + QLatin1Char(' ') + QString::number(rightId) +
               QStringLiteral(")."));
}

// --- TRight ---

void TRight::Store(tTVStream& s) const {
  // Reserved is written back exactly as it was read.
  s.WriteI32(Reserved);
  s.WriteI32(RightID);
  s.WriteStr(Name);
}

void TRight::Load(tTVStream& s) {
  Reserved = s.ReadI32();
  RightID = s.ReadI32();
  Name = s.ReadStr();
}

// --- TBaseLoadStoreRight ---

void TBaseLoadStoreRight::checkID(int32_t id) const {
  // Unlike the other right classes, a bad id here raises ERight built from language texts 342 and
  // 343 placed around the id.
  if (!IsSubRightID(id))
    throw ERight(GetLanguageText(342) + QLatin1Char(' ') + QString::number(id) +
                 GetLanguageText(343));
}

int32_t TBaseLoadStoreRight::GetSubRightID(int index) const {
  // Index 0 gives id 1 and index 1 gives id 2; any other index raises ERight with text 341.
  if (index == 0 || index == 1) return index + 1;
  throw ERight(GetLanguageText(341));
}

bool TBaseLoadStoreRight::GetSubRightValue(int32_t id) const {
  checkID(id);
  return (id == 1 ? Value1 : Value2) != 0;
}

void TBaseLoadStoreRight::SetSubRightValue(int32_t id, bool value) {
  checkID(id);
  setTwoLevel(Value1, Value2, id, value);
}

QString TBaseLoadStoreRight::GetSubRightLabel(int32_t id) const {
  checkID(id);
  // Id 1 is labelled with text 340 and id 2 with text 339.
  return GetLanguageText(id == 1 ? 340 : 339);
}

void TBaseLoadStoreRight::Store(tTVStream& s) const {
  TRight::Store(s);
  s.WriteU8(Value1);
  s.WriteU8(Value2);
}

void TBaseLoadStoreRight::Load(tTVStream& s) {
  TRight::Load(s);
  Value1 = s.ReadU8();
  Value2 = s.ReadU8();
}

// The 16-bit reserved and id fields are widened into the 32-bit members. Because GetClassID
// returns the new id, a later Store writes them as 32 bits.
void TBaseLoadStoreRight::LoadOld(tTVStream& s) {
  Reserved = s.ReadI16();
  RightID = s.ReadI16();
  Name = s.ReadStr();
  Value1 = s.ReadU8();
  Value2 = s.ReadU8();
}

// --- tSimpleBoolRight ---

int32_t tSimpleBoolRight::GetSubRightID(int index) const {
  // The single sub-right sits at index 0 and has id 1.
  if (index != 0) raiseBadIndex("tSimpleBoolRight", "GetSubRightID", index);
  return 1;
}

bool tSimpleBoolRight::GetSubRightValue(int32_t id) const {
  if (id != 1) raiseBadID("tSimpleBoolRight", "GetSubRightValue", id);
  return Value != 0;
}

void tSimpleBoolRight::SetSubRightValue(int32_t id, bool value) {
  if (id != 1) raiseBadID("tSimpleBoolRight", "SetSubRightValue", id);
  Value = value ? 1 : 0;
}

QString tSimpleBoolRight::GetSubRightLabel(int32_t id) const {
  if (id != 1) raiseBadID("tSimpleBoolRight", "GetSubRightLabel", id);
  return Label;
}

void tSimpleBoolRight::Store(tTVStream& s) const {
  TRight::Store(s);
  s.WriteU8(Value);
  s.WriteStr(Label);
}

void tSimpleBoolRight::Load(tTVStream& s) {
  TRight::Load(s);
  Value = s.ReadU8();
  Label = s.ReadStr();
}

// --- tBoolRightsArray ---

int tBoolRightsArray::indexOfID(int32_t id) const {
  // Entry i has id 1 << i, so id 8 gives index 3, while 0, 6 or any id above the entry count give
  // -1. The shift is done unsigned so that index 31 yields 0x80000000, which is negative as an
  // int32.
  for (int i = 0; i < static_cast<int>(Entries.size()); ++i)
    if (id == static_cast<int32_t>(uint32_t{1} << i)) return i;
  return -1;
}

int tBoolRightsArray::checkedIndex(int32_t id, const char* operation) const {
  const int i = indexOfID(id);
  if (i < 0) raiseBadID("tBoolRightsArray", operation, id);
  return i;
}

int32_t tBoolRightsArray::GetSubRightID(int index) const {
  if (index < 0 || index >= static_cast<int>(Entries.size()))
    raiseBadIndex("tBoolRightsArray", "GetSubRightID", index);
  // Index 31 returns a negative id, which indexOfID still maps back to 31.
  return static_cast<int32_t>(uint32_t{1} << index);
}

bool tBoolRightsArray::GetSubRightValue(int32_t id) const {
  return Entries[checkedIndex(id, "GetSubRightValue")].Value != 0;
}

void tBoolRightsArray::SetSubRightValue(int32_t id, bool value) {
  Entries[checkedIndex(id, "SetSubRightValue")].Value = value ? 1 : 0;
}

QString tBoolRightsArray::GetSubRightLabel(int32_t id) const {
  return Entries[checkedIndex(id, "GetSubRightLabel")].Label;
}

void tBoolRightsArray::Store(tTVStream& s) const {
  TRight::Store(s);
  // The count comes first as a 32-bit value, then each entry as a value byte followed by a long
  // string.
  s.WriteI32(static_cast<int32_t>(Entries.size()));
  for (const Entry& e : Entries) {
    s.WriteU8(e.Value);
    s.WriteLongStr(e.Label);
  }
}

void tBoolRightsArray::Load(tTVStream& s) {
  TRight::Load(s);
  const int32_t count = s.ReadI32();
  Entries.clear();
  // Entries was already cleared, so a bad count leaves the right with no sub-rights. The read
  // error is set only when the stream is still fine, which keeps any earlier status.
  if (count < 0 || count > kMaxEntries) {
    // Sub-right ids are single bits of a 32-bit number: more entries cannot have been written.
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    return;
  }
  // The loop stops at the first stream error. The entry being read when the error arose is still
  // appended, and the entries read before it are kept.
  for (int32_t i = 0; i < count && s.GetStatus() == 0; ++i) {
    Entry e;
    e.Value = s.ReadU8();
    e.Label = s.ReadLongStr();
    Entries.push_back(e);
  }
}

// --- tTALUSettingsRights ---

int tTALUSettingsRights::indexOfID(int32_t id) {
  // With kCount 6 the ids run 1, 2, 4, 8, 16 and 32, well clear of any sign-bit overflow.
  for (int i = 0; i < kCount; ++i)
    if (id == (1 << i)) return i;
  return -1;
}

int tTALUSettingsRights::checkedIndex(int32_t id, const char* operation) {
  const int i = indexOfID(id);
  if (i < 0) raiseBadID("tTALUSettingsRights", operation, id);
  return i;
}

int32_t tTALUSettingsRights::GetSubRightID(int index) const {
  if (index < 0 || index >= kCount) raiseBadIndex("tTALUSettingsRights", "GetSubRightID", index);
  return 1 << index;
}

bool tTALUSettingsRights::GetSubRightValue(int32_t id) const {
  return Values[checkedIndex(id, "GetSubRightValue")] != 0;
}

void tTALUSettingsRights::SetSubRightValue(int32_t id, bool value) {
  Values[checkedIndex(id, "SetSubRightValue")] = value ? 1 : 0;
}

QString tTALUSettingsRights::GetSubRightLabel(int32_t id) const {
  // The label at index i belongs to id 1 << i, so the order of this table must follow the index
  // order.
  static const char* const kLabels[kCount] = {
      "Einstellungen \"Berechnung\" änderbar",    "Einstellungen \"Auswertung\" änderbar",
      "Einstellungen \"Schnittstelle\" änderbar", "Einstellungen \"Firmenlogo\" änderbar",
      "Einstellungen \"Sprache\" änderbar",       "Einstellungen \"Anzeige\" änderbar"};
  return QString::fromUtf8(kLabels[checkedIndex(id, "GetSubRightLabel")]);
}

void tTALUSettingsRights::Store(tTVStream& s) const {
  TRight::Store(s);
  // Six bytes with no count, so the stored layout is fixed by kCount; changing kCount changes the
  // file format.
  for (uint8_t v : Values) s.WriteU8(v);
}

void tTALUSettingsRights::Load(tTVStream& s) {
  TRight::Load(s);
  for (uint8_t& v : Values) v = s.ReadU8();
}

// --- tSearchPathRights ---

void tSearchPathRights::checkID(int32_t id, const char* operation) {
  // The function is static, so ids can be checked without touching any values.
  if (id != 1 && id != 2) raiseBadID("tSearchPathRights", operation, id);
}

int32_t tSearchPathRights::GetSubRightID(int index) const {
  if (index != 0 && index != 1) raiseBadIndex("tSearchPathRights", "GetSubRightID", index);
  return index + 1;
}

bool tSearchPathRights::GetSubRightValue(int32_t id) const {
  checkID(id, "GetSubRightValue");
  return (id == 1 ? Value1 : Value2) != 0;
}

void tSearchPathRights::SetSubRightValue(int32_t id, bool value) {
  checkID(id, "SetSubRightValue");
  setTwoLevel(Value1, Value2, id, value);
}

QString tSearchPathRights::GetSubRightLabel(int32_t id) const {
  checkID(id, "GetSubRightLabel");
  return id == 1 ? QStringLiteral("Einstellungen auswählbar")
                 : QStringLiteral("Einstellungen änderbar");
}

void tSearchPathRights::Store(tTVStream& s) const {
  TRight::Store(s);
  // Load reads this flag byte to decide whether the two value bytes follow.
  s.WriteU8(1);  // values follow
  s.WriteU8(Value1);
  s.WriteU8(Value2);
}

void tSearchPathRights::Load(tTVStream& s) {
  TRight::Load(s);
  // A zero flag means no value bytes follow, and Value1 and Value2 keep whatever they held before
  // Load.
  if (s.ReadU8() != 0) {
    Value1 = s.ReadU8();
    Value2 = s.ReadU8();
  }
}

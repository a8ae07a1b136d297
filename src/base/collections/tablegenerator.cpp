/*
 * Reads and writes the table-generator objects field by field, so that streams holding them pass
 * through unchanged. Each derived Store or Load runs its base's first and then appends its own
 * fields, so the two halves of every pair must keep the same order. tTabSaveInfo owns its parts
 * and streams them one after another without class ids, rebuilding them all before it loads. The
 * last function binds each class id to its stream constructor.
 */
#include "base/collections/tablegenerator.h"

#include "base/stream/streamregistry.h"
#include "base/settings/tracelog.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"

#include <cstring>

// ---- Parameters ---------------------------------------------------------------------------

void tTabGenParameterAlt::SetDefaultValues() {
  Number = 1.0L;
  Text.clear();
  Word1 = 3;
  Word2 = 8;
}

void tTabGenParameterAlt::Store(tTVStream& s) const {
  s.WriteExtended(Number);
  s.WriteStr(Text);
  s.WriteU16(Word1);
  s.WriteU16(Word2);
}

void tTabGenParameterAlt::Load(tTVStream& s) {
  Number = s.ReadExtended();
  Text = s.ReadStr();
  Word1 = s.ReadU16();
  Word2 = s.ReadU16();
}

void tTabGenParameter::SetDefaultValues() {
  tTabGenParameterAlt::SetDefaultValues();
  Word3 = 0;
  Byte1 = 0;
  Word4 = 0;
}

// Base fields come first, so a 1100 stream begins with the whole 1014 layout.
void tTabGenParameter::Store(tTVStream& s) const {
  tTabGenParameterAlt::Store(s);
  s.WriteU16(Word3);
  s.WriteU8(Byte1);
  s.WriteU16(Word4);
}

void tTabGenParameter::Load(tTVStream& s) {
  tTabGenParameterAlt::Load(s);
  Word3 = s.ReadU16();
  Byte1 = s.ReadU8();
  Word4 = s.ReadU16();
}

// ---- Values -------------------------------------------------------------------------------

void tTabGenWert::Store(tTVStream& s) const {
  s.WriteStr(Text1);
  s.WriteStr(Text2);
  for (const long double x : Numbers) s.WriteExtended(x);
  for (const uint16_t w : Words) s.WriteU16(w);
}

void tTabGenWert::Load(tTVStream& s) {
  Text1 = s.ReadStr();
  Text2 = s.ReadStr();
  for (long double& x : Numbers) x = s.ReadExtended();
  for (uint16_t& w : Words) w = s.ReadU16();
}

// Copies each field into a new default-built object; changing the copy leaves this one as it is.
std::unique_ptr<tTabGenWert> tTabGenWert::CopyTabGenWert() const {
  auto copy = std::make_unique<tTabGenWert>();
  copy->Text1 = Text1;
  copy->Text2 = Text2;
  copy->Numbers = Numbers;
  copy->Words = Words;
  return copy;
}

int tIndiWertColl::compare(const int32_t& k1, const int32_t& k2) const {
  float a = 0, b = 0;
  std::memcpy(&a, &k1, 4);
  std::memcpy(&b, &k2, 4);
  return a > b ? 1 : (a < b ? -1 : 0);
}

void tIndiWertColl::Store(tTVStream& s) const {
  tItemCollection::Store(s);
  s.WriteStr(Name);
  s.WriteU8(Flag);
}

void tIndiWertColl::Load(tTVStream& s) {
  tItemCollection::Load(s);
  Name = TrimStr(s.ReadStr());
  Flag = s.ReadU8();
}

// ---- Saved table --------------------------------------------------------------------------

tTabSaveInfo::tTabSaveInfo() { ResetCreate(); }
// Both constructors build every part, so the owned pointers are set from the start.
tTabSaveInfo::tTabSaveInfo(LoadingTag t) : tStreamable(t) { ResetCreate(); }

void tTabSaveInfo::ResetCreate() {
  Beschreibung1 = std::make_unique<tBeschrMitSysFeldern>();
  Beschreibung2 = std::make_unique<tBeschrMitSysFeldern>();
  Parameter = MakeStreamable<tTabGenParameter>();
  TabGenWerte = std::make_unique<tCollection>(0, 5);
  TabGenWerte2 = std::make_unique<tCollection>(0, 5);
  IndiWerte = std::make_unique<tCollection>(0, 5);
  PrintInfo = std::make_unique<tPrintInfo>();
  Strings = std::make_unique<tStrUnsortedCollection>(0, 5);
  Name = QStringLiteral("Kein0");
}

void tTabSaveInfo::Reset() {
  TabGenWerte->FreeAll();
  TabGenWerte2->FreeAll();
}

void tTabSaveInfo::Store(tTVStream& s) const {
  s.WriteStr(Name);
  s.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  const tStreamable* parts[] = {Beschreibung1.get(), Beschreibung2.get(), Parameter.get(), TabGenWerte.get(),
                                IndiWerte.get()};
  for (const tStreamable* part : parts) {
    // The status is checked before each part, so after a failed write the remaining parts are
    // skipped.
    if (s.GetStatus() != streamstatus::Ok) return;
    part->Store(s);
  }
}

void tTabSaveInfo::Load(tTVStream& s) {
  // Fresh parts come first, so nothing of a previous state survives, including the unstored
  // TabGenWerte2, Strings and PrintInfo.
  ResetCreate();
  Name = s.ReadStr();
  s.Read(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  Beschreibung1->Load(s);
  Beschreibung2->Load(s);
  Parameter->Load(s);
  TabGenWerte->Load(s);
  IndiWerte->Load(s);
}

// ---- Old read-only forms ------------------------------------------------------------------

void tOldIndiSpaltenItem::Load(tTVStream& s) {
  Value = s.ReadU8();
  Reserved = 0;
}

void tOldIndiWerteDBItem::Load(tTVStream& s) {
  const uint16_t count = s.ReadU16();
  // Guards Values, which has 4096 entries: a stored count of 5000 is refused before any value is
  // read.
  if (count > kMaxValues) {
    // More values than the block holds: the data is damaged; nothing is read into it.
    Count = 0;
    // An earlier error status is kept.
    if (s.GetStatus() == streamstatus::Ok) s.Status = streamstatus::ReadError;
    return;
  }
  Count = count;
  for (int i = 0; i < count; ++i) Values[static_cast<size_t>(i)] = s.ReadExtended();
}

void RegisterTableGeneratorClasses() {
  WriteLog(QStringLiteral("\u00B7 JOX_TG5 ..."), tracelog::kBegin, true);
  ReRegisterStreamClass({tTabGenParameterAlt::kClassID, &CreateFromStream<tTabGenParameterAlt>});
  ReRegisterStreamClass({tTabGenParameter::kClassID, &CreateFromStream<tTabGenParameter>});
  WriteLog(QStringLiteral("\u00B7 ... JOX_TG5"), tracelog::kEnd, true);
  WriteLog(QStringLiteral("\u00B7 JOX_TG3 ..."), tracelog::kBegin, true);
  ReRegisterStreamClass({tTabGenWert::kClassID, &CreateFromStream<tTabGenWert>});
  ReRegisterStreamClass({tIndiWertColl::kClassID, &CreateFromStream<tIndiWertColl>});
  ReRegisterStreamClass({tTabSaveInfo::kClassID, &CreateFromStream<tTabSaveInfo>});
  ReRegisterStreamClass({tOldIndiSpaltenItem::kClassID, &CreateFromStream<tOldIndiSpaltenItem>});
  ReRegisterStreamClass({tOldIndiWerteDBItem::kClassID, &CreateFromStream<tOldIndiWerteDBItem>});
  WriteLog(QStringLiteral("\u00B7 ... JOX_TG3"), tracelog::kEnd, true);
}

/*
 * Builds and calculates TOMBEL time formulas: a constant plus terms keyed by X number, each
 * transforming an X value by a fixed code or a formula text and weighting it by its coefficient. A
 * tTombelFormel comes from the stream, through Load or through LoadOld for the old format, which
 * share the same tail, or from a 362-byte record of older files (CreateFromRecord;
 * ConvertTombelRecord converts its strings). Calculate first runs the base formula's checks, then
 * computes X values from the pre-transformations and sums the terms.
 */
#include "masterdata/formula/tombelformel.h"

#include "base/lang/languagetexts.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "masterdata/formula/formelrecord.h"
#include "masterdata/formula/zeitformelfehler.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/userinfo.h"

namespace {

// Offsets of the 362-byte record.
constexpr int kRecName = 0;
constexpr int kRecText = 81;
constexpr int kRecZusatztext = 162;
constexpr int kRecDatum = 175;
constexpr int kRecZusatzzahl = 188;
// B0 is the constant; B1 to B6, the six 16-bit codes and the six lower and upper limits follow in
// 6- and 2-byte steps, one per term.
constexpr int kRecB0 = 190;
constexpr int kRecB1 = 196;
constexpr int kRecCodes = 234;
constexpr int kRecZusatzreal = 246;
constexpr int kRecUpper = 258;
constexpr int kRecLower = 300;
constexpr int kRecFreigabeDatum = 336;
constexpr int kRecFreigabeVon = 349;

}  // namespace

// ------------------------------------------------------------------ tRegressionsFormelItem

tRegressionsFormelItem::tRegressionsFormelItem(int16_t XNr, long double Coefficient, uint8_t Code,
                                               const QString& Text)
    : XNr(XNr), Coefficient(Coefficient), Code(Code), Text(Text) {
  // Compiled at once so Formula always matches Text.
  CompileText();
}

tRegressionsFormelItem::tRegressionsFormelItem(LoadingTag t) : tStreamable(t) {}

tRegressionsFormelItem::~tRegressionsFormelItem() = default;

void tRegressionsFormelItem::Store(tTVStream& s) const {
  s.WriteI16(XNr);
  s.WriteExtended(Coefficient);
  s.WriteU8(Code);
  s.WriteStr(Text);
}

void tRegressionsFormelItem::Load(tTVStream& s) {
  XNr = s.ReadI16();
  Coefficient = s.ReadExtended();
  Code = s.ReadU8();
  Text = s.ReadStr();
  // The compiled formula is not stored, so it is rebuilt from Text.
  CompileText();
}

void tRegressionsFormelItem::CompileText() {
  Formula.reset();
  if (Text.isEmpty()) return;
  // The formula reads XValue through this pointer; EvaluateText writes it before each evaluation.
  Formula = std::make_unique<tRegTransFormel>(&XValue);
  int error = 0, pos = 0;
  // The compile error and position are discarded here.
  Formula->Compile(Text, error, pos);
}

void tRegressionsFormelItem::SetText(const QString& S) {
  // An unchanged text neither recompiles nor marks the item modified.
  if (S == Text) return;
  Text = S;
  CompileText();
  SetModified(true);
}

long double tRegressionsFormelItem::Transform(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x) {
  int error = 0;
  const long double v = TombelTransform(Code, x, error);
  if (error == 0) return v;
  // Errors are reported, not returned; the term then contributes 0.
  ReportError(error, Errors, Mode);
  return 0;
}

long double tRegressionsFormelItem::EvaluateText(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x) {
  XValue = x;
  tFormelWert value;
  // Stays feNotCompiled when no formula exists, and that is reported.
  int error = feNotCompiled;
  if (Formula) {
    uint16_t type = 0;
    error = feOk;
    Formula->Evaluate(value, type, error);
  }
  if (error != 0) {
    ReportError(error, Errors, Mode);
    return 0;
  }
  return value.Real;
}

void tRegressionsFormelItem::ReportError(int Code, tBerechnungsFehlerListe* Errors, int32_t Mode) {
  if (!Errors) return;
  // Mode 1 passes XNr as the EFG number; every other mode passes 0.
  const auto efg = static_cast<uint16_t>(Mode == 1 ? XNr : 0);
  Errors->Add(std::make_unique<tPFormelFehler>(static_cast<uint16_t>(Code), efg, XNr, false));
}

long double tRegressionsFormelItem::Value(tBerechnungsFehlerListe* Errors, int32_t Mode, long double x) {
  // A formula text overrides Code; Code applies only when Text is empty.
  return Text.isEmpty() ? Transform(Errors, Mode, x) : EvaluateText(Errors, Mode, x);
}

bool tRegressionsFormelItem::IsEqual(const tRegressionsFormelItem& Other) const {
  // XNr is not compared; tRegressionsFormel::IsEqual pairs items by position.
  return Coefficient == Other.Coefficient && Code == Other.Code && Text == Other.Text;
}

// ------------------------------------------------------------------ tRegressionsFormel

const void* tRegressionsFormel::KeyOf(const tStreamable* item) const {
  // The key is the XNr, by which the collection sorts and FindTerm searches.
  const auto* t = dynamic_cast<const tRegressionsFormelItem*>(item);
  return t ? &t->XNr : nullptr;
}

void tRegressionsFormel::Store(tTVStream& s) const {
  tSortedWordCollection::Store(s);
  // Constant follows the items; Load reads them in the same order.
  s.WriteExtended(Constant);
}

void tRegressionsFormel::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  Constant = s.ReadExtended();
}

tRegressionsFormelItem* tRegressionsFormel::FindTerm(int16_t XNr) const {
  int i = 0;
  const uint16_t key = static_cast<uint16_t>(XNr);
  if (!search(&key, i)) return nullptr;
  return GetItem(i);
}

bool tRegressionsFormel::IsEqual(const tRegressionsFormel& Other) const {
  if (Constant != Other.Constant || Count() != Other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const tRegressionsFormelItem* a = GetItem(i);
    const tRegressionsFormelItem* b = Other.GetItem(i);
    if (!a || !b || !a->IsEqual(*b)) return false;
  }
  return true;
}

// ------------------------------------------------------------------ records

bool IsTombelRecordValid(const QByteArray& record) {
  // Example: a nonzero B1 with code 300 in the first slot makes the record invalid; with B1 equal
  // to 0, that 300 would be ignored.
  if (record.size() != kTombelRecordSize) return false;
  // Only the slots of terms that are created (coefficient not 0) carry a code that counts;
  // an unused slot may hold anything.
  for (int i = 0; i < 6; ++i) {
    if (formelrecord::Real48(record, kRecB1 + 6 * i) == 0) continue;
    const int16_t code = formelrecord::I16(record, kRecCodes + 2 * i);
    // Codes are kept as uint8_t, so anything outside 0..255 cannot be represented.
    if (code < 0 || code > 255) return false;
  }
  return true;
}

void ConvertTombelRecord(QByteArray& record) {
  // Field sizes include the length byte, as in formelrecord.
  formelrecord::OemToAnsiField(record, kRecName, 81, formelrecord::NameCharsKept());
  formelrecord::OemToAnsiField(record, kRecText, 81);
  formelrecord::OemToAnsiField(record, kRecZusatztext, 13);
  formelrecord::OemToAnsiField(record, kRecDatum, 13);
  formelrecord::OemToAnsiField(record, kRecFreigabeDatum, 13);
  formelrecord::OemToAnsiField(record, kRecFreigabeVon, 13);
}

// ------------------------------------------------------------------ tTombelFormel

tTombelFormel::tTombelFormel(std::unique_ptr<tSTDTextIdx> StdTextRef)
    : tZeitformel(std::move(StdTextRef)),
      RegressionsFormel(MakeStreamable<tRegressionsFormel>()),
      Vortransformationen(MakeStreamable<tVortransformationen>()) {}

tTombelFormel::tTombelFormel(LoadingTag t) : tZeitformel(t) {}

tTombelFormel::~tTombelFormel() = default;

std::unique_ptr<tTombelFormel> tTombelFormel::CreateFromRecord(const QByteArray& record,
                                                               std::unique_ptr<tSTDTextIdx> StdTextRef) {
  if (!IsTombelRecordValid(record)) return nullptr;
  auto f = MakeStreamable<tTombelFormel>(std::move(StdTextRef));
  tRegressionsFormel& r = *f->RegressionsFormel;
  r.Constant = formelrecord::Real48(record, kRecB0);
  // Term i gets XNr i; a zero coefficient creates no term, so its code and limits are ignored.
  for (int i = 1; i <= 6; ++i) {
    const long double b = formelrecord::Real48(record, kRecB1 + 6 * (i - 1));
    if (b == 0) continue;
    const auto code = static_cast<uint8_t>(formelrecord::I16(record, kRecCodes + 2 * (i - 1)));
    r.Insert(std::make_unique<tRegressionsFormelItem>(static_cast<int16_t>(i), b, code));
  }
  for (int i = 1; i <= 6; ++i) {
    if (!r.FindTerm(static_cast<int16_t>(i))) continue;
    // Lower limit comes first in the call, though the upper limits lie earlier in the record.
    f->SetGrenzen(static_cast<int16_t>(i), formelrecord::Real48(record, kRecLower + 6 * (i - 1)),
                  formelrecord::Real48(record, kRecUpper + 6 * (i - 1)));
  }
  f->Zusatzzahl = formelrecord::I16(record, kRecZusatzzahl);
  f->Zusatzreal = static_cast<float>(formelrecord::Real48(record, kRecZusatzreal));
  f->SetText(formelrecord::TrimmedStr(record, kRecText, 81));
  f->Zusatztext = formelrecord::TrimmedStr(record, kRecZusatztext, 13);
  // An empty extra text falls back to language text 899.
  if (f->Zusatztext.isEmpty()) f->Zusatztext = GetLanguageText(899);
  const QString date = formelrecord::TrimmedStr(record, kRecFreigabeDatum, 13);
  // FreigabeInfo is filled only when a date is present; its time of day is reset.
  if (!date.isEmpty()) {
    f->FreigabeInfo->SetFreigabe(true);
    f->FreigabeInfo->SetName(formelrecord::TrimmedStr(record, kRecFreigabeVon, 13));
    tDatumRec d{};
    StrToDatumRec(date, d);
    f->FreigabeInfo->SetDatum(d);
    f->FreigabeInfo->Zeit = tUhrzeitRec{};
  }
  return f;
}

// The order here must match LoadTail: pre-transformations, regression formula, then the three
// extra fields; Zusatzzahl is written as 32 bits.
void tTombelFormel::Store(tTVStream& s) const {
  tZeitformel::Store(s);
  s.Put(Vortransformationen.get());
  s.Put(RegressionsFormel.get());
  s.WriteI32(Zusatzzahl);
  s.WriteSingle(Zusatzreal);
  s.WriteStr(Zusatztext);
}

void tTombelFormel::LoadTail(tTVStream& s) {
  // An object of the wrong class sets a read error unless the stream already has one; nothing read
  // and a wrong class both leave an empty collection, so the members are never null.
  std::unique_ptr<tStreamable> o = s.Get();
  if (auto* v = dynamic_cast<tVortransformationen*>(o.get())) {
    // Ownership moves from o to the member.
    o.release();
    Vortransformationen.reset(v);
  } else {
    if (o && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
    Vortransformationen = MakeStreamable<tVortransformationen>();
  }
  o = s.Get();
  if (auto* r = dynamic_cast<tRegressionsFormel*>(o.get())) {
    o.release();
    RegressionsFormel.reset(r);
  } else {
    if (o && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
    RegressionsFormel = MakeStreamable<tRegressionsFormel>();
  }
  Zusatzzahl = s.ReadI32();
  Zusatzreal = s.ReadSingle();
  Zusatztext = s.ReadStr();
}

void tTombelFormel::Load(tTVStream& s) {
  tZeitformel::Load(s);
  LoadTail(s);
}

// The old format differs only in the base part; the tail is read the same way.
void tTombelFormel::LoadOld(tTVStream& s) {
  tZeitformel::LoadOld(s);
  LoadTail(s);
}

bool tTombelFormel::IsEFGRequired(int16_t EfgNr, const tEFG* EFG) const {
  if (!EFG) return false;
  // An EFG with a nonzero even Zusatzwert is never required; otherwise any pre-transformation
  // requires every EFG, and without them only EFGs with a term are.
  if (EFG->Zusatzwert != 0 && EFG->Zusatzwert % 2 == 0) return false;
  if (Vortransformationen->Count() > 0) return true;
  return RegressionsFormel->FindTerm(EfgNr) != nullptr;
}

long double tTombelFormel::Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) {
  // The base calculation runs first; its result is returned whenever any error exists or no error
  // list is given.
  const long double check = tZeitformel::Calculate(Werte, Errors);
  if (!Errors || Errors->GetErrorCount() > 0) return check;
  // Compiled for every calculation: the list may be the same object with other values.
  Vortransformationen->SetValues(Werte);
  const std::unique_ptr<tXWerte> x = ComputeXValues(*Vortransformationen, Errors);
  if (Errors->GetErrorCount() > 0) return check;
  // Example: Constant 2, term 1 with coefficient 0.5 and code 12, X value 3: 2 + 9 · 0.5 = 6.5. X
  // values without a term are skipped.
  long double time = RegressionsFormel->Constant;
  for (const tXWert& w : x->Items)
    if (tRegressionsFormelItem* term = RegressionsFormel->FindTerm(w.Nr))
      time += term->Value(Errors, x->Mode, w.Value) * term->Coefficient;
  // An error in any term discards the sum.
  if (Errors->GetErrorCount() > 0) return check;
  return time;
}

void tTombelFormel::ClearEFGInfos() {
  tZeitformel::ClearEFGInfos();
  // Marked modified only if terms were removed.
  if (RegressionsFormel->Count() > 0) {
    RegressionsFormel->FreeAll();
    RegressionsFormel->SetModified(true);
  }
  Vortransformationen->Clear();
}

bool tTombelFormel::IsEqual(const tStammKalkObject* Other) const {
  const auto* o = dynamic_cast<const tTombelFormel*>(Other);
  if (!o || !tZeitformel::IsEqual(Other)) return false;
  // Vortransformationen are not compared.
  return Zusatztext == o->Zusatztext && Zusatzzahl == o->Zusatzzahl && Zusatzreal == o->Zusatzreal &&
         RegressionsFormel->IsEqual(*o->RegressionsFormel);
}

bool tTombelFormel::IsModified() const {
  return tZeitformel::IsModified() || RegressionsFormel->IsModified() || Vortransformationen->IsModified();
}

void tTombelFormel::ClearModified() {
  tZeitformel::ClearModified();
  RegressionsFormel->ClearModified();
  Vortransformationen->ClearModified();
}

void tTombelFormel::SetZusatztext(const QString& text) {
  if (text == Zusatztext) return;
  Zusatztext = text;
  SetModified(true);
}

void RegisterTombelFormelClasses() {
  // Two ids map to tTombelFormel: the old one goes through CreateFromStreamOld.
  RegisterStreamClass({kRegressionsFormelItemClassID, &CreateFromStream<tRegressionsFormelItem>});
  RegisterStreamClass({kRegressionsFormelClassID, &CreateFromStream<tRegressionsFormel>});
  RegisterStreamClass({kVortransformationClassID, &CreateFromStream<tVortransformation>});
  RegisterStreamClass({kVortransformationenClassID, &CreateFromStream<tVortransformationen>});
  RegisterStreamClass({kTombelFormelOldClassID, &CreateFromStreamOld<tTombelFormel>});
  RegisterStreamClass({kTombelFormelClassID, &CreateFromStream<tTombelFormel>});
}

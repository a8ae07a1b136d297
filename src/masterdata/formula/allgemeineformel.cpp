/*
 * Loads, stores, compares and evaluates a general formula whose program is held as a fixed-size
 * byte block beside a compiled code object. Old fixed-length records are first converted from the
 * DOS character set by ConvertAFormelRecord and then turned into a formula by CreateFromRecord,
 * which copies the text and, when a release date is present, fills the release info. Stream
 * loading reads the base layout (the current one through Load, the older one through LoadOld) and
 * then the shared tail of text and code object. Calculate runs the base check first and only then
 * hands the influence-factor values, ordered by EFG number, to the code object.
 */
#include "masterdata/formula/allgemeineformel.h"

#include <limits>

#include "base/stream/streamregistry.h"
#include "base/text/codepage.h"
#include "base/stream/tvstream.h"
#include "base/text/stringroutines.h"
#include "masterdata/formula/formelrecord.h"
#include "masterdata/formula/zeitformelfehler.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/userinfo.h"

namespace {

// Field offsets in the old record: the name takes 81 bytes from 0, the date 13 from 81 and the
// user 13 from 94, so the program text starts at 107.
constexpr int kRecName = 0;
constexpr int kRecDate = 81;
constexpr int kRecUser = 94;
constexpr int kRecText = 107;

// Cuts or zero-pads a text to exactly the text size, so every stored or compared copy has the same
// length; for example, a lone end character becomes that byte followed by zeros.
QByteArray FixedText(const QByteArray& text) {
  QByteArray t = text.left(kAFormelTextSize);
  if (t.size() < kAFormelTextSize) t.append(QByteArray(kAFormelTextSize - t.size(), '\0'));
  return t;
}

// A value as a single-precision input; beyond the single range it becomes an infinity (the
// machine then holds the largest 6-byte value of its sign).
float ToSingle(long double v) {
  constexpr long double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

}  // namespace

void ConvertAFormelRecord(QByteArray& record) {
  formelrecord::OemToAnsiField(record, kRecName, 81, formelrecord::NameCharsKept());
  formelrecord::OemToAnsiField(record, kRecDate, 13);
  formelrecord::OemToAnsiField(record, kRecUser, 13);
  // Only the program is converted, up to its end character, so the bytes after it are left as they
  // are; the size check also stops the loop on a record shorter than its text field.
  for (int i = kRecText; i < record.size() && i < kRecText + kAFormelTextSize; ++i) {
    if (record[i] == kAFormelEndChar) break;
    record[i] = static_cast<char>(OemToAnsiByte(static_cast<uint8_t>(record[i])));
  }
}

// A new formula starts with an empty program (just the end character, padded) and a fresh code
// object.
tAllgemeineFormel::tAllgemeineFormel(std::unique_ptr<tSTDTextIdx> StdTextRef)
    : tZeitformel(std::move(StdTextRef)),
      Text(FixedText(QByteArray(1, kAFormelEndChar))),
      Code(MakeStreamable<tAFormelCode>()) {}

// The loading constructor leaves Text and Code empty until Load or LoadOld fills them through
// LoadTail.
tAllgemeineFormel::tAllgemeineFormel(LoadingTag t) : tZeitformel(t) {}

tAllgemeineFormel::~tAllgemeineFormel() = default;

std::unique_ptr<tAllgemeineFormel> tAllgemeineFormel::CreateFromRecord(const QByteArray& record,
                                                                       std::unique_ptr<tSTDTextIdx> StdTextRef) {
  // Any other length is rejected before an object is made.
  if (record.size() != kAFormelRecordSize) return nullptr;
  auto f = MakeStreamable<tAllgemeineFormel>(std::move(StdTextRef));
  f->Text = FixedText(record.mid(kRecText, kAFormelTextSize));
  const QString date = formelrecord::TrimmedStr(record, kRecDate, 13);
  // A date that trims to empty leaves FreigabeInfo as constructed; otherwise the formula counts as
  // released, with the user field as name, that date and a zeroed time of day.
  if (!date.isEmpty()) {
    f->FreigabeInfo->SetFreigabe(true);
    f->FreigabeInfo->SetName(formelrecord::TrimmedStr(record, kRecUser, 13));
    tDatumRec d{};
    StrToDatumRec(date, d);
    f->FreigabeInfo->SetDatum(d);
    f->FreigabeInfo->Zeit = tUhrzeitRec{};
  }
  return f;
}

void tAllgemeineFormel::Store(tTVStream& s) const {
  tZeitformel::Store(s);
  // The stream always gets exactly the text size in bytes, followed by the code object.
  s.WriteBytes(FixedText(Text));
  s.Put(Code.get());
}

void tAllgemeineFormel::LoadTail(tTVStream& s) {
  const QByteArray text = s.ReadBytes(kAFormelTextSize);
  // A short read is flagged only when the stream has no earlier error, so the first error is kept;
  // Text is padded either way.
  if (text.size() != kAFormelTextSize && s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
  Text = FixedText(text);
  std::unique_ptr<tStreamable> o = s.Get();
  // Ownership moves from o to Code only when the object read is a tAFormelCode. A null result or
  // any other class is discarded, flagged if no error is set yet, and replaced by an empty code
  // object, so Code is never null after loading.
  if (auto* c = dynamic_cast<tAFormelCode*>(o.get())) {
    o.release();
    Code.reset(c);
  } else {
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, GetClassID());
    Code = MakeStreamable<tAFormelCode>();
  }
}

void tAllgemeineFormel::Load(tTVStream& s) {
  tZeitformel::Load(s);
  LoadTail(s);
}

void tAllgemeineFormel::LoadOld(tTVStream& s) {
  tZeitformel::LoadOld(s);
  LoadTail(s);
}

long double tAllgemeineFormel::Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) {
  const long double check = tZeitformel::Calculate(Werte, Errors);
  // Without an error list, or when the base check has already reported errors, the base result is
  // returned and the program is not run.
  if (!Errors || Errors->GetErrorCount() > 0) return check;

  // Input k holds the value of influence factor k; a gap reads 0 and is reported as a hint.
  std::vector<float> inputs;
  // k is the next input number expected. Example: values with EFG numbers 1 and 4 give inputs [v1,
  // 0, 0, v4] and hints for factors 2 and 3. A value whose number is not above the previous one is
  // appended without filling.
  int k = 1;
  if (Werte) {
    for (int i = 1; i <= Werte->Count(); ++i) {
      const tEFGWert* w = Werte->GetWert(i);
      if (!w) continue;
      for (; k < w->EFGNummer; ++k) {
        inputs.push_back(0);
        Errors->Add(std::make_unique<tAFormelEFGFehler>(static_cast<uint16_t>(k)));
      }
      inputs.push_back(ToSingle(w->GetWertAlsZahl()));
      ++k;
    }
  }

  Code->Compile(Text);
  int32_t kind = 0, pos = 0;
  Code->CompileAndLocate(Text, kind, pos);
  // A nonzero kind is a compile error; it is reported with its position and the formula gives 0.
  if (kind != 0) {
    Errors->Add(std::make_unique<tAFormelBerechnungsFehler>(static_cast<uint16_t>(kind), static_cast<int16_t>(pos)));
    return 0;
  }
  long double result = 0;
  std::array<tReal48Bytes, 6> resultSlots{};
  const int32_t error = Code->Run(inputs, result, resultSlots);
  // A run error is reported with position 0 and also gives 0.
  if (error != 0) {
    Errors->Add(std::make_unique<tAFormelBerechnungsFehler>(static_cast<uint16_t>(error), 0));
    return 0;
  }
  return result;
}

bool tAllgemeineFormel::IsEqual(const tStammKalkObject* Other) const {
  const auto* o = dynamic_cast<const tAllgemeineFormel*>(Other);
  if (!o || !tZeitformel::IsEqual(Other)) return false;
  // Bytes are compared only up to and including the first end character, so leftovers after the
  // program end never make two formulas unequal.
  const QByteArray a = FixedText(Text), b = FixedText(o->Text);
  for (int i = 0; i < kAFormelTextSize; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == kAFormelEndChar) break;
  }
  return true;
}

// Both IDs create a tAllgemeineFormel, but Store only ever writes the current one, because
// GetClassID returns it.
void RegisterAllgemeineFormelClasses() {
  RegisterStreamClass({kAllgemeineFormelOldClassID, &CreateFromStreamOld<tAllgemeineFormel>});
  RegisterStreamClass({kAllgemeineFormelClassID, &CreateFromStream<tAllgemeineFormel>});
}

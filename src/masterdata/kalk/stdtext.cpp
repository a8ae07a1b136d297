/*
 * Implements work methods whose children are standard texts, the standard text record and the list
 * entry that loads a referred standard text through the master-data provider. A standard text
 * holds an influence-factor list, three time-kind bytes, a work-method code, an identification
 * number and time sums; it is built from a catalogue text, from a version-6.0 binary record, or
 * loaded in the current or the older stored form. The time sums keep sets of factor, frequency,
 * divisor and time selected by Satz; a text with children takes its time as the sum of their
 * results. Every setter invalidates the text, which passes the invalidation to its owners, so sums
 * are recalculated lazily when next read.
 */
#include "masterdata/kalk/stdtext.h"

#include <cmath>

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "dataengine/formvalueconvert.h"
#include "masterdata/grundliste.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"

namespace {

void Damaged(tTVStream& s, uint16_t classId) {
  // Sets a read error only when the stream has none yet, so the first error found is the one kept.
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, classId);
}

// The number of the human time kind whose code is Nummer; 0 when none has it.
uint8_t ZAMenschZuNummer(const QString& Nummer) {
  const tZeitartAccess* za = ZeitartAccess();
  // Searches the time kinds of group 0; a number outside 1..255 does not fit the stored byte and
  // is taken as 0.
  const int n = za ? za->FindCode(0, Nummer) : 0;
  return n > 0 && n <= 255 ? static_cast<uint8_t>(n) : 0;
}

// The short string of a version-6.0 record at Offset in a field of Width bytes (length byte
// included), as raw bytes: the length byte is bounded by the field and by the record.
QByteArray Satz60Bytes(const uint8_t* Satz, int Size, int Offset, int Width) {
  // Example: Size 200, Offset 120, Width 4 and length byte 9 give len = min(9, 3, 79) = 3, so
  // bytes 121 to 123 are returned; an offset past the record gives an empty array.
  if (!Satz || Offset >= Size) return {};
  int len = Satz[Offset];
  len = std::min({len, Width - 1, Size - Offset - 1});
  return QByteArray(reinterpret_cast<const char*>(Satz + Offset + 1), std::max(len, 0));
}

// Byte offsets and field widths of the version-6.0 section record.
constexpr int kSatz60EMVCode = 116;
constexpr int kSatz60AVCode = 117;
constexpr int kSatz60Nummer = 120;
constexpr int kSatz60Zusatz = 124;
constexpr int kSatz60Text = 127;
constexpr int kSatz60EFG = 159;  // factor i at 159 + 20 x i
constexpr int kSatz60EFGBreite = 20;

}  // namespace

uint8_t& STDTextDefaultModus() {
  // One mode shared by all callers; it starts at 1 and is changed through the returned reference.
  // CreateFromSatz60 uses it for the factor list and entries of each text it builds.
  static uint8_t modus = 1;
  return modus;
}

// ---------------------------------------------------------------------- tArbeitsverfahren

tArbeitsverfahren::tArbeitsverfahren(const tGrundtext* Entry) {
  // A null catalogue entry is rejected before any member is set.
  if (!Entry)
    throw EDevException(QStringLiteral("Ungültiges Arbeitsverfahren."), QStringLiteral("tArbeitsverfahren.Create"));
  Code = Entry->GetCodeAnzeige().left(255);
  Text = Entry->GetText().left(255);
}

// New children are standard texts whose factor list has mode 0.
std::unique_ptr<tStammKalkObject> tArbeitsverfahren::CreateChild() { return MakeStreamable<tSTDText>(uint8_t{0}); }

std::unique_ptr<tStammdatenIdx> tArbeitsverfahren::CreateIdx(uint8_t Modus) {
  // The entry starts empty; the caller gives it the object through SetObject.
  return MakeStreamable<tAVIdx>(Modus, std::unique_ptr<tStammdatenObject>());
}

// ---------------------------------------------------------------------- tSTDTextNr

tSTDTextNr::tSTDTextNr(const QString& Code) : Text(Code.right(2)) {}

void tSTDTextNr::Store(tTVStream& s) const { s.WriteLongStr(Text); }
void tSTDTextNr::Load(tTVStream& s) { Text = s.ReadLongStr(); }

// ---------------------------------------------------------------------- tSTDZeitSummen

void tSTDZeitSummen::Store(tTVStream& s) const {
  // Layout: the selected set number, then for each set two flag bytes and four doubles; Load reads
  // in the same order.
  s.WriteU8(Satz);
  for (const tSatz& z : Saetze) {
    s.WriteU8(z.Berechnet);
    s.WriteU8(z.Ungueltig);
    s.WriteDouble(z.Faktor);
    s.WriteDouble(z.Haeufigkeit);
    s.WriteDouble(z.Teiler);
    s.WriteDouble(z.Zeit);
  }
}

void tSTDZeitSummen::Load(tTVStream& s) {
  Satz = s.ReadU8();
  // Only stored data can hold another set number; it must not select outside the sets.
  if (Satz > 2) Satz = 0;
  for (tSatz& z : Saetze) {
    z.Berechnet = s.ReadU8();
    z.Ungueltig = s.ReadU8();
    z.Faktor = s.ReadDouble();
    z.Haeufigkeit = s.ReadDouble();
    z.Teiler = s.ReadDouble();
    z.Zeit = s.ReadDouble();
  }
}

// Only the selected set is recalculated. A non-reference text with children takes the sum of its
// children's results; otherwise the entered time stays. Either way the set is marked valid again.
void tSTDZeitSummen::Recalculate() {
  tSatz& z = Aktuell();
  if (Text && Text->GetChildCount() > 0 && !Text->IsReferenz()) {
    double sum = 0;
    for (int i = 1; i <= Text->GetChildCount(); ++i)
      if (auto* child = dynamic_cast<tSTDText*>(Text->GetChildObject(i)))
        sum += child->ZeitSummen->GetErgebnis();
    // Results are finite, their sum may still overflow: no infinity is kept as a time.
    if (!std::isfinite(sum)) {
      ShowError(QStringLiteral("Gleitkommaüberlauf"));
      sum = 0;
    }
    // Example: children with results 1.5 and 2.0 give a time of 3.5.
    z.Zeit = sum;
    z.Berechnet = 1;
  }
  z.Ungueltig = 0;
}

double tSTDZeitSummen::GetZeit() {
  // Recalculates only when marked invalid; a childless text counts as calculated, since its time
  // is entered directly.
  if (Aktuell().Ungueltig) Recalculate();
  if (!Text || Text->GetChildCount() == 0) Aktuell().Berechnet = 1;
  return Aktuell().Zeit;
}

double tSTDZeitSummen::GetErgebnis() {
  const tSatz& z = Aktuell();
  const long double zeit = GetZeit();
  // A zero divisor or an overflow would give infinity or NaN here; neither may reach a
  // stored time. The floating-point fault is shown as the runtime shows it, and the
  // result is 0.
  if (z.Teiler == 0) {
    ShowError(QStringLiteral("Gleitkommadivision durch Null"));
    return 0;
  }
  // Result = Faktor / 100 x Zeit x Haeufigkeit / Teiler; e.g. Faktor 120, Zeit 10, Haeufigkeit 3
  // and Teiler 2 give 1.2 x 10 x 3 / 2 = 18. It is computed in long double, and narrowing to
  // double can still overflow, hence both checks.
  const long double r = static_cast<long double>(z.Faktor) / 100.0L * zeit * z.Haeufigkeit / z.Teiler;
  const double d = static_cast<double>(r);
  if (!std::isfinite(r) || !std::isfinite(d)) {
    ShowError(std::isnan(r) ? QStringLiteral("Ungültige Gleitkommaoperation") : QStringLiteral("Gleitkommaüberlauf"));
    return 0;
  }
  return d;
}

void tSTDZeitSummen::Changed() {
  // Each setter ends here: the text invalidates its sums and, through Besitzer, every owner up the
  // tree.
  if (Text) Text->Invalidate(false);
}

void tSTDZeitSummen::SetZeit(double X) {
  // A text with children takes its time from them, so an entered time is ignored; non-finite or
  // equal values are ignored by all four setters, so nothing is invalidated without a change.
  if (Text && Text->GetChildCount() > 0) return;
  if (!std::isfinite(X) || X == Aktuell().Zeit) return;
  Aktuell().Zeit = X;
  Changed();
}

void tSTDZeitSummen::SetFaktor(double X) {
  if (!std::isfinite(X) || X == Aktuell().Faktor) return;
  Aktuell().Faktor = X;
  Changed();
}

void tSTDZeitSummen::SetHaeufigkeit(double X) {
  if (!std::isfinite(X) || X == Aktuell().Haeufigkeit) return;
  Aktuell().Haeufigkeit = X;
  Changed();
}

void tSTDZeitSummen::SetTeiler(double X) {
  if (!std::isfinite(X) || X == Aktuell().Teiler) return;
  Aktuell().Teiler = X;
  Changed();
}

// ---------------------------------------------------------------------- tSTDText

tSTDText::tSTDText(uint8_t Modus)
    : EFGListe(MakeStreamable<efg::tEFGListe>(Modus)),
      ZeitSummen(MakeStreamable<tSTDZeitSummen>()),
      IdentNr(MakeStreamable<tSTDTextNr>(QString())) {
  // The factor list and the time sums both point back to this text; LoadTail sets both links again
  // after replacing the parts.
  EFGListe->SetOwner(this);
  ZeitSummen->Text = this;
}

// The parts stay empty here; Load or LoadOld fill them.
tSTDText::tSTDText(LoadingTag t) : tStammdatenObject(t) {}

tSTDText::~tSTDText() = default;

void tSTDText::SetCodeParts(const QString& AV, const QString& Nummer, const QString& Zusatz) {
  AVCode = AV.left(255);
  // Work-method code and number are cut to 5 characters, the addition follows, and the whole is
  // cut to 7. Example: "12" + "345" + "AB" gives "12345AB"; "123" + "4567" + "AB" gives "12345AB"
  // too.
  Code = ((AV + Nummer).left(5) + Zusatz).left(7);
  IdentNr->Text = Zusatz;
  ZAMensch = ZAMenschZuNummer(Nummer);
}

tSTDText::tSTDText(uint8_t Modus, const tStandardtext* Katalogtext) : tSTDText(Modus) {
  if (!Katalogtext) return;
  const QChar art = Katalogtext->Art;
  // A kind character beyond one byte is stored as '?'.
  EMVCode = art.unicode() <= 255 ? static_cast<uint8_t>(art.unicode()) : uint8_t{'?'};
  Text = Katalogtext->Text.left(255);
  SetCodeParts(Katalogtext->AVCode, Katalogtext->Nummer, Katalogtext->Zusatz);
  // Blank factor codes are skipped, but each entry keeps its position 1..6 as its factor number,
  // so gaps remain.
  for (int i = 1; i <= 6; ++i) {
    const QString& efgCode = Katalogtext->EFG[i - 1];
    if (efgCode.trimmed().isEmpty()) continue;
    auto entry = MakeStreamable<tEFGIdx>(Modus, static_cast<int16_t>(i), 0, efgCode);
    entry->Besitzer = this;
    // The raw pointer is kept so the entry can still be reached after the list takes ownership.
    tEFGIdx* e = entry.get();
    EFGListe->Insert(std::unique_ptr<tStreamable>(entry.release()));
    // A key-only entry learns its factor's record number now.
    if (Modus == 0) e->GetObject();
  }
  if (Katalogtext->Bemerkung && Katalogtext->Bemerkung->HasText()) {
    QByteArray buffer;
    Katalogtext->Bemerkung->CopyText(buffer);
    // The remark is copied as bytes up to the first zero byte and converted from ANSI.
    const int end = buffer.indexOf('\0');
    Bemerkung->SetText(AnsiToUnicode(end >= 0 ? buffer.left(end) : buffer));
  }
}

std::unique_ptr<tSTDText> tSTDText::CreateFromSatz60(const uint8_t* Satz60, int RecordSize) {
  auto t = MakeStreamable<tSTDText>(uint8_t{0});
  // A missing record or a non-positive size gives an empty text with a mode-0 list.
  if (!Satz60 || RecordSize <= 0) return t;
  // The EMV byte is read only when the record reaches it; every other field is bounded by
  // Satz60Bytes.
  if (RecordSize > kSatz60EMVCode) t->EMVCode = Satz60[kSatz60EMVCode];
  // The text field spans offsets 127 to 178 (52 bytes with the length byte) and is read as OEM;
  // the work-method code below is read as ANSI.
  t->Text = OemToUnicode(Satz60Bytes(Satz60, RecordSize, kSatz60Text, kSatz60EFG + kSatz60EFGBreite - kSatz60Text))
                .trimmed();
  const QString av = AnsiToUnicode(Satz60Bytes(Satz60, RecordSize, kSatz60AVCode, kSatz60Nummer - kSatz60AVCode));
  const QString nummer = OemToUnicode(Satz60Bytes(Satz60, RecordSize, kSatz60Nummer, kSatz60Zusatz - kSatz60Nummer));
  const QString zusatz = OemToUnicode(Satz60Bytes(Satz60, RecordSize, kSatz60Zusatz, kSatz60Text - kSatz60Zusatz));
  t->SetCodeParts(av, nummer, zusatz);
  // Unlike the catalogue constructor, entries here are not resolved to their factor records.
  const uint8_t modus = STDTextDefaultModus();
  t->EFGListe->Modus = modus;
  for (int i = 1; i <= 6; ++i) {
    const QString code =
        OemToUnicode(Satz60Bytes(Satz60, RecordSize, kSatz60EFG + kSatz60EFGBreite * i, kSatz60EFGBreite));
    if (code.trimmed().isEmpty()) continue;
    auto entry = MakeStreamable<tEFGIdx>(modus, static_cast<int16_t>(i), 0, code);
    entry->Besitzer = t.get();
    t->EFGListe->Insert(std::unique_ptr<tStreamable>(entry.release()));
  }
  return t;
}

void tSTDText::Store(tTVStream& s) const {
  // After the base fields: factor list, four bytes, work-method code, identification number, time
  // sums; LoadTail reads them in this order.
  tStammdatenObject::Store(s);
  s.Put(EFGListe.get());
  s.WriteU8(EMVCode);
  s.WriteU8(ZAMensch);
  s.WriteU8(ZAMaschine);
  s.WriteU8(ZAMaterial);
  s.WriteStr(AVCode);
  s.Put(IdentNr.get());
  s.Put(ZeitSummen.get());
}

void tSTDText::LoadTail(tTVStream& s, bool WithTimeSums) {
  std::unique_ptr<tStreamable> o = s.Get();
  EFGListe = TakeAs<efg::tEFGListe>(o);
  // A nil or wrong-typed object marks the stream damaged and is replaced, so EFGListe is never
  // null afterwards.
  if (!EFGListe) {
    Damaged(s, GetClassID());
    EFGListe = MakeStreamable<efg::tEFGListe>(uint8_t{0});
  }
  EMVCode = s.ReadU8();
  ZAMensch = s.ReadU8();
  ZAMaschine = s.ReadU8();
  ZAMaterial = s.ReadU8();
  AVCode = s.ReadStr();
  // Reset first so a failed read cannot leave the previous parts in place.
  IdentNr.reset();
  ZeitSummen.reset();
  // The older stored form has neither identification number nor time sums.
  if (WithTimeSums) {
    o = s.Get();
    if ((IdentNr = TakeAs<tSTDTextNr>(o))) {
      o = s.Get();
      ZeitSummen = TakeAs<tSTDZeitSummen>(o);
    } else {
      // Written before identification numbers existed: the time sums come here.
      ZeitSummen = TakeAs<tSTDZeitSummen>(o);
    }
    // Missing time sums mark the stream damaged; defaults follow below.
    if (!ZeitSummen) Damaged(s, GetClassID());
  }
  // The default identification number is the last two characters of Code, e.g. "12345AB" gives
  // "AB".
  if (!IdentNr) IdentNr = MakeStreamable<tSTDTextNr>(Code);
  if (!ZeitSummen) ZeitSummen = MakeStreamable<tSTDZeitSummen>();
  ZeitSummen->Text = this;
  EFGListe->SetOwner(this);
  // Loaded codes are shown through ConvertCode2ToCode4 in GetAVCode.
  RohCode = 0;
}

void tSTDText::Load(tTVStream& s) {
  tStammdatenObject::Load(s);
  LoadTail(s, true);
}

void tSTDText::LoadOld(tTVStream& s) {
  tStammdatenObject::LoadOld(s);
  LoadTail(s, false);
}

std::unique_ptr<tClassInfo> tSTDText::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tStammdatenObject::CreateClassInfo();
  if (!ci) return ci;
  // These field numbers 1 to 12 under the old class id are the cases of TransferFieldData; fields
  // 3 to 5 carry the time-kind groups 0 to 2 that GetZA uses.
  const uint16_t c = kSTDTextOldClassID;
  ci->AddField(MakeStreamable<tEFGListClassField>(c, 1, QStringLiteral("Einflußgrößen"), kEFGOldClassID, false));
  ci->AddField(MakeStreamable<tClassField>(c, 2, QStringLiteral("EMV Code"), dtChar, 0, false));
  for (uint8_t g = 0; g < 3; ++g) {
    static const char* const kNames[] = {"Zeitart (Mensch)", "Zeitart (Maschine)", "Zeitart (Material)"};
    auto f = MakeStreamable<tClassField>(c, static_cast<uint16_t>(3 + g), QString::fromUtf8(kNames[g]), dtZeitart,
                                         0, false);
    f->SetZeitartTyp(g);
    ci->AddField(std::move(f));
  }
  ci->AddField(MakeStreamable<tClassField>(c, 6, QStringLiteral("Identnummer"), dtPShortString, 255, false));
  ci->AddField(MakeStreamable<tClassField>(c, 7, QStringLiteral("Arbeitsverfahrencode"), dtPShortString, 255, true));
  ci->AddField(MakeStreamable<tClassField>(c, 8, QStringLiteral("Zeit"), dtZeit8, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, 9, QStringLiteral("Ergebnis"), dtZeit8, 0, true));
  ci->AddField(MakeStreamable<tClassField>(c, 10, QStringLiteral("Faktor"), dtDouble, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, 11, QStringLiteral("Häufigkeit"), dtDouble, 0, false));
  ci->AddField(MakeStreamable<tClassField>(c, 12, QStringLiteral("Teiler"), dtDouble, 0, false));
  ci->Added = 0;
  return ci;
}

namespace {

// Moves a byte field; true when the object's byte changed.
bool TransferByte(tDataValue* value, uint8_t& field, bool toObject) {
  // Reading never counts as a change.
  if (!toObject) {
    value->TransferData(&field, false);
    return false;
  }
  uint8_t b = field;
  value->TransferData(&b, true);
  if (b == field) return false;
  field = b;
  return true;
}

}  // namespace

bool tSTDText::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  if (FieldIDClass(id) != kSTDTextOldClassID || !value)
    return tStammdatenObject::TransferFieldData(path, value, toObject, level);
  bool changed = false;
  switch (FieldIDNr(id)) {
    case 1: {
      if (!toObject) {
        // A count request is answered with the factor number of the last entry, not the entry
        // count; entries for factors 2 and 5, in that order, report 5.
        if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
          count->SetCount(EFGListe->Count() > 0 ? EFGListe->GetEFGNummer(EFGListe->Count()) : 0);
          break;
        }
      }
      if (auto* lv = dynamic_cast<tListDataValue*>(value)) {
        tCollection* list = EFGListe.get();
        // Any other list value moves each entry's fields one level deeper.
        lv->SetDataValue(&list, level + 1);
        lv->TransferSubData(path, toObject);
      }
      break;
    }
    case 2: {
      if (!toObject) {
        value->TransferData(&EMVCode, false);
      } else {
        uint8_t c = EMVCode;
        value->TransferData(&c, true);
        const uint8_t before = EMVCode;
        // SetEMVCode drops characters outside its set, so the change is found by comparing before
        // and after.
        SetEMVCode(c);
        changed = before != EMVCode;
      }
      break;
    }
    case 3: changed = TransferByte(value, ZAMensch, toObject); break;
    case 4: changed = TransferByte(value, ZAMaschine, toObject); break;
    case 5: changed = TransferByte(value, ZAMaterial, toObject); break;
    case 6: {
      QString s = GetIdentNr();
      if (!toObject) {
        value->TransferData(&s, false);
      } else {
        value->TransferData(&s, true);
        changed = s != GetIdentNr();
        if (changed) SetIdentNr(s);
      }
      break;
    }
    case 7:
      // The work-method code is only read; writes are ignored.
      if (!toObject) {
        QString s = GetAVCode();
        value->TransferData(&s, false);
      }
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
      const int nr = FieldIDNr(id);
      // Reading the time or the result may recalculate and show an error; the result (9) is never
      // written.
      double x = nr == 8    ? ZeitSummen->GetZeit()
                 : nr == 9  ? ZeitSummen->GetErgebnis()
                 : nr == 10 ? ZeitSummen->GetFaktor()
                 : nr == 11 ? ZeitSummen->GetHaeufigkeit()
                            : ZeitSummen->GetTeiler();
      if (!toObject) {
        value->TransferData(&x, false);
      } else if (nr != 9) {
        const double before = x;
        value->TransferData(&x, true);
        if (x != before) {
          changed = true;
          if (nr == 8) ZeitSummen->SetZeit(x);
          if (nr == 10) ZeitSummen->SetFaktor(x);
          if (nr == 11) ZeitSummen->SetHaeufigkeit(x);
          if (nr == 12) ZeitSummen->SetTeiler(x);
        }
      }
      break;
    }
    default: break;
  }
  if (changed) SetModified(true);
  if (!toObject) SetValueState(path, value, level);
  return changed;
}

// A reference text lets only Faktor and Haeufigkeit be edited, inherited fields included; an own
// text shows only the code read-only, since GetCode builds it from parts.
void tSTDText::SetValueState(tFieldPath* Path, tDataValue* Value, int Level) {
  if (!Path || !Value) return;
  const uint32_t id = Path->GetFieldID(Level);
  bool readOnly;
  if (IsReferenz())
    readOnly = !(FieldIDClass(id) == kSTDTextOldClassID && (FieldIDNr(id) == 10 || FieldIDNr(id) == 11));
  else
    readOnly = FieldIDClass(id) == kStammKalkObjectClassInfoID && FieldIDNr(id) == 5;
  if (readOnly) Value->DisplayFlag = 1;
}

QString tSTDText::GetCode() const {
  // A reference shows the referred record's code, loaded through the provider on each call, or an
  // empty string when it cannot be had.
  if (IsReferenz()) {
    tStammdaten* provider = StammdatenProvider();
    if (!provider) return QString();
    std::unique_ptr<tDbObject> o = provider->GetReferenzObject(Referenz.get());
    auto* r = dynamic_cast<tStammKalkObject*>(o.get());
    return r ? r->GetCode() : QString();
  }
  // An own text: work-method code, a blank, then time kind and identification number.
  return GetAVCode() + QLatin1Char(' ') + GetZAIdent();
}

QString tSTDText::GetAVCode() const {
  // The provider's answer wins; if it is empty, the raw code is shown when RohCode is set,
  // otherwise the converted one.
  if (tStammdaten* provider = StammdatenProvider()) {
    QString s;
    provider->GetAVCode(this, s);
    if (!s.isEmpty()) return s;
  }
  if (RohCode) return AVCode;
  QString shown;
  ConvertCode2ToCode4(AVCode, shown);
  return shown;
}

QString tSTDText::GetZAIdent() const {
  QString za;
  if (tStammdaten* provider = StammdatenProvider()) provider->GetZACode(0, ZAMensch, za);
  // The group-0 code of the human time kind, trimmed, a blank, then the identification number.
  return za.trimmed() + QLatin1Char(' ') + IdentNr->Text;
}

uint8_t tSTDText::GetZA(int Gruppe) const {
  // Groups 0 to 2 as in fields 3 to 5; any other group gives 0.
  switch (Gruppe) {
    case 0: return ZAMensch;
    case 1: return ZAMaschine;
    case 2: return ZAMaterial;
    default: return 0;
  }
}

void tSTDText::SetIdentNr(const QString& S) {
  if (S == IdentNr->Text) return;
  IdentNr->Text = S;
  SetModified(true);
}

bool tSTDText::IsVeraltet() {
  tStammdaten* provider = StammdatenProvider();
  // Without a provider a text never counts as outdated.
  return provider ? provider->IsSTDTextVeraltet(this) : false;
}

bool tSTDText::IsEqual(const tStammKalkObject* Other) const {
  const auto* o = dynamic_cast<const tSTDText*>(Other);
  // Needs the same class and equal base fields, then EMV code, factor list and the three time
  // kinds; identification number, work-method code and time sums are not compared.
  if (!o || !tStammKalkObject::IsEqual(Other)) return false;
  return EMVCode == o->EMVCode && EFGListe->IsEqual(o->EFGListe.get()) && ZAMensch == o->ZAMensch &&
         ZAMaschine == o->ZAMaschine && ZAMaterial == o->ZAMaterial;
}

void tSTDText::Invalidate(bool) {
  // The flag is ignored; invalidating the owner lets every ancestor recalculate its sums on the
  // next read.
  if (ZeitSummen) ZeitSummen->Invalidate();
  if (Besitzer) Besitzer->Invalidate(false);
}

bool tSTDText::IsModified() const { return tStammdatenObject::IsModified() || (EFGListe && EFGListe->IsModified()); }

void tSTDText::ClearModified() {
  tStammdatenObject::ClearModified();
  if (EFGListe) EFGListe->ClearModified();
}

std::unique_ptr<tStammdatenIdx> tSTDText::CreateIdx(uint8_t Modus) {
  return MakeStreamable<tSTDTextIdx>(Modus, std::unique_ptr<tStammdatenObject>());
}

tEFG* tSTDText::GetEFG(int16_t Nummer) const { return EFGListe->GetEFG(Nummer); }

void tSTDText::SetEFG(int16_t Nummer, std::unique_ptr<tEFG> EFG) { EFGListe->SetEFG(Nummer, std::move(EFG)); }

std::unique_ptr<tEFGWert> tSTDText::CreateEFGWert(int16_t Nummer) const { return EFGListe->CreateEFGWert(Nummer); }

int16_t tSTDText::GetEFGNummer(int Index) const { return EFGListe->GetEFGNummer(Index); }

void tSTDText::SetEMVCode(uint8_t Zeichen) {
  // Only 'A', 'H', 'M', 'P', 'W', 'X' and 255 are taken; any other value and an unchanged one
  // leave the record unmodified.
  switch (Zeichen) {
    case 'A': case 'H': case 'M': case 'P': case 'W': case 'X': case 255: break;
    default: return;
  }
  if (Zeichen == EMVCode) return;
  EMVCode = Zeichen;
  SetModified(true);
}

bool tSTDText::IsEFGWertGueltig(int16_t Nummer, const void* Value) const {
  tEFG* e = GetEFG(Nummer);
  // An unknown factor number accepts any value.
  return e ? e->IsWertGueltig(Value) : true;
}

// ---------------------------------------------------------------------- tSTDTextIdx

tStammdatenObject* tSTDTextIdx::GetObject() {
  // A held object is reused. An entry once found to close a ring never loads again. A loaded
  // object is kept only if it is a standard text that is neither the owner nor an owner's owner,
  // and it gets the entry's owner so its invalidations reach up the tree.
  if (Objekt) return Objekt.get();
  tStammdaten* provider = StammdatenProvider();
  if (!provider || IstKreisverweis()) return nullptr;
  std::unique_ptr<tStammdatenObject> o = provider->GetSTDTextByIdx(this);
  if (!dynamic_cast<tSTDText*>(o.get()) || NenntBesitzer(o.get())) return nullptr;
  Objekt = std::move(o);
  Objekt->SetOwner(Besitzer);
  return Objekt.get();
}

void tSTDTextIdx::SetObject(std::unique_ptr<tStammdatenObject> Object) {
  // An object that is no standard text is dropped and the entry keeps what it had; nullptr goes on
  // to the base.
  if (Object && !dynamic_cast<tSTDText*>(Object.get())) return;
  tStammdatenIdx::SetObject(std::move(Object));
}

bool tSTDTextIdx::IsObjectVeraltet() {
  tSTDText* t = GetSTDText();
  return t ? t->IsVeraltet() : false;
}

// nullptr when the child cannot be loaded or is no standard text.
tSTDText* tSTDTextIdx::GetSTDText() { return dynamic_cast<tSTDText*>(GetObject()); }

void RegisterSTDTextClasses() {
  RegisterStreamClass({kArbeitsverfahrenClassID, &CreateFromStream<tArbeitsverfahren>});
  RegisterStreamClass({kSTDTextOldClassID, &CreateFromStreamOld<tSTDText>});
  RegisterStreamClass({kSTDTextClassID, &CreateFromStream<tSTDText>});
  RegisterStreamClass({kSTDZeitSummenClassID, &CreateFromStream<tSTDZeitSummen>});
  RegisterStreamClass({kSTDTextNrClassID, &CreateFromStream<tSTDTextNr>});
  RegisterStreamClass({kSTDTextIdxClassID, &CreateFromStream<tSTDTextIdx>});
}

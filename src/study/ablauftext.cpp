/*
 * Holds one sequence text (number, code, text, three time kinds, used flag, a word and a value,
 * and up to kMaxEFGCodes EFG codes of two characters) and the list of such texts sorted by number.
 * On the stream the codes occupy fixed three-byte slots: a length byte followed by two bytes,
 * converted between Unicode and the ANSI/OEM byte forms. The list looks texts up by number with
 * FindNr, and its SetZeitart reports each real change to Protokoll before applying it.
 */
#include "study/ablauftext.h"

#include <algorithm>

#include "base/text/codepage.h"
#include "base/text/stringroutines.h"
#include "masterdata/stammapp.h"
#include "study/zaanteil.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

namespace {

// Every code is cut to this length when set and when stored.
constexpr int kEFGCodeLength = 2;
constexpr QChar kMiddleDot(0x00B7);

QString CutEFGCode(const QString& code) { return code.left(kEFGCodeLength); }

QString WithoutBlanks(const QString& s) { return StripChars(s, QStringLiteral(" "), 3); }

}  // namespace

// ---------------------------------------------------------------- tAblauftext

tAblauftext::tAblauftext(uint16_t nr, const QString& code, const QString& text, uint8_t efgAnzahl,
                         const tEFGCodes& efgCodes, uint8_t zaMensch, uint8_t zaMaschine,
                         uint8_t zaMaterial, bool benutzt)
    : Nr(nr),
      Code(code),
      Text(text),
      Zeitarten{zaMensch, zaMaschine, zaMaterial},
      Benutzt(benutzt ? 1 : 0),
      WertWort(1),
      Wert(1.0f) {
  SetEFGCodes(efgAnzahl, efgCodes);
}

// A copy always starts with Benutzt cleared.
tAblauftext::tAblauftext(const tAblauftext& other) : tStreamable() { Assign(other); }

void tAblauftext::Assign(const tAblauftext& other) {
  // Self-assignment copies nothing and only clears Benutzt.
  if (&other == this) {
    Benutzt = 0;
    return;
  }
  Nr = other.Nr;
  Code = other.Code;
  Text = other.Text;
  EFGAnzahl = other.EFGAnzahl;
  EFG = other.EFG;
  Zeitarten = other.Zeitarten;
  WertWort = other.WertWort;
  Wert = other.Wert;
  Benutzt = 0;
}

void tAblauftext::Store(tTVStream& s) const {
  s.WriteU16(Nr);
  s.WriteStr(Code);
  s.WriteStr(Text);
  for (uint8_t za : Zeitarten) s.WriteU8(za);
  s.WriteU8(Benutzt);
  s.WriteU16(WertWort);
  s.WriteSingle(Wert);
  // The count written is clamped to kMaxEFGCodes, matching the limit that Load enforces.
  const int anzahl = std::min<int>(EFGAnzahl, kMaxEFGCodes);
  s.WriteU8(static_cast<uint8_t>(anzahl));
  for (int i = 0; i < anzahl; ++i) {
    QByteArray oem = UnicodeToAnsi(EFG[i]).left(kEFGCodeLength);
    ConvertOemAnsi(oem, 1);
    // The slot is zero-padded: the code "A" is written as the length 1, 'A' and a 0 byte.
    QByteArray slot(1 + kEFGCodeLength, 0);
    slot[0] = static_cast<char>(oem.size());
    for (int k = 0; k < oem.size(); ++k) slot[1 + k] = oem[k];
    s.WriteBytes(slot);
  }
}

void tAblauftext::Load(tTVStream& s) {
  Nr = s.ReadU16();
  Code = s.ReadStr();
  Text = s.ReadStr();
  for (uint8_t& za : Zeitarten) za = s.ReadU8();
  Benutzt = s.ReadU8();
  WertWort = s.ReadU16();
  Wert = ReadStudyFloat(s, kStudieFehlerKeineZahlAblauftext);
  const uint8_t anzahl = s.ReadU8();
  // Cleared before the checks, so a damaged text ends up with no codes.
  EFGAnzahl = 0;
  EFG = {};
  if (anzahl > kMaxEFGCodes) {
    // No text of ours has more than six slots: damaged data.
    if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
    return;
  }
  for (int i = 0; i < anzahl; ++i) {
    const QByteArray slot = s.ReadBytes(1 + kEFGCodeLength);
    if (slot.size() < 1 + kEFGCodeLength) {
      if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
      return;
    }
    // The length byte is clamped to 2 so the code never reads past its slot.
    const int len = std::min<int>(static_cast<uint8_t>(slot[0]), kEFGCodeLength);
    QByteArray code = slot.mid(1, len);
    ConvertOemAnsi(code, 0);
    EFG[i] = AnsiToUnicode(code);
  }
  // Set only after every slot is read; an early return leaves the count at 0, so GetEFGCode
  // returns empty for the codes read so far.
  EFGAnzahl = anzahl;
}

int16_t tAblauftext::SearchText(const QString& pattern, bool ignoreCase) {
  // Returns 0 on a hit and -1 otherwise. The code is compared with blanks removed on both sides,
  // the text against the pattern as given. With ignoreCase only the stored side is upper-cased, so
  // the pattern must already be upper case.
  const QString pattern0 = WithoutBlanks(pattern);
  if (ignoreCase) {
    if (UpperCaseGerman(WithoutBlanks(Code)).contains(pattern0)) return 0;
    if (UpperCaseGerman(Text).contains(pattern)) return 0;
  } else {
    if (WithoutBlanks(Code).contains(pattern0)) return 0;
    if (Text.contains(pattern)) return 0;
  }
  return -1;
}

uint8_t tAblauftext::GetZeitart(uint8_t gruppe) const {
  // Group indices above 2 and a kind of 0 both answer kZeitartNichtGesetzt.
  if (gruppe >= Zeitarten.size() || Zeitarten[gruppe] == 0) return kZeitartNichtGesetzt;
  return Zeitarten[gruppe];
}

void tAblauftext::SetZeitart(uint8_t gruppe, uint8_t kind) {
  // Kind 0 is never stored, so an entry cannot be cleared this way.
  if (kind == 0 || gruppe >= Zeitarten.size()) return;
  Zeitarten[gruppe] = kind;
}

QString tAblauftext::GetEFGCode(int i) const {
  if (i < 1 || i > kMaxEFGCodes || i > EFGAnzahl) return {};
  return EFG[i - 1];
}

QString tAblauftext::GetEFGCodeFix(int i) const {
  // Pads to exactly two characters: "A" gives "A·" and no code gives "··".
  return (GetEFGCode(i) + kMiddleDot + kMiddleDot).left(kEFGCodeLength);
}

void tAblauftext::SetEFGCodes(uint8_t anzahl, const tEFGCodes& codes) {
  // Counts above the maximum are clamped; slots past the count stay empty.
  EFGAnzahl = std::min<uint8_t>(anzahl, kMaxEFGCodes);
  EFG = {};
  for (int i = 0; i < EFGAnzahl; ++i) EFG[i] = CutEFGCode(codes[i]);
}

bool tAblauftext::IsLeer() const {
  return WithoutBlanks(Code).isEmpty() && WithoutBlanks(Text).isEmpty();
}

// ---------------------------------------------------------------- tAblauftextListe

const void* tAblauftextListe::KeyOf(const tStreamable* item) const {
  const auto* t = static_cast<const tAblauftext*>(item);
  // Texts sort by number, which FindNr relies on.
  return t ? &t->Nr : nullptr;
}

std::unique_ptr<tStreamable> tAblauftextListe::GetItem(tTVStream& s) {
  if (s.GetStatus() != 0) return nullptr;
  // Fewer than two bytes left count as a read error.
  if (s.GetSize() - s.GetPosition() < 2) {
    s.SetError(streamstatus::ReadError, 0);
    return nullptr;
  }
  std::unique_ptr<tStreamable> o = s.Get();
  if (s.GetStatus() != 0) return nullptr;
  // Only sequence texts are accepted; anything else fails the stream.
  if (!dynamic_cast<tAblauftext*>(o.get())) {
    s.SetError(streamstatus::ReadError, 0);
    return nullptr;
  }
  return o;
}

void tAblauftextListe::Load(tTVStream& s) {
  tSortedWordCollection::Load(s);
  // Removes the null items that GetItem answers on failure.
  for (int i = Count() - 1; i >= 0; --i)
    if (!At(i)) AtDelete(i);
}

tAblauftext* tAblauftextListe::FindNr(uint16_t nr) const {
  int i = 0;
  if (!search(&nr, i)) return nullptr;
  return static_cast<tAblauftext*>(At(i));
}

tAblauftext* tAblauftextListe::GetAblauftext(int pos) const {
  if (pos < 1 || pos > Count()) return nullptr;
  return static_cast<tAblauftext*>(At(pos - 1));
}

QString tAblauftextListe::GetTextNr(uint16_t nr) const {
  const tAblauftext* t = FindNr(nr);
  return t ? t->Text : QString();
}

QString tAblauftextListe::GetCodeNr(uint16_t nr) const {
  const tAblauftext* t = FindNr(nr);
  return t ? t->Code : QString();
}

uint8_t tAblauftextListe::GetZeitart(uint16_t nr, uint8_t gruppe) const {
  const tAblauftext* t = FindNr(nr);
  return t ? t->GetZeitart(gruppe) : kZeitartNichtGesetzt;
}

void tAblauftextListe::SetZeitart(uint16_t nr, uint8_t gruppe, uint8_t kind) {
  tAblauftext* t = FindNr(nr);
  if (!t || kind == 0) return;
  const uint8_t old = t->GetZeitart(gruppe);
  if (old == kind) return;
  if (Protokoll) Protokoll->AddZeitartAenderung(nr, gruppe, old, kind);
  t->SetZeitart(gruppe, kind);
}

uint16_t tAblauftextListe::GetMaxNr() const {
  // The list is sorted by number, so the last item holds the highest one; an empty list gives 0.
  const tAblauftext* t = GetAblauftext(Count());
  return t ? t->Nr : 0;
}

void tAblauftextListe::ConvertZeitartenAlt() {
  if (ZeitartenAltKonvertiert) return;
  // Set before the loop, so the kinds are converted at most once per list.
  ZeitartenAltKonvertiert = true;
  for (int i = 1; i <= Count(); ++i) {
    tAblauftext* t = GetAblauftext(i);
    for (uint8_t& za : t->Zeitarten) za = ConvertZANrAlt(za);
  }
}

QString tAblauftext::GetCodeKey() const {
  const tStammApp* app = StammApp();
  // Without long codes the code is its own key. Otherwise its first n characters are packed by
  // ConvertCode4ToCode2 and the rest is appended unchanged.
  if (!app || !app->GetLongCodes()) return Code;
  const int n = app->GetCodeLaenge();
  QString packed;
  ConvertCode4ToCode2(Code.left(n), packed);
  return packed + Code.mid(n);
}

/*
 * Support for the section tests. Fixture::SetUp installs a Provider in prov, AddText registers
 * standard texts with it, and Abschnitt builds sections from an index entry for a code. When a
 * section asks for its formula, GetZeitformelByIdx builds a tSummenFormel from the formelFuer
 * entry for the text's code, so a test switches formulas on by filling that map. Add, At and
 * Geaendert work on an operation's children by 1-based number, and Satz60 assembles version-6.0
 * records byte by byte.
 */
#include "masterdata/abschnittsupport.h"

#include <cstring>

#include "masterdata/kalk/efgwert.h"

namespace abschnitttest {

// The base Calculate runs first so that its range checks report to Errors, but its result is
// discarded. The time is then Basis plus every extended value that has a value and is not
// undefined. For example, Basis 100 with values 2 and 20 gives 122. A null list gives Basis alone.
long double tSummenFormel::Calculate(const tEFGWertListe* Werte, tBerechnungsFehlerListe* Errors) {
  tZeitformel::Calculate(Werte, Errors);
  long double t = Basis;
  for (int i = 1; Werte && i <= Werte->Count(); ++i) {
    tEFGWert* w = Werte->GetWert(i);
    if (w->DataType == dtExtended && w->HasValue() && !w->IsUndefined()) t += w->GetAsExtended();
  }
  return t;
}

Provider::~Provider() = default;

// A linear search by exact code. The caller gets a new object from Clone, so changes to it leave
// the stored text alone. No match gives null.
std::unique_ptr<tStammdatenObject> Provider::GetSTDText(const QString& Code) {
  for (const auto& t : texts)
    if (t->Code == Code) {
      std::unique_ptr<tStreamable> c = t->Clone();
      return std::unique_ptr<tStammdatenObject>(static_cast<tStammdatenObject*>(c.release()));
    }
  return nullptr;
}

std::unique_ptr<tParameter> Provider::GetStandardParameter() { return MakeStreamable<tParameter>(); }

std::shared_ptr<tKostenstelle> Provider::LookupKostenstelle(const QString& Code) {
  // The code is trimmed before the look-up, but AddKostenstelle stores it as given. QMap::value
  // returns a null pointer for an unknown code.
  return kostenstellen.value(Code.trimmed());
}

void Provider::AddKostenstelle(const QString& Code, double Lohn, double Maschine) {
  auto k = std::make_shared<tKostenstelle>();
  k->Code = Code;
  k->Lohnstundensatz = Lohn;
  k->Maschinenstundensatz = Maschine;
  // QMap::insert replaces a cost centre already stored under the same code.
  kostenstellen.insert(Code, std::move(k));
}

std::unique_ptr<tStammdatenObject> Provider::GetZeitformelByIdx(tStammdatenIdx* Entry) {
  // The formula of the text the entry holds, found by the text's stored code.
  auto* idx = dynamic_cast<tSTDTextIdx*>(Entry);
  tSTDText* text = idx ? idx->GetSTDText() : nullptr;
  // An entry that is not a text index, or that holds no text, yields null, so the section has no
  // formula.
  if (!text) return nullptr;
  auto it = formelFuer.find(text->Code);
  if (it == formelFuer.end()) return nullptr;
  // The formula gets its own new index entry for the text's code rather than sharing the caller's.
  auto f = MakeStreamable<tSummenFormel>(MakeStreamable<tSTDTextIdx>(uint8_t{1}, 0, text->Code));
  f->Basis = it->basis;
  // Each (number, min, max) triple sets the bounds that the base Calculate checks.
  for (auto [nr, lo, hi] : it->grenzen) f->SetGrenzen(nr, lo, hi);
  return f;
}

calc::tAblaufabschnitt* Add(calc::tVorgang& v, std::unique_ptr<calc::tAblaufabschnitt> a) {
  v.AddChildObject(std::move(a));
  // The child count after appending is the 1-based number of the section just added.
  return At(v, v.GetChildCount());
}

calc::tAblaufabschnitt* At(const calc::tVorgang& v, int Nummer) {
  // Null when the child at this number is not a section.
  return dynamic_cast<calc::tAblaufabschnitt*>(v.GetChildObject(Nummer));
}

QSet<int> Geaendert(const tStammKalkObject& o) {
  QSet<int> s;
  for (int i = 0; i < o.GeaenderteKinder.Count(); ++i) s.insert(o.GeaenderteKinder.GetValue(i));
  return s;
}

// The record is zero-filled to the record size. The stamp words at 73 to 93 get values the reader
// accepts, so that a test only has to write the fields it is about.
Satz60::Satz60() : R(calc::kAbschnitt60Size, '\0') {
  Word(73, 2024).Word(75, 5).Word(77, 17).Word(79, 8).Word(81, 30);
  Word(87, 2024).Word(89, 6).Word(91, 1).Word(93, 9);
}

Satz60& Satz60::Str(int Offset, const QByteArray& Chars) {
  // The length byte is the full size (a size above 255 wraps), even when fewer characters fit in
  // R. A test writes a larger length on purpose to check that the reader cuts it to the field.
  R[Offset] = static_cast<char>(Chars.size());
  for (int i = 0; i < Chars.size() && Offset + 1 + i < R.size(); ++i) R[Offset + 1 + i] = Chars[i];
  return *this;
}

Satz60& Satz60::Real(int Offset, long double X) {
  // Six bytes in the 48-bit real layout of the record.
  const tReal48Bytes b = PackReal48(X);
  std::memcpy(R.data() + Offset, b.data(), 6);
  return *this;
}

Satz60& Satz60::Word(int Offset, int16_t X) {
  // Low byte first.
  R[Offset] = static_cast<char>(X & 0xFF);
  R[Offset + 1] = static_cast<char>((X >> 8) & 0xFF);
  return *this;
}

Satz60& Satz60::Byte(int Offset, uint8_t X) {
  R[Offset] = static_cast<char>(X);
  return *this;
}

void Fixture::SetUp() {
  stdtexttest::Fixture::SetUp();
  // The base fixture's provider is dropped before this one is made, so sections see prov's tables.
  // Time kinds 1 and 4 map to classes 1 and 4, and 4 is AddText's default ZAMensch.
  provider.reset();
  prov = std::make_unique<Provider>();
  prov->klassen = {{1, 1}, {4, 4}};
  // The form engine finds the fields of sections.
  stddict.infos.insert(calc::kAblaufabschnittClassID,
                       std::shared_ptr<tClassInfo>(calc::tAblaufabschnitt().CreateClassInfo()));
}

void Fixture::TearDown() {
  // prov is freed before the base fixture tears down.
  prov.reset();
  stdtexttest::Fixture::TearDown();
}

void Fixture::AddText(const QString& Code, std::initializer_list<int16_t> Nummern, uint8_t ZAMensch) {
  auto text = MakeStreamable<tSTDText>(uint8_t{1});
  text->SetCode(Code);
  text->Text = QStringLiteral("Text ") + Code;
  text->ZAMensch = ZAMensch;
  // Each factor number gets an extended factor named "E" plus the number. ClearModified makes the
  // text start unchanged.
  for (int16_t n : Nummern) text->SetEFG(n, stdtexttest::MakeEFG(qPrintable(QStringLiteral("E%1").arg(n))));
  text->ClearModified();
  prov->AddText(std::move(text));
}

std::unique_ptr<calc::tAblaufabschnitt> Fixture::Abschnitt(const QString& Code) {
  // An empty code gives a section with a null index entry, which means no standard text.
  if (Code.isEmpty()) return MakeStreamable<calc::tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
  return MakeStreamable<calc::tAblaufabschnitt>(calc::CreateSTDTextIdx(Code));
}

}  // namespace abschnitttest

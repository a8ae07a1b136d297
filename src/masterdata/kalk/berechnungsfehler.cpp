/*
 * Builds the texts of calculation errors and keeps the errors in a list sorted by influence-factor
 * number. GetText assembles its layout from three virtual parts (formula kind, factor text and
 * message), so the range and extrapolation errors change only GetMessage to add their bounds. The
 * list counts hints as they are added and gets the error count from the total. It numbers each
 * calculation by raising CalcNr whenever it is cleared.
 */
#include "masterdata/kalk/berechnungsfehler.h"

#include "base/text/numbertexts.h"
#include "base/text/realformats.h"

namespace {

// Clone returns a tStreamable. The copy is kept only when it is a tDataValue, and release comes
// before the new wrapper takes it so that only one owner frees it. Any other clone is freed when c
// goes out of scope, and the bound then counts as missing.
std::unique_ptr<tDataValue> CopyBound(const tDataValue* v) {
  if (!v) return nullptr;
  std::unique_ptr<tStreamable> c = v->Clone();
  if (auto* d = dynamic_cast<tDataValue*>(c.get())) {
    c.release();
    return std::unique_ptr<tDataValue>(d);
  }
  return nullptr;
}

}  // namespace

QString BerechnungsfehlerGrenzeText(const tDataValue* Bound) {
  // Only dtExtended bounds show a number. Any other type, or a missing bound, is written as the
  // undefined value.
  const long double x =
      Bound && Bound->DataType == dtExtended ? Bound->GetAsExtended() : GetUndefinedValue();
  QString s;
  FloatToStrAuto(8, 2, s, x);
  return s.trimmed();
}

// ---------------------------------------------------------------------- tBerechnungsfehler

tBerechnungsfehler::tBerechnungsfehler(uint16_t Code, uint16_t EfgNr, bool IsHint)
    : Code(Code), EfgNr(EfgNr), IsHint(IsHint ? 1 : 0) {}

// Codes without a case of their own, including 0, get the unknown-error text.
void tBerechnungsfehler::GetMessage(QString& Text) const {
  switch (Code) {
    case 39: Text = QStringLiteral("Division durch Null"); break;
    case 41: Text = QStringLiteral("Wurzel aus einer negativen Zahl"); break;
    case 42: Text = QStringLiteral("Logarithmus aus einer negativen Zahl oder Null"); break;
    case 100: Text = QStringLiteral("Kein Wert für Einflußgröße"); break;
    case 101: Text = QStringLiteral("Wert außerhalb des gültigen Bereichs"); break;
    case 102: Text = QStringLiteral("Keine Formel vorhanden"); break;
    case 103: Text = QStringLiteral("Es liegt eine Extrapolation vor"); break;
    default: Text = QStringLiteral("Unbekannter Fehler"); break;
  }
}

void tBerechnungsfehler::GetEFGText(QString& Text) const {
  // An EfgNr of 0 leaves the factor part empty, while the tabs of the layout stay. For example,
  // EfgNr 7 gives "EFG-Nr 7: ".
  Text = EfgNr != 0 ? QStringLiteral("EFG-Nr %1: ").arg(EfgNr) : QString();
}

void tBerechnungsfehler::GetFormelArt(QString& Text) const { Text = QStringLiteral("Zeitformel"); }

void tBerechnungsfehler::GetText(QString& Text) const {
  QString art, efg, msg;
  GetFormelArt(art);
  GetEFGText(efg);
  GetMessage(msg);
  // The virtual parts are called here, so subclasses change the text through them. A hint of code
  // 101 for factor 7 gives "[Hinweis]", TAB, "Zeitformel:", TAB, "EFG-Nr 7: ", TAB, and then the
  // range message.
  Text = (IsHint ? QStringLiteral("[Hinweis]") : QStringLiteral("[Fehler]")) + QLatin1Char('\t') + art +
         QLatin1Char(':') + QLatin1Char('\t') + efg + QLatin1Char('\t') + msg;
}

QString tBerechnungsfehler::GetMessage() const {
  QString s;
  GetMessage(s);
  return s;
}

QString tBerechnungsfehler::GetText() const {
  QString s;
  GetText(s);
  return s;
}

// ---------------------------------------------------------------------- range errors

tBereichsFehler::tBereichsFehler(uint16_t EfgNr, const tDataValue* Min, const tDataValue* Max)
    : tBerechnungsfehler(101, EfgNr, true), Min(CopyBound(Min)), Max(CopyBound(Max)) {}

tBereichsFehler::~tBereichsFehler() = default;

// The bounds are appended after two spaces. The extrapolation message below builds its text anew
// with one space.
void tBereichsFehler::GetMessage(QString& Text) const {
  tBerechnungsfehler::GetMessage(Text);
  Text += QStringLiteral("  [") + BerechnungsfehlerGrenzeText(Min.get()) + QStringLiteral("..") +
          BerechnungsfehlerGrenzeText(Max.get()) + QLatin1Char(']');
}

tExtrapolationsFehler::tExtrapolationsFehler(uint16_t EfgNr, const tDataValue* Min, const tDataValue* Max)
    : tBerechnungsfehler(103, EfgNr, false), Min(CopyBound(Min)), Max(CopyBound(Max)) {}

tExtrapolationsFehler::~tExtrapolationsFehler() = default;

void tExtrapolationsFehler::GetMessage(QString& Text) const {
  QString msg;
  tBerechnungsfehler::GetMessage(msg);
  Text = QStringLiteral("%1 [%2..%3]")
             .arg(msg, BerechnungsfehlerGrenzeText(Min.get()), BerechnungsfehlerGrenzeText(Max.get()));
}

// ---------------------------------------------------------------------- lists

const void* tSortedFehlerListe::KeyOf(const tStreamable* item) const {
  // The key is the address of the 16-bit factor number that the word collection compares.
  return &static_cast<const tBerechnungsfehler*>(item)->EfgNr;
}

void tBerechnungsFehlerListe::Add(std::unique_ptr<tBerechnungsfehler> Error) {
  if (!Error) return;
  // The hint flag is read before release, because Error holds nothing afterwards.
  const bool hint = Error->IsHint != 0;
  Liste.Insert(std::unique_ptr<tStreamable>(Error.release()));
  if (hint) ++HintCount;
}

void tBerechnungsFehlerListe::Clear() {
  Liste.FreeAll();
  HintCount = 0;
  // Each clear starts a new calculation number, and after 32767 it starts again at 1.
  CalcNr = CalcNr >= 32767 ? 1 : static_cast<uint16_t>(CalcNr + 1);
}

tBerechnungsfehler* tBerechnungsFehlerListe::GetItem(int i) const {
  if (i < 1 || i > Liste.Count()) return nullptr;
  // The 1-based index is turned into the collection's 0-based position.
  return static_cast<tBerechnungsfehler*>(Liste.At(i - 1));
}

int tBerechnungsFehlerListe::FindEFG(uint16_t EfgNr) const {
  int i = 0;
  if (!Liste.search(&EfgNr, i)) return 0;
  // search gives the 0-based position of the entry found, and GetItem takes that position plus
  // one.
  return GetItem(i + 1)->IsHint ? 2 : 1;
}

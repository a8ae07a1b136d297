/*
 * Compiles and evaluates TOMBEL pre-transformations and builds the X values of one calculation.
 * SetValues hands the values list to each pre-transformation, which compiles its text into a fresh
 * tVortransFormel. While compiling, FindVariable turns each factor name into a tVortransVariable
 * that reads the list only when evaluated. ComputeXValues needs SetValues to have run first: it
 * evaluates every pre-transformation into Mode-0 X values, or, with none, copies the factor values
 * into Mode-1 X values. A failing formula adds its error to the list and yields 0.
 */
#include "masterdata/formula/vortransformation.h"

#include <algorithm>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "masterdata/formula/zeitformelfehler.h"
#include "masterdata/kalk/berechnungsfehler.h"
#include "masterdata/kalk/efgwert.h"

void tXWerte::Add(int16_t Nr, long double Value) {
  // upper_bound with n < w.Nr finds the first value with a larger number, so equal numbers keep
  // their insertion order; adding 2 to the numbers 1, 2, 3 inserts it between the 2 and the 3.
  auto at = std::upper_bound(Items.begin(), Items.end(), Nr,
                             [](int16_t n, const tXWert& w) { return n < w.Nr; });
  Items.insert(at, tXWert{Nr, Value});
}

std::unique_ptr<tFormel> tVortransFormel::FindVariable(const QString& name, const QString&, int&,
                                                       uint16_t, int& error, int&) {
  // Set first, so every path that returns nullptr reports an unknown identifier.
  error = feUnknownIdent;
  const QString n = name.trimmed().toUpper();
  if (n.startsWith(u'E')) {
    bool ok = false;
    // "e12" and "E 12" both give 12, because the name is upper-cased and the digits trimmed; a
    // name such as "EX" fails toInt and falls through to the code lookup.
    const int nr = n.mid(1).trimmed().toInt(&ok);
    if (ok) {
      // With a list the number must have a value in it; compiling without a list accepts any
      // number from 1 to 255.
      if (Values ? Values->FindWert(static_cast<int16_t>(nr)) != nullptr : (nr >= 1 && nr <= 255)) {
        error = feOk;
        return std::make_unique<tVortransVariable>(nr, Values);
      }
    }
  }
  if (!Values) return nullptr;
  const int16_t nr = Values->FindNummerByCode(n);
  // FindNummerByCode gives 0 for a code that no factor in the list has.
  if (nr == 0) return nullptr;
  error = feOk;
  return std::make_unique<tVortransVariable>(nr, Values);
}

void tVortransVariable::Evaluate(tFormelWert& buffer, uint16_t& resultType, int& error) {
  resultType = ftReal;
  // Numbers outside 1..32767 do not fit the int16 EFG number, so they count as missing, just as a
  // missing list does.
  const tEFGWert* w = Values && EfgNr >= 1 && EfgNr <= 32767 ? Values->FindWert(static_cast<int16_t>(EfgNr)) : nullptr;
  if (!w) {
    buffer.Real = 0;
    error = feUnknownIdent;
    return;
  }
  buffer.Real = w->GetWertAlsZahl();
  error = feOk;
}

tVortransformation::tVortransformation(int16_t XNr, const QString& Text) : XNr(XNr), Text(Text) {}

tVortransformation::tVortransformation(LoadingTag t) : tStreamable(t) {}

tVortransformation::~tVortransformation() = default;

void tVortransformation::Store(tTVStream& s) const {
  s.WriteI16(XNr);
  s.WriteStr(Text);
}

void tVortransformation::Load(tTVStream& s) {
  XNr = s.ReadI16();
  Text = s.ReadStr();
}

void tVortransformation::Compile(const tEFGWertListe* Values) {
  // Each call replaces the old formula, so the variables point at the latest list; the compile
  // error and its position are dropped here.
  Formula = std::make_unique<tVortransFormel>(Values);
  int error = 0, pos = 0;
  Formula->Compile(Text, error, pos);
}

long double tVortransformation::Evaluate(tBerechnungsFehlerListe* Errors) {
  // Without a compiled formula the error stays feNotCompiled, so that error is reported and the
  // value is 0.
  int error = feNotCompiled;
  tFormelWert value;
  if (Formula) {
    uint16_t type = 0;
    error = feOk;
    Formula->Evaluate(value, type, error);
  }
  if (error == feOk) return value.Real;
  if (Errors) Errors->Add(std::make_unique<tVortransFehler>(static_cast<uint16_t>(error), XNr, false));
  return 0;
}

const void* tVortransformationen::KeyOf(const tStreamable* item) const {
  const auto* v = dynamic_cast<const tVortransformation*>(item);
  // XNr is the sort key, so the collection keeps pre-transformations in X-number order.
  return v ? &v->XNr : nullptr;
}

void tVortransformationen::SetValues(const tEFGWertListe* V) {
  Values = V;
  for (int i = 0; i < Count(); ++i)
    if (tVortransformation* v = GetItem(i)) v->Compile(V);
}

void tVortransformationen::Clear() {
  // An empty list is left unmarked.
  if (Count() == 0) return;
  FreeAll();
  SetModified(true);
}

std::unique_ptr<tXWerte> ComputeXValues(const tVortransformationen& Vortransformationen,
                                        tBerechnungsFehlerListe* Errors) {
  const tEFGWertListe* values = Vortransformationen.Values;
  if (!values) throw Exception(QStringLiteral("Keine Einflußgrößenwerte vorhanden."));
  if (Vortransformationen.Count() > 0) {
    // A failing pre-transformation still adds its X number, with the value 0.
    auto x = std::make_unique<tXWerte>(0);
    for (int i = 0; i < Vortransformationen.Count(); ++i)
      if (tVortransformation* v = Vortransformationen.GetItem(i)) x->Add(v->XNr, v->Evaluate(Errors));
    return x;
  }
  auto x = std::make_unique<tXWerte>(1);
  // The values list is indexed from 1 here.
  for (int i = 1; i <= values->Count(); ++i)
    if (const tEFGWert* w = values->GetWert(i)) x->Add(w->EFGNummer, w->GetWertAlsZahl());
  return x;
}

#include "masterdata/kalk/kalksummen.h"

#include "base/fields/datavalue.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/kalkcontainer.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/kalkobjectliste.h"

// ---- tZeitSummen -------------------------------------------------------------------------

void tZeitSummen::Store(tTVStream& s) const {
  s.WriteU8(Index);
  for (const tZeitSatz& r : Saetze) {
    s.WriteU8(static_cast<uint8_t>((r.OK ? 1 : 0) | (r.TrgHerkunft == tZeitHerkunft::Summe ? kTrgSumme : 0) |
                                   (r.TgHerkunft == tZeitHerkunft::Summe ? kTgSumme : 0)));
    s.WriteU8(r.Veraltet);
    s.WriteDouble(r.Trg);
    s.WriteDouble(r.Tr);
    s.WriteDouble(r.Tg);
    s.WriteDouble(r.Te);
  }
}

void tZeitSummen::Load(tTVStream& s) {
  Index = s.ReadU8();
  if (Index > 2) Index = 0;
  for (tZeitSatz& r : Saetze) {
    const uint8_t ok = s.ReadU8();
    r.OK = ok & 1;
    r.Veraltet = s.ReadU8();
    r.Trg = s.ReadDouble();
    r.Tr = s.ReadDouble();
    r.Tg = s.ReadDouble();
    r.Te = s.ReadDouble();
    // A time marked as summed stays a sum; any other is settled from the children.
    r.TrgHerkunft = ok & kTrgSumme ? tZeitHerkunft::Summe : tZeitHerkunft::Unbekannt;
    r.TgHerkunft = ok & kTgSumme ? tZeitHerkunft::Summe : tZeitHerkunft::Unbekannt;
  }
}

void tZeitSummen::Recalc(tZeitSatz& r) {
  if (Container && Container->IsReferenz()) {
    r.Veraltet = 0;
    return;
  }
  tParameter* p = Container ? Container->GetParameter() : nullptr;
  bool ok = true;
  // A time that was the children's sum falls back to 0 once no child contributes to it any
  // more; only a time entered for the container itself stays.
  if (Liste && Liste->AnyHasTrg()) {
    r.Trg = static_cast<double>(Liste->SumTrg());
    r.Tr = static_cast<double>(Liste->SumTr());
    r.TrgHerkunft = tZeitHerkunft::Summe;
    ok = Liste->AllZeitberechnungOK();
  } else {
    if (r.TrgHerkunft == tZeitHerkunft::Summe) r.Trg = 0;
    r.TrgHerkunft = tZeitHerkunft::Eigen;
    r.Tr = p ? static_cast<double>(p->AddZuschlaege(1, r.Trg)) : r.Trg;
  }
  if (Liste && Liste->AnyHasTg()) {
    r.Tg = static_cast<double>(Liste->SumTgAuftrag());
    r.Te = static_cast<double>(Liste->SumTa());
    r.TgHerkunft = tZeitHerkunft::Summe;
    ok = ok && Liste->AllZeitberechnungOK();
  } else {
    if (r.TgHerkunft == tZeitHerkunft::Summe) r.Tg = 0;
    r.TgHerkunft = tZeitHerkunft::Eigen;
    r.Te = p ? static_cast<double>(p->AddZuschlaege(4, r.Tg)) : r.Tg;
  }
  r.OK = ok ? 1 : 0;
  r.Veraltet = 0;
}

tZeitSatz& tZeitSummen::Aktuell() {
  tZeitSatz& r = Satz();
  if (r.Veraltet) Recalc(r);
  return r;
}

double tZeitSummen::GetTrg() { return Aktuell().Trg; }
double tZeitSummen::GetTr() { return Aktuell().Tr; }
double tZeitSummen::GetTg() { return Aktuell().Tg; }
double tZeitSummen::GetTe() { return Aktuell().Te; }
bool tZeitSummen::IsOK() { return Aktuell().OK != 0; }

void tZeitSummen::SetTrg(double X) {
  if (Liste && Liste->AnyHasTrg()) return;
  tZeitSatz& r = Satz();
  r.TrgHerkunft = tZeitHerkunft::Eigen;
  if (r.Trg == X) return;
  r.Trg = X;
  if (Container) Container->Invalidate(false);
}

void tZeitSummen::SetTg(double X) {
  if (Liste && Liste->AnyHasTg()) return;
  tZeitSatz& r = Satz();
  r.TgHerkunft = tZeitHerkunft::Eigen;
  if (r.Tg == X) return;
  r.Tg = X;
  if (Container) Container->Invalidate(false);
}

// The surcharges of both classes are linear in the time, so the inverse divides by the
// allowed time of one unit. For class 4 this follows AddZuschlaege exactly, including the
// flexible surcharge only under switch 0, so that SetTe(x) and GetTe give x back.
void tZeitSummen::SetTr(double X) {
  tParameter* p = Container ? Container->GetParameter() : nullptr;
  const long double f = p ? p->AddZuschlaege(1, 1.0L) : 1.0L;
  SetTrg(static_cast<double>(SichererQuotient(X, f)));
}

void tZeitSummen::SetTe(double X) {
  tParameter* p = Container ? Container->GetParameter() : nullptr;
  const long double f = p ? p->AddZuschlaege(4, 1.0L) : 1.0L;
  SetTg(static_cast<double>(SichererQuotient(X, f)));
}

void tZeitSummen::Invalidate(bool Deep) {
  Satz().Veraltet = 1;
  if (!Deep || !Liste) return;
  // Child containers invalidate their time sums deeply, sections set their recompute flag;
  // a child that cannot be read is passed over.
  for (int i = 1; i <= Liste->Count(); ++i)
    if (tKalkObject* c = Liste->GetChildObject(i)) c->InvalidateZeitSummen(true);
}

void tZeitSummen::RecalcAll() {
  const uint8_t keep = Index;
  for (uint8_t i = 0; i <= 2; ++i) {
    Index = i;
    if (Saetze[i].Veraltet) Recalc(Saetze[i]);
  }
  Index = keep;
}

void tZeitSummen::KlaereHerkunft() {
  // A time of 0 falls back to 0 either way: only a time other than 0 needs the children.
  bool fragTrg = false;
  bool fragTg = false;
  for (tZeitSatz& r : Saetze) {
    if (r.TrgHerkunft == tZeitHerkunft::Unbekannt) {
      if (r.Trg == 0) r.TrgHerkunft = tZeitHerkunft::Eigen;
      else fragTrg = true;
    }
    if (r.TgHerkunft == tZeitHerkunft::Unbekannt) {
      if (r.Tg == 0) r.TgHerkunft = tZeitHerkunft::Eigen;
      else fragTg = true;
    }
  }
  // Reading the children reads further children, which calls here again: one pass is enough.
  if ((!fragTrg && !fragTg) || !Liste || Klaerend) return;
  Klaerend = true;
  bool trg = false;
  bool tg = false;
  try {
    trg = fragTrg && Liste->AnyHasTrg();
    tg = fragTg && Liste->AnyHasTg();
  } catch (...) {
    Klaerend = false;
    throw;
  }
  Klaerend = false;
  for (tZeitSatz& r : Saetze) {
    if (r.TrgHerkunft == tZeitHerkunft::Unbekannt) r.TrgHerkunft = trg ? tZeitHerkunft::Summe : tZeitHerkunft::Eigen;
    if (r.TgHerkunft == tZeitHerkunft::Unbekannt) r.TgHerkunft = tg ? tZeitHerkunft::Summe : tZeitHerkunft::Eigen;
  }
}

void tZeitSummen::KlaereHerkunft(const tKostenSummen& Gespeichert) {
  if (Gespeichert.Veraltet) return;
  const std::array<double, 9>& k = Gespeichert.Summen;
  const auto gegeben = [&](size_t a, size_t b, size_t c) { return k[a] != 0 || k[b] != 0 || k[c] != 0; };
  const bool ruest = gegeben(0, 3, 6);  // kinds 1, 4, 7: fixed costs, from tr
  const bool grund = gegeben(1, 4, 7);  // kinds 2, 5, 8: variable costs, from ta
  for (tZeitSatz& r : Saetze) {
    if (ruest && r.TrgHerkunft == tZeitHerkunft::Unbekannt) r.TrgHerkunft = tZeitHerkunft::Summe;
    if (grund && r.TgHerkunft == tZeitHerkunft::Unbekannt) r.TgHerkunft = tZeitHerkunft::Summe;
  }
}

void tZeitSummen::UebernimmHerkunft(const tZeitSummen& Other) {
  for (size_t i = 0; i < Saetze.size(); ++i) {
    Saetze[i].TrgHerkunft = Other.Saetze[i].TrgHerkunft;
    Saetze[i].TgHerkunft = Other.Saetze[i].TgHerkunft;
  }
}

// ---- tKostenSummen -----------------------------------------------------------------------

void tKostenSummen::Store(tTVStream& s) const {
  for (double d : Summen) s.WriteDouble(d);
  s.WriteU8(OK);
  s.WriteU8(Veraltet);
}

void tKostenSummen::Load(tTVStream& s) {
  for (double& d : Summen) d = s.ReadDouble();
  OK = s.ReadU8();
  Veraltet = s.ReadU8();
}

double tKostenSummen::GetSumme(int Art) {
  if (Art < 1 || Art > 9) throw ERangeError(QStringLiteral("Bereichsüberschreitung"));
  if (Veraltet) Recalc();
  return Summen[static_cast<size_t>(Art - 1)];
}

bool tKostenSummen::IsOK() {
  if (Veraltet) Recalc();
  return OK != 0;
}

void tKostenSummen::Invalidate(bool Deep) {
  Veraltet = 1;
  if (!Deep || !Liste) return;
  for (int i = 1; i <= Liste->Count(); ++i)
    if (auto* c = dynamic_cast<tKalkObjectContainer*>(Liste->GetChildObject(i)))
      if (c->GetKostenSummen()) c->GetKostenSummen()->Invalidate(true);
}

void tKostenSummen::Recalc() {
  bool ok = true;
  const std::array<double, 9> alt = Summen;
  Summen.fill(0);
  if (Liste) {
    for (int i = 1; i <= Liste->Count(); ++i) {
      tKalkObject* c = Liste->GetChildObject(i);
      if (!c) continue;
      ok = ok && c->IsKostenberechnungOK();
      for (int k = 1; k <= 9; ++k) Summen[static_cast<size_t>(k - 1)] += c->GetKosten(k);
    }
  }
  OK = ok ? 1 : 0;
  if (Summen != alt) SetModified(true);
  Veraltet = 0;
}

void RegisterKalkSummenClasses() {
  RegisterStreamClass({kKostenSummenClassID, &CreateFromStream<tKostenSummen>});
  RegisterStreamClass({kZeitSummenClassID, &CreateFromStream<tZeitSummen>});
}

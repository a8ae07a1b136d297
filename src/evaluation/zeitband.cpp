/*
 * Builds the time-band chart's data from a study. tZeitBaender makes one tZeitBandElemente per
 * work place, each turning the points with a positive single time into segments. tLegende collects
 * the distinct sequence numbers of a range of bands in ascending order, and tLegendeGenutzt keeps
 * pointers to legend entries sorted by number. The free functions give a segment's colour and the
 * unit and factor values of the screen's scale.
 */
#include "evaluation/zeitband.h"

#include <cmath>

#include "base/text/stringroutines.h"
#include "frame/colorallocation.h"
#include "masterdata/transferable.h"
#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

// ---- tZeitBandElemente

tZeitBandElemente::tZeitBandElemente(tAPlatz* aPlatz, bool merge) : APlatz(aPlatz) { Build(merge); }

void tZeitBandElemente::Build(bool merge) {
  Elemente.clear();
  Summe = 0;
  const tMPListe* liste = APlatz ? APlatz->GetMPListe() : nullptr;
  if (!liste) return;
  const int count = liste->Count();
  uint16_t index = 0;
  // `index` counts only emitted segments, so skipped points leave no gap in Index.
  for (int j = 1; j <= count; ++j) {
    const tMesspunkt* p = liste->GetMesspunkt(j);
    if (!p) continue;
    const int32_t ez = liste->GetEZ(j);
    // A point without a positive single time gives no segment and, with merge, starts no chain.
    if (ez <= 0) continue;
    double d = ez;
    // A merged segment keeps the sequence number of the chain's first point.
    const uint16_t n = p->GetAANr();
    if (merge) {
      // Follow the chain while each point links exactly to the next position.
      while (p && p->GetUBKennung() != 0 && j < count && p->GetVerkettung() == j + 1) {
        ++j;
        p = liste->GetMesspunkt(j);
        const int32_t next = liste->GetEZ(j);
        if (next >= 1) d += next;
      }
    }
    Elemente.emplace_back(index, n, d);
    Summe += d;
    ++index;
  }
}

const tEinzelElement* tZeitBandElemente::GetElement(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return &Elemente[static_cast<size_t>(i)];
}

// ---- tZeitBaender

tZeitBaender::tZeitBaender(tAPlatzListe* liste, bool merge) : Liste(liste) { Build(merge); }

void tZeitBaender::Build(bool merge) {
  Baender.clear();
  if (!Liste) return;
  for (int i = 1; i <= Liste->Count(); ++i)
    if (tAPlatz* ap = Liste->GetAPlatz(i)) Baender.push_back(std::make_unique<tZeitBandElemente>(ap, merge));
}

tZeitBandElemente* tZeitBaender::GetBand(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return Baender[static_cast<size_t>(i)].get();
}

double tZeitBaender::GetMaxSumme() const {
  double m = 0;
  // Starts from 0, so the result is 0 without bands.
  for (const auto& b : Baender) m = std::max(m, b->Summe);
  return m;
}

// ---- tLegende

tLegende::tLegende(const tZeitBaender* bands, const tZeitstudie* study) : Bands(bands), Study(study) {}

void tLegende::Build(int first, int count) {
  Entries.clear();
  Lists = 0;
  if (!Bands) return;
  // The list bits cover every work place of the list, not only the bands in the requested range.
  if (Bands->Liste)
    for (int i = 1; i <= Bands->Liste->Count(); ++i)
      if (const tAPlatz* ap = Bands->Liste->GetAPlatz(i); ap && ap->GetZAListe() < 8)
        Lists = static_cast<uint8_t>(Lists | (1u << ap->GetZAListe()));
  // With first < 0 the count is ignored and every band is taken.
  int last = first + count - 1;
  if (first < 0) {
    first = 0;
    last = Bands->GetCount() - 1;
  }
  for (int b = first; b <= last; ++b) {
    const tZeitBandElemente* band = Bands->GetBand(b);
    if (!band) continue;
    for (int e = 0; e < band->GetCount(); ++e) {
      const uint16_t n = band->GetElement(e)->Nummer;
      // Binary insertion keeps Entries sorted with each number once, which FindNummer's binary
      // search relies on.
      auto it = std::lower_bound(Entries.begin(), Entries.end(), n,
                                 [](const tLegendeElement& x, uint16_t v) { return x.Nummer < v; });
      if (it != Entries.end() && it->Nummer == n) continue;
      Entries.emplace(it, n, Study ? Study->GetAblauftextText(n) : QString());
    }
  }
}

const tLegendeElement* tLegende::GetEntry(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return &Entries[static_cast<size_t>(i)];
}

const tLegendeElement* tLegende::FindNummer(uint16_t n) const {
  auto it = std::lower_bound(Entries.begin(), Entries.end(), n,
                             [](const tLegendeElement& x, uint16_t v) { return x.Nummer < v; });
  return it != Entries.end() && it->Nummer == n ? &*it : nullptr;
}

// Only lists 0..2 are counted, even when Lists has higher bits set.
int tLegende::GetListCount() const { return int(HasList(0)) + int(HasList(1)) + int(HasList(2)); }

// ---- tLegendeGenutzt

int tLegendeGenutzt::Compare(const tLegendeElement* a, const tLegendeElement* b) {
  if (!a || !b) return 1;
  if (a->Nummer < b->Nummer) return -1;
  return a->Nummer > b->Nummer ? 1 : 0;
}

bool tLegendeGenutzt::Insert(const tLegendeElement* e) {
  if (!e) return false;
  auto it = std::lower_bound(Items.begin(), Items.end(), e,
                             [](const tLegendeElement* x, const tLegendeElement* v) { return Compare(x, v) < 0; });
  // A number already present is refused, so Items holds each number once.
  if (it != Items.end() && Compare(*it, e) == 0) return false;
  Items.insert(it, e);
  return true;
}

// ---- colours and scale

std::optional<tSegmentFarbe> SegmentColour(const tZeitstudie* study, bool userColours, uint16_t nummer,
                                           uint8_t list) {
  if (!userColours || !study) return std::nullopt;
  const tAblauftext* text = study->GetAblauftext(nummer);
  const tZAListe* zeitarten = StudyZeitarten();
  if (!text || !zeitarten) return std::nullopt;
  // The colour is looked up for the text's time kind in the given list.
  const tColorAllocation* c = zeitarten->GetColor(list, text->GetZeitart(list));
  if (!c) return std::nullopt;
  return tSegmentFarbe{c->Color, c->HatchStyle};
}

double ZeitbandUnitFactor(int unitItem) {
  switch (unitItem) {
    case 1: return 0.6;
    case 2: return 0.01;
    case 3: return 1.0 / 6000.0;
    default: return 1.0;
  }
}

int ZeitbandFaktorHi(double maxSumme) {
  // Rounds, then keeps only the leading digit: 3456 gives 3000, 10.4 rounds to 10 and gives 10,
  // and anything from 10001 on gives 10000.
  const double t = std::round(maxSumme);
  if (t < 11) return 10;
  if (t < 10001) {
    int lead = static_cast<int>(t);
    int scale = 1;
    while (lead >= 10) {
      lead /= 10;
      scale *= 10;
    }
    return lead * scale;
  }
  return 10000;
}

QString ZeitbandFaktorFehlerText(int lo, int hi) {
  QString text;
  GetRangeErrorText(text);
  const QString bounds = QString::number(lo) + QStringLiteral("  <=  X  <=  ") + QString::number(hi);
  return text + QStringLiteral("\n\n") + CenterStr(bounds, static_cast<int>(text.size()));
}

/*
 * Builds test studies through the study model. KindOfClass looks up a time kind by its class in
 * one group of the kind list. BaueStudie uses that kind to give each section its own sequence text
 * and one cumulative measurement point on the study's current work place.
 */
#include "evaluationsupport.h"

#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/zeitstudie.h"

namespace evalsupport {

int KindOfClass(const tZAListe& liste, uint8_t g, uint8_t klasse) {
  for (int n = 1; n <= liste.GetCount(g); ++n)
    if (liste.GetKlasse(g, n) == klasse) return n;
  return 0;
}

std::unique_ptr<tZeitstudie> BaueStudie(const tZAListe& liste, uint8_t g, const std::vector<Abschnitt>& abschnitte) {
  auto z = std::make_unique<tZeitstudie>(true);
  tAPlatz* ap = z->GetAktAPlatz();
  ap->ZAListe = g;
  int32_t fz = 0;
  uint16_t nr = 0;
  for (const Abschnitt& a : abschnitte) {
    ++nr;
    const auto kind = static_cast<uint8_t>(KindOfClass(liste, g, a.klasse));
    // Groups other than g keep the fixed kinds 19, 11 and 10, and only entry g takes the kind that
    // was looked up. Because g indexes this three-entry array, it has to be 0, 1 or 2.
    std::array<uint8_t, 3> kinds{19, 11, 10};
    kinds[g] = kind;
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(nr, a.code, a.text, 0, tEFGCodes{}, kinds[0],
                                                                  kinds[1], kinds[2], true));
    // fz accumulates the observed times, so each point's FZ is the running total. For example,
    // times 100, 200 and 50 give FZ 100, 300 and 350, and each point's single time then equals its
    // section's time.
    fz += a.zeit;
    ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(nr, fz, 100, 1.0f, 1.0f, 0), kind);
  }
  return z;
}

}  // namespace evalsupport

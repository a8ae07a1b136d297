/*
 * Streams the evaluation record through one fixed list of its stored values, and adds up the
 * material time kinds by class; tAuswertungMaterial is not streamed here.
 */
#include "study/auswertung.h"

#include "masterdata/zaliste.h"
#include "base/stream/tvstream.h"

template <class Self, class F>
void tAuswertung::ForStored(Self& self, F f) {
  // Self is const for Store and non-const for Load, so both walk the same eighteen values in the
  // same order; trgOhneZusatz is not in the list.
  for (auto* v : {&self.tnb, &self.thb, &self.tnu, &self.thu, &self.tw, &self.tg, &self.ter,
                  &self.tvp, &self.tvs, &self.tsonst, &self.tflex, &self.tunbe, &self.te, &self.trg,
                  &self.tr, &self.SummeN, &self.SummeF, &self.ZyklusEpsilon})
    f(*v);
}

void tAuswertung::Store(tTVStream& s) const {
  ForStored(*this, [&](const float& v) { s.WriteSingle(v); });
}

void tAuswertung::Load(tTVStream& s) {
  ForStored(*this, [&](float& v) { v = s.ReadSingle(); });
  trgOhneZusatz = 0;
}

void tAuswertungMaterial::Fill(const tZAListe& zeitarten) {
  Summen.fill(0.0f);
  for (int n = 1; n <= zeitarten.GetCount(kZAGruppeMaterial); ++n) {
    const tZA* za = zeitarten.GetZA(kZAGruppeMaterial, n);
    if (!za) continue;
    const uint8_t klasse = za->Klasse & 0x7F;
    for (int i = 0; i < kAnzahl; ++i) {
      if (kKlassen[i] == klasse) {
        // Each addition runs in extended precision and is rounded back to a float after every
        // kind.
        Summen[i] = static_cast<float>(static_cast<long double>(Summen[i]) + za->Summe);
        break;
      }
    }
  }
}

float tAuswertungMaterial::GetSumme(uint8_t klasse) const {
  for (int i = 0; i < kAnzahl; ++i)
    if (kKlassen[i] == klasse) return Summen[i];
  return 0;
}

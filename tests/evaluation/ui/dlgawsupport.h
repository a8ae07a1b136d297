#pragma once
// Studies and fixtures of the evaluation-dialog tests.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "base/settings/tedisplaysettings.h"
#include "base/text/numbertexts.h"
#include "common/testsupport.h"
#include "evaluation/druckrechte.h"
#include "evaluation/evaluationsupport.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/stoerungstexte.h"
#include "study/zeitstudie.h"
#include "study/zyklusdefinition.h"

namespace awsupport {

using evalsupport::Abschnitt;
using evalsupport::KindOfClass;

// tnb 100, thb 200, tnu 50, thu 50 and trg 100, plus a waiting time when tw > 0.
inline std::vector<Abschnitt> Grundfall(int32_t tw = 0) {
  std::vector<Abschnitt> a = {{4, 100}, {5, 200}, {9, 50}, {10, 50}, {1, 100}};
  if (tw > 0) a.push_back({14, tw});
  return a;
}

// Zer 10, Zvp 5, Zvs 3, Zsonst 2, Zunbe 4 (no tariff ranges), Zrer 10, Zrv 5, no flex.
inline void Zuschlaege(tParameter& p) {
  p.Clear();
  p.SetZer(10);
  p.SetZvp(5);
  p.SetZvs(3);
  p.SetZsonst(2);
  p.SetZunbe(4);
  p.SetZrer(10);
  p.SetZrv(5);
}

// A point of AA number `aa` after `zeit` HM, appended to the work place; `kennung` is its fault
// mark. Returns the new FZ.
inline int32_t Punkt(const tZAListe& liste, tAPlatz& ap, uint16_t aa, uint8_t klasse, int32_t fz, int32_t zeit,
                     uint16_t kennung = 0) {
  auto p = std::make_unique<tTaluMesspunkt>(aa, fz + zeit, 100, 1.0f, 1.0f, 0);
  p->SetKennung(kennung);
  ap.AddMesspunkt(std::move(p), static_cast<uint8_t>(KindOfClass(liste, ap.GetZAListe(), klasse)));
  return fz + zeit;
}

// Own sequence texts for AA numbers from `ersteAA` on, one section of one point each on the
// work place (its list kind decides the time kind of each class).
inline void Abschnitte(tZeitstudie& z, tAPlatz& ap, const tZAListe& liste, uint16_t ersteAA,
                       const std::vector<Abschnitt>& abschnitte) {
  int32_t fz = ap.GetMPListe()->GetLetzteFZ();
  uint16_t nr = ersteAA;
  for (const Abschnitt& a : abschnitte) {
    std::array<uint8_t, 3> kinds{19, 11, 10};
    kinds[ap.GetZAListe()] = static_cast<uint8_t>(KindOfClass(liste, ap.GetZAListe(), a.klasse));
    z.GetAblauftextListe()->Insert(
        std::make_unique<tAblauftext>(nr, a.code, a.text, 0, tEFGCodes{}, kinds[0], kinds[1], kinds[2], true));
    fz = Punkt(liste, ap, nr, a.klasse, fz, a.zeit);
    ++nr;
  }
}

// Work place 1 with a section AA 1 (tnb) and AA 2 (thb) passed six times (cycle times 150,
// 180, 130, 160, 140, 170: enough for an epsilon) and two cycle definitions "Zyklus A" (AA 1 to
// 2) and "Zyklus B" (AA 1 to 1), none assigned.
inline std::unique_ptr<tZeitstudie> ZyklusStudie(const tZAListe& liste) {
  auto z = evalsupport::BaueStudie(liste, 0, {{4, 100}, {5, 50}});
  tAPlatz& ap = *z->GetAktAPlatz();
  int32_t fz = ap.GetMPListe()->GetLetzteFZ();
  for (auto [a, b] : {std::pair{120, 60}, {90, 40}, {100, 60}, {90, 50}, {110, 60}}) {
    fz = Punkt(liste, ap, 1, 4, fz, a);
    fz = Punkt(liste, ap, 2, 5, fz, b);
  }
  auto a = std::make_unique<tZyklusDefinition>(10, QStringLiteral("Zyklus A"), 10);
  a->AddBereich(1, 2);
  auto b = std::make_unique<tZyklusDefinition>(10, QStringLiteral("Zyklus B"), 10);
  b->AddBereich(1, 1);
  z->GetZyklusDefinitionen().Insert(std::move(a));
  z->GetZyklusDefinitionen().Insert(std::move(b));
  return z;
}

// The main window's printing rights as the tests set them.
class RechteAccess : public evalsupport::TestEvaluationAccess {
 public:
  uint32_t GetDruckrechte() const override { return rechte; }
  uint32_t rechte = kDruckrechteDefault;
};

// The fault texts "ungültig" (1) and "Material fehlt" (2) while the fixture lives; the te unit
// as it was afterwards.
struct AWFixture : evalsupport::Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    FreeStoerungsTexte();
    LoadStoerungsTexte();
    StoerungsTexte()->Insert(QStringLiteral("Material fehlt"));
    teeinheit = TeDisplaySettings().teeinheit;
    TeDisplaySettings().teeinheit = 2;
    testsupport::presenter().clear();
  }
  void TearDown() override {
    FreeStoerungsTexte();
    TeDisplaySettings().teeinheit = teeinheit;
    testsupport::presenter().clear();
  }
  static QStringList Texts() { return testsupport::presenter().texts(); }

  RechteAccess rechte;
  int32_t teeinheit = 2;
};

}  // namespace awsupport

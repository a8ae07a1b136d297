// The outliers of a work place: which points count, their order and their list lines.
#include <gtest/gtest.h>

#include "evaluation/ausreisser.h"
#include "evaluationsupport.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/stoerungstexte.h"

using namespace evalsupport;

namespace {

// The fault texts "ungültig" (1) and "Material fehlt" (2) while the fixture lives.
struct Ausreisser : Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    FreeStoerungsTexte();
    LoadStoerungsTexte();
    StoerungsTexte()->Insert(QStringLiteral("Material fehlt"));
    StoerungsTexte()->Insert(QStringLiteral("Ein sehr langer Kennungstext"));
  }
  void TearDown() override { FreeStoerungsTexte(); }

  static std::unique_ptr<tTaluMesspunkt> Punkt(uint16_t aa, int32_t fz, uint16_t kennung, uint8_t ub = 0,
                                               uint8_t lg = 100) {
    auto p = std::make_unique<tTaluMesspunkt>(aa, fz, lg, 1.0f, 1.0f, 0);
    p->SetKennung(kennung);
    p->SetUBKennung(ub);
    return p;
  }
};

}  // namespace

TEST_F(Ausreisser, LineOfTheExample) {
  tAusreisserListe liste;
  liste.Insert(std::make_unique<tAusreisser>(*Punkt(12, 12345, 2), 150));
  EXPECT_EQ(liste.GetZeile(0), QStringLiteral("  1   12   150   2 Material fehlt  100   12345"));
  // Outside the list: an empty line.
  EXPECT_EQ(liste.GetZeile(1), QString());
  EXPECT_EQ(liste.GetZeile(-1), QString());
  // A long fault text is cut to 15 characters; a mark without text leaves blanks.
  liste.Insert(std::make_unique<tAusreisser>(*Punkt(7, 99, 3, 0, 85), 20));
  liste.Insert(std::make_unique<tAusreisser>(*Punkt(7, 99, 9), 20));
  EXPECT_EQ(liste.GetZeile(1), QStringLiteral("  2    7    20   3 Ein sehr langer  85      99"));
  EXPECT_EQ(liste.GetZeile(2), QStringLiteral("  3    7    20   9                 100      99"));
}

TEST_F(Ausreisser, PointsWithAFaultMarkOutsideInterruptionsSortedStablyByFZ) {
  tMPListe mp(10, 10);
  mp.Insert(Punkt(1, 300, 1));     // outlier
  mp.Insert(Punkt(2, 100, 2));     // outlier, first of FZ 100
  mp.Insert(Punkt(3, 150, 0));     // no fault mark
  mp.Insert(Punkt(4, 100, 2, 1));  // interruption mark 1: outlier, second of FZ 100
  mp.Insert(Punkt(5, 400, 2, 2));  // interruption mark 2: not listed
  mp.Insert(Punkt(6, 500, 2, 3));  // interruption mark 3: not listed
  mp.Insert(Punkt(7, 200, 1));     // outlier
  auto liste = CreateAusreisserListe(&mp);
  ASSERT_EQ(liste->Count(), 4);
  std::vector<int> aa;
  for (int i = 1; i <= liste->Count(); ++i) aa.push_back(liste->GetAusreisser(i)->AANr);
  EXPECT_EQ(aa, (std::vector<int>{2, 4, 7, 1}));
  const tAusreisser* a = liste->GetAusreisser(3);
  EXPECT_EQ(a->FZ, 200);
  EXPECT_EQ(a->Kennung, 1);
  EXPECT_EQ(a->KennungText, QStringLiteral("ungültig"));
  EXPECT_EQ(a->LG, 100);
  // The single time is that of the point's chain.
  EXPECT_EQ(a->Einzelzeit, mp.GetEZKette(7));
  EXPECT_EQ(CreateAusreisserListe(nullptr)->Count(), 0);
}

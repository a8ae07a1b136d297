// The printing-right test: the bits of the main window, all of them without one.
#include <gtest/gtest.h>

#include "evaluation/druckrechte.h"
#include "evaluation/evaluationaccess.h"

namespace {

class Rechte : public tEvaluationAccess {
 public:
  explicit Rechte(uint32_t r) : rechte(r) { SetEvaluationAccess(this); }
  ~Rechte() override { SetEvaluationAccess(nullptr); }
  bool GetLGmitTRG() const override { return true; }
  void SetAPlatzNrBeimLaden(uint16_t) override {}
  uint32_t GetDruckrechte() const override { return rechte; }
  uint32_t rechte;
};

TEST(Druckrechte, BitsOfTheMainWindowDecide) {
  // Without a main window every right is granted.
  EXPECT_EQ(AktuelleDruckrechte(), 262143u);
  EXPECT_TRUE(HasDruckrecht(kDruckTextliste | kDruckDeckblatt));
  {
    Rechte keine(0);
    for (int bit = 0; bit < 18; ++bit) EXPECT_FALSE(HasDruckrecht(1u << bit)) << bit;
  }
  {
    // Forms need bits 1 and 13 together.
    Rechte nurFormulare(kDruckFormulare);
    EXPECT_FALSE(HasDruckrecht(kDruckFormulare | kDruckVersionWaehlbar));
    nurFormulare.rechte = kDruckVersionWaehlbar;
    EXPECT_FALSE(HasDruckrecht(kDruckFormulare | kDruckVersionWaehlbar));
    nurFormulare.rechte = 2 | 8192;
    EXPECT_TRUE(HasDruckrecht(kDruckFormulare | kDruckVersionWaehlbar));
  }
  EXPECT_TRUE(HasDruckrecht(0x3FFFF, kDruckAuswertungen));
  EXPECT_FALSE(HasDruckrecht(0x0, kDruckAuswertungen));
}

}  // namespace

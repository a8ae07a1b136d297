// The result fields of the standard cover sheet.
#include <gtest/gtest.h>

#include "base/lang/languagetexts.h"
#include "base/settings/tedisplaysettings.h"
#include "evaluation/deckblattfelder.h"
#include "evaluationsupport.h"
#include "masterdata/parameter.h"
#include "study/deckblatt.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

using namespace evalsupport;

namespace {

// Display settings are global. SetUp saves them and resets them to defaults, and TearDown restores
// them, so no test sees another test's unit or factor.
struct Deckblatt : Evaluation {
  void SetUp() override {
    Evaluation::SetUp();
    alt = TeDisplaySettings();
    TeDisplaySettings() = tTeDisplaySettings{};
  }
  void TearDown() override { TeDisplaySettings() = alt; }

  // The first case of the evaluation table: te 484, tr 115.
  std::unique_ptr<tZeitstudie> Studie(int32_t tw = 0) {
    std::vector<Abschnitt> a = {{4, 100}, {5, 200}, {9, 50}, {10, 50}, {1, 100}};
    // When tw is positive, a section with code 14 and length tw is added. The waiting-time cases
    // use this.
    if (tw > 0) a.push_back({14, tw});
    auto z = BaueStudie(access.ownList, 0, a);
    tParameter& p = z->GetParameter();
    p.SetZer(10);
    p.SetZvp(5);
    p.SetZvs(3);
    p.SetZsonst(2);
    p.SetZunbe(4);
    p.SetZrer(10);
    p.SetZrv(5);
    // A quantity of 250 shows in field 6 as "250.00".
    z->SetMenge(250);
    return z;
  }
  tTeDisplaySettings alt;
};

TEST_F(Deckblatt, ResultFieldsOfTheFirstCase) {
  auto z = Studie();
  tDeckblatt& d = z->GetDeckblatt();
  // Field 6 is preset so the test can check it gets overwritten by the quantity. Field 18's preset
  // must survive the fill.
  d.SetFeld(6, QStringLiteral("alt"));
  d.SetFeld(18, QStringLiteral("bleibt"));
  // Filling the fields is expected to set this to 1, as checked at the end.
  main.aplatzNrBeimLaden = 0;
  BelegeFelderDeckblatt(d, *z);
  const QString min = QStringLiteral(" ") + GetLanguageText(2229);
  const struct {
    int feld;
    QString text;
  } felder[] = {
      {6, QStringLiteral("250.00")},
      {16, GetLanguageText(2231)},
      {17, QStringLiteral("      4.00") + min},
      {18, QStringLiteral("bleibt")},
      {19, QString()},
      {20, QString()},
      {22, QString()},
      {23, QString()},
      {24, QString()},
      {25, QStringLiteral("      4.00") + min},
      {27, QStringLiteral("      0.40") + min},
      {28, QStringLiteral(" 10.00 %")},
      {29, QStringLiteral("      0.32") + min},
      {30, QStringLiteral("  8.00 %")},
      {31, QStringLiteral("      0.12") + min},
      {33, QStringLiteral("      4.84")},
      {34, GetLanguageText(2229)},
      {36, QStringLiteral(" 100")},
      {37, QStringLiteral("    484.00")},
      {38, GetLanguageText(2229)},
      {40, QStringLiteral("      1.15")},
      {41, GetLanguageText(2229)},
  };
  for (const auto& f : felder) EXPECT_EQ(d.GetFeld(f.feld), f.text) << f.feld;
  EXPECT_FALSE(GetLanguageText(2231).isEmpty());
  EXPECT_EQ(main.aplatzNrBeimLaden, 1);

  // The reference quantity: 1000 for factor 3; 1 for a factor outside 0..3.
  const struct {
    int32_t faktor;
    const char* f36;
    const char* f37;
  } faktoren[] = {{0, "   1", "      4.84"}, {1, "  10", "     48.40"}, {3, "1000", "   4840.00"},
                  {4, "   1", "      4.84"}, {-1, "   1", "      4.84"}};
  for (const auto& f : faktoren) {
    TeDisplaySettings().tefaktor = f.faktor;
    BelegeFelderDeckblatt(d, *z);
    EXPECT_EQ(d.GetFeld(36), QString::fromLatin1(f.f36)) << f.faktor;
    EXPECT_EQ(d.GetFeld(37), QString::fromLatin1(f.f37)) << f.faktor;
  }

  // Seconds and three decimals.
  TeDisplaySettings() = {1, 2, 3};
  BelegeFelderDeckblatt(d, *z);
  EXPECT_EQ(d.GetFeld(33), QStringLiteral("   290.400"));
  EXPECT_EQ(d.GetFeld(34), GetLanguageText(2228));
}

TEST_F(Deckblatt, QuantityOnlyWithTheSetting) {
  auto z = Studie();
  tDeckblatt& d = z->GetDeckblatt();
  d.SetFeld(6, QStringLiteral("250 Stück"));
  // With the setting off, field 6 keeps its preset text.
  access.einstKalk.MengeInDeckblatt = false;
  BelegeFelderDeckblatt(d, *z);
  EXPECT_EQ(d.GetFeld(6), QStringLiteral("250 Stück"));
  access.einstKalk.MengeInDeckblatt = true;
  z->SetMenge(0);  // reads as 1
  BelegeFelderDeckblatt(d, *z);
  EXPECT_EQ(d.GetFeld(6), QStringLiteral("1.00"));
}

TEST_F(Deckblatt, WaitingTimeDeductionFlexAndAdditionalTimes) {
  const QString min = QStringLiteral(" ") + GetLanguageText(2229);
  {
    auto z = Studie(20);
    // The " -tw" suffix appears only when deduction is on and a waiting time exists, as the next
    // two blocks show. Field 27 then drops from 0.40 to 0.22 min.
    z->GetParameter().SetWartezeitAnrechnung(true);
    BelegeFelderDeckblatt(z->GetDeckblatt(), *z);
    EXPECT_EQ(z->GetDeckblatt().GetFeld(28), QStringLiteral(" 10.00 % -tw"));
    EXPECT_EQ(z->GetDeckblatt().GetFeld(27), QStringLiteral("      0.22") + min);
  }
  {
    auto z = Studie(0);  // deduction on, but no waiting time
    z->GetParameter().SetWartezeitAnrechnung(true);
    BelegeFelderDeckblatt(z->GetDeckblatt(), *z);
    EXPECT_EQ(z->GetDeckblatt().GetFeld(28), QStringLiteral(" 10.00 %"));
  }
  {
    auto z = Studie(20);  // waiting time without deduction
    BelegeFelderDeckblatt(z->GetDeckblatt(), *z);
    EXPECT_EQ(z->GetDeckblatt().GetFeld(28), QStringLiteral(" 10.00 %"));
  }
  {
    auto z = Studie();
    tParameter& p = z->GetParameter();
    // Flex at 10 % with switches 0 and 1 fills fields 22 to 24. The added time of 15.0 fills
    // fields 19 and 20 as 0.15 min.
    p.SetZflex(10);
    p.SetFlexSchalter(0, true);
    p.SetFlexSchalter(1, true);
    p.SetZunbeVerzuschlagt(true);
    z->MitZusatzzeiten = 1;
    z->GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Prüfen"), 15.0f, QString()));
    tDeckblatt& d = z->GetDeckblatt();
    BelegeFelderDeckblatt(d, *z);
    EXPECT_EQ(d.GetFeld(19), GetLanguageText(2232));
    EXPECT_EQ(d.GetFeld(20), QStringLiteral("      0.15") + min);
    EXPECT_EQ(d.GetFeld(22), GetLanguageText(2234));
    EXPECT_EQ(d.GetFeld(23), QStringLiteral("      0.30") + min);
    EXPECT_EQ(d.GetFeld(24), QStringLiteral(" 10.00 %"));
    // tsonst 8.3 + tflex 30 + tunbe 4 with 20 % = 43.1
    EXPECT_EQ(d.GetFeld(31), QStringLiteral("      0.43") + min);
    // Switch 5 changes the label in field 22 from text 2234 to 2233.
    p.SetFlexSchalter(5, true);
    BelegeFelderDeckblatt(d, *z);
    EXPECT_EQ(d.GetFeld(22), GetLanguageText(2233));
    EXPECT_NE(GetLanguageText(2233), GetLanguageText(2234));
  }
}

TEST_F(Deckblatt, Field48KeepsTheUserTextBeforeZE) {
  const QString fl = GetLanguageText(2240);
  EXPECT_FALSE(fl.isEmpty());
  const struct {
    const char* alt;
    float epsilon;
    uint8_t typ;
    float te;
    QString neu;
  } faelle[] = {
      {"Studie A", 4.5f, 0, 484, QStringLiteral("Studie A  ZE=  4.50 %  FL=   12.4") + fl},
      {"Studie A  ZE=  4.50 %  FL=   12.4 Stück/h", 3.0f, 7, 484, QStringLiteral("Studie A  ZE=  3.00 %  FL=   12.4") + fl},
      {"Studie A", 4.5f, 1, 484, QStringLiteral("Studie A  FL=   12.4") + fl},
      {"Studie A ", 0.0f, 0, 484, QStringLiteral("Studie A  FL=   12.4") + fl},
      {"", 4.5f, 0, 0, QStringLiteral("ZE=  4.50 %  FL=    0.0") + fl},
      // The cut is made at the first "ZE" anywhere, also inside a word.
      {"ZEIT messen", 4.5f, 0, 600, QStringLiteral("ZE=  4.50 %  FL=   10.0") + fl},
  };
  // f.alt is streamed so that a failure names its case.
  for (const auto& f : faelle)
    EXPECT_EQ(DeckblattFeld48(QString::fromUtf8(f.alt), f.epsilon, f.typ, f.te), f.neu) << f.alt;

  // A text behind the markers 2237 and 2238 goes as well.
  const QString m = QStringLiteral("Notiz ") + GetLanguageText(2237) + QStringLiteral(" x");
  EXPECT_EQ(DeckblattFeld48(m, 0, 0, 6000), QStringLiteral("Notiz  FL=    1.0") + fl);
  const QString n = QStringLiteral("Notiz ") + GetLanguageText(2238) + QStringLiteral(" x");
  EXPECT_EQ(DeckblattFeld48(n, 0, 0, 6000), QStringLiteral("Notiz  FL=    1.0") + fl);

  // Through the cover sheet: the user's text stays, the computed part is replaced.
  auto z = BaueStudie(access.ownList, 0, {{4, 100}});
  // By the same 6000 / te rule, FL = 60.0 means te is 100 for this one-section study. The old
  // "999.0" part is replaced, and "Studie A" stays.
  z->GetDeckblatt().SetFeld(48, QStringLiteral("Studie A  FL=  999.0 Stück/h"));
  BelegeFelderDeckblatt(z->GetDeckblatt(), *z);
  EXPECT_EQ(z->GetDeckblatt().GetFeld(48), QStringLiteral("Studie A  FL=   60.0") + fl);
}

}  // namespace

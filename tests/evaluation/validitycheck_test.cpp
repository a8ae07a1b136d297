// The rules of the plausibility check, each as a table of cases over a small study.
#include <gtest/gtest.h>

#include "evaluation/validitycheck.h"
#include "evaluationsupport.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"

using namespace evalsupport;

namespace {

// One reported finding reduced to the fields copied from APlatzNr, Nr, BemerkungNr and Typ. The
// defaulted equality lets a whole expected list, order included, be checked with a single
// EXPECT_EQ.
struct Hint {
  int32_t ap, nr, bem;
  int typ;
  bool operator==(const Hint&) const = default;
};

// Runs the check into a fresh info list and copies the entries in list order. Tests therefore
// compare both which hints appear and the order the check reports them in.
std::vector<Hint> Hints(tZeitstudie* z, uint8_t selection, uint8_t options) {
  tValidityCheckInfos infos;
  ValidityCheck(z, &infos, selection, options);
  std::vector<Hint> out;
  for (int i = 0; i < infos.Count(); ++i) {
    const tValidityCheckInfo* info = infos.Info(i);
    out.push_back({info->APlatzNr, info->Nr, info->BemerkungNr, info->Typ});
  }
  return out;
}

struct ValidityCheckTest : Evaluation {
  // The cost-centre lookup is global, so it is cleared before each test. Otherwise a lookup
  // installed by an earlier test would answer here.
  void SetUp() override {
    Evaluation::SetUp();
    SetKostenstellenParameterAccess(nullptr);
  }
  // Cleared after each test as well. ParametersByOrigin installs a lambda that captures its locals
  // by reference, and those die with the loop iteration.
  void TearDown() override { SetKostenstellenParameterAccess(nullptr); }
  // Parameters equal to the default surcharges, origin 0.
  static void DefaultParameters(tZeitstudie& z) {
    LoadDefaultParameters(&z.GetParameter());
    z.GetParameter().Herkunft = kHerkunftGrundeinstellungen;
  }
  // Every study in these tests is built against the fixture's time-kind list.
  const tZAListe& liste() const { return *access.zeitarten; }
};

}  // namespace

TEST_F(ValidityCheckTest, OwnRatingRules) {
  // Section 1 of a rated class (1), section 2 of a class that is not rated (2).
  struct Case {
    // lg is the rating written to the point, and eigen marks it as set. options are the check
    // bits, and typen are the expected hint types in report order.
    int lg;
    bool eigen;
    int abschnitt;
    uint8_t options;
    std::vector<int> typen;
  } cases[] = {
      {70, true, 1, 2, {}},     {160, true, 1, 2, {}},     {69, true, 1, 2, {2}},  {161, true, 1, 2, {2}},
      {50, false, 1, 2, {}},    {50, false, 2, 3, {}},     // without own rating nothing is tested
      {100, true, 2, 1, {}},    {95, true, 2, 1, {1}},     {95, true, 1, 1, {}},   // rated class: own = effective
      {65, true, 2, 3, {1, 2}}, {65, true, 2, 0, {}},      {65, true, 2, 0x1C, {}},
  };
  // Read from the table: bit value 2 flags own ratings outside 70..160 as type 2, so 69 and 161
  // are flagged while 70 and 160 pass. Bit value 1 flags an own rating other than 100 as type 1,
  // but only in section 2. With options 3 and rating 65, type 1 is reported before type 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lg " << c.lg << " section " << c.abschnitt << " options " << int(c.options));
    // A new study per case, so one case's rating cannot carry into the next.
    auto z = BaueStudie(liste(), 0, {{1, 100}, {2, 100}});
    DefaultParameters(*z);
    tMesspunkt* mp = z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(c.abschnitt);
    // The field is a byte. Every rating in the table, 161 included, fits unchanged.
    mp->LG = static_cast<uint8_t>(c.lg);
    mp->SetLGGesetzt(c.eigen);
    std::vector<Hint> expected;
    // Point hints sit on work place 1 under the section's number and always carry remark 0.
    for (int t : c.typen) expected.push_back({1, c.abschnitt, 0, t});
    EXPECT_EQ(Hints(z.get(), 0, c.options), expected);
  }
  // Guards the table's premise: the class lookup for 2 in list 0 is nonzero.
  ASSERT_NE(KindOfClass(liste(), 0, 2), 0);
}

TEST_F(ValidityCheckTest, SectionRules) {
  // ZweiEFGFehlen gives three EFG codes but only the first value. EFGVorhanden sets all three.
  // OhneEigenenText removes the text from the study's list.
  enum Fall { Zugeordnet, OhneZeitart, ZweiEFGFehlen, EFGVorhanden, OhneEigenenText };
  struct Case {
    Fall fall;
    uint8_t options;
    std::vector<int> typen;
  } cases[] = {
      {Zugeordnet, 0x1F, {}},  {OhneZeitart, 4, {3}},     {OhneZeitart, 0x1B, {}}, {ZweiEFGFehlen, 8, {4}},
      {EFGVorhanden, 8, {}},   {OhneEigenenText, 0x08, {}}, {ZweiEFGFehlen, 0, {}},
      {OhneEigenenText, 0x04, {3}},  // without a text the section has the unassigned kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << c.fall << " options " << int(c.options));
    auto z = BaueStudie(liste(), 0, {{1, 100}});
    DefaultParameters(*z);
    tAblauftext* text = z->GetAblauftext(1);
    ASSERT_NE(text, nullptr);
    tAblaufabschnitt* a = z->GetAktAPlatz()->GetAblaufabschnitt(1);
    switch (c.fall) {
      // Sets list 0's kind to the standard count, 19 per the checks at the end. With bit value 4
      // this is reported as type 3, but not with 0x1B, which lacks that bit.
      case OhneZeitart: text->SetZeitart(0, static_cast<uint8_t>(tZAListe::GetStandardAnzahl(0))); break;
      case ZweiEFGFehlen:
      case EFGVorhanden:
        text->SetEFGCodes(3, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // Two of the three values stay unset. The table still expects a single type 4 hint, one
        // per section rather than one per missing value.
        a->SetEFGWert(1, 2.5f);
        if (c.fall == EFGVorhanden) {
          a->SetEFGWert(2, 1.0f);
          a->SetEFGWert(3, 1.0f);
        }
        break;
      case OhneEigenenText: {
        text->SetEFGCodes(1, {QStringLiteral("A")});
        tAblauftextListe* texte = z->GetAblauftextListe();
        // Once its text is gone, the section's EFG code no longer counts for 0x08. With 0x04 the
        // section reports type 3 instead.
        texte->AtFree(texte->IndexOf(text));
        break;
      }
      default: break;
    }
    std::vector<Hint> expected;
    // Section hints carry the section's AANr and remark number, unlike point hints.
    for (int t : c.typen) expected.push_back({1, a->GetAANr(), a->GetBemerkungNr(), t});
    EXPECT_EQ(Hints(z.get(), 0, c.options), expected);
  }
  // Pins the count that OhneZeitart uses and the kind 19 set in the work-place test.
  EXPECT_EQ(tZAListe::GetStandardAnzahl(0), 19);
  EXPECT_EQ(tZAListe::GetStandardAnzahl(1), 11);
  EXPECT_EQ(tZAListe::GetStandardAnzahl(2), 10);
}

TEST_F(ValidityCheckTest, ParametersByOrigin) {
  enum Quelle { Keine, Gleich, Anders };
  struct Case {
    uint8_t herkunft;
    // herkunft is the origin under test. kostenstelle selects no lookup, a lookup returning the
    // same values, or one returning different values. veraltet expects the stale-parameter hint.
    bool geaendert;  // the study's values differ from the default surcharges
    Quelle kostenstelle;
    bool veraltet;
  } cases[] = {
      {0, false, Keine, false}, {0, true, Keine, true},   {1, false, Keine, true},  {1, false, Gleich, false},
      {1, false, Anders, true}, {1, true, Gleich, false}, {2, true, Keine, false},  {2, false, Anders, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << int(c.herkunft) << " changed " << c.geaendert << " cost centre "
                                    << c.kostenstelle);
    auto z = BaueStudie(liste(), 0, {{1, 100}});
    DefaultParameters(*z);
    z->SetKostenstellenCode(QStringLiteral("4711"));
    tParameter& p = z->GetParameter();
    // Flipping bit 0 of Optionen makes the study's values differ from the defaults.
    if (c.geaendert) p.Optionen ^= 0x0001;
    p.Herkunft = c.herkunft;
    QString gefragt;
    if (c.kostenstelle != Keine) {
      SetKostenstellenParameterAccess([&, quelle = c.kostenstelle](const QString& code) {
        gefragt = code;
        // The clone is taken from the study's current values, which already include the Optionen
        // flip. That is why origin 1 with a changed but equal cost centre is not stale.
        std::unique_ptr<tParameter> kp(static_cast<tParameter*>(z->GetParameter().Clone().release()));
        // Origin, date and time are not compared.
        kp->Herkunft = 2;
        // A different FlexSchalter bit is what makes Anders compare unequal.
        if (quelle == Anders) kp->FlexSchalter ^= 0x0001;
        return kp;
      });
    } else {
      SetKostenstellenParameterAccess(nullptr);
    }
    // Read from the table: origin 0 is stale only when changed, and origin 1 is stale unless an
    // equal cost-centre set is found. Origin 2 is never stale in these cases. A stale set is one
    // type 5 hint with item and remark 0.
    const std::vector<Hint> expected = c.veraltet ? std::vector<Hint>{{1, 0, 0, 5}} : std::vector<Hint>{};
    EXPECT_EQ(Hints(z.get(), 0, 0x10), expected);
    // The lower four bits never produce the parameter hint.
    EXPECT_TRUE(Hints(z.get(), 0, 0x0F).empty());
    // Origin 1 must query the lookup with the study's cost-centre code.
    if (c.herkunft == 1 && c.kostenstelle != Keine) {
      EXPECT_EQ(gefragt, QStringLiteral("4711"));
    }
  }
}

TEST_F(ValidityCheckTest, AllWorkPlacesInOrderWithTheParameterHintEach) {
  // Origin 1 with no lookup makes the parameter stale. Point 2's rating of 200 and text 1's kind
  // 19 add one point hint and one section hint.
  auto z = BaueStudie(liste(), 0, {{1, 100}, {1, 100}});
  DefaultParameters(*z);
  z->GetParameter().Herkunft = 1;  // no cost centre is found
  tAPlatz* ap1 = z->GetAktAPlatz();
  ap1->GetMPListe()->GetMesspunkt(2)->LG = 200;
  z->GetAblauftext(1)->SetZeitart(0, 19);
  tTaluAPlatz* ap3 = z->AddAPlatz(3, 0, 0, QStringLiteral("drei"));
  ASSERT_NE(ap3, nullptr);
  // Hints: parameter, points, sections, work place by work place.
  EXPECT_EQ(Hints(z.get(), 1, 0x1F),
            (std::vector<Hint>{{1, 0, 0, 5}, {1, 2, 0, 2}, {1, 1, 0, 3}, {3, 0, 0, 5}}));
  // Selection 0 covers only the current work place. Selection 1 adds work place 3, which gets just
  // its parameter hint.
  EXPECT_EQ(Hints(z.get(), 0, 0x1F), (std::vector<Hint>{{1, 0, 0, 5}, {1, 2, 0, 2}, {1, 1, 0, 3}}));

  int32_t first = 0;
  // Returns false when hints exist and reports the first hint's work place, 1 here.
  EXPECT_FALSE(RunValidityCheck(z.get(), 1, 0x1F, first));
  EXPECT_EQ(first, 1);
  // With no bits set there are no hints: the result is true and first is -1.
  EXPECT_TRUE(RunValidityCheck(z.get(), 1, 0, first));
  EXPECT_EQ(first, -1);
  EXPECT_TRUE(RunValidityCheck(z.get(), 1, 0));
}

TEST_F(ValidityCheckTest, InfosHintsAndMessages) {
  tValidityCheckInfos infos;
  // An empty list reports -1 as its first work place, and out-of-range indexes give nullptr.
  EXPECT_EQ(infos.FirstAPlatzNr(), -1);
  EXPECT_EQ(infos.Info(0), nullptr);
  infos.AddHint(4, 2, 0, 1);
  // AddHint and Add append in call order, so FirstAPlatzNr comes from the entry added first.
  infos.Add(std::make_unique<tValidityCheckInfo>(7, 12, 3, 3));
  EXPECT_EQ(infos.Count(), 2);
  EXPECT_EQ(infos.FirstAPlatzNr(), 4);
  EXPECT_EQ(infos.Info(1)->BemerkungNr, 3);
  EXPECT_EQ(infos.Info(2), nullptr);
  EXPECT_EQ(infos.Info(-1), nullptr);
  infos.Clear();
  EXPECT_EQ(infos.Count(), 0);

  const char* hints[] = {"(es wurden keine Fehler gefunden)", "Leistungsgrad muß 100 sein",
                         "Leistungsgrad außerhalb [70..160]", "keine Zeitart zugeordnet", "fehlende EFG-Werte",
                         "Zuschlagsparameter sind nicht mehr aktuell"};
  // Types 1 and 2 name points, 3 and 4 name sections, and 0 and 5 have no data type.
  const char* arten[] = {"", "Meßpunkt", "Meßpunkt", "Ablaufabschnitt", "Ablaufabschnitt", ""};
  for (uint8_t t = 0; t <= 5; ++t) {
    QString h = QStringLiteral("x"), a = QStringLiteral("x");
    GetValidityCheckHint(t, h);
    GetValidityCheckDataType(t, a);
    EXPECT_EQ(h, QString::fromUtf8(hints[t]));
    EXPECT_EQ(a, QString::fromUtf8(arten[t]));
  }
  QString s;
  // Types above 5 raise an error naming the type. The data-type error also names its function.
  EXPECT_TRUE(MessageOf([&] { GetValidityCheckHint(6, s); }).contains(QStringLiteral("Ungültiger Hinweistyp (6)")));
  EXPECT_TRUE(MessageOf([&] { GetValidityCheckDataType(255, s); })
                  .contains(QStringLiteral("Ungültiger Hinweistyp (255)")));
  EXPECT_TRUE(MessageOf([&] { GetValidityCheckDataType(9, s); }).contains(QStringLiteral("GetValidityCheckDataType")));

  auto z = BaueStudie(liste(), 0, {{1, 100}});
  // A missing list, a missing study, selection 2 and a study without a current work place each
  // raise their own message.
  EXPECT_TRUE(MessageOf([&] { ValidityCheck(z.get(), nullptr, 0, 7); })
                  .contains(QStringLiteral("Ungültige Listennstanz")));
  EXPECT_TRUE(MessageOf([&] { ValidityCheck(nullptr, &infos, 0, 7); })
                  .contains(QStringLiteral("Ungültige Zeitstudieninstanz")));
  const QString auswahl = MessageOf([&] { ValidityCheck(z.get(), &infos, 2, 7); });
  EXPECT_TRUE(auswahl.contains(QStringLiteral("Ungültige Arbeitsplatzauswahl (2)")));
  EXPECT_TRUE(auswahl.contains(QStringLiteral("ValidityCheck")));
  z->SetAktAPlatz(nullptr);
  EXPECT_TRUE(MessageOf([&] { ValidityCheck(z.get(), &infos, 0, 7); })
                  .contains(QStringLiteral("Ungültige Arbeitsplatzinstanz")));
}

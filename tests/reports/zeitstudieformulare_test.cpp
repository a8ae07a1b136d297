// The time-study report with the study's forms: the form documents go into the report's
// container and take the running page numbers, so cover sheet, forms and results run on.
#include <gtest/gtest.h>

#include <string>

#include "evaluation/evaluationaccess.h"
#include "formularsupport.h"
#include "printing/printingcontainer.h"
#include "reports/reportchoices.h"
#include "reports/templatepages.h"
#include "reports/versioninfos.h"
#include "reports/zeitstudieprinting.h"

namespace {

using formularsupport::FormFixture;
using formularsupport::MakeStudy;

// Fixture that adds a lookup of one loaded version info by its owner's name and version number.
struct ZSReportForms : FormFixture {
  // Linear search over all loaded infos; it returns nullptr when none matches, which the test
  // turns into an assertion failure.
  static tVersionInfo* InfoOf(tVersionInfos& infos, const char* type, uint16_t no) {
    for (tVersionInfo* i : infos.All())
      if (i->GetVersion()->Owner->Name == QString::fromUtf8(type) && i->GetVersion()->VersionNo == no) return i;
    return nullptr;
  }
};

TEST_F(ZSReportForms, CoverFormsOfThreePagesAndResultsNumberOneTwoToFourFive) {
  // Ten points, four rows a page: the layout "Punkte" takes 3 pages.
  auto z = MakeStudy({{3, 100}, {1, 200}, {2, 300}, {3, 400}, {1, 500}, {2, 600}, {3, 700}, {1, 800}, {2, 900},
                      {3, 1000}},
                     3);
  ASSERT_NE(z->GetFreiesDeckblatt(), nullptr);
  tVersionInfos infos;
  infos.Load(QStringLiteral("S"), formularsupport::kStudie, {kFormularKindPrinting});
  tVersionInfo* punkte = InfoOf(infos, "Deckblatt", 1);
  ASSERT_NE(punkte, nullptr);
  // Selecting this info is what lets the report build a form document; the second test shows
  // creation throwing when no infos are given.
  punkte->Selected = true;
  int checks = 0;
  tReportChoices choices;
  choices.CBoxDeckblatt = true;
  choices.CBoxFormular = true;
  choices.CBoxErgebnisse = true;
  choices.VersionInfos = &infos;
  // Counts each call and accepts every field, so the test can see that the form engine used this
  // hook.
  choices.CheckFormField = [&](tFieldPath*, tDataFieldAttributes*, QString&, QString&) {
    ++checks;
    return true;
  };
  tPrintingContainer container;
  // Creating the report inserts the form document into the container first, so once the report
  // itself is inserted the form sits at index 0 and the report at 1.
  container.Insert(MakePrinting<tZeitstudiePrinting>(0, &container, &choices, z.get()));
  ASSERT_EQ(container.GetCount(), 2);
  tPrinting* formular = container.GetPrinting(0);
  auto* bericht = dynamic_cast<tZeitstudiePrinting*>(container.GetPrinting(1));
  ASSERT_NE(bericht, nullptr);
  EXPECT_EQ(formular->Pages.Items(), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(formular->Title, z->GetDateiname());
  // The report keeps page 1 for the cover and page 5 for the results, around the form's three
  // pages 2 to 4.
  EXPECT_EQ(bericht->Pages.Items(), (std::vector<int32_t>{1, 5}));
  EXPECT_NE(dynamic_cast<TPageDeckblatt*>(bericht->PageObjects->FindPage(1)), nullptr);
  EXPECT_NE(dynamic_cast<TPageErgebnisse*>(bericht->PageObjects->FindPage(5)), nullptr);
  EXPECT_EQ(container.GetPageCount(), 5);
  for (int32_t p = 1; p <= 5; ++p) EXPECT_EQ(container.IndexOfPage(p), p >= 2 && p <= 4 ? 0 : 1) << p;
  // The main window's check of form fields reaches the form engine.
  formular->WritePage(2);
  EXPECT_GT(checks, 0);
}

TEST_F(ZSReportForms, FormsWithoutSelectionsAreRefusedAsTheFormsSaySo) {
  auto z = MakeStudy({{1, 100}}, 1);
  tReportChoices choices;
  choices.CBoxFormular = true;
  tPrintingContainer container;
  try {
    // CBoxFormular is on but VersionInfos is left unset, so creation must throw; ADD_FAILURE runs
    // only when it returns.
    MakePrinting<tZeitstudiePrinting>(0, &container, &choices, z.get());
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Versionslistenobjektinstanz."))) << e.Message().toStdString();
  }
}

}  // namespace

// The preview's paper box for the program's own printouts: a study form and the blank data-entry
// sheet, printed on a paper chosen in the page set-up, offscreen.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "frame/dialogscript.h"
#include "printing/printing.h"
#include "printing/printingcontainer.h"
#include "printing/ui/dlgpreview.h"
#include "printing/ui/dlgprint.h"
#include "reports/erfassbogenprnzl.h"
#include "reports/formularsupport.h"
#include "reports/taluformularprinting.h"
#include "reports/ui/dlgerfassbogen.h"
#include "reports/versioninfos.h"
#include "samplestudies.h"
#include "study/freiesdeckblatt.h"
#include "study/tastatur.h"

using namespace formularsupport;

namespace {

const QString kPaperBox = QStringLiteral(
    "Das Papierformat stimmt nicht mit den aktuellen Druckereinstellungen überein. Dies kann zu Problemen bei "
    "der Druckaufbereitung führen.");

struct PaperWarning : FormFixture {
  void TearDown() override {
    SetPrintingPreviewDocumentHook(nullptr);
    FormFixture::TearDown();
  }
};

// The papers of the page set-up: only the layouts' own A4 gives no box.
const struct {
  const char* name;
  QPageSize::PageSizeId paper;
  bool box;
} kPapers[] = {{"Letter", QPageSize::Letter, true},
               {"A5", QPageSize::A5, true},
               {"A3", QPageSize::A3, true},
               {"A4", QPageSize::A4, false}};

TEST_F(PaperWarning, AStudyFormOnAnotherChosenPaperShowsTheBox) {
  auto studie = samplestudies::KleineStudie();
  auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
  for (const auto& c : kPapers) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(printer->SetPageSizeId(c.paper));
    ASSERT_TRUE(printer->PaperChosen());
    tVersionInfos infos;
    infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
    ASSERT_FALSE(infos.All().empty());
    infos.All().front()->Selected = true;
    tPrintingContainer container;
    InsertFormularPrintings(&container, studie.get(), deckblatt.get(), &infos, {}, true, 1, {});
    ASSERT_GE(container.GetCount(), 1);
    EXPECT_EQ(container.GetPrinting(0)->GetPaperSize(), 2);  // made for A4
    testsupport::presenter().clear();
    {
      tDlgPreviewEx preview(&container);
    }
    EXPECT_EQ(testsupport::presenter().texts(), c.box ? QStringList{kPaperBox} : QStringList{});
  }
}

// "Drucken > Erfassungsbogen" (the recorder's 3 x 10 sheet) through its dialog and the real
// preview.
TEST_F(PaperWarning, TheBlankDataEntrySheetOnAnotherChosenPaperShowsTheBox) {
  InstallPrintingDialogs();
  auto studie = samplestudies::KleineStudie();
  tTastatur layout;
  for (const auto& c : kPapers) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(printer->SetPageSizeId(c.paper));
    testsupport::presenter().clear();
    QString previewed;
    // The preview opens inside the print button's click: a script of its own closes it.
    DialogScript sheetDialog({[](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("BtnPrint"))->click(); }});
    DialogScript previewDialog({[&](QDialog* preview) {
                                 auto* dlg = qobject_cast<tDlgPreviewEx*>(preview);
                                 ASSERT_NE(dlg, nullptr);
                                 tPrinting* sheet = dlg->Container->GetPrinting(0);
                                 if (dynamic_cast<tErfassbogenPrnZL3x10*>(sheet)) previewed = QStringLiteral("ZL3x10");
                                 preview->reject();
                               }},
                               QStringLiteral("DlgPreviewEx"));
    ExecuteDruckenErfassbogen(studie.get(), &layout, QStringLiteral("/daten/BEISPIEL.NVO"));
    EXPECT_EQ(previewed, QStringLiteral("ZL3x10"));
    EXPECT_EQ(testsupport::presenter().texts(), c.box ? QStringList{kPaperBox} : QStringList{});
  }
}

}  // namespace

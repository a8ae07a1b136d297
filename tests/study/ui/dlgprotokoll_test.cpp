// The change-protocol viewer, driven offscreen through its controls.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "study/aplatzliste.h"
#include "study/protokollstudie.h"
#include "study/ui/dlgprotokoll.h"
#include "study/studysupport.h"

namespace {

// The study as the viewer sees it, over a work-place list.
class FakeStudie : public tProtokollStudie {
 public:
  // FakeStudie holds only a reference to the list, so the list must outlive it; the fixture
  // declares liste before studie, so liste is built first and destroyed last.
  explicit FakeStudie(tAPlatzListe& l) : liste(l) {}
  // Builds the 1-based selection view that the other overrides share: every work place in list
  // order, or, with nurMitDaten, only those with sections. In the fixture places 1 and 3 have a
  // measurement point and place 2 has none, so Auswahl(true) is {1, 3}.
  std::vector<tAPlatz*> Auswahl(bool nurMitDaten) {
    std::vector<tAPlatz*> v;
    for (int i = 1; i <= liste.Count(); ++i)
      if (!nurMitDaten || liste.GetAPlatz(i)->HasAblaufabschnitte()) v.push_back(liste.GetAPlatz(i));
    return v;
  }
  void FillAPlatzListe(QStringList& lines, bool nurMitDaten) override {
    for (tAPlatz* a : Auswahl(nurMitDaten))
      lines << GetLanguageText(1023) + QString::number(a->GetNr()) + QStringLiteral(": ") + a->GetName();
  }
  // n counts from 1 within the filtered view; an index outside 1..size returns false and leaves
  // akt unchanged.
  bool SelectAPlatzIndex(int n, bool nurMitDaten) override {
    const auto v = Auswahl(nurMitDaten);
    if (n < 1 || n > static_cast<int>(v.size())) return false;
    akt = v[static_cast<size_t>(n - 1)];
    return true;
  }
  // Gives the position of akt among the places with sections, counting from 1, or 0 when akt is
  // null or has no sections, as place 2 has none.
  int GetAktAPlatzDatenIndex() override {
    const auto v = Auswahl(true);
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == akt) return static_cast<int>(i + 1);
    return 0;
  }
  tAPlatz* GetAktAPlatz() override { return akt; }

  tAPlatzListe& liste;
  tAPlatz* akt = nullptr;
};

class DlgProtokoll : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    for (uint16_t nr : {1, 2, 3}) {
      // Place 2 gets no measurement point, so it is left out of the data-only view and gets no
      // tab.
      tTaluAPlatz* a = liste.AddAPlatz(nr, &texte, 0, 0, QStringLiteral("Platz %1").arg(nr), &gw, &protokoll, &lg);
      if (nr != 2) a->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 50, 100, 1.0f, 1.0f, 0), 0);
    }
    // Adds a single protocol entry for place 3 and sets two of its bytes. eintrag keeps a raw
    // pointer after ownership moves into protokoll, so the expected row can be built from its
    // GetZeile text.
    auto p = std::make_unique<tProtokollItem>(3, 50, 3);
    p->SetByte(0, 90);
    p->SetByte(1, 100);
    eintrag = p.get();
    protokoll.Add(std::move(p));
    // Place 3 starts as the current place, so the dialog should open on its tab, the second one.
    studie.akt = liste.FindAPlatz(3);
  }

  studysupport::TestAccess access;
  tGrundwerte gw;
  tLGEinstellung lg;
  tAblauftextListe texte{20, 20};
  tTaluProtokollListe protokoll;
  tAPlatzListe liste;
  FakeStudie studie{liste};
  tProtokollItem* eintrag = nullptr;
};

TEST_F(DlgProtokoll, TabsRowsAndTabChange) {
  TDlgProtokoll dlg(&studie);
  EXPECT_EQ(dlg.windowTitle(), GetLanguageText(2034));
  EXPECT_EQ(dlg.Header->text(), GetLanguageText(2033));
  EXPECT_EQ(dlg.BtnOK->text(), GetLanguageText(289));
  EXPECT_EQ(dlg.BtnHilfe->text(), GetLanguageText(44));
  // The dialog's minimum size is its initial size minus 120 by 90.
  EXPECT_EQ(dlg.minimumSize(), dlg.size() - QSize(120, 90));

  // One tab per work place holding sections; the current one selected.
  ASSERT_EQ(dlg.TabSet->count(), 2);
  EXPECT_EQ(dlg.TabSet->tabText(0), GetLanguageText(1023) + QStringLiteral("1: Platz 1"));
  EXPECT_EQ(dlg.TabSet->tabText(1), GetLanguageText(1023) + QStringLiteral("3: Platz 3"));
  // Index 1 because place 3 comes second among the places with sections.
  EXPECT_EQ(dlg.TabSet->currentIndex(), 1);
  const QStringList rows = dlg.GetZeilen();
  ASSERT_EQ(rows.size(), 1);
  // Each row is a running number padded to four characters, then two spaces, then the entry text.
  EXPECT_EQ(rows[0], QStringLiteral("   1  ") + eintrag->GetZeile());
  EXPECT_EQ(dlg.ListBox->model()->rowCount(), 1);
  EXPECT_EQ(dlg.ListBox->model()->index(0, 0).data().toString(), rows[0]);

  // A tab change makes that work place current and shows its list.
  dlg.TabSet->setCurrentIndex(0);
  EXPECT_EQ(studie.akt, liste.FindAPlatz(1));
  ASSERT_EQ(dlg.GetZeilen().size(), 1);
  // Place 1 has no protocol entry of its own. Its single expected row is number 1 followed by
  // texts 1345 and 1346, joined by a space.
  EXPECT_EQ(dlg.GetZeilen()[0], QStringLiteral("   1  ") + GetLanguageText(1345) + u' ' + GetLanguageText(1346));

  dlg.show();
  QTest::mouseClick(dlg.BtnOK, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Accepting the dialog leaves its rows in place.
  EXPECT_TRUE(dlg.GetZeilen().size() == 1);
}

TEST_F(DlgProtokoll, HelpSaysItCannotBeShown) {
  testsupport::presenter().clear();
  TDlgProtokoll dlg(&studie);
  // The test presenter records the message instead of showing it. Clearing it before and after
  // keeps messages from other tests out of the comparison.
  QTest::mouseClick(dlg.BtnHilfe, Qt::LeftButton);
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Zu diesem Programm gibt es keine Hilfedatei (Hilfethema 23500).")});
  testsupport::presenter().clear();
}

TEST_F(DlgProtokoll, CurrentWorkPlaceWithoutSections) {
  // Place 2 has no sections and so no tab. The dialog falls back to the first tab and, through the
  // study, makes place 1 current.
  studie.akt = liste.FindAPlatz(2);
  TDlgProtokoll dlg(&studie);
  EXPECT_EQ(dlg.TabSet->currentIndex(), 0);
  EXPECT_EQ(studie.akt, liste.FindAPlatz(1));
}

}  // namespace

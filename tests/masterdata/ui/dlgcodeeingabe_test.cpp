// The code entry of new records, driven offscreen through its controls.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/testsupport.h"
#include "dataengine/ui/entryfields.h"
#include "frame/dialogscript.h"
#include "masterdata/kalksupport.h"
#include "masterdata/ui/dlgcodeeingabe.h"

using namespace kalktest;

namespace {

// The master-data UI is installed after the base setup. TearDown empties the code-entry factory
// before the base teardown, so no factory stays installed for later tests.
class CodeEingabe : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    InstallMasterdataUi();
  }
  void TearDown() override {
    SetCodeEingabeFactory({});
    KalkFixture::TearDown();
  }
};

// A step that checks the code shown, types a new one and presses a button.
DialogScript::Step Enter(QStringList* shown, const QString& code, const char* button) {
  // Returns a script step. It records the text the field showed before overwriting it, then clicks
  // the button found by its object name. ASSERT_TRUE here only leaves the lambda.
  return [=](QDialog* d) {
    auto* field = d->findChild<TBreloxSimpleField*>(QStringLiteral("CodeField"));
    ASSERT_TRUE(field);
    *shown << field->text();
    // The dialog opens with the cursor after the last character of the code it shows.
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    field->setText(code);
    QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  };
}

}  // namespace

TEST_F(CodeEingabe, TheDialogShowsItsControls) {
  TDlgCodeEingabe dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Neuer Datensatz"));
  EXPECT_EQ(dlg.size(), QSize(417, 93));
  EXPECT_EQ(dlg.Label->text(), QStringLiteral("Code / Schlüssel  des neuen Datensatzes"));
  EXPECT_EQ(dlg.CodeField->maxLength(), 255);
  EXPECT_FALSE(dlg.CodeField->ShowError());
  EXPECT_EQ(dlg.BtnOk->text(), QStringLiteral("&Ok"));
  EXPECT_TRUE(dlg.BtnOk->isDefault());
  EXPECT_EQ(dlg.BtnAbbruch->text(), QStringLiteral("Abbruch"));
  dlg.SetCode(QStringLiteral("AB"));
  // SetCode moves the cursor behind the code it sets: two characters give position 2.
  EXPECT_EQ(dlg.CodeField->cursorPosition(), 2);
}

TEST_F(CodeEingabe, NoAsksAgainYesTakesTheDuplicateAbbruchGivesNothing) {
  auto db = OpenDb();
  auto r = MakeStreamable<tParent>();
  r->SetCode(QStringLiteral("X"));
  // A record with code X exists, so entering X again triggers the duplicate question.
  db->InsertObject(r.get(), true);
  const QString question = QStringLiteral(
      "Ein Datensatz mit dem Code \"X\" ist bereits vorhanden.\rSoll trotzdem ein neuer Datensatz erzeugt werden?");
  {
    // No: the dialog comes again showing "X"; "Y" is new.
    QStringList shown;
    // The queued answer is used by the duplicate question, after which the dialog is shown again
    // with the rejected X.
    testsupport::presenter().enqueue(7);
    DialogScript script({Enter(&shown, QStringLiteral("X"), "BtnOk"), Enter(&shown, QStringLiteral("Y"), "BtnOk")});
    auto o = db->CreateNewObject(true);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetCode(), QStringLiteral("Y"));
    // The first showing is empty and the second shows X, so the script ran once per dialog.
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("X")}));
    // The question was asked only once; Y needs no question because it is new.
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{question});
    EXPECT_TRUE(script.Done());
    // No dialog came up beyond the scripted steps.
    EXPECT_EQ(script.Overrun(), 0);
  }
  {
    // Yes: the record with the duplicate code.
    QStringList shown;
    testsupport::presenter().clear();
    testsupport::presenter().enqueue(6);
    DialogScript script({Enter(&shown, QStringLiteral("X"), "BtnOk")});
    auto o = db->CreateNewObject(true);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetCode(), QStringLiteral("X"));
    EXPECT_EQ(script.Overrun(), 0);
  }
  {
    // "Abbruch".
    QStringList shown;
    testsupport::presenter().clear();
    DialogScript script({Enter(&shown, QStringLiteral("Z"), "BtnAbbruch")});
    // Abbruch yields no object and asks no question, whatever code was typed.
    EXPECT_FALSE(db->CreateNewObject(true));
    EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
    EXPECT_EQ(script.Overrun(), 0);
  }
}

// The field-path information dialogs, the prompt-text dialog and the input-query list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "base/fields/fieldtestsupport.h"
#include "common/testsupport.h"
#include "dataengine/forms/inputqueryinfos.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/ui/dataengineui.h"
#include "dataengine/ui/dlgfieldpathinfo.h"
#include "dataengine/ui/dlgfieldpathinfoex.h"
#include "dataengine/ui/dlgtextobjects.h"
#include "formtestsupport.h"

using namespace fieldtest;
using namespace formtest;
using platform::tRect;

namespace {

// Rejects a modal dialog left open. It belongs to the test that started it: the test's end
// stops it (see ModalSafetyEnds), so it never reaches a dialog of a later test.
QTimer& ModalSafety() {
  // The timer is made once, on first use, with the application as its parent, and is single-shot.
  // On timeout it rejects the active modal widget, but only if that widget is a QDialog; otherwise
  // it does nothing.
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    return t;
  }();
  return *timer;
}
// Its destructor stops the shared timer. As the first member of each fixture it is destroyed last,
// so a 30-second deadline started by one test cannot fire during the next.
struct ModalSafetyEnds {
  ~ModalSafetyEnds() { ModalSafety().stop(); }
};

struct PathDialogs : ::testing::Test {
  ModalSafetyEnds safetyEnds;
  Registry registry;
  Dictionary dictionary;
  // Each test starts with the shared presenter cleared, so queued answers and recorded texts from
  // an earlier test do not count here.
  PathDialogs() { testsupport::presenter().clear(); }
};

// Holds one flattened tree item: its column-0 text, the integer stored under Qt::UserRole
// (compared as the image index), and its depth counted from 0 at the top level.
struct Node {
  QString text;
  int image;
  int depth;
};

// Walks the tree depth-first with each parent before its children, so a chain of three items reads
// root, child, grandchild. It also expects every item that has children to be expanded, so each
// dialog must show its path fully opened. The walk is a std::function because the lambda calls
// itself.
std::vector<Node> Nodes(QTreeWidget* tree) {
  std::vector<Node> r;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    r.push_back({item->text(0), item->data(0, Qt::UserRole).toInt(), depth});
    EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << item->text(0).toStdString();
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return r;
}

// Builds a two-element path from Auftrag: field 4, which the dialogs show as the list
// "Positionen", with the given index, then field 2 of Position with index -1.
std::unique_ptr<tFieldPath> ListPath(int32_t index) {
  auto p = MakeStreamable<tFieldPath>(kAuftrag);
  p->AddField(Fid(kAuftrag, 4), true, true, index);
  p->AddField(Fid(kPosition, 2), false, true, -1);
  return p;
}

// Runs f once the modal dialog shows; a safety timer rejects whatever is left.
void WhenModal(std::function<void(QWidget*)> f) {
  // With a 0 delay, f runs on the next event-loop pass, which is inside the modal loop the caller
  // opens right after this call. If no modal widget is active by then, f is skipped.
  QTimer::singleShot(0, [f] {
    if (QWidget* w = QApplication::activeModalWidget()) f(w);
  });
  // start() restarts the one shared timer, so only the latest 30-second deadline counts. Anything
  // f leaves open is rejected when it expires.
  ModalSafety().start(30000);
}

}  // namespace

// Two path elements give three nodes in one chain: the root class, the sub-object Kunde, and the
// end field Name at depth 2. Only the end field gets image 4, which also becomes the dialog's
// field image and tooltip type.
TEST_F(PathDialogs, TreeOfASubObjectPath) {
  auto path = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 1)});
  tDlgFieldPathInfoEx dlg(path.get(), false);
  std::vector<Node> nodes = Nodes(dlg.TViewPath);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].text, QStringLiteral("Auftrag"));
  EXPECT_EQ(nodes[1].text, QStringLiteral("Kunde"));
  EXPECT_EQ(nodes[2].text, QStringLiteral("Name"));
  EXPECT_EQ(nodes[0].image, 0);
  EXPECT_EQ(nodes[1].image, 0);
  EXPECT_EQ(nodes[2].image, 4);
  EXPECT_EQ(nodes[2].depth, 2);
  EXPECT_EQ(dlg.TViewPath->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 8);
  EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("Auftrag.Kunde.Name"));
  EXPECT_EQ(dlg.FieldImageIndex(), 4);
  EXPECT_EQ(dlg.ImageField->toolTip(), QStringLiteral("Datenfeldtyp: ") + GetDataTypeGroupName(dtShortString));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Informationen Datenfeldpfad"));
}

// The extended display appends "(class)" to the root and "(class/field)" to each element. A second
// trigger brings back the plain captions. Neither toggle changes the path text or the field image.
TEST_F(PathDialogs, ListIndexAndTheExtendedDisplay) {
  auto path = ListPath(3);
  tDlgFieldPathInfoEx dlg(path.get(), false);
  std::vector<Node> nodes = Nodes(dlg.TViewPath);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1].text, QStringLiteral("Positionen [3]"));
  EXPECT_EQ(nodes[1].image, 1);
  EXPECT_EQ(dlg.FieldImageIndex(), 5);  // a value field behind the path's list
  const QString pathText = dlg.EditPath->text();

  dlg.ActionExtended->trigger();
  nodes = Nodes(dlg.TViewPath);
  EXPECT_EQ(nodes[0].text, QStringLiteral("Auftrag  (%1)").arg(kAuftrag));
  EXPECT_EQ(nodes[1].text, QStringLiteral("Positionen [3]  (%1/4)").arg(kAuftrag));
  EXPECT_EQ(nodes[2].text, QStringLiteral("Menge  (%1/2)").arg(kPosition));
  dlg.ActionExtended->trigger();
  EXPECT_EQ(Nodes(dlg.TViewPath)[1].text, QStringLiteral("Positionen [3]"));
  EXPECT_EQ(dlg.EditPath->text(), pathText);
  EXPECT_EQ(dlg.FieldImageIndex(), 5);
}

// When an element cannot be resolved (field 1 of Position here, reached through Kunde), the
// invalid node is added beside the last valid node, at depth 1 rather than 2. The path edit then
// shows only the invalid marker.
TEST_F(PathDialogs, InvalidElementGivesASiblingNode) {
  auto path = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kPosition, 1)});
  tDlgFieldPathInfoEx dlg(path.get(), false);
  std::vector<Node> nodes = Nodes(dlg.TViewPath);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[1].text, QStringLiteral("Kunde"));
  EXPECT_EQ(nodes[2].text, QStringLiteral("- ungültig -"));
  EXPECT_EQ(nodes[2].image, 4);
  EXPECT_EQ(nodes[2].depth, 1);  // beside Kunde, under the root
  EXPECT_EQ(dlg.FieldImageIndex(), 4);
  EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("- ungültig -"));
  // Invalid at the first element: a second top-level node.
  auto first = Path(kAuftrag, {Fid(kAuftrag, 99)});
  // With no valid element at all, the invalid node sits beside the root as a second top-level
  // item.
  tDlgFieldPathInfoEx dlg2(first.get(), false);
  EXPECT_EQ(dlg2.TViewPath->topLevelItemCount(), 2);
}

// The function returns true when the dialog's "BtnClose" button is clicked and false when the
// dialog is rejected. If the button cannot be found, nothing is clicked and the safety timer
// rejects the dialog after 30 s, which fails the first expectation.
TEST_F(PathDialogs, ShowFieldPathInfoExAnswersTheCloseButton) {
  auto path = Path(kAuftrag, {Fid(kAuftrag, 1)});
  WhenModal([](QWidget* w) {
    if (auto* b = w->findChild<QPushButton*>(QStringLiteral("BtnClose"))) b->click();
  });
  EXPECT_TRUE(ShowFieldPathInfoEx(path.get(), false));
  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(ShowFieldPathInfoEx(path.get(), false));
}

TEST_F(PathDialogs, ExtendedInformation) {
  // With no path, the first tab "Allgemein" is current, every edit is empty, every check box is
  // unchecked and disabled, and both list views have their headers hidden.
  tDlgFieldPathInfo empty(nullptr);
  EXPECT_EQ(empty.PageCtrl->currentIndex(), 0);
  EXPECT_EQ(empty.PageCtrl->tabText(0), QStringLiteral("Allgemein"));
  for (QLineEdit* e : empty.findChildren<QLineEdit*>()) EXPECT_TRUE(e->text().isEmpty());
  for (QCheckBox* c : empty.findChildren<QCheckBox*>()) {
    EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(c->isEnabled());
  }
  EXPECT_EQ(empty.LViewListFields->topLevelItemCount(), 0);
  EXPECT_TRUE(empty.LViewListFields->isHeaderHidden());
  EXPECT_TRUE(empty.LViewParentFields->isHeaderHidden());

  auto path = ListPath(3);
  // The same list path as above: EditCount reads "2" for its two elements. The list view gets one
  // row naming the list and its index 3, and its header becomes visible once it has rows.
  tDlgFieldPathInfo dlg(path.get());
  EXPECT_EQ(dlg.EditCount->text(), QStringLiteral("2"));
  EXPECT_EQ(dlg.EditPath->text(), QStringLiteral("Auftrag.Positionen.Menge"));
  EXPECT_EQ(dlg.EditFirstClassID->text(), QString::number(kAuftrag));
  EXPECT_EQ(dlg.EditFirstClassInfo->text(), QStringLiteral("Auftrag"));
  EXPECT_TRUE(dlg.CBoxClassFieldOk->isChecked());
  EXPECT_EQ(dlg.EditClassField->text(), QStringLiteral("Menge"));
  EXPECT_EQ(dlg.EditClassFieldDataTyp->text(), GetDataTypeName(dtExtended));
  EXPECT_TRUE(dlg.CBoxInList->isChecked());
  EXPECT_TRUE(dlg.CBoxInListFixOnly->isChecked());
  EXPECT_EQ(dlg.EditListFieldCount->text(), QStringLiteral("1"));
  ASSERT_EQ(dlg.LViewListFields->topLevelItemCount(), 1);
  EXPECT_EQ(dlg.LViewListFields->topLevelItem(0)->text(0), QStringLiteral("Positionen"));
  EXPECT_EQ(dlg.LViewListFields->topLevelItem(0)->text(1), QStringLiteral("3"));
  EXPECT_FALSE(dlg.LViewListFields->isHeaderHidden());
}

// ---- The prompt dialog and the input-query list ---------------------------------------------

namespace {

// The base constructor takes only the field, so Answer is assigned in the body. GetDescription
// returns the stored text.
class tTestQuery : public tInputQueryInfo {
 public:
  tTestQuery(tExtFormularObject* field, QString description, QString answer)
      : tInputQueryInfo(field), Description(std::move(description)) {
    Answer = std::move(answer);
  }
  void GetDescription(QString& text) const override { text = Description; }
  QString Description;
};

// A query list over the given fields (description "Frage <n>", answer "A<n>", the first
// without description).
class tTestQueries : public tInputQueryInfos {
 public:
  explicit tTestQueries(std::vector<tExtFormularObject*> fields) : Fields(std::move(fields)) {}
  std::vector<tExtFormularObject*> Fields;

 protected:
  // Inserts one query per field in the vector's order. Field i gets answer "A<i>". The list's own
  // ordering then decides positions, as QueryListOrderAndLookups shows.
  void Fill() override {
    for (size_t i = 0; i < Fields.size(); ++i)
      Insert(std::make_unique<tTestQuery>(
          Fields[i], i == 0 ? QString() : QStringLiteral("Frage %1").arg(i), QStringLiteral("A%1").arg(i)));
  }
};

// The two objects share one printing version. first has top 10 and second top 30, so first sorts
// ahead of second.
struct PromptDialog : ::testing::Test {
  ModalSafetyEnds safetyEnds;
  tPrintingVersion version;
  tTestObject first{&version, tRect{0, 10, 50, 20}};
  tTestObject second{&version, tRect{0, 30, 50, 40}};
  PromptDialog() { testsupport::presenter().clear(); }
};

}  // namespace

// An empty description is labelled "Eingabeaufforderung (keine Beschreibung)". The label sits at
// (4,4), its edit 4 pixels below the label with width 316, and the next label below that edit.
TEST_F(PromptDialog, LabelsEditsAndOnlyChangedAnswersWrittenBack) {
  auto infos = tInputQueryInfos::Create<tTestQueries>(std::vector<tExtFormularObject*>{&first, &second});
  tDlgTextObjects dlg(infos.get());
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QList<QLabel*> labels = dlg.ScrollBox->widget()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("Eingabeaufforderung (keine Beschreibung)"));
  EXPECT_EQ(labels[0]->pos(), QPoint(4, 4));
  EXPECT_EQ(labels[1]->text(), QStringLiteral("Frage 1"));
  ASSERT_EQ(dlg.Edits.size(), 2u);
  EXPECT_EQ(dlg.Edits[0]->pos(), QPoint(4, 4 + labels[0]->height() + 4));
  EXPECT_EQ(dlg.Edits[0]->width(), 316);
  EXPECT_EQ(dlg.Edits[0]->text(), QStringLiteral("A0"));
  EXPECT_GT(labels[1]->y(), dlg.Edits[0]->y());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Eingabeaufforderung"));

  // Enter in the first edit moves on and inserts nothing.
  dlg.Edits[0]->setFocus();
  // Return moves focus to the next edit instead of being inserted as text, so Edits[0] still reads
  // "A0".
  QTest::keyClick(dlg.Edits[0], Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg.Edits[1]);
  EXPECT_EQ(dlg.Edits[0]->text(), QStringLiteral("A0"));

  // The first edit is set by program (not a user change), the second typed into.
  dlg.Edits[0]->setText(QStringLiteral("gesetzt"));
  QTest::keyClick(dlg.Edits[1], Qt::Key_End);
  QTest::keyClicks(dlg.Edits[1], QStringLiteral("x"));
  dlg.close();
  EXPECT_EQ(infos->GetInfo(0)->Answer, QStringLiteral("A0"));
  EXPECT_EQ(infos->GetInfo(1)->Answer, QStringLiteral("A1x"));

  // A null info list is refused in the constructor with this message.
  EXPECT_EQ(MessageOf([] { tDlgTextObjects d(nullptr); }),
            QStringLiteral("Ungültige Infoliste (tDlgTextObjects.Create)."));
}

// samePlace has the same rect as first but is inserted later, and it sorts first. left and second
// share top 30, so the left of -5 puts left ahead of second at left 0.
TEST_F(PromptDialog, QueryListOrderAndLookups) {
  tTestObject samePlace{&version, tRect{0, 10, 50, 20}};
  tTestObject left{&version, tRect{-5, 30, 0, 40}};
  auto infos = tInputQueryInfos::Create<tTestQueries>(
      std::vector<tExtFormularObject*>{&second, &first, &samePlace, &left});
  ASSERT_EQ(infos->Count(), 4);
  // At one position the later query comes first; then by Top, then Left.
  EXPECT_EQ(infos->GetInfo(0)->Field, &samePlace);
  EXPECT_EQ(infos->GetInfo(1)->Field, &first);
  EXPECT_EQ(infos->GetInfo(2)->Field, &left);
  EXPECT_EQ(infos->GetInfo(3)->Field, &second);
  // Indexes outside 0..Count()-1, here -1 and 4, give null rather than failing.
  EXPECT_EQ(infos->GetInfo(-1), nullptr);
  EXPECT_EQ(infos->GetInfo(4), nullptr);
  EXPECT_EQ(infos->Find(&first)->Answer, QStringLiteral("A1"));
  EXPECT_EQ(infos->Find(nullptr), nullptr);
  QString text = QStringLiteral("alt");
  tTestObject none{&version, {}};
  // For a field with no query, GetText clears the text instead of leaving "alt". For left, which
  // is element 3 of the vector, it gives "A3".
  infos->GetText(&none, text);
  EXPECT_TRUE(text.isEmpty());
  infos->GetText(&left, text);
  EXPECT_EQ(text, QStringLiteral("A3"));
  // The abstract base.
  tInputQueryInfo plain(&first);
  // The base class has no description of its own; calling GetDescription raises this message.
  EXPECT_EQ(MessageOf([&] { plain.GetDescription(text); }),
            QStringLiteral("Aufruf der abstrakten Methode tInputQueryInfo.GetDescription"));
}

TEST_F(PromptDialog, ExecuteShowsTheDialogOnlyWithQueries) {
  int shown = 0;
  // The installed callback stands in for the dialog. Execute does not call it for an empty list,
  // as the count of 0 after none->Execute() shows.
  SetInputQueryDialog([&](tInputQueryInfos& infos) {
    ++shown;
    infos.GetInfo(0)->Answer = QStringLiteral("neu");
  });
  auto none = tInputQueryInfos::Create<tTestQueries>(std::vector<tExtFormularObject*>{});
  none->Execute();
  EXPECT_EQ(shown, 0);
  auto one = tInputQueryInfos::Create<tTestQueries>(std::vector<tExtFormularObject*>{&first});
  one->Execute();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(one->GetInfo(0)->Answer, QStringLiteral("neu"));

  // A failure is shown, and the answers stay.
  SetInputQueryDialog([](tInputQueryInfos&) { throw Exception(QStringLiteral("kaputt")); });
  // One mrOk is queued so the error message box has an answer ready. The thrown message is joined
  // to the fixed text with "\r".
  testsupport::presenter().enqueue(platform::mrOk);
  one->Execute();
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts()[0],
            QStringLiteral("Fehler beim Anzeigen des Dialogs (Eingabeaufforderung).\rkaputt"));
  EXPECT_EQ(one->GetInfo(0)->Answer, QStringLiteral("neu"));

  // The installed dialog, closed at once, keeps the answers.
  InstallDataengineUi();
  // The installed dialog is closed without any edit, so the answer "neu" stays. The hook is reset
  // to nullptr at the end so later tests do not see it.
  WhenModal([](QWidget* w) { w->close(); });
  one->Execute();
  EXPECT_EQ(one->GetInfo(0)->Answer, QStringLiteral("neu"));
  SetInputQueryDialog(nullptr);
}

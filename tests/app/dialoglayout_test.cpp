// Every dialog built so far, opened offscreen with the German texts: no label, check box,
// radio button or button may show its text cut off (wider than the widget leaves room for).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QFileSystemModel>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "appsupport.h"
#include "base/lang/languagetexts.h"
#include "base/ui/languageprojecteditor.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/rights.h"
#include "frame/ui/dlgabout.h"
#include "frame/ui/dlglogin.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/ui/dlgpathsettings.h"
#include "frame/ui/dlgrunning.h"
#include "frame/ui/dlguseroverview.h"
#include "frame/userlist.h"
#include "platform/ui/messageform.h"
#include "printing/ui/dlgprint.h"

namespace {

// The room a widget leaves for its text, and the text's width in the widget's font.
QStringList cutTexts(QWidget& dlg) {
  // One message per widget whose widest text line needs more pixels than the widget leaves;
  // labels, buttons and one-column trees are checked in turn.
  QStringList cut;
  // Hidden widgets and empty texts are skipped; mnemonic ampersands are removed before measuring
  // and a text of several lines counts by its widest line, so "&Ja\nAbbrechen" is measured as the
  // wider of "Ja" and "Abbrechen".
  auto check = [&](QWidget* w, const QString& text, int room) {
    if (text.isEmpty() || !w->isVisible()) return;
    const QFontMetrics fm(w->font());
    int widest = 0;
    for (const QString& line : QString(text).remove(u'&').split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    if (widest > room)
      cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(w->metaObject()->className(), text).arg(widest).arg(room);
  };
  for (QLabel* l : dlg.findChildren<QLabel*>()) {
    // Wrapping and rich-text labels are skipped because their text is not laid out as plain lines
    // split only at line breaks.
    if (l->wordWrap() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) continue;
    // The room is the contents width less the margin on both sides, and less the indent only when
    // it is positive, so a negative indent subtracts nothing.
    check(l, l->text(), l->contentsRect().width() - 2 * l->margin() - l->indent() * (l->indent() > 0));
  }
  for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>()) {
    // Tool buttons are not measured at all.
    if (qobject_cast<QToolButton*>(b)) continue;
    int room = b->width();
    QStyle* st = b->style();
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
      const bool box = qobject_cast<QCheckBox*>(b);
      // A check box or radio button loses its indicator's width plus the spacing between indicator
      // and label.
      room -= st->pixelMetric(box ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
              st->pixelMetric(box ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    } else {
      // A push button loses its button margin and its frame width on both sides, and, when it
      // shows an icon, the icon's width plus a 4-pixel gap.
      room -= 2 * st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2 + 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
      if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
    }
    check(b, b->text(), room);
  }
  // Lists of one column (the rights tree): every row's text beside its indentation and box.
  for (QTreeWidget* t : dlg.findChildren<QTreeWidget*>()) {
    if (t->columnCount() != 1 || !t->isVisible()) continue;
    const int room = t->viewport()->width();
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
      const QRect r = t->visualItemRect(*it);
      // Items with an empty rectangle, such as rows under a collapsed parent, have no visible text
      // to measure.
      if (r.isEmpty()) continue;
      // The row needs its left edge (its indentation), its text width, 24 pixels for a check box
      // when checkable, and 6 pixels of slack; for example left 40 and text 150 on a checkable row
      // need 220 against the viewport width.
      const int needed = r.left() + QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)) +
                         ((*it)->flags() & Qt::ItemIsUserCheckable ? 24 : 0) + 6;
      if (needed > room)
        cut << QStringLiteral("QTreeWidget item \"%1\": %2 > %3").arg((*it)->text(0)).arg(needed).arg(room);
    }
  }
  return cut;
}

class DialogLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeUnitsOnce();
    // The German language file supplies the texts that are measured; the bin folder under the
    // temporary folder gives the path settings a program folder.
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    QDir().mkpath(bin);
  }
  // The language file is closed after each test so the next SetUp can open it again.
  void TearDown() override { CloseLanguageFile(); }
  // Shows the dialog at the size it opens with and collects what is cut off.
  void Expect(const char* name, QDialog& dlg) {
    dlg.show();
    // Processing events lets layouts settle, so widths are read at the size the dialog really
    // opens with.
    QApplication::processEvents();
    const QStringList cut = cutTexts(dlg);
    // All cut texts of one dialog are reported together, one per line, under the dialog's name.
    EXPECT_TRUE(cut.isEmpty()) << name << ":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
    dlg.hide();
  }
  QTemporaryDir tmp;
  QString bin;
};

}  // namespace

TEST_F(DialogLayout, NoTextOfAnyDialogIsCutOff) {
  {
    platform::MessageRequest r;
    r.kind = platform::MessageKind::Information;
    r.title = QStringLiteral("Bestätigen");
    r.text = QStringLiteral("Sollen die Änderungen gespeichert werden?");
    r.checkBoxText = QStringLiteral("Diese Meldung nicht mehr anzeigen");
    platform::MessageForm f(r);
    Expect("MessageForm", f);
  }
  {
    platform::InfoNoLongerForm f;
    Expect("InfoNoLongerForm", f);
  }
  {
    tDlgAbout d;
    Expect("tDlgAbout", d);
  }
  {
    TDlgLogin d;
    Expect("TDlgLogin", d);
  }
  {
    tDlgMultiOpen32 d;
    Expect("tDlgMultiOpen32", d);
  }
  {
    TDlgUserOverview d;
    Expect("TDlgUserOverview", d);
  }
  {
    TDlgUserChangePassword d;
    Expect("TDlgUserChangePassword", d);
  }
  {
    TDlgSuperVisorVerify d;
    Expect("TDlgSuperVisorVerify", d);
  }
  {
    TUserList users;
    TRights rights;
    rights.CreateAllRights();
    tDlgUserRightsEx d(true, &rights, 1 | 2 | 32 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192 | 16384 | 32768 | 65536);
    Expect("tDlgUserRightsEx", d);
  }
  {
    TPathSettingList list(bin, kViewerProductNo);
    list.AddDefaultSetting();
    list.SelectSetting(QStringLiteral("Grundeinstellungen"));
    tDlgPathSettings d(list, QStringLiteral("Grundeinstellungen"));
    Expect("tDlgPathSettings", d);
    // A folder of ordinary length shows whole in its field.
    d.show();
    for (const auto& row : d.Rows()) {
      // Each folder field must show this path whole with at least 10 pixels to spare.
      row.Directory->setText(QStringLiteral("/home/anwender/TALU/Daten/Zeitstudien/2024/"));
      EXPECT_GE(row.Directory->width() - 10, row.Directory->fontMetrics().horizontalAdvance(row.Directory->text()));
    }
    d.hide();
    // The folder chooser opens at the folder of the field, not at the root.
    TNormPath* path = list.GetPath(AllPathKinds().front());
    const QString folder = tmp.path() + QStringLiteral("/prog/Daten/Studien");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is stored with a trailing slash, as path settings keep it.
    path->Directory = folder + u'/';
    TfrmPathDlg p(path);
    Expect("TfrmPathDlg", p);
    auto* tree = p.findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    // The chooser must select the folder of the field and expand its parent so the selection is
    // visible.
    EXPECT_EQ(model->filePath(tree->currentIndex()), folder);
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
  }
  {
    TDlgRunning d;
    Expect("TDlgRunning", d);
  }
  {
    TDlgPrint d;
    Expect("TDlgPrint", d);
  }
  {
    tDlgSelectLanguages d(tLanguageSet{});
    Expect("tDlgSelectLanguages", d);
  }
}

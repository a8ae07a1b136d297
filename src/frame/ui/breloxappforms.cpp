/*
 * Hooks the frame's user interface into the base layer. InstallFrameUi registers the font
 * adjuster, the source of the active window and the two progress-dialog factories. adjustFormFont
 * gives a form the main window's font and carries it over to child controls that set a font of
 * their own. It then refits combo-box text, tree columns and toolbars to the new font. The
 * header-style helpers fill a combo box with styles 0 and 1 stored as item data, and read or
 * select a style by that data.
 */
#include "frame/ui/breloxappforms.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "frame/grepbase.h"
#include "frame/ui/progressadapters.h"

void tBreloxApp::SetMainForm(QWidget* form) {
  MainForm = form;
  MainFormGuard = form;
}

namespace {

void adjustFormFont(tBreloxApp& app, QWidget* form, const QFont* designFont) {
  QWidget* MainForm = app.GetMainForm();
  // Nothing is adjusted until a main form has been set with SetMainForm.
  if (!form || !MainForm) return;
  // The design font is taken before the form's own font is replaced below, and it defaults to that
  // own font.
  const QFont design = designFont ? *designFont : form->font();
  const QFont mainFont = MainForm->font();
  // Only other forms take over the main window's font and tooltip setting; the main window keeps
  // its own.
  if (form != MainForm) {
    form->setFont(mainFont);
    form->setAttribute(Qt::WA_AlwaysShowToolTips, MainForm->testAttribute(Qt::WA_AlwaysShowToolTips));
  }
  for (QWidget* w : form->findChildren<QWidget*>()) {
    // A control with a font of its own takes the main window's value for every property
    // that it shares with the design font; the others keep their own.
    if (w->testAttribute(Qt::WA_SetFont)) {
      // With design 8 pt regular, main 9 pt regular and a control at 12 pt bold, the control keeps
      // 12 pt and bold and only takes the main family when its family matched the design family.
      QFont f = w->font();
      if (f.family() == design.family()) f.setFamily(mainFont.family());
      // A main font sized in pixels has no point size, which is -1, so the size is then left
      // alone.
      if (f.pointSizeF() == design.pointSizeF() && mainFont.pointSizeF() > 0) f.setPointSizeF(mainFont.pointSizeF());
      if (f.bold() == design.bold()) f.setBold(mainFont.bold());
      if (f.italic() == design.italic()) f.setItalic(mainFont.italic());
      w->setFont(f);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // The cursor is set to 0 so the start of the text stays in view after the font change.
      if (QLineEdit* edit = combo->lineEdit()) edit->setCursorPosition(0);
    } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
      for (int c = 0; tree->model() && c < tree->model()->columnCount(); ++c)
        if (tree->header()->sectionResizeMode(c) == QHeaderView::ResizeToContents) tree->resizeColumnToContents(c);
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
      bar->adjustSize();
    }
  }
}

}  // namespace

void InstallFrameUi() {
  SetFormFontAdjuster(adjustFormFont);
  SetActiveFormSource([]() -> QObject* { return QApplication::activeWindow(); });
  SetCompileProgressFactory(CreateCompileProgressDialog);
  SetDefaultGrepProgressFactory(CreateGrepProgressDialog);
}

void FillHeaderStyle(QComboBox* comboBox) {
  if (!comboBox) throw EDevException(QStringLiteral("Ungültige Aufklapplisteninstanz."), QStringLiteral("FillHeaderStyle"));
  // The items carry styles 0 and 1 as their data, which GetHeaderStyle reads back.
  for (int style = 0; style <= 1; ++style) comboBox->addItem(GetHeaderStyleName(style), style);
}

int GetHeaderStyle(QComboBox* comboBox) {
  // The exception is also raised when no item is selected.
  if (!comboBox || comboBox->currentIndex() < 0)
    throw EDevException(QStringLiteral("Ungültige Aufklapplisteninstanz."), QStringLiteral("GetHeaderStyle"));
  return comboBox->currentData().toInt();
}

void SetHeaderStyle(QComboBox* comboBox, int style) {
  if (!comboBox) throw EDevException(QStringLiteral("Ungültige Aufklapplisteninstanz."), QStringLiteral("SetHeaderStyle"));
  // findData returns -1 for a style that is not in the list, which clears the selection.
  comboBox->setCurrentIndex(comboBox->findData(style));
}

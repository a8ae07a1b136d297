/*
 * Builds a scrollable dialog with one label and one line edit per input-query entry, each edit
 * prefilled from the entry's Answer. The constructor lays out the fixed widgets and then runs
 * BuildEntries once, which records the edits in Edits and tags each one with its entry's index.
 * When the dialog closes, done calls StoreAnswers, which copies each user-modified text back
 * through that index. The event filter turns Return or Enter in an edit into a move to the next
 * field, and resizeEvent stretches everything by the growth over the 342×173 base size.
 */
#include "dataengine/ui/dlgtextobjects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include "base/stream/exceptions.h"
#include "base/ui/formini.h"
#include "dataengine/forms/inputqueryinfos.h"
#include "platform/messagepresenter.h"

tDlgTextObjects::tDlgTextObjects(tInputQueryInfos* infos, QWidget* parent)
    : QDialog(parent), Infos(infos) {
  // Checked before anything is built, because BuildEntries dereferences Infos for every row.
  if (!infos) throw Exception(QStringLiteral("Ungültige Infoliste (tDlgTextObjects.Create)."));
  setObjectName(QStringLiteral("tDlgTextObjects"));
  setWindowTitle(QStringLiteral("Eingabeaufforderung"));
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPointSize(8);
  setFont(f);
  resize(342, 173);
  setMinimumSize(342, 173);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setGeometry(5, 5, 330, 132);
  ScrollBox->setWidgetResizable(false);
  BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setGeometry(259, 146, 75, 25);
  BtnClose->setAutoDefault(false);
  connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
  FormIni = new TFormIni(this);
  BuildEntries();
}

void tDlgTextObjects::BuildEntries() {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ScrollContent"));
  // y is the top of the next row: it grows by the label height plus 4, then by the edit height
  // plus 8. With a 13-px label and a 20-px edit, the first edit sits at 21 and the next row starts
  // at 49.
  int y = 4;
  for (int i = 0; i < Infos->Count(); ++i) {
    tInputQueryInfo* info = Infos->GetInfo(i);
    // Null entries get no row, so Edits can be shorter than the list; the tag keeps the list
    // index.
    if (!info) continue;
    QString text;
    info->GetDescription(text);
    if (text.isEmpty()) text = QStringLiteral("Eingabeaufforderung (keine Beschreibung)");
    auto* label = new QLabel(text, content);
    label->adjustSize();
    label->move(4, y);
    y += label->height() + 4;
    auto* edit = new QLineEdit(info->Answer, content);
    edit->setGeometry(4, y, 316, edit->sizeHint().height());
    // StoreAnswers finds the entry through this index rather than through the edit's position in
    // Edits.
    edit->setProperty("Tag", i);
    edit->installEventFilter(this);
    Edits.push_back(edit);
    y += edit->height() + 8;
  }
  // widgetResizable is false, so the content keeps this size and the scroll area scrolls once the
  // rows are taller than its view.
  content->resize(320, y + 4);
  ScrollBox->setWidget(content);
}

bool tDlgTextObjects::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // The key never reaches the edit; the focus moves on once it has been handled.
      QTimer::singleShot(0, this, [this] { focusNextChild(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void tDlgTextObjects::StoreAnswers() {
  // Only the first call writes answers; a repeated done leaves them as first stored.
  if (stored_) return;
  stored_ = true;
  for (QLineEdit* e : Edits) {
    // Unmodified edits leave the entry's Answer as it is.
    if (!e->isModified()) continue;
    if (tInputQueryInfo* info = Infos->GetInfo(e->property("Tag").toInt())) info->Answer = e->text();
  }
}

void tDlgTextObjects::done(int r) {
  StoreAnswers();
  QDialog::done(r);
}

void tDlgTextObjects::showEvent(QShowEvent* e) {
  platform::adjustForm(this);
  QDialog::showEvent(e);
}

void tDlgTextObjects::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // dw and dh are the growth over the constructor's 342×173. At 400×200 the scroll box becomes
  // 388×159 and the button moves to (317, 173).
  const int dw = width() - 342, dh = height() - 173;
  ScrollBox->setGeometry(5, 5, 330 + dw, 132 + dh);
  BtnClose->move(259 + dw, 146 + dh);
  if (QWidget* content = ScrollBox->widget()) {
    // The content and the edits widen with the scroll box, while the content height stays as
    // BuildEntries set it.
    content->resize(320 + dw, content->height());
    for (QLineEdit* edit : Edits) edit->resize(316 + dw, edit->height());
  }
}

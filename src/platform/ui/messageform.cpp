#include "platform/ui/messageform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace platform {

namespace {

QHash<QString, int>& buttonWidths() {
  static QHash<QString, int> widths;
  return widths;
}

int mulDiv(int a, int b, int c) { return c == 0 ? 0 : static_cast<int>((int64_t(a) * b + c / 2) / c); }

QStyle::StandardPixmap iconOf(MessageKind kind, bool* has) {
  *has = true;
  switch (kind) {
    case MessageKind::Error: return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information: return QStyle::SP_MessageBoxInformation;
    case MessageKind::Warning:
    case MessageKind::QuestionWarning: return QStyle::SP_MessageBoxWarning;
    case MessageKind::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageKind::Custom: break;
  }
  *has = false;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

int MeasuredButtonWidth(const QString& name) { return buttonWidths().value(name, 0); }

QString DisplayText(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(u'\r', u'\n');
  return out;
}

QString BreakLongWords(const QString& text, const QFontMetrics& metrics, int width) {
  if (width <= 0) return text;
  QString out;
  out.reserve(text.size() + 8);
  for (int i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      out += text[i++];
      continue;
    }
    int end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    QString word = text.mid(i, end - i);
    i = end;
    while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
      // The longest head that fits (at least one letter), found by halving.
      int low = 1, high = static_cast<int>(word.size()) - 1;
      while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(word.left(mid)) <= width) low = mid;
        else high = mid - 1;
      }
      int cut = low;
      for (int k = low; k > low / 2; --k) {
        if (word[k - 1] == u'/' || word[k - 1] == u'\\') {
          cut = k;
          break;
        }
      }
      if (cut > 1 && word[cut].isLowSurrogate()) --cut;  // never inside a letter
      out += word.left(cut) + u'\n';
      word = word.mid(cut);
    }
    out += word;
  }
  return out;
}

MessageForm::MessageForm(const MessageRequest& r, QWidget* parent) : QDialog(parent) {
  helpContext_ = r.helpContext;
  setWindowTitle(r.title);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Measurements use the system's message-box font.
  const QFont messageFont = QApplication::font("QMessageBox");
  setFont(messageFont);
  const QFontMetrics fm(messageFont);
  const int avgWidth =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int charHeight = fm.height();
  const int hMargin = mulDiv(8, avgWidth, 4), vMargin = mulDiv(8, charHeight, 8);
  const int hSpacing = mulDiv(10, avgWidth, 4), vSpacing = mulDiv(10, charHeight, 8);
  const int buttonHeight = mulDiv(14, charHeight, 8), buttonSpacing = mulDiv(4, avgWidth, 4);
  int buttonWidth = mulDiv(50, avgWidth, 4);

  // Controls show in the main window's font once the application adapts the form.
  adjustForm(this);

  for (const MessageButton& b : r.buttons) {
    const QString key = b.name.isEmpty() ? b.caption : b.name;
    if (!buttonWidths().contains(key))
      buttonWidths().insert(key, fm.horizontalAdvance(b.caption) + 8);
    buttonWidth = std::max(buttonWidth, buttonWidths().value(key));
  }

  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                         : QRect(0, 0, 800, 600);
  const QString text = BreakLongWords(DisplayText(r.text), fm, screen.width() / 2);
  const QRect textRect = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                         Qt::TextWordWrap | Qt::TextExpandTabs, text);
  bool hasIcon = false;
  const QStyle::StandardPixmap icon = iconOf(r.kind, &hasIcon);
  int iconTextWidth = textRect.width();
  int iconTextHeight = textRect.height();
  if (hasIcon) {
    iconTextWidth += 32 + hSpacing;
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  const int n = static_cast<int>(r.buttons.size());
  const int rowWidth = n * buttonWidth + std::max(0, n - 1) * buttonSpacing;
  const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * hMargin;
  const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
  setFixedSize(clientWidth, clientHeight);
  move(screen.center().x() - clientWidth / 2, screen.center().y() - clientHeight / 2);

  const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
  int textLeft = hMargin;
  if (hasIcon) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    image->setGeometry(rtl ? clientWidth - hMargin - 32 : hMargin, vMargin, 32, 32);
    textLeft += 32 + hSpacing;
  }
  auto* message = new QLabel(text, this);
  message->setObjectName(QStringLiteral("Message"));
  message->setWordWrap(true);
  message->setTextFormat(Qt::PlainText);
  message->setGeometry(rtl ? clientWidth - textLeft - textRect.width() : textLeft, vMargin,
                       textRect.width(), textRect.height());

  int x = (clientWidth - rowWidth) / 2;
  const int top = iconTextHeight + vMargin + vSpacing;
  for (const MessageButton& b : r.buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    button->setGeometry(x, top, buttonWidth, buttonHeight);
    button->setAutoDefault(false);
    x += buttonWidth + buttonSpacing;
    const int answer = b.answer;
    if (answer == mrNone) {
      // The help button: the help contexts are kept, but no help file can be shown.
      connect(button, &QPushButton::clicked, this, [this] {
        MessageRequest info;
        info.kind = MessageKind::Information;
        info.title = windowTitle();
        info.text = NoHelpFileText(helpContext_);
        info.buttons = {{QStringLiteral("OK"), mrOk, QStringLiteral("OK")}};
        messagePresenter().present(info);
      });
    } else {
      connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
    if (answer == r.defaultAnswer && !defaultButton_) {
      defaultButton_ = button;
      button->setDefault(true);
      button->setFocus();
    }
    if (answer == r.cancelAnswer && !cancelButton_) cancelButton_ = button;
  }
}

void MessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (cancelButton_) cancelButton_->click();
    else done(mrCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

void MessageForm::reject() { done(mrCancel); }

InfoNoLongerForm::InfoNoLongerForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgInfoNoLonger"));
  setWindowTitle(QStringLiteral("Hinweis"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(517, 186);
  LblText = new QLabel(this);
  LblText->setObjectName(QStringLiteral("LblText"));
  LblText->setGeometry(5, 5, 506, 96);
  LblText->setWordWrap(true);
  LblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  CBoxNoLonger = new QCheckBox(QStringLiteral("diesen Hinweis nicht mehr anzeigen"), this);
  CBoxNoLonger->setObjectName(QStringLiteral("CBoxNoLonger"));
  CBoxNoLonger->setGeometry(5, 115, 506, 20);
  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("BevelSep"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(5, 145, 507, 2);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setGeometry(221, 155, 75, 25);
  BtnOk->setDefault(true);
  connect(BtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  adjustForm(this);
}

}  // namespace platform

/*
 * Builds the message box from a request. It measures the system message font and derives margins
 * and button sizes in quarters of the average character width and eighths of the line height. It
 * breaks words that are too wide, decides whether the text needs a scroll area, then fixes the
 * size and places the icon, the text and one button per answer by hand. Caption widths are cached
 * by key for the whole run. The screen-area, placement and text helpers are also used by other
 * forms, and the hint form is a fixed-size layout of its own.
 */
#include "platform/ui/messageform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

namespace platform {

namespace {

// Keyed by button name, or by caption when the name is empty; the first measurement of a key is
// kept even if a later box uses another caption or font under that key.
QHash<QString, int>& buttonWidths() {
  static QHash<QString, int> widths;
  return widths;
}

// Rounds a*b/c to the nearest integer using a 64-bit intermediate; a zero divisor gives 0.
// Example: mulDiv(8, 7, 4) = (56 + 2) / 4 = 14.
int mulDiv(int a, int b, int c) { return c == 0 ? 0 : static_cast<int>((int64_t(a) * b + c / 2) / c); }

// *has ends false only for Custom, and the pixmap returned then is not used.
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

QRect AvailableScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QPoint PlaceInside(const QRect& box, const QRect& area) {
  // The frame and title bar the window system adds around the client area.
  const QRect inner = area.adjusted(kWindowFrameAllowance, kWindowFrameAllowance, -kWindowFrameAllowance,
                                    -kWindowFrameAllowance);
  // Example: area 0,0 800x600 gives an inner right edge of 759, so a 200-wide box at x 700 moves
  // to 760 - 200 = 560; a box wider than the inner area gets max(40, negative) = 40, which keeps
  // its left edge inside.
  const int x = std::max(inner.left(), std::min(box.left(), inner.right() + 1 - box.width()));
  const int y = std::max(inner.top(), std::min(box.top(), inner.bottom() + 1 - box.height()));
  return {x, y};
}

// Zero for a key that no MessageForm has measured yet.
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
  // Whitespace is copied through unchanged, and each maximal run of non-space characters counts as
  // one word.
  for (int i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      out += text[i++];
      continue;
    }
    int end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    QString word = text.mid(i, end - i);
    i = end;
    // Heads are cut off until the rest fits; a single character that is still too wide is kept as
    // it is, so the loop always ends.
    while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
      // The longest head that fits (at least one letter), found by halving.
      int low = 1, high = static_cast<int>(word.size()) - 1;
      while (low < high) {
        // Rounding mid up lets "low = mid" make progress: with low 1 and high 2 it tests 2 instead
        // of repeating 1.
        const int mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(word.left(mid)) <= width) low = mid;
        else high = mid - 1;
      }
      int cut = low;
      // Prefers to cut right after a slash or backslash in the second half of the head: with low
      // 10, k runs from 10 down to 6, so a separator at index 7 gives cut 8.
      for (int k = low; k > low / 2; --k) {
        if (word[k - 1] == u'/' || word[k - 1] == u'\\') {
          cut = k;
          break;
        }
      }
      // cut is at most size - 1, so word[cut] exists; stepping back one character keeps a
      // surrogate pair together.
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
  // Average character width over the 52 ASCII letters, truncated: an advance of 364 px gives 7.
  const int avgWidth =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  const int charHeight = fm.height();
  // With avgWidth 7 and charHeight 16: hMargin 14, vMargin 16, hSpacing 18, vSpacing 20,
  // buttonHeight 28, buttonSpacing 7, and buttonWidth starts at 88.
  const int hMargin = mulDiv(8, avgWidth, 4), vMargin = mulDiv(8, charHeight, 8);
  const int hSpacing = mulDiv(10, avgWidth, 4), vSpacing = mulDiv(10, charHeight, 8);
  const int buttonHeight = mulDiv(14, charHeight, 8), buttonSpacing = mulDiv(4, avgWidth, 4);
  int buttonWidth = mulDiv(50, avgWidth, 4);

  // Controls show in the main window's font once the application adapts the form.
  adjustForm(this);

  // Every button gets the same width: the largest of the minimum and all cached widths of this
  // box's keys, where a newly measured width is the caption's advance plus 8 px.
  for (const MessageButton& b : r.buttons) {
    const QString key = b.name.isEmpty() ? b.caption : b.name;
    if (!buttonWidths().contains(key))
      buttonWidths().insert(key, fm.horizontalAdvance(b.caption) + 8);
    buttonWidth = std::max(buttonWidth, buttonWidths().value(key));
  }

  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                         : QRect(0, 0, 800, 600);
  const QRect avail = AvailableScreenArea();
  // Breaking and wrapping both use half the full screen width, so the text column is never wider
  // than that.
  const QString text = BreakLongWords(DisplayText(r.text), fm, screen.width() / 2);
  const QRect textRect = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                         Qt::TextWordWrap | Qt::TextExpandTabs, text);
  bool hasIcon = false;
  const QStyle::StandardPixmap icon = iconOf(r.kind, &hasIcon);
  // A text taller than the screen leaves room for scrolls inside the box: the box with its
  // frame and title bar stays on the screen, its buttons below the text.
  const int textHeightLimit =
      std::max(3 * charHeight, avail.height() - 2 * kWindowFrameAllowance - buttonHeight - vSpacing - 2 * vMargin);
  // Example: an available height of 1000 with the values above gives a limit of 1000 - 80 - 28 -
  // 20 - 32 = 840; a taller text scrolls, and the floor of three lines keeps some room on very
  // small screens.
  const bool scrolls = textRect.height() > textHeightLimit;
  // The vertical bar is always on, so its width is added and the text keeps the width it was
  // measured at.
  const int scrollBarWidth = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 : 0;
  const int textBoxWidth = textRect.width() + scrollBarWidth;
  const int textBoxHeight = scrolls ? textHeightLimit : textRect.height();
  int iconTextWidth = textBoxWidth;
  int iconTextHeight = textBoxHeight;
  if (hasIcon) {
    iconTextWidth += 32 + hSpacing;
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  const int n = static_cast<int>(r.buttons.size());
  // Example: three buttons 88 px wide with 7 px spacing make 3*88 + 2*7 = 278; with no buttons the
  // row is 0.
  const int rowWidth = n * buttonWidth + std::max(0, n - 1) * buttonSpacing;
  const int clientWidth = std::max(iconTextWidth, rowWidth) + 2 * hMargin;
  const int clientHeight = iconTextHeight + buttonHeight + vSpacing + 2 * vMargin;
  setFixedSize(clientWidth, clientHeight);
  // The box is centred on the available area and then clamped inside it with the frame allowance.
  move(PlaceInside(QRect(avail.center().x() - clientWidth / 2, avail.center().y() - clientHeight / 2,
                         clientWidth, clientHeight),
                   avail));

  const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
  int textLeft = hMargin;
  if (hasIcon) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    // In right-to-left layout the icon moves to the right margin, and the text box below is
    // mirrored the same way.
    image->setGeometry(rtl ? clientWidth - hMargin - 32 : hMargin, vMargin, 32, 32);
    textLeft += 32 + hSpacing;
  }
  // Created without a parent: setWidget makes the scroll area its parent, or the else branch makes
  // the form its parent.
  auto* message = new QLabel(text);
  message->setObjectName(QStringLiteral("Message"));
  message->setWordWrap(true);
  message->setTextFormat(Qt::PlainText);
  const QRect textBox(rtl ? clientWidth - textLeft - textBoxWidth : textLeft, vMargin, textBoxWidth, textBoxHeight);
  if (scrolls) {
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("MessageScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setGeometry(textBox);
    // Fixed to the measured size so that the scroll area scrolls the whole text instead of
    // wrapping it again.
    message->setFixedSize(textRect.width(), textRect.height());
    area->setWidget(message);
  } else {
    message->setParent(this);
    message->setGeometry(textBox);
  }

  // The button row is centred in the client width and placed below the icon and text block.
  int x = (clientWidth - rowWidth) / 2;
  const int top = iconTextHeight + vMargin + vSpacing;
  for (const MessageButton& b : r.buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    button->setGeometry(x, top, buttonWidth, buttonHeight);
    // Auto-default is off so that Enter activates only the default button chosen below.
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
    // Only the first button with the default answer becomes the default and gets focus; the cancel
    // button follows the same first-wins rule.
    if (answer == r.defaultAnswer && !defaultButton_) {
      defaultButton_ = button;
      button->setDefault(true);
      button->setFocus();
    }
    if (answer == r.cancelAnswer && !cancelButton_) cancelButton_ = button;
  }
}

void MessageForm::keyPressEvent(QKeyEvent* event) {
  // Escape without modifiers goes through the cancel button, so its click handler gives the
  // answer; without a cancel button the answer is mrCancel. Escape with modifiers is passed on to
  // QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (cancelButton_) cancelButton_->click();
    else done(mrCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Replaces QDialog's Rejected result, so every reject path answers mrCancel.
void MessageForm::reject() { done(mrCancel); }

InfoNoLongerForm::InfoNoLongerForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgInfoNoLonger"));
  setWindowTitle(QStringLiteral("Hinweis"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(517, 186);
  // The text field scrolls a text longer than its four lines or so; the text keeps the width
  // beside the scroll bar, so it wraps the same with and without one.
  auto* textArea = new QScrollArea(this);
  textArea->setObjectName(QStringLiteral("TextScroll"));
  textArea->setFrameShape(QFrame::NoFrame);
  textArea->setGeometry(5, 5, 506, 96);
  textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A resizable widget lets the label's height follow its wrapped text while its width stays
  // fixed.
  textArea->setWidgetResizable(true);
  LblText = new QLabel;
  LblText->setObjectName(QStringLiteral("LblText"));
  LblText->setFixedWidth(506 - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2);
  LblText->setWordWrap(true);
  LblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  textArea->setWidget(LblText);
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

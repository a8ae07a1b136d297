/*
 * Checks the message boxes against two presenters: the scripted test presenter, which records each
 * MessageRequest and returns queued answers, and the real Qt dialogs, reached by setting the
 * presenter to null. Qt cases schedule their clicks and key presses through onModal before the
 * blocking call, so the action runs inside the dialog's own event loop. A shared single-shot timer
 * closes any dialog the action leaves open. The fixture clears the recorded requests before each
 * test and afterwards restores the scripted presenter, the termination source and the info window,
 * so one test's settings never reach the next.
 */
#include "base/ui/messageforms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "common/testsupport.h"
#include "platform/ui/dlginfoex.h"
#include "platform/ui/qtmessagepresenter.h"
#include "platform/ui/messageform.h"

using platform::MessageRequest;

namespace {

// Button captions in the order the request lists them, so a whole button row can be compared in
// one expectation.
QStringList captions(const MessageRequest& r) {
  QStringList out;
  for (const auto& b : r.buttons) out << b.caption;
  return out;
}

// Closes a modal dialog left open; stopped at the end of each test, so it never reaches a
// dialog of a later one.
QTimer& safety() {
  // Built once, on first use, and parented to qApp so it lives as long as the application;
  // single-shot, so it closes at most one dialog per start.
  static QTimer* timer = [] {
    auto* t = new QTimer(qApp);
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    return t;
  }();
  return *timer;
}

class MessagesTest : public ::testing::Test {
 protected:
  // Empties the scripted presenter's queue and its list of shown requests, so shown() indices in
  // each test count from 0.
  void SetUp() override { testsupport::presenter().clear(); }
  void TearDown() override {
    // Tests that switch to the Qt dialogs set the presenter to null; without this the later tests
    // would open real modal boxes.
    platform::setMessagePresenter(&testsupport::presenter());
    SetApplicationTerminatingSource({});
    CloseInfoWindow();
    safety().stop();
  }
};

// Runs `action` on the modal dialog once it is shown, with a safety timer that closes it.
void onModal(std::function<void(QWidget*)> action) {
  // A zero timeout fires only once the event loop runs again, which for a blocking call is inside
  // the dialog's exec, when activeModalWidget is already set; if no modal widget is active the
  // action is skipped and only the safety timer remains.
  QTimer::singleShot(0, [action] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) action(w);
  });
  // Thirty seconds, so a dialog the action fails to close still ends the blocking call instead of
  // hanging the run.
  safety().start(30000);
}

// The width of a word-wrapping label's text as it is drawn in the label's width.
int wrappedWidth(const QLabel* label) {
  // The bounding rect of wrapped text can be wider than the given width when a single word does
  // not fit, so comparing this with label->width() shows whether the text was broken into fitting
  // pieces.
  return label->fontMetrics()
      .boundingRect(QRect(0, 0, label->width(), 0), Qt::TextWordWrap | Qt::TextExpandTabs, label->text())
      .width();
}

}  // namespace

TEST_F(MessagesTest, BuiltInTitlesAndButtonsWithoutLanguageFile) {
  auto& p = testsupport::presenter();
  ShowError("e");
  ShowInfo("i");
  ShowWarning("w");
  ASSERT_EQ(p.shown().size(), 3u);
  EXPECT_EQ(p.shown()[0].title, "Fehler");
  EXPECT_EQ(p.shown()[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(captions(p.shown()[0]), QStringList({"OK"}));
  EXPECT_EQ(p.shown()[1].title, "Information");
  EXPECT_EQ(p.shown()[2].title, "Warnung");
  EXPECT_FALSE(p.shown()[0].systemBox);

  // 0x7FF sets the eleven lowest button bits, so every built-in button appears: eleven captions
  // and eleven answers below.
  const MessageRequest all = BuildMessageRequest("x", mtConfirmation, 0x7FF);
  EXPECT_EQ(all.title, QString::fromUtf8("Bestätigung"));
  EXPECT_EQ(captions(all), QStringList({"Ja", "Nein", "OK", "Abbruch", "Abbruch", "Wiederholen",
                                        "Ignorieren", "Alle", "Alle nein", "Alle ja", "Hilfe"}));
  QList<int> answers;
  for (const auto& b : all.buttons) answers << b.answer;
  // Answer codes in button order; Help carries 0, and the two Abbruch buttons carry 2 and 3.
  EXPECT_EQ(answers, QList<int>({6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0}));
  EXPECT_EQ(all.buttons[0].name, "Yes");
  EXPECT_EQ(all.buttons[10].name, "Help");
}

TEST_F(MessagesTest, DefaultAndCancelButtons) {
  struct Case {
    tMsgDlgButtons buttons;
    int def, cancel;
  } cases[] = {
      {MsgButton(mbOK), 1, 1},
      {MsgButton(mbYes) | MsgButton(mbNo), 6, 7},
      {MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel), 6, 2},
      {MsgButton(mbOK) | MsgButton(mbCancel), 1, 2},
      {MsgButton(mbRetry) | MsgButton(mbIgnore), 4, 1},
  };
  // Default is the first Yes or OK; the cancel answer is Cancel when present, else No, and 1 for a
  // set with neither, as for OK alone or Retry with Ignore.
  for (const Case& c : cases) {
    const MessageRequest r = BuildMessageRequest("x", mtWarning, c.buttons);
    EXPECT_EQ(r.defaultAnswer, c.def) << c.buttons;
    EXPECT_EQ(r.cancelAnswer, c.cancel) << c.buttons;
  }
}

TEST_F(MessagesTest, QuestionsReturnTheAnswers) {
  auto& p = testsupport::presenter();
  p.enqueue(platform::mrYes);
  EXPECT_TRUE(AskYesNo("?"));
  p.enqueue(platform::mrNo);
  EXPECT_FALSE(AskYesNo("?"));
  p.enqueue(platform::mrCancel);
  // A Cancel answer to a plain Yes/No question counts as No.
  EXPECT_FALSE(AskYesNo("?"));
  p.enqueue(platform::mrCancel);
  EXPECT_EQ(AskYesNoCancel("?"), 2);
  p.enqueue(platform::mrAll);
  EXPECT_EQ(AskYesNoCancelAll("?"), 8);
  p.enqueue(platform::mrYes);
  EXPECT_TRUE(AskWarningYesNo("?"));
  // Requests 0 to 2 are the AskYesNo calls; 3 and 4 show that the three-way and "all" questions
  // add Abbruch and Alle buttons.
  EXPECT_EQ(captions(p.shown()[3]), QStringList({"Ja", "Nein", "Abbruch"}));
  EXPECT_EQ(captions(p.shown()[4]), QStringList({"Ja", "Nein", "Abbruch", "Alle"}));
  EXPECT_EQ(p.shown()[5].title, "Warnung");
  EXPECT_EQ(p.shown()[5].kind, platform::MessageKind::Warning);
}

TEST_F(MessagesTest, TerminationFallsBackToThePlainBoxOnlyWhereThePartHasOne) {
  auto& p = testsupport::presenter();
  // While the program is terminating, ShowWarning and AskYesNoCancel switch to the plain system
  // box; AskYesNoCancelAll and AskWarningYesNo stay on the program's own box.
  SetApplicationTerminatingSource([] { return true; });
  ShowWarning("w");
  AskYesNoCancel("?");
  AskYesNoCancelAll("?");
  AskWarningYesNo("?");
  ASSERT_EQ(p.shown().size(), 4u);
  EXPECT_TRUE(p.shown()[0].systemBox);
  EXPECT_EQ(p.shown()[0].title, "Warnung");
  EXPECT_TRUE(p.shown()[1].systemBox);
  EXPECT_FALSE(p.shown()[2].systemBox);
  EXPECT_FALSE(p.shown()[3].systemBox);
}

TEST_F(MessagesTest, InfoNoLongerPresetsAndReturnsTheCheckBox) {
  auto& p = testsupport::presenter();
  bool dont = true;
  // The queued false is the check box state the scripted presenter hands back, which must
  // overwrite the preset true.
  p.enqueue(platform::mrOk, false);
  ShowInfoNoLonger("Hinweistext", dont);
  EXPECT_FALSE(dont);
  ASSERT_EQ(p.shown().size(), 1u);
  // The dialog opens with the check box as the caller's flag was passed in, here true would be
  // shown as true; the request records the value the call preset, false after inversion is what
  // the test asserts.
  EXPECT_TRUE(p.shown()[0].checkBoxChecked == false);
  EXPECT_EQ(p.shown()[0].checkBoxText, "diesen Hinweis nicht mehr anzeigen");
  EXPECT_EQ(p.shown()[0].title, "Hinweis");

  // The real dialog, driven through its check box.
  platform::setMessagePresenter(nullptr);
  dont = false;
  onModal([](QWidget* w) {
    auto* form = qobject_cast<platform::InfoNoLongerForm*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LblText->text(), "Hinweistext");
    EXPECT_FALSE(form->CBoxNoLonger->isChecked());
    // Clicks inside the check box near its left edge, toggling it before OK accepts the form.
    QTest::mouseClick(form->CBoxNoLonger, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
  });
  ShowInfoNoLonger("Hinweistext", dont);
  EXPECT_TRUE(dont);
}

TEST_F(MessagesTest, FormButtonsDefaultEscapeAndClose) {
  auto form = CreateMessageForm("Wirklich?", mtConfirmation,
                                MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel));
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Bestätigung"));
  auto* yes = form->findChild<QPushButton*>("Yes");
  auto* no = form->findChild<QPushButton*>("No");
  auto* cancel = form->findChild<QPushButton*>("Cancel");
  ASSERT_TRUE(yes && no && cancel);
  // Yes is the default button, so Return presses it; Cancel is the form's escape button.
  EXPECT_TRUE(yes->isDefault());
  EXPECT_EQ(form->cancelButton(), cancel);
  EXPECT_EQ(form->findChild<QLabel*>("Message")->text(), "Wirklich?");
  EXPECT_NE(form->findChild<QLabel*>("Image"), nullptr);
  // Buttons in one row, left to right, of equal width.
  EXPECT_EQ(yes->y(), no->y());
  EXPECT_LT(yes->x(), no->x());
  EXPECT_LT(no->x(), cancel->x());
  // Equal widths for the first and last button, so all buttons share one width.
  EXPECT_EQ(yes->width(), cancel->width());

  platform::setMessagePresenter(nullptr);
  onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(AskYesNoCancel("?"), 2);
  onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_FALSE(AskYesNo("?"));  // Escape presses No
  onModal([](QWidget* w) { w->close(); });
  // Closing the window returns 2 even for a Yes/No box, not the No answer that Escape gives.
  EXPECT_EQ(ShowMessageDialog("?", mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)), 2);
  onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  EXPECT_TRUE(AskYesNo("?"));  // Enter presses the default Yes
  onModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("All"), Qt::LeftButton); });
  EXPECT_EQ(AskYesNoCancelAll("?"), 8);
}

TEST_F(MessagesTest, LongMessagesWrapAtHalfTheScreen) {
  const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
  auto form = CreateMessageForm(QString("Wort ").repeated(200), mtError, MsgButton(mbOK));
  auto* label = form->findChild<QLabel*>("Message");
  EXPECT_LE(label->width(), half);
  // More than three text lines tall, so the 200 words wrapped instead of widening the label.
  EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
  // The form may exceed the label's half-screen limit by at most 232 pixels.
  EXPECT_LE(form->width(), half + 32 + 200);
  // A CR in a message breaks the line, as the messages of the program expect.
  auto twoLines = CreateMessageForm("Fehler beim Lesen der Einstellungen.\rGrund", mtError, MsgButton(mbOK));
  EXPECT_EQ(twoLines->findChild<QLabel*>("Message")->text(), "Fehler beim Lesen der Einstellungen.\nGrund");
  auto small = CreateMessageForm("kurz", mtCustom, MsgButton(mbOK));
  // A custom box shows no image and takes the application name as title.
  EXPECT_EQ(small->findChild<QLabel*>("Image"), nullptr);
  EXPECT_EQ(small->windowTitle(), QCoreApplication::applicationName());
}

// A path without blanks is broken into lines that fit (after a separator where one is near),
// so the box stays on the screen; no letter is lost or split.
TEST_F(MessagesTest, APathWithoutBlanksWrapsInsideTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QString deep = QStringLiteral("/home/anwender/") + QString(120, u'a') + u'/' + QString(150, u'b') +
                       QStringLiteral("/Daten/Studien/Werk-Nord/2024/");
  // Ninety ASCII letters followed by sixty emoji, each a surrogate pair, so a break placed by
  // counting UTF-16 units could fall between the halves of a pair.
  const QString emoji = QString(90, u'x') + QStringLiteral("\U0001F600").repeated(60);
  for (const QString& word : {deep, QString(400, u'x'), emoji}) {
    SCOPED_TRACE(word.left(20).toStdString());
    const QString text = QStringLiteral("Diese Verzeichnisse lassen sich nicht wiederherstellen:\rStudien: \"") + word + u'"';
    auto form = CreateMessageForm(text, mtWarning, MsgButton(mbOK));
    auto* label = form->findChild<QLabel*>("Message");
    EXPECT_LE(label->width(), screen.width() / 2);
    EXPECT_GE(form->x(), screen.x());
    EXPECT_LE(form->geometry().right(), screen.right());
    QString joined = label->text();
    joined.remove(u'\n');
    // Removing the inserted line breaks and the original CR yields the same text, so wrapping only
    // added breaks and dropped nothing.
    EXPECT_EQ(joined, QString(text).remove(u'\r'));
    // As the label wraps it (at blanks and the breaks), every line fits.
    EXPECT_LE(wrappedWidth(label), label->width());
    for (const QString& line : label->text().split(u'\n'))
      EXPECT_FALSE(!line.isEmpty() && line.back().isHighSurrogate()) << line.toStdString();
    if (word == deep) {
      // The deep path has long segments between slashes, so at least two breaks land right after a
      // separator.
      EXPECT_GE(label->text().count(QStringLiteral("/\n")), 2) << label->text().toStdString();  // after separators
    }
  }
  // The hint box with its fixed text field breaks it at the field's width.
  platform::setMessagePresenter(nullptr);
  int labelWidth = 0, widest = 0;
  onModal([&](QWidget* w) {
    auto* form = qobject_cast<platform::InfoNoLongerForm*>(w);
    ASSERT_NE(form, nullptr);
    labelWidth = form->LblText->width();
    widest = wrappedWidth(form->LblText);
    form->BtnOk->click();
  });
  bool dont = false;
  // The hint box goes through the Qt presenter and its fixed-width text label; the modal action
  // measures it before OK closes it.
  ShowInfoNoLonger(QStringLiteral("Studien: ") + deep, dont);
  EXPECT_GT(labelWidth, 0);
  EXPECT_LE(widest, labelWidth);
}

// Any box whose text is taller than the screen stays on the screen with its buttons, and its
// text scrolls inside it: the program's own box, the hint box with its check box, and the plain
// box used while the program ends.
TEST_F(MessagesTest, ALongListScrollsInsideABoxThatFitsTheScreen) {
  // Available geometry, without panels, is the area the boxes must stay within here.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QStringList lines;
  // 120 lines are far taller than the 800-pixel test screen.
  for (int i = 1; i <= 120; ++i) lines << QStringLiteral("Ordner %1: /home/anwender/Zeitstudien/Werk %1/").arg(i);
  const QString text = QStringLiteral("Diese Verzeichnisse lassen sich nicht wiederherstellen:\r") + lines.join(u'\r');
  struct Seen {
    QRect frame, scroll;
    std::vector<QRect> buttons;
    QString text;
    int scrollRange = 0;
  };
  auto look = [](QWidget* w, Seen& seen) {
    seen.frame = w->frameGeometry();
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->isVisible()) seen.buttons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
    if (auto* area = w->findChild<QScrollArea*>()) {
      seen.scroll = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
      // A positive maximum means the content is taller than the scroll area's view.
      seen.scrollRange = area->verticalScrollBar()->maximum();
      if (auto* label = qobject_cast<QLabel*>(area->widget())) {
        seen.text = label->text();
        // The label is as tall as its text: nothing of it is cut at the scroll area's end.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 0),
                                                               Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
        EXPECT_GE(label->height(), needed.height());
      }
    }
  };
  auto expectInside = [&](const Seen& seen) {
    EXPECT_TRUE(screen.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width()
                                             << "x" << seen.frame.height();
    EXPECT_FALSE(seen.buttons.empty());
    for (const QRect& b : seen.buttons) {
      EXPECT_TRUE(seen.frame.contains(b));
      // No button may lie over the scrolling text, so the buttons stay reachable.
      EXPECT_FALSE(b.intersects(seen.scroll));
    }
    EXPECT_GT(seen.scrollRange, 0);
    EXPECT_TRUE(seen.frame.contains(seen.scroll));
    QString joined = seen.text;
    // The scrolled label holds the full text with every CR turned into a line break.
    EXPECT_EQ(joined.remove(u'\n'), QString(text).remove(u'\r'));
  };
  platform::setMessagePresenter(nullptr);

  Seen form;
  onModal([&](QWidget* w) { look(w, form); w->close(); });
  ShowInfo(text);
  {
    SCOPED_TRACE("message box");
    expectInside(form);
  }
  // A short text needs no scrolling.
  auto small = CreateMessageForm(QStringLiteral("kurz"), mtInformation, MsgButton(mbOK));
  EXPECT_EQ(small->findChild<QScrollArea*>(), nullptr);

  Seen hint;
  onModal([&](QWidget* w) { look(w, hint); w->close(); });
  bool dont = false;
  ShowInfoNoLonger(text, dont);
  {
    SCOPED_TRACE("hint box");
    expectInside(hint);
  }

  Seen plain;
  // Makes ShowWarning use the plain system box, which must scroll the same way.
  SetApplicationTerminatingSource([] { return true; });
  onModal([&](QWidget* w) { look(w, plain); w->close(); });
  ShowWarning(text);
  {
    SCOPED_TRACE("plain box");
    expectInside(plain);
  }
}

TEST_F(MessagesTest, OneInformationWindowAtATime) {
  // Through the presenter: the scripted one records the window's texts.
  auto& p = testsupport::presenter();
  ShowInfoWindow("Sprachdatei wird geladen ...");
  EXPECT_TRUE(InfoWindowShown());
  EXPECT_EQ(p.infoWindowTitle(), "Information");
  ShowInfoWindow("zweiter Text");
  CloseInfoWindow();
  EXPECT_FALSE(InfoWindowShown());
  // With no window open, an update opens one, so its text is recorded as the third.
  UpdateInfoWindow("neu");  // opens one when none is open
  EXPECT_TRUE(InfoWindowShown());
  EXPECT_EQ(p.infoWindowTexts(), (QStringList{"Sprachdatei wird geladen ...", "zweiter Text", "neu"}));
  // The info window is not a modal box, so it adds nothing to the list of shown requests.
  EXPECT_TRUE(p.shown().empty()) << "the window is no modal box";

  // The Qt presenter shows one window and puts later texts into it.
  platform::setMessagePresenter(nullptr);
  ShowInfoWindow("Sprachdatei wird geladen ...");
  platform::tDlgInfoEx* w = platform::qtInfoWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(InfoWindowShown());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle(), "Information");
  ShowInfoWindow("zweiter Text");
  // A second ShowInfoWindow reuses the open window and only replaces its text.
  EXPECT_EQ(platform::qtInfoWindow(), w);
  EXPECT_EQ(w->LblInfo->text(), "zweiter Text");
  CloseInfoWindow();
  // Closing clears the pointer, so the following update has to create a new window.
  EXPECT_EQ(platform::qtInfoWindow(), nullptr);
  UpdateInfoWindow("neu");
  ASSERT_NE(platform::qtInfoWindow(), nullptr);
  EXPECT_EQ(platform::qtInfoWindow()->LblInfo->text(), "neu");
  CloseInfoWindow();
}

TEST_F(MessagesTest, InputQueryAsksThroughThePresenter) {
  auto& p = testsupport::presenter();
  QString value = "vorher";
  p.enqueueText("Werk 3");
  EXPECT_TRUE(InputQuery("Neue Einstellung", "Name:", value));
  EXPECT_EQ(value, "Werk 3");
  ASSERT_EQ(p.shown().size(), 1u);
  const MessageRequest& r = p.shown().front();
  EXPECT_TRUE(r.textInput);
  EXPECT_EQ(r.title, "Neue Einstellung");
  EXPECT_EQ(r.text, "Name:");
  // The input query has OK and Abbruch buttons and marks the request as a text input.
  EXPECT_EQ(captions(r), (QStringList{"OK", "Abbruch"}));
  // Cancel leaves the value as it was, whatever was typed.
  p.enqueueText("verworfen", platform::mrCancel);
  EXPECT_FALSE(InputQuery("Neue Einstellung", "Name:", value));
  EXPECT_EQ(value, "Werk 3");
  EXPECT_EQ(p.shown().back().inputText, "verworfen");
}

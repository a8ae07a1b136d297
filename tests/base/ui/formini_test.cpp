// Window positions: a form restores its size, place and state from the application's settings
// file and stores them when it closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "base/settings/breloxinifile.h"
#include "base/ui/formini.h"
#include "common/testsupport.h"
#include "platform/inifile.h"

namespace {

// Each test gets its own temporary folder for the settings file. The section is built from the
// primary screen size, because the form is expected to store its bounds under
// FORMINI_<width>_<height>.
class FormIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    iniPath = tmp.filePath(QStringLiteral("TALUViewer.INI"));
    // The factory reads iniPath when it is called, not when it is set. A test can therefore
    // redirect the settings file by changing iniPath before it shows a form.
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, iniPath); });
    testsupport::presenter().clear();
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    screen = s;
    section = QStringLiteral("FORMINI_%1_%2").arg(s.width()).arg(s.height());
  }
  // Cleared so that no later code calls the lambda that captured this fixture.
  void TearDown() override { SetAppIniFileFactory({}); }

  // Reads the stored value of one of the dialog's keys. -999 marks a key that was never written.
  int key(const char* name, int def = -999) {
    platform::TIniFile ini(iniPath);
    return ini.ReadInteger(section, QStringLiteral("QDialog_") + QString::fromLatin1(name), def);
  }
  // Shows a fresh form of the designed size and lets its first activation run.
  std::unique_ptr<QDialog> showForm(uint8_t what = TFormIni::Size | TFormIni::Location | TFormIni::State) {
    // Activating the window and processing events delivers its first activation, which is when the
    // stored bounds are applied.
    auto form = std::make_unique<QDialog>();
    form->resize(300, 200);
    fi = new TFormIni(form.get());
    fi->WhatToSave = what;
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    return form;
  }

  QTemporaryDir tmp;
  QString iniPath;
  QString section;
  QSize screen;
  TFormIni* fi = nullptr;  // of the form shown last
};

TEST_F(FormIniTest, FirstShowCentresThenCloseStoresAndNextShowRestores) {
  auto form = showForm();
  EXPECT_EQ(fi->SectionName(), section);
  EXPECT_EQ(form->size(), QSize(300, 200));
  // With nothing stored yet, the designed 300 x 200 form is centred on the primary screen.
  EXPECT_EQ(form->pos(), QPoint((screen.width() - 300) / 2, (screen.height() - 200) / 2));
  form->move(10, 20);
  form->resize(310, 210);
  QApplication::processEvents();
  form->close();
  EXPECT_EQ(key("Width"), 310);
  EXPECT_EQ(key("Height"), 210);
  EXPECT_EQ(key("Left"), 10);
  EXPECT_EQ(key("Top"), 20);
  // A normal window is stored as 2. The maximised test below expects 3.
  EXPECT_EQ(key("WindowState"), 2);
  form.reset();

  auto again = showForm();
  EXPECT_EQ(again->geometry().size(), QSize(310, 210));
  EXPECT_EQ(again->pos(), QPoint(10, 20));
  // The round trip shows no message to the user.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

// A form closed before its first activation must stay hidden when that activation arrives late.
TEST_F(FormIniTest, LateFirstActivationDoesNotShowAClosedFormAgain) {
  auto form = std::make_unique<QDialog>();
  form->resize(300, 200);
  fi = new TFormIni(form.get());
  form->show();
  form->close();  // closed before its first activation came
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form.get(), &activate);
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
}

// While the form is maximised, the stored width and left edge are those of the normal window (320
// and 40). Leaving the maximised state after a restore therefore brings back 320 x 220.
TEST_F(FormIniTest, MaximisedFormKeepsItsNormalBounds) {
  auto form = showForm();
  form->move(40, 50);
  form->resize(320, 220);
  QApplication::processEvents();
  form->showMaximized();
  QApplication::processEvents();
  form->close();
  EXPECT_EQ(key("WindowState"), 3);
  EXPECT_EQ(key("Width"), 320);
  EXPECT_EQ(key("Left"), 40);
  form.reset();

  auto again = showForm();
  EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
  again->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(again->size(), QSize(320, 220));
}

// Without Size in WhatToSave no width is written, so the key reads as -999. A reopened form keeps
// its designed 300 x 200 but still takes the stored place.
TEST_F(FormIniTest, LocationAndStateOnlyKeepTheDesignedSize) {
  auto form = showForm(TFormIni::Location | TFormIni::State);
  form->resize(500, 400);
  form->move(5, 6);
  QApplication::processEvents();
  form->hide();  // hiding saves too
  EXPECT_EQ(key("Width"), -999);
  EXPECT_EQ(key("Left"), 5);
  form.reset();
  auto again = showForm(TFormIni::Location | TFormIni::State);
  EXPECT_EQ(again->size(), QSize(300, 200));
  EXPECT_EQ(again->pos(), QPoint(5, 6));

  // Without State the state is stored as -1 (and the form counts as saved).
  fi->WhatToSave = TFormIni::Location;
  again->close();
  EXPECT_EQ(key("WindowState"), 0 - 1);
}

TEST_F(FormIniTest, WithoutApplicationNothingIsReadOrWritten) {
  // Without a factory the form neither reads nor creates the settings file.
  SetAppIniFileFactory({});
  auto form = showForm();
  form->move(33, 44);
  form->close();
  EXPECT_FALSE(QFile::exists(iniPath));
}

TEST_F(FormIniTest, FailuresAreReportedAndTheFormGoesOn) {
  // The folders in this path do not exist, so saving fails. The error reaches the presenter, and
  // closing still goes ahead.
  iniPath = tmp.filePath(QStringLiteral("fehlt/nicht/da.INI"));
  auto form = showForm();
  form->close();
  const QStringList texts = testsupport::presenter().texts();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.last().startsWith(
      QStringLiteral("Fehler beim Speichern der Einstellungen. Fensterposition konnte nicht gesichert werden.\n\r")))
      << texts.last().toStdString();
}

}  // namespace

// The information dialog, filled from an information record and shown offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "common/testsupport.h"
#include "frame/ui/dlgabout.h"

namespace {

// Builds the information record each test fills the dialog from; only Flags and Name2 change
// between tests. The tests read bit 0x10 as the system and engine lines and bit 0x01 as the
// program file's date after the version.
tAboutInfo info(uint8_t flags, const QString& name2 = QStringLiteral("Zeitaufnahme")) {
  tAboutInfo i;
  i.Name1 = QStringLiteral("TALU");
  i.Name2 = name2;
  i.Version = QStringLiteral("7.1");
  i.Implementation = QStringLiteral("Viewer");
  i.Flags = flags;
  return i;
}

// Flags 0x10 shows the system caption ten pixels under the info panel's bottom edge and the
// engines caption twenty pixels under that. Without the bit both stay hidden and the dialog is
// exactly 40 pixels lower. The name labels keep fixed pixel sizes of 35 and 21 whatever the flags.
TEST(DlgAbout, SystemLinesOnlyWithBit4AndFortyPixelsLowerWithout) {
  tDlgAbout with;
  with.Fill(info(0x10));
  tDlgAbout without;
  without.Fill(info(0));
  EXPECT_EQ(with.height() - without.height(), 40);
  EXPECT_TRUE(with.LblSystem->isVisibleTo(&with));
  EXPECT_FALSE(without.LblSystem->isVisibleTo(&without));
  EXPECT_FALSE(without.CapEngines->isVisibleTo(&without));
  EXPECT_EQ(with.CapSystem->y(), with.InfoPanel->geometry().bottom() + 1 + 10);
  EXPECT_EQ(with.CapEngines->y(), with.CapSystem->y() + 20);
  EXPECT_EQ(without.LblVersion->text(), QStringLiteral("7.1"));
  EXPECT_EQ(without.LblName1->text(), QStringLiteral("TALU"));
  EXPECT_EQ(without.LblImplementation->text(), QStringLiteral("Viewer"));
  EXPECT_EQ(without.LblName1->font().pixelSize(), 35);
  EXPECT_EQ(without.LblName2->font().pixelSize(), 21);
}

// Flag 0x01 appends " vom " and the modification date of the running test binary as dd.MM.yyyy. A
// path that does not exist yields the fixed text 30.12.1899, not an empty string.
TEST(DlgAbout, VersionWithTheProgramFileDate) {
  tDlgAbout dlg;
  dlg.Fill(info(0x01));
  const QString exe = QCoreApplication::applicationFilePath();
  const QString date = QFileInfo(exe).lastModified().date().toString(QStringLiteral("dd.MM.yyyy"));
  EXPECT_EQ(dlg.LblVersion->text(), QStringLiteral("7.1 vom ") + date);
  EXPECT_EQ(ProgramFileDateText(QStringLiteral("/gibt/es/nicht")), QStringLiteral("30.12.1899"));
}

// With an empty Name2 the systems line takes Name2's vertical position; with a name it sits lower.
TEST(DlgAbout, EmptyName2LetsTheSystemsLineMoveUp) {
  tDlgAbout dlg;
  dlg.Fill(info(0, QString()));
  EXPECT_EQ(dlg.LblSystems->y(), dlg.LblName2->y());
  tDlgAbout full;
  full.Fill(info(0));
  EXPECT_GT(full.LblSystems->y(), full.LblName2->y());
}

// What runs below the program: this system and the record-manager engines with their
// versions; nothing of Windows or its data-access components.
TEST(DlgAbout, NamesThisSystemAndTheEnginesVersionsAndNoWindows) {
  // Flags 0x11 turns on both the system lines and the file date. The expected engine text splits
  // PQlibVersion into major and rest: 150004 gives 150004 / 10000 = 15 and 150004 % 10000 = 4, so
  // "PostgreSQL-Client 15.4".
  tDlgAbout dlg;
  dlg.Fill(info(0x11));
  EXPECT_EQ(dlg.LblSystems->text(), QStringLiteral("für Linux"));
  EXPECT_EQ(dlg.CapSystem->text(), QStringLiteral("Betriebssystem"));
  EXPECT_EQ(dlg.LblSystem->toolTip(), QSysInfo::prettyProductName() + QStringLiteral(", Kernel ") +
                                          QSysInfo::kernelVersion());
  // The label without its last character must begin the tooltip. The label may shorten the full
  // name and kernel text only at its end.
  EXPECT_TRUE(dlg.LblSystem->toolTip().startsWith(dlg.LblSystem->text().chopped(1))) << dlg.LblSystem->text().toStdString();
  EXPECT_EQ(dlg.CapEngines->text(), QStringLiteral("Datenhaltung"));
  EXPECT_EQ(dlg.LblEngines->text(), QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion()) +
                                        QStringLiteral(", PostgreSQL-Client %1.%2").arg(PQlibVersion() / 10000).arg(PQlibVersion() % 10000));
  for (const QLabel* l : dlg.findChildren<QLabel*>()) {
    EXPECT_FALSE(l->text().contains(u"Windows")) << l->text().toStdString();
    EXPECT_FALSE(l->text().contains(u"MDAC")) << l->text().toStdString();
    EXPECT_FALSE(l->text().contains(u"unbekannt")) << l->text().toStdString();
  }
  // The program file's date in the German form, whatever the environment's locale.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^7\\.1 vom \\d\\d\\.\\d\\d\\.\\d{4}$")).match(dlg.LblVersion->text()).hasMatch())
      << dlg.LblVersion->text().toStdString();
}

TEST(DlgAbout, EveryLineShowsWholeOnAScreenOf1280By800) {
  // The size limits below are only meaningful on a 1280 by 800 screen, so the test stops here on
  // any other size.
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
  // 0x11 shows the system lines and 0x01 does not. Without them the dialog keeps its width of 400,
  // and the close button is centred to within one pixel in both cases.
  for (uint8_t flags : {uint8_t(0x11), uint8_t(0x01)}) {
    tDlgAbout dlg;
    dlg.Fill(info(flags));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(testsupport::cutTexts(&dlg), QStringList()) << int(flags);
    EXPECT_LE(dlg.width(), 1280);
    EXPECT_LE(dlg.height(), 800);
    EXPECT_NEAR(dlg.BtnClose->geometry().center().x(), dlg.width() / 2, 1);
    if (flags & 0x10) {
      EXPECT_EQ(dlg.LblSystem->text(), SystemVersionText());
      EXPECT_GE(dlg.InfoPanel->geometry().right(), dlg.LblSystem->geometry().right());
    } else {
      EXPECT_EQ(dlg.width(), 400);
    }
  }
}

// The lines are fitted again for the font the dialog is shown in (the program's, set after
// Fill): a larger one widens the dialog, never leaves it at the width of the first fit.
TEST(DlgAbout, EveryLineShowsWholeInTheFontItIsShownIn) {
  // Fill fits the lines in the font the dialog has at that moment. setFont afterwards must cause a
  // new fit, so at 16 pixels the final width must exceed the width read right after Fill.
  for (const int pixels : {12, 16}) {
    SCOPED_TRACE(pixels);
    tDlgAbout dlg;
    dlg.Fill(info(0x11));
    const int first = dlg.width();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    dlg.setFont(font);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(testsupport::cutTexts(&dlg), QStringList());
    EXPECT_EQ(dlg.LblSystem->text(), SystemVersionText());
    EXPECT_LE(dlg.LblSystem->geometry().right(), dlg.width() - 5);
    // The version label's right edge is mapped into dialog coordinates, and the info panel must
    // reach at least that far.
    EXPECT_GE(dlg.InfoPanel->geometry().right(), dlg.LblVersion->mapTo(&dlg, QPoint(dlg.LblVersion->width(), 0)).x());
    if (pixels == 16) {
      EXPECT_GT(dlg.width(), first);
    }
  }
}

// ShowAboutDialog blocks in a modal loop, so the key press and click come from a zero-delay timer
// that fires inside that loop. F12 must call the hook exactly once, and the close button then ends
// the loop.
TEST(DlgAbout, ShownModallyF12OpensTheRecordManagerSettingsAndCloseEndsIt) {
  int btrv = 0;
  SetBtrvInfoDialogHook([&] { ++btrv; });
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<tDlgAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    QApplication::setActiveWindow(dlg);
    QTest::keyClick(dlg, Qt::Key_F12);
    QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
  });
  // If the scripted steps fail, this timer ends any modal dialog after 30 seconds with result 77,
  // so the test cannot hang.
  QTimer safety;
  safety.callOnTimeout([] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(77);
  });
  safety.start(30000);
  ShowAboutDialog(info(0x11));
  // Clearing the hook stops later code from calling into a lambda that refers to this test's local
  // counter.
  SetBtrvInfoDialogHook({});
  EXPECT_TRUE(seen);
  EXPECT_EQ(btrv, 1);
}

}  // namespace

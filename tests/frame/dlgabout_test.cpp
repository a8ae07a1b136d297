// The information dialog, filled from an information record and shown offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "frame/ui/dlgabout.h"

namespace {

tAboutInfo info(uint8_t flags, const QString& name2 = QStringLiteral("Zeitaufnahme")) {
  tAboutInfo i;
  i.Name1 = QStringLiteral("TALU");
  i.Name2 = name2;
  i.Version = QStringLiteral("7.1");
  i.Implementation = QStringLiteral("Viewer");
  i.Flags = flags;
  return i;
}

TEST(DlgAbout, SystemLinesOnlyWithBit4AndFortyPixelsLowerWithout) {
  tDlgAbout with;
  with.Fill(info(0x10));
  tDlgAbout without;
  without.Fill(info(0));
  EXPECT_EQ(with.height() - without.height(), 40);
  EXPECT_TRUE(with.LblWindows->isVisibleTo(&with));
  EXPECT_FALSE(without.LblWindows->isVisibleTo(&without));
  EXPECT_FALSE(without.CapMdac->isVisibleTo(&without));
  EXPECT_EQ(with.LblWindows->text(), QStringLiteral("(unbekannt)"));
  EXPECT_EQ(with.LblMdac->text(), QStringLiteral("(unbekannt)"));
  EXPECT_EQ(with.CapWindows->y(), with.InfoPanel->geometry().bottom() + 1 + 10);
  EXPECT_EQ(with.CapMdac->y(), with.CapWindows->y() + 20);
  EXPECT_EQ(without.LblVersion->text(), QStringLiteral("7.1"));
  EXPECT_EQ(without.LblSystems->text(), QStringLiteral("für Windows 95/98/ME/NT/2000/XP"));
  EXPECT_EQ(without.LblName1->text(), QStringLiteral("TALU"));
  EXPECT_EQ(without.LblImplementation->text(), QStringLiteral("Viewer"));
  EXPECT_EQ(without.LblName1->font().pixelSize(), 35);
  EXPECT_EQ(without.LblName2->font().pixelSize(), 21);
}

TEST(DlgAbout, VersionWithTheProgramFileDate) {
  tDlgAbout dlg;
  dlg.Fill(info(0x01));
  const QString exe = QCoreApplication::applicationFilePath();
  const QString date = QLocale().toString(QFileInfo(exe).lastModified().date(), QLocale::ShortFormat);
  EXPECT_EQ(dlg.LblVersion->text(), QStringLiteral("7.1 vom ") + date);
  EXPECT_EQ(ProgramFileDateText(QStringLiteral("/gibt/es/nicht")),
            QLocale().toString(QDate(1899, 12, 30), QLocale::ShortFormat));
}

TEST(DlgAbout, EmptyName2LetsTheSystemsLineMoveUp) {
  tDlgAbout dlg;
  dlg.Fill(info(0, QString()));
  EXPECT_EQ(dlg.LblSystems->y(), dlg.LblName2->y());
  tDlgAbout full;
  full.Fill(info(0));
  EXPECT_GT(full.LblSystems->y(), full.LblName2->y());
}

TEST(DlgAbout, WindowsVersionNames) {
  EXPECT_EQ(WindowsVersionName(QStringLiteral("XP 64-bit")), QStringLiteral("Windows XP (64 Bit)"));
  EXPECT_EQ(WindowsVersionName(QStringLiteral("Server 2003 R2")), QStringLiteral("Windows 2003 Server (R2)"));
  EXPECT_EQ(WindowsVersionName(QStringLiteral("11")), QStringLiteral("(unbekannt)"));
}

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
  QTimer safety;
  safety.callOnTimeout([] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(77);
  });
  safety.start(30000);
  ShowAboutDialog(info(0x11));
  SetBtrvInfoDialogHook({});
  EXPECT_TRUE(seen);
  EXPECT_EQ(btrv, 1);
}

}  // namespace

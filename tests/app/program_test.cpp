// The program as a user starts it: the real TALUViewer executable in a program directory laid
// out by the build's own tool, and the main window's start-up in-process.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>

#include "app/runviewer.h"
#include "app/startup.h"
#include "app/taluapp.h"
#include "base/languagetexts.h"
#include "base/registerclasses.h"
#include "base/tracelog.h"
#include "common/testsupport.h"
#include "frame/dlglogin.h"
#include "frame/registerclasses.h"
#include "platform/inifile.h"

namespace {

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    testsupport::presenter().clear();
  }
  // Copies the executable and the language file and runs the build's layout tool there.
  void LayOut(bool withLanguage = true) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer"), bin + QStringLiteral("TALUViewer")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"),
               {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    if (!withLanguage) QFile::remove(bin + QStringLiteral("TALUViewer.049"));
    // The trace log shows from outside when the main window was shown.
    platform::TIniFile brelox(bin + QStringLiteral("BRELOX.ini"));
    brelox.WriteString(QStringLiteral("Einstellungen"), QStringLiteral("Protokoll"), QStringLiteral("1"));
  }
  QString Log() const {
    QFile f(bin + QStringLiteral("TALUViewer.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  void StartProgram(QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("BRELOX_USER"));
    env.remove(QStringLiteral("TALUViewer_USER"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin + QStringLiteral("TALUViewer"), {});
    ASSERT_TRUE(p.waitForStarted(10000));
  }

  QTemporaryDir tmp;
  QString bin;
};

TEST_F(Program, StartsOnAFreshDirectoryShowsTheMainWindowAndEndsCleanly) {
  LayOut();
  QProcess p;
  StartProgram(p);
  // Wait (polling the log, at most 30 s) until the main window's show handler ran.
  QDeadlineTimer deadline(30000);
  while (!Log().contains(QStringLiteral("· ... tTaluApp.FormShow")) && !deadline.hasExpired() &&
         p.state() == QProcess::Running)
    p.waitForFinished(50);
  ASSERT_TRUE(Log().contains(QStringLiteral("· ... tTaluApp.FormShow"))) << p.readAll().toStdString();
  EXPECT_EQ(p.state(), QProcess::Running);
  // The request to terminate closes the main window the ordinary way.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  platform::TIniFile ini(bin + QStringLiteral("TALUViewer.INI"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Landeskennung"), QString()),
            QStringLiteral("049"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Anwender"), QString()),
            QStringLiteral("Warden"));
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.MPE")));
  EXPECT_TRUE(Log().contains(QStringLiteral("· ... tStammApp.Create")));
}

TEST_F(Program, WithoutALanguageFileEndsBeforeTheMessageLoop) {
  // In-process with the scripted presenter: the program's messages need an answer.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.USE"), bin + QStringLiteral("TALUViewer.USE")));
  InstallLoginDialog();
  bool loopEntered = false;
  QTimer::singleShot(0, [&] {
    loopEntered = true;
    QApplication::closeAllWindows();
  });
  EXPECT_EQ(RunTaluViewer(bin, bin + QStringLiteral("TALUViewer")), 1);
  EXPECT_FALSE(loopEntered);  // the message loop never ran
  QApplication::processEvents();
  EXPECT_TRUE(testsupport::presenter().texts().contains(
      QStringLiteral("Die Landeskennung konnte nicht übernommen werden. Die Sprache wird auf \"(keine)\" umgestellt.")));
  EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.INI")));
  EXPECT_EQ(BreloxApp(), nullptr);
  SetLoginDialog({});
}

TEST_F(Program, MainWindowInProcess) {
  RegisterBaseClasses();
  RegisterFrameClasses();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
  QProcess tool;
  tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
  ASSERT_TRUE(tool.waitForFinished(30000));
  InstallLoginDialog();
  qunsetenv("BRELOX_USER");
  qunsetenv("TALUViewer_USER");
  {
    tTaluApp window(bin, bin + QStringLiteral("TALUViewer"));
    ASSERT_FALSE(window.StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TALU 7.1 Viewer"));
    EXPECT_EQ(TaluApp(), &window);
    EXPECT_EQ(StammApp(), window.App());
    EXPECT_EQ(BreloxApp(), window.App());
    EXPECT_EQ(window.App()->GetStammdatenPfad(), window.App()->GetPathSettings()->GetPath(1)->Directory);
    EXPECT_EQ(window.App()->GetKundentext(), QString());
    int administered = 0;
    SetUserAdministrationDialog([&](TUserList& users) {
      ++administered;
      EXPECT_EQ(&users, window.App()->GetUserList());
    });
    window.ActUserList->trigger();
    EXPECT_EQ(administered, 1);
    SetUserAdministrationDialog({});
    bool pathsShown = false;
    SetPathSettingsDialog([&](TPathSettingList&, int, bool) { return pathsShown = true, false; });
    window.ActSuchpfade->trigger();
    EXPECT_TRUE(pathsShown);
    SetPathSettingsDialog({});
    window.show();
    window.close();
  }
  EXPECT_EQ(BreloxApp(), nullptr);
  EXPECT_EQ(StammApp(), nullptr);
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.INI")));
  SetLoginDialog({});
}

}  // namespace

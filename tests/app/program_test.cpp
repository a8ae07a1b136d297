// The program as a user starts it: the real TALUViewer executable in a program directory laid
// out by the build's own tool, on a private X server where xdotool answers the login form,
// and the main window's start-up in-process.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <functional>

#include "app/runviewer.h"
#include "appsupport.h"
#include "app/startup.h"
#include "app/taluapp.h"
#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "base/settings/tracelog.h"
#include "common/testsupport.h"
#include "frame/dialogscript.h"
#include "frame/ui/dlglogin.h"
#include "frame/registerclasses.h"
#include "frame/userlist.h"
#include "media/ui/dmpviewer.h"
#include "platform/inifile.h"
#include "platform/safefile.h"

namespace {

constexpr int kWaitMs = testsupport::kChildWaitMs;  // bound of every wait for the program or the X tools

// The in-process start as the program makes it: every unit's classes and hooks.
void RegisterClassesOnce() { InitializeUnitsOnce(); }

// A private X server: Xvfb picks a free display itself (-displayfd) and writes its number once
// it accepts connections. The server ends with the object.
class XServer {
 public:
  XServer() {
    proc_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1024x768x24")});
    if (!proc_.waitForStarted(kWaitMs)) return;
    QDeadlineTimer deadline(kWaitMs);
    while (!proc_.canReadLine() && proc_.state() == QProcess::Running && !deadline.hasExpired())
      proc_.waitForReadyRead(100);
    bool ok = false;
    const int number = proc_.readLine().trimmed().toInt(&ok);
    if (ok) display_ = QStringLiteral(":") + QString::number(number);
  }
  ~XServer() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.terminate();
    if (!proc_.waitForFinished(kWaitMs)) {
      proc_.kill();
      proc_.waitForFinished(kWaitMs);
    }
  }
  // ":<n>", or empty when the server did not come up.
  QString Display() const { return display_; }
  QString Errors() { return QString::fromLocal8Bit(proc_.readAllStandardError()); }

 private:
  QProcess proc_;
  QString display_;
};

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
    ASSERT_TRUE(tool.waitForFinished(kWaitMs));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    if (!withLanguage) QFile::remove(bin + QStringLiteral("TALUViewer.049"));
    // The trace log shows from outside when the login form and the main window were shown.
    platform::TIniFile brelox(bin + QStringLiteral("BRELOX.ini"));
    brelox.WriteString(QStringLiteral("Einstellungen"), QStringLiteral("Protokoll"), QStringLiteral("1"));
  }
  // The program folder for a run of the program entry inside this process: the language file,
  // the build's layout tool's files and the login form of the program.
  void LayOutInProcess() {
    RegisterClassesOnce();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    InstallLoginDialog();
  }
  QString Log() const {
    QFile f(bin + QStringLiteral("TALUViewer.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  // Polls the trace log until it holds the line, the program ended, or the bound passed.
  bool WaitForLog(QProcess& p, const QString& line) {
    QDeadlineTimer deadline(kWaitMs);
    while (!Log().contains(line) && !deadline.hasExpired() && p.state() == QProcess::Running) p.waitForFinished(50);
    return Log().contains(line);
  }
  void StartProgram(QProcess& p, const QString& display, const QString& user, const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("BRELOX_USER"), user);
    env.remove(QStringLiteral("TALUViewer_USER"));
    // Sanitizer build: full allocation stacks (the slow unwinder), so that a leak inside a library
    // built without frame pointers (libdbus) shows the function tools/lsan.supp names.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
      env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                     QStringLiteral(":fast_unwind_on_malloc=0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin + QStringLiteral("TALUViewer"), args);
    ASSERT_TRUE(p.waitForStarted(kWaitMs));
  }
  // Runs an X tool on the display, bounded in time; true when it ended with exit code 0.
  static bool RunXTool(const QString& display, const QString& program, const QStringList& args, QString& errors,
                       QString* output = nullptr) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    const bool done = tool.waitForFinished(kWaitMs);
    if (!done) {
      tool.kill();
      tool.waitForFinished(kWaitMs);
      errors += program + QStringLiteral(" did not end in time. ");
    }
    const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    if (output) *output = out;
    errors += QString::fromLocal8Bit(tool.readAllStandardError());
    return done && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  // The visible window whose whole title is `title`, waiting for it to appear; empty when none.
  static QString FindWindow(const QString& display, const QString& title, QString& errors) {
    const QString pattern = QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$");
    QString out;
    if (!RunXTool(display, QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), pattern},
                  errors, &out))
      return QString();
    return out.split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
  }
  // Gives the keyboard focus to the visible window whose whole title is `title` (waiting for it
  // to appear) and presses Return there. There is no window manager on the server.
  static bool PressReturnOn(const QString& display, const QString& title, QString& errors) {
    const QString id = FindWindow(display, title, errors);
    return !id.isEmpty() &&
           RunXTool(display, QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id},
                    errors) &&
           RunXTool(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, errors);
  }
  // The X tools these tests drive the program with; the first one missing, or empty.
  static QString MissingXTool() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QString::fromLatin1(tool);
    return QString();
  }

  QTemporaryDir tmp;
  QString bin;
};

TEST_F(Program, StartsOnAFreshDirectoryAsksForTheUserShowsTheMainWindowAndEndsCleanly) {
  if (const QString missing = MissingXTool(); !missing.isEmpty())
    GTEST_SKIP() << "Skipped: " << missing.toStdString() << " is not installed (see .ci/install-deps.sh).";
  LayOut();
  XServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start (see .ci/install-deps.sh): " << x.Errors().toStdString();
  QProcess p;
  StartProgram(p, x.Display(), QStringLiteral("Testerin"));
  // The login form proposes the name of BRELOX_USER; Return logs in with it. The name is new:
  // the user is created and the program says so in an information box.
  ASSERT_TRUE(WaitForLog(p, QStringLiteral("· tUserList.LoginDlg ..."))) << p.readAll().toStdString();
  QString errors;
  ASSERT_TRUE(PressReturnOn(x.Display(), QStringLiteral("TALUViewer 7.1"), errors)) << errors.toStdString();
  ASSERT_TRUE(PressReturnOn(x.Display(), QStringLiteral("Information"), errors)) << errors.toStdString();
  ASSERT_TRUE(WaitForLog(p, QStringLiteral("· ... tTaluApp.FormShow"))) << p.readAll().toStdString();
  EXPECT_EQ(p.state(), QProcess::Running);
  // The request to terminate closes the main window the ordinary way.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(kWaitMs));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  platform::TIniFile ini(bin + QStringLiteral("TALUViewer.INI"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Landeskennung"), QString()),
            QStringLiteral("049"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("Anwender"), QString()),
            QStringLiteral("Testerin"));
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.MPE")));
  EXPECT_TRUE(Log().contains(QStringLiteral("· ... tStammApp.Create")));
  RegisterClassesOnce();
  int16_t status = -1;
  std::unique_ptr<TUserList> users = LoadUserList(bin + QStringLiteral("TALUViewer.USE"), status);
  ASSERT_TRUE(users) << status;
  ASSERT_NE(users->FindUser(QStringLiteral("Testerin")), nullptr);
  EXPECT_TRUE(users->FindUser(QStringLiteral("Testerin"))->CheckPassword(QString()));
}

// The first user path as the README's first command takes it: the program from a copy of the
// build's program folder (the build's own settings stay untouched) with the large sample study
// on its command line, logged in as a user would, its window title read through the X server
// and a screenshot kept as artefact (build/test-artifacts/program-gross.xwd).
TEST_F(Program, OpensTheLargeSampleNamedOnTheCommandLine) {
  if (const QString missing = MissingXTool(); !missing.isEmpty())
    GTEST_SKIP() << "Skipped: " << missing.toStdString() << " is not installed (see .ci/install-deps.sh).";
  const QString source = QStringLiteral(TALU_BIN_DIR "/");
  auto buildSettings = [&] {
    QFile f(source + QStringLiteral("TALUViewer.INI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  const QByteArray settingsBefore = buildSettings();
  const QString gross = QStringLiteral("Daten/GROSS.NVO");
  ASSERT_TRUE(QFileInfo::exists(source + gross)) << "the build writes the sample studies";
  for (const QString& name : {QStringLiteral("TALUViewer"), QStringLiteral("TALUViewer.049"),
                              QStringLiteral("TALUViewer.USE"), gross}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(bin + name).absolutePath()));
    ASSERT_TRUE(QFile::copy(source + name, bin + name)) << name.toStdString();
  }
  QFile::setPermissions(bin + QStringLiteral("TALUViewer"), QFile(source + QStringLiteral("TALUViewer")).permissions());
  // The folders beside the program folder, as the build lays them out beside build/bin.
  QProcess tool;
  tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
  ASSERT_TRUE(tool.waitForFinished(kWaitMs));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  platform::TIniFile brelox(bin + QStringLiteral("BRELOX.ini"));
  brelox.WriteString(QStringLiteral("Einstellungen"), QStringLiteral("Protokoll"), QStringLiteral("1"));

  XServer x;
  ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start: " << x.Errors().toStdString();
  QProcess p;
  StartProgram(p, x.Display(), QStringLiteral("Testerin"), {bin + gross});
  ASSERT_TRUE(WaitForLog(p, QStringLiteral("· tUserList.LoginDlg ..."))) << p.readAll().toStdString();
  QString errors;
  ASSERT_TRUE(PressReturnOn(x.Display(), QStringLiteral("TALUViewer 7.1"), errors)) << errors.toStdString();
  ASSERT_TRUE(PressReturnOn(x.Display(), QStringLiteral("Information"), errors)) << errors.toStdString();
  ASSERT_TRUE(WaitForLog(p, QStringLiteral("· ... tTaluApp.FormShow"))) << p.readAll().toStdString();
  const QString title = QStringLiteral("TALU 7.1 Viewer - GROSS.NVO");
  const QString id = FindWindow(x.Display(), title, errors);
  ASSERT_FALSE(id.isEmpty()) << errors.toStdString();
  QString name;
  ASSERT_TRUE(RunXTool(x.Display(), QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, errors, &name))
      << errors.toStdString();
  EXPECT_EQ(name.trimmed(), title);
  QApplication::processEvents();
  // Taken in the test's own folder (another run of the suite may write the kept copy meanwhile),
  // then kept among the artefacts for a look.
  const QString shot = tmp.path() + QStringLiteral("/program-gross.xwd");
  EXPECT_TRUE(RunXTool(x.Display(), QStringLiteral("xwd"),
                       {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), shot}, errors))
      << errors.toStdString();
  EXPECT_GT(QFileInfo(shot).size(), 1024 * 768);
  const QString artefacts = QStringLiteral(TALU_BIN_DIR "/../test-artifacts/");
  if (QDir().mkpath(artefacts)) {
    QFile::remove(artefacts + QStringLiteral("program-gross.xwd"));
    QFile::copy(shot, artefacts + QStringLiteral("program-gross.xwd"));
  }
  EXPECT_EQ(p.state(), QProcess::Running);
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(kWaitMs));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  platform::TIniFile ini(bin + QStringLiteral("TALUViewer.INI"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Historie_TESTERIN"), QStringLiteral("Datei_1"), QString()), bin + gross);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Historie_TESTERIN"), QStringLiteral("Anzahl"), QString()), QStringLiteral("1"));
  EXPECT_EQ(buildSettings(), settingsBefore) << "the build's own settings file is untouched";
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
  ASSERT_NO_FATAL_FAILURE(LayOutInProcess());
  qunsetenv("BRELOX_USER");
  qunsetenv("TALUViewer_USER");
  QPointer<QObject> leftOpen;
  {
    // A fresh directory proposes no name; the administrator account logs in.
    QString proposed = QStringLiteral("<none>");
    DialogScript login({[&](QDialog* d) {
                          auto* form = static_cast<TDlgLogin*>(d);
                          proposed = form->editUser->text();
                          form->editUser->setText(QStringLiteral("Warden"));
                          form->bitbtnOk->click();
                        }},
                       QStringLiteral("DlgLogin"));
    tTaluApp window(bin, bin + QStringLiteral("TALUViewer"));
    ASSERT_FALSE(window.StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    EXPECT_TRUE(login.Done());
    EXPECT_EQ(proposed, QString());
    EXPECT_EQ(window.App()->GetUserList()->GetCurrentUserName(), QStringLiteral("Warden"));
    ASSERT_NE(LoginSplash(), nullptr);  // the locked form waits for the main window
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TALU 7.1 Viewer - STUDIE.NVO"));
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
    window.ActionAnwenderrechte->trigger();
    EXPECT_EQ(administered, 1);
    SetUserAdministrationDialog({});
    bool pathsShown = false;
    SetPathSettingsDialog([&](TPathSettingList&, int, bool) { return pathsShown = true, false; });
    window.ActionSuchpfade->trigger();
    EXPECT_TRUE(pathsShown);
    SetPathSettingsDialog({});
    // Separate player windows stay in the application's garbage list until they are closed;
    // the ones still open are freed at shutdown.
    {
      const size_t before = window.App()->GarbageList.size();
      ShowMediaPlayer(bin + QStringLiteral("fehlt.avi"), true, false);
      ShowMediaPlayer(bin + QStringLiteral("fehlt.avi"), true, false);
      ASSERT_EQ(window.App()->GarbageList.size(), before + 2);
      QPointer<QObject> closed = window.App()->GarbageList[before].get();
      leftOpen = window.App()->GarbageList[before + 1].get();
      EXPECT_EQ(static_cast<QWidget*>(leftOpen.data())->windowTitle(),
                QStringLiteral("Wiedergabe: ") + bin + QStringLiteral("fehlt.avi"));
      static_cast<QWidget*>(closed.data())->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(closed);
      EXPECT_EQ(window.App()->GarbageList.size(), before + 1);
      EXPECT_TRUE(leftOpen);
      testsupport::presenter().clear();
    }
    window.show();
    EXPECT_EQ(LoginSplash(), nullptr);
    window.close();
  }
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(BreloxApp(), nullptr);
  EXPECT_EQ(StammApp(), nullptr);
  EXPECT_TRUE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.INI")));
  SetLoginDialog({});
}

// The program entry with a user file and a language file that hold bytes after their whole
// content (a line end, text, the end-of-file marks of a copy tool): the program starts, shows
// its main window and ends with code 0, saying nothing about the files. Zeros alone after the
// user file's content are still refused: exit code 1, one message, the file as it was.
TEST_F(Program, BytesAfterTheContentOfTheUserAndLanguageFilesStartTheProgram) {
  ASSERT_NO_FATAL_FAILURE(LayOutInProcess());
  qunsetenv("BRELOX_USER");
  qunsetenv("TALUViewer_USER");
  const QString use = bin + QStringLiteral("TALUViewer.USE");
  const QString lang = bin + QStringLiteral("TALUViewer.049");
  auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  auto put = [](const QString& file, const QByteArray& data) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
  };
  const QByteArray goodUse = bytes(use);
  const QByteArray goodLang = bytes(lang);
  ASSERT_FALSE(goodUse.isEmpty());
  const struct {
    const char* what;
    QByteArray tail;
    int exitCode;
  } tails[] = {
      {"CR LF", QByteArray("\r\n"), 0},
      {"text", QByteArray("JUNK"), 0},
      {"128 end-of-file marks", QByteArray(128, '\x1A'), 0},
      {"128 zeros", QByteArray(128, '\0'), 1},
  };
  for (const auto& t : tails) {
    SCOPED_TRACE(t.what);
    put(use, goodUse + t.tail);
    put(lang, goodLang + (t.exitCode == 0 ? t.tail : QByteArray()));
    testsupport::presenter().clear();
    DialogScript login({[](QDialog* d) {
                          auto* form = static_cast<TDlgLogin*>(d);
                          form->editUser->setText(QStringLiteral("Warden"));
                          form->bitbtnOk->click();
                        }},
                       QStringLiteral("DlgLogin"));
    // The start lets pending events run: the main window is closed once the message loop shows it.
    bool shown = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (!TaluApp() || !TaluApp()->isVisible()) return;
      shown = true;
      closer.stop();
      QApplication::closeAllWindows();
    });
    closer.start();
    EXPECT_EQ(RunTaluViewer(bin, bin + QStringLiteral("TALUViewer")), t.exitCode)
        << testsupport::presenter().texts().join(u'|').toStdString();
    closer.stop();
    EXPECT_EQ(shown, t.exitCode == 0);
    QApplication::processEvents();
    const QStringList texts = testsupport::presenter().texts();
    if (t.exitCode == 0) {
      EXPECT_TRUE(login.Done());
      EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
      EXPECT_EQ(bytes(lang), goodLang + t.tail);
    } else {
      ASSERT_EQ(texts.filter(use).size(), 1) << texts.join(u'|').toStdString();
      EXPECT_EQ(bytes(use), goodUse + t.tail);
    }
  }
  SetLoginDialog({});
}

// The program's files under a disk that fills up at shutdown: for every write of the
// shutdown, that write fails. The file it belonged to keeps its old bytes, no temporary file
// is left, the shutdown says so for the settings and the user file, and the next start reads
// the old files.
class ProgramFullDisk : public Program {
 protected:
  // Starts in-process as the administrator and hands the running window to `session`.
  bool RunSession(const std::function<void(tTaluApp&)>& session) {
    qunsetenv("BRELOX_USER");
    qunsetenv("TALUViewer_USER");
    DialogScript login({[&](QDialog* d) {
                          auto* form = static_cast<TDlgLogin*>(d);
                          form->editUser->setText(QStringLiteral("Warden"));
                          form->bitbtnOk->click();
                        }},
                       QStringLiteral("DlgLogin"));
    tTaluApp window(bin, bin + QStringLiteral("TALUViewer"));
    if (window.StartFailed()) {
      ADD_FAILURE() << testsupport::presenter().texts().join(u'|').toStdString();
      return false;
    }
    session(window);
    window.close();
    return true;
  }
  static QByteArray Bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static void Put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
};

TEST_F(ProgramFullDisk, AtShutdownKeepsEachOldFileSaysSoAndTheNextStartReadsTheOldFiles) {
  ASSERT_NO_FATAL_FAILURE(LayOutInProcess());
  const QString ini = bin + QStringLiteral("TALUViewer.INI");
  const QString use = bin + QStringLiteral("TALUViewer.USE");
  // A first run lays out the settings; its files are the old ones of every round.
  ASSERT_TRUE(RunSession([](tTaluApp&) {}));
  QMap<QString, QByteArray> old;
  for (const QString& name : testsupport::namesIn(bin))
    if (QFileInfo(bin + name).isFile()) old[bin + name] = Bytes(bin + name);
  ASSERT_TRUE(old.contains(ini) && old.contains(use));
  auto putBack = [&] {
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) Put(it.key(), it.value());
  };
  // A session that changes both files: a new user and a header text.
  int round = 0;
  auto change = [&](tTaluApp& w) {
    ++round;
    ASSERT_TRUE(w.App()->GetUserList()->AddNewUser(QStringLiteral("Neu%1").arg(round), QString()));
    w.App()->Kopftext1 = QStringLiteral("Kopf %1").arg(round);
  };

  // Counting: the files replaced at shutdown, one write each, the settings file once.
  QStringList written;
  ASSERT_TRUE(RunSession([&](tTaluApp& w) {
    change(w);
    platform::safefiletest::Set({});
  }));
  written = platform::safefiletest::Committed();
  const int writes = platform::safefiletest::WriteCount();
  platform::safefiletest::Reset();
  EXPECT_EQ(written.count(ini), 1) << written.join(u'|').toStdString();
  EXPECT_EQ(written.count(use), 1) << written.join(u'|').toStdString();
  EXPECT_EQ(writes, written.size());
  EXPECT_NE(Bytes(ini), old[ini]);
  EXPECT_NE(Bytes(use), old[use]);
  putBack();

  // Each names its file and the reason (a full disk).
  const QString full = QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz frei.");
  const QString iniMessage =
      QStringLiteral("Fehler beim Schreiben der Datei \"%1\". Die Einstellungen konnten nicht gesichert werden.\r%2")
          .arg(ini, full);
  const QString useMessage =  // texts 391 and 387
      QStringLiteral("Fehler (-4) beim Speichern der Benutzerdatei.\r\"%1\"\r%2").arg(use, full);
  for (int n = 1; n <= writes + 1; ++n) {
    const bool flush = n == writes + 1;
    // The flush fails for every file; a write only for the n-th file.
    const QStringList failed = flush ? written : QStringList{written.value(n - 1)};
    SCOPED_TRACE(flush ? std::string("every flush") : written.value(n - 1).toStdString());
    testsupport::presenter().clear();
    ASSERT_TRUE(RunSession([&](tTaluApp& w) {
      change(w);
      platform::safefiletest::Set({flush ? 0 : n, flush, 0});
    }));
    platform::safefiletest::Reset();
    const QStringList texts = testsupport::presenter().texts();
    EXPECT_EQ(texts.contains(iniMessage), failed.contains(ini)) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.contains(useMessage), failed.contains(use)) << texts.join(u'|').toStdString();
    for (const QString& file : failed) EXPECT_EQ(Bytes(file), old[file]) << file.toStdString();
    QStringList names;
    for (const QString& file : old.keys()) names << QFileInfo(file).fileName();
    QStringList now = testsupport::namesIn(bin);
    now.removeIf([&](const QString& name) { return !QFileInfo(bin + name).isFile(); });
    names.sort();
    EXPECT_EQ(now, names) << "no temporary file";
    // The next start reads the old file of what failed and the new one of the rest.
    testsupport::presenter().clear();
    ASSERT_TRUE(RunSession([&](tTaluApp& w) {
      EXPECT_EQ(w.App()->GetUserList()->FindUser(QStringLiteral("Neu%1").arg(round)) != nullptr, !failed.contains(use));
      EXPECT_EQ(w.App()->Kopftext1, failed.contains(ini) ? QString() : QStringLiteral("Kopf %1").arg(round));
    }));
    EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
    putBack();
  }
  SetLoginDialog({});
}

}  // namespace

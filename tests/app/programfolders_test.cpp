// The program started from folders whose names are ordinary on Linux but that the stored
// files of the program cannot hold in their old fields (a blank, a dash, letters outside the
// Windows code page, a path longer than 255 bytes); recent files named likewise; and a request
// to terminate while a message box is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "app/taluapp.h"
#include "appsupport.h"
#include "common/testsupport.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "frame/ui/filehistory.h"
#include "frame/userlist.h"
#include "masterdata/stammapp.h"
#include "platform/inifile.h"
#include "samplestudies.h"

namespace {

const QString kTitle = QStringLiteral("TALU 7.1 Viewer - ");

class ProgramFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeUnitsOnce();
    ASSERT_TRUE(tmp.isValid());
    qunsetenv("BRELOX_USER");
    qunsetenv("TALUViewer_USER");
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    testsupport::presenter().clear();
  }
  void TearDown() override { SetLoginDialog({}); }
  // Lays out a program folder as the build does, with the sample study in its studies folder.
  void LayOut(const QString& folder) {
    bin = folder;
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    daten = bin + QStringLiteral("Daten/");
    ASSERT_TRUE(QDir().mkpath(daten));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/Daten/") + QString::fromLatin1(samplestudies::kKleineStudie),
                            daten + QString::fromLatin1(samplestudies::kKleineStudie)));
  }
  std::unique_ptr<tTaluApp> Start(const QStringList& params = {}) {
    auto w = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    EXPECT_FALSE(w->StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    return w;
  }
  static QStringList Directories(tTaluApp& w) {
    QStringList dirs;
    for (int32_t kind : AllPathKinds()) dirs << w.App()->GetPathSettings()->GetPath(kind)->Directory;
    return dirs;
  }

  QTemporaryDir tmp;
  QString bin;
  QString daten;
};

TEST_F(ProgramFolders, BlankDashLettersAndLengthKeepTheFoldersAcrossStarts) {
  const QString longFolder = QStringLiteral("/") + QString(150, u'a') + QStringLiteral("/") + QString(150, u'b');
  for (const QString& folder : {QStringLiteral("/Studien 2023–2024"), QStringLiteral("/Łódź Studien"), longFolder}) {
    SCOPED_TRACE(folder.left(30).toStdString());
    // The defaults lie beside the program's own folder "bin", inside the folder named so.
    const QString top = tmp.path() + folder + QStringLiteral("/");
    LayOut(top + QStringLiteral("bin/"));
    QStringList first;
    {
      auto w = Start();
      ASSERT_FALSE(w->StartFailed());
      first = Directories(*w);
    }
    testsupport::presenter().clear();
    auto w = Start({daten + QString::fromLatin1(samplestudies::kKleineStudie)});
    ASSERT_FALSE(w->StartFailed());
    EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
    EXPECT_EQ(Directories(*w), first);
    for (const QString& dir : first) EXPECT_TRUE(dir.startsWith(top)) << dir.toStdString();
    // The studies folder is the program's own one, and its study is listed and opens.
    const QString studien = w->App()->GetPathSettings()->GetPath(pathkind::Studien)->Directory;
    EXPECT_EQ(studien, daten);
    EXPECT_EQ(QDir(studien).entryList({QStringLiteral("*.NVO")}, QDir::Files),
              QStringList{QString::fromLatin1(samplestudies::kKleineStudie)});
    EXPECT_EQ(w->windowTitle(), kTitle + QString::fromLatin1(samplestudies::kKleineStudie));
    w.reset();
    // Nothing was made beside the program folder.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/Studien 2023-2024")));
  }
}

TEST_F(ProgramFolders, ARecentFileOutsideTheCodePageOpensFromTheMenuAfterARestart) {
  LayOut(tmp.path() + QStringLiteral("/prog/bin/"));
  const QString probe = daten + QStringLiteral("Łódź–Probe.NVO");
  const QString beispiel = daten + QString::fromLatin1(samplestudies::kKleineStudie);
  ASSERT_TRUE(QFile::copy(beispiel, probe));
  {
    auto w = Start({probe});
    EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("Łódź–Probe.NVO"));
  }
  testsupport::presenter().clear();
  auto w = Start({beispiel});
  ASSERT_EQ(w->FileHistory->Count(), 2);
  EXPECT_EQ(w->FileHistory->GetFile(1), probe);
  QAction* entry = nullptr;
  for (QAction* a : w->FileHistory->MenuEntries())
    if (a->text().contains(QStringLiteral("Łódź–Probe.NVO"))) entry = a;
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join(u'|').toStdString();
  EXPECT_EQ(w->windowTitle(), kTitle + QStringLiteral("Łódź–Probe.NVO"));
  EXPECT_EQ(w->Dateiname, probe);
}

// A program folder no file can be made in, and a home folder no file can be made in: the whole
// program (start, event loop, end), in a process of its own, says so once, naming the folder or
// file and the reason, and says nothing more at the end; no file is written. The child runs as
// the unprivileged user when the tests run as root (root writes into any folder).
TEST_F(ProgramFolders, AFolderNoFileCanBeMadeInIsToldOnceAtTheStartWithTheReason) {
  const QString top = tmp.path();
  LayOut(top + QStringLiteral("/prog/bin/"));
  const QString home = top + QStringLiteral("/home");
  ASSERT_TRUE(QDir().mkpath(home));
  testsupport::giveToChildUser(top + QStringLiteral("/prog"), top);
  testsupport::giveToChildUser(home, top);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "BRELOX_USER", "TALUViewer_USER"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home);
  const auto run = [&] {
    return testsupport::runChild(QStringLiteral(TALU_VIEWERCHILD), {bin, QStringLiteral("Warden")}, env, top);
  };
  // A first start makes the settings, the search-path and the user file, and the key file at home.
  {
    const testsupport::ChildRun first = run();
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    for (const char* name : {"TALUViewer.INI", "TALUViewer.MPE", "TALUViewer.USE"})
      ASSERT_TRUE(QFileInfo::exists(bin + QString::fromLatin1(name))) << name;
  }
  const QString registry = home + QStringLiteral("/.config/TALUViewer/registry.txt");
  ASSERT_TRUE(QFileInfo::exists(registry));
  const QString programFolder =
      QStringLiteral("Im Programmverzeichnis \"%1\" können keine Dateien geschrieben werden. Zugriff verweigert. "
                     "Die Einstellungen, die Benutzer und die Suchpfade dieser Sitzung werden nicht gesichert.")
          .arg(bin);
  const QString keyFile = QStringLiteral("Zugriff auf die Registrierung verweigert. \"%1\" Der Ordner \"%2\" kann nicht "
                                         "beschrieben werden: Zugriff verweigert.")
                              .arg(registry, home);
  struct Case {
    const char* name;
    const char* missing;  // a file of the program folder that is not there
    bool homeReadOnly;    // else the program folder
    QString message;
  };
  for (const Case& c : {Case{"program folder", "", false, programFolder},
                        Case{"program folder, no search-path file", "TALUViewer.MPE", false, programFolder},
                        Case{"program folder, no settings file", "TALUViewer.INI", false, programFolder},
                        Case{"home folder", "", true, keyFile}}) {
    SCOPED_TRACE(c.name);
    if (*c.missing) {
      ASSERT_TRUE(QFile::remove(bin + QString::fromLatin1(c.missing)));
    }
    if (c.homeReadOnly) {
      ASSERT_TRUE(QDir(home + QStringLiteral("/.config")).removeRecursively());
    }
    const QString readOnly = c.homeReadOnly ? home : bin;
    const std::map<QString, QByteArray> before = testsupport::filesIn(readOnly);
    ASSERT_TRUE(testsupport::setChildMayWrite(readOnly, false));
    const testsupport::ChildRun r = run();
    ASSERT_TRUE(testsupport::setChildMayWrite(readOnly, true));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // One box, at the start, and no advice to start the program with other rights.
    EXPECT_EQ(testsupport::messageLines(r.output), QStringList{c.message}) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("Administratorrechten")));
    // Nothing was made or changed in the folder.
    EXPECT_TRUE(testsupport::filesIn(readOnly) == before);
  }
}

// The real program on a private X server, driven by xdotool, and a request to terminate in the
// states where the program waits for the user. Nothing answers the windows here, so a program
// that waits for them never ends; the bound is generous so that a loaded or sanitized run proves
// the same case (the time taken is recorded: well under a second on an unloaded machine).
class ProgramTermination : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << "Skipped: " << tool << " is not installed (see .ci/install-deps.sh).";
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/Łódź Studien/");
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const char* name : {"TALUViewer", "TALUViewer.049"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/") + QString::fromLatin1(name), bin + QString::fromLatin1(name)));
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
    ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
    x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                     QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                     QStringLiteral("1024x768x24")});
    ASSERT_TRUE(x.waitForStarted(testsupport::kChildWaitMs));
    QDeadlineTimer up(testsupport::kChildWaitMs);
    while (!x.canReadLine() && x.state() == QProcess::Running && !up.hasExpired()) x.waitForReadyRead(100);
    display = QStringLiteral(":") + QString::fromLatin1(x.readLine().trimmed());
    ASSERT_GT(display.size(), 1);
  }
  void TearDown() override {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(testsupport::kChildWaitMs);
    }
    if (x.state() != QProcess::NotRunning) {
      x.terminate();
      x.waitForFinished(testsupport::kChildWaitMs);
    }
  }
  QString Xdotool(const QStringList& args) {
    QProcess t;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    t.setProcessEnvironment(env);
    t.start(QStringLiteral("xdotool"), args);
    if (!t.waitForFinished(testsupport::kChildWaitMs)) t.kill();
    return QString::fromLocal8Bit(t.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0).trimmed();
  }
  // The visible window whose whole title is `title`, waiting for it; empty when none came.
  QString WaitForWindow(const QString& title) {
    return Xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^") + title + QStringLiteral("$")});
  }
  bool PressReturnOn(const QString& title) {
    const QString id = WaitForWindow(title);
    if (id.isEmpty()) return false;
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    return true;
  }
  void StartProgram(const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("BRELOX_USER"), QStringLiteral("Testerin"));
    env.remove(QStringLiteral("TALUViewer_USER"));
    // Under the leak checker: full allocation stacks, so that a leak inside a library built
    // without frame pointers (libdbus) shows the function tools/lsan.supp names.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
      env.insert(QStringLiteral("ASAN_OPTIONS"),
                 env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":fast_unwind_on_malloc=0"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin + QStringLiteral("TALUViewer"), args);
    ASSERT_TRUE(p.waitForStarted(testsupport::kChildWaitMs));
  }
  // Sends SIGTERM and waits for the end; false when the program was still running after 30 s.
  bool TerminateAndWait() {
    EXPECT_EQ(p.state(), QProcess::Running);
    QElapsedTimer clock;
    clock.start();
    p.terminate();
    const bool ended = p.waitForFinished(30000);
    const qint64 took = clock.elapsed();
    ::testing::Test::RecordProperty("ms_to_end", static_cast<int>(took));
    EXPECT_TRUE(ended) << "still running after " << took << " ms";
    if (ended) {
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    }
    return ended;
  }
  QString Setting(const QString& key) {
    platform::TIniFile ini(bin + QStringLiteral("TALUViewer.INI"));
    return ini.ReadString(QStringLiteral("Sonstige_Einstellungen"), key, QStringLiteral("<none>"));
  }

  QTemporaryDir tmp;
  QString bin;
  QProcess x;
  QString display;
  QProcess p;
};

// A damaged study named on the command line opens an error box; the request ends the program
// without the box being answered, with its settings written.
TEST_F(ProgramTermination, SigtermWithAMessageBoxOpenEndsAndWritesTheSettings) {
  const QString damaged = bin + QStringLiteral("KAPUTT.NVO");
  {
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(600, '\x5a'));
  }
  StartProgram({damaged});
  // The login form, the note that the user is new, then the error box of the damaged study.
  ASSERT_TRUE(PressReturnOn(QStringLiteral("TALUViewer 7.1"))) << p.readAll().toStdString();
  ASSERT_TRUE(PressReturnOn(QStringLiteral("Information"))) << p.readAll().toStdString();
  ASSERT_FALSE(WaitForWindow(QStringLiteral("Fehler")).isEmpty()) << p.readAll().toStdString();
  ASSERT_TRUE(TerminateAndWait());
  EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  EXPECT_EQ(Setting(QStringLiteral("Anwender")), QStringLiteral("Testerin"));
}

// The login form runs a loop of its own: the request answers it as its cancel button does, and
// the settings read before it are written back.
TEST_F(ProgramTermination, SigtermAtTheLoginEndsAndWritesTheSettings) {
  StartProgram();
  ASSERT_FALSE(WaitForWindow(QStringLiteral("TALUViewer 7.1")).isEmpty()) << p.readAll().toStdString();
  ASSERT_FALSE(QFileInfo::exists(bin + QStringLiteral("TALUViewer.INI")));
  ASSERT_TRUE(TerminateAndWait());
  EXPECT_EQ(Setting(QStringLiteral("Landeskennung")), QStringLiteral("049"));
}

// A required folder is missing: the path check's box, then the path dialog. The request at
// the box ends the program without the dialog opening; with the dialog open it ends it. Both
// write the settings of the user who logged in.
TEST_F(ProgramTermination, SigtermAtThePathCheckEndsWithoutTheDialogWaiting) {
  const QString medien = QFileInfo(tmp.path() + QStringLiteral("/Medien")).absoluteFilePath();
  for (const bool dialogOpen : {false, true}) {
    SCOPED_TRACE(dialogOpen);
    ASSERT_TRUE(QDir(medien).removeRecursively());
    QFile::remove(bin + QStringLiteral("TALUViewer.INI"));
    StartProgram();
    ASSERT_TRUE(PressReturnOn(QStringLiteral("TALUViewer 7.1"))) << p.readAll().toStdString();
    if (!dialogOpen) {
      ASSERT_TRUE(PressReturnOn(QStringLiteral("Information"))) << p.readAll().toStdString();  // the new user
    }
    // The path check's box ("Der Suchpfad für Medien ist ungültig.").
    ASSERT_FALSE(WaitForWindow(QStringLiteral("Information")).isEmpty()) << p.readAll().toStdString();
    if (dialogOpen) {
      ASSERT_TRUE(PressReturnOn(QStringLiteral("Information"))) << p.readAll().toStdString();
      ASSERT_FALSE(WaitForWindow(QStringLiteral("Suchpfade")).isEmpty()) << p.readAll().toStdString();
    }
    ASSERT_TRUE(TerminateAndWait());
    EXPECT_EQ(Setting(QStringLiteral("Anwender")), QStringLiteral("Testerin"));
    EXPECT_FALSE(QFileInfo::exists(medien)) << "no folder made on the way out";
  }
}

}  // namespace

// main() of every test program: an offscreen QApplication on a screen of 1280 x 800, a pinned
// locale and the scripted message presenter, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <unistd.h>

#include "common/testsupport.h"
#include "platform/ui/platformui.h"

namespace {

// A skipped case counts as passed in its shard's result: with TALU_TEST_SKIP_DIR set (tools/runtests.sh
// sets it), each skipped case is written to a file of this process in that folder, one line each
// ("<program>\t<suite>.<case>\t<reason>"), so that the run names every skip and CI fails on one it
// does not allow (tests/ci-allowed-skips.txt).
class SkipLog : public ::testing::EmptyTestEventListener {
 public:
  explicit SkipLog(const QString& folder)
      : file_(QDir(folder).filePath(QStringLiteral("%1.%2.txt")
                                        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                        .arg(::getpid()))),
        program_(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()) {}

  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult* result = info.result();
    if (!result->Skipped()) return;
    QByteArray reason;
    for (int i = 0; i < result->total_part_count(); ++i)
      if (result->GetTestPartResult(i).skipped()) reason = result->GetTestPartResult(i).message();
    reason = reason.simplified();
    if (reason.isEmpty()) reason = "(no reason given)";
    QFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    out.write(program_ + '\t' + info.test_suite_name() + '.' + info.name() + '\t' + reason + '\n');
  }

 private:
  QString file_;
  QByteArray program_;
};

}  // namespace

int main(int argc, char** argv) {
  // Offscreen, on one screen of 1280 x 800 at 96 dpi: the smallest screen the dialogs are
  // checked at (the plugin's own default screen is 800 x 800).
  QTemporaryDir screenDir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    const QString config = screenDir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
                 R"({"name": "", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96,)"
                 R"( "logicalBaseDpi": 96, "dpr": 1.0}]})");
      file.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QApplication app(argc, argv);
  platform::InstallPlatformUi();
  platform::setMessagePresenter(&testsupport::presenter());
  ::testing::InitGoogleTest(&argc, argv);
  if (const QString folder = qEnvironmentVariable("TALU_TEST_SKIP_DIR"); !folder.isEmpty())
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipLog(folder));
  return RUN_ALL_TESTS();
}

// Speed of opening a study in the main window: the path the open dialog's OK takes from the
// chosen file name to the filled window (load, caption, file panel with the largest progress
// time, enabled commands, and the window's pending events). The program runs offscreen in a
// temporary program folder laid out by the build's tools, with the large sample (10 work places
// of 10,000 points) and the small one in its studies folder. Opening the large study is meant
// to stay under 150 ms, the first open in a fresh process too.
//
// The process starts as the program does and the samples are written by the build's tool in a
// process of its own, so that the first open meets a heap that nothing has grown before, as in
// the program.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "app/taluapp.h"
#include "frame/ui/dlgmultiopen32.h"
#include "frame/userlist.h"
#include "platform/messagepresenter.h"
#include "samplestudies.h"
#include "study/zeitstudie.h"

namespace {

struct Probe {
  Probe() {
    InitializeUnits();
    platform::setMessagePresenter(&presenter);
    bin = dir.path() + QStringLiteral("/prog/bin/");
    daten = bin + QStringLiteral("Daten/");
    if (!QDir().mkpath(daten)) fail("no program folder");
    if (!QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")))
      fail("no language file in " TALU_BIN_DIR);
    RunTool("makedefaultfiles");
    RunTool("makesamplestudies");
    gross = daten + QString::fromLatin1(samplestudies::kGrosseStudie);
    klein = daten + QString::fromLatin1(samplestudies::kKleineStudie);
    if (!QFile::exists(gross) || !QFile::exists(klein)) fail("sample studies not written");
    SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
    const QStringList params;
    QElapsedTimer start;
    start.start();
    window = std::make_unique<tTaluApp>(bin, bin + QStringLiteral("TALUViewer"), &params);
    if (window->StartFailed()) fail("the program did not start");
    window->show();
    QApplication::processEvents();
    startMs = start.nsecsElapsed() / 1e6;
    startRssMb = ResidentMb();
    rusage vorher{}, nachher{};
    getrusage(RUSAGE_SELF, &vorher);
    QElapsedTimer clock;
    clock.start();
    Oeffne(gross);
    ersteOeffnungMs = clock.nsecsElapsed() / 1e6;
    getrusage(RUSAGE_SELF, &nachher);
    ersteSeitenfehler = static_cast<double>(nachher.ru_minflt - vorher.ru_minflt);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    ersteSystemMs = ms(nachher.ru_stime) - ms(vorher.ru_stime);
  }
  ~Probe() {
    window.reset();
    SetLoginDialog({});
    platform::setMessagePresenter(nullptr);
  }
  // One of the build's tools on the temporary program folder, in a process of its own.
  void RunTool(const char* name) {
    QProcess tool;
    tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/") + QString::fromLatin1(name),
               {bin, dir.path() + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".stamp")});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) fail(name);
  }
  // The process's resident memory from /proc (0 where there is none).
  static double ResidentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
  }
  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
  // Opens the file as the dialog's OK does and lets the window handle what that queued.
  void Oeffne(const QString& file) {
    window->OeffneZeitstudie(file);
    QApplication::processEvents();
  }

  platform::ScriptedPresenter presenter;
  QTemporaryDir dir;
  QString bin, daten, gross, klein;
  std::unique_ptr<tTaluApp> window;
  double startMs = 0;
  double startRssMb = 0;
  double ersteOeffnungMs = 0;
  double ersteSeitenfehler = 0;
  double ersteSystemMs = 0;
};

// Made at the first benchmark, ended before the application object.
std::unique_ptr<Probe>& probe() {
  static std::unique_ptr<Probe> p;
  return p;
}

Probe& GetProbe() {
  if (!probe()) probe() = std::make_unique<Probe>();
  return *probe();
}

// From the small study to the large one.
void BM_OeffneGrosseStudie(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    state.PauseTiming();
    p.Oeffne(p.klein);
    state.ResumeTiming();
    p.Oeffne(p.gross);
    if (p.window->windowTitle() != QStringLiteral("TALU 7.1 Viewer - GROSS.NVO")) state.SkipWithError("not opened");
  }
  // The first open of the process (right after the start), in milliseconds.
  state.counters["erste_ms"] = p.ersteOeffnungMs;
  // Of it: the minor page faults, and the processor time spent in the kernel.
  state.counters["erste_seitenfehler"] = p.ersteSeitenfehler;
  state.counters["erste_sys_ms"] = p.ersteSystemMs;
  // The program's start before it: main window made (login included) and shown.
  state.counters["start_ms"] = p.startMs;
  // The resident memory right after the start, in MB.
  state.counters["start_rss_mb"] = p.startRssMb;
}
BENCHMARK(BM_OeffneGrosseStudie)->Unit(benchmark::kMillisecond)->UseRealTime();

// The large study once more: the one it replaces is freed on the way.
void BM_OeffneGrosseStudieNachGrosser(benchmark::State& state) {
  Probe& p = GetProbe();
  p.Oeffne(p.gross);
  for (auto _ : state) p.Oeffne(p.gross);
}
BENCHMARK(BM_OeffneGrosseStudieNachGrosser)->Unit(benchmark::kMillisecond)->UseRealTime();

// The user's way: the open command's dialog shows the studies folder, the name is typed and OK
// pressed; timed from the press of OK until the command has returned and the window has
// handled what it queued.
void BM_OeffneGrosseStudieImDialog(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) {
    p.Oeffne(p.klein);
    QElapsedTimer clock;
    bool pressed = false;
    std::function<void()> press = [&] {
      auto* form = dynamic_cast<tDlgMultiOpen32*>(QApplication::activeModalWidget());
      if (!form) {
        QTimer::singleShot(1, press);
        return;
      }
      form->EditFileName->setText(QString::fromLatin1(samplestudies::kGrosseStudie));
      pressed = true;
      clock.start();
      form->BtnOk->click();
    };
    QTimer::singleShot(0, press);
    p.window->ActionOeffnenZeitstudie->trigger();
    QApplication::processEvents();
    state.SetIterationTime(pressed ? clock.nsecsElapsed() / 1e9 : 0.0);
    if (!pressed || p.window->windowTitle() != QStringLiteral("TALU 7.1 Viewer - GROSS.NVO"))
      state.SkipWithError("not opened through the dialog");
  }
}
BENCHMARK(BM_OeffneGrosseStudieImDialog)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OeffneKleineStudie(benchmark::State& state) {
  Probe& p = GetProbe();
  for (auto _ : state) p.Oeffne(p.klein);
}
BENCHMARK(BM_OeffneKleineStudie)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  probe().reset();
  return 0;
}

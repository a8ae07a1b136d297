// The program as it starts and ends, for the tests that need a process of its own (another user,
// another home folder): the units' start, the main window's start, its event loop and its end as
// the program runs them (RunTaluViewer), logged in as the given user. The main window is closed
// as soon as it shows; every message box is answered with its default answer and printed, one
// line each ("message: <text>", line breaks as blanks).
//   viewerchild <program folder> <user>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

#include "app/runviewer.h"
#include "app/startup.h"
#include "frame/userlist.h"
#include "common/printingpresenter.h"
#include "platform/messagepresenter.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: viewerchild <program folder> <user>\n");
    return 2;
  }
  const QString bin = args[1], user = args[2];
  InitializeUnits();
  testsupport::PrintingPresenter presenter;
  platform::setMessagePresenter(&presenter);
  SetLoginDialog([&user](TUserList&, const QString&) { return user; });
  // The user closes the main window once it is there.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) w->close();
  });
  closer.start(10);
  const QStringList none;
  const int result = RunTaluViewer(bin, bin + QStringLiteral("TALUViewer"), &none);
  closer.stop();
  FinalizeUnits();
  SetLoginDialog({});
  platform::setMessagePresenter(nullptr);
  std::printf("done %d\n", result);
  return result;
}

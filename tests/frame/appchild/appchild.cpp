// Another instance of the program on the same program folder, for the tests: starts the
// application object there, logs in, prints "started", waits for a go file, makes the
// changes given and ends (writing its settings and users back), printing every message.
//   appchild <program folder> <user> <go file> [add <new user>] [zoom <preview zoom>]
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>

#include "base/registerclasses.h"
#include "frame/breloxapp.h"
#include "frame/passwordhash.h"
#include "frame/product.h"
#include "frame/registerclasses.h"
#include "common/printingpresenter.h"
#include "platform/messagepresenter.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qapp(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: appchild <program folder> <user> <go file> [add <name>] [zoom <n>]\n");
    return 2;
  }
  const QString bin = args[1], user = args[2], goFile = args[3];
  RegisterBaseClasses();
  RegisterFrameClasses();
  SetPasswordHashIterations(1000);
  testsupport::PrintingPresenter presenter;
  platform::setMessagePresenter(&presenter);
  SetLoginDialog([&user](TUserList&, const QString&) { return user; });

  tBreloxAppParams p;
  p.AppName = QStringLiteral("TALUViewer");
  p.Version = QStringLiteral("7.1");
  p.ProductNo = kViewerProductNo;
  p.ModuleFlags = 15;
  p.VariantCode = 1;
  p.ExeDir = bin;
  p.ExeFile = bin + QStringLiteral("TALUViewer");
  auto app = CreateApplication<tBreloxApp>(p);
  if (app->StartFailed || !app->GetUserList()) {
    std::printf("failed\n");
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);
  for (int i = 0; i < 6000 && !QFile::exists(goFile); ++i) QThread::msleep(10);
  for (int i = 4; i + 1 < args.size(); i += 2) {
    if (args[i] == QStringLiteral("add")) app->GetUserList()->AddNewUser(args[i + 1], QString());
    if (args[i] == QStringLiteral("zoom")) app->Vorschauzoom = static_cast<int16_t>(args[i + 1].toInt());
  }
  app.reset();
  std::printf("done\n");
  std::fflush(stdout);
  platform::setMessagePresenter(nullptr);
  return 0;
}

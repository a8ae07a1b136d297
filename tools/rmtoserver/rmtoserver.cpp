// Copies the record-manager files of a folder that the settings set to a database server onto
// that server, or those of a local copy of it onto the server that --connection names (see
// platform/recordmanager/foldercopy.h and docs/several-workstations.md).
//   rmtoserver [--connection "<libpq parameters>"] <folder>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/recordmanager/foldercopy.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString connection;
  if (args.size() >= 2 && args[0] == QStringLiteral("--connection")) {
    connection = args[1];
    args = args.mid(2);
  }
  if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
    std::fprintf(stderr, "usage: rmtoserver [--connection \"<libpq parameters>\"] <folder>\n");
    return 2;
  }
  const auto result = platform::recordmanager::CopyFolderToServer(args[0], connection);
  for (const QString& line : result.copied) std::printf("kopiert: %s\n", line.toLocal8Bit().constData());
  for (const QString& line : result.report)
    std::fprintf(result.ok ? stdout : stderr, "%s\n", line.toLocal8Bit().constData());
  return result.ok ? 0 : 1;
}

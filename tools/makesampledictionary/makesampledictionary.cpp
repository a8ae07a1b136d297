// Writes the sample data-description dictionary brelox.ddd into the folder given as the
// first argument.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "base/registerclasses.h"
#include "dataengine/registerclasses.h"
#include "sampledictionary.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: makesampledictionary <folder>\n");
    return 2;
  }
  RegisterBaseClasses();
  RegisterDataengineClasses();
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!sampledictionary::WriteDictionaryFile(folder, sampledictionary::BuildSampleDictionary())) {
    std::fprintf(stderr, "cannot write %s/brelox.ddd\n", qPrintable(folder));
    return 1;
  }
  return 0;
}

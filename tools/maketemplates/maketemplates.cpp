// Writes the shipped page templates into the program directory: every data/templates/<NAME>.tpl
// becomes <NAME>.CFM. Usage: maketemplates <program directory> <source folder> <stamp file>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "base/registerclasses.h"
#include "printing/commandlist.h"
#include "templatesource.h"

// Registers the base and printing classes, then converts every *.tpl file of the source folder, in
// name order, into a template in the program directory: "deck.tpl" becomes "DECK.CFM". A wrong
// argument count returns 2. The first failing file prints its error and returns 1, and templates
// written before it stay. The stamp file is written with "ok" only after every file succeeds.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: maketemplates <program directory> <source folder> <stamp file>\n");
    return 2;
  }
  RegisterBaseClasses();
  RegisterPrintingClasses();
  const QDir ziel(QString::fromLocal8Bit(argv[1]));
  const QDir quelle(QString::fromLocal8Bit(argv[2]));
  const QStringList dateien = quelle.entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name);
  for (const QString& d : dateien) {
    QString fehler;
    const QString name = d.left(d.size() - 4).toUpper() + QStringLiteral(".CFM");
    if (!templatesource::Write(quelle.filePath(d), ziel.filePath(name), fehler)) {
      std::fprintf(stderr, "maketemplates: %s\n", qPrintable(fehler));
      return 1;
    }
  }
  QFile stamp(QString::fromLocal8Bit(argv[3]));
  if (!stamp.open(QIODevice::WriteOnly)) return 1;
  stamp.write("ok\n");
  return 0;
}

// makelanguagefile: compiles the readable language texts (every *.txt of a folder) into a
// language file with the program's own writer.
//   makelanguagefile <language file> <text folder>
// Numbers without a text get the empty text. Faults in the sources stop with the file and
// line and a non-zero exit code, so that the build fails.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagefile.h"
#include "base/lang/languagetextsource.h"
#include "base/registerclasses.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    err << "usage: makelanguagefile <language file> <text folder>\n";
    return 2;
  }
  const QString output = args[1];
  const QString folder = args[2];
  try {
    RegisterBaseClasses();
    const QStringList files = LanguageTextSourceFiles(folder);
    if (files.isEmpty()) {
      err << "makelanguagefile: no *.txt files in " << folder << "\n";
      return 1;
    }
    const std::map<int, QString> texts = ReadLanguageTextSources(files);
    tLanguageFile file;
    const int last = texts.empty() ? 0 : texts.rbegin()->first;
    for (int nr = 1; nr <= last; ++nr) {
      const auto it = texts.find(nr);
      file.AddText(it == texts.end() ? QString() : it->second);
    }
    QDir().mkpath(QFileInfo(output).absolutePath());
    SaveLanguageFile(output, &file);
    // Read it back as the program does: the written file must load.
    if (LoadLanguageFile(output)->GetCount() != last) {
      err << "makelanguagefile: " << output << " does not read back\n";
      return 1;
    }
  } catch (const tLanguageTextSourceError& e) {
    err << "makelanguagefile: " << QDir(folder).absolutePath() << "/" << e.message() << "\n";
    return 1;
  } catch (const Exception& e) {
    err << "makelanguagefile: " << e.Message() << "\n";
    return 1;
  }
  return 0;
}

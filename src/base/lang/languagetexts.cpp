/*
 * Keeps the one loaded language file and the name last asked for in a function-local static, so
 * every routine here reads and replaces the same state. OpenLanguageFile records the name before
 * it loads, so ReopenLanguageFile tries that name again even after a failed open.
 */
#include "base/lang/languagetexts.h"

#include "base/stream/tvstream.h"

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagefile.h"

namespace {
struct TextState {
  std::unique_ptr<tLanguageFile> file;
  QString fileName;
};
TextState& state() {
  static TextState s;
  return s;
}
}  // namespace

QString GetLanguageText(int nr) {
  const tLanguageFile* file = state().file.get();
  // Numbers outside 1..GetCount() are rejected here, so GetText is only asked for numbers the file
  // holds.
  if (!file || nr <= 0 || nr > file->GetCount()) return {};
  return file->GetText(nr);
}

void OpenLanguageFile(const QString& fileName) {
  CloseLanguageFile();
  state().fileName = fileName;
  QString reason;
  try {
    const tStreamErrorsToLog quiet;  // the message below names the file
    state().file = LoadLanguageFile(fileName, false);
    return;
  } catch (const Exception& e) {
    reason = e.Message();
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  }
  // Both kinds of exception end here and leave as one Exception; only their message is kept.
  throw Exception(DelphiFormat(QStringLiteral("Fehler beim Öffnen der Sprachdatei \"%S\"."), {fileName}) +
                  u'\r' + reason);
}

void CloseLanguageFile() { state().file.reset(); }
bool IsLanguageFileOpen() { return state().file != nullptr; }
void ReopenLanguageFile() { OpenLanguageFile(state().fileName); }
QString LanguageFileName() { return state().fileName; }
const tLanguageFile* LoadedLanguageFile() { return state().file.get(); }
void SetLoadedLanguageFile(std::unique_ptr<tLanguageFile> file) { state().file = std::move(file); }

void DoneLanguageTexts() {
  CloseLanguageFile();
  state().fileName.clear();
}

/*
 * Keeps the program-wide fault-text list in a function-local static unique_ptr, fills it from the
 * object file in the program folder, and serves texts with surrounding blanks removed.
 * LoadStoerungsTexte replaces the list only after a successful read, so a failed load keeps the
 * previous list, and it then makes sure a non-empty list exists. StoerungsTexte hands out a
 * non-owning pointer that FreeStoerungsTexte invalidates.
 */
#include "study/stoerungstexte.h"

#include "base/stream/tvstream.h"
#include "base/text/fileroutines.h"

#include <QFileInfo>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/objectfile.h"
#include "base/text/stringroutines.h"
#include "masterdata/stammappaccess.h"

namespace {

std::unique_ptr<tStoerungsTexte>& Global() {
  static std::unique_ptr<tStoerungsTexte> liste;
  return liste;
}

QString TrimBlanks(const QString& s) {
  // Only spaces are trimmed, not tabs or other white space; an all-blank text becomes empty.
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == QLatin1Char(' ')) ++a;
  while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
  return s.mid(a, b - a);
}

}  // namespace

QString tStoerungsTexte::GetText(int nr) const {
  if (nr < 1 || nr > Count()) return QString();
  // Texts are numbered from 1, so nr 1 reads position 0.
  return TrimBlanks(At(nr - 1));
}

void LoadStoerungsTexte() {
  const tStammAppAccess* app = StammAppAccess();
  const QString datei = FindFileAnyCase((app ? app->GetExePath() : QString()) + QLatin1String(kStoerungsTexteDatei));
  if (app && QFileInfo(datei).isFile()) {
    // The collection's fields, without header and class id.
    tObjectFileLayout layout;
    // The file has no class id to dispatch on, so this reader constructs with the loading tag and
    // lets Load read the collection's fields directly.
    layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
      auto liste = std::make_unique<tStoerungsTexte>(kLoading);
      liste->Load(s);
      return liste;
    };
    int16_t status = 0;
    std::unique_ptr<tStoerungsTexte> liste;
    try {
      tObjectFileResult r = LoadObjectFileOf<tStoerungsTexte>(datei, layout);
      // A failed result without a status of its own is reported as a read error, so the message
      // never shows status 0.
      status = r.Ok() ? 0 : (r.Status != 0 ? r.Status : streamstatus::ReadError);
      liste = TakeRoot<tStoerungsTexte>(r);
    } catch (const Exception&) {
      status = streamstatus::ReadError;
    }
    if (status != 0 || !liste)
      ShowError(GetLanguageText(2630) + QLatin1Char(' ') + AlignRightStr(QString::number(status), QLatin1Char(' '), 4) +
                GetLanguageText(2631));
    else
      Global() = std::move(liste);
  }
  // This also runs after a failed or skipped load, so callers always find a list afterwards.
  if (!Global()) Global() = std::make_unique<tStoerungsTexte>(10, 5);
  if (Global()->Count() == 0) Global()->Insert(QStringLiteral("ungültig"));
}

tStoerungsTexte* StoerungsTexte() { return Global().get(); }

void FreeStoerungsTexte() { Global().reset(); }

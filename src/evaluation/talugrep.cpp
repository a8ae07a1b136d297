/*
 * Implements the study-file search. MatchFile loads each file's study, then applies the text
 * search, the plausibility check or both, as the Suchart bits select. The text search upper-cases
 * the three search texts unless case matters. Each chosen part of the study reports which texts it
 * contains, and the three hits are combined by AND or OR. The free cover sheet is filled from the
 * study before it is searched, so its computed fields can match too.
 */
#include "evaluation/talugrep.h"

#include <QLocale>

#include "base/fields/beschreibung.h"
#include "base/stream/exceptions.h"
#include "base/stream/loadingfile.h"
#include "evaluation/freiesdeckblattfelder.h"
#include "evaluation/validitycheck.h"
#include "study/ablauftext.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/freiesdeckblatt.h"
#include "study/studieninfo.h"
#include "study/zeitstudie.h"

tTaluGrepClass::tTaluGrepClass(const QString& searchText1, const QString& searchText2, const QString& searchText3,
                               uint16_t combination, bool matchCase, bool active)
    : tGrepBaseClass32(searchText1, searchText2, searchText3, combination, matchCase, active) {
  PrepareTexts();
}

void tTaluGrepClass::PrepareTexts() {
  if (MatchCase) {
    SuchText1 = SearchText1;
    SuchText2 = SearchText2;
    SuchText3 = SearchText3;
  } else {
    const QLocale locale;
    SuchText1 = locale.toUpper(SearchText1);
    SuchText2 = locale.toUpper(SearchText2);
    SuchText3 = locale.toUpper(SearchText3);
  }
}

bool tTaluGrepClass::HasSearchCriteria() const {
  bool ok;
  // With the text bit set, the base class must accept the search texts and at least one part of
  // the study must be chosen.
  if (Suchart & kSucheText)
    ok = Suchart != 0 && tGrepBaseClass32::HasSearchCriteria() &&
         (SucheKomplett || SucheThema || SucheDeckblatt || SucheBemerkung || SucheAblauftexte || SucheAbschnitte);
  else
    ok = Suchart != 0;
  // The error search also needs at least one check rule in PruefOptionen.
  if (Suchart & kSucheFehler) return ok && PruefOptionen != 0;
  return ok;
}

bool tTaluGrepClass::MatchFile(const QString& fileName) {
  if (!tGrepBaseClass32::MatchFile(fileName) || Suchart == 0) return false;
  Dateiname = fileName;
  std::unique_ptr<tZeitstudie> studie;
  {
    // Messages shown while the study is loaded name this file.
    tLoadingFileNameScope scope([this] { return Dateiname; });
    bool ok = false;
    try {
      studie = LoadZeitstudie(fileName, true, ok);
    } catch (const Exception&) {
      // Exceptions of type Exception pass through unchanged; only other standard exceptions are
      // wrapped below.
      throw;
    } catch (const std::exception& e) {
      // Anything else the loader meets counts as a file that could not be read.
      throw Exception(QString::fromLocal8Bit(e.what()));
    }
  }
  // A loader that returns no study without throwing still fails the file.
  if (!studie) throw Exception(QStringLiteral("Die Zeitstudie konnte nicht geladen werden."));
  bool result = true;
  if (Suchart & kSucheText) result = MatchText(*studie);
  // The && short-circuits, so after a failed text match the check is not run. Otherwise the file
  // matches only when RunValidityCheck over all work places with the chosen rules returns false.
  if (Suchart & kSucheFehler) result = result && !RunValidityCheck(studie.get(), kVCAlleAPlaetze, PruefOptionen);
  return result;
}

void tTaluGrepClass::SearchObject(tStreamable* object, bool found[3]) const {
  // A part is skipped once all three texts are found, since it could change nothing.
  if (!object || (found[0] && found[1] && found[2])) return;
  const QString* texte[3] = {&SuchText1, &SuchText2, &SuchText3};
  // An empty search text is never found. A SearchText result of 0 counts as a hit, and case is
  // ignored unless MatchCase is set.
  for (int k = 0; k < 3; ++k)
    found[k] = found[k] || (!texte[k]->isEmpty() && object->SearchText(*texte[k], !MatchCase) == 0);
}

bool tTaluGrepClass::MatchText(tZeitstudie& studie) {
  // The texts are prepared again, so changes to SearchText1..3 or MatchCase made since
  // construction take effect.
  PrepareTexts();
  studie.SetDateiname(Dateiname);
  bool found[3] = {false, false, false};
  if (SucheKomplett || SucheThema) SearchObject(&studie.GetStudienInfo(), found);
  if (SucheKomplett || SucheDeckblatt) {
    SearchObject(&studie.GetDeckblatt(), found);
    if (tFreiesDeckblatt* frei = studie.GetFreiesDeckblatt()) {
      // Filling the fields first makes the computed cover-sheet values searchable.
      BelegeFelderFreiesDeckblatt(&studie, frei);
      SearchObject(frei, found);
    }
  }
  if (SucheKomplett || SucheBemerkung) SearchObject(&studie.GetBeschreibung(), found);
  if (SucheKomplett || SucheAblauftexte) SearchObject(studie.GetAblauftextListe(), found);
  if (SucheKomplett || SucheAbschnitte) SearchObject(&studie.GetAPlatzListe(), found);

  switch (Combination) {
    case 1:
      // With OR, empty texts are never found, so three empty texts give false.
      return found[0] || found[1] || found[2];
    case 0: {
      // With AND, empty texts are ignored: for texts "A", "", "" only found[0] counts. Three empty
      // texts never match.
      if (SuchText1.isEmpty() && SuchText2.isEmpty() && SuchText3.isEmpty()) return false;
      return (SuchText1.isEmpty() || found[0]) && (SuchText2.isEmpty() || found[1]) &&
             (SuchText3.isEmpty() || found[2]);
    }
    default:
      throw EDevException::CreateFmt(QStringLiteral("Ungültige Verknüpfungsoption (%D)."),
                                     {static_cast<int>(Combination)}, QStringLiteral("tTaluGrepClass.MatchText"));
  }
}

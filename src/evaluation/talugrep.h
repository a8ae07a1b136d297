#pragma once
// The search in study files behind the open dialog: for each listed file the study is loaded
// (quietly: the readers of the old text formats show no message) and matches by up to three
// texts in chosen parts of the study, by having logical errors of the plausibility check, or
// both. The file is never written: the name is set on the study in memory only.
#include <QString>
#include <cstdint>

#include "frame/grepbase.h"

class tStreamable;
class tZeitstudie;

// Suchart bits.
inline constexpr uint8_t kSucheText = 0x01;
inline constexpr uint8_t kSucheFehler = 0x02;

class tTaluGrepClass : public tGrepBaseClass32 {
 public:
  // Presets SucheKomplett, Suchart 1 (text search) and PruefOptionen 31 (all five rules).
  tTaluGrepClass(const QString& searchText1, const QString& searchText2, const QString& searchText3,
                 uint16_t combination, bool matchCase, bool active);

  bool HasSearchCriteria() const override;
  // True when the study in the file matches. A file that is not a loadable study raises
  // "Die Zeitstudie konnte nicht geladen werden." (the search then counts it as failed).
  bool MatchFile(const QString& fileName) override;
  // The texts of the study's searched parts; raises "Ungültige Verknüpfungsoption (%D)." for a
  // combination other than 0 (AND) and 1 (OR).
  bool MatchText(tZeitstudie& studie);
  // SuchText1..3 from SearchText1..3: upper case unless the search is case-sensitive.
  void PrepareTexts();

  QString SuchText1;
  QString SuchText2;
  QString SuchText3;
  QString Dateiname;
  bool SucheKomplett = true;
  bool SucheThema = false;
  bool SucheDeckblatt = false;
  bool SucheBemerkung = false;
  bool SucheAblauftexte = false;
  bool SucheAbschnitte = false;
  uint8_t PruefOptionen = 31;
  uint8_t Suchart = kSucheText;

 private:
  void SearchObject(tStreamable* object, bool found[3]) const;
};

#pragma once
// Taking over the text catalogues of the master-data folder: the work methods of
// "standard.kat" with their standard texts, remarks and formulas into the work-method
// database, and the influence factors of "efg.kat" into one category "Allgemeine
// Einflußgrößen" of the influence-factor database. Each runs in a modal progress dialog that
// can be cancelled.
#include <QString>
#include <array>
#include <cstdint>
#include <exception>

#include "frame/ui/dlgprogress.h"

class tGrundListe;
class tKalkDatenbank;

// Work methods. Keeps "bemerk.dat" open for its whole life.
class tDlgProgressAV : public tDlgProgress {
  Q_OBJECT
 public:
  // Raises for a nil database or list and (text 1014) when "bemerk.dat" cannot be opened.
  tDlgProgressAV(tKalkDatenbank* Db, tGrundListe* Liste);
  ~tDlgProgressAV() override;

  // Shows the dialog modally, which runs the import. A failure of the import closes the
  // dialog and is raised again here.
  int Execute();

  tKalkDatenbank* Datenbank;  // not owned
  tGrundListe* Liste;         // not owned
  uint8_t Abbruch = 0;
  std::array<uint8_t, 128> BemerkungPos{};
  int BemerkungStatus = -1;

 protected:
  void CancelClicked() override { Abbruch = 1; }
  void AfterShow() override;

 private:
  void Import();
  void ImportEntry(int Index);
  std::exception_ptr failure_;
};

// Influence factors: stored all at once, or not at all after a cancel.
class tDlgProgressEFG : public tDlgProgress {
  Q_OBJECT
 public:
  tDlgProgressEFG(tKalkDatenbank* Db, tGrundListe* Liste);
  int Execute();

  tKalkDatenbank* Datenbank;  // not owned
  tGrundListe* Liste;         // not owned
  uint8_t Abbruch = 0;

 protected:
  void CancelClicked() override { Abbruch = 1; }
  void AfterShow() override;

 private:
  void Import();
  std::exception_ptr failure_;
};

// The routines of the Import operations; every failure is shown in an error box under
// "Fehler beim Importieren der Arbeitsverfahren." / "... der Einflußgrößen.".
void AVImport(tKalkDatenbank* Db);
void EFGImport(tKalkDatenbank* Db);

// Installs both as the Import operations of the two databases.
void InstallKatalogImportRoutinen();

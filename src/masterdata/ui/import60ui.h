#pragma once
// The routines that take over version-6.0 data: each asks where the old files are, runs the
// import with the "Bitte warten" window (and, for work plans, the "Anteile" window) and
// frees everything also when the import fails; the failure then reaches the caller.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "masterdata/kalk/import60.h"

class QLabel;
class QProgressBar;
class TDlgRunning;
class tKalkDatenbank;

// "Anteile": how the time of the work-plan import divides between reading, building and
// storing, as three bars of 0..100.
class TDlgAnteil : public QDialog {
  Q_OBJECT
 public:
  explicit TDlgAnteil(QWidget* owner = nullptr);

  void AddLesen(int32_t Ms);
  void AddErzeugen(int32_t Ms);
  // Also sets the three bars to each share of the whole, rounded.
  void AddSpeichern(int32_t Ms);

  int32_t Lesen = 0;
  int32_t Speichern = 0;
  int32_t Erzeugen = 0;
  int32_t Gesamt = 0;

  QLabel* LblLesen;
  QLabel* LblErzeugen;
  QLabel* LblSpeichern;
  QProgressBar* BarLesen;
  QProgressBar* BarErzeugen;
  QProgressBar* BarSpeichern;
};

// The windows of an import on the screen: the "Bitte warten" window, stay on top, owned by
// the main window, and on request "Anteile". Both go with the object.
class tImportAnzeigeUi : public tImportAnzeige60 {
 public:
  tImportAnzeigeUi();
  ~tImportAnzeigeUi() override;
  void StartAnteile() override;
  void Start(const QString& Zeile, int32_t Gesamt) override;
  bool Step() override;
  void AddLesen(int32_t Ms) override;
  void AddErzeugen(int32_t Ms) override;
  void AddSpeichern(int32_t Ms) override;

  std::unique_ptr<TDlgRunning> Running;
  std::unique_ptr<TDlgAnteil> Anteile;
};

// Standard operations from STDVOR2S.STD, STDVOR3S.STD and STDVORBS.STD of a folder chosen with
// the path dialog (starting at the calculation-data folder).
void STDVorImport(tKalkDatenbank* Db);
// Cost centres from MASCHINE.DAT of a folder chosen with the path dialog (starting at the
// master-data folder).
void KSTImport(tKalkDatenbank* Db);
// Work plans from the four files of the prefix of a work-plan file chosen with the file
// dialog (starting in the calculation-data folder). A name that is not <prefix>1A.APL, 2A.APL,
// 3A.APL or BA.APL is refused with a message.
void AplanImport(tKalkDatenbank* Db);

// Installs the routines as the Import operations of the databases.
void InstallImport60Routinen();

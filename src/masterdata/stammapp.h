#pragma once
// The master-data application object: the application object of the programs that work with
// master data. Besides the frame's duties it knows the master-data and calculation folders,
// owns the time kinds, both catalogues and the calculation settings, keeps the catalogue
// code mode and the current catalogue code, and reloads the master data (time kinds,
// catalogues, data-description dictionary) whenever the master-data folder changes.
//
// Catalogue codes: work-method and influence-factor codes are stored as 2 bytes. In the
// two-character mode these are two ordinary characters; in the four-character mode a code of
// four digits is packed into two bytes of 100 + each two-digit number. In memory a stored
// code is a QString whose characters are the bytes in the Windows code page.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "dataengine/btrieveapp.h"
#include "masterdata/stammappaccess.h"

class tZAListe;
class tEFGListe;
class tAVListe;
class tEinstKalk;

class tStammApp : public tBtrieveApp, public tStammAppAccess {
 public:
  // The first six arguments go to the frame's application object; `onStammdatenGeladen` is
  // called after every reload of the master data, `dictionaryWritable` is passed to the
  // data-description dictionary when it is created.
  tStammApp(tBreloxAppParams params, std::function<void(tStammApp*)> onStammdatenGeladen,
            uint8_t dictionaryWritable);
  ~tStammApp() override;

  // Reads the old tariff keys of section "Sonstige_Einstellungen". Keys that ask for no
  // migration ("TarifZuschlagTu" false) are deleted at once; the others stay until the
  // migrated defaults are stored.
  void ReadINIFile(tBreloxCustomIniFile* ini) override;
  // Writes the migrated tariff defaults when the master-data folder is already known.
  void ReadINIFileUser(tBreloxCustomIniFile* ini) override;
  // Bit 1 (master data): empties the catalogue code and reloads time kinds, catalogues and
  // dictionary; then the frame's event; then the hooks.
  void PathSettingsChanged(int32_t changedKinds) override;
  bool GetLongCodes() const override { return LongCodes; }
  void SetLongCodes(bool value) override { LongCodes = value; }

  // The folder of search-path kind 1 (master data) and of kind 128 (calculation data) of
  // the current setting, with a trailing separator; empty without path settings.
  QString GetStammdatenPfad() const override;
  QString GetKalkDatenPfad() const;

  // 4 in the four-character code mode, else 2.
  int GetCodeLaenge() const { return LongCodes ? 4 : 2; }
  // Keeps the first 2 characters.
  void SetKatalogCode(const QString& code) { KatalogCode = code.left(2); }
  const QString& GetKatalogCode() const { return KatalogCode; }

  // "zeitart.glo" and "Zeitarten.dca" of the master-data folder; the current list is
  // replaced only when a list could be read.
  void LoadZeitarten();
  void LoadEFGKatalog();
  void LoadAVKatalog();
  // Creates, reloads or frees the data-description dictionary for the master-data folder.
  void UpdateClassDictionary();

  // The file names of the master-data folder. The per-work-method names are empty unless the
  // stored code has exactly 2 characters.
  QString GetAVKatalogDatei() const;
  QString GetEFGKatalogDatei() const;
  QString GetStdTextDatei(const QString& code) const;
  QString GetFormelDatei(const QString& code) const;
  QString GetAFormelDatei(const QString& code) const;

  // What the main window calls right after creating this object: long codes off, the
  // calculation settings read from the user's section "Sonstige_Einstellungen".
  void MainFormCreated();
  // What the main window calls while it writes its settings at shutdown: the rating-rounding
  // keys of the calculation settings ("LGRundung" -1, "LGRundungAktiv", "LGRundungsgrenze").
  // The file is the user's settings file unless one is given.
  void MainFormClosing();
  void WriteEinstKalk(tBreloxCustomIniFile& ini) const;

  // What the master-data models ask (installed as their access while the object lives).
  bool IsEditionVariant1() const override { return tBreloxApp::IsEditionVariant1(); }
  bool IsEditionVariant2() const override { return tBreloxApp::IsEditionVariant2(); }
  bool IsEditionVariant3() const override { return tBreloxApp::IsEditionVariant3(); }
  QString GetExePath() const override { return tBreloxApp::GetExePath(); }

  bool LongCodes = false;
  // Set when the user declined to switch the code mode: the question is not asked again.
  bool CodeModusNichtFragen = false;
  QString KatalogCode;
  std::function<void(tStammApp*)> OnKalkDatenPfadGeaendert;
  std::function<void(tStammApp*)> OnStammdatenGeladen;
  uint8_t DictionaryWritable = 0;
  std::function<void(tStammApp*)> OnStammdatenLaden;
  // The old tariff keys, kept until the migration has run.
  bool TarifZuschlagTu = false;
  float TarifGrenze1 = 50;
  float TarifGrenze2 = 100;
  float TarifZu1 = 25;
  float TarifZu2 = 20;
  float TarifZu3 = 0;
  std::unique_ptr<tZAListe> Zeitarten;
  std::unique_ptr<tEFGListe> EFGKatalog;
  std::unique_ptr<tAVListe> AVKatalog;
  std::unique_ptr<tEinstKalk> EinstKalk;

 private:
  // Writes the surcharge defaults from the old tariff keys into "Zuschlag.glo" of the
  // master-data folder, once that folder is known, and then deletes the old keys; the flag
  // is reset in any case. A failure is shown and ends nothing: the old keys stay, so that the
  // next start tries again.
  void MigrateTarifZuschlag();
  void DeleteTarifKeys(tBreloxCustomIniFile& ini) const;
};

// The application object typed as the master-data application (nullptr outside its life).
tStammApp* StammApp();
void SetStammApp(tStammApp* app);

// Makes the master-data application object, runs the start between the trace lines
// "· tStammApp.Create ..." and "· ... tStammApp.Create" and creates the calculation
// settings. A failed start is reported only through the start-failed flag.
std::unique_ptr<tStammApp> CreateStammApp(tBreloxAppParams params,
                                          std::function<void(tStammApp*)> onStammdatenGeladen,
                                          uint8_t dictionaryWritable);

// The stored 2-byte form of a code as the user types it, and back. Both follow the code mode
// of the application object (two-character mode without one) and ask AskCodeModusWechsel
// when the code does not fit the mode; the converted value is returned either way. The
// result is whether the code fitted.
bool ConvertCode4ToCode2(const QString& code, QString& code2);
bool ConvertCode2ToCode4(const QString& code2, QString& code4);
// Offers to switch the code mode, unless the question is already on the screen or the user
// declined once in this run.
void AskCodeModusWechsel();

// A stored code character and its byte (Windows code page).
uint8_t KatalogCodeByte(QChar ch);
QChar KatalogCodeChar(uint8_t byte);

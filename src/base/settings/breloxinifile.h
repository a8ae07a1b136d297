#pragma once
// Settings files with per-user sections. With a user list attached, every section name a
// caller passes is turned into Section + "_" + the current user's name in German upper case
// without blanks, so that global and per-user settings share one file. The typed reads and
// writes of the platform class go through ReadString and WriteString and so reach the
// per-user section too. Failures of the file are raised as Exception.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/inifile.h"

// What the settings files need of the user list: the current user's name (empty when
// nobody is logged in). The user list of the application frame implements it.
class tIniUserList {
 public:
  virtual ~tIniUserList() = default;
  virtual QString GetCurrentUserName() const = 0;
};

// Font style bits, used by every integer-coded style in the settings.
using tFontStyles = uint8_t;
inline constexpr tFontStyles fsBold = 1;
inline constexpr tFontStyles fsItalic = 2;
inline constexpr tFontStyles fsUnderline = 4;
inline constexpr tFontStyles fsStrikeOut = 8;

class tBreloxCustomIniFile : public platform::TCustomIniFile {
 public:
  // Keeps the user list (not owned, may be nil). The inner file is made by the subclass's
  // constructor through CreateIniFile (a virtual call is not possible from here).
  tBreloxCustomIniFile(const tIniUserList* userList, const QString& fileName);
  ~tBreloxCustomIniFile() override;

  QString GetUserSection(const QString& section) const;
  // "Ungültige Einstellungsdateiinstanz." when the inner file is missing.
  void CheckIniFile() const;

  QString ReadString(const QString& section, const QString& ident, const QString& def) override;
  void WriteString(const QString& section, const QString& ident, const QString& value) override;
  QStringList ReadSection(const QString& section) override;
  QStringList ReadSections() override;
  QStringList ReadSectionValues(const QString& section) override;
  void EraseSection(const QString& section) override;
  void WriteSectionValues(const QString& section, const QStringList& values) override;
  void DeleteKey(const QString& section, const QString& ident) override;
  void UpdateFile() override;

  // Extended values in the 23-character exponent form, independent of the decimal
  // separator; a text that is no number raises "Fehler beim Lesen eines numerischen Wertes.".
  long double ReadExt(const QString& section, const QString& ident, long double def);
  void WriteExt(const QString& section, const QString& ident, long double value);
  // -1 (or nothing) gives `def`, any other value the style set of its low four bits.
  tFontStyles ReadFontStyle(const QString& section, const QString& ident, tFontStyles def);

  const tIniUserList* UserList() const { return userList_; }

 protected:
  // Makes the inner file; the base raises "Aufruf der abstrakten Methode
  // tBreloxCustomIniFile.CreateIniFile.".
  virtual std::unique_ptr<platform::TCustomIniFile> CreateIniFile();
  std::unique_ptr<platform::TCustomIniFile> inner_;

 private:
  const tIniUserList* userList_;
};

// The plain settings file: the inner file is the platform's profile file on FileName.
class tBreloxIniFile : public tBreloxCustomIniFile {
 public:
  tBreloxIniFile(const tIniUserList* userList, const QString& fileName);

 protected:
  std::unique_ptr<platform::TCustomIniFile> CreateIniFile() override;
};

// The application's settings file (<program directory><program name>.INI with the
// application's user list); installed by the application object. Without it, nullptr.
void SetAppIniFileFactory(std::function<std::unique_ptr<tBreloxIniFile>()> factory);
std::unique_ptr<tBreloxIniFile> CreateAppIniFile();

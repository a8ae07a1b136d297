#pragma once
// The search-path settings of the program: any number of named settings, one of them
// current. Kept in the path file <program directory><application name>.MPE, which holds the
// list in the collection layout from its first byte (no header, no class id).
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/collections/collection.h"
#include "frame/pathsetting.h"

inline constexpr uint16_t kPathSettingListClassID = 22007;
inline constexpr int kPathCheckHelpContext = 61000;

class TPathSettingList;

// The search-path dialog as the start-up check opens it: shown for the list and its current
// setting in the mode that tells it the check opened it (with the hourglass while it is
// made). Answers true when it was closed with OK and reports changes, which it has then
// made to the list.
using tPathCheckDialog = std::function<bool(TPathSettingList& list, int helpContext)>;
void SetPathCheckDialog(tPathCheckDialog dialog);

class TPathSettingList : public tCollection {
 public:
  TPathSettingList(const QString& baseDir, uint16_t productNo);
  explicit TPathSettingList(LoadingTag t);
  // An empty list with "Grundeinstellungen", written to `fileName` at once; a failed write
  // is reported (texts 897 and 898 with the status, or text 394) and the list is kept.
  static std::unique_ptr<TPathSettingList> CreateWithFile(const QString& baseDir, uint16_t productNo,
                                                          const QString& fileName);

  uint16_t GetClassID() const override { return kPathSettingListClassID; }
  // Reads the settings and selects "Grundeinstellungen".
  void Load(tTVStream& s) override;

  void SetBaseInfo(const QString& baseDir, uint16_t productNo);
  const QString& GetBaseDir() const { return BaseDir; }
  uint16_t GetProductNo() const { return ProductNo; }

  const QString& GetCurrentName() const { return CurrentName; }
  // Selects the setting of that name (exact, case-sensitive), else "Grundeinstellungen".
  void SelectSetting(const QString& name);
  TPathSetting* GetCurrentSetting() const;
  TPathSetting* SettingAt(int index) const { return AtAs<TPathSetting>(index); }
  int IndexOfSetting(const QString& name) const;
  TPathSetting* FindSetting(const QString& name) const;
  TPathSetting* GetDefaultSetting() const;

  // The path of the kind in the current (or the named) setting; nullptr without setting.
  TNormPath* GetPath(int32_t kind) const;
  TNormPath* GetSettingPath(const QString& name, int32_t kind) const;

  // Appends "Grundeinstellungen" with all fourteen default paths.
  TPathSetting* AddDefaultSetting();
  // Appends a setting with copies of the paths of "Grundeinstellungen"; nullptr when that
  // setting is missing.
  TPathSetting* AddSetting(const QString& name);
  // Appends a setting (owned) and makes the list its owner.
  TPathSetting* AddSettingObject(std::unique_ptr<TPathSetting> setting);
  void CompleteAllSettings();

  int32_t GetRequiredKinds() const;
  // 0 when every required directory of the current setting exists, -1 without a current
  // setting, otherwise the kind of the first missing one (after the dialog, see the .cpp).
  // A `note` is shown in place of the message about the first missing path and opens the
  // dialog also when none is missing.
  int32_t CheckPaths(bool allowDialog, const QString& fileName, const QString& note = QString());

  // Paths that a former writer of the path file stored damaged get back the folder they stood
  // for where that is known exactly. With letters replaced only (and the folder missing): the
  // folder below the program directory or the kind's default, whichever exists and gives that
  // image. Cut to 255 bytes, wherever the cut fell (inside a name, right after a separator,
  // where an existing parent folder or the program folder is left): only the kind's default
  // folder, when it exists and gives that image (a kind the program does not use takes it in
  // any case). Any other cut path is cleared (never guessed, never a parent folder) and named
  // in `lost`. Answers how many were taken back.
  int RepairFormerImages(QStringList* lost = nullptr);
  // Notes a path whose folder the file held whole (in the block after the list): a folder of
  // 255 bytes read that way is no former writer's cut.
  void NoteWholeDirectory(const TNormPath* path) { wholeDirectories_.insert(path); }

  // Writes the list to the file (temporary file, then rename); the stream status (`reason`, when
  // given, gets why a write failed). Texts the fields cannot hold are kept whole in a block
  // after the list.
  int16_t WriteToFile(const QString& fileName, QString* reason = nullptr) const;
  // The same, with the messages of a failed write (naming the file and the reason).
  void WriteToFileReporting(const QString& fileName) const;

  QString BaseDir;
  uint16_t ProductNo = 0;
  QString CurrentName;

 private:
  void adoptSettings();
  QSet<const TNormPath*> wholeDirectories_;
};

// The one message about the paths RepairFormerImages could not take back (its `lost` lines).
QString FormerPathsLostText(const QString& fileName, const QStringList& lost);

// Reads a path file. Returns the list (with the settings' owner set and "Grundeinstellungen"
// selected) or nullptr; `status` receives the stream status (-1 when the file cannot be opened)
// and `reason`, when given, why it failed in German (a file that ends inside its content or
// whose rest is zeros is damaged).
std::unique_ptr<TPathSettingList> LoadPathSettingList(const QString& fileName, int16_t& status,
                                                      QString* reason = nullptr);

#pragma once
// The list of recently opened files of the program, most recent first, shown as numbered
// entries at the end of a menu (the main window's file menu). Choosing an entry asks the
// owner to open that file. The list is kept in section "Historie" of the settings file.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class tBreloxCustomIniFile;

// The file names, most recent first; the search ignores ASCII case.
class tFileColl {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const QString& At(int index) const { return items_[index]; }
  void AtPut(int index, const QString& name) { items_[index] = name; }
  void Insert(const QString& name) { items_.append(name); }
  void AtFree(int index) { items_.removeAt(index); }
  void FreeAll() { items_.clear(); }
  // Index of the first entry equal to Name ignoring ASCII case, Count when none.
  int Search(const QString& name) const;

 private:
  QStringList items_;
};

class tFileHistory {
 public:
  static constexpr int16_t kMaxCountLimit = 9;
  static constexpr const char* kSection = "Historie";

  // `menuItem` (not owned) receives the entries at its end.
  tFileHistory(QMenu* menuItem, std::function<void()> onChange,
               std::function<void(const QString& fileName, bool& accept)> onOpen);
  ~tFileHistory();
  tFileHistory(const tFileHistory&) = delete;
  tFileHistory& operator=(const tFileHistory&) = delete;

  // False when an exception occurred on the way (what was read so far stays).
  bool ReadIni(tBreloxCustomIniFile& ini);
  bool WriteIni(tBreloxCustomIniFile& ini);

  int16_t GetMaxCount() const { return MaxCount; }
  void SetMaxCount(int16_t n);
  int16_t GetMaxChars() const { return MaxChars; }
  void SetMaxChars(int16_t n);
  int Count() const { return Files.Count(); }
  QString GetFile(int index) const;
  void SetFile(int index, const QString& name);
  QString GetCurrentFile() const { return CurrentFile; }
  void SetCurrentFile(const QString& name);

  // Rebuilds the menu entries; files in the folder of `referenceFile` show their name only.
  void BuildMenu(const QString& referenceFile);
  // The entries this object added to the menu (separator first), empty when none.
  std::vector<QAction*> MenuEntries() const;

  std::function<void()> OnChange;
  std::function<void(const QString& fileName, bool& accept)> OnOpen;

 private:
  void changed();
  void addFile(const QString& name);
  void removeMenuEntries(bool later);
  void entryClicked(int index);
  QString displayName(const QString& file, const QString& referenceFolder) const;

  QMenu* MenuItem;
  int16_t MaxCount = 9;
  int16_t MaxChars = 20;
  QString CurrentFile;
  tFileColl Files;
  std::vector<std::unique_ptr<QAction>> MenuItems;
};

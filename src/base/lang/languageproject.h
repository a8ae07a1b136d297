#pragma once
// The language project: the languages of the user interface and the ranges (sets of
// texts), each range keeping its entries in a range-item file of its own, every entry with
// one text per language. Compiling language L appends, range by range in project order, one
// text per entry to a language file (the entry's text in L, else its text in language 0).
//
// Every stored form begins with a version byte; version 0 means nothing else follows.
// Files: the project ("BRELOX Language Project", a plain file stream, only read) and the
// range items ("BRELOX Range Items", a cached file without checksum).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/lang/languages.h"
#include "base/stream/streamable.h"

class tLanguageFile;

inline constexpr uint16_t kLanguageItemClassID = 51500;
inline constexpr uint16_t kRangeItemClassID = 51501;
inline constexpr uint16_t kRangeItemsClassID = 51502;
inline constexpr uint16_t kRangeClassID = 51503;
inline constexpr uint16_t kLanguageClassID = 51504;
inline constexpr uint16_t kLanguageProjectClassID = 51505;
inline constexpr char kLanguageProjectHeader[] = "BRELOX Language Project";
inline constexpr char kRangeItemsHeader[] = "BRELOX Range Items";

// One text of an entry in one language.
class tLanguageItem : public tStreamable {
 public:
  tLanguageItem(uint8_t language = 0, const QString& text = QString()) : Language(language), Text(text) {}
  explicit tLanguageItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kLanguageItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Language = 0;
  QString Text;
};

namespace langproject {

// One entry of a range: an identifier, a category and its texts by language.
class tRangeItem : public tStreamable {
 public:
  tRangeItem(const QString& name = QString(), const QString& category = QString());
  explicit tRangeItem(LoadingTag t);
  uint16_t GetClassID() const override { return kRangeItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void SetModified(bool value) override;
  void ClearModified() override;

  int GetLanguageItemCount() const;
  tLanguageItem* GetLanguageItem(int index) const;  // nullptr outside the list
  int IndexOfLanguage(uint8_t language) const;      // -1 when there is none
  QString GetText(uint8_t language) const;          // empty when there is none
  // Changes the text (modified only when it differs) or adds an entry (modified).
  void SetText(uint8_t language, const QString& text);
  void AddLanguageItem(uint8_t language, const QString& text);
  // The category equals one of the names, ignoring case.
  bool HasCategory(const QStringList& names) const;

  QString Name;
  QString Category;
  std::unique_ptr<tCollection> LanguageItems;
};

// A range of the project: its name, the folder of its range-item file and two texts that
// are kept but not used.
class tRange : public tStreamable {
 public:
  tRange(const QString& name = QString(), const QString& directory = QString())
      : Name(name), Directory(directory) {}
  explicit tRange(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kRangeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // Directory, a "\" added unless it ends with one, Name and ".dri".
  QString GetFileName() const;

  QString Name;
  QString Directory;
  QString Reserved1;
  QString Reserved2;
};

}  // namespace langproject

// The entries of one range.
class tRangeItems : public tStreamable {
 public:
  tRangeItems();
  explicit tRangeItems(LoadingTag t);
  uint16_t GetClassID() const override { return kRangeItemsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void SetModified(bool value) override;
  void ClearModified() override;

  int GetCount() const;
  langproject::tRangeItem* GetItem(int index) const;  // nullptr outside
  void AddItem(std::unique_ptr<langproject::tRangeItem> item);
  bool HasCategory(const QStringList& names) const;

  std::unique_ptr<tCollection> Items;
};

// A language of the project and the name of its compiled language file.
class tLanguage : public tStreamable {
 public:
  tLanguage(uint8_t language = 0, const QString& fileName = QString())
      : Language(language), FileName(fileName) {}
  explicit tLanguage(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kLanguageClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  QString GetName() const { return GetLanguageName(Language); }

  uint8_t Language = 0;
  QString FileName;
};

class tLanguageProject : public tStreamable {
 public:
  tLanguageProject();
  explicit tLanguageProject(LoadingTag t);
  uint16_t GetClassID() const override { return kLanguageProjectClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool IsModified() const override;
  void SetModified(bool value) override;
  void ClearModified() override;

  int GetLanguageCount() const;
  tLanguage* GetLanguage(int index) const;  // nullptr outside
  int GetRangeCount() const;
  langproject::tRange* GetRange(int index) const;  // nullptr outside
  int IndexOfLanguage(uint8_t language) const;     // -1 when absent
  // Adds every project language numbered 0..15 to the set.
  void GetLanguageSet(tLanguageSet& set) const;

  std::unique_ptr<tCollection> Languages;
  std::unique_ptr<tCollection> Ranges;
  uint8_t Reserved = 0;  // stored from version 2 on, not used
};

std::unique_ptr<tLanguageProject> LoadLanguageProject(const QString& fileName);
// nullptr, without a message, when the file does not exist.
std::unique_ptr<tRangeItems> LoadRangeItems(const QString& fileName, bool showProgress = false);
void SaveRangeProject(const QString& fileName, const tRangeItems* rangeItems, bool showProgress = false);
// Appends one text per entry of the range: its text in `language`, else in language 0.
void FillLanguageFile(tLanguageFile* languageFile, const tRangeItems* rangeItems, uint8_t language);

void RegisterLanguageProjectClasses();

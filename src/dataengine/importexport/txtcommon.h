#pragma once
// What the text export and the text import definitions share: the version's file settings
// and substitutions, and the container of one data level with its columns. The two keep their
// own class names, class IDs and layouts; only the code is common.
//
// Stored settings (both versions, after their layout byte): FileName (raw short string),
// CharSet (byte), Separator, DecimalSign, LineBreak, Quote (raw short strings), Flag1 (byte).
// Stored container: Level (object), Columns (collection layout), then the record identifier,
// which each side writes itself (the export as a long string, the import as a short one).
#include <QString>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/importexport/importexportcommon.h"

class tTxtVersionBase : public tFormularVersion {
 public:
  tTxtVersionBase();
  explicit tTxtVersionBase(LoadingTag t);
  ~tTxtVersionBase() override;

  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  QString GetFileName() const { return FileName; }
  QString GetSeparator() const { return Separator; }
  QString GetDecimalSign() const { return DecimalSign; }
  QString GetLineBreak() const { return LineBreak; }
  QString GetQuote() const { return Quote; }

  QString FileName, Separator, DecimalSign, LineBreak, Quote;
  uint8_t CharSet = 0;
  uint8_t Flag1 = 0;  // stored and copied only
  std::unique_ptr<tTxtSubstitutions> Substitutions;

 protected:
  // The file settings, FileName to Flag1.
  void StoreSettings(tTVStream& s) const;
  void LoadSettings(tTVStream& s);
  // The substitutions (an empty collection without any); LoadSubstitutions reads them when
  // stored is set and else starts an empty list.
  void StoreSubstitutions(tTVStream& s) const;
  void LoadSubstitutions(tTVStream& s, bool stored);
};

// The container of one data level over the column base Column (tTxtExportObject or
// tTxtImportObject): its level, its owned columns and the questions put to them.
template <class Column>
class tTxtContainerOf : public Column {
 public:
  // Without parentLevel the main level; with one a sub-level below it.
  tTxtContainerOf(tFormularVersion* version, const tDataFields* parentLevel)
      : Column(version), Level(CreateLevel(version, parentLevel)),
        Columns(std::make_unique<tCollection>(10, 5)) {}
  explicit tTxtContainerOf(LoadingTag t) : Column(t) {}

  void InitAfterLoad(tFormularVersion* version) override {
    Column::InitAfterLoad(version);
    ForEachColumn([&](Column& c) { c.InitAfterLoad(version); });
  }
  void RefreshFieldPath() override {
    ForEachColumn([](Column& c) { c.RefreshFieldPath(); });
  }
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override {
    bool any = false;
    ForEachColumn([&](Column& c) {
      if (c.ReplaceFieldID(oldID, newID)) any = true;
    });
    return any;
  }
  int32_t GetListEntryCount(const tFieldPath* path) override {
    if (!path || !path->InList(true)) return -1;
    std::vector<int32_t> counts;
    ForEachColumn([&](Column& c) { counts.push_back(c.GetListEntryCount(path)); });
    return ContainerListEntryCount(path, counts);
  }

  QString GetLevelName() const { return ::GetLevelName(Level.get(), this->Version); }
  // The column at i; nil without columns or for an entry of another kind.
  Column* ColumnAt(int i) const { return Columns ? dynamic_cast<Column*>(Columns->At(i)) : nullptr; }

  std::unique_ptr<tDataFields> Level;
  std::unique_ptr<tCollection> Columns;
  QString RecordId;

 protected:
  // Level and Columns (an empty collection without columns); the record identifier follows.
  void StoreLevelAndColumns(tTVStream& s) const {
    s.Put(Level.get());
    if (Columns) {
      Columns->Store(s);
    } else {
      tCollection(10, 5).Store(s);
    }
  }
  void LoadLevelAndColumns(tTVStream& s) {
    Level = s.GetAs<tDataFields>();
    Columns = std::make_unique<tCollection>(kLoading);
    Columns->Load(s);
  }
  template <class F>
  void ForEachColumn(F&& f) const {
    for (int i = 0; Columns && i < Columns->Count(); ++i)
      if (Column* c = ColumnAt(i)) f(*c);
  }
};

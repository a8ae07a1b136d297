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
#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/delphiformat.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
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

// The data column of either side over the column base Base: the path of the field it writes
// or reads, the field attributes made for it, the column's length option, length, start and
// end characters, and the texts of a boolean's two values.
template <class Base>
class tTxtFieldColumnOf : public Base {
 public:
  using Base::Base;

  // The dialog's set and the path.
  void GetAttributeSet(tAttributeSet& set) const override {
    this->GetDialogAttributeSet(set);
    set.Include(formattr::FieldPath);
  }
  // Also renews the field attributes when the path changed.
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override {
    if (!Path || !Path->ReplaceFieldID(oldID, newID)) return false;
    if (auto renewed = RenewedFieldAttributes(FieldAttributes.get(), Path.get()))
      FieldAttributes = std::move(renewed);
    return true;
  }

  std::unique_ptr<tFieldPath> Path;
  std::unique_ptr<tDataFieldAttributes> FieldAttributes;
  uint8_t LengthOption = 0;  // delimited on both sides
  int32_t Length = 10;
  QString Start, End;  // the import keeps at most 255 characters
  QString TrueText, FalseText;

 protected:
  // A boolean field's column offers its two value texts.
  void IncludeBooleanTexts(tAttributeSet& set) const {
    if (Path && Path->GetDataType() == dtBoolean) {
      set.Include(formattr::TrueText);
      set.Include(formattr::FalseText);
    }
  }
  // The set to write, then Path and FieldAttributes; the column's own values follow.
  tAttributeSet StoreHead(tTVStream& s) const {
    tAttributeSet has;
    GetAttributeSet(has);
    const tAttributeSet set = storedSet_.ToWrite(has);
    WriteAttributeSet(s, set);
    s.Put(Path.get());
    s.Put(FieldAttributes.get());
    return set;
  }
  // Reads what StoreHead wrote; the set read decides which values follow.
  const tAttributeSet& LoadHead(tTVStream& s) {
    storedSet_.Load(s);
    Path = s.GetAs<tFieldPath>();
    FieldAttributes = s.GetAs<tDataFieldAttributes>();
    return storedSet_.Read;
  }
  // Notes the attributes set asks to change, so that a loaded column stores them too.
  void NoteChanged(const tAttributeSet& set) {
    tAttributeSet has;
    GetAttributeSet(has);
    storedSet_.Note(set, has);
  }
  // Takes a newly chosen path (one that is not ok raises "Ungültiger Datenfeldpfad." from
  // routine): new field attributes, the field's width as length (10 without one), "Ja" and
  // "Nein" for a boolean, and every attribute the column now has is stored.
  void TakePath(const tFieldPath* newPath, const QString& routine) {
    if (!newPath || !newPath->IsOk())
      throw EDevException(QStringLiteral("Ungültiger Datenfeldpfad."), routine);
    Path = CloneAs(newPath);
    FieldAttributes = RenewedFieldAttributes(FieldAttributes.get(), Path.get());
    tBasicClassField* f = Path->GetClassField();
    Length = f && f->GetWidth() > 0 ? f->GetWidth() : 10;
    if (Path->GetDataType() == dtBoolean) {
      TrueText = QStringLiteral("Ja");
      FalseText = QStringLiteral("Nein");
    }
    tAttributeSet has;
    GetAttributeSet(has);
    storedSet_.Note(has, has);
  }
  // The field's own checks: a path to a field, and a date format that the dates can use;
  // false with a line for each problem.
  bool CheckField(QStringList* messages, const QString& name) const {
    const uint8_t type = Path ? Path->GetDataType() : 0;
    if (type == 0) {
      AddMessage(messages,
                 DelphiFormat(QStringLiteral("Das Datenfeld für Spalte \"%S\" ist ungütlig."), {name}));
      return false;
    }
    if (type == dtDatum) {
      auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
      const QString format = AttributeDateFormat(merged.get());
      if (!IsDatumFormat(format)) {
        AddMessage(messages,
                   DelphiFormat(QStringLiteral("Das Datumsformat \"%S\" für Spalte \"%S\" ist ungültig."),
                                {format, name}));
        return false;
      }
    }
    return true;
  }

  tStoredAttributeSet storedSet_;
};

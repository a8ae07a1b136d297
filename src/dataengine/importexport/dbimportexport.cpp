/*
 * Stores and loads the database export and import definitions, and moves field values between a
 * data object and a table row. Settings and versions write their base layout, then a layout byte,
 * then their own data. Loading branches on that byte, so older layouts get default values for the
 * data they lack. Containers pass loading, path refresh, field-id replacement, checking, export
 * and import on to the items of their collections in order. Each field goes through a
 * tDBFieldLink, which turns the data value into column text or column text into the data value,
 * using the merged field attributes and the "Wahr"/"Falsch" texts.
 */
#include "dataengine/importexport/dbimportexport.h"

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/delphiformat.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/importexport/dbrecord.h"

namespace {
// The layout bytes that Store writes after the base layout. Load accepts these values and any
// lower one, and fills in what the older layout lacks.
constexpr uint8_t kSettingsLayout = 2;
constexpr uint8_t kExportVersionLayout = 2;
constexpr uint8_t kImportVersionLayout = 3;
// Export and import both pass these as the true and false texts, so a boolean written to a column
// is read back with the same words.
const QString kTrue = QStringLiteral("Wahr");
const QString kFalse = QStringLiteral("Falsch");

// The counterpart of StoreCollection. The collection is built in its loading state and then reads
// its own layout.
std::unique_ptr<tCollection> LoadCollection(tTVStream& s) {
  auto c = std::make_unique<tCollection>(kLoading);
  c->Load(s);
  return c;
}

// A null collection is written as a fresh empty collection. The stream then always holds a
// collection where LoadCollection expects one.
void StoreCollection(tTVStream& s, const tCollection* c) {
  if (c) c->Store(s);
  else tCollection(10, 5).Store(s);
}

// Visits the items in collection order and skips any item that is not an Obj. A null collection
// gives zero iterations.
template <class Obj>
void ForEach(const tCollection* c, auto&& f) {
  for (int i = 0; c && i < c->Count(); ++i)
    if (auto* o = dynamic_cast<Obj*>(c->At(i))) f(*o);
}

// Asks every object, not only the first match, so each occurrence of oldID in the version is
// replaced. The result is true when at least one object reported a change.
bool ReplaceInVersion(tFormularVersion& v, uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < v.Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(v.At(i)))
      if (o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}

void RefreshVersion(tFormularVersion& v) {
  for (int i = 0; i < v.Count(); ++i)
    if (auto* o = dynamic_cast<tFormularObjectEx*>(v.At(i))) o->RefreshFieldPath();
}

}  // namespace

// ------------------------------------------------------------------ settings

void tExportDBSettings::Store(tTVStream& s) const {
  // The base layout comes first, then the layout byte, then the flags; Load reads them in the same
  // order.
  tDBSettings::Store(s);
  s.WriteU8(kSettingsLayout);
  s.WriteU8(ExportFlag1);
  s.WriteU8(ExportFlag2);
}

void tExportDBSettings::Load(tTVStream& s) {
  tDBSettings::Load(s);
  const uint8_t v = s.ReadU8();
  // Layout 0 leaves both flags 0, and layout 1 reads only ExportFlag1. For example, v = 1 gives
  // ExportFlag1 from the stream and ExportFlag2 = 0.
  ExportFlag1 = v >= 1 ? s.ReadU8() : 0;
  ExportFlag2 = v >= 2 ? s.ReadU8() : 0;
}

std::unique_ptr<tStreamable> tExportDBSettings::Clone() const {
  // The copy is built with the loading constructor and then takes every value from this object
  // through Assign.
  auto copy = std::make_unique<tExportDBSettings>(kLoading);
  copy->Assign(this);
  return copy;
}

void tExportDBSettings::Assign(const tDBSettings* source) {
  tDBSettings::Assign(source);
  // When source is a plain tDBSettings or another subclass, only the base fields are copied and
  // the flags keep their current values.
  if (auto* same = dynamic_cast<const tExportDBSettings*>(source)) {
    ExportFlag1 = same->ExportFlag1;
    ExportFlag2 = same->ExportFlag2;
  }
}

void tImportDBSettings::Store(tTVStream& s) const {
  tDBSettings::Store(s);
  s.WriteU8(kSettingsLayout);
  s.WriteU8(ImportFlag1);
  s.WriteU8(ImportFlag2);
  s.WriteU8(ImportFlag3);
  s.WriteU8(ImportFlag4);
}

void tImportDBSettings::Load(tTVStream& s) {
  tDBSettings::Load(s);
  const uint8_t v = s.ReadU8();
  // For layout 0 the first three flags keep the values they had before Load; for an object made
  // with the loading constructor those are all 0.
  if (v >= 1) {
    ImportFlag1 = s.ReadU8();
    ImportFlag2 = s.ReadU8();
    ImportFlag3 = s.ReadU8();
  }
  ImportFlag4 = v >= 2 ? s.ReadU8() : 0;
}

std::unique_ptr<tStreamable> tImportDBSettings::Clone() const {
  auto copy = std::make_unique<tImportDBSettings>(kLoading);
  copy->Assign(this);
  return copy;
}

void tImportDBSettings::Assign(const tDBSettings* source) {
  tDBSettings::Assign(source);
  if (auto* same = dynamic_cast<const tImportDBSettings*>(source)) {
    ImportFlag1 = same->ImportFlag1;
    ImportFlag2 = same->ImportFlag2;
    ImportFlag3 = same->ImportFlag3;
    ImportFlag4 = same->ImportFlag4;
  }
}

// ------------------------------------------------------------------ versions

tDBExportVersion::tDBExportVersion() : Settings(std::make_unique<tExportDBSettings>()) {}
// Settings stays null here until Load sets it.
tDBExportVersion::tDBExportVersion(LoadingTag t) : tFormularVersion(t) {}
tDBExportVersion::~tDBExportVersion() = default;

void tDBExportVersion::Store(tTVStream& s) const {
  tFormularVersion::Store(s);
  s.WriteU8(kExportVersionLayout);
  s.Put(Settings.get());
}

void tDBExportVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  const uint8_t v = s.ReadU8();
  // From layout 2 on, the settings are a stored object of their own. The early return skips the
  // defaults that older layouts need.
  if (v >= 2) {
    Settings = s.GetAs<tDBSettings>();
    return;
  }
  // Older layouts had no settings object, so a new one is built with "[" and "]" as name
  // delimiters. Layout 0 stores nothing more, so these defaults are all it gets.
  auto settings = std::make_unique<tExportDBSettings>();
  settings->NameStartChars = QStringLiteral("[");
  settings->NameEndChars = QStringLiteral("]");
  // Only layout 1 stores these three values, and they are read in this order.
  if (v == 1) {
    settings->ConnectionString = s.ReadLongStr();
    settings->OptionByte = s.ReadU8();
    settings->ExportFlag1 = s.ReadU8();
  }
  Settings = std::move(settings);
}

void tDBExportVersion::RefreshFieldPaths() { RefreshVersion(*this); }
bool tDBExportVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return ReplaceInVersion(*this, oldID, newID);
}

tDBImportVersion::tDBImportVersion() : Settings(std::make_unique<tImportDBSettings>()) {}
tDBImportVersion::tDBImportVersion(LoadingTag t) : tFormularVersion(t) {}
tDBImportVersion::~tDBImportVersion() = default;

void tDBImportVersion::Store(tTVStream& s) const {
  tFormularVersion::Store(s);
  s.WriteU8(kImportVersionLayout);
  s.Put(Settings.get());
}

void tDBImportVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  const uint8_t v = s.ReadU8();
  if (v >= 3) {
    Settings = s.GetAs<tDBSettings>();
    return;
  }
  auto settings = std::make_unique<tImportDBSettings>();
  settings->NameStartChars = QStringLiteral("[");
  settings->NameEndChars = QStringLiteral("]");
  // Layouts 1 and 2 both store the connection string and option byte. With layout 1, ImportFlag1
  // keeps the default constructor's value 1 and ImportFlag2 stays 0.
  if (v >= 1) {
    settings->ConnectionString = s.ReadLongStr();
    settings->OptionByte = s.ReadU8();
  }
  if (v == 2) {
    settings->ImportFlag1 = s.ReadU8();
    settings->ImportFlag2 = s.ReadU8();
  }
  Settings = std::move(settings);
}

void tDBImportVersion::RefreshFieldPaths() { RefreshVersion(*this); }
bool tDBImportVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return ReplaceInVersion(*this, oldID, newID);
}

// ------------------------------------------------------------------ object bases

bool tDBExportObject::Check(const QString&, const tCollection*, QStringList*) { return true; }
// The base classes accept every check and export or import nothing. Containers and fields override
// these.
void tDBExportObject::Export(tStreamable*, tDBDataSetRecord*, int32_t) {}
void tDBImportObject::Import(tStreamable*, tDBDataSetRecord*, int32_t) {}
bool tDBImportObject::Check(const QString&, const tCollection*, QStringList*) { return true; }

// ------------------------------------------------------------------ key fields and links

tDBKeyField::tDBKeyField(LoadingTag t) : tStreamable(t) {}
tDBKeyField::~tDBKeyField() = default;

// Writes three objects in the order Load reads them. First is passed through without being read.
void tDBKeyField::Store(tTVStream& s) const {
  s.Put(First.get());
  s.Put(Path.get());
  s.Put(FieldAttributes.get());
}

void tDBKeyField::Load(tTVStream& s) {
  First = s.Get();
  Path = s.GetAs<tFieldPath>();
  FieldAttributes = s.GetAs<tDataFieldAttributes>();
}

void tDBKeyField::RefreshFieldPath() {
  if (Path) Path->Refresh();
}

// Returns false when there is no path or the path did not hold oldID. The attributes are replaced
// only when RenewedFieldAttributes returns an object; otherwise the old ones stay.
bool tDBKeyField::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  if (!Path || !Path->ReplaceFieldID(oldID, newID)) return false;
  if (auto renewed = RenewedFieldAttributes(FieldAttributes.get(), Path.get()))
    FieldAttributes = std::move(renewed);
  return true;
}

void tDBImportTableFieldLink::Store(tTVStream& s) const {
  s.Put(First.get());
  s.Put(Second.get());
}

void tDBImportTableFieldLink::Load(tTVStream& s) {
  First = s.Get();
  Second = s.Get();
}

// Writes the tDBTableField layout first, then the extra byte.
void tDBImportTableField::Store(tTVStream& s) const {
  tDBTableField::Store(s);
  s.WriteU8(Extra);
}

void tDBImportTableField::Load(tTVStream& s) {
  tDBTableField::Load(s);
  Extra = s.ReadU8();
}

// ------------------------------------------------------------------ containers

tDBExportContainer::tDBExportContainer(tFormularVersion* version)
    : tDBExportObject(version),
      Level(CreateLevel(version, nullptr)),
      Fields(std::make_unique<tCollection>(10, 5)),
      KeyFields(std::make_unique<tCollection>(10, 5)) {}
// Level, Fields and KeyFields stay null until Load. That is why FieldAt, ForEach and
// StoreCollection all allow null.
tDBExportContainer::tDBExportContainer(LoadingTag t) : tDBExportObject(t) {}
tDBExportContainer::~tDBExportContainer() = default;

// The write order must match Load: Level, TableName, Fields, KeyFields.
void tDBExportContainer::Store(tTVStream& s) const {
  s.Put(Level.get());
  s.WriteLongStr(TableName);
  StoreCollection(s, Fields.get());
  StoreCollection(s, KeyFields.get());
}

void tDBExportContainer::Load(tTVStream& s) {
  Level = s.GetAs<tDataFields>();
  TableName = s.ReadLongStr();
  Fields = LoadCollection(s);
  KeyFields = LoadCollection(s);
}

// Returns null when there is no collection or the item is not an export object.
tDBExportObject* tDBExportContainer::FieldAt(int i) const {
  return Fields ? dynamic_cast<tDBExportObject*>(Fields->At(i)) : nullptr;
}

// The container initialises first, then each field in collection order.
void tDBExportContainer::InitAfterLoad(tFormularVersion* version) {
  tDBExportObject::InitAfterLoad(version);
  ForEach<tDBExportObject>(Fields.get(), [version](tDBExportObject& f) { f.InitAfterLoad(version); });
}

void tDBExportContainer::RefreshFieldPath() {
  ForEach<tDBExportObject>(Fields.get(), [](tDBExportObject& f) { f.RefreshFieldPath(); });
  ForEach<tDBKeyField>(KeyFields.get(), [](tDBKeyField& k) { k.RefreshFieldPath(); });
}

bool tDBExportContainer::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  // The call comes before "|| any" so that short-circuit evaluation never skips the remaining
  // fields once one has matched.
  ForEach<tDBExportObject>(Fields.get(), [&](tDBExportObject& f) { any = f.ReplaceFieldID(oldID, newID) || any; });
  ForEach<tDBKeyField>(KeyFields.get(), [&](tDBKeyField& k) { any = k.ReplaceFieldID(oldID, newID) || any; });
  return any;
}

// Returns -1 for a null path or a path outside a list. Otherwise each field's count is gathered in
// field order and ContainerListEntryCount combines them.
int32_t tDBExportContainer::GetListEntryCount(const tFieldPath* path) {
  if (!path || !path->InList(true)) return -1;
  std::vector<int32_t> counts;
  ForEach<tDBExportObject>(Fields.get(), [&](tDBExportObject& f) { counts.push_back(f.GetListEntryCount(path)); });
  return ContainerListEntryCount(path, counts);
}

// Only the fields write to the data set. Key fields take no part in the export.
void tDBExportContainer::Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) {
  ForEach<tDBExportObject>(Fields.get(), [&](tDBExportObject& f) { f.Export(dataObject, dataSet, level); });
}

tDBImportContainer::tDBImportContainer(tFormularVersion* version)
    : tDBImportObject(version),
      Level(CreateLevel(version, nullptr)),
      Fields(std::make_unique<tCollection>(10, 5)),
      Links(std::make_unique<tCollection>(10, 5)),
      TableFields(std::make_unique<tCollection>(10, 5)),
      KeyFields(std::make_unique<tCollection>(10, 5)) {}
tDBImportContainer::tDBImportContainer(LoadingTag t) : tDBImportObject(t) {}
tDBImportContainer::~tDBImportContainer() = default;

void tDBImportContainer::Store(tTVStream& s) const {
  s.Put(Level.get());
  s.WriteLongStr(TableName);
  StoreCollection(s, Fields.get());
  StoreCollection(s, Links.get());
  StoreCollection(s, TableFields.get());
  StoreCollection(s, KeyFields.get());
}

// Reads the 26082 layout, which has no key fields. KeyFields gets an empty collection so later
// loops and Store find one.
void tDBImportContainer::LoadOld(tTVStream& s) {
  Level = s.GetAs<tDataFields>();
  TableName = s.ReadLongStr();
  Fields = LoadCollection(s);
  Links = LoadCollection(s);
  TableFields = LoadCollection(s);
  KeyFields = std::make_unique<tCollection>(10, 5);
}

// The current layout is the old one followed by the key-field collection. This replaces the empty
// collection that LoadOld set.
void tDBImportContainer::Load(tTVStream& s) {
  LoadOld(s);
  KeyFields = LoadCollection(s);
}

tDBImportObject* tDBImportContainer::FieldAt(int i) const {
  return Fields ? dynamic_cast<tDBImportObject*>(Fields->At(i)) : nullptr;
}

void tDBImportContainer::InitAfterLoad(tFormularVersion* version) {
  tDBImportObject::InitAfterLoad(version);
  ForEach<tDBImportObject>(Fields.get(), [version](tDBImportObject& f) { f.InitAfterLoad(version); });
}

void tDBImportContainer::RefreshFieldPath() {
  ForEach<tDBImportObject>(Fields.get(), [](tDBImportObject& f) { f.RefreshFieldPath(); });
  ForEach<tDBKeyField>(KeyFields.get(), [](tDBKeyField& k) { k.RefreshFieldPath(); });
}

bool tDBImportContainer::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  ForEach<tDBImportObject>(Fields.get(), [&](tDBImportObject& f) { any = f.ReplaceFieldID(oldID, newID) || any; });
  ForEach<tDBKeyField>(KeyFields.get(), [&](tDBKeyField& k) { any = k.ReplaceFieldID(oldID, newID) || any; });
  return any;
}

int32_t tDBImportContainer::GetListEntryCount(const tFieldPath* path) {
  if (!path || !path->InList(true)) return -1;
  std::vector<int32_t> counts;
  ForEach<tDBImportObject>(Fields.get(), [&](tDBImportObject& f) { counts.push_back(f.GetListEntryCount(path)); });
  return ContainerListEntryCount(path, counts);
}

// Each field reads its column into the data object, in collection order and at the same level.
void tDBImportContainer::Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) {
  ForEach<tDBImportObject>(Fields.get(), [&](tDBImportObject& f) { f.Import(dataObject, dataSet, level); });
}

// ------------------------------------------------------------------ fields

bool FindTableField(const tDBTableField* tableField, const tCollection* tableFields, int& index) {
  // Set to -1 first, so a caller sees -1 on every false result: a null table field, a null
  // collection, or no equal entry. Items that are not tDBTableField are skipped.
  index = -1;
  for (int i = 0; tableFields && i < tableFields->Count(); ++i) {
    auto* entry = dynamic_cast<const tDBTableField*>(tableFields->At(i));
    if (entry && tableField && entry->IsEqual(tableField)) {
      index = i;
      return true;
    }
  }
  return false;
}

// A default link always owns a table field, so Store has one to write.
tDBFieldLink::tDBFieldLink() : TableField(std::make_unique<tDBTableField>()) {}
tDBFieldLink::~tDBFieldLink() = default;

void tDBFieldLink::Store(tTVStream& s) const {
  // An attribute set holding only FieldPath comes first; Load reads it and discards it. The table
  // field is written with its own Store, without a class id, and a null one is written as an empty
  // tDBTableField.
  WriteAttributeSet(s, MakeAttributeSet({formattr::FieldPath}));
  s.Put(Path.get());
  s.Put(FieldAttributes.get());
  if (TableField) TableField->Store(s);
  else tDBTableField().Store(s);
}

void tDBFieldLink::Load(tTVStream& s) {
  tAttributeSet unused;
  ReadAttributeSet(s, unused);
  Path = s.GetAs<tFieldPath>();
  FieldAttributes = s.GetAs<tDataFieldAttributes>();
  // The stream holds no class id for the table field, so the object is created here and reads its
  // layout directly.
  TableField = std::make_unique<tDBTableField>(kLoading);
  TableField->Load(s);
}

// A null path or one that is not IsOk raises EDevException with the caller's routine name. The
// link stores its own clone, and the attributes are renewed for the new path.
void tDBFieldLink::SetPath(const tFieldPath* path, const QString& routine) {
  if (!path || !path->IsOk()) throw EDevException(QStringLiteral("Ungültiger Datenfeldpfad."), routine);
  Path = CloneAs(path);
  FieldAttributes = RenewedFieldAttributes(FieldAttributes.get(), Path.get());
}

bool tDBFieldLink::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  if (!Path || !Path->ReplaceFieldID(oldID, newID)) return false;
  if (auto renewed = RenewedFieldAttributes(FieldAttributes.get(), Path.get()))
    FieldAttributes = std::move(renewed);
  return true;
}

// A single call can add more than one message: one for an invalid data field or date format, and
// one for a missing column. A null tableFields is a programming error and throws.
bool tDBFieldLink::Check(const QString& levelName, const tCollection* tableFields,
                         QStringList* messages, const QString& routine) {
  if (!tableFields) throw EDevException(QStringLiteral("Ungültige Tabellenfeldliste."), routine);
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  const QString columnName = TableField ? TableField->Name : QString();
  bool ok = true;
  // A missing path counts as data type 0, which is reported as an invalid field.
  const uint8_t type = Path ? Path->GetDataType() : 0;
  if (type == 0) {
    AddMessage(messages, DelphiFormat(QStringLiteral("Das mit dem Tabellenfeld \"%S\" verbundene Datenfeld der "
                                                     "Ebene \"%S\" ist ungütlig."),
                                      {columnName, levelName}));
    ok = false;
  } else if (type == dtDatum) {
    // The format comes from the merged attributes. For example, " tt.mm.jj " is accepted because
    // it is trimmed and upper-cased, while "TT/MM/JJJJ" adds a message.
    const QString format = AttributeDateFormat(merged.get());
    if (!IsDatumFormat(format)) {
      tBasicClassField* f = Path->GetClassField();
      AddMessage(messages, DelphiFormat(QStringLiteral("Das Datumsformat \"%S\" für das Datenfeld \"%S\" der Ebene "
                                                       "\"%S\" ist ungültig."),
                                        {format, f ? f->GetCaption() : QString(), levelName}));
      ok = false;
    }
  }
  int index = -1;
  // A column that is not found returns false at once, whatever the earlier checks found.
  if (!FindTableField(TableField.get(), tableFields, index)) {
    AddMessage(messages,
               DelphiFormat(QStringLiteral("Das in der Ebene \"%S\" verwendete Tabellenfeld \"%S\" wurde entweder "
                                           "nicht in der Tabelle gefunden oder hat seine Spaltenposition bzw. den "
                                           "Feldtyp gewechselt."),
                            {levelName, columnName}));
    return false;
  }
  return ok;
}

void tDBFieldLink::Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level,
                          const QString& routine) {
  if (!dataObject) throw EDevException(QStringLiteral("Ungültige Dateninstanz."), routine);
  if (!dataSet) throw EDevException(QStringLiteral("Ungültiges Datensatzobjekt."), routine);
  if (!Path || Path->GetDataType() == 0) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  // A field with no merged attributes, or one that is not visible, is skipped without any message,
  // and its column stays untouched.
  if (!merged || !merged->Visible) return;
  QString text;
  {
    tPathValue value(Path.get(), level);
    if (!value.Value()) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
    // Export passes false here, while Import passes true after it has filled the target.
    dataObject->TransferFieldData(Path.get(), value.Value(), false, level);
    text = PathValueText(value.Target(), merged.get(), Path->GetClassField(), kTrue, kFalse);
  }
  // Without a table field the column name is empty.
  dataSet->SetFieldAsString(TableField ? TableField->Name : QString(), text);
}

void tDBFieldLink::Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level,
                          const QString& routine) {
  if (!dataObject) throw EDevException(QStringLiteral("Ungültige Dateninstanz."), routine);
  if (!dataSet) throw EDevException(QStringLiteral("Ungültiges Datensatzobjekt."), routine);
  if (!Path || Path->GetDataType() == 0) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  auto merged = MergedFieldAttributes(FieldAttributes.get(), Path.get());
  // As in Export, an invisible field is skipped and the data object keeps its value.
  if (!merged || !merged->Visible) return;
  // The column text goes through TrimRightControls before it is parsed.
  const QString text = TrimRightControls(dataSet->FieldAsString(TableField ? TableField->Name : QString()));
  tPathValue value(Path.get(), level);
  tDataValue* target = value.Target();
  if (!target) throw EDevException(QStringLiteral("Ungültiges Datenfeld."), routine);
  // The text is parsed into the target first, so the transfer that follows carries the parsed
  // value into the data object.
  SetPathValueText(target, text, merged.get(), Path->GetClassField(), kTrue, kFalse);
  dataObject->TransferFieldData(Path.get(), value.Value(), true, level);
}

namespace {
// Returns false when the set lacks FieldPath or the link has no path. Otherwise rec gets a pointer
// to the link's own path, which is valid only while the link keeps that path.
bool GetLinkAttributes(tDBFieldLink& link, const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  if (!set.Contains(formattr::FieldPath) || !link.Path) return false;
  rec.FieldPath = link.Path.get();
  return true;
}
}  // namespace

// Export and import fields offer only the field path as an attribute.
void tDBExportField::GetAttributeSet(tAttributeSet& set) const { set = MakeAttributeSet({formattr::FieldPath}); }

bool tDBExportField::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  return GetLinkAttributes(Link, set, rec);
}

// A set without FieldPath changes nothing. SetPath throws for an invalid path, naming this
// routine.
bool tDBExportField::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  if (!set.Contains(formattr::FieldPath)) return false;
  Link.SetPath(rec.FieldPath, QStringLiteral("tDBExportField.SetAttributes."));
  return true;
}

bool tDBExportField::Check(const QString& levelName, const tCollection* tableFields, QStringList* messages) {
  return Link.Check(levelName, tableFields, messages, QStringLiteral("tDBExportField.Check"));
}

// The routine name goes into the EDevException that Export raises for a missing data object, data
// set or data field.
void tDBExportField::Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) {
  Link.Export(dataObject, dataSet, level, QStringLiteral("tDBExportField.Export"));
}

void tDBImportField::GetAttributeSet(tAttributeSet& set) const { set = MakeAttributeSet({formattr::FieldPath}); }

bool tDBImportField::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  return GetLinkAttributes(Link, set, rec);
}

// Behaves as tDBExportField::SetAttributes, with this class's routine name.
bool tDBImportField::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  if (!set.Contains(formattr::FieldPath)) return false;
  Link.SetPath(rec.FieldPath, QStringLiteral("tDBImportField.SetAttributes."));
  return true;
}

bool tDBImportField::Check(const QString& levelName, const tCollection* tableFields, QStringList* messages) {
  return Link.Check(levelName, tableFields, messages, QStringLiteral("tDBImportField.Check"));
}

// The routine name goes into the EDevException that Import raises for a missing data object, data
// set or data field.
void tDBImportField::Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) {
  Link.Import(dataObject, dataSet, level, QStringLiteral("tDBImportField.Import"));
}

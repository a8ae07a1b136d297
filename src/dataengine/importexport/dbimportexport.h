#pragma once
// Database export and import definitions: form versions that describe how the data of a user
// class are written into the tables of an outside database and read back. Each version holds
// database settings and, per data level, a container naming the table and holding the fields
// of that level. A field links a field path of the data class with a column of the table.
//
// Stored layouts:
//  export settings (26089): the tDBSettings layout, a layout byte V (written 2), V >= 1
//    ExportFlag1, V >= 2 ExportFlag2.
//  import settings (26090): the tDBSettings layout, V (written 2), V >= 1 ImportFlag1-3,
//    V >= 2 ImportFlag4.
//  export version (26071): the form-version layout, V (written 2), V >= 2 Settings (object);
//    V = 1 ConnectionString (long string), OptionByte, ExportFlag1 (bytes).
//  import version (26080): the form-version layout, V (written 3), V >= 3 Settings (object);
//    V >= 1 ConnectionString, OptionByte; V = 2 ImportFlag1, ImportFlag2.
//  export container (26073): Level (object), TableName (long string), Fields, KeyFields
//    (collection layouts).
//  import container (26087; 26082 without KeyFields, read only): Level, TableName, Fields,
//    Links, TableFields, KeyFields.
//  fields (26074, 26084): attribute set, Path and FieldAttributes (objects), TableField (the
//    tDBTableField layout without class id).
//  key field (26075): three objects: one kept unread, Path, FieldAttributes.
//  table-field link (26085): two objects kept unread. Import table field (26086): the
//    tDBTableField layout and one byte.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "dataengine/dbsettings.h"
#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/importexport/importexportcommon.h"

class tDataFieldAttributes;
class tDataFields;
class tDBDataSetRecord;
class tFieldPath;

inline constexpr uint16_t kDBExportVersionClassID = 26071;
inline constexpr uint16_t kDBExportContainerClassID = 26073;
inline constexpr uint16_t kDBExportFieldClassID = 26074;
inline constexpr uint16_t kDBKeyFieldClassID = 26075;
inline constexpr uint16_t kDBImportVersionClassID = 26080;
inline constexpr uint16_t kDBImportContainerOldClassID = 26082;
inline constexpr uint16_t kDBImportFieldClassID = 26084;
inline constexpr uint16_t kDBImportTableFieldLinkClassID = 26085;
inline constexpr uint16_t kDBImportTableFieldClassID = 26086;
inline constexpr uint16_t kDBImportContainerClassID = 26087;
inline constexpr uint16_t kExportDBSettingsClassID = 26089;
inline constexpr uint16_t kImportDBSettingsClassID = 26090;

// ---- Settings -------------------------------------------------------------------------------
class tExportDBSettings : public tDBSettings {
 public:
  tExportDBSettings() = default;
  explicit tExportDBSettings(LoadingTag t) : tDBSettings(t) {}
  uint16_t GetClassID() const override { return kExportDBSettingsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;
  // The settings' fields; the flag bytes too when source is of this class.
  void Assign(const tDBSettings* source) override;

  uint8_t ExportFlag1 = 0, ExportFlag2 = 0;
};

class tImportDBSettings : public tDBSettings {
 public:
  tImportDBSettings() = default;
  // A loaded object starts with every flag 0.
  explicit tImportDBSettings(LoadingTag t) : tDBSettings(t), ImportFlag1(0) {}
  uint16_t GetClassID() const override { return kImportDBSettingsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;
  void Assign(const tDBSettings* source) override;

  uint8_t ImportFlag1 = 1, ImportFlag2 = 0, ImportFlag3 = 0, ImportFlag4 = 0;
};

// ---- Versions -------------------------------------------------------------------------------
class tDBExportVersion : public tFormularVersion {
 public:
  tDBExportVersion();
  explicit tDBExportVersion(LoadingTag t);
  ~tDBExportVersion() override;
  uint16_t GetClassID() const override { return kDBExportVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  std::unique_ptr<tDBSettings> Settings;
};

class tDBImportVersion : public tFormularVersion {
 public:
  tDBImportVersion();
  explicit tDBImportVersion(LoadingTag t);
  ~tDBImportVersion() override;
  uint16_t GetClassID() const override { return kDBImportVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  std::unique_ptr<tDBSettings> Settings;
};

// ---- Bases of containers and fields ---------------------------------------------------------
class tDBExportObject : public tFormularObjectEx {
 public:
  using tFormularObjectEx::tFormularObjectEx;
  // Whether the part fits the table whose columns tableFields (tDBTableField items) describe.
  virtual bool Check(const QString& levelName, const tCollection* tableFields, QStringList* messages);
  virtual void Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level);
};

class tDBImportObject : public tFormularObjectEx {
 public:
  using tFormularObjectEx::tFormularObjectEx;
  virtual void Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level);
  virtual bool Check(const QString& levelName, const tCollection* tableFields, QStringList* messages);
};

// ---- Key fields, links, import table fields -------------------------------------------------
class tDBKeyField : public tStreamable {
 public:
  tDBKeyField() = default;
  explicit tDBKeyField(LoadingTag t);
  ~tDBKeyField() override;
  uint16_t GetClassID() const override { return kDBKeyFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void RefreshFieldPath();
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID);

  std::unique_ptr<tStreamable> First;  // kept and written back unread
  std::unique_ptr<tFieldPath> Path;
  std::unique_ptr<tDataFieldAttributes> FieldAttributes;
};

class tDBImportTableFieldLink : public tStreamable {
 public:
  tDBImportTableFieldLink() = default;
  explicit tDBImportTableFieldLink(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kDBImportTableFieldLinkClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  std::unique_ptr<tStreamable> First, Second;  // kept and written back unread
};

class tDBImportTableField : public tDBTableField {
 public:
  tDBImportTableField() = default;
  explicit tDBImportTableField(LoadingTag t) : tDBTableField(t) {}
  uint16_t GetClassID() const override { return kDBImportTableFieldClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Extra = 0;  // kept and written back unread
};

// ---- Containers -----------------------------------------------------------------------------
class tDBExportContainer : public tDBExportObject {
 public:
  explicit tDBExportContainer(tFormularVersion* version);
  explicit tDBExportContainer(LoadingTag t);
  ~tDBExportContainer() override;
  uint16_t GetClassID() const override { return kDBExportContainerClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void InitAfterLoad(tFormularVersion* version) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;
  int32_t GetListEntryCount(const tFieldPath* path) override;
  void Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) override;
  tDBExportObject* FieldAt(int i) const;

  std::unique_ptr<tDataFields> Level;
  QString TableName;
  std::unique_ptr<tCollection> Fields;
  std::unique_ptr<tCollection> KeyFields;
};

class tDBImportContainer : public tDBImportObject {
 public:
  explicit tDBImportContainer(tFormularVersion* version);
  explicit tDBImportContainer(LoadingTag t);
  ~tDBImportContainer() override;
  uint16_t GetClassID() const override { return kDBImportContainerClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The layout of 26082: the same without key fields.
  void LoadOld(tTVStream& s);
  void InitAfterLoad(tFormularVersion* version) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;
  int32_t GetListEntryCount(const tFieldPath* path) override;
  void Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) override;
  tDBImportObject* FieldAt(int i) const;

  std::unique_ptr<tDataFields> Level;
  QString TableName;
  std::unique_ptr<tCollection> Fields;
  std::unique_ptr<tCollection> Links;
  std::unique_ptr<tCollection> TableFields;
  std::unique_ptr<tCollection> KeyFields;
};

// ---- Fields ---------------------------------------------------------------------------------
// The part that export and import fields share: path, field attributes and table column.
struct tDBFieldLink {
  tDBFieldLink();
  ~tDBFieldLink();
  void Store(tTVStream& s) const;
  void Load(tTVStream& s);
  void SetPath(const tFieldPath* path, const QString& routine);
  bool Check(const QString& levelName, const tCollection* tableFields, QStringList* messages,
             const QString& routine);
  void Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level, const QString& routine);
  void Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level, const QString& routine);
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID);

  std::unique_ptr<tFieldPath> Path;
  std::unique_ptr<tDataFieldAttributes> FieldAttributes;
  std::unique_ptr<tDBTableField> TableField;
};

class tDBExportField : public tDBExportObject {
 public:
  explicit tDBExportField(tFormularVersion* version) : tDBExportObject(version) {}
  explicit tDBExportField(LoadingTag t) : tDBExportObject(t) {}
  uint16_t GetClassID() const override { return kDBExportFieldClassID; }
  void Store(tTVStream& s) const override { Link.Store(s); }
  void Load(tTVStream& s) override { Link.Load(s); }
  void GetAttributeSet(tAttributeSet& set) const override;
  void GetDialogAttributeSet(tAttributeSet& set) const override { set.Clear(); }
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override { return Link.ReplaceFieldID(oldID, newID); }
  bool Check(const QString& levelName, const tCollection* tableFields, QStringList* messages) override;
  void Export(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) override;

  tDBFieldLink Link;
};

class tDBImportField : public tDBImportObject {
 public:
  explicit tDBImportField(tFormularVersion* version) : tDBImportObject(version) {}
  explicit tDBImportField(LoadingTag t) : tDBImportObject(t) {}
  uint16_t GetClassID() const override { return kDBImportFieldClassID; }
  void Store(tTVStream& s) const override { Link.Store(s); }
  void Load(tTVStream& s) override { Link.Load(s); }
  void GetAttributeSet(tAttributeSet& set) const override;
  void GetDialogAttributeSet(tAttributeSet& set) const override { set.Clear(); }
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override { return Link.ReplaceFieldID(oldID, newID); }
  void Import(tStreamable* dataObject, tDBDataSetRecord* dataSet, int32_t level) override;
  bool Check(const QString& levelName, const tCollection* tableFields, QStringList* messages) override;

  tDBFieldLink Link;
};

// The first entry of tableFields equal to tableField (tDBTableField.IsEqual); false and -1
// without one.
bool FindTableField(const tDBTableField* tableField, const tCollection* tableFields, int& index);

#pragma once
// A print layout on a page: coordinates in 0.1 mm (unit "mm", factor 10), the page margins
// of the print job, and whether and with which texts every page starts with the page header.
//
// Stored (26020): the version layout, then MarginLeft, MarginTop, MarginRight, MarginBottom
// (4 bytes each), ShowHeader (1 byte), HeaderHeading and HeaderTitle (short strings).
#include <QPoint>
#include <functional>
#include <memory>

#include "dataengine/forms/formularversion.h"

class tExtFormularObject;

inline constexpr uint16_t kPrintingVersionClassID = 26020;

// How print-layout containers reach the object list of their owner (the layout itself, or a
// table part). The implementer owns the objects; the interface frees nothing.
class IPrintingObjectList {
 public:
  virtual ~IPrintingObjectList() = default;
  virtual uint16_t GetCount() const = 0;
  // Nil when index is outside 0..count-1.
  virtual tStreamable* GetObject(int index) const = 0;
  // The topmost object containing the point (searched from the last object), or nil.
  virtual tExtFormularObject* ObjectAt(const QPoint& point) const = 0;
  // No range test beyond the collection's own (an index error raises).
  virtual tStreamable* ListAt(int index) const = 0;
  // Removes without freeing: the caller receives the object.
  virtual std::unique_ptr<tStreamable> ListAtDelete(int index) = 0;
  virtual bool ListInsert(std::unique_ptr<tStreamable> obj) = 0;
  // Removes obj without freeing it: the caller receives it (nil when it is not listed).
  virtual std::unique_ptr<tStreamable> ListDelete(const tStreamable* obj) = 0;
  virtual bool ListIndexOfObject(const tStreamable* obj, int& index) const = 0;
};

// What FindTable asks of a print-layout object: whether it is a table, and the object list
// of a container (nil for any other object).
class IPrintingTableSearch {
 public:
  virtual ~IPrintingTableSearch() = default;
  virtual bool IsPrintingTable() const = 0;
  virtual IPrintingObjectList* GetChildObjects() = 0;
};

class tPrintingVersion : public tFormularVersion, public IPrintingObjectList {
 public:
  tPrintingVersion() = default;
  explicit tPrintingVersion(LoadingTag t) : tFormularVersion(t) {}

  uint16_t GetClassID() const override { return kPrintingVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int32_t GetCoordFactor() const override { return 10; }
  QString GetCoordUnitName() const override { return QStringLiteral("mm"); }
  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  tFormularDesigner* GetDesigner() override;
  platform::tCanvas* GetCanvas() override;
  void InvalidateRange(platform::tRect rect) override;
  bool ExecuteObjectDlg(tFormularObject* obj, int dlgKind) override;
  bool SetFieldAttributes(tFormularObject* field, int mode) override;
  bool SelectField(tFormularObject* field) override;
  void SetMapMode();
  bool ExecuteTableDlg(tFormularObject* table);
  bool SelectTableClass(tFormularObject* table, int mode);

  // IPrintingObjectList
  uint16_t GetCount() const override { return static_cast<uint16_t>(Count()); }
  tStreamable* GetObject(int index) const override;
  tExtFormularObject* ObjectAt(const QPoint& point) const override;
  tStreamable* ListAt(int index) const override { return At(index); }
  std::unique_ptr<tStreamable> ListAtDelete(int index) override { return AtDelete(index); }
  bool ListInsert(std::unique_ptr<tStreamable> obj) override;
  std::unique_ptr<tStreamable> ListDelete(const tStreamable* obj) override;
  bool ListIndexOfObject(const tStreamable* obj, int& index) const override {
    return IndexOfObject(obj, index);
  }

  // The first table object of the layout in object order, searched depth first inside
  // containers; nil when there is none. Objects take part through IPrintingTableSearch.
  tFormularObject* FindTable() const;
  // The page-format code (0..6) of the owner type's page size in millimetres; 0 without type.
  int GetPageFormat() const;
  void GetPageFormatStr(QString& s) const;
  void GetHeaderHeading(QString& s) const { s = HeaderHeading; }
  void GetHeaderTitle(QString& s) const { s = HeaderTitle; }

  int32_t MarginLeft = 0;
  int32_t MarginTop = 0;
  int32_t MarginRight = 0;
  int32_t MarginBottom = 0;
  uint8_t ShowHeader = 0;
  QString HeaderHeading;
  QString HeaderTitle;

  // The hooks; all but OnGetDesigner raise "Ereignis nicht zugeordnet." when called unset.
  std::function<tFormularDesigner*(tPrintingVersion&)> OnGetDesigner;
  std::function<platform::tCanvas*(tPrintingVersion&)> OnGetCanvas;
  std::function<void(tPrintingVersion&, platform::tRect)> OnInvalidateRange;
  std::function<void(tPrintingVersion&)> OnSetMapMode;
  std::function<bool(tPrintingVersion&, tFormularObject*, int)> OnExecuteObjectDlg;
  std::function<bool(tPrintingVersion&, tFormularObject*)> OnExecuteTableDlg;
  std::function<bool(tPrintingVersion&, tFormularObject*, int)> OnSetFieldAttributes;
  std::function<bool(tPrintingVersion&, tFormularObject*)> OnSelectField;
  std::function<bool(tPrintingVersion&, tFormularObject*, int)> OnSelectTableClass;
};


#pragma once
// The table of a print layout: a rectangle that the print job fills with rows (one per data
// object or one per list entry), with a header on top of every block and page and a footer
// below the rows or at the table's bottom. The table owns its three parts; each part is a
// container of printing objects with its own height, spacing and ruling lines.
//
// Stored part (header 26035, row 26036, footer 26037): the container layout, the attribute set
// (kept as read), Spacing (2), header and footer: Visible (1); row [40], header [39], footer
// [41]: Lines (1); footer [42]: Placement (1).
// Stored table (26028): bounds (16), set, DataFields, Header, Row, Footer (objects with class
// id), [25] FrameOn (1), [24] FrameColor (4), [26] FrameWidth (1), [43] MinRowCount (1).
#include <cstdint>
#include <memory>

#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/printingobject.h"

class tDataFields;
class tPrintingTableObject;

inline constexpr uint16_t kPrintingTableClassID = 26028;
inline constexpr uint16_t kPrintingTableHeaderClassID = 26035;
inline constexpr uint16_t kPrintingTableRowClassID = 26036;
inline constexpr uint16_t kPrintingTableFooterClassID = 26037;

// The smallest height of a table part.
inline constexpr int32_t kMinTablePartHeight = 50;

// Ruling lines: 1 left, 2 top, 4 right, 8 bottom.
namespace tablelines {
inline constexpr uint8_t Left = 1, Top = 2, Right = 4, Bottom = 8;
}

class tPrintingTablePart : public formlayout::tPrintingContainer, public IPrintingObjectList {
 public:
  explicit tPrintingTablePart(tPrintingVersion* version);
  explicit tPrintingTablePart(LoadingTag t) : tPrintingContainer(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  uint8_t GetObjectType() const override { return printobj::TablePart; }
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  // Links the part to its table; a nil table raises "Ungültiges Tabellenobjekt.".
  void InitAfterLoadTable(tPrintingTableObject* table);

  virtual int GetPartKind() const = 0;
  virtual int32_t GetMaxHeight() const = 0;
  virtual void SetSpacing(int32_t value);
  virtual int32_t GetMaxSpacing() const = 0;
  virtual int32_t GetTopPos() const = 0;
  virtual void InitBounds() = 0;
  virtual void SetHeight(int32_t value);

  void UpdateTop();
  void UpdateWidth();
  // Every data field of the part (groups opened) shows list entry index.
  void SetListIndex(int32_t index);

  // IPrintingObjectList over the children.
  uint16_t GetCount() const override { return static_cast<uint16_t>(Children.Count()); }
  tStreamable* GetObject(int index) const override { return Children.GetObject(index); }
  tExtFormularObject* ObjectAt(const QPoint& point) const override;
  tStreamable* ListAt(int index) const override { return Children.At(index); }
  std::unique_ptr<tStreamable> ListAtDelete(int index) override { return Children.AtDelete(index); }
  bool ListInsert(std::unique_ptr<tStreamable> obj) override { return Children.Insert(std::move(obj)); }
  std::unique_ptr<tStreamable> ListDelete(const tStreamable* obj) override;
  bool ListIndexOfObject(const tStreamable* obj, int& index) const override {
    return Children.Search(obj, index);
  }

  tPrintingTableObject* Table = nullptr;  // not stored
  int16_t Spacing = 0;
  uint8_t Lines = 0;
  tAttributeSet StoredSet;

 protected:
  // The attribute of the part's lines (39, 40 or 41).
  virtual int LinesAttribute() const = 0;
  virtual bool HasVisible() const { return false; }
  virtual void StoreVisible(tTVStream&) const {}
  virtual void LoadVisible(tTVStream&) {}
  virtual void StoreTail(tTVStream&) const {}
  virtual void LoadTail(tTVStream&) {}
  // The ruling lines of the rectangle r.
  template <class Sink>
  void ForEachRulingLine(const platform::tRect& r, Sink sink) const;
  void SetHeightRaw(int32_t value);
};

class tPrintingTableRow : public tPrintingTablePart {
 public:
  using tPrintingTablePart::tPrintingTablePart;
  uint16_t GetClassID() const override { return kPrintingTableRowClassID; }
  int GetPartKind() const override { return 1; }
  int32_t GetMaxHeight() const override;
  void SetSpacing(int32_t value) override;
  int32_t GetMaxSpacing() const override;
  int32_t GetTopPos() const override;
  void InitBounds() override;
  void SetHeight(int32_t value) override;

 protected:
  int LinesAttribute() const override { return formattr::RowLines; }
};

class tPrintingTablePartEx : public tPrintingTablePart {
 public:
  using tPrintingTablePart::tPrintingTablePart;
  virtual void SetVisible(bool value) { Visible = value ? 1 : 0; }
  uint8_t Visible = 1;

 protected:
  bool HasVisible() const override { return true; }
  void StoreVisible(tTVStream& s) const override;
  void LoadVisible(tTVStream& s) override;
};

class tPrintingTableHeader : public tPrintingTablePartEx {
 public:
  using tPrintingTablePartEx::tPrintingTablePartEx;
  uint16_t GetClassID() const override { return kPrintingTableHeaderClassID; }
  int GetPartKind() const override { return 0; }
  int32_t GetMaxHeight() const override;
  void SetSpacing(int32_t value) override;
  int32_t GetMaxSpacing() const override;
  int32_t GetTopPos() const override;
  void InitBounds() override;
  void SetHeight(int32_t value) override;
  void SetVisible(bool value) override;

 protected:
  int LinesAttribute() const override { return formattr::HeaderLines; }

 private:
  void UpdateFollowers();
};

class tPrintingTableFooter : public tPrintingTablePartEx {
 public:
  using tPrintingTablePartEx::tPrintingTablePartEx;
  uint16_t GetClassID() const override { return kPrintingTableFooterClassID; }
  int GetPartKind() const override { return 2; }
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  int32_t GetMaxHeight() const override;
  void SetSpacing(int32_t value) override;
  int32_t GetMaxSpacing() const override;
  // Placement 0 below the rows, 1 at the table's bottom; others raise "Ungültige
  // Tabellenfußplazierung.".
  int32_t GetTopPos() const override;
  void InitBounds() override;
  void SetHeight(int32_t value) override;

  uint8_t Placement = 0;

 protected:
  int LinesAttribute() const override { return formattr::FooterLines; }
  void StoreTail(tTVStream& s) const override;
  void LoadTail(tTVStream& s) override;

 private:
  int32_t TopPosFor(int32_t height, const char* routine) const;
};

class tPrintingTableObject : public tPrintingObject {
 public:
  explicit tPrintingTableObject(tPrintingVersion* version);
  explicit tPrintingTableObject(LoadingTag t);
  ~tPrintingTableObject() override;

  uint16_t GetClassID() const override { return kPrintingTableClassID; }
  uint8_t GetObjectType() const override { return printobj::Table; }
  int GetObjectDlgKind() const override { return printdlg::Table; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void InitAfterLoad(tFormularVersion* version) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  int32_t GetListEntryCount(const tFieldPath* path) override;
  bool EditNewObject() override;
  int GetMenuItemCount() const override { return 3; }
  void GetMenuItemText(int index, QString& s) const override;
  void ExecuteMenuItem(int index) override;
  bool ExecuteObjectDlg() override;
  void BoundsChanged() override;
  void MoveBy(int32_t dx, int32_t dy, int phase) override;
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) override;
  bool UsesListEntry(const tFieldPath* listPath, int32_t index) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;
  bool IsPrintingTable() const override { return true; }

  // Measures in 0.1 mm.
  int32_t HeaderPart() const;
  int32_t FooterPart() const;
  int32_t RowArea() const;
  int32_t RowsPerPage() const;
  int32_t RowsHeight(int32_t n) const;

  std::unique_ptr<tPrintingTableHeader> Header;
  std::unique_ptr<tPrintingTableRow> Row;
  std::unique_ptr<tPrintingTableFooter> Footer;
  std::unique_ptr<tDataFields> DataFields;
  uint8_t FrameOn = 0;
  int32_t FrameColor = 0;
  uint8_t FrameWidth = 0;
  uint8_t MinRowCount = 0;

 private:
  template <class F>
  void ForParts(F f) const;
};

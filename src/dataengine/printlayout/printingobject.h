#pragma once
// The objects of a print layout: the common base tPrintingObject, the owned object list of a
// container, the layout container and the group; and the print context that the form print
// job hands every object when it prints it on a page.
//
// Coordinates are tenths of a millimetre, x to the right, y downward. Bounds may hold their
// corners in either order; drawing and printing work on the normalised copy.
//
// A container stores its bounds (4 x 4 bytes) and then its children inline as a collection:
// Count, Limit, Delta (2 bytes each), then every child as its class id and its own layout.
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/layoutobject.h"
#include "dataengine/forms/printingversion.h"

class tMetaFileRecorder;
class tMediaItem;
class tDataFieldAttributes;
class tFieldPath;
class tPrintingObject;
class tPrintingField;
class tPrintingSystemField;

inline constexpr uint16_t kPrintingGroupClassID = 26021;

// Object-type codes of GetObjectType.
namespace printobj {
inline constexpr uint8_t Group = 0, Mark = 1, Rect = 2, Line = 3, Text = 4, Image = 5;
inline constexpr uint8_t Field = 6, SystemField = 7, Table = 8, TablePart = 9;
}  // namespace printobj

// Property-dialog kinds.
namespace printdlg {
inline constexpr int Base = 0, Line = 3, Text = 5, Image = 6, Field = 7, SystemField = 9,
                     Table = 12;
}  // namespace printdlg

// ---- Shared conversions ---------------------------------------------------------------------
// The font height of a point size: -trunc(size x 3.5) tenths of a millimetre.
int32_t PrintFontHeight(uint8_t size);
// The point size of a font height: trunc(abs(height) / 3.5), at most 255.
uint8_t PrintFontSizeFromHeight(int32_t height);
// A stored Windows colour (0x00BBGGRR) as a colour; the high byte is ignored.
QColor ColorFromColorRef(int32_t colorRef);
// The text inset of text objects (0.5 mm).
inline constexpr int32_t kPrintTextInset = 5;
// r moved by (dx, dy) and shrunk by inset on every side (saturating at the 32-bit limits).
platform::tRect MoveRect(const platform::tRect& r, int64_t dx, int64_t dy);
platform::tRect ShrinkRect(const platform::tRect& r, int32_t inset);
platform::tRect NormalizedRect(platform::tRect r);

// ---- Print context ------------------------------------------------------------------------
// The data tag of one delivered data object; the print job keeps it while it lives.
class tInstanceInfo {
 public:
  virtual ~tInstanceInfo() = default;
  int32_t ClassNo = 0;    // data-class number of the data object
  uint8_t NewGroup = 0;   // the object starts a new group of rows
};

// What a continued long text shows on one page.
struct tExtTextPageInfo {
  explicit tExtTextPageInfo(int32_t pageNo = 0) : PageNo(pageNo) {}
  int32_t PageNo = 0;
  int32_t Start = 0;  // 0-based position in the field's text
  int32_t Count = 0;  // characters on the page
  int32_t End() const { return Start + Count; }
};

class tFormularPrintingPart;

// The services of a page and its print job that printing objects use. The form print job
// implements it; tests implement it over a recording page.
class IFormularPrintPage {
 public:
  virtual ~IFormularPrintPage() = default;
  // The job's page recorder, drawing on this page.
  virtual tMetaFileRecorder* GetRecorder() = 0;
  virtual int32_t GetPageNo() const = 0;
  // The data object of a tag (nil when it cannot be delivered); the page owns it.
  virtual tStreamable* GetDataObject(tInstanceInfo* tag) = 0;
  // The job's veto on a field value: false with an error text and code.
  virtual bool CheckFieldValue(tFieldPath* path, tDataFieldAttributes* attributes,
                               QString& errorText, QString& errorCode) = 0;
  // The job's last word on a system field's text.
  virtual void SystemFieldText(uint8_t number, QString& text) = 0;
  // The text of a system field by its number, for the part that prints it.
  virtual void GetSystemFieldText(const tFormularPrintingPart& part, tPrintingSystemField* field,
                                  QString& text) = 0;
  // The page entry of a continued long text for a page number; nil when there is none.
  virtual tExtTextPageInfo* FindExtTextPage(tPrintingField* field, int32_t pageNo) = 0;
  // Keeps a printed media item until the job is freed.
  virtual void KeepMediaItem(std::unique_ptr<tMediaItem> item) = 0;
  // True the first time a picture file fails to load in this job: only then is it reported.
  virtual bool FirstPictureError(const QString& fileName) = 0;
};

// One object printed on one page, with its offset, data tag, table row and running sum.
class tFormularPrintingPart {
 public:
  // A nil page raises "Ungültiges Seitenobjekt.", a nil object "Ungültiges
  // Druckausgabeobjekt.".
  tFormularPrintingPart(IFormularPrintPage* page, tPrintingObject* printObject,
                        tInstanceInfo* tag, int32_t x, int32_t y, int32_t listIndex,
                        int32_t sumIndex);
  virtual ~tFormularPrintingPart() = default;

  // Prints the object with this part.
  virtual void Print();
  // For a data field whether all of it fits on this page; true for any other object.
  bool CheckSpace(bool first);
  tStreamable* GetDataObject() const { return Page->GetDataObject(Tag); }
  void GetSystemFieldText(tPrintingSystemField* field, QString& text) const {
    Page->GetSystemFieldText(*this, field, text);
  }

  IFormularPrintPage* Page;
  tPrintingObject* PrintObject;
  tInstanceInfo* Tag;
  int32_t X;
  int32_t Y;
  int32_t ListIndex;  // 1-based table row, 0 outside tables
  int32_t SumIndex;   // running sum shown by sum fields, -1 for none
};

// ---- tPrintingObject ----------------------------------------------------------------------
// The link of the print-layout objects to their version.
struct tPrintingVersionLink {
  using VersionType = tPrintingVersion;
  static constexpr const char* kObjectClassName = "tPrintingObject";

  tPrintingVersion* PrintingVersion = nullptr;  // not stored

  static int32_t FontHeight(uint8_t size) { return PrintFontHeight(size); }
  static uint8_t FontSizeFromHeight(int32_t height) { return PrintFontSizeFromHeight(height); }

 protected:
  tPrintingVersion*& LinkedVersion() { return PrintingVersion; }
  tPrintingVersion* LinkedVersion() const { return PrintingVersion; }
};

class tPrintingObject : public tLayoutObjectOf<tPrintingVersionLink>, public IPrintingTableSearch {
 public:
  explicit tPrintingObject(tPrintingVersion* version) : tLayoutObjectOf(version) {}
  explicit tPrintingObject(LoadingTag t) : tLayoutObjectOf(t) {}

  int32_t GetHandleSize() const override { return 10; }

  virtual uint8_t GetObjectType() const = 0;
  // The name of the type code (modulo 128); others raise "Unbekannter Objekttyp.".
  virtual void GetObjectTypeName(QString& s) const;
  virtual void Draw(platform::tCanvas* canvas) = 0;
  // Dotted blue outline of DragRect.
  virtual void DrawXOR(platform::tCanvas* canvas);
  // A nil canvas raises "Ungültige Zeichenfläche.".
  virtual void Paint(platform::tCanvas* canvas);
  virtual void PaintXOR(platform::tCanvas* canvas);
  virtual void Print(tFormularPrintingPart& part) = 0;
  // Resizing takes its arguments in the order handle, dx, dy, phase for every print-layout
  // object (a designer calls it so).
  void ResizeBy(int handle, int32_t dx, int32_t dy, int phase) override;

  bool IsPrintingTable() const override { return false; }
  IPrintingObjectList* GetChildObjects() override { return nullptr; }

 protected:
  void DrawDragOutline(const platform::tRect& rect) override;
  void PaintAfterMove() override;
  // Tells the designer (when there is one) that the object's attributes changed.
  void NotifyDesigner();
  // The recorder of the part's page; nil when there is none.
  static tMetaFileRecorder* RecorderOf(tFormularPrintingPart& part);
  // The normalised bounds moved by the part's offset.
  platform::tRect PrintRect(const tFormularPrintingPart& part) const;
};

// The owned list of a container's objects.
class tPrintingObjectCollection : public tLayoutObjectList<tPrintingObject> {
 public:
  using tLayoutObjectList::tLayoutObjectList;
};

// An object list over a collection of printing objects.
class tPrintingObjectListOf : public IPrintingObjectList {
 public:
  explicit tPrintingObjectListOf(tPrintingObjectCollection& list) : list_(list) {}
  uint16_t GetCount() const override { return static_cast<uint16_t>(list_.Count()); }
  tStreamable* GetObject(int index) const override { return list_.GetObject(index); }
  tExtFormularObject* ObjectAt(const QPoint& point) const override;
  tStreamable* ListAt(int index) const override { return list_.At(index); }
  std::unique_ptr<tStreamable> ListAtDelete(int index) override { return list_.AtDelete(index); }
  bool ListInsert(std::unique_ptr<tStreamable> obj) override;
  std::unique_ptr<tStreamable> ListDelete(const tStreamable* obj) override;
  bool ListIndexOfObject(const tStreamable* obj, int& index) const override {
    return list_.Search(obj, index);
  }

 private:
  tPrintingObjectCollection& list_;
};

namespace formlayout {

// A printing object that holds printing objects.
class tPrintingContainer : public tPrintingObject {
 public:
  explicit tPrintingContainer(tPrintingVersion* version);
  explicit tPrintingContainer(LoadingTag t);

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;  // {0, 1}
  void InitAfterLoad(tFormularVersion* version) override;
  std::unique_ptr<tStreamable> Clone() const override;
  int32_t GetListEntryCount(const tFieldPath* path) override;
  void Draw(platform::tCanvas* canvas) override;
  void DrawXOR(platform::tCanvas*) override {}
  void MoveBy(int32_t dx, int32_t dy, int phase) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) override;
  bool UsesListEntry(const tFieldPath* listPath, int32_t index) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;
  void Print(tFormularPrintingPart& part) override;
  IPrintingObjectList* GetChildObjects() override { return &childList_; }

  tPrintingObject* FirstChild() const { return Children.GetObject(0); }
  // Appends a child (a designer's and the tests' way of building a container).
  void AddChild(std::unique_ptr<tPrintingObject> child);

  IPrintingObjectList* OwnerList = nullptr;  // the layout's object list; not counted
  tPrintingObjectCollection Children;

 private:
  tPrintingObjectListOf childList_{Children};
};

}  // namespace formlayout

// Objects moved together; its bounds follow its children.
class tPrintingGroup : public formlayout::tPrintingContainer {
 public:
  explicit tPrintingGroup(tPrintingVersion* version) : tPrintingContainer(version) {}
  explicit tPrintingGroup(LoadingTag t) : tPrintingContainer(t) {}

  uint16_t GetClassID() const override { return kPrintingGroupClassID; }
  uint8_t GetObjectType() const override { return printobj::Group; }
  void Load(tTVStream& s) override;
  void InitAfterLoad(tFormularVersion* version) override;
  bool IsResizable() const override { return false; }
  tHandleSet GetResizeHandles() const override { return 0; }
  int HitTestHandle(const QPoint&) const override { return 0; }
  Qt::CursorShape GetCursor(const QPoint&) const override { return Qt::CrossCursor; }
  bool ContainsPoint(const QPoint& point) const override;
  bool IsInRect(const platform::tRect& rect) const override;
  bool HasValidSize(const platform::tRect& rect) const override;
  void MoveBy(int32_t dx, int32_t dy, int phase) override;

  // (0, 0, 0, 0) without children, the child's bounds with one, else the union of the
  // children's normalised bounds.
  void RecalcBounds();
};

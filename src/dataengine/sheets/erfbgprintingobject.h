#pragma once
// The data-entry sheet layout: a form version of a kind-7 form type whose objects print a
// data-entry sheet page by page, and the drawing objects of such a layout (group, button,
// line, rectangle, text, image; the data and system fields are in erfbgprintingfield.h).
//
// Coordinates are 0.1 mm from the paper's top-left corner, y downward; the corners of a
// rectangle may be stored in either order. Text is long strings (32-bit length, then the
// characters unconverted).
//
// Stored layouts (after the version's, or the object's four 32-bit edges Left, Top, Right,
// Bottom, and for all but the group the offered attribute set: a count byte written as 8 and
// the set's bytes):
//   version 26110: the form-version layout, layout byte 1, EntriesPerPage (32-bit) when the
//     byte is 1 or more
//   group 26112: the members as a collection (count, limit, delta, members with class id)
//   button 26113: LineColor, LineWidth, Transparent, FillColor, Text, FontColor, FontName,
//     FontSize, FontStyle
//   line 26114: LineColor, LineWidth
//   rectangle 26115: LineColor, LineWidth, FillColor, Transparent
//   text 26116: Text, HorzAlign, VertAlign, FontColor, FontName, FontSize, FontStyle, FrameOn,
//     FrameColor, FrameWidth, FillColor, Transparent
//   image 26117: FileName, OwnSize, FrameOn, FrameColor, FrameWidth
// Colours are 32-bit Windows colour values, widths, sizes, styles and flags one byte.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/collections/collection.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/formularversion.h"
#include "dataengine/forms/layoutobject.h"
#include "dataengine/printlayout/imagebuffer.h"

class tErfbgPrintingObject;
class tErfbgPrintingField;
class tFormularErfbgPrintingPart;
class tMetaFileRecorder;

inline constexpr uint16_t kErfbgPrintingVersionClassID = 26110;
inline constexpr uint16_t kErfbgPrintingGroupClassID = 26112;
inline constexpr uint16_t kErfbgPrintingButtonClassID = 26113;
inline constexpr uint16_t kErfbgPrintingLineClassID = 26114;
inline constexpr uint16_t kErfbgPrintingRectClassID = 26115;
inline constexpr uint16_t kErfbgPrintingTextClassID = 26116;
inline constexpr uint16_t kErfbgPrintingImageClassID = 26117;
inline constexpr uint16_t kErfbgPrintingFieldClassID = 26118;
inline constexpr uint16_t kErfbgPrintingSystemFieldClassID = 26119;

// Object types of GetObjectType.
namespace erfbgobj {
inline constexpr int Group = 0, Mark = 1, Button = 2, Line = 3, Rect = 4, Text = 5, Image = 6,
                     Field = 7, SystemField = 8;
}  // namespace erfbgobj

// The character height of a font size: 3.5 x size layout units, rounded.
int32_t ErfbgFontHeight(uint8_t size);

// The notifiers a designer hands the layout: entry 0 buttons, 1 lines, 2 rectangles, 3 texts,
// 4 images, 5 data and system fields. Each is told the object and the set it changed.
struct tErfbgNotifiers {
  std::array<std::function<void(tErfbgPrintingObject*, const tAttributeSet&)>, 6> Notify;
};

class tErfbgPrintingVersion : public tFormularVersion {
 public:
  tErfbgPrintingVersion() = default;
  explicit tErfbgPrintingVersion(LoadingTag t) : tFormularVersion(t) {}

  uint16_t GetClassID() const override { return kErfbgPrintingVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int32_t GetCoordFactor() const override { return 10; }
  QString GetCoordUnitName() const override { return QStringLiteral("mm"); }
  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  // The designer events; every one but GetNotifiers raises "Ereignis nicht zugeordnet." when
  // it is needed and unassigned.
  platform::tCanvas* GetCanvas() override;  // a nil answer raises "Ungültige Zeichenfläche."
  void InvalidateRange(platform::tRect rect) override;
  bool ExecuteObjectDlg(tFormularObject* obj, int dlgKind) override;
  bool SetFieldAttributes(tFormularObject* field, int mode) override;
  bool SelectField(tFormularObject* field) override;
  void SetMapMode();
  // The designer's notifiers, nil without the event.
  tErfbgNotifiers* Notifiers();

  // The layout object at index (nil when it is no sheet object).
  tErfbgPrintingObject* ObjectAt(int index) const;
  void AddObject(std::unique_ptr<tErfbgPrintingObject> obj);

  int32_t EntriesPerPage = 0;

  std::function<tErfbgNotifiers*()> GetNotifiers;
  std::function<platform::tCanvas*()> DoGetCanvas;
  std::function<void(const platform::tRect&)> DoInvalidateRange;
  std::function<void()> DoSetMapMode;
  std::function<bool(tErfbgPrintingObject*)> DoExecuteObjectDlg;
  std::function<bool(tErfbgPrintingField*)> DoSetFieldAttributes;
  std::function<bool(tErfbgPrintingField*)> DoSelectField;
};

// The link of the sheet layout objects to their version.
struct tErfbgVersionLink {
  using VersionType = tErfbgPrintingVersion;
  static constexpr const char* kObjectClassName = "tErfbgPrintingObject";

  tErfbgPrintingVersion* ErfbgVersion = nullptr;  // not stored

 protected:
  tErfbgPrintingVersion*& LinkedVersion() { return ErfbgVersion; }
  tErfbgPrintingVersion* LinkedVersion() const { return ErfbgVersion; }
};

class tErfbgPrintingObject : public tLayoutObjectOf<tErfbgVersionLink> {
 public:
  explicit tErfbgPrintingObject(tErfbgPrintingVersion* version) : tLayoutObjectOf(version) {}
  explicit tErfbgPrintingObject(LoadingTag t) : tLayoutObjectOf(t) {}

  // Stores the edges and, for every object but the group, the offered set.
  void Store(tTVStream& s) const override;
  // Reads the edges and the stored set into StoredSet.
  void Load(tTVStream& s) override;

  int32_t GetHandleSize() const override { return 10; }
  Qt::CursorShape GetCursor(const QPoint& point) const override;

  virtual int GetObjectType() const = 0;
  // The type's name; a type outside 0..8 raises "Unbekannter Objekttyp (%D).".
  virtual QString GetObjectTypeName() const;
  // Draws on a designer canvas in layout units; nil raises "Ungültige Zeichenflächeninstanz.".
  virtual void Draw(platform::tCanvas* canvas);
  // The tracking rectangle's dotted blue outline; nil raises as Draw.
  virtual void DrawXOR(platform::tCanvas* canvas);
  // Records the object on the part's page; nil raises "Ungültige
  // Druckausgabeabschnittinstanz.".
  virtual void Print(tFormularErfbgPrintingPart* part);
  // Paint draws the object on the designer's canvas; PaintXOR its tracking feedback.
  void Paint();
  void PaintXOR();

  tAttributeSet StoredSet;                        // the set read by Load

 protected:
  virtual void DoDraw(platform::tCanvas& canvas) = 0;
  virtual void DoPrint(tFormularErfbgPrintingPart& part) = 0;
  // The set Store writes: the offered one.
  virtual void SetToStore(tAttributeSet& set) const { GetAttributeSet(set); }
  void DrawDragOutline(const platform::tRect& rect) override;
  void PaintAfterMove() override;
  // The notifier of the object's kind (0..5), -1 for none.
  virtual int NotifierIndex() const { return -1; }
  void Notify(const tAttributeSet& set);
  // Whether attribute n is asked and offered.
  bool Wants(const tAttributeSet& set, int n) const;
  // The part's recorder and the normalised bounds moved by the printer's unprintable margins.
  static tMetaFileRecorder& RecorderOf(tFormularErfbgPrintingPart& part);
  platform::tRect PrintRect() const;
  // The character height of a font size on the designer canvas, and the font size whose
  // height fits a given object height.
  int32_t MeasureFontHeight(const QString& name, uint8_t style, uint8_t size);
  uint8_t FitFontSize(int32_t objectHeight);
  // When the object is lower than the font, its top edge moves up to the font's height.
  void GrowToFont(const QString& name, uint8_t style, uint8_t size);
};

// The owned members of a container.
class tErfbgPrintingContainer : public tErfbgPrintingObject {
 public:
  explicit tErfbgPrintingContainer(tErfbgPrintingVersion* version);
  explicit tErfbgPrintingContainer(LoadingTag t);

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;  // 0, 1
  void InitAfterLoad(tFormularVersion* version) override;
  std::unique_ptr<tStreamable> Clone() const override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void MoveBy(int32_t dx, int32_t dy, int phase) override;
  void DrawXOR(platform::tCanvas* canvas) override;
  int32_t GetListEntryCount(const tFieldPath* path) override;
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) override;
  bool UsesListEntry(const tFieldPath* listPath, int32_t index) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  int MemberCount() const { return Members.Count(); }
  tErfbgPrintingObject* Member(int index) const { return Members.GetObject(index); }
  void AddMember(std::unique_ptr<tErfbgPrintingObject> member);

  tLayoutObjectList<tErfbgPrintingObject> Members;

 protected:
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};

class tErfbgPrintingGroup : public tErfbgPrintingContainer {
 public:
  using tErfbgPrintingContainer::tErfbgPrintingContainer;

  uint16_t GetClassID() const override { return kErfbgPrintingGroupClassID; }
  int GetObjectType() const override { return erfbgobj::Group; }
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

  // Empty at 0 without members, the member's rectangle with one, else the smallest rectangle
  // holding all members' normalised rectangles.
  void RecalcBounds();
};

class tErfbgPrintingButton : public tErfbgPrintingObject {
 public:
  using tErfbgPrintingObject::tErfbgPrintingObject;

  uint16_t GetClassID() const override { return kErfbgPrintingButtonClassID; }
  int GetObjectType() const override { return erfbgobj::Button; }
  int GetObjectDlgKind() const override { return 3; }
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  int32_t LineColor = 0;
  uint8_t LineWidth = 0;
  uint8_t Transparent = 0;
  int32_t FillColor = 0;
  QString Text;
  int32_t FontColor = 0;
  QString FontName;
  uint8_t FontSize = 0;
  uint8_t FontStyle = 0;

 protected:
  int NotifierIndex() const override { return 0; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};

class tErfbgPrintingLine : public tLayoutLineOf<tErfbgPrintingObject> {
 public:
  using tLayoutLineOf::tLayoutLineOf;

  uint16_t GetClassID() const override { return kErfbgPrintingLineClassID; }
  int GetObjectType() const override { return erfbgobj::Line; }
  int GetObjectDlgKind() const override { return 3; }
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void GetPositionText(int kind, QString& s) const override;
  void DrawXOR(platform::tCanvas* canvas) override;

  int32_t LineColor = 0;
  uint8_t LineWidth = 0;

 protected:
  int NotifierIndex() const override { return 1; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};

class tErfbgPrintingRect : public tErfbgPrintingObject {
 public:
  using tErfbgPrintingObject::tErfbgPrintingObject;

  uint16_t GetClassID() const override { return kErfbgPrintingRectClassID; }
  int GetObjectType() const override { return erfbgobj::Rect; }
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;

  int32_t LineColor = 0;
  uint8_t LineWidth = 0;
  int32_t FillColor = 0;
  uint8_t Transparent = 0;

 protected:
  int NotifierIndex() const override { return 2; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};

// What the text, the data field and the system field share: font, alignment, frame, fill.
class tErfbgPrintingTextBase : public tErfbgPrintingObject {
 public:
  using tErfbgPrintingObject::tErfbgPrintingObject;

  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  // When the object is lower than its font, the font shrinks to fit.
  void BoundsChanged() override;

  uint8_t HorzAlign = 0;
  uint8_t VertAlign = 0;
  int32_t FontColor = 0;
  QString FontName;
  uint8_t FontSize = 0;
  uint8_t FontStyle = 0;
  uint8_t FrameOn = 0;
  int32_t FrameColor = 0;
  uint8_t FrameWidth = 0;
  int32_t FillColor = 0;
  uint8_t Transparent = 0;

 protected:
  void FitFont();
  // The fill brush (none when transparent) and the font on a canvas.
  void SetFill(platform::tCanvas& canvas) const;
  void SetFont(platform::tCanvas& canvas) const;
  void Frame(platform::tCanvas& canvas) const;
  void PrintFrameOn(tMetaFileRecorder& rec, const platform::tRect& r) const;
};

class tErfbgPrintingText : public tErfbgPrintingTextBase {
 public:
  using tErfbgPrintingTextBase::tErfbgPrintingTextBase;

  uint16_t GetClassID() const override { return kErfbgPrintingTextClassID; }
  int GetObjectType() const override { return erfbgobj::Text; }
  int GetObjectDlgKind() const override { return 5; }
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;

  QString Text;

 protected:
  int NotifierIndex() const override { return 3; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;
};

class tErfbgPrintingImage : public tErfbgPrintingObject {
 public:
  using tErfbgPrintingObject::tErfbgPrintingObject;

  uint16_t GetClassID() const override { return kErfbgPrintingImageClassID; }
  int GetObjectType() const override { return erfbgobj::Image; }
  int GetObjectDlgKind() const override { return 6; }
  void GetAttributeSet(tAttributeSet& set) const override;
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;

  // The stored file name as found among the media files (FindMediaFile).
  QString ResolvedFileName() const;

  QString FileName;
  uint8_t OwnSize = 0;
  uint8_t FrameOn = 0;
  int32_t FrameColor = 0;
  uint8_t FrameWidth = 0;
  tImageBuffer ImageBuffer;

 protected:
  int NotifierIndex() const override { return 4; }
  void DoDraw(platform::tCanvas& canvas) override;
  void DoPrint(tFormularErfbgPrintingPart& part) override;

 private:
  // Loads the picture when the buffer is empty; a failure is shown when report answers true
  // for the file and leaves the buffer empty. True when a picture is there.
  bool EnsureLoaded(const std::function<bool(const QString&)>& report);
  QString reportedName_;  // the file whose failure the designer reported last
};

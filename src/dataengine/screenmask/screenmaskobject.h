#pragma once
// The objects of a screen mask (a data-entry form laid out in pixels): the common base
// tScreenMaskObject, the owned member list of a composite and the composite (group) itself.
// The frames, lines, texts and pictures live in screenmaskshapes.h, the data field in
// screenmaskfield.h. The objects store, draw on the designer's canvas and follow the editing
// geometry of tExtFormularObject; the window controls that show them at run time are built
// elsewhere.
//
// Stored group (26006): NO bounds, only the members inline: Count, Limit, Delta (2 bytes
// each), then every member as its class id and its own layout. The bounds are the union of
// the members' bounds.
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/layoutobject.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/screenmask/screenmaskcontrolfactory.h"

inline constexpr uint16_t kScreenMaskGroupClassID = 26006;

// Object-type codes of GetObjectType (1, the marking, has no class of its own).
namespace maskobj {
inline constexpr uint8_t Group = 0, Mark = 1, Rect = 2, Line = 3, Text = 4, Image = 5, Field = 6;
}  // namespace maskobj

// Property-dialog kinds of the screen-mask objects.
namespace maskdlg {
inline constexpr int Base = 0, Text = 5, Image = 6, Field = 7;
}  // namespace maskdlg

// ---- Shared conversions ---------------------------------------------------------------------
// Screen masks measure fonts at the screen resolution of 96 pixels per inch.
inline constexpr int kScreenPixelsPerInch = 96;
// The pixel height of a point size: -round(size x 96 / 72) (an em height).
int32_t ScreenFontHeight(uint8_t size);
// The point size of a pixel height: round(abs(height) x 72 / 96), at most 255.
uint8_t ScreenFontSizeFromHeight(int32_t height);
// A stored Windows colour (0x00BBGGRR); the high byte is ignored.
QColor MaskColor(int32_t colorRef);
// DrawTextEx flags of one line without prefix processing, aligned as the bytes say (0 left or
// top, 1 centre, 2 right or bottom).
uint32_t MaskTextFlags(uint8_t horzAlign, uint8_t vertAlign);
// The font of the designer's error texts: red Arial 8.
void SetMaskErrorFont(platform::tCanvasFont& font);

// The link of the screen-mask objects to their version.
struct tScreenMaskVersionLink {
  using VersionType = tScreenMaskVersion;
  static constexpr const char* kObjectClassName = "tScreenMaskObject";

  tScreenMaskVersion* MaskVersion = nullptr;  // not stored

  static int32_t FontHeight(uint8_t size) { return ScreenFontHeight(size); }
  static uint8_t FontSizeFromHeight(int32_t height) { return ScreenFontSizeFromHeight(height); }

 protected:
  tScreenMaskVersion*& LinkedVersion() { return MaskVersion; }
  tScreenMaskVersion* LinkedVersion() const { return MaskVersion; }
};

class tScreenMaskObject : public tLayoutObjectOf<tScreenMaskVersionLink> {
 public:
  explicit tScreenMaskObject(tScreenMaskVersion* version) : tLayoutObjectOf(version) {}
  explicit tScreenMaskObject(LoadingTag t) : tLayoutObjectOf(t) {}

  int32_t GetHandleSize() const override { return 4; }

  virtual uint8_t GetObjectType() const = 0;
  // The name of the type code (modulo 128); others raise "Unbekannter Objekttyp.".
  virtual void GetObjectTypeName(QString& s) const;
  virtual void Draw(platform::tCanvas* canvas) = 0;
  // Dotted blue outline of DragRect.
  virtual void DrawXOR(platform::tCanvas* canvas);
  // A nil canvas raises "Ungültige Zeichenfläche.".
  virtual void Paint(platform::tCanvas* canvas);
  virtual void PaintXOR(platform::tCanvas* canvas);
  // Creates this object's run-time control on the host (through the installed factory).
  virtual void CreateControl(tScreenMaskHost* host) = 0;

 protected:
  // The drag outline is drawn with PaintXOR on the version's canvas; drawing it again stands
  // for erasing it (the canvas has no XOR pen).
  void DrawDragOutline(const platform::tRect& rect) override;
  // Tells the designer (when there is one) that attributes of this object changed.
  void NotifyDesigner(const tAttributeSet& set);
  // When the object is lower than the text height of the font, the font size is reduced so
  // that the text is the object's height minus 1 high.
  void FitFontSize(const QString& name, uint8_t style, uint8_t& size);
  // Setting a font size: when the object is lower than the new text height, its upper edge
  // moves up so that its height is the text height (the lower edge stays).
  void GrowToTextHeight(const QString& name, uint8_t style, uint8_t size);
};

// The owned members of a composite object; stored inline without a class id of its own.
class tScreenMaskObjectCollection : public tLayoutObjectList<tScreenMaskObject> {
 public:
  using tLayoutObjectList::tLayoutObjectList;
};

// Objects moved together; its bounds follow its members.
class tScreenMaskGroup : public tScreenMaskObject {
 public:
  explicit tScreenMaskGroup(tScreenMaskVersion* version) : tScreenMaskObject(version) {}
  explicit tScreenMaskGroup(LoadingTag t) : tScreenMaskObject(t), Members(t) {}

  uint16_t GetClassID() const override { return kScreenMaskGroupClassID; }
  uint8_t GetObjectType() const override { return maskobj::Group; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void InitAfterLoad(tFormularVersion* version) override;
  std::unique_ptr<tStreamable> Clone() const override;
  void GetAttributeSet(tAttributeSet& set) const override;  // {0, 1}
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool IsResizable() const override { return false; }
  tHandleSet GetResizeHandles() const override { return 0; }
  int HitTestHandle(const QPoint&) const override { return 0; }
  Qt::CursorShape GetCursor(const QPoint&) const override { return Qt::CrossCursor; }
  bool ContainsPoint(const QPoint& point) const override;
  bool IsInRect(const platform::tRect& rect) const override;
  bool HasValidSize(const platform::tRect& rect) const override;
  int32_t GetListEntryCount(const tFieldPath* listPath) override;
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) override;
  bool UsesListEntry(const tFieldPath* listPath, int32_t index) override;
  void RefreshFieldPath() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;
  void Draw(platform::tCanvas* canvas) override;
  void DrawXOR(platform::tCanvas* canvas) override;
  void MoveBy(int32_t dx, int32_t dy, int phase) override;
  // Every member's control.
  void CreateControl(tScreenMaskHost* host) override;

  // Appends a member (a designer's and the tests' way of building a group); the bounds follow.
  void AddMember(std::unique_ptr<tScreenMaskObject> member);
  // (0, 0, 0, 0) without members, the member's bounds as stored with one, else the union of
  // the members' normalised bounds; DragRect follows.
  void RecalcBounds();

  tScreenMaskObjectCollection Members;
};

#pragma once
// The static objects of a screen mask: a frame, a line, a fixed text and a picture. Stored
// after the bounds (Left, Top, Right, Bottom, 4 bytes each):
//   rectangle 26007, line 26008: nothing
//   text 26009: Text (short string), HorzAlign, VertAlign (1 each), FontColor (4),
//     FontName (short string), FontStyle (1), FontSize (1) - the style before the size
//   picture 26010: FileName (short string), NaturalSize (1)
#include <QString>
#include <cstdint>

#include "dataengine/printlayout/imagebuffer.h"
#include "dataengine/screenmask/screenmaskobject.h"

inline constexpr uint16_t kScreenMaskRectClassID = 26007;
inline constexpr uint16_t kScreenMaskLineClassID = 26008;
inline constexpr uint16_t kScreenMaskTextClassID = 26009;
inline constexpr uint16_t kScreenMaskImageClassID = 26010;

class tScreenMaskRect : public tScreenMaskObject {
 public:
  explicit tScreenMaskRect(tScreenMaskVersion* version) : tScreenMaskObject(version) {}
  explicit tScreenMaskRect(LoadingTag t) : tScreenMaskObject(t) {}

  uint16_t GetClassID() const override { return kScreenMaskRectClassID; }
  uint8_t GetObjectType() const override { return maskobj::Rect; }
  // Black solid outline of Bounds, nothing filled.
  void Draw(platform::tCanvas* canvas) override;
  // A frame bevel on Bounds.
  void CreateControl(tScreenMaskHost* host) override;
};

// Its end points are its handles (see tLayoutLineOf).
class tScreenMaskLine : public tLayoutLineOf<tScreenMaskObject> {
 public:
  explicit tScreenMaskLine(tScreenMaskVersion* version) : tLayoutLineOf(version) {}
  explicit tScreenMaskLine(LoadingTag t) : tLayoutLineOf(t) {}

  uint16_t GetClassID() const override { return kScreenMaskLineClassID; }
  uint8_t GetObjectType() const override { return maskobj::Line; }
  void GetAttributeSet(tAttributeSet& set) const override;  // {0, 1}
  // 3 "L <length> [<unit>]" and 4 "W <direction> [°]" of DragRect; 1 and 2 as every object.
  void GetPositionText(int kind, QString& s) const override;
  void Draw(platform::tCanvas* canvas) override;
  void DrawXOR(platform::tCanvas* canvas) override;
  // A left-line bevel for a vertical line, a top-line bevel for a horizontal one; a sloped
  // line gets no control.
  void CreateControl(tScreenMaskHost* host) override;
};

class tScreenMaskText : public tScreenMaskObject {
 public:
  explicit tScreenMaskText(tScreenMaskVersion* version) : tScreenMaskObject(version) {}
  explicit tScreenMaskText(LoadingTag t) : tScreenMaskObject(t) {}

  uint16_t GetClassID() const override { return kScreenMaskTextClassID; }
  uint8_t GetObjectType() const override { return maskobj::Text; }
  int GetObjectDlgKind() const override { return maskdlg::Text; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;  // 0-9, 12-16
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;
  void BoundsChanged() override { FitFont(); }
  void Draw(platform::tCanvas* canvas) override;
  // A label with the text, font and alignments.
  void CreateControl(tScreenMaskHost* host) override;

  // Makes the font no higher than the object (measured on the version's canvas).
  void FitFont() { FitFontSize(FontName, FontStyle, FontSize); }

  QString Text;
  uint8_t HorzAlign = 0;
  uint8_t VertAlign = 0;
  int32_t FontColor = 0;
  QString FontName;
  uint8_t FontSize = 0;
  uint8_t FontStyle = 0;
};

class tScreenMaskImage : public tScreenMaskObject {
 public:
  explicit tScreenMaskImage(tScreenMaskVersion* version) : tScreenMaskObject(version) {}
  explicit tScreenMaskImage(LoadingTag t) : tScreenMaskObject(t) {}

  uint16_t GetClassID() const override { return kScreenMaskImageClassID; }
  uint8_t GetObjectType() const override { return maskobj::Image; }
  int GetObjectDlgKind() const override { return maskdlg::Image; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;  // 0-3, 17, 18
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;
  // The picture in the rectangle; else the resolved name (or "- ungültig -") in red Arial 8.
  // A picture that fails to load is reported once, until the file name changes.
  void Draw(platform::tCanvas* canvas) override;
  // A picture control, only when the file is found.
  void CreateControl(tScreenMaskHost* host) override;

  // The stored file name as found among the media files; empty when not found.
  QString ResolvedFileName() const;

  QString FileName;
  uint8_t NaturalSize = 0;  // 1 own size (only shrunk when too large), 0 scaled to the rectangle
  tImageBuffer ImageBuffer;  // not stored

 private:
  QString failedName_;  // the file reported last
};

#pragma once
// The static objects of a print layout: a framed or filled rectangle, a line, a fixed text in
// one line and a picture from a file. They show no data and print in the same place on
// every page, moved by the print part's offset.
//
// Stored after the bounds (16 bytes) and, where noted, the attribute set (a length byte and
// that many bytes; optional fields follow only when their attribute is in the set read):
//   rectangle 26042: set, LineColor (4), LineWidth (1), [45] FillColor (4), [44] Transparent (1)
//   rectangle 26022 (older, read only): LineColor (4), LineWidth (1)
//   line 26023: LineColor (4), LineWidth (1)
//   text 26043: set, Text, HorzAlign, VertAlign, FontColor (4), FontName, FontSize, FontStyle,
//     FrameOn, FrameColor (4), FrameWidth, [45] FillColor (4), [44] Transparent
//   text 26024 (older, read only): the same without the set, FillColor and Transparent
//   picture 26025: FileName, NaturalSize, FrameOn, FrameColor (4), FrameWidth
// Texts are short strings converted like the stream converts; colours are Windows colour
// values (red in the low byte).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "dataengine/printlayout/imagebuffer.h"
#include "dataengine/printlayout/printingobject.h"

inline constexpr uint16_t kPrintingRectOldClassID = 26022;
inline constexpr uint16_t kPrintingLineClassID = 26023;
inline constexpr uint16_t kPrintingTextOldClassID = 26024;
inline constexpr uint16_t kPrintingImageClassID = 26025;
inline constexpr uint16_t kPrintingRectClassID = 26042;
inline constexpr uint16_t kPrintingTextClassID = 26043;

// The flags of a one-line text: 2080 plus centre/right and vertical centre/bottom.
uint32_t SingleLineTextFlags(uint8_t horzAlign, uint8_t vertAlign);

class tPrintingRect : public tPrintingObject {
 public:
  explicit tPrintingRect(tPrintingVersion* version) : tPrintingObject(version) {}
  explicit tPrintingRect(LoadingTag t) : tPrintingObject(t) {}

  uint16_t GetClassID() const override { return kPrintingRectClassID; }
  uint8_t GetObjectType() const override { return printobj::Rect; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  int32_t LineColor = 0;
  uint8_t LineWidth = 0;
  int32_t FillColor = 0;
  uint8_t Transparent = 1;
};

class tPrintingLine : public tLayoutLineOf<tPrintingObject> {
 public:
  explicit tPrintingLine(tPrintingVersion* version) : tLayoutLineOf(version) {}
  explicit tPrintingLine(LoadingTag t) : tLayoutLineOf(t) {}

  uint16_t GetClassID() const override { return kPrintingLineClassID; }
  uint8_t GetObjectType() const override { return printobj::Line; }
  int GetObjectDlgKind() const override { return printdlg::Line; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  void GetPositionText(int kind, QString& s) const override;
  void Draw(platform::tCanvas* canvas) override;
  void DrawXOR(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  int32_t LineColor = 0;
  uint8_t LineWidth = 0;
};

class tPrintingText : public tPrintingObject {
 public:
  explicit tPrintingText(tPrintingVersion* version) : tPrintingObject(version) {}
  explicit tPrintingText(LoadingTag t) : tPrintingObject(t) {}

  uint16_t GetClassID() const override { return kPrintingTextClassID; }
  uint8_t GetObjectType() const override { return printobj::Text; }
  int GetObjectDlgKind() const override { return printdlg::Text; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld(tTVStream& s);
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;
  void BoundsChanged() override { FitFont(); }
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  // Makes the font no higher than the object (on the designer's canvas).
  void FitFont();

  QString Text;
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
  uint8_t Transparent = 1;

 private:
  void LoadCommon(tTVStream& s);
};

class tPrintingImage : public tPrintingObject {
 public:
  explicit tPrintingImage(tPrintingVersion* version) : tPrintingObject(version) {}
  explicit tPrintingImage(LoadingTag t) : tPrintingObject(t) {}

  uint16_t GetClassID() const override { return kPrintingImageClassID; }
  uint8_t GetObjectType() const override { return printobj::Image; }
  int GetObjectDlgKind() const override { return printdlg::Image; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void GetAttributeSet(tAttributeSet& set) const override;
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override;
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override;
  bool EditNewObject() override;
  void Draw(platform::tCanvas* canvas) override;
  void Print(tFormularPrintingPart& part) override;

  // The stored file name as found among the media files; empty when not found.
  QString ResolvedFileName() const;

  QString FileName;
  uint8_t NaturalSize = 0;
  uint8_t FrameOn = 0;
  int32_t FrameColor = 0;
  uint8_t FrameWidth = 0;
  tImageBuffer ImageBuffer;

 private:
  // Loads the picture when the buffer is empty; a failure is reported (when report allows)
  // and leaves the buffer empty. True when a picture is there.
  bool EnsureLoaded(const std::function<bool(const QString&)>& report);
  QString failedName_;  // the file the designer reported last
};

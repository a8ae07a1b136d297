/*
 * Holds the four static shapes of a print layout: a rectangle, a line, a one-line text and a
 * picture. Each one writes its fields to a tTVStream and reads them back, and trades them with the
 * designer through attribute sets. Each draws itself on the designer canvas and records itself
 * into the metafile recorder of a print part. Store writes the base object, then (for the
 * rectangle and text only) the attribute set, then the fields, and Load must read them in that
 * same order. The picture keeps a lazily loaded image buffer that Draw and Print share.
 */
#include "dataengine/printlayout/printingshapes.h"

#include <QFileInfo>
#include <cstdlib>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "media/mediaitem.h"
#include "printing/metafilerecorder.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// Fills a pen of the canvas or the recorder from a stored colour value, so the designer and the
// printout get the same pen from the same fields.
void SetPen(platform::tCanvasPen& pen, int32_t color, int width, tPenStyle style) {
  pen.Color = ColorFromColorRef(color);
  pen.Width = width;
  pen.Style = style;
}

// The height comes from PrintFontHeight rather than from the raw size byte.
void SetFont(platform::tCanvasFont& font, int32_t color, const QString& name, uint8_t size,
             uint8_t style) {
  font.Color = ColorFromColorRef(color);
  font.Name = name;
  font.Height = PrintFontHeight(size);
  font.Style = style;
}

}  // namespace

uint32_t SingleLineTextFlags(uint8_t horzAlign, uint8_t vertAlign) {
  return layoutobj::SingleLineFlags(horzAlign, vertAlign);
}

// ------------------------------------------------------------------ tPrintingRect

void tPrintingRect::GetAttributeSet(tAttributeSet& set) const {
  // Store writes exactly this set, so a rectangle that is stored now always carries its FillColor
  // and Transparent fields.
  set = MakeAttributeSet({0, 1, 2, 3, formattr::LineColor, formattr::LineWidth,
                          formattr::Transparent, formattr::FillColor});
}

// The optional fields follow the set this method has just built, and Load decides from the set it
// reads back, so the two tests must stay on the same attribute numbers.
void tPrintingRect::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  tAttributeSet set;
  GetAttributeSet(set);
  WriteAttributeSet(s, set);
  s.WriteI32(LineColor);
  s.WriteU8(LineWidth);
  if (set.Contains(formattr::FillColor)) s.WriteI32(FillColor);
  if (set.Contains(formattr::Transparent)) s.WriteU8(Transparent);
}

// The set read from the stream, not the current one, decides whether the optional fields are
// present. When they are absent the rectangle loads unfilled (FillColor 0, Transparent 1).
void tPrintingRect::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  // Keeps DragRect equal to the bounds that were just loaded.
  DragRect = Bounds;
  tAttributeSet set;
  ReadAttributeSet(s, set);
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
  FillColor = set.Contains(formattr::FillColor) ? s.ReadI32() : 0;
  Transparent = set.Contains(formattr::Transparent) ? s.ReadU8() : 1;
}

// Reads the older rectangle format, which has no attribute set and no fill fields, and gives it
// the same defaults as Load.
void tPrintingRect::LoadOld(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
  FillColor = 0;
  Transparent = 1;
}

// Returns true when the base or any of these four attributes copied something into rec.
bool tPrintingRect::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingObject::GetAttributes(set, rec);
  if (set.Contains(formattr::LineColor)) rec.LineColor = LineColor, any = true;
  if (set.Contains(formattr::LineWidth)) rec.LineWidth = LineWidth, any = true;
  if (set.Contains(formattr::FillColor)) rec.FillColor = FillColor, any = true;
  if (set.Contains(formattr::Transparent)) rec.Transparent = Transparent, any = true;
  return any;
}

bool tPrintingRect::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingObject::SetAttributes(set, rec);
  // Assigns only when the attribute is asked for and the value differs, so changed reports real
  // changes only. NotifyDesigner still runs when nothing changed.
  auto take = [&](auto& field, auto value, int n) {
    if (set.Contains(n) && field != value) field = value, changed = true;
  };
  take(LineColor, rec.LineColor, formattr::LineColor);
  take(LineWidth, rec.LineWidth, formattr::LineWidth);
  take(FillColor, rec.FillColor, formattr::FillColor);
  take(Transparent, rec.Transparent, formattr::Transparent);
  NotifyDesigner();
  return changed;
}

// On the designer canvas the brush is always clear, so FillColor and Transparent show only in
// Print.
void tPrintingRect::Draw(platform::tCanvas* canvas) {
  canvas->Brush().Style = tBrushStyle::Clear;
  SetPen(canvas->Pen(), LineColor, LineWidth, tPenStyle::Solid);
  DrawRectOutline(*canvas, Bounds);
}

// Records nothing when the part has no recorder.
void tPrintingRect::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  const tRect r = PrintRect(part);
  // A nonzero Transparent records the outline only; otherwise the rectangle is filled solid with
  // FillColor.
  if (Transparent) {
    rec->GetBrush().Style = tBrushStyle::Clear;
  } else {
    rec->GetBrush().Color = ColorFromColorRef(FillColor);
    rec->GetBrush().Style = tBrushStyle::Solid;
  }
  SetPen(rec->GetPen(), LineColor, LineWidth, tPenStyle::Solid);
  rec->RectangleRect(r);
}

// ------------------------------------------------------------------ tPrintingLine

void tPrintingLine::GetAttributeSet(tAttributeSet& set) const {
  // Lines write no attribute set, so this set affects only the designer's attribute exchange.
  set = MakeAttributeSet({0, 1, formattr::LineColor, formattr::LineWidth});
}

// The line format has fixed fields: the base object, then the colour and the width.
void tPrintingLine::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  s.WriteI32(LineColor);
  s.WriteU8(LineWidth);
}

void tPrintingLine::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
}

bool tPrintingLine::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingObject::GetAttributes(set, rec);
  if (set.Contains(formattr::LineColor)) rec.LineColor = LineColor, any = true;
  if (set.Contains(formattr::LineWidth)) rec.LineWidth = LineWidth, any = true;
  return any;
}

bool tPrintingLine::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingObject::SetAttributes(set, rec);
  if (set.Contains(formattr::LineColor) && LineColor != rec.LineColor)
    LineColor = rec.LineColor, changed = true;
  if (set.Contains(formattr::LineWidth) && LineWidth != rec.LineWidth)
    LineWidth = rec.LineWidth, changed = true;
  NotifyDesigner();
  return changed;
}

// Kinds 1 and 2 come from the base class. Kind 3 gives the length divided by 10 with the unit
// name, which is empty without a Version. Kind 4 gives the angle with a degree sign, and any other
// kind clears s.
void tPrintingLine::GetPositionText(int kind, QString& s) const {
  // Built from DragRect rather than Bounds.
  const tLine line{DragRect.Left, DragRect.Top, DragRect.Right, DragRect.Bottom};
  switch (kind) {
    case 1:
    case 2:
      tPrintingObject::GetPositionText(kind, s);
      break;
    case 3:
      s = QStringLiteral("L %1 [%2]")
              .arg(GetLineLength(line) / 10)
              .arg(Version ? Version->GetCoordUnitName() : QString());
      break;
    case 4:
      s = QStringLiteral("W %1 [%2]").arg(GetLineAngle(line)).arg(QString(QChar(0xB0)));
      break;
    default:
      s.clear();
  }
}

void tPrintingLine::Draw(platform::tCanvas* canvas) {
  canvas->Brush().Style = tBrushStyle::Clear;
  SetPen(canvas->Pen(), LineColor, LineWidth, tPenStyle::Solid);
  // The end points are used unnormalised, from the top-left field pair to the bottom-right pair,
  // so a line keeps its direction.
  canvas->Polyline({QPoint(Bounds.Left, Bounds.Top), QPoint(Bounds.Right, Bounds.Bottom)});
}

void tPrintingLine::DrawXOR(platform::tCanvas* canvas) {
  layoutobj::SetDragPen(*canvas);
  DrawDragLine(*canvas);
}

void tPrintingLine::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  // The end points as stored: a line keeps its direction.
  const tRect r = MoveRect(Bounds, part.X, part.Y);
  rec->GetBrush().Style = tBrushStyle::Clear;
  SetPen(rec->GetPen(), LineColor, LineWidth, tPenStyle::Solid);
  rec->Polyline({QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)});
}

// ------------------------------------------------------------------ tPrintingText

void tPrintingText::GetAttributeSet(tAttributeSet& set) const {
  // Store writes this set. Because 44 and 45 are in it, the Transparent and FillColor fields are
  // always written.
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 24, 25, 26, 44, 45});
}

// The fields from Text to FrameWidth must stay in LoadCommon's order.
void tPrintingText::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  tAttributeSet set;
  GetAttributeSet(set);
  WriteAttributeSet(s, set);
  s.WriteStr(Text);
  s.WriteU8(HorzAlign);
  s.WriteU8(VertAlign);
  s.WriteI32(FontColor);
  s.WriteStr(FontName);
  s.WriteU8(FontSize);
  s.WriteU8(FontStyle);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  if (set.Contains(formattr::FillColor)) s.WriteI32(FillColor);
  if (set.Contains(formattr::Transparent)) s.WriteU8(Transparent);
}

// Shared by Load and LoadOld; both formats hold these fields in the same order.
void tPrintingText::LoadCommon(tTVStream& s) {
  Text = s.ReadStr();
  HorzAlign = s.ReadU8();
  VertAlign = s.ReadU8();
  FontColor = s.ReadI32();
  FontName = s.ReadStr();
  FontSize = s.ReadU8();
  FontStyle = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
}

void tPrintingText::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  tAttributeSet set;
  ReadAttributeSet(s, set);
  LoadCommon(s);
  // Missing optional fields get the defaults FillColor 0 and Transparent 1, as for the rectangle.
  FillColor = set.Contains(formattr::FillColor) ? s.ReadI32() : 0;
  Transparent = set.Contains(formattr::Transparent) ? s.ReadU8() : 1;
}

void tPrintingText::LoadOld(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  LoadCommon(s);
  FillColor = 0;
  Transparent = 1;
}

bool tPrintingText::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingObject::GetAttributes(set, rec);
  // A field is given when any of its numbers is in the set. For example, a set holding only 5
  // still copies HorzAlign.
  auto give = [&](auto& dest, const auto& value, std::initializer_list<uint8_t> ns) {
    if (SetContainsAny(ns, set)) dest = value, any = true;
  };
  give(rec.HorzAlign, HorzAlign, {4, 5, 6});
  give(rec.VertAlign, VertAlign, {7, 8, 9});
  give(rec.Text, Text, {12});
  give(rec.FontColor, FontColor, {13});
  give(rec.FontName, FontName, {14});
  give(rec.FontSize, FontSize, {15});
  give(rec.FontStyle, FontStyle, {16});
  give(rec.FrameColor, FrameColor, {24});
  give(rec.FrameOn, FrameOn, {25});
  give(rec.FrameWidth, FrameWidth, {26});
  give(rec.Transparent, Transparent, {44});
  give(rec.FillColor, FillColor, {45});
  return any;
}

bool tPrintingText::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingObject::SetAttributes(set, rec);
  auto take = [&](auto& field, const auto& value, std::initializer_list<uint8_t> ns) {
    if (SetContainsAny(ns, set) && field != value) field = value, changed = true;
  };
  take(HorzAlign, rec.HorzAlign, {4, 5, 6});
  take(VertAlign, rec.VertAlign, {7, 8, 9});
  // Text and FontName are cut to 255 characters before the comparison. A 300-character text whose
  // first 255 characters match the current text therefore counts as no change.
  take(Text, rec.Text.left(255), {12});
  take(FontColor, rec.FontColor, {13});
  take(FontName, rec.FontName.left(255), {14});
  take(FontStyle, rec.FontStyle, {16});
  take(FrameColor, rec.FrameColor, {24});
  take(FrameOn, rec.FrameOn, {25});
  take(FrameWidth, rec.FrameWidth, {26});
  take(Transparent, rec.Transparent, {44});
  take(FillColor, rec.FillColor, {45});
  // FontSize is handled on its own because a new size may also make the object taller.
  if (set.Contains(formattr::FontSize) && FontSize != rec.FontSize) {
    FontSize = rec.FontSize;
    changed = true;
    // An object lower than its text grows upward.
    GrowToHeight(CanvasTextHeight(FontName, FontStyle, FontSize));
  }
  NotifyDesigner();
  return changed;
}

// Compares the canvas text height h with the object height. The height is taken in 64 bits so that
// the subtraction cannot overflow. For example, a height of 20 with h = 25 sets the size that
// CanvasSizeForHeight gives for 19. It runs on every BoundsChanged and before the dialog for a new
// object.
void tPrintingText::FitFont() {
  const int32_t h = CanvasTextHeight(FontName, FontStyle, FontSize);
  const int64_t height = std::abs(static_cast<int64_t>(Bounds.Bottom) - Bounds.Top);
  if (height < h) FontSize = CanvasSizeForHeight(static_cast<int32_t>(height - 1));
}

// Returns false when there is no PrintingVersion to run the dialog.
bool tPrintingText::EditNewObject() {
  FitFont();
  return PrintingVersion ? PrintingVersion->ExecuteObjectDlg(this, printdlg::Text) : false;
}

void tPrintingText::Draw(platform::tCanvas* canvas) {
  // The text goes inside the normalised bounds shrunk by kPrintTextInset. The frame below uses the
  // unshrunk Bounds, and the designer never fills the background.
  tRect r = ShrinkRect(NormalizedRect(Bounds), kPrintTextInset);
  canvas->Brush().Style = tBrushStyle::Clear;
  SetFont(canvas->Font(), FontColor, FontName, FontSize, FontStyle);
  canvas->DrawTextEx(Text, r, SingleLineTextFlags(HorzAlign, VertAlign));
  if (FrameOn) DrawFrame(canvas, Bounds, ColorFromColorRef(FrameColor), FrameWidth);
}

void tPrintingText::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  // The frame takes the full print rectangle, and the text is inset within it.
  const tRect frame = PrintRect(part);
  tRect r = ShrinkRect(frame, kPrintTextInset);
  if (Transparent) {
    rec->GetBrush().Style = tBrushStyle::Clear;
  } else {
    rec->GetBrush().Color = ColorFromColorRef(FillColor);
    rec->GetBrush().Style = tBrushStyle::Solid;
  }
  SetFont(rec->GetFont(), FontColor, FontName, FontSize, FontStyle);
  rec->DrawTextEx(Text, r, SingleLineTextFlags(HorzAlign, VertAlign));
  if (FrameOn) PrintFrame(rec, frame, ColorFromColorRef(FrameColor), FrameWidth);
}

// ------------------------------------------------------------------ tPrintingImage

void tPrintingImage::GetAttributeSet(tAttributeSet& set) const {
  // Pictures write no attribute set; these numbers serve only GetAttributes and SetAttributes,
  // which test them directly.
  set = MakeAttributeSet({0, 1, 2, 3, 17, 18, 24, 25, 26});
}

void tPrintingImage::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  s.WriteStr(FileName);
  s.WriteU8(NaturalSize);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
}

void tPrintingImage::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  FileName = s.ReadStr();
  NaturalSize = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  // Clears the buffer so that the picture is loaded again from the new FileName on the next Draw
  // or Print.
  ImageBuffer.Clear();
}

bool tPrintingImage::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingObject::GetAttributes(set, rec);
  if (set.Contains(17)) rec.ImageFileName = FileName, any = true;
  if (set.Contains(18)) rec.ImageNaturalSize = NaturalSize, any = true;
  if (set.Contains(24)) rec.FrameColor = FrameColor, any = true;
  if (set.Contains(25)) rec.FrameOn = FrameOn, any = true;
  if (set.Contains(26)) rec.FrameWidth = FrameWidth, any = true;
  return any;
}

bool tPrintingImage::SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingObject::SetAttributes(set, rec);
  // Setting this attribute always empties the buffer and forgets failedName_, even when the name
  // is unchanged. The file is then retried, and a failure can be reported again.
  if (set.Contains(17)) {
    if (FileName != rec.ImageFileName) FileName = rec.ImageFileName.left(255), changed = true;
    ImageBuffer.Clear();
    failedName_.clear();
  }
  if (set.Contains(18) && NaturalSize != rec.ImageNaturalSize)
    NaturalSize = rec.ImageNaturalSize, changed = true;
  if (set.Contains(24) && FrameColor != rec.FrameColor) FrameColor = rec.FrameColor, changed = true;
  if (set.Contains(25) && FrameOn != rec.FrameOn) FrameOn = rec.FrameOn, changed = true;
  if (set.Contains(26) && FrameWidth != rec.FrameWidth) FrameWidth = rec.FrameWidth, changed = true;
  NotifyDesigner();
  return changed;
}

bool tPrintingImage::EditNewObject() {
  return PrintingVersion ? PrintingVersion->ExecuteObjectDlg(this, printdlg::Image) : false;
}

QString tPrintingImage::ResolvedFileName() const {
  // An empty name gives an empty result without a search.
  return FileName.isEmpty() ? QString() : FindMediaFile(FileName);
}

// Returns true at once when a picture is already buffered; otherwise it loads from the resolved
// name and passes report on to the buffer.
bool tPrintingImage::EnsureLoaded(const std::function<bool(const QString&)>& report) {
  if (!ImageBuffer.IsEmpty()) return true;
  return ImageBuffer.LoadIfEmpty(ResolvedFileName(), report, QStringLiteral("\n\r"));
}

void tPrintingImage::Draw(platform::tCanvas* canvas) {
  const tRect r = NormalizedRect(Bounds);
  // The designer reports a file that fails to load once, until the file name changes.
  const bool loaded = EnsureLoaded([this](const QString& name) {
    // The same failing name is not reported twice; a new name is remembered and reported once.
    if (name == failedName_) return false;
    failedName_ = name;
    return true;
  });
  // SetMapMode is called only after a successful load and only when the version has OnSetMapMode
  // set.
  if (loaded && PrintingVersion && PrintingVersion->OnSetMapMode) PrintingVersion->SetMapMode();
  // A placeholder text is drawn when the load failed, when the rectangle is not drawable, or when
  // DrawOnCanvas fails. It shows the resolved name, or the fixed text when no file was found,
  // centred in Arial with height -28 and colour value 255.
  if (!loaded || !layoutobj::DrawableRect(r) || !ImageBuffer.DrawOnCanvas(canvas, r, !NaturalSize)) {
    const QString name = ResolvedFileName();
    tRect t = r;
    canvas->Font().Color = ColorFromColorRef(255);
    canvas->Font().Name = QStringLiteral("Arial");
    canvas->Font().Height = -28;
    canvas->Font().Style = 0;
    canvas->DrawTextEx(name.isEmpty() ? QStringLiteral("- ungültig -") : name, t,
                       SingleLineTextFlags(1, 1));
  }
  // The frame is drawn whether or not the picture appeared.
  if (FrameOn) DrawFrame(canvas, Bounds, ColorFromColorRef(FrameColor), FrameWidth);
}

void tPrintingImage::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  const tRect r = PrintRect(part);
  // Errors go to the page's FirstPictureError, which decides whether this name is reported.
  const bool loaded = EnsureLoaded([&part](const QString& name) {
    return part.Page->FirstPictureError(name);
  });
  // A picture that did not load is left out of the printout, but the frame below is still
  // recorded.
  if (loaded && layoutobj::DrawableRect(r)) ImageBuffer.DrawOnPage(rec, r, !NaturalSize);
  if (FrameOn) PrintFrame(rec, r, ColorFromColorRef(FrameColor), FrameWidth);
}

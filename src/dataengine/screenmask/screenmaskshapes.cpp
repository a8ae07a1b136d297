/*
 * Draws, streams, exchanges attributes for and creates run-time controls for the static mask
 * objects: frame, line, fixed text and picture. Each Draw sets the canvas pen, brush or font
 * itself and then draws in Bounds. Store and Load add each class's fields after the base object's,
 * in the same order on both sides. Get/SetAttributes move a field only when the attribute set
 * holds one of its numbers, and merge that with the base class result. The picture loads its file
 * lazily into ImageBuffer, which Load and a file name change empty again.
 */
#include "dataengine/screenmask/screenmaskshapes.h"

#include <QFileInfo>
#include <cstdlib>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "media/mediaitem.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// The width is always 1, and the color goes through MaskColor, so callers pass mask color values.
void SetPen(platform::tCanvasPen& pen, int32_t color, tPenStyle style) {
  pen.Color = MaskColor(color);
  pen.Width = 1;
  pen.Style = style;
}

// Works on a copy, so the object's Bounds keeps its stored corner order while drawing gets a
// normalized rectangle.
tRect Normalized(tRect r) {
  NormalizeRect(r);
  return r;
}

}  // namespace

// ------------------------------------------------------------------ tScreenMaskRect

void tScreenMaskRect::Draw(platform::tCanvas* canvas) {
  canvas->Brush().Style = tBrushStyle::Clear;
  // Color 0 through MaskColor, solid; the clear brush above keeps the inside unpainted.
  SetPen(canvas->Pen(), 0, tPenStyle::Solid);
  DrawRectOutline(*canvas, Bounds);
}

// ------------------------------------------------------------------ tScreenMaskLine

void tScreenMaskLine::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

void tScreenMaskLine::GetPositionText(int kind, QString& s) const {
  // Length and angle are measured on DragRect, not Bounds.
  const tLine line{DragRect.Left, DragRect.Top, DragRect.Right, DragRect.Bottom};
  switch (kind) {
    case 1:
    case 2:
      tScreenMaskObject::GetPositionText(kind, s);
      break;
    case 3:
      s = QStringLiteral("L %1 [%2]")
              .arg(GetLineLength(line))
              .arg(Version ? Version->GetCoordUnitName() : QStringLiteral("Pixel"));
      break;
    case 4:
      s = QStringLiteral("W %1 [%2]").arg(GetLineAngle(line)).arg(QString(QChar(0xB0)));
      break;
    // Any other kind leaves the text empty.
    default:
      s.clear();
  }
}

void tScreenMaskLine::Draw(platform::tCanvas* canvas) {
  SetPen(canvas->Pen(), 0, tPenStyle::Solid);
  canvas->Polyline({QPoint(Bounds.Left, Bounds.Top), QPoint(Bounds.Right, Bounds.Bottom)});
}

void tScreenMaskLine::DrawXOR(platform::tCanvas* canvas) {
  // The XOR preview draws only the drag line, with a dotted pen, unlike the solid pen of Draw.
  SetPen(canvas->Pen(), 0xFF0000, tPenStyle::Dot);
  DrawDragLine(*canvas);
}

// ------------------------------------------------------------------ tScreenMaskText

void tScreenMaskText::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16});
}

// Load reads the fields in exactly this order, so a change here needs the same change there.
void tScreenMaskText::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  s.WriteStr(Text);
  s.WriteU8(HorzAlign);
  s.WriteU8(VertAlign);
  s.WriteI32(FontColor);
  s.WriteStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
}

void tScreenMaskText::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  Text = s.ReadStr();
  HorzAlign = s.ReadU8();
  VertAlign = s.ReadU8();
  FontColor = s.ReadI32();
  FontName = s.ReadStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
}

bool tScreenMaskText::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tScreenMaskObject::GetAttributes(set, rec);
  // Copies the value when the set holds any of the given numbers; the alignments answer to three
  // numbers each, so a set holding only 5 still returns HorzAlign.
  auto give = [&](auto& dest, const auto& value, std::initializer_list<uint8_t> ns) {
    if (SetContainsAny(ns, set)) dest = value, any = true;
  };
  give(rec.Text, Text, {12});
  give(rec.FontColor, FontColor, {13});
  give(rec.FontName, FontName, {14});
  give(rec.FontSize, FontSize, {15});
  give(rec.FontStyle, FontStyle, {16});
  give(rec.HorzAlign, HorzAlign, {4, 5, 6});
  give(rec.VertAlign, VertAlign, {7, 8, 9});
  return any;
}

bool tScreenMaskText::SetAttributes(const tAttributeSet& set,
                                    const tFormularObjectAttributesRec& rec) {
  bool changed = tScreenMaskObject::SetAttributes(set, rec);
  // Assigns only on a real difference, so changed is true only when a field changed. Text and font
  // name are cut to 255 characters first, so a 300-character text is compared and stored as its
  // first 255.
  auto take = [&](auto& field, const auto& value, std::initializer_list<uint8_t> ns) {
    if (SetContainsAny(ns, set) && field != value) field = value, changed = true;
  };
  take(Text, rec.Text.left(255), {12});
  take(FontColor, rec.FontColor, {13});
  take(FontName, rec.FontName.left(255), {14});
  take(FontStyle, rec.FontStyle, {16});
  take(HorzAlign, rec.HorzAlign, {4, 5, 6});
  take(VertAlign, rec.VertAlign, {7, 8, 9});
  // Handled apart because GrowToTextHeight runs whenever the size is in the set, even when the
  // size itself is unchanged.
  if (set.Contains(formattr::FontSize)) {
    if (FontSize != rec.FontSize) FontSize = rec.FontSize, changed = true;
    GrowToTextHeight(FontName, FontStyle, FontSize);
  }
  // The designer is told of the set whether or not anything changed.
  NotifyDesigner(set);
  return changed;
}

bool tScreenMaskText::EditNewObject() {
  // The font is fitted to the initial bounds before the dialog opens; without MaskVersion nothing
  // is edited and the result is false.
  FitFont();
  return MaskVersion ? MaskVersion->ExecuteObjectDlg(this, maskdlg::Text) : false;
}

void tScreenMaskText::Draw(platform::tCanvas* canvas) {
  tRect r = Normalized(Bounds);
  canvas->Brush().Style = tBrushStyle::Clear;
  canvas->Font().Color = MaskColor(FontColor);
  canvas->Font().Name = FontName;
  // FontSize is converted by ScreenFontHeight rather than used as a height.
  canvas->Font().Height = ScreenFontHeight(FontSize);
  canvas->Font().Style = FontStyle;
  canvas->DrawTextEx(Text, r, MaskTextFlags(HorzAlign, VertAlign));
}

// ------------------------------------------------------------------ tScreenMaskImage

void tScreenMaskImage::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, formattr::ImageFileName, formattr::ImageNaturalSize});
}

void tScreenMaskImage::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  s.WriteStr(FileName);
  s.WriteU8(NaturalSize);
}

void tScreenMaskImage::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  FileName = s.ReadStr();
  NaturalSize = s.ReadU8();
  // Emptying the buffer makes the next Draw load from the newly read name.
  ImageBuffer.Clear();
}

bool tScreenMaskImage::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tScreenMaskObject::GetAttributes(set, rec);
  if (set.Contains(formattr::ImageFileName)) rec.ImageFileName = FileName, any = true;
  if (set.Contains(formattr::ImageNaturalSize)) rec.ImageNaturalSize = NaturalSize, any = true;
  return any;
}

bool tScreenMaskImage::SetAttributes(const tAttributeSet& set,
                                     const tFormularObjectAttributesRec& rec) {
  bool changed = tScreenMaskObject::SetAttributes(set, rec);
  if (set.Contains(formattr::ImageFileName)) {
    // The buffer and the last reported name are cleared even when the name is unchanged, so
    // setting the same name forces a reload and allows a new report.
    if (FileName != rec.ImageFileName.left(255)) FileName = rec.ImageFileName.left(255), changed = true;
    ImageBuffer.Clear();
    failedName_.clear();
  }
  if (set.Contains(formattr::ImageNaturalSize) && NaturalSize != rec.ImageNaturalSize)
    NaturalSize = rec.ImageNaturalSize, changed = true;
  NotifyDesigner(set);
  return changed;
}

bool tScreenMaskImage::EditNewObject() {
  return MaskVersion ? MaskVersion->ExecuteObjectDlg(this, maskdlg::Image) : false;
}

QString tScreenMaskImage::ResolvedFileName() const {
  // An empty name yields an empty result without a media lookup.
  return FileName.isEmpty() ? QString() : FindMediaFile(FileName);
}

void tScreenMaskImage::Draw(platform::tCanvas* canvas) {
  const tRect r = Normalized(Bounds);
  const QString name = ResolvedFileName();
  // A failure is reported once per file name: drawing happens on every repaint, and a message
  // box on each would come back with the next repaint.
  const bool loaded = ImageBuffer.LoadIfEmpty(
      name,
      [this](const QString& failed) {
        // Returning false suppresses the message; a new failing name is remembered and reported.
        if (failed == failedName_) return false;
        failedName_ = failed;
        return true;
      },
      QStringLiteral("\n\r"));
  // The text fallback is used when loading fails, the rectangle is not drawable, or drawing fails.
  // !NaturalSize: NaturalSize 0 asks for scaling to the rectangle.
  if (loaded && layoutobj::DrawableRect(r) && ImageBuffer.DrawOnCanvas(canvas, r, !NaturalSize))
    return;
  tRect t = r;
  SetMaskErrorFont(canvas->Font());
  canvas->Brush().Style = tBrushStyle::Clear;
  canvas->DrawTextEx(name.isEmpty() ? QStringLiteral("- ungültig -") : name, t, MaskTextFlags(1, 1));
}

// ---- Run-time controls ----------------------------------------------------------------------
void tScreenMaskRect::CreateControl(tScreenMaskHost* host) {
  // Without a factory no control is made.
  if (tScreenMaskControlFactory* f = ScreenMaskControlFactory())
    f->CreateFrameControl(host, Bounds, maskctrl::bsFrame);
}

void tScreenMaskLine::CreateControl(tScreenMaskHost* host) {
  tScreenMaskControlFactory* f = ScreenMaskControlFactory();
  if (!f) return;
  // Vertical is tested first, so a line with equal corners gets a left-line bevel.
  if (Bounds.Left == Bounds.Right)
    f->CreateFrameControl(host, Bounds, maskctrl::bsLeftLine);
  else if (Bounds.Top == Bounds.Bottom)
    f->CreateFrameControl(host, Bounds, maskctrl::bsTopLine);
}

void tScreenMaskText::CreateControl(tScreenMaskHost* host) {
  if (tScreenMaskControlFactory* f = ScreenMaskControlFactory()) f->CreateLabelControl(host, this);
}

void tScreenMaskImage::CreateControl(tScreenMaskHost* host) {
  tScreenMaskControlFactory* f = ScreenMaskControlFactory();
  if (!f) return;
  const QString name = ResolvedFileName();
  // The control is made only for a resolved name whose file exists.
  if (!name.isEmpty() && QFileInfo::exists(name)) f->CreateImageControl(host, this);
}

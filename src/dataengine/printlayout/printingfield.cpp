/*
 * Implements the layout objects that print text. tPrintingTextField holds the font, alignment,
 * frame and fill shared by data fields and system fields. It maps them to and from the designer's
 * attribute record and to text flags. tPrintingField prints the value its field path reads from
 * the part's data object: a boolean as one of two texts, a media item drawn as itself, and running
 * text continued over pages through CheckSpace and Print. tPrintingSystemField prints the text the
 * part gives for its system field number. Each class's GetAttributeSet decides which attributes it
 * has, and that set decides which optional values Store writes and Load reads, so their orders
 * must match.
 */
#include "dataengine/printlayout/printingfield.h"

#include <cstdlib>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/printlayout/printingshapes.h"
#include "media/mediaitem.h"
#include "platform/hooks.h"
#include "printing/metafilerecorder.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// A function-local static, created on first call. SetPrintingFieldPathInfoDialog replaces it, and
// ExecuteMenuItem passes it on to the menu actions.
tFieldPathInfoDialogFn& pathInfoDialog() {
  static tFieldPathInfoDialogFn f;
  return f;
}

// Used only as part of the base flags that PrintFlags hands to AlignFlags, together with
// DT_NOPREFIX.
constexpr uint32_t kDtEditControl = 0x2000;

// Turns the stored colour reference and size into canvas font values. The designer view and the
// printed page both use it, so they show the same font.
void SetFont(platform::tCanvasFont& font, int32_t color, const QString& name, uint8_t size,
             uint8_t style) {
  font.Color = ColorFromColorRef(color);
  font.Name = name;
  font.Height = PrintFontHeight(size);
  font.Style = style;
}

// The font for anything that cannot be shown normally: the label of a field whose path does not
// resolve, and the #code! text of a value with an error.
void SetErrorFont(platform::tCanvasFont& font) {
  font.Color = ColorFromColorRef(255);
  font.Name = QStringLiteral("Arial");
  font.Height = -28;
  font.Style = 0;
}

// Line height for wrapped text, taken from the font size. For example, size 10 gives 10*525/100 =
// 52, because integer division drops the fraction.
int32_t LineHeight(uint8_t size) { return size * 525 / 100; }

// The element value of a list value, else the value itself.
tDataValue* ShownValue(tDataValue* value, tFieldPath* path) {
  // For a list value, the element matching the path's data type is shown. The callers test the
  // result for null before reading its type.
  if (auto* list = dynamic_cast<tListDataValue*>(value)) return list->GetSubValue(path->GetDataType());
  return value;
}

bool IsUpperCaseType(uint8_t t) {
  // The data types whose text the UpperCase attribute turns upper case; every other type prints
  // exactly as converted.
  return t == dtShortString || t == 11 || t == 12 || t == dtFliesstext || t == dtChar;
}

}  // namespace

void SetPrintingFieldPathInfoDialog(tFieldPathInfoDialogFn dialog) {
  platform::noteHook("SetPrintingFieldPathInfoDialog", static_cast<bool>(dialog));
  // An empty function object clears the hook. ExecuteMenuItem passes whatever is set at the moment
  // of its call.
  pathInfoDialog() = std::move(dialog);
}

const tFieldPathInfoDialogFn& PrintingFieldPathInfoDialog() { return pathInfoDialog(); }

bool IsRightAlignedDataType(uint8_t t) {
  // Types that get right alignment when a path of that type is chosen and the same request does
  // not set horizontal alignment itself; both field classes' SetAttributes use this.
  return (t >= 2 && t <= 6) || t == 8 || t == 9 || t == dtZeit8 || t == dtZeit10 || t == dtAddition;
}

// ------------------------------------------------------------------ tPrintingTextField

bool tPrintingTextField::GetAttributes(const tAttributeSet& requested,
                                       tFormularObjectAttributesRec& rec) {
  // own is the set this object supports. An attribute is given only when it is both requested and
  // supported.
  tAttributeSet own;
  GetAttributeSet(own);
  bool any = tPrintingObject::GetAttributes(requested, rec);
  // For a group of numbers, such as the three of an alignment, the first one that is requested and
  // supported copies the value once. any also keeps what the base class reported.
  auto give = [&](auto& dest, const auto& value, std::initializer_list<uint8_t> ns) {
    for (uint8_t n : ns)
      if (requested.Contains(n) && own.Contains(n)) {
        dest = value;
        any = true;
        return;
      }
  };
  give(rec.HorzAlign, HorzAlign, {4, 5, 6});
  give(rec.VertAlign, VertAlign, {7, 8, 9});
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

bool tPrintingTextField::SetAttributes(const tAttributeSet& requested,
                                       const tFormularObjectAttributesRec& rec) {
  tAttributeSet own;
  GetAttributeSet(own);
  bool changed = tPrintingObject::SetAttributes(requested, rec);
  auto take = [&](auto& field, const auto& value, std::initializer_list<uint8_t> ns) {
    for (uint8_t n : ns)
      if (requested.Contains(n) && own.Contains(n)) {
        // changed turns true only when the value really differs, so setting the same values again
        // reports no change.
        if (field != value) field = value, changed = true;
        return;
      }
  };
  take(HorzAlign, rec.HorzAlign, {4, 5, 6});
  take(VertAlign, rec.VertAlign, {7, 8, 9});
  take(FontColor, rec.FontColor, {13});
  // Font names are cut to 255 characters before the comparison, so a longer name with the same
  // first 255 characters counts as unchanged.
  take(FontName, rec.FontName.left(255), {14});
  take(FontStyle, rec.FontStyle, {16});
  take(FrameColor, rec.FrameColor, {24});
  take(FrameOn, rec.FrameOn, {25});
  take(FrameWidth, rec.FrameWidth, {26});
  take(Transparent, rec.Transparent, {44});
  take(FillColor, rec.FillColor, {45});
  // Font size is handled outside the take list, because a real change also grows the object to the
  // new text height. Setting the same size does not grow it.
  if (requested.Contains(formattr::FontSize) && own.Contains(formattr::FontSize) &&
      FontSize != rec.FontSize) {
    FontSize = rec.FontSize;
    changed = true;
    // An object lower than its text grows upward.
    GrowToHeight(CanvasTextHeight(FontName, FontStyle, FontSize));
  }
  return changed;
}

// Works the other way from growing: when the object is lower than its text, the size is lowered to
// one that fits. For example, bounds 100 high with text height 120 give CanvasSizeForHeight(99).
// abs allows Top to lie below Bottom.
void tPrintingTextField::FitFont() {
  const int32_t h = CanvasTextHeight(FontName, FontStyle, FontSize);
  const int64_t height = std::abs(static_cast<int64_t>(Bounds.Bottom) - Bounds.Top);
  if (height < h) FontSize = CanvasSizeForHeight(static_cast<int32_t>(height - 1));
}

void tPrintingTextField::SetPrintBrush(tMetaFileRecorder* rec) const {
  tAttributeSet set;
  GetAttributeSet(set);
  // Solid fill only when the object is not transparent and its set has both Transparent and
  // FillColor. A media-item field lacks both, so its brush is always clear.
  if (Transparent == 0 && set.Contains(formattr::Transparent) && set.Contains(formattr::FillColor)) {
    rec->GetBrush().Color = ColorFromColorRef(FillColor);
    rec->GetBrush().Style = tBrushStyle::Solid;
  } else {
    rec->GetBrush().Style = tBrushStyle::Clear;
  }
}

uint32_t tPrintingTextField::AlignFlags(uint32_t flags) const {
  tAttributeSet set;
  GetAttributeSet(set);
  // Flags are added only for the alignment groups the object has. Any vertical alignment also
  // forces single-line text, even for the default top alignment.
  if (SetContainsAny({4, 5, 6}, set)) {
    if (HorzAlign == 1) flags |= platform::DT_CENTER;
    if (HorzAlign == 2) flags |= platform::DT_RIGHT;
  }
  if (SetContainsAny({7, 8, 9}, set)) {
    flags |= platform::DT_SINGLELINE;
    if (VertAlign == 1) flags |= platform::DT_VCENTER;
    if (VertAlign == 2) flags |= platform::DT_BOTTOM;
  }
  return flags;
}

void tPrintingTextField::DrawLabel(platform::tCanvas* canvas, const QString& label, bool valid,
                                   bool alignLabel) {
  // Designer view: a grey fill inside the inset, the label on one vertically centred line, and the
  // frame over the full bounds last.
  const tRect inner = ShrinkRect(NormalizedRect(Bounds), kPrintTextInset);
  canvas->Brush().Color = ColorFromColorRef(0xC0C0C0);
  canvas->Brush().Style = tBrushStyle::Solid;
  canvas->Pen().Style = tPenStyle::Clear;
  FillRectPolygon(*canvas, inner, false);
  uint32_t flags = platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_VCENTER;
  if (alignLabel) {
    if (HorzAlign == 1) flags |= platform::DT_CENTER;
    if (HorzAlign == 2) flags |= platform::DT_RIGHT;
  }
  // valid is false when the path does not resolve; the label is then drawn in the error font
  // instead of the object's own font.
  if (valid)
    SetFont(canvas->Font(), FontColor, FontName, FontSize, FontStyle);
  else
    SetErrorFont(canvas->Font());
  // The brush is cleared before the text, so the text does not paint a background of its own over
  // the grey fill.
  canvas->Brush().Style = tBrushStyle::Clear;
  tRect r = inner;
  canvas->DrawTextEx(label, r, flags);
  if (FrameOn) DrawFrame(canvas, Bounds, ColorFromColorRef(FrameColor), FrameWidth);
}

// ------------------------------------------------------------------ tPrintingField

tPrintingField::~tPrintingField() = default;

// Null without a path or when the path no longer resolves to a class field. PathDataType then
// answers 0, which matches none of the type tests below.
tBasicClassField* tPrintingField::PathField() const { return Path ? Path->GetClassField() : nullptr; }

uint8_t tPrintingField::PathDataType() const { return PathField() ? Path->GetDataType() : 0; }

bool tPrintingField::IsContinuedText() const {
  return ContinueText && PathDataType() == dtFliesstext;
}

void tPrintingField::GetAttributeSet(tAttributeSet& set) const {
  // Starts from the attributes every data field has and adjusts them by the path's type. Media
  // items and booleans lose 4 to 9. Running text gains word wrap and continuation but loses 7 to
  // 9. Booleans trade 13 to 16 for the true and false texts and fonts (29 to 38). Media items lose
  // fill and transparency.
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45});
  const uint8_t t = PathDataType();
  if (t == dtMediaItems || t == dtBoolean)
    for (int n = 4; n <= 9; ++n) set.Exclude(n);
  if (t == dtFliesstext) {
    set.Include(formattr::WordWrap);
    set.Include(formattr::ContinueText);
    for (int n = 7; n <= 9; ++n) set.Exclude(n);
  }
  if (t == dtBoolean) {
    for (int n = 13; n <= 16; ++n) set.Exclude(n);
    for (int n = 29; n <= 38; ++n) set.Include(n);
  }
  if (t == dtMediaItems) {
    set.Exclude(formattr::Transparent);
    set.Exclude(formattr::FillColor);
  }
}

void tPrintingField::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  // A path that does not resolve here (another dictionary) keeps the set it was read with,
  // so no stored field is lost.
  const tAttributeSet set = layoutfield::SetToStore(*this, loaded_ && !PathField(), storedSet_);
  WriteAttributeSet(s, set);
  s.Put(Path.get());
  s.WriteI32(FontColor);
  s.WriteStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
  // Each conditional write must match Load in number and order. FillColor (45) comes before
  // Transparent (44), and ContinueText (49) comes last before the attributes.
  if (SetContainsAny({4, 5, 6}, set)) s.WriteU8(HorzAlign);
  if (SetContainsAny({7, 8, 9}, set)) s.WriteU8(VertAlign);
  if (set.Contains(23)) s.WriteU8(WordWrap);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  if (set.Contains(29)) WriteRawPStr(TrueText, s);
  if (set.Contains(30)) s.WriteI32(TrueFontColor);
  if (set.Contains(31)) s.WriteStr(TrueFontName);
  if (set.Contains(32)) s.WriteU8(TrueFontSize);
  if (set.Contains(33)) s.WriteU8(TrueFontStyle);
  if (set.Contains(34)) WriteRawPStr(FalseText, s);
  if (set.Contains(35)) s.WriteI32(FalseFontColor);
  if (set.Contains(36)) s.WriteStr(FalseFontName);
  if (set.Contains(37)) s.WriteU8(FalseFontSize);
  if (set.Contains(38)) s.WriteU8(FalseFontStyle);
  if (set.Contains(45)) s.WriteI32(FillColor);
  if (set.Contains(44)) s.WriteU8(Transparent);
  if (set.Contains(49)) s.WriteU8(ContinueText);
  s.Put(Attributes.get());
}

void tPrintingField::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  // DragRect starts at the loaded bounds.
  DragRect = Bounds;
  tAttributeSet set;
  ReadAttributeSet(s, set);
  // The stored set is kept, flagged by loaded_, so that Store can write it back when the path does
  // not resolve here.
  storedSet_ = set;
  loaded_ = true;
  Path = s.GetAs<tFieldPath>();
  FontColor = s.ReadI32();
  FontName = s.ReadStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
  if (SetContainsAny({4, 5, 6}, set)) HorzAlign = s.ReadU8();
  if (SetContainsAny({7, 8, 9}, set)) VertAlign = s.ReadU8();
  if (set.Contains(23)) WordWrap = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  if (set.Contains(29)) TrueText = ReadRawPStr(s);
  if (set.Contains(30)) TrueFontColor = s.ReadI32();
  if (set.Contains(31)) TrueFontName = s.ReadStr();
  if (set.Contains(32)) TrueFontSize = s.ReadU8();
  if (set.Contains(33)) TrueFontStyle = s.ReadU8();
  if (set.Contains(34)) FalseText = ReadRawPStr(s);
  if (set.Contains(35)) FalseFontColor = s.ReadI32();
  if (set.Contains(36)) FalseFontName = s.ReadStr();
  if (set.Contains(37)) FalseFontSize = s.ReadU8();
  if (set.Contains(38)) FalseFontStyle = s.ReadU8();
  if (set.Contains(45)) FillColor = s.ReadI32();
  // An object stored without attribute 44 loads as transparent (1) instead of keeping its previous
  // value.
  Transparent = set.Contains(44) ? s.ReadU8() : 1;
  if (set.Contains(49)) ContinueText = s.ReadU8();
  Attributes = s.GetAs<tDataFieldAttributes>();
}

bool tPrintingField::GetAttributes(const tAttributeSet& requested, tFormularObjectAttributesRec& rec) {
  tAttributeSet own;
  GetAttributeSet(own);
  bool any = tPrintingTextField::GetAttributes(requested, rec);
  auto give = [&](auto& dest, const auto& value, int n) {
    if (requested.Contains(n) && own.Contains(n)) dest = value, any = true;
  };
  // The record gets the object's own path pointer, not a copy, and only when a path exists.
  if (requested.Contains(formattr::FieldPath) && own.Contains(formattr::FieldPath) && Path) {
    rec.FieldPath = Path.get();
    any = true;
  }
  give(rec.WordWrap, WordWrap, 23);
  give(rec.TrueText, TrueText, 29);
  give(rec.TrueFontColor, TrueFontColor, 30);
  give(rec.TrueFontName, TrueFontName, 31);
  give(rec.TrueFontSize, TrueFontSize, 32);
  give(rec.TrueFontStyle, TrueFontStyle, 33);
  give(rec.FalseText, FalseText, 34);
  give(rec.FalseFontColor, FalseFontColor, 35);
  give(rec.FalseFontName, FalseFontName, 36);
  give(rec.FalseFontSize, FalseFontSize, 37);
  give(rec.FalseFontStyle, FalseFontStyle, 38);
  give(rec.ContinueText, ContinueText, 49);
  return any;
}

bool tPrintingField::SetAttributes(const tAttributeSet& requested,
                                   const tFormularObjectAttributesRec& rec) {
  bool changed = false;
  // A requested path is always taken and counts as a change, whether or not the current set has
  // the attribute.
  if (requested.Contains(formattr::FieldPath)) {
    layoutfield::TakePath(rec.FieldPath, Path, Attributes,
                          QStringLiteral("tPrintingField.SetAttributes"));
    changed = true;
    // A new right-aligned path type switches to right alignment, unless this request sets
    // horizontal alignment itself; the base call below then applies that request.
    if (!SetContainsAny({4, 5, 6}, requested) && IsRightAlignedDataType(PathDataType()))
      HorzAlign = 2;
  }
  // The set follows the new path's type.
  tAttributeSet own;
  GetAttributeSet(own);
  // The base class checks the shared attributes against its own set; this field's set now reflects
  // the new path's type.
  if (tPrintingTextField::SetAttributes(requested, rec)) changed = true;
  auto take = [&](auto& field, const auto& value, int n) {
    if (requested.Contains(n) && own.Contains(n) && field != value) field = value, changed = true;
  };
  take(WordWrap, rec.WordWrap, 23);
  // Texts and font names are cut to 255 characters before they are compared and taken.
  take(TrueText, rec.TrueText.left(255), 29);
  take(TrueFontColor, rec.TrueFontColor, 30);
  take(TrueFontName, rec.TrueFontName.left(255), 31);
  take(TrueFontSize, rec.TrueFontSize, 32);
  take(TrueFontStyle, rec.TrueFontStyle, 33);
  take(FalseText, rec.FalseText.left(255), 34);
  take(FalseFontColor, rec.FalseFontColor, 35);
  take(FalseFontName, rec.FalseFontName.left(255), 36);
  take(FalseFontSize, rec.FalseFontSize, 37);
  take(FalseFontStyle, rec.FalseFontStyle, 38);
  take(ContinueText, rec.ContinueText, 49);
  // The designer is notified on every call, even when nothing changed.
  NotifyDesigner();
  return changed;
}

void tPrintingField::GetObjectTypeName(QString& s) const {
  s = layoutfield::TypeName(Path.get(), false);
}

void tPrintingField::GetMenuItemText(int index, QString& s) const {
  layoutfield::MenuItemText(index, s);
}

bool tPrintingField::IsMenuItemEnabled(int index) const {
  return layoutfield::IsMenuItemEnabled(index, Path != nullptr, PathField() != nullptr);
}

void tPrintingField::ExecuteMenuItem(int index) {
  // Passes the current dialog hook and a callback to this object's dialog; layoutfield decides
  // what each menu index does.
  layoutfield::ExecuteMenuItem(index, this, PrintingVersion, pathInfoDialog(), Path.get(),
                               [this] { return ExecuteObjectDlg(); });
}

bool tPrintingField::ExecuteObjectDlg() {
  // No dialog opens for a path that does not resolve.
  if (!PathField()) return false;
  return tPrintingObject::ExecuteObjectDlg();
}

bool tPrintingField::EditNewObject() {
  // Fits the font to the new object's height before the field selection is offered; without a
  // printing version, nothing is edited and the answer is false.
  FitFont();
  return PrintingVersion ? PrintingVersion->SelectField(this) : false;
}

void tPrintingField::Draw(platform::tCanvas* canvas) {
  QString label;
  GetFieldPathCaption(Path.get(), label);
  tAttributeSet set;
  GetAttributeSet(set);
  // The label counts as valid only when the path resolves. It follows the object's horizontal
  // alignment only when the set has that attribute.
  DrawLabel(canvas, label, PathField() != nullptr, SetContainsAny({4, 5, 6}, set));
}

uint32_t tPrintingField::PrintFlags() const {
  uint32_t flags = AlignFlags(kDtEditControl | platform::DT_NOPREFIX);
  tAttributeSet set;
  GetAttributeSet(set);
  // Word break applies only when WordWrap is on and in the set, which GetAttributeSet allows only
  // for running text.
  if (set.Contains(formattr::WordWrap) && WordWrap) flags |= platform::DT_WORDBREAK;
  return flags;
}

bool tPrintingField::PrepareValue(tFormularPrintingPart& part, std::unique_ptr<tDataValue>& value) {
  // A field stored without path or attributes prints nothing.
  tBasicClassField* field = PathField();
  if (!field || !Attributes) return false;
  // The attributes are prepared for this field before Visible is read. An invisible field prints
  // nothing, and in CheckSpace it asks for no further pages.
  Attributes->Prepare(field, Path->IsReadOnlyPath() != 0);
  if (!Attributes->Visible) return false;
  value.reset(CreateFieldPathDataValue(Path.get(), 0));
  if (!value) return false;
  // Without a data object the value stays as CreateFieldPathDataValue made it, and is still
  // printed.
  if (tStreamable* data = part.GetDataObject()) data->TransferFieldData(Path.get(), value.get(), false, 0);
  return true;
}

QString tPrintingField::ValueText(tDataValue* value) const {
  tDataValue* shown = ShownValue(value, Path.get());
  tDataValueConvertOptions options;
  InitConvertOptionsFromAttributes(options, Attributes.get());
  // Upper-casing is left out of the conversion and applied afterwards only to text-like types, so
  // a number or date never changes even with the attribute set.
  options.UpperCase = false;
  if (tBasicClassField* f = PathField()) options.ZeitartTyp = f->GetZeitartTyp();
  QString text;
  GetDataValueAsStr(shown, options, text);
  if (Attributes && Attributes->UpperCase && IsUpperCaseType(shown ? shown->DataType : 0))
    text = UpperCaseAnsi(text);
  return text;
}

void tPrintingField::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  std::unique_ptr<tDataValue> value;
  if (!PrepareValue(part, value)) return;
  const tRect frame = PrintRect(part);
  // A value without its own error is still checked by the page. A failed check turns it into an
  // error value with the page's text and code, and it then prints as #code! in the error font.
  if (!value->HasError()) {
    QString errorText, errorCode;
    if (!part.Page->CheckFieldValue(Path.get(), Attributes.get(), errorText, errorCode)) {
      value->SetError(true);
      value->SetErrorText(errorText);
      value->SetErrorCode(errorCode);
    }
  }
  SetPrintBrush(rec);
  tRect r = ShrinkRect(frame, kPrintTextInset);
  tDataValue* shown = ShownValue(value.get(), Path.get());
  const uint8_t type = shown ? shown->DataType : 0;
  if (value->HasError()) {
    SetErrorFont(rec->GetFont());
    rec->DrawTextEx(QStringLiteral("#%1!").arg(value->GetErrorCode()), r,
                    platform::DT_SINGLELINE | platform::DT_VCENTER);
  } else if (type == dtMediaItems) {
    // Only the current media item is drawn. A clone is drawn and handed to the page, so the page
    // keeps the item it recorded after value goes away at the end of Print.
    auto* items = shown->HasValue() ? shown->Get<tMediaItems*>() : nullptr;
    if (tMediaItem* item = items ? items->GetCurrentItem() : nullptr) {
      std::unique_ptr<tStreamable> copy = item->Clone();
      // When Clone does not answer a tMediaItem, copy destroys the clone and nothing is drawn.
      if (auto* clone = dynamic_cast<tMediaItem*>(copy.get())) {
        copy.release();
        std::unique_ptr<tMediaItem> owned(clone);
        owned->Draw(rec, frame);
        part.Page->KeepMediaItem(std::move(owned));
      }
    }
  } else if (type == dtBoolean) {
    // A boolean without a value prints as false. An empty text for the chosen state prints no
    // text, but the frame is still drawn.
    const bool on = shown->HasValue() && shown->Get<uint8_t>() != 0;
    if (on)
      SetFont(rec->GetFont(), TrueFontColor, TrueFontName, TrueFontSize, TrueFontStyle);
    else
      SetFont(rec->GetFont(), FalseFontColor, FalseFontName, FalseFontSize, FalseFontStyle);
    const QString& text = on ? TrueText : FalseText;
    if (!text.isEmpty())
      rec->DrawTextEx(text, r, SingleLineTextFlags(1, 1) | platform::DT_SINGLELINE);
  } else if (tExtTextPageInfo* entry = IsContinuedText()
                 ? part.Page->FindExtTextPage(this, part.Page->GetPageNo())
                 : nullptr) {
    const QString text = ValueText(value.get());
    // A start at or past the end, because the text ran out on an earlier page, prints no text.
    if (entry->Start >= 0 && entry->Start < text.size()) {
      SetFont(rec->GetFont(), FontColor, FontName, FontSize, FontStyle);
      rec->SetTextAlign(0);
      int lines = 0;
      // Drawing pass (true) from the start that CheckSpace recorded; CheckSpace measures the same
      // lines with false.
      rec->WrapTextOut(text, r, LineHeight(FontSize), true, lines, entry->Start);
    }
  } else {
    SetFont(rec->GetFont(), FontColor, FontName, FontSize, FontStyle);
    rec->DrawTextEx(ValueText(value.get()), r, PrintFlags());
  }
  if (FrameOn) PrintFrame(rec, frame, ColorFromColorRef(FrameColor), FrameWidth);
}

bool tPrintingField::CheckSpace(tFormularPrintingPart& part, bool first) {
  // Called for each page before printing. It records in the page's entry where this field's text
  // starts and how many characters fit, and answers whether the rest of the text is done. The
  // first page starts at 0; each later page starts at the previous page's End.
  if (!IsContinuedText()) return true;
  const int32_t pageNo = part.Page->GetPageNo();
  tExtTextPageInfo* entry = part.Page->FindExtTextPage(this, pageNo);
  // A continued field without an entry for its page raises EDevException instead of printing.
  if (!entry)
    throw EDevException(QStringLiteral("Ungültiges Seiteninfo-Objekt."),
                        QStringLiteral("tPrintingField.CheckSpace"));
  entry->Start = 0;
  if (!first)
    if (tExtTextPageInfo* prev = part.Page->FindExtTextPage(this, pageNo - 1))
      entry->Start = prev->End();
  // Count stays 0 until it is measured, so each early return below leaves this page taking no
  // characters.
  entry->Count = 0;
  std::unique_ptr<tDataValue> value;
  if (!PrepareValue(part, value)) return true;
  const QString text = ValueText(value.get());
  if (entry->Start < 0 || entry->Start >= text.size()) return true;
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return true;
  SetFont(rec->GetFont(), FontColor, FontName, FontSize, FontStyle);
  rec->SetTextAlign(0);
  const tRect r = ShrinkRect(PrintRect(part), kPrintTextInset);
  int lines = 0;
  // rest is negative when all the text fits, else the index where the fitting lines end. For
  // example, 1000 characters from Start 400 with rest 700 give Count 300 of 600 remaining, so
  // false and another page. A negative rest gives Count 600 and true.
  const qsizetype rest = rec->WrapTextOut(text, r, LineHeight(FontSize), false, lines, entry->Start);
  const qsizetype remaining = text.size() - entry->Start;
  entry->Count = static_cast<int32_t>(rest < 0 ? remaining : rest - entry->Start);
  // A rectangle that holds no line would take nothing on every page: the rest can never be
  // printed, so the field counts as complete instead of asking for pages without end.
  if (entry->Count <= 0) return true;
  return entry->Count >= remaining;
}

// ------------------------------------------------------------------ tPrintingSystemField

tPrintingSystemField::~tPrintingSystemField() = default;

void tPrintingSystemField::GetAttributeSet(tAttributeSet& set) const {
  // System field 13 adds attributes 46 and 47, and system field 14 adds 48; every other number
  // keeps the base set.
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45});
  if (SystemFieldNo == 13) set.Include(46), set.Include(47);
  if (SystemFieldNo == 14) set.Include(48);
}

void tPrintingSystemField::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  tAttributeSet set;
  // The set is always recomputed from SystemFieldNo, with no stored set kept, so Store writes
  // exactly what the current number implies.
  GetAttributeSet(set);
  WriteAttributeSet(s, set);
  s.WriteI32(FontColor);
  s.WriteStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
  if (SetContainsAny({4, 5, 6}, set)) s.WriteU8(HorzAlign);
  if (SetContainsAny({7, 8, 9}, set)) s.WriteU8(VertAlign);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  // SystemFieldNo comes after the set that depends on it. Load reads the set from the stream, so
  // it needs no number to know which values follow.
  s.WriteU8(SystemFieldNo);
  if (set.Contains(45)) s.WriteI32(FillColor);
  if (set.Contains(44)) s.WriteU8(Transparent);
  if (set.Contains(46)) WriteRawPStr(DefaultAnswer, s);
  if (set.Contains(47)) WriteRawPStr(Prompt, s);
  if (set.Contains(48)) {
    s.Put(SumPath.get());
    s.Put(SumAttributes.get());
  }
}

void tPrintingSystemField::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  DragRect = Bounds;
  tAttributeSet set;
  ReadAttributeSet(s, set);
  FontColor = s.ReadI32();
  FontName = s.ReadStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
  if (SetContainsAny({4, 5, 6}, set)) HorzAlign = s.ReadU8();
  if (SetContainsAny({7, 8, 9}, set)) VertAlign = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  SystemFieldNo = s.ReadU8();
  if (set.Contains(45)) FillColor = s.ReadI32();
  Transparent = set.Contains(44) ? s.ReadU8() : 1;
  // The texts are empty when the set lacks them. SumPath and SumAttributes are assigned only when
  // 48 is present.
  DefaultAnswer = set.Contains(46) ? ReadRawPStr(s) : QString();
  Prompt = set.Contains(47) ? ReadRawPStr(s) : QString();
  if (set.Contains(48)) {
    SumPath = s.GetAs<tFieldPath>();
    SumAttributes = s.GetAs<tDataFieldAttributes>();
  }
}

bool tPrintingSystemField::GetAttributes(const tAttributeSet& requested,
                                         tFormularObjectAttributesRec& rec) {
  tAttributeSet own;
  GetAttributeSet(own);
  bool any = tPrintingTextField::GetAttributes(requested, rec);
  auto has = [&](int n) { return requested.Contains(n) && own.Contains(n); };
  if (has(28)) rec.SystemFieldNo = SystemFieldNo, any = true;
  if (has(46)) rec.Text = DefaultAnswer, any = true;
  if (has(47)) rec.Prompt = Prompt, any = true;
  // The sum path goes out through the same FieldPath slot that tPrintingField uses for its own
  // path.
  if (has(48)) rec.FieldPath = SumPath.get(), any = true;
  return any;
}

bool tPrintingSystemField::SetAttributes(const tAttributeSet& requested,
                                         const tFormularObjectAttributesRec& rec) {
  bool changed = false;
  // The number first: it decides which of the other attributes the field has.
  if (requested.Contains(28) && SystemFieldNo != rec.SystemFieldNo)
    SystemFieldNo = rec.SystemFieldNo, changed = true;
  tAttributeSet own;
  GetAttributeSet(own);
  if (tPrintingTextField::SetAttributes(requested, rec)) changed = true;
  auto has = [&](int n) { return requested.Contains(n) && own.Contains(n); };
  // Texts are cut to 255 characters when they are taken.
  if (has(46) && DefaultAnswer != rec.Text) DefaultAnswer = rec.Text.left(255), changed = true;
  if (has(47) && Prompt != rec.Prompt) Prompt = rec.Prompt.left(255), changed = true;
  if (has(48)) {
    // A null path removes the sum path and its attributes. Either way the request counts as a
    // change.
    if (rec.FieldPath) {
      layoutfield::TakePath(rec.FieldPath, SumPath, SumAttributes,
                            QStringLiteral("tPrintingSystemField.SetAttributes"));
      if (!SetContainsAny({4, 5, 6}, requested) && IsRightAlignedDataType(SumPath->GetDataType()))
        HorzAlign = 2;
    } else {
      SumPath.reset();
      SumAttributes.reset();
    }
    changed = true;
  }
  NotifyDesigner();
  return changed;
}

void tPrintingSystemField::GetLabel(QString& s) const {
  // The system field's name. Number 13 adds the prompt in parentheses when there is one; number 14
  // adds the sum path's caption.
  GetSystemFieldName(SystemFieldNo, s);
  if (SystemFieldNo == 13 && !Prompt.isEmpty()) {
    s = QStringLiteral("%1 (%2)").arg(s, Prompt);
  } else if (SystemFieldNo == 14) {
    QString caption;
    GetFieldPathCaption(SumPath.get(), caption);
    s = QStringLiteral("%1 %2").arg(s, caption);
  }
}

void tPrintingSystemField::GetObjectTypeName(QString& s) const {
  QString label;
  GetLabel(label);
  s = QStringLiteral("Systemfeld ") + label;
}

void tPrintingSystemField::RefreshFieldPath() {
  // Only the sum path is refreshed; a field without one does nothing.
  if (SumPath) SumPath->Refresh();
}

bool tPrintingSystemField::EditNewObject() {
  FitFont();
  // Opens the system field dialog for a newly placed object, after fitting its font; false without
  // a printing version.
  return PrintingVersion ? PrintingVersion->ExecuteObjectDlg(this, printdlg::SystemField) : false;
}

void tPrintingSystemField::Draw(platform::tCanvas* canvas) {
  QString label;
  GetLabel(label);
  // Always drawn as valid and aligned, because GetAttributeSet always includes horizontal
  // alignment for system fields.
  DrawLabel(canvas, label, true, true);
}

void tPrintingSystemField::Print(tFormularPrintingPart& part) {
  tMetaFileRecorder* rec = RecorderOf(part);
  if (!rec) return;
  const tRect frame = PrintRect(part);
  QString text;
  // The part supplies the text, and the page is then given the number and text before they are
  // drawn with the object's font and flags.
  part.GetSystemFieldText(this, text);
  part.Page->SystemFieldText(SystemFieldNo, text);
  SetPrintBrush(rec);
  SetFont(rec->GetFont(), FontColor, FontName, FontSize, FontStyle);
  tRect r = ShrinkRect(frame, kPrintTextInset);
  rec->DrawTextEx(text, r, PrintFlags());
  if (FrameOn) PrintFrame(rec, frame, ColorFromColorRef(FrameColor), FrameWidth);
}

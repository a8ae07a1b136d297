/*
 * Ties a screen-mask data field to its field path and keeps its font, alignment, scroll-bar, wrap
 * and option values in step across the stream, the attribute dialog, the designer's drawing and
 * the run-time control. GetAttributeSet depends on the path's data type and decides which optional
 * bytes Store and Load carry and which values GetAttributes and SetAttributes pass. Store and Load
 * must keep the same field order. After a load, the set read is remembered so that a path that no
 * longer resolves is written back with it.
 */
#include "dataengine/screenmask/screenmaskfield.h"

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/printlayout/printingfield.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

tScreenMaskField::~tScreenMaskField() = default;

// Every query below resolves through the path; a missing path and an unresolved one both count as
// no field.
tBasicClassField* tScreenMaskField::GetClassField() const {
  return FieldPath ? FieldPath->GetClassField() : nullptr;
}

uint8_t tScreenMaskField::GetDataType() const {
  return GetClassField() ? FieldPath->GetDataType() : 0;
}

QString tScreenMaskField::GetPathText() const {
  QString s;
  GetFieldPathCaption(FieldPath.get(), s);
  return s;
}

bool tScreenMaskField::InList() const { return GetClassField() && FieldPath->InList(false); }

uint8_t tScreenMaskField::GetZeitartTyp() const {
  tBasicClassField* f = GetClassField();
  return f ? f->GetZeitartTyp() : 0;
}

// The type is taken modulo 128, so a type with the high bit set gets the same set as its plain
// type.
void tScreenMaskField::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 4, 6, 13, 14, 15, 16, 20, 27});
  const uint8_t t = GetDataType() % 128;
  if (t == dtMediaItems || t == dtBoolean || t == 22) {
    set.Exclude(formattr::HorzAlignLeft);
    set.Exclude(formattr::HorzAlignRight);
  }
  if (t == dtFliesstext)
    for (int n : {formattr::HorzAlignCenter, formattr::HorzScrollBar, formattr::VertScrollBar,
                  formattr::WordWrap})
      set.Include(n);
}

void tScreenMaskField::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  // A path that does not resolve here (another dictionary) keeps the set it was read with,
  // so no stored field is lost.
  const tAttributeSet set = layoutfield::SetToStore(*this, loaded_ && !GetClassField(), storedSet_);
  WriteAttributeSet(s, set);
  s.Put(FieldPath.get());
  s.WriteI32(FontColor);
  s.WriteStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
  // Each optional byte is gated by the same test in Load. A boolean field's set holds none of 4-6,
  // so HorzAlign is neither written nor read and keeps 0 after loading.
  if (SetContainsAny({4, 5, 6}, set)) s.WriteU8(HorzAlign);
  if (set.Contains(formattr::HorzScrollBar)) s.WriteU8(HorzScrollBar);
  if (set.Contains(formattr::VertScrollBar)) s.WriteU8(VertScrollBar);
  if (set.Contains(formattr::WordWrap)) s.WriteU8(WordWrap);
  if (set.Contains(formattr::FieldOption)) s.WriteU16(FieldOption);
  s.Put(Attributes.get());
}

void tScreenMaskField::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  tAttributeSet set;
  ReadAttributeSet(s, set);
  // Kept for Store, which writes this set back while the path does not resolve.
  storedSet_ = set;
  loaded_ = true;
  FieldPath = s.GetAs<tFieldPath>();
  FontColor = s.ReadI32();
  FontName = s.ReadStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
  if (SetContainsAny({4, 5, 6}, set)) HorzAlign = s.ReadU8();
  if (set.Contains(formattr::HorzScrollBar)) HorzScrollBar = s.ReadU8();
  if (set.Contains(formattr::VertScrollBar)) VertScrollBar = s.ReadU8();
  if (set.Contains(formattr::WordWrap)) WordWrap = s.ReadU8();
  if (set.Contains(formattr::FieldOption)) FieldOption = s.ReadU16();
  Attributes = s.GetAs<tDataFieldAttributes>();
}

bool tScreenMaskField::GetAttributes(const tAttributeSet& requested,
                                     tFormularObjectAttributesRec& rec) {
  tAttributeSet own;
  GetAttributeSet(own);
  // Starts from the base values; each field value below is handed over only when it is both
  // requested and in this field's own set.
  bool any = tScreenMaskObject::GetAttributes(requested, rec);
  auto wanted = [&](std::initializer_list<uint8_t> ns) {
    for (uint8_t n : ns)
      if (requested.Contains(n) && own.Contains(n)) return true;
    return false;
  };
  auto give = [&](auto& dest, const auto& value, std::initializer_list<uint8_t> ns) {
    if (wanted(ns)) dest = value, any = true;
  };
  give(rec.FontColor, FontColor, {13});
  give(rec.FontName, FontName, {14});
  give(rec.FontSize, FontSize, {15});
  give(rec.FontStyle, FontStyle, {16});
  // Handed over only when a path exists, so with no path rec.FieldPath keeps what it held.
  if (FieldPath && wanted({formattr::FieldPath})) rec.FieldPath = FieldPath.get(), any = true;
  give(rec.HorzAlign, HorzAlign, {4, 5, 6});
  give(rec.HorzScrollBar, HorzScrollBar, {21});
  give(rec.VertScrollBar, VertScrollBar, {22});
  give(rec.WordWrap, WordWrap, {23});
  give(rec.FieldOption, FieldOption, {27});
  return any;
}

bool tScreenMaskField::SetAttributes(const tAttributeSet& requested,
                                     const tFormularObjectAttributesRec& rec) {
  bool changed = tScreenMaskObject::SetAttributes(requested, rec);
  auto take = [&](auto& field, const auto& value, std::initializer_list<uint8_t> ns,
                  const tAttributeSet& own) {
    for (uint8_t n : ns)
      if (requested.Contains(n) && own.Contains(n)) {
        // Only the first matching attribute counts, and changed is set only when the value really
        // differs.
        if (field != value) field = value, changed = true;
        return;
      }
  };
  tAttributeSet own;
  GetAttributeSet(own);
  take(FontColor, rec.FontColor, {13}, own);
  take(FontName, rec.FontName.left(255), {14}, own);
  take(FontStyle, rec.FontStyle, {16}, own);
  // Unlike the others, the size is taken whenever requested. The object then grows to the new text
  // height even when the size did not change.
  if (requested.Contains(formattr::FontSize)) {
    if (FontSize != rec.FontSize) FontSize = rec.FontSize, changed = true;
    GrowToTextHeight(FontName, FontStyle, FontSize);
  }
  if (requested.Contains(formattr::FieldPath)) {
    layoutfield::TakePath(rec.FieldPath, FieldPath, Attributes,
                          QStringLiteral("tScreenMaskField.SetAttributes"));
    changed = true;
    // A new path of a right-aligned data type sets HorzAlign to 2 unless the same request also
    // sets an alignment; in that case the take below applies the requested one.
    if (!SetContainsAny({4, 5, 6}, requested) && IsRightAlignedDataType(GetDataType() % 128))
      HorzAlign = 2;
  }
  // The rest follows the set of the (new) path's type.
  GetAttributeSet(own);
  // Example: a path changed to a long text gains 21-23 in the recomputed set, so scroll-bar and
  // word-wrap values in the same request are taken.
  take(HorzAlign, rec.HorzAlign, {4, 5, 6}, own);
  take(HorzScrollBar, rec.HorzScrollBar, {21}, own);
  take(VertScrollBar, rec.VertScrollBar, {22}, own);
  take(WordWrap, rec.WordWrap, {23}, own);
  take(FieldOption, rec.FieldOption, {27}, own);
  NotifyDesigner(requested);
  return changed;
}

void tScreenMaskField::GetObjectTypeName(QString& s) const {
  s = layoutfield::TypeName(FieldPath.get(), false);
}

void tScreenMaskField::GetMenuItemText(int index, QString& s) const {
  layoutfield::MenuItemText(index, s);
}

bool tScreenMaskField::IsMenuItemEnabled(int index) const {
  return layoutfield::IsMenuItemEnabled(index, FieldPath != nullptr, GetClassField() != nullptr);
}

void tScreenMaskField::ExecuteMenuItem(int index) {
  // Passes this class's ExecuteObjectDlg as the dialog action, so the refusal for an unresolved
  // path applies to it too.
  layoutfield::ExecuteMenuItem(index, this, MaskVersion, PrintingFieldPathInfoDialog(),
                               FieldPath.get(), [this] { return ExecuteObjectDlg(); });
}

bool tScreenMaskField::ExecuteObjectDlg() {
  if (!GetClassField()) return false;
  return tScreenMaskObject::ExecuteObjectDlg();
}

// The font is shrunk to the bounds before the version selects the field; without a version the
// result is false.
bool tScreenMaskField::EditNewObject() {
  FitFont();
  return MaskVersion ? MaskVersion->SelectField(this) : false;
}

void tScreenMaskField::Draw(platform::tCanvas* canvas) {
  const tRect r = [this] {
    tRect n = Bounds;
    NormalizeRect(n);
    return n;
  }();
  canvas->Brush().Color = MaskColor(0xFFFFFF);
  canvas->Brush().Style = tBrushStyle::Solid;
  canvas->Pen().Style = tPenStyle::Clear;
  FillRectPolygon(*canvas, r, true);
  // An unresolved path switches to the error font but still shows the path's text.
  const bool valid = GetClassField() != nullptr;
  if (valid) {
    canvas->Font().Color = MaskColor(FontColor);
    canvas->Font().Name = FontName;
    canvas->Font().Height = ScreenFontHeight(FontSize);
    canvas->Font().Style = FontStyle;
  } else {
    SetMaskErrorFont(canvas->Font());
  }
  canvas->Brush().Style = tBrushStyle::Clear;
  tRect t = r;
  canvas->DrawTextEx(GetPathText(), t, MaskTextFlags(HorzAlign, 1));
}

// ---- Run-time control -----------------------------------------------------------------------
void tScreenMaskField::CreateControl(tScreenMaskHost* host) {
  if (!FieldPath) return;
  tBasicClassField* field = GetClassField();
  // A field read without attributes has nothing to prepare and shows nothing.
  if (!Attributes) return;
  // Visible is tested only after Prepare has run with the resolved field, which is null when the
  // path does not resolve.
  Attributes->Prepare(field, FieldPath->IsReadOnlyPath() != 0);
  if (!Attributes->Visible) return;
  const uint8_t type = GetDataType();
  // Type 0 means no resolved field; class-typed fields get no control.
  if (type == 0 || type == dtClass) return;
  const maskctrl::tFieldKind kind = maskctrl::FieldKindOf(type);
  if (kind == maskctrl::tFieldKind::None) return;
  if (tScreenMaskControlFactory* f = ScreenMaskControlFactory()) f->CreateFieldControl(host, this, kind);
}

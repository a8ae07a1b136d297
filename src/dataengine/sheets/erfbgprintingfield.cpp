/*
 * Implements the two field objects of a sheet layout. Data fields print a value read from the
 * sheet through a field path, and system fields print facts of the job such as the date, the page
 * number or the value of an input prompt. Each field has a designer side (attribute set,
 * Get/SetAttributes, Store/Load, and DoDraw, which shows a grey label box) and a print side
 * (DoPrint, which writes into the job's metafile recorder inside a rect inset by kInset). The
 * attribute set decides which attributes the designer offers and which optional values Store
 * writes and Load reads, so both must test the same members in the same order. The path's data
 * type shapes a data field's set: booleans print a true or false text, media items draw a copy of
 * the current item, and every other type is converted to text.
 */
#include "dataengine/sheets/erfbgprintingfield.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "dataengine/forms/layoutfield.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingobject.h"
#include "dataengine/sheets/erfassbogen.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "frame/breloxapp.h"
#include "frame/userlist.h"
#include "media/mediaitem.h"
#include "platform/hooks.h"
#include "printing/metafilerecorder.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// A function-local static holds the path info dialog; it stays empty until
// SetErfbgFieldPathInfoDialog installs one.
tErfbgFieldPathInfoDialogFn& pathInfoDialog() {
  static tErfbgFieldPathInfoDialogFn f;
  return f;
}

constexpr uint32_t kDtEditControl = 0x2000;
// The label box and the printed text both stand kInset units inside the object's bounds.
constexpr int32_t kInset = 5;

void SetFontOf(platform::tCanvasFont& font, int32_t color, const QString& name, uint8_t size,
               uint8_t style) {
  font.Color = ColorFromColorRef(color);
  font.Name = name;
  // ErfbgFontHeight converts the stored size, and the result is stored negated.
  font.Height = -ErfbgFontHeight(size);
  font.Style = style;
}

// Only these string-like types get the upper-case attribute applied when printing.
bool IsUpperCaseType(uint8_t t) {
  return t == dtShortString || t == dtPShortString || t == dtPChar || t == dtFliesstext || t == dtChar;
}

// The silver box of the designer with a label in one line, aligned horizontally.
void DrawLabelBox(platform::tCanvas& canvas, const tRect& bounds, const QString& label,
                  uint8_t horz, bool offersHorz) {
  // The bounds are normalized first, so an object whose corners are stored swapped still gets a
  // proper inner rect.
  const tRect inner = ShrinkRect(NormalizedRect(bounds), kInset);
  canvas.Brush().Color = QColor(192, 192, 192);
  canvas.Brush().Style = tBrushStyle::Solid;
  canvas.Pen().Style = tPenStyle::Clear;
  FillRectPolygon(canvas, inner, false);
  // The brush is cleared after the fill, so the label is drawn without its own background.
  canvas.Brush().Style = tBrushStyle::Clear;
  uint32_t flags = platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_VCENTER;
  // Horizontal alignment counts only when the object offers attributes 4 to 6: 1 centres, 2
  // right-aligns, and any other value leaves the text on the left.
  if (offersHorz && horz == 1) flags |= platform::DT_CENTER;
  if (offersHorz && horz == 2) flags |= platform::DT_RIGHT;
  tRect r = inner;
  canvas.DrawTextEx(label, r, flags);
}

}  // namespace

void SetErfbgFieldPathInfoDialog(tErfbgFieldPathInfoDialogFn dialog) {
  platform::noteHook("SetErfbgFieldPathInfoDialog", static_cast<bool>(dialog));
  pathInfoDialog() = std::move(dialog);
}

// ------------------------------------------------------------------ tErfbgPrintingField

tErfbgPrintingField::tErfbgPrintingField(tErfbgPrintingVersion* version)
    : tErfbgPrintingTextBase(version) {}

tErfbgPrintingField::tErfbgPrintingField(LoadingTag t) : tErfbgPrintingTextBase(t) {}

tErfbgPrintingField::~tErfbgPrintingField() = default;

// Nil when there is no path or the path does not resolve to a class field; the other methods use
// it as the test for a usable path.
tBasicClassField* tErfbgPrintingField::PathField() const {
  return Path ? Path->GetClassField() : nullptr;
}

// Gives 0 when the path does not resolve, so none of the type-specific changes in GetAttributeSet
// apply.
uint8_t tErfbgPrintingField::PathDataType() const { return PathField() ? Path->GetDataType() : 0; }

QString tErfbgPrintingField::GetObjectTypeName() const {
  return layoutfield::TypeName(Path.get(), true);
}

void tErfbgPrintingField::GetAttributeSet(tAttributeSet& set) const {
  // This base set is then narrowed by the path's type. For a boolean, 4 to 9 and 13 to 16 are
  // dropped and 29 to 38 (the true and false texts and fonts) are added. Flowing text gains word
  // wrap and loses 7 to 9. Media items lose 4 to 9, transparency and fill colour.
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 20, 24, 25, 26, 44, 45});
  const uint8_t t = PathDataType();
  if (t == dtMediaItems || t == dtBoolean)
    for (int n = 4; n <= 9; ++n) set.Exclude(n);
  if (t == dtFliesstext) {
    set.Include(formattr::WordWrap);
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

void tErfbgPrintingField::Store(tTVStream& s) const {
  // A path that does not resolve here (another dictionary) keeps the set it was read with,
  // so that no stored field is lost.
  const tAttributeSet set = layoutfield::SetToStore(*this, loaded_ && !PathField(), StoredSet);
  tExtFormularObject::Store(s);
  WriteAttributeSet(s, set);
  s.Put(Path.get());
  s.WriteI32(FontColor);
  s.WriteLongStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
  // Optional values are written only when the set holds them; Load tests the same members against
  // StoredSet in the same order, and the two must stay in step.
  if (SetContainsAny({4, 5, 6}, set)) s.WriteU8(HorzAlign);
  if (SetContainsAny({7, 8, 9}, set)) s.WriteU8(VertAlign);
  if (set.Contains(23)) s.WriteU8(WordWrap);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  if (set.Contains(29)) s.WriteLongStr(TrueText);
  if (set.Contains(30)) s.WriteI32(TrueFontColor);
  if (set.Contains(31)) s.WriteLongStr(TrueFontName);
  if (set.Contains(32)) s.WriteU8(TrueFontSize);
  if (set.Contains(33)) s.WriteU8(TrueFontStyle);
  if (set.Contains(34)) s.WriteLongStr(FalseText);
  if (set.Contains(35)) s.WriteI32(FalseFontColor);
  if (set.Contains(36)) s.WriteLongStr(FalseFontName);
  if (set.Contains(37)) s.WriteU8(FalseFontSize);
  if (set.Contains(38)) s.WriteU8(FalseFontStyle);
  if (set.Contains(45)) s.WriteI32(FillColor);
  if (set.Contains(44)) s.WriteU8(Transparent);
  s.Put(Attributes.get());
}

void tErfbgPrintingField::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  // StoredSet is the set stored with the object, and it decides which optional values follow in
  // the stream.
  const tAttributeSet& set = StoredSet;
  // Marks the field as read from a stream, so Store can fall back to StoredSet while the path does
  // not resolve.
  loaded_ = true;
  Path = s.GetAs<tFieldPath>();
  FontColor = s.ReadI32();
  FontName = s.ReadLongStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
  if (SetContainsAny({4, 5, 6}, set)) HorzAlign = s.ReadU8();
  if (SetContainsAny({7, 8, 9}, set)) VertAlign = s.ReadU8();
  if (set.Contains(23)) WordWrap = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  if (set.Contains(29)) TrueText = s.ReadLongStr();
  if (set.Contains(30)) TrueFontColor = s.ReadI32();
  if (set.Contains(31)) TrueFontName = s.ReadLongStr();
  if (set.Contains(32)) TrueFontSize = s.ReadU8();
  if (set.Contains(33)) TrueFontStyle = s.ReadU8();
  if (set.Contains(34)) FalseText = s.ReadLongStr();
  if (set.Contains(35)) FalseFontColor = s.ReadI32();
  if (set.Contains(36)) FalseFontName = s.ReadLongStr();
  if (set.Contains(37)) FalseFontSize = s.ReadU8();
  if (set.Contains(38)) FalseFontStyle = s.ReadU8();
  if (set.Contains(45)) FillColor = s.ReadI32();
  // Without attribute 44 in the stored set the field reads as transparent.
  Transparent = set.Contains(44) ? s.ReadU8() : 1;
  Attributes = s.GetAs<tDataFieldAttributes>();
}

std::unique_ptr<tStreamable> tErfbgPrintingField::Clone() const {
  std::unique_ptr<tStreamable> copy = tErfbgPrintingTextBase::Clone();
  // loaded_ is carried to the copy, so the copy stores the same set as the original.
  if (auto* f = dynamic_cast<tErfbgPrintingField*>(copy.get())) f->loaded_ = loaded_;
  return copy;
}

bool tErfbgPrintingField::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingTextBase::GetAttributes(set, rec);
  auto give = [&](auto& dest, const auto& value, int n) {
    if (Wants(set, n)) dest = value, any = true;
  };
  // The path is handed out only when the field has one.
  if (Wants(set, formattr::FieldPath) && Path) rec.FieldPath = Path.get(), any = true;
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
  return any;
}

bool tErfbgPrintingField::SetAttributes(const tAttributeSet& set,
                                        const tFormularObjectAttributesRec& rec) {
  bool changed = false;
  // The path first: it decides which of the other attributes the field offers.
  if (set.Contains(formattr::FieldPath)) {
    layoutfield::TakePath(rec.FieldPath, Path, Attributes,
                          QStringLiteral("tErfbgPrintingField.SetAttributes"));
    // A new path clears loaded_, so Store builds its set from the new path and no longer from the
    // one that was read.
    loaded_ = false;
    changed = true;
    // When the caller sets no horizontal alignment, types that IsRightAlignedDataType accepts
    // default to right alignment (2).
    if (!SetContainsAny({4, 5, 6}, set) && IsRightAlignedDataType(PathDataType())) HorzAlign = 2;
  }
  if (tErfbgPrintingTextBase::SetAttributes(set, rec)) changed = true;
  auto take = [&](auto& field, const auto& value, int n) {
    if (Wants(set, n)) field = value, changed = true;
  };
  take(WordWrap, rec.WordWrap, 23);
  take(TrueText, rec.TrueText, 29);
  take(TrueFontColor, rec.TrueFontColor, 30);
  take(TrueFontName, rec.TrueFontName, 31);
  take(TrueFontSize, rec.TrueFontSize, 32);
  take(TrueFontStyle, rec.TrueFontStyle, 33);
  take(FalseText, rec.FalseText, 34);
  take(FalseFontColor, rec.FalseFontColor, 35);
  take(FalseFontName, rec.FalseFontName, 36);
  take(FalseFontSize, rec.FalseFontSize, 37);
  take(FalseFontStyle, rec.FalseFontStyle, 38);
  // Notify runs whether or not anything changed.
  Notify(set);
  return changed;
}

bool tErfbgPrintingField::EditNewObject() {
  FitFont();
  // Without a version the new object is accepted as it is.
  return ErfbgVersion ? ErfbgVersion->SelectField(this) : true;
}

void tErfbgPrintingField::GetMenuItemText(int index, QString& s) const {
  layoutfield::MenuItemText(index, s);
}

bool tErfbgPrintingField::IsMenuItemEnabled(int index) const {
  return layoutfield::IsMenuItemEnabled(index, Path != nullptr, PathField() != nullptr);
}

// The path dialog is passed only when there is a path; otherwise an empty function is passed.
void tErfbgPrintingField::ExecuteMenuItem(int index) {
  // The path dialog needs a path.
  layoutfield::ExecuteMenuItem(index, this, ErfbgVersion,
                               Path ? pathInfoDialog() : tErfbgFieldPathInfoDialogFn(), Path.get(),
                               [this] { return ExecuteObjectDlg(); });
}

bool tErfbgPrintingField::ExecuteObjectDlg() {
  // Fields whose path does not resolve get no object dialog.
  if (!PathField()) return false;
  return tErfbgPrintingTextBase::ExecuteObjectDlg();
}

void tErfbgPrintingField::RefreshFieldPath() {
  if (Path) Path->Refresh();
}

bool tErfbgPrintingField::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return Path ? Path->ReplaceFieldID(oldID, newID) : false;
}

uint32_t tErfbgPrintingField::PrintFlags() const {
  tAttributeSet set;
  GetAttributeSet(set);
  // Example: VertAlign 1 with 7 to 9 offered gives SINGLELINE | VCENTER. A flowing-text field has
  // no 7 to 9, so it stays multi-line and can add WORDBREAK.
  uint32_t flags = platform::DT_NOPREFIX | kDtEditControl;
  if (SetContainsAny({4, 5, 6}, set)) {
    if (HorzAlign == 1) flags |= platform::DT_CENTER;
    if (HorzAlign == 2) flags |= platform::DT_RIGHT;
  }
  if (SetContainsAny({7, 8, 9}, set)) {
    flags |= platform::DT_SINGLELINE;
    if (VertAlign == 1) flags |= platform::DT_VCENTER;
    if (VertAlign == 2) flags |= platform::DT_BOTTOM;
  }
  if (set.Contains(formattr::WordWrap) && WordWrap) flags |= platform::DT_WORDBREAK;
  return flags;
}

void tErfbgPrintingField::DoDraw(platform::tCanvas& canvas) {
  QString label;
  if (PathField()) {
    GetFieldPathCaption(Path.get(), label);
    SetFont(canvas);
  } else {
    // A field without a path that resolves cannot show its caption.
    label = QStringLiteral("- ungültig -");
    // Fixed fallback font for the invalid label.
    SetFontOf(canvas.Font(), 255, QStringLiteral("Arial"), 8, 0);
  }
  tAttributeSet set;
  GetAttributeSet(set);
  // Passes whether horizontal alignment is offered, so the box honours HorzAlign only then.
  DrawLabelBox(canvas, Bounds, label, HorzAlign, SetContainsAny({4, 5, 6}, set));
  Frame(canvas);
}

void tErfbgPrintingField::DoPrint(tFormularErfbgPrintingPart& part) {
  // A field stored without a path or without field attributes prints nothing.
  tBasicClassField* field = PathField();
  if (!field || !Attributes) return;
  // Prepare is told whether the path is read-only; the Visible check after it can suppress
  // printing.
  Attributes->Prepare(field, Path->IsReadOnlyPath() != 0);
  if (!Attributes->Visible) return;
  std::unique_ptr<tDataValue> value(CreateFieldPathDataValue(Path.get(), 0));
  if (!value) return;
  tFormularErfbgPrinting& job = part.Job();
  // toObject false reads from the sheet into the value; with no sheet the value stays as
  // CreateFieldPathDataValue made it.
  if (job.Sheet) job.Sheet->TransferFieldData(Path.get(), value.get(), false, 0);

  tMetaFileRecorder& rec = *job.Recorder;
  const tRect frame = PrintRect();
  tRect inner = ShrinkRect(frame, kInset);
  tAttributeSet set;
  GetAttributeSet(set);
  // The fill is drawn only for an opaque field that offers both 44 and 45, so a media field always
  // prints with a clear brush.
  if (Transparent == 0 && set.Contains(44) && set.Contains(45)) {
    rec.GetBrush().Color = ColorFromColorRef(FillColor);
    rec.GetBrush().Style = tBrushStyle::Solid;
  } else {
    rec.GetBrush().Style = tBrushStyle::Clear;
  }
  tDataValue* shown = value.get();
  // For a list value the sub-value of the path's data type is shown.
  if (auto* list = dynamic_cast<tListDataValue*>(shown)) shown = list->GetSubValue(Path->GetDataType());
  const uint8_t type = shown->DataType;
  // A value with an error prints its code in a fixed font, for example "#3!" for code 3.
  if (value->HasError()) {
    SetFontOf(rec.GetFont(), 255, QStringLiteral("Arial"), 0, 0);
    rec.GetFont().Height = -28;
    rec.DrawTextEx(QStringLiteral("#%1!").arg(value->GetErrorCode()), inner,
                   platform::DT_SINGLELINE | platform::DT_VCENTER);
  } else if (type == dtMediaItems) {
    // Only the current item of the media list is printed. A clone of it is drawn into the full
    // frame, not the inset rect, and the job keeps the clone until it is freed.
    auto* items = shown->HasValue() ? shown->Get<tMediaItems*>() : nullptr;
    if (tMediaItem* item = items ? items->GetCurrentItem() : nullptr) {
      std::unique_ptr<tStreamable> copy = item->Clone();
      if (auto* clone = dynamic_cast<tMediaItem*>(copy.get())) {
        // The pointer is released only after the cast succeeds, so ownership passes to the
        // tMediaItem pointer without a double delete.
        copy.release();
        std::unique_ptr<tMediaItem> owned(clone);
        owned->Draw(&rec, frame);
        job.KeepMediaCopy(std::move(owned));
      }
    }
  } else if (type == dtBoolean) {
    // A missing value counts as false.
    const bool on = shown->HasValue() && shown->Get<uint8_t>() != 0;
    if (on)
      SetFontOf(rec.GetFont(), TrueFontColor, TrueFontName, TrueFontSize, TrueFontStyle);
    else
      SetFontOf(rec.GetFont(), FalseFontColor, FalseFontName, FalseFontSize, FalseFontStyle);
    rec.DrawTextEx(on ? TrueText : FalseText, inner,
                   platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
  } else {
    tDataValueConvertOptions options;
    InitConvertOptionsFromAttributes(options, Attributes.get());
    // Upper case is turned off for the conversion and applied afterwards only to the string-like
    // types, using the field attributes' flag.
    options.UpperCase = false;
    options.Width = field->GetWidth();
    options.ZeitartTyp = field->GetZeitartTyp();
    QString text;
    GetDataValueAsStr(shown, options, text);
    if (Attributes->UpperCase && IsUpperCaseType(type)) text = UpperCaseAnsi(text);
    SetFontOf(rec.GetFont(), FontColor, FontName, FontSize, FontStyle);
    rec.DrawTextEx(text, inner, PrintFlags());
  }
  // The frame is drawn last, over the fill and the text.
  PrintFrameOn(rec, frame);
}

// ------------------------------------------------------------------ tErfbgPrintingSystemField

void tErfbgPrintingSystemField::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 24, 25, 26, 28, 44, 45});
  // Only kind 13 offers the default value (46) and the description (47).
  if (Kind == 13) set.Include(46), set.Include(47);
}

void tErfbgPrintingSystemField::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  tAttributeSet set;
  // Every value is written in a fixed order; only 46 and 47 depend on the set, which follows the
  // current Kind.
  GetAttributeSet(set);
  s.WriteI32(FontColor);
  s.WriteLongStr(FontName);
  s.WriteU8(FontStyle);
  s.WriteU8(FontSize);
  s.WriteU8(HorzAlign);
  s.WriteU8(VertAlign);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  s.WriteU8(Kind);
  s.WriteI32(FillColor);
  s.WriteU8(Transparent);
  if (set.Contains(46)) s.WriteLongStr(DefaultValue);
  if (set.Contains(47)) s.WriteLongStr(Description);
}

void tErfbgPrintingSystemField::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  FontColor = s.ReadI32();
  FontName = s.ReadLongStr();
  FontStyle = s.ReadU8();
  FontSize = s.ReadU8();
  HorzAlign = s.ReadU8();
  VertAlign = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  Kind = s.ReadU8();
  FillColor = s.ReadI32();
  Transparent = s.ReadU8();
  // Missing from the stored set means an empty string.
  DefaultValue = StoredSet.Contains(46) ? s.ReadLongStr() : QString();
  Description = StoredSet.Contains(47) ? s.ReadLongStr() : QString();
}

bool tErfbgPrintingSystemField::GetAttributes(const tAttributeSet& set,
                                              tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingTextBase::GetAttributes(set, rec);
  if (Wants(set, 28)) rec.SystemFieldNo = Kind, any = true;
  if (Wants(set, 46)) rec.Text = DefaultValue, any = true;
  if (Wants(set, 47)) rec.Prompt = Description, any = true;
  return any;
}

bool tErfbgPrintingSystemField::SetAttributes(const tAttributeSet& set,
                                              const tFormularObjectAttributesRec& rec) {
  bool changed = false;
  // The kind first: it decides whether the prompt's texts are offered.
  if (set.Contains(28)) Kind = rec.SystemFieldNo, changed = true;
  if (tErfbgPrintingTextBase::SetAttributes(set, rec)) changed = true;
  if (Wants(set, 46)) DefaultValue = rec.Text, changed = true;
  if (Wants(set, 47)) Description = rec.Prompt, changed = true;
  Notify(set);
  return changed;
}

bool tErfbgPrintingSystemField::EditNewObject() {
  FitFont();
  return ErfbgVersion ? ErfbgVersion->ExecuteObjectDlg(this, GetObjectDlgKind()) : true;
}

QString tErfbgPrintingSystemField::GetLabel() const {
  QString name;
  GetSystemFieldName(Kind, name);
  // For a prompt with a description this gives, for example, "name (description)".
  if (Kind == 13 && !Description.isEmpty()) return QStringLiteral("%1 (%2)").arg(name, Description);
  return name;
}

QString tErfbgPrintingSystemField::GetObjectTypeName() const {
  return QStringLiteral("Systemfeld ") + GetLabel();
}

QString tErfbgPrintingSystemField::GetText(tFormularErfbgPrintingPart& part) const {
  tFormularErfbgPrinting& job = part.Job();
  const QLocale locale;  // the program's German locale
  // Kinds 0 and 1 give today's date, 2 and 3 the job's print time, 4 the page number, 5 the page
  // count, 6 to 10 texts of the job, 12 the current user and 13 the prompt's value; any other kind
  // prints empty.
  switch (Kind) {
    case 0: return locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    case 1: return locale.toString(QDate::currentDate(), QLocale::LongFormat);
    case 2: return locale.toString(job.PrintTime, QLocale::ShortFormat);
    case 3: return locale.toString(job.PrintTime, QLocale::LongFormat);
    case 4: return QString::number(part.Page->PageNo);
    case 5: return QString::number(job.Pages.Count());
    case 6: return job.SourceFileName;
    case 7: return job.CustomerText;
    case 8: return job.Caption;
    case 9: return job.Title;
    case 10: return job.Info;
    case 12: {
      tBreloxApp* app = BreloxApp();
      TUserList* users = app ? app->GetUserList() : nullptr;
      // Without an app or a user list the text is empty.
      return users ? users->GetCurrentUserName() : QString();
    }
    case 13: return job.GetInputQueryValue(this);
    default: return {};
  }
}

void tErfbgPrintingSystemField::DoDraw(platform::tCanvas& canvas) {
  SetFont(canvas);
  DrawLabelBox(canvas, Bounds, GetLabel(), HorzAlign, true);
  Frame(canvas);
}

void tErfbgPrintingSystemField::DoPrint(tFormularErfbgPrintingPart& part) {
  tFormularErfbgPrinting& job = part.Job();
  QString text = GetText(part);
  // The handler can rewrite the text and is told the field's kind.
  if (job.OnGetSystemFieldText) job.OnGetSystemFieldText(Kind, text);
  tMetaFileRecorder& rec = *job.Recorder;
  const tRect frame = PrintRect();
  tRect inner = ShrinkRect(frame, kInset);
  // System fields always offer 44 and 45, so Transparent alone decides the fill.
  if (Transparent) {
    rec.GetBrush().Style = tBrushStyle::Clear;
  } else {
    rec.GetBrush().Color = ColorFromColorRef(FillColor);
    rec.GetBrush().Style = tBrushStyle::Solid;
  }
  SetFontOf(rec.GetFont(), FontColor, FontName, FontSize, FontStyle);
  uint32_t flags = platform::DT_NOPREFIX;
  if (HorzAlign == 1) flags |= platform::DT_CENTER;
  if (HorzAlign == 2) flags |= platform::DT_RIGHT;
  // System fields always print on a single line, whatever their vertical alignment.
  flags |= platform::DT_SINGLELINE;
  if (VertAlign == 1) flags |= platform::DT_VCENTER;
  if (VertAlign == 2) flags |= platform::DT_BOTTOM;
  rec.DrawTextEx(text, inner, flags);
  PrintFrameOn(rec, frame);
}

/*
 * Implements the objects of a data-entry sheet's print layout: the version that holds them, a
 * common base, containers and groups, and buttons, lines, rectangles, texts and images, each drawn
 * on the designer's canvas and recorded for print. The version owns the objects and reaches the
 * outside only through handler functions for canvas, map mode, invalidation, dialogs, field
 * selection and notifiers, which its forwarding methods check before calling. Leaf objects store
 * the base data and an attribute set, then their own fields in a fixed order that Load reads back;
 * containers store their members instead, and loaded edges are clamped to a fixed range. Attribute
 * records pass through Wants, which filters the caller's set by the object's own, and setters end
 * by notifying. Printing records into the job's metafile recorder at positions shifted by the
 * printer's physical offset.
 */
#include "dataengine/sheets/erfbgprintingobject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/printlayout/printingobject.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "dataengine/sheets/erfbgprintingfield.h"
#include "media/mediaitem.h"
#include "printing/extendedprinter.h"
#include "printing/metafilerecorder.h"
#include "printing/printingservices.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// The text inset of texts and fields: 0.5 mm.
constexpr int32_t kInset = 5;

// Sets a solid pen of the given colour reference and width; used alike for screen canvases and the
// print recorder.
void SetPen(platform::tCanvasPen& pen, int32_t color, int width) {
  pen.Color = ColorFromColorRef(color);
  pen.Width = width;
  pen.Style = tPenStyle::Solid;
}

// A transparent fill clears the brush and leaves its colour as it was; otherwise the brush becomes
// solid in the given colour.
void SetFill(platform::tCanvasBrush& brush, bool transparent, int32_t color) {
  if (transparent) {
    brush.Style = tBrushStyle::Clear;
  } else {
    brush.Color = ColorFromColorRef(color);
    brush.Style = tBrushStyle::Solid;
  }
}

// The height is negative, so the canvas takes it as a character height; size 10 gives -35 through
// ErfbgFontHeight.
void SetFontOf(platform::tCanvasFont& font, int32_t color, const QString& name, uint8_t size,
               uint8_t style) {
  font.Color = ColorFromColorRef(color);
  font.Name = name;
  font.Height = -ErfbgFontHeight(size);
  font.Style = style;
}

// Coordinates a layout can hold: 2^30 tenths of a millimetre (107 km) either way. A damaged
// file's edges are brought into this range when it loads, so that no drawing coordinate
// overflows when it is shifted, shrunk or turned for a y-up canvas.
constexpr int32_t kMaxCoord = 1 << 30;

// Clamps each edge on its own, so a rectangle lying wholly beyond the range collapses onto the
// limit; an edge of 2^31-1 becomes 2^30.
void LimitBounds(tRect& r) {
  for (int32_t* v : {&r.Left, &r.Top, &r.Right, &r.Bottom}) *v = std::clamp(*v, -kMaxCoord, kMaxCoord);
}

}  // namespace

// Turns a font size into a height in layout units, 3.5 per size step rounded half up: size 10
// gives (70+1)/2 = 35, size 1 gives 8/2 = 4, size 0 gives 0.
int32_t ErfbgFontHeight(uint8_t size) { return (static_cast<int32_t>(size) * 7 + 1) / 2; }

// ------------------------------------------------------------------ tErfbgPrintingVersion

void tErfbgPrintingVersion::Store(tTVStream& s) const {
  // Layout byte 1 marks that EntriesPerPage follows; Load reads the same order.
  tFormularVersion::Store(s);
  s.WriteU8(1);
  s.WriteI32(EntriesPerPage);
}

void tErfbgPrintingVersion::Load(tTVStream& s) {
  tFormularVersion::Load(s);
  // A stream with layout byte 0 carries no entry count, and EntriesPerPage becomes 0; any byte of
  // 1 or more is followed by the count.
  const uint8_t layout = s.ReadU8();
  EntriesPerPage = layout >= 1 ? s.ReadI32() : 0;
}

// Returns nullptr for an index outside 0..Count()-1 or for an element that is not a printing
// object, so callers must check the result.
tErfbgPrintingObject* tErfbgPrintingVersion::ObjectAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tErfbgPrintingObject*>(At(index));
}

void tErfbgPrintingVersion::AddObject(std::unique_ptr<tErfbgPrintingObject> obj) {
  Insert(std::unique_ptr<tStreamable>(std::move(obj)));
}

// Asks every printing object to refresh its paths; other elements are skipped.
void tErfbgPrintingVersion::RefreshFieldPaths() {
  for (int i = 0; i < Count(); ++i)
    if (tErfbgPrintingObject* o = ObjectAt(i)) o->RefreshFieldPath();
}

// Every object is asked, with no stop at the first hit, so all references to oldID change; the
// result is true when at least one object reported a change.
bool tErfbgPrintingVersion::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (tErfbgPrintingObject* o = ObjectAt(i); o && o->ReplaceFieldID(oldID, newID)) any = true;
  return any;
}

// Without a DoGetCanvas handler RaiseUnassignedEvent is called first; a handler that returns null
// ends in an EDevException, so a returned pointer is never null.
platform::tCanvas* tErfbgPrintingVersion::GetCanvas() {
  if (!DoGetCanvas) RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoGetCanvas"));
  platform::tCanvas* canvas = DoGetCanvas();
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenfläche."),
                        QStringLiteral("tErfbgPrintingVersion.GetCanvas"));
  return canvas;
}

// Each forwarding method here checks its handler and calls RaiseUnassignedEvent when it is
// missing, before calling it.
void tErfbgPrintingVersion::InvalidateRange(platform::tRect rect) {
  if (!DoInvalidateRange)
    RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoInvalidateRange"));
  DoInvalidateRange(rect);
}

void tErfbgPrintingVersion::SetMapMode() {
  if (!DoSetMapMode) RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoSetMapMode"));
  DoSetMapMode();
}

// The dialog kind is ignored; the object is cast to a printing object, which gives null for any
// other kind.
bool tErfbgPrintingVersion::ExecuteObjectDlg(tFormularObject* obj, int) {
  if (!DoExecuteObjectDlg)
    RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoExecuteObjectDlg"));
  return DoExecuteObjectDlg(dynamic_cast<tErfbgPrintingObject*>(obj));
}

// The handler receives null when the object is not a data field.
bool tErfbgPrintingVersion::SetFieldAttributes(tFormularObject* field, int) {
  if (!DoSetFieldAttributes)
    RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoSetFieldAttributes"));
  return DoSetFieldAttributes(dynamic_cast<tErfbgPrintingField*>(field));
}

bool tErfbgPrintingVersion::SelectField(tFormularObject* field) {
  if (!DoSelectField) RaiseUnassignedEvent(QStringLiteral("tErfbgPrintingVersion.DoSelectField"));
  return DoSelectField(dynamic_cast<tErfbgPrintingField*>(field));
}

// Unlike the other handlers, a missing GetNotifiers is not an error: the result is then nullptr.
tErfbgNotifiers* tErfbgPrintingVersion::Notifiers() {
  return GetNotifiers ? GetNotifiers() : nullptr;
}

// ------------------------------------------------------------------ tErfbgPrintingObject

void tErfbgPrintingObject::Store(tTVStream& s) const {
  // Writes the base data, then the set from SetToStore; each leaf subclass appends its own fields
  // after this, and Load must read them in the same order.
  tExtFormularObject::Store(s);
  tAttributeSet set;
  SetToStore(set);
  WriteAttributeSet(s, set);
}

void tErfbgPrintingObject::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  // Edges from a damaged file are clamped before DragRect copies them; the stored set is then kept
  // in StoredSet.
  LimitBounds(Bounds);
  DragRect = Bounds;
  ReadAttributeSet(s, StoredSet);
}

Qt::CursorShape tErfbgPrintingObject::GetCursor(const QPoint& point) const {
  return tExtFormularObject::GetCursor(point);
}

// True only when the number is both requested and in this object's own set, so a request for an
// attribute the object lacks leaves it untouched; a line, whose set is 0, 1, 10 and 11, ignores
// 44.
bool tErfbgPrintingObject::Wants(const tAttributeSet& set, int n) const {
  tAttributeSet own;
  GetAttributeSet(own);
  return set.Contains(n) && own.Contains(n);
}

// Calls the notifier in the slot given by NotifierIndex; a negative index, a missing version, no
// notifier table or an empty slot mean nothing is called.
void tErfbgPrintingObject::Notify(const tAttributeSet& set) {
  const int i = NotifierIndex();
  if (i < 0 || !ErfbgVersion) return;
  tErfbgNotifiers* n = ErfbgVersion->Notifiers();
  if (n && n->Notify[static_cast<size_t>(i)]) n->Notify[static_cast<size_t>(i)](this, set);
}

// Maps GetObjectType 0..8 to the designer's German type names; any other type throws
// EDevException.
QString tErfbgPrintingObject::GetObjectTypeName() const {
  static const char* const kNames[] = {"Gruppe", "Markierung", "Knopf",     "Linie",     "Rechteck",
                                       "Text",   "Grafik",     "Datenfeld", "Systemfeld"};
  const int type = GetObjectType();
  if (type < 0 || type > 8)
    throw EDevException(QStringLiteral("Unbekannter Objekttyp (%1).").arg(type),
                        QStringLiteral("tErfbgPrintingObject.GetObjectTypeName"));
  return QString::fromUtf8(kNames[type]);
}

// Draw, DrawXOR and Print turn a null argument into an EDevException before the virtual work
// method runs.
void tErfbgPrintingObject::Draw(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenflächeninstanz."),
                        QStringLiteral("tErfbgPrintingObject.Draw"));
  DoDraw(*canvas);
}

void tErfbgPrintingObject::DrawXOR(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenflächeninstanz."),
                        QStringLiteral("tErfbgPrintingObject.DrawXOR"));
  DrawDragFrame(*canvas);
}

void tErfbgPrintingObject::Print(tFormularErfbgPrintingPart* part) {
  if (!part)
    throw EDevException(QStringLiteral("Ungültige Druckausgabeabschnittinstanz."),
                        QStringLiteral("tErfbgPrintingObject.Print"));
  DoPrint(*part);
}

// The version's canvas and map mode are set up before drawing; an object not yet in a version
// draws nothing.
void tErfbgPrintingObject::Paint() {
  if (!ErfbgVersion) return;
  platform::tCanvas* canvas = ErfbgVersion->GetCanvas();
  ErfbgVersion->SetMapMode();
  Draw(canvas);
}

void tErfbgPrintingObject::PaintXOR() {
  if (!ErfbgVersion) return;
  platform::tCanvas* canvas = ErfbgVersion->GetCanvas();
  ErfbgVersion->SetMapMode();
  // The canvas has no not-xor pen mode: the feedback is a rubber band, and drawing it again
  // stands for erasing it; the designer repaints the area when the drag ends.
  DrawXOR(canvas);
}

// The rectangle is ignored: the feedback is drawn from the object's own state.
void tErfbgPrintingObject::DrawDragOutline(const tRect&) { PaintXOR(); }

void tErfbgPrintingObject::PaintAfterMove() { Paint(); }

// The job's recorder must exist when a part is printed, since the pointer is dereferenced.
tMetaFileRecorder& tErfbgPrintingObject::RecorderOf(tFormularErfbgPrintingPart& part) {
  return *part.Job().Recorder;
}

// The normalized bounds moved left and up by the printer's physical offsets, so positions measured
// from the sheet edge become positions in the printable area; bounds 100..300 with an offset of 40
// print at 60..260.
tRect tErfbgPrintingObject::PrintRect() const {
  const tExtendedPrinter& printer = ApplicationPrinter();
  return MoveRect(NormalizedRect(Bounds), -static_cast<int64_t>(printer.GetPhysicalOffsetLeft()),
                  -static_cast<int64_t>(printer.GetPhysicalOffsetTop()));
}

// Sets the font on the version's canvas and reads the height back, so the canvas's own rounding is
// seen; the canvas keeps that font afterwards. Without a canvas the plain formula is used.
int32_t tErfbgPrintingObject::MeasureFontHeight(const QString& name, uint8_t style, uint8_t size) {
  platform::tCanvas* c = ErfbgVersion ? ErfbgVersion->GetCanvas() : nullptr;
  if (!c) return ErfbgFontHeight(size);
  c->Font().Name = name;
  c->Font().Style = style;
  c->Font().Height = -ErfbgFontHeight(size);
  return std::abs(c->Font().Height);
}

// The inverse of ErfbgFontHeight for a font one unit lower than the object: a height of 36 asks
// for -35, which divides by 3.5 to size 10. A canvas may round the requested height, and its value
// is used; the result is clamped to 0..255.
uint8_t tErfbgPrintingObject::FitFontSize(int32_t objectHeight) {
  int32_t got = -(objectHeight - 1);
  if (platform::tCanvas* c = ErfbgVersion ? ErfbgVersion->GetCanvas() : nullptr) {
    c->Font().Height = got;
    got = c->Font().Height;
  }
  const long size = std::lround(std::abs(static_cast<double>(got)) / 3.5);
  return static_cast<uint8_t>(std::clamp<long>(size, 0, 255));
}

void tErfbgPrintingObject::GrowToFont(const QString& name, uint8_t style, uint8_t size) {
  GrowToHeight(MeasureFontHeight(name, style, size));
}

// ------------------------------------------------------------------ tErfbgPrintingContainer

tErfbgPrintingContainer::tErfbgPrintingContainer(tErfbgPrintingVersion* version)
    : tErfbgPrintingObject(version) {}

// The loading constructor passes the tag on to the member list as well.
tErfbgPrintingContainer::tErfbgPrintingContainer(LoadingTag t)
    : tErfbgPrintingObject(t), Members(t) {}

// Skips tErfbgPrintingObject::Store, so a container writes no attribute set: its stream is the
// base data followed by its members. Load mirrors this.
void tErfbgPrintingContainer::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  Members.Store(s);
}

// Reads no attribute set, matching Store; the edges are clamped before the members load.
void tErfbgPrintingContainer::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  LimitBounds(Bounds);
  DragRect = Bounds;
  Members.LoadMembers(s);
}

// A container offers only Left and Top through the attribute record.
void tErfbgPrintingContainer::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({formattr::Left, formattr::Top});
}

void tErfbgPrintingContainer::AddMember(std::unique_ptr<tErfbgPrintingObject> member) {
  Members.Insert(std::unique_ptr<tStreamable>(std::move(member)));
}

// The members receive the version too, so they can reach canvas, dialogs and notifiers.
void tErfbgPrintingContainer::InitAfterLoad(tFormularVersion* version) {
  tErfbgPrintingObject::InitAfterLoad(version);
  Members.InitAfterLoad(version);
}

// The base clone copies the container's own data; the members are then copied into the copy's list
// when the copy is a container.
std::unique_ptr<tStreamable> tErfbgPrintingContainer::Clone() const {
  std::unique_ptr<tStreamable> copy = tErfbgPrintingObject::Clone();
  if (auto* c = dynamic_cast<tErfbgPrintingContainer*>(copy.get())) Members.CopyTo(c->Members);
  return copy;
}

// The members are shifted before the base call applies the new attributes to the container itself.
bool tErfbgPrintingContainer::SetAttributes(const tAttributeSet& set,
                                            const tFormularObjectAttributesRec& rec) {
  ShiftMembers(Members, set, rec, false);
  return tErfbgPrintingObject::SetAttributes(set, rec);
}

// Each member moves by the same delta and in the same phase as the container.
void tErfbgPrintingContainer::MoveBy(int32_t dx, int32_t dy, int phase) {
  tErfbgPrintingObject::MoveBy(dx, dy, phase);
  Members.ForEach([&](tErfbgPrintingObject& o) { o.MoveBy(dx, dy, phase); });
}

// A container draws no drag frame of its own; only a null canvas is rejected.
void tErfbgPrintingContainer::DrawXOR(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenflächeninstanz."),
                        QStringLiteral("tErfbgPrintingContainer.DrawXOR"));
}

// List, path and field-ID queries are answered by the members alone; the container holds no path
// of its own.
int32_t tErfbgPrintingContainer::GetListEntryCount(const tFieldPath* path) {
  return Members.MaxListEntryCount(path);
}

tFormularObjectEx* tErfbgPrintingContainer::FindByFieldPath(const tFieldPath* path,
                                                            bool checkListIndex) {
  return Members.FindByFieldPath(path, checkListIndex);
}

bool tErfbgPrintingContainer::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  return Members.UsesListEntry(listPath, index);
}

void tErfbgPrintingContainer::RefreshFieldPath() { Members.RefreshFieldPaths(); }

bool tErfbgPrintingContainer::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  return Members.ReplaceFieldID(oldID, newID);
}

// Members draw in list order, so a later member paints over an earlier one.
void tErfbgPrintingContainer::DoDraw(platform::tCanvas& canvas) {
  Members.ForEach([&](tErfbgPrintingObject& o) { o.Draw(&canvas); });
}

// Members print in list order through Print, so each member's null check and DoPrint run.
void tErfbgPrintingContainer::DoPrint(tFormularErfbgPrintingPart& part) {
  Members.ForEach([&](tErfbgPrintingObject& o) { o.Print(&part); });
}

// ------------------------------------------------------------------ tErfbgPrintingGroup

void tErfbgPrintingGroup::RecalcBounds() {
  // The group's edges follow its members; DragRect is reset so drag feedback starts from the new
  // edges.
  Bounds = Members.UnionBounds(Bounds);
  DragRect = Bounds;
}

void tErfbgPrintingGroup::Load(tTVStream& s) {
  tErfbgPrintingContainer::Load(s);
  // The stored edges are replaced by those computed from the loaded members.
  RecalcBounds();
}

void tErfbgPrintingGroup::InitAfterLoad(tFormularVersion* version) {
  // Computed again once the members' own InitAfterLoad has run.
  tErfbgPrintingContainer::InitAfterLoad(version);
  RecalcBounds();
}

// A group is hit only where a member is hit, not in the gaps of its bounding rectangle.
bool tErfbgPrintingGroup::ContainsPoint(const QPoint& point) const {
  return Members.Any([&](tErfbgPrintingObject& o) { return o.ContainsPoint(point); });
}

bool tErfbgPrintingGroup::IsInRect(const tRect& rect) const {
  return Members.Any([&](tErfbgPrintingObject& o) { return o.IsInRect(rect); });
}

// A group of one member takes that member's size rule; otherwise the container's rule applies.
bool tErfbgPrintingGroup::HasValidSize(const tRect& rect) const {
  if (Members.Count() == 1)
    if (tErfbgPrintingObject* o = Member(0)) return o->HasValidSize(rect);
  return tErfbgPrintingContainer::HasValidSize(rect);
}

void tErfbgPrintingGroup::MoveBy(int32_t dx, int32_t dy, int phase) {
  tErfbgPrintingContainer::MoveBy(dx, dy, phase);
  // During a drag the edges move with the members; at kDragEnd they are recomputed from them.
  if (phase == kDragEnd) RecalcBounds();
}

// ------------------------------------------------------------------ tErfbgPrintingButton

void tErfbgPrintingButton::GetAttributeSet(tAttributeSet& set) const {
  // As GetAttributes maps them, 10 to 16 are line colour and width, text and the four font values,
  // and 44 and 45 transparency and fill colour.
  set = MakeAttributeSet({0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 44, 45});
}

// This field order is the stream layout and differs from the rectangle's, where the fill colour
// precedes Transparent; Load reads the same order.
void tErfbgPrintingButton::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  s.WriteI32(LineColor);
  s.WriteU8(LineWidth);
  s.WriteU8(Transparent);
  s.WriteI32(FillColor);
  s.WriteLongStr(Text);
  s.WriteI32(FontColor);
  s.WriteLongStr(FontName);
  s.WriteU8(FontSize);
  s.WriteU8(FontStyle);
}

void tErfbgPrintingButton::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
  Transparent = s.ReadU8();
  FillColor = s.ReadI32();
  Text = s.ReadLongStr();
  FontColor = s.ReadI32();
  FontName = s.ReadLongStr();
  FontSize = s.ReadU8();
  FontStyle = s.ReadU8();
}

bool tErfbgPrintingButton::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingObject::GetAttributes(set, rec);
  // Copies each value the caller asked for and this button offers; any reports whether at least
  // one was copied, including by the base.
  auto give = [&](auto& dest, const auto& value, int n) {
    if (Wants(set, n)) dest = value, any = true;
  };
  give(rec.LineColor, LineColor, 10);
  give(rec.LineWidth, LineWidth, 11);
  give(rec.Text, Text, 12);
  give(rec.FontColor, FontColor, 13);
  give(rec.FontName, FontName, 14);
  give(rec.FontSize, FontSize, 15);
  give(rec.FontStyle, FontStyle, 16);
  give(rec.Transparent, Transparent, 44);
  give(rec.FillColor, FillColor, 45);
  return any;
}

bool tErfbgPrintingButton::SetAttributes(const tAttributeSet& set,
                                         const tFormularObjectAttributesRec& rec) {
  // Notify runs after all values are taken, with the whole requested set, even when nothing
  // changed.
  bool changed = tErfbgPrintingObject::SetAttributes(set, rec);
  auto take = [&](auto& field, const auto& value, int n) {
    if (Wants(set, n)) field = value, changed = true;
  };
  take(LineColor, rec.LineColor, 10);
  take(LineWidth, rec.LineWidth, 11);
  take(Text, rec.Text, 12);
  take(FontColor, rec.FontColor, 13);
  take(FontName, rec.FontName, 14);
  take(FontSize, rec.FontSize, 15);
  take(FontStyle, rec.FontStyle, 16);
  take(Transparent, rec.Transparent, 44);
  take(FillColor, rec.FillColor, 45);
  Notify(set);
  return changed;
}

// An ellipse within the normalized bounds with the text centred on one line; text wider than the
// ellipse is not wrapped.
void tErfbgPrintingButton::DoDraw(platform::tCanvas& canvas) {
  const tRect r = NormalizedRect(Bounds);
  SetFill(canvas.Brush(), Transparent != 0, FillColor);
  SetPen(canvas.Pen(), LineColor, LineWidth);
  canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
  SetFontOf(canvas.Font(), FontColor, FontName, FontSize, FontStyle);
  tRect t = r;
  canvas.DrawTextEx(Text, t, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

// The same figure as on screen, recorded at print coordinates.
void tErfbgPrintingButton::DoPrint(tFormularErfbgPrintingPart& part) {
  tMetaFileRecorder& rec = RecorderOf(part);
  const tRect r = PrintRect();
  SetFill(rec.GetBrush(), Transparent != 0, FillColor);
  SetPen(rec.GetPen(), LineColor, LineWidth);
  rec.EllipseRect(r);
  // The text keeps the fill as its background, so it stands on the button's colour.
  SetFontOf(rec.GetFont(), FontColor, FontName, FontSize, FontStyle);
  tRect t = r;
  rec.DrawTextEx(Text, t, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

// ------------------------------------------------------------------ tErfbgPrintingLine

void tErfbgPrintingLine::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 10, 11});
}

void tErfbgPrintingLine::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  s.WriteI32(LineColor);
  s.WriteU8(LineWidth);
}

void tErfbgPrintingLine::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
}

bool tErfbgPrintingLine::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingObject::GetAttributes(set, rec);
  if (Wants(set, 10)) rec.LineColor = LineColor, any = true;
  if (Wants(set, 11)) rec.LineWidth = LineWidth, any = true;
  return any;
}

bool tErfbgPrintingLine::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  bool changed = tErfbgPrintingObject::SetAttributes(set, rec);
  if (Wants(set, 10)) LineColor = rec.LineColor, changed = true;
  if (Wants(set, 11)) LineWidth = rec.LineWidth, changed = true;
  Notify(set);
  return changed;
}

// Kinds 1 and 2 use the base text; 3 gives the length in millimetres, the length divided by 10,
// and 4 the angle in degrees; other kinds give an empty string. The values come from DragRect, so
// they follow a drag in progress.
void tErfbgPrintingLine::GetPositionText(int kind, QString& s) const {
  const tLine line{DragRect.Left, DragRect.Top, DragRect.Right, DragRect.Bottom};
  switch (kind) {
    case 1:
    case 2: tErfbgPrintingObject::GetPositionText(kind, s); break;
    case 3: s = QStringLiteral("L %1 [mm]").arg(GetLineLength(line) / 10); break;
    case 4: s = QStringLiteral("W %1 [°]").arg(GetLineAngle(line)); break;
    default: s.clear(); break;
  }
}

// A line's feedback is the line itself in the drag pen, not a frame.
void tErfbgPrintingLine::DrawXOR(platform::tCanvas* canvas) {
  if (!canvas)
    throw EDevException(QStringLiteral("Ungültige Zeichenflächeninstanz."),
                        QStringLiteral("tErfbgPrintingLine.DrawXOR"));
  layoutobj::SetDragPen(*canvas);
  DrawDragLine(*canvas);
}

// The line runs from the stored top-left to the stored bottom-right corner without normalizing, so
// a line falling to the left keeps that direction.
void tErfbgPrintingLine::DoDraw(platform::tCanvas& canvas) {
  canvas.Brush().Style = tBrushStyle::Clear;
  SetPen(canvas.Pen(), LineColor, LineWidth);
  canvas.Polyline({QPoint(Bounds.Left, Bounds.Top), QPoint(Bounds.Right, Bounds.Bottom)});
}

void tErfbgPrintingLine::DoPrint(tFormularErfbgPrintingPart& part) {
  tMetaFileRecorder& rec = RecorderOf(part);
  // The end points as stored, moved by the margins: a line keeps its direction.
  const tExtendedPrinter& printer = ApplicationPrinter();
  const tRect r = MoveRect(Bounds, -static_cast<int64_t>(printer.GetPhysicalOffsetLeft()),
                           -static_cast<int64_t>(printer.GetPhysicalOffsetTop()));
  rec.GetBrush().Style = tBrushStyle::Clear;
  SetPen(rec.GetPen(), LineColor, LineWidth);
  rec.MoveTo(r.Left, r.Top);
  rec.LineTo(r.Right, r.Bottom);
}

// ------------------------------------------------------------------ tErfbgPrintingRect

void tErfbgPrintingRect::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 10, 11, 44, 45});
}

void tErfbgPrintingRect::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  s.WriteI32(LineColor);
  s.WriteU8(LineWidth);
  s.WriteI32(FillColor);
  s.WriteU8(Transparent);
}

void tErfbgPrintingRect::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  LineColor = s.ReadI32();
  LineWidth = s.ReadU8();
  FillColor = s.ReadI32();
  Transparent = s.ReadU8();
}

bool tErfbgPrintingRect::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingObject::GetAttributes(set, rec);
  if (Wants(set, 10)) rec.LineColor = LineColor, any = true;
  if (Wants(set, 11)) rec.LineWidth = LineWidth, any = true;
  if (Wants(set, 44)) rec.Transparent = Transparent, any = true;
  if (Wants(set, 45)) rec.FillColor = FillColor, any = true;
  return any;
}

bool tErfbgPrintingRect::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  bool changed = tErfbgPrintingObject::SetAttributes(set, rec);
  if (Wants(set, 10)) LineColor = rec.LineColor, changed = true;
  if (Wants(set, 11)) LineWidth = rec.LineWidth, changed = true;
  if (Wants(set, 44)) Transparent = rec.Transparent, changed = true;
  if (Wants(set, 45)) FillColor = rec.FillColor, changed = true;
  Notify(set);
  return changed;
}

// On screen only the outline is drawn with a clear brush; the fill appears in print.
void tErfbgPrintingRect::DoDraw(platform::tCanvas& canvas) {
  canvas.Brush().Style = tBrushStyle::Clear;
  SetPen(canvas.Pen(), LineColor, LineWidth);
  DrawRectOutline(canvas, NormalizedRect(Bounds));
}

// Filled unless transparent, and outlined at print coordinates.
void tErfbgPrintingRect::DoPrint(tFormularErfbgPrintingPart& part) {
  tMetaFileRecorder& rec = RecorderOf(part);
  SetFill(rec.GetBrush(), Transparent != 0, FillColor);
  SetPen(rec.GetPen(), LineColor, LineWidth);
  rec.RectangleRect(PrintRect());
}

// ------------------------------------------------------------------ tErfbgPrintingTextBase

bool tErfbgPrintingTextBase::GetAttributes(const tAttributeSet& set,
                                           tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingObject::GetAttributes(set, rec);
  // A value is copied once when any of its numbers is wanted: alignment answers to any of 4, 5 or
  // 6, and the first match ends the loop.
  auto give = [&](auto& dest, const auto& value, std::initializer_list<int> ns) {
    for (int n : ns)
      if (Wants(set, n)) {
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

bool tErfbgPrintingTextBase::SetAttributes(const tAttributeSet& set,
                                           const tFormularObjectAttributesRec& rec) {
  // FontSize is left out of the list and handled last, so GrowToFont measures with the name and
  // style this call has already updated.
  bool changed = tErfbgPrintingObject::SetAttributes(set, rec);
  auto take = [&](auto& field, const auto& value, std::initializer_list<int> ns) {
    for (int n : ns)
      if (Wants(set, n)) {
        field = value;
        changed = true;
        return;
      }
  };
  take(HorzAlign, rec.HorzAlign, {4, 5, 6});
  take(VertAlign, rec.VertAlign, {7, 8, 9});
  take(FontColor, rec.FontColor, {13});
  take(FontName, rec.FontName, {14});
  take(FontStyle, rec.FontStyle, {16});
  take(FrameColor, rec.FrameColor, {24});
  take(FrameOn, rec.FrameOn, {25});
  take(FrameWidth, rec.FrameWidth, {26});
  take(Transparent, rec.Transparent, {44});
  take(FillColor, rec.FillColor, {45});
  if (Wants(set, 15)) {
    FontSize = rec.FontSize;
    changed = true;
    GrowToFont(FontName, FontStyle, FontSize);
  }
  return changed;
}

// Only shrinks: when the object is lower than the font, the size becomes one that fits; a height
// of 30 with size 10 (35) gives round(29/3.5) = 8, whose height 28 fits.
void tErfbgPrintingTextBase::FitFont() {
  const int32_t height = GetHeight();
  if (height < MeasureFontHeight(FontName, FontStyle, FontSize)) FontSize = FitFontSize(height);
}

// Resizing an object can lower its font size but never raises it.
void tErfbgPrintingTextBase::BoundsChanged() { FitFont(); }

void tErfbgPrintingTextBase::SetFill(platform::tCanvas& canvas) const {
  ::SetFill(canvas.Brush(), Transparent != 0, FillColor);
}

void tErfbgPrintingTextBase::SetFont(platform::tCanvas& canvas) const {
  SetFontOf(canvas.Font(), FontColor, FontName, FontSize, FontStyle);
}

// The frame uses the stored, unnormalized bounds and is drawn only when FrameOn is set.
void tErfbgPrintingTextBase::Frame(platform::tCanvas& canvas) const {
  if (FrameOn) DrawFrame(&canvas, Bounds, ColorFromColorRef(FrameColor), FrameWidth);
}

void tErfbgPrintingTextBase::PrintFrameOn(tMetaFileRecorder& rec, const tRect& r) const {
  if (FrameOn) PrintFrame(&rec, r, ColorFromColorRef(FrameColor), FrameWidth);
}

// ------------------------------------------------------------------ tErfbgPrintingText

void tErfbgPrintingText::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 24, 25, 26, 44, 45});
}

// Text and the style fields follow the base data in this fixed order.
void tErfbgPrintingText::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  s.WriteLongStr(Text);
  s.WriteU8(HorzAlign);
  s.WriteU8(VertAlign);
  s.WriteI32(FontColor);
  s.WriteLongStr(FontName);
  s.WriteU8(FontSize);
  s.WriteU8(FontStyle);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
  s.WriteI32(FillColor);
  s.WriteU8(Transparent);
}

void tErfbgPrintingText::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  Text = s.ReadLongStr();
  HorzAlign = s.ReadU8();
  VertAlign = s.ReadU8();
  FontColor = s.ReadI32();
  FontName = s.ReadLongStr();
  FontSize = s.ReadU8();
  FontStyle = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
  FillColor = s.ReadI32();
  Transparent = s.ReadU8();
}

bool tErfbgPrintingText::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingTextBase::GetAttributes(set, rec);
  if (Wants(set, 12)) rec.Text = Text, any = true;
  return any;
}

bool tErfbgPrintingText::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  bool changed = tErfbgPrintingTextBase::SetAttributes(set, rec);
  if (Wants(set, 12)) Text = rec.Text, changed = true;
  Notify(set);
  return changed;
}

// The font is fitted to the new object's height before the dialog opens; without a version no
// dialog runs and the object is accepted.
bool tErfbgPrintingText::EditNewObject() {
  FitFont();
  return ErfbgVersion ? ErfbgVersion->ExecuteObjectDlg(this, GetObjectDlgKind()) : true;
}

// The text is inset 0.5 mm on each side: bounds 0,0,200,50 give 5,5,195,45. The background stays
// clear on screen, and the frame is drawn last, over the text.
void tErfbgPrintingText::DoDraw(platform::tCanvas& canvas) {
  tRect r = ShrinkRect(NormalizedRect(Bounds), kInset);
  canvas.Brush().Style = tBrushStyle::Clear;
  SetFont(canvas);
  canvas.DrawTextEx(Text, r, layoutobj::SingleLineFlags(HorzAlign, VertAlign));
  Frame(canvas);
}

// The frame takes the full print rectangle and the text the inset one; unlike on screen, the fill
// is set when not transparent.
void tErfbgPrintingText::DoPrint(tFormularErfbgPrintingPart& part) {
  tMetaFileRecorder& rec = RecorderOf(part);
  const tRect frame = PrintRect();
  tRect r = ShrinkRect(frame, kInset);
  ::SetFill(rec.GetBrush(), Transparent != 0, FillColor);
  SetFontOf(rec.GetFont(), FontColor, FontName, FontSize, FontStyle);
  rec.DrawTextEx(Text, r, layoutobj::SingleLineFlags(HorzAlign, VertAlign));
  PrintFrameOn(rec, frame);
}

// ------------------------------------------------------------------ tErfbgPrintingImage

void tErfbgPrintingImage::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, 17, 18, 24, 25, 26});
}

void tErfbgPrintingImage::Store(tTVStream& s) const {
  tErfbgPrintingObject::Store(s);
  s.WriteLongStr(FileName);
  s.WriteU8(OwnSize);
  s.WriteU8(FrameOn);
  s.WriteI32(FrameColor);
  s.WriteU8(FrameWidth);
}

// The buffer is emptied so the image of the loaded file name is read on the next draw or print.
void tErfbgPrintingImage::Load(tTVStream& s) {
  tErfbgPrintingObject::Load(s);
  FileName = s.ReadLongStr();
  ImageBuffer.Clear();
  OwnSize = s.ReadU8();
  FrameOn = s.ReadU8();
  FrameColor = s.ReadI32();
  FrameWidth = s.ReadU8();
}

bool tErfbgPrintingImage::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tErfbgPrintingObject::GetAttributes(set, rec);
  if (Wants(set, 17)) rec.ImageFileName = FileName, any = true;
  if (Wants(set, 18)) rec.ImageNaturalSize = OwnSize, any = true;
  if (Wants(set, 24)) rec.FrameColor = FrameColor, any = true;
  if (Wants(set, 25)) rec.FrameOn = FrameOn, any = true;
  if (Wants(set, 26)) rec.FrameWidth = FrameWidth, any = true;
  return any;
}

bool tErfbgPrintingImage::SetAttributes(const tAttributeSet& set,
                                        const tFormularObjectAttributesRec& rec) {
  bool changed = tErfbgPrintingObject::SetAttributes(set, rec);
  // A new file name empties the buffer and forgets the reported name, so the new file loads and
  // its failure is reported again.
  if (Wants(set, 17)) {
    FileName = rec.ImageFileName;
    ImageBuffer.Clear();
    reportedName_.clear();
    changed = true;
  }
  if (Wants(set, 18)) OwnSize = rec.ImageNaturalSize, changed = true;
  if (Wants(set, 24)) FrameColor = rec.FrameColor, changed = true;
  if (Wants(set, 25)) FrameOn = rec.FrameOn, changed = true;
  if (Wants(set, 26)) FrameWidth = rec.FrameWidth, changed = true;
  Notify(set);
  return changed;
}

bool tErfbgPrintingImage::EditNewObject() {
  return ErfbgVersion ? ErfbgVersion->ExecuteObjectDlg(this, GetObjectDlgKind()) : true;
}

// An empty name resolves to an empty string without a media search.
QString tErfbgPrintingImage::ResolvedFileName() const {
  return FileName.isEmpty() ? QString() : FindMediaFile(FileName);
}

// A filled buffer counts as loaded; otherwise loading is tried, and the report callback decides
// whether a failure is shown.
bool tErfbgPrintingImage::EnsureLoaded(const std::function<bool(const QString&)>& report) {
  if (!ImageBuffer.IsEmpty()) return true;
  return ImageBuffer.LoadIfEmpty(ResolvedFileName(), report, QStringLiteral("\r"));
}

void tErfbgPrintingImage::DoDraw(platform::tCanvas& canvas) {
  const tRect r = NormalizedRect(Bounds);
  // The designer reports a file that fails to load once, until the file name changes.
  const bool loaded = EnsureLoaded([this](const QString& name) {
    if (name == reportedName_) return false;
    reportedName_ = name;
    return true;
  });
  // SetMapMode raises an error without a handler, so it is only called when DoSetMapMode is set.
  if (loaded && ErfbgVersion && ErfbgVersion->DoSetMapMode) ErfbgVersion->SetMapMode();
  // The placeholder is drawn when loading fails, the rectangle cannot be drawn or drawing the
  // image fails: the resolved file name, or "- ungültig -" without one, centred in bold italic
  // Arial.
  if (!loaded || !layoutobj::DrawableRect(r) || !ImageBuffer.DrawOnCanvas(&canvas, r, !OwnSize)) {
    const QString name = ResolvedFileName();
    tRect t = r;
    canvas.Brush().Style = tBrushStyle::Clear;
    canvas.Font().Color = Qt::black;
    canvas.Font().Name = QStringLiteral("Arial");
    canvas.Font().Height = -28;
    canvas.Font().Style = platform::fsBold | platform::fsItalic;
    canvas.DrawTextEx(name.isEmpty() ? QStringLiteral("- ungültig -") : name, t,
                      layoutobj::SingleLineFlags(1, 1));
  }
  // The frame is drawn in every case, over the image or the placeholder.
  if (FrameOn) DrawFrame(&canvas, Bounds, ColorFromColorRef(FrameColor), FrameWidth);
}

// In print the job's FirstPictureError decides whether a failure is reported; an image that does
// not load leaves its area blank, and only the frame is printed.
void tErfbgPrintingImage::DoPrint(tFormularErfbgPrintingPart& part) {
  tMetaFileRecorder& rec = RecorderOf(part);
  const tRect r = PrintRect();
  tFormularErfbgPrinting& job = part.Job();
  const bool loaded =
      EnsureLoaded([&job](const QString& name) { return job.FirstPictureError(name); });
  if (loaded && layoutobj::DrawableRect(r)) ImageBuffer.DrawOnPage(&rec, r, !OwnSize);
  if (FrameOn) PrintFrame(&rec, r, ColorFromColorRef(FrameColor), FrameWidth);
}

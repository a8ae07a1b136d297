/*
 * Implements a print layout table and its three parts (header, row, footer): streaming, attribute
 * access, designer drawing, printing and vertical layout. The header sits at the table's top, the
 * row below the header's height plus spacing, and the footer either below the rows that fit or at
 * the table's bottom. Changing a part's height, spacing or visibility calls UpdateTop on the parts
 * below it. The table forwards most calls to each existing part through ForParts, always in
 * header, row, footer order. It relinks each part's Table pointer after construction and Load, and
 * InitAfterLoad must follow Load.
 */
#include "dataengine/printlayout/printingtable.h"

#include <algorithm>
#include <climits>

#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "dataengine/formgeometry.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/printingfield.h"
#include "printing/metafilerecorder.h"

using platform::tBrushStyle;
using platform::tPenStyle;
using platform::tRect;

namespace {

// Saturates a 64-bit coordinate sum into int32 so Left + width cannot wrap; e.g. INT32_MAX - 10
// plus 60 yields INT32_MAX.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Returns a copy without attributes 0 to 3, so a call the table forwards to its parts leaves those
// out.
tAttributeSet WithoutBounds(tAttributeSet set) {
  for (int n = 0; n <= 3; ++n) set.Exclude(n);
  return set;
}

// Every data field of a container, groups opened.
void SetListIndexIn(formlayout::tPrintingContainer& c, int32_t index, int depth) {
  // Stops after 64 nested containers so a very deep or cyclic child tree cannot exhaust the stack;
  // fields below that keep their old index.
  if (depth > 64) return;
  for (int i = 0; i < c.Children.Count(); ++i) {
    tPrintingObject* o = c.Children.GetObject(i);
    // Fields get the index directly and containers are walked recursively; other children and
    // fields without a Path are skipped.
    if (auto* f = dynamic_cast<tPrintingField*>(o)) {
      if (f->Path) f->Path->SetListIndex(index);
    } else if (auto* sub = dynamic_cast<formlayout::tPrintingContainer*>(o)) {
      SetListIndexIn(*sub, index, depth + 1);
    }
  }
}

}  // namespace

// ------------------------------------------------------------------ tPrintingTablePart

tPrintingTablePart::tPrintingTablePart(tPrintingVersion* version) : tPrintingContainer(version) {}

// A part reports attributes 0 to 3 plus its own lines attribute; the footer adds placement on top
// of this.
void tPrintingTablePart::GetAttributeSet(tAttributeSet& set) const {
  set = MakeAttributeSet({0, 1, 2, 3, LinesAttribute()});
}

// The write order must match Load exactly; Visible is written only by header and footer through
// StoreVisible, and the footer's placement through StoreTail.
void tPrintingTablePart::Store(tTVStream& s) const {
  tPrintingContainer::Store(s);
  // StoredSet is written as held, not recomputed, so whether Lines follows depends on the set read
  // from the file or set in the constructor.
  WriteAttributeSet(s, StoredSet);
  s.WriteI16(Spacing);
  StoreVisible(s);
  if (StoredSet.Contains(LinesAttribute())) s.WriteU8(Lines);
  StoreTail(s);
}

void tPrintingTablePart::Load(tTVStream& s) {
  tPrintingContainer::Load(s);
  ReadAttributeSet(s, StoredSet);
  Spacing = s.ReadI16();
  LoadVisible(s);
  // A missing lines attribute reads as 0, which draws no ruling lines.
  Lines = StoredSet.Contains(LinesAttribute()) ? s.ReadU8() : 0;
  LoadTail(s);
}

// The row class keeps the empty hooks, so only header and footer have this byte in the stream.
void tPrintingTablePartEx::StoreVisible(tTVStream& s) const { s.WriteU8(Visible); }
void tPrintingTablePartEx::LoadVisible(tTVStream& s) { Visible = s.ReadU8(); }

void tPrintingTableFooter::StoreTail(tTVStream& s) const {
  // New footers always have FooterPlacement in StoredSet, because the table constructor fills it
  // from GetAttributeSet.
  if (StoredSet.Contains(formattr::FooterPlacement)) s.WriteU8(Placement);
}

void tPrintingTableFooter::LoadTail(tTVStream& s) {
  Placement = StoredSet.Contains(formattr::FooterPlacement) ? s.ReadU8() : 0;
}

// Throws on a null table; otherwise stores the link and initialises the container with the table's
// version.
void tPrintingTablePart::InitAfterLoadTable(tPrintingTableObject* table) {
  if (!table)
    throw EDevException(QStringLiteral("Ungültiges Tabellenobjekt."),
                        QStringLiteral("tPrintingTablePart.InitAfterLoad"));
  Table = table;
  tPrintingContainer::InitAfterLoad(table->PrintingVersion);
}

bool tPrintingTablePart::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingContainer::GetAttributes(set, rec);
  if (set.Contains(LinesAttribute())) {
    any = true;
    // Routes Lines into the record field of this part's kind; any kind other than header or row
    // lands in FooterLines.
    switch (LinesAttribute()) {
      case formattr::HeaderLines: rec.HeaderLines = Lines; break;
      case formattr::RowLines: rec.RowLines = Lines; break;
      default: rec.FooterLines = Lines; break;
    }
  }
  return any;
}

bool tPrintingTablePart::SetAttributes(const tAttributeSet& set,
                                       const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingContainer::SetAttributes(set, rec);
  if (set.Contains(LinesAttribute())) {
    // Takes the value from the same record field GetAttributes fills, chosen by the part's lines
    // attribute.
    const uint8_t v = LinesAttribute() == formattr::HeaderLines ? rec.HeaderLines
                      : LinesAttribute() == formattr::RowLines  ? rec.RowLines
                                                                 : rec.FooterLines;
    // Only a differing value counts as a change.
    if (v != Lines) Lines = v, changed = true;
  }
  return changed;
}

template <class Sink>
void tPrintingTablePart::ForEachRulingLine(const tRect& r, Sink sink) const {
  const int32_t L = r.Left, T = r.Top;
  const int32_t R = Clamp32(int64_t{r.Left} + GetWidth()), B = Clamp32(int64_t{r.Top} + GetHeight());
  if (Lines & tablelines::Left) sink(L, T, L, B);
  if (Lines & tablelines::Top) sink(L, T, R, T);
  if (Lines & tablelines::Right) sink(R, T, R, B);
  if (Lines & tablelines::Bottom) sink(L, B, R, B);
}

// Children are drawn first, so the black one-pixel ruling lines end up on top; NormalizedRect
// gives the drawing rectangle.
void tPrintingTablePart::Draw(platform::tCanvas* canvas) {
  tPrintingContainer::Draw(canvas);
  canvas->Pen().Color = Qt::black;
  canvas->Pen().Style = tPenStyle::Solid;
  canvas->Pen().Width = 1;
  ForEachRulingLine(NormalizedRect(Bounds), [canvas](int x1, int y1, int x2, int y2) {
    canvas->Polyline({QPoint(x1, y1), QPoint(x2, y2)});
  });
}

// Lines are recorded before the children here, the reverse of Draw; without a recorder no lines
// are printed but the children still are.
void tPrintingTablePart::Print(tFormularPrintingPart& part) {
  if (tMetaFileRecorder* rec = RecorderOf(part)) {
    rec->GetBrush().Style = tBrushStyle::Clear;
    rec->GetPen().Color = Qt::black;
    rec->GetPen().Style = tPenStyle::Solid;
    rec->GetPen().Width = 1;
    ForEachRulingLine(PrintRect(part), [rec](int x1, int y1, int x2, int y2) {
      rec->Polyline({QPoint(x1, y1), QPoint(x2, y2)});
    });
  }
  tPrintingContainer::Print(part);
}

void tPrintingTablePart::SetSpacing(int32_t value) {
  // Clamps into 0 to min(GetMaxSpacing, INT16_MAX) so the value fits the stored int16; e.g. a max
  // of 120 and value 200 give 120, a negative value gives 0.
  Spacing = static_cast<int16_t>(std::clamp<int32_t>(value, 0, std::min<int32_t>(GetMaxSpacing(), INT16_MAX)));
}

// Calls the tPrintingObject version directly, skipping this class's and the container's overrides,
// with Height as the only attribute.
void tPrintingTablePart::SetHeightRaw(int32_t value) {
  tFormularObjectAttributesRec rec;
  rec.Height = value;
  tPrintingObject::SetAttributes(MakeAttributeSet({formattr::Height}), rec);
}

void tPrintingTablePart::SetHeight(int32_t value) {
  // The upper bound is raised to at least kMinTablePartHeight so the clamp range stays valid; with
  // a max of 30 any value becomes 50.
  SetHeightRaw(std::clamp<int32_t>(value, kMinTablePartHeight,
                                   std::max(GetMaxHeight(), kMinTablePartHeight)));
}

// Compares with the smaller of Top and Bottom so a flipped rectangle is measured correctly; the
// virtual SetAttributes lets the footer override apply.
void tPrintingTablePart::UpdateTop() {
  const int32_t t = GetTopPos();
  if (t == std::min(Bounds.Top, Bounds.Bottom)) return;
  tFormularObjectAttributesRec rec;
  rec.Top = t;
  SetAttributes(MakeAttributeSet({formattr::Top}), rec);
}

void tPrintingTablePart::UpdateWidth() {
  // Without a table, or when widths already match, nothing changes.
  if (!Table || Table->GetWidth() == GetWidth()) return;
  tFormularObjectAttributesRec rec;
  rec.Width = Table->GetWidth();
  SetAttributes(MakeAttributeSet({formattr::Width}), rec);
}

void tPrintingTablePart::SetListIndex(int32_t index) { SetListIndexIn(*this, index, 0); }

// Walks from the last child to the first, so the last child in the list containing the point wins.
tExtFormularObject* tPrintingTablePart::ObjectAt(const QPoint& point) const {
  for (int i = Children.Count() - 1; i >= 0; --i)
    if (tPrintingObject* o = Children.GetObject(i); o && o->ContainsPoint(point)) return o;
  return nullptr;
}

// Returns null when the object is not a child; otherwise removes it and passes ownership to the
// caller.
std::unique_ptr<tStreamable> tPrintingTablePart::ListDelete(const tStreamable* obj) {
  int i = -1;
  if (!Children.Search(obj, i)) return nullptr;
  return Children.AtDelete(i);
}

// ------------------------------------------------------------------ row

int32_t tPrintingTableRow::GetMaxHeight() const {
  // The row may fill the table height left after the visible header and footer, but never less
  // than the minimum.
  return std::max(Table ? Table->RowArea() : 0, kMinTablePartHeight);
}

int32_t tPrintingTableRow::GetMaxSpacing() const {
  // Spacing may take what is left of the row area after the row's height, never below 0.
  return std::max(Table ? Table->RowArea() - GetHeight() : 0, 0);
}

int32_t tPrintingTableRow::GetTopPos() const {
  // The row starts right under the header's height plus spacing, or at the table top when the
  // header is hidden.
  return Table ? Clamp32(int64_t{Table->GetTop()} + Table->HeaderPart()) : 0;
}

void tPrintingTableRow::InitBounds() {
  if (!Table) return;
  const int32_t left = Table->GetLeft(), top = GetTopPos();
  // A new part spans the table width with a height of 60; DragRect starts equal to Bounds.
  Bounds = tRect{left, top, Clamp32(int64_t{left} + Table->GetWidth()), Clamp32(int64_t{top} + 60)};
  DragRect = Bounds;
}

// A footer placed below the rows depends on the row's height and spacing, so it is repositioned.
void tPrintingTableRow::SetSpacing(int32_t value) {
  tPrintingTablePart::SetSpacing(value);
  if (Table && Table->Footer) Table->Footer->UpdateTop();
}

void tPrintingTableRow::SetHeight(int32_t value) {
  tPrintingTablePart::SetHeight(value);
  if (Table && Table->Footer) Table->Footer->UpdateTop();
}

// ------------------------------------------------------------------ header

int32_t tPrintingTableHeader::GetMaxHeight() const {
  // Leaves room for the header's spacing, a minimal row and the footer part; e.g. table height
  // 1000, spacing 20, footer part 150 give 1000 - 20 - 50 - 150 = 780.
  if (!Table) return kMinTablePartHeight;
  return std::max(Table->GetHeight() - Spacing - kMinTablePartHeight - Table->FooterPart(),
                  kMinTablePartHeight);
}

int32_t tPrintingTableHeader::GetMaxSpacing() const {
  if (!Table) return 0;
  return std::max(Table->GetHeight() - GetHeight() - kMinTablePartHeight - Table->FooterPart(), 0);
}

int32_t tPrintingTableHeader::GetTopPos() const { return Table ? Table->GetTop() : 0; }

void tPrintingTableHeader::InitBounds() {
  if (!Table) return;
  const int32_t left = Table->GetLeft(), top = GetTopPos();
  Bounds = tRect{left, top, Clamp32(int64_t{left} + Table->GetWidth()), Clamp32(int64_t{top} + 60)};
  DragRect = Bounds;
}

// The row's top depends on HeaderPart, and the footer (placement 0) reads the row's bounds, so the
// row must be updated first.
void tPrintingTableHeader::UpdateFollowers() {
  if (!Table) return;
  if (Table->Row) Table->Row->UpdateTop();
  if (Table->Footer) Table->Footer->UpdateTop();
}

void tPrintingTableHeader::SetSpacing(int32_t value) {
  tPrintingTablePart::SetSpacing(value);
  UpdateFollowers();
}

void tPrintingTableHeader::SetHeight(int32_t value) {
  tPrintingTablePart::SetHeight(value);
  UpdateFollowers();
}

// Hiding the header makes HeaderPart 0, which moves row and footer up.
void tPrintingTableHeader::SetVisible(bool value) {
  tPrintingTablePartEx::SetVisible(value);
  UpdateFollowers();
}

// ------------------------------------------------------------------ footer

void tPrintingTableFooter::GetAttributeSet(tAttributeSet& set) const {
  tPrintingTablePart::GetAttributeSet(set);
  set.Include(formattr::FooterPlacement);
}

bool tPrintingTableFooter::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  bool any = tPrintingTablePart::GetAttributes(set, rec);
  if (set.Contains(formattr::FooterPlacement)) rec.FooterPlacement = Placement, any = true;
  return any;
}

bool tPrintingTableFooter::SetAttributes(const tAttributeSet& set,
                                         const tFormularObjectAttributesRec& rec) {
  bool changed = tPrintingTablePart::SetAttributes(set, rec);
  if (set.Contains(formattr::FooterPlacement)) {
    if (Placement != rec.FooterPlacement) Placement = rec.FooterPlacement, changed = true;
    // Repositions whenever placement is in the set, even if unchanged.
    UpdateTop();
  }
  return changed;
}

// Same space budget as the header's, with the roles of header and footer swapped.
int32_t tPrintingTableFooter::GetMaxHeight() const {
  if (!Table) return kMinTablePartHeight;
  return std::max(Table->GetHeight() - kMinTablePartHeight - Spacing - Table->HeaderPart(),
                  kMinTablePartHeight);
}

int32_t tPrintingTableFooter::GetMaxSpacing() const {
  if (!Table) return 0;
  return std::max(Table->GetHeight() - kMinTablePartHeight - GetHeight() - Table->HeaderPart(), 0);
}

// Placement 0 puts the footer under RowsPerPage rows plus the footer's own spacing: row top 200,
// row height 100, row spacing 10, footer spacing 20, 3 rows gives 200 + (300 + 20) + 20 = 540.
// Placement 1 aligns the footer's bottom with the table's. The row's current Bounds are read, not
// its GetTopPos, so the row must be positioned first.
int32_t tPrintingTableFooter::TopPosFor(int32_t height, const char* routine) const {
  if (!Table) return 0;
  switch (Placement) {
    case 0: {
      const int32_t rowTop = Table->Row ? std::min(Table->Row->Bounds.Top, Table->Row->Bounds.Bottom)
                                        : Table->GetTop();
      return Clamp32(int64_t{rowTop} + Table->RowsHeight(Table->RowsPerPage()) + Spacing);
    }
    case 1:
      return Clamp32(int64_t{Table->GetBottom()} - height);
    default:
      // routine names the caller in the exception.
      throw EDevException(QStringLiteral("Ungültige Tabellenfußplazierung."),
                          QString::fromLatin1(routine));
  }
}

int32_t tPrintingTableFooter::GetTopPos() const {
  return TopPosFor(GetHeight(), "tPrintingTableFooter.GetTopPos");
}

void tPrintingTableFooter::InitBounds() {
  if (!Table) return;
  const int32_t left = Table->GetLeft();
  // Bounds are not yet set here, so the default part height of 60 stands in for GetHeight.
  const int32_t top = TopPosFor(60, "tPrintingTableFooter.InitBounds");
  Bounds = tRect{left, top, Clamp32(int64_t{left} + Table->GetWidth()), Clamp32(int64_t{top} + 60)};
  DragRect = Bounds;
}

void tPrintingTableFooter::SetSpacing(int32_t value) {
  tPrintingTablePart::SetSpacing(value);
  UpdateTop();
}

void tPrintingTableFooter::SetHeight(int32_t value) {
  tPrintingTablePart::SetHeight(value);
  UpdateTop();
}

// ------------------------------------------------------------------ tPrintingTableObject

tPrintingTableObject::tPrintingTableObject(tPrintingVersion* version)
    : tPrintingObject(version),
      Header(std::make_unique<tPrintingTableHeader>(version)),
      Row(std::make_unique<tPrintingTableRow>(version)),
      Footer(std::make_unique<tPrintingTableFooter>(version)),
      DataFields(MakeStreamable<tDataFields>()) {
  // Each part's StoredSet starts as its full attribute set, so Store writes all optional fields of
  // a new part.
  ForParts([this](tPrintingTablePart& p) {
    p.GetAttributeSet(p.StoredSet);
    p.Table = this;
  });
}

// Parts stay null here; Load creates them from the stream.
tPrintingTableObject::tPrintingTableObject(LoadingTag t) : tPrintingObject(t) {}

tPrintingTableObject::~tPrintingTableObject() = default;

template <class F>
void tPrintingTableObject::ForParts(F f) const {
  // Null parts are skipped; the fixed order lets the row update before the footer reads its
  // bounds.
  if (Header) f(static_cast<tPrintingTablePart&>(*Header));
  if (Row) f(static_cast<tPrintingTablePart&>(*Row));
  if (Footer) f(static_cast<tPrintingTablePart&>(*Footer));
}

void tPrintingTableObject::GetAttributeSet(tAttributeSet& set) const {
  // The table's set is its own attributes plus the union of every part's set, copied bit by bit
  // over numbers 0 to 63.
  set = MakeAttributeSet({0, 1, 2, 3, 24, 25, 26, 43});
  ForParts([&set](tPrintingTablePart& p) {
    tAttributeSet ps;
    p.GetAttributeSet(ps);
    for (int n = 0; n < 64; ++n)
      if (ps.Contains(n)) set.Include(n);
  });
}

// Unlike a part, the table recomputes its set on each store, so all four frame attributes are
// always written; the order must match Load.
void tPrintingTableObject::Store(tTVStream& s) const {
  tExtFormularObject::Store(s);
  tAttributeSet set;
  GetAttributeSet(set);
  WriteAttributeSet(s, set);
  s.Put(DataFields.get());
  s.Put(Header.get());
  s.Put(Row.get());
  s.Put(Footer.get());
  if (set.Contains(25)) s.WriteU8(FrameOn);
  if (set.Contains(24)) s.WriteI32(FrameColor);
  if (set.Contains(26)) s.WriteU8(FrameWidth);
  if (set.Contains(43)) s.WriteU8(MinRowCount);
}

void tPrintingTableObject::Load(tTVStream& s) {
  tExtFormularObject::Load(s);
  // DragRect starts from the bounds just read.
  DragRect = Bounds;
  tAttributeSet set;
  ReadAttributeSet(s, set);
  // Any of these may come back empty; the check below replaces them.
  DataFields = s.GetAs<tDataFields>();
  Header = s.GetAs<tPrintingTableHeader>();
  Row = s.GetAs<tPrintingTableRow>();
  Footer = s.GetAs<tPrintingTableFooter>();
  if (set.Contains(25)) FrameOn = s.ReadU8();
  if (set.Contains(24)) FrameColor = s.ReadI32();
  if (set.Contains(26)) FrameWidth = s.ReadU8();
  if (set.Contains(43)) MinRowCount = s.ReadU8();
  // A table without its parts is a damaged file: report it and keep the object usable.
  if (!DataFields || !Header || !Row || !Footer) {
    // The error is set only if the stream has none yet, so an earlier error is kept.
    if (s.GetStatus() == 0) s.SetError(-3, 0);
    if (!DataFields) DataFields = MakeStreamable<tDataFields>();
    // Replacements use the loading constructor, so their StoredSet is not filled from
    // GetAttributeSet.
    if (!Header) Header = std::make_unique<tPrintingTableHeader>(kLoading);
    if (!Row) Row = std::make_unique<tPrintingTableRow>(kLoading);
    if (!Footer) Footer = std::make_unique<tPrintingTableFooter>(kLoading);
  }
  // Table is not stored, so the link is rebuilt after every load.
  ForParts([this](tPrintingTablePart& p) { p.Table = this; });
}

void tPrintingTableObject::InitAfterLoad(tFormularVersion* version) {
  tPrintingObject::InitAfterLoad(version);
  // InitAfterLoadTable throws only on a null table, which this call never passes.
  ForParts([this](tPrintingTablePart& p) { p.InitAfterLoadTable(this); });
}

// A hidden header takes no space, spacing included.
int32_t tPrintingTableObject::HeaderPart() const {
  return Header && Header->Visible ? Header->GetHeight() + Header->Spacing : 0;
}

// Same rule for the footer.
int32_t tPrintingTableObject::FooterPart() const {
  return Footer && Footer->Visible ? Footer->GetHeight() + Footer->Spacing : 0;
}

int32_t tPrintingTableObject::RowArea() const {
  // Computed in 64 bits and floored at 0, so oversized parts yield an empty row area instead of a
  // negative one.
  return Clamp32(std::max<int64_t>(int64_t{GetHeight()} - HeaderPart() - FooterPart(), 0));
}

// The first row needs rowH, each further row rowH plus spacing: area 500, rowH 100, spacing 20
// gives (500 - 100) / 120 + 1 = 4 rows using 460. An area smaller than one row yields 0.
int32_t tPrintingTableObject::RowsPerPage() const {
  const int64_t rowH = Row ? Row->GetHeight() : 0;
  const int64_t area = RowArea();
  if (area < rowH) return 0;
  // A row without height and spacing (a damaged file) counts one unit per row.
  const int64_t step = std::max<int64_t>(rowH + (Row ? Row->Spacing : 0), 1);
  return Clamp32((area - rowH) / step + 1);
}

// n rows with n - 1 gaps between them; n = 0 yields minus one spacing.
int32_t tPrintingTableObject::RowsHeight(int32_t n) const {
  const int64_t rowH = Row ? Row->GetHeight() : 0, sp = Row ? Row->Spacing : 0;
  return Clamp32(int64_t{n} * rowH + (int64_t{n} - 1) * sp);
}

bool tPrintingTableObject::GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) {
  // Parts get the set without attributes 0 to 3 so their values don't overwrite the table's own in
  // rec.
  bool any = tPrintingObject::GetAttributes(set, rec);
  if (set.Contains(24)) rec.FrameColor = FrameColor, any = true;
  if (set.Contains(25)) rec.FrameOn = FrameOn, any = true;
  if (set.Contains(26)) rec.FrameWidth = FrameWidth, any = true;
  if (set.Contains(43)) rec.MinRowCount = MinRowCount, any = true;
  const tAttributeSet rest = WithoutBounds(set);
  ForParts([&](tPrintingTablePart& p) {
    if (p.GetAttributes(rest, rec)) any = true;
  });
  return any;
}

bool tPrintingTableObject::SetAttributes(const tAttributeSet& set,
                                         const tFormularObjectAttributesRec& rec) {
  bool changed = false;
  // The offset is taken against the table's current position, before the base call below moves it;
  // each part is shifted by the same offset from its own position, so the layout keeps its shape.
  // E.g. Left 100 to 150 gives dx 50.
  if (set.Contains(formattr::Left) || set.Contains(formattr::Top)) {
    const int64_t dx = set.Contains(formattr::Left) ? int64_t{rec.Left} - GetLeft() : 0;
    const int64_t dy = set.Contains(formattr::Top) ? int64_t{rec.Top} - GetTop() : 0;
    if (dx != 0 || dy != 0) {
      const tAttributeSet pos = MakeAttributeSet({formattr::Left, formattr::Top});
      ForParts([&](tPrintingTablePart& p) {
        tFormularObjectAttributesRec r;
        p.GetAttributes(pos, r);
        r.Left = Clamp32(r.Left + dx);
        r.Top = Clamp32(r.Top + dy);
        p.SetAttributes(pos, r);
      });
    }
  }
  if (tPrintingObject::SetAttributes(set, rec)) changed = true;
  // Assigns only when the attribute is in the set and the value differs, and then records the
  // change.
  auto take = [&](auto& field, auto value, int n) {
    if (set.Contains(n) && field != value) field = value, changed = true;
  };
  take(FrameColor, rec.FrameColor, 24);
  take(FrameOn, rec.FrameOn, 25);
  take(FrameWidth, rec.FrameWidth, 26);
  take(MinRowCount, rec.MinRowCount, 43);
  // Parts see the same set minus attributes 0 to 3, since their position was shifted above.
  const tAttributeSet rest = WithoutBounds(set);
  ForParts([&](tPrintingTablePart& p) {
    if (p.SetAttributes(rest, rec)) changed = true;
  });
  // The designer is notified even when nothing changed.
  NotifyDesigner();
  return changed;
}

int32_t tPrintingTableObject::GetListEntryCount(const tFieldPath* path) {
  // Largest count of any part; -1 when there are no parts or all report less.
  int32_t best = -1;
  ForParts([&](tPrintingTablePart& p) { best = std::max(best, p.GetListEntryCount(path)); });
  return best;
}

bool tPrintingTableObject::EditNewObject() {
  // Bounds are laid out before any dialog; the table dialog runs only if a class was selected.
  ForParts([](tPrintingTablePart& p) { p.InitBounds(); });
  if (!PrintingVersion) return false;
  if (PrintingVersion->SelectTableClass(this, 0)) return PrintingVersion->ExecuteTableDlg(this);
  return false;
}

// Three entries, matching GetMenuItemCount; other indices give an empty text.
void tPrintingTableObject::GetMenuItemText(int index, QString& s) const {
  switch (index) {
    case 0: s = QStringLiteral("Tabelle bearbeiten ..."); break;
    case 1: s = QStringLiteral("Datenklasse ..."); break;
    case 2: s = QStringLiteral("Objekteigenschaften ..."); break;
    default: s.clear();
  }
}

// Indices map to the same actions as the texts in GetMenuItemText; nothing happens without a
// version.
void tPrintingTableObject::ExecuteMenuItem(int index) {
  if (!PrintingVersion) return;
  switch (index) {
    case 0: PrintingVersion->ExecuteTableDlg(this); break;
    case 1: PrintingVersion->SelectTableClass(this, 1); break;
    case 2: PrintingVersion->ExecuteObjectDlg(this, printdlg::Table); break;
    default: break;
  }
}

bool tPrintingTableObject::ExecuteObjectDlg() {
  return PrintingVersion ? PrintingVersion->ExecuteTableDlg(this) : false;
}

// Each part takes the table's width, then recomputes its top; header, row, footer order keeps the
// footer reading up-to-date row bounds.
void tPrintingTableObject::BoundsChanged() {
  ForParts([](tPrintingTablePart& p) {
    p.UpdateWidth();
    p.UpdateTop();
  });
}

// Parts move by the same delta and phase as the table.
void tPrintingTableObject::MoveBy(int32_t dx, int32_t dy, int phase) {
  tPrintingObject::MoveBy(dx, dy, phase);
  ForParts([&](tPrintingTablePart& p) { p.MoveBy(dx, dy, phase); });
}

// The first part that finds a match wins; later parts are not asked.
tFormularObjectEx* tPrintingTableObject::FindByFieldPath(const tFieldPath* path, bool checkListIndex) {
  tFormularObjectEx* found = nullptr;
  ForParts([&](tPrintingTablePart& p) {
    if (!found) found = p.FindByFieldPath(path, checkListIndex);
  });
  return found;
}

// Stops asking parts after the first true.
bool tPrintingTableObject::UsesListEntry(const tFieldPath* listPath, int32_t index) {
  bool any = false;
  ForParts([&](tPrintingTablePart& p) {
    if (!any) any = p.UsesListEntry(listPath, index);
  });
  return any;
}

void tPrintingTableObject::RefreshFieldPath() {
  tPrintingObject::RefreshFieldPath();
  ForParts([](tPrintingTablePart& p) { p.RefreshFieldPath(); });
}

// No short circuit, so every part replaces the ID.
bool tPrintingTableObject::ReplaceFieldID(uint32_t oldID, uint32_t newID) {
  bool any = false;
  ForParts([&](tPrintingTablePart& p) {
    if (p.ReplaceFieldID(oldID, newID)) any = true;
  });
  return any;
}

// A table without a frame still gets a one-pixel outline in a fixed color, so it stays visible in
// the designer; hidden header and footer are skipped, the row is always drawn.
void tPrintingTableObject::Draw(platform::tCanvas* canvas) {
  canvas->Brush().Style = tBrushStyle::Clear;
  canvas->Pen().Style = tPenStyle::Solid;
  if (FrameOn) {
    canvas->Pen().Color = ColorFromColorRef(FrameColor);
    canvas->Pen().Width = FrameWidth;
  } else {
    canvas->Pen().Color = ColorFromColorRef(0xC0C0C0);
    canvas->Pen().Width = 1;
  }
  DrawRectOutline(*canvas, Bounds);
  if (Header && Header->Visible) Header->Draw(canvas);
  if (Row) Row->Draw(canvas);
  if (Footer && Footer->Visible) Footer->Draw(canvas);
}

// The frame is printed only when enabled and a recorder exists; parts follow in order, hidden
// header and footer skipped.
void tPrintingTableObject::Print(tFormularPrintingPart& part) {
  if (FrameOn)
    if (tMetaFileRecorder* rec = RecorderOf(part))
      PrintFrame(rec, PrintRect(part), ColorFromColorRef(FrameColor), FrameWidth);
  if (Header && Header->Visible) Header->Print(part);
  if (Row) Row->Print(part);
  if (Footer && Footer->Visible) Footer->Print(part);
}

/*
 * Implements the template commands' stream layout and drawing, and the list operations that page
 * code uses to place and size a template. Each command writes the base rectangle first and then
 * its own fields, in an order its Load must mirror. The list writes its collection of commands
 * before the header fields. Drawing walks the list in stored order. Box and text commands set the
 * recorder's brush, pen and font themselves, and free drawing areas go to a callback. Moving and
 * scaling rewrite the 16-bit coordinates in place and throw when a result leaves that range.
 */
#include "printing/commandlist.h"

#include <cmath>
#include <limits>

#include "base/stream/objectfile.h"
#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "printing/metafilerecorder.h"

namespace {

// Nearest integer, halves to the even neighbour; the result must fit 16 bits.
int16_t Round16(double v) {
  // NaN, infinities and values outside int16 throw. For example, 32767.5 rounds to 32768 and is
  // refused.
  const double r = std::nearbyint(v);
  if (!std::isfinite(r) || r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
    throw Exception(QStringLiteral("Fehler bei Bereichsprüfung"));
  return static_cast<int16_t>(r);
}

double Factor(int size, int extent) {
  // A zero extent throws, as when the widest command ends at column 0.
  if (extent == 0) throw Exception(QStringLiteral("Gleitkommadivision durch Null"));
  return static_cast<double>(size) / extent;
}

// A clear brush draws text without a background, and the black pen of width 3 matches the box
// outline.
void SetTextTools(tMetaFileRecorder& rec, const QString& fontName, int16_t fontHeight, uint8_t fontStyle) {
  platform::tCanvasBrush& brush = rec.GetBrush();
  brush.Color = Qt::white;
  brush.Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& font = rec.GetFont();
  font.Color = Qt::black;
  font.Name = fontName;
  font.Style = fontStyle;
  font.Height = fontHeight;
  platform::tCanvasPen& pen = rec.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 3;
}

// Text alignment and x of a label or data field: 0 left, 1 right, 2 centre.
int AlignX(tMetaFileRecorder& rec, const TCommand& c, uint8_t alignment) {
  switch (alignment) {
    // Left and right alignment are inset by one unit from the command's edges.
    case 0: rec.SetTextAlign(platform::TA_LEFT); return c.Left + 1;
    case 1: rec.SetTextAlign(platform::TA_RIGHT); return c.Left + c.Width - 1;
    // Integer halving: Left 10 and Width 25 give x = 22.
    case 2: rec.SetTextAlign(platform::TA_CENTER); return c.Left + c.Width / 2;
    // Any other value returns x 0 and leaves the recorder's earlier text alignment in force.
    default: return 0;
  }
}

tRect RectOf(const TCommand& c) { return tRect{c.Left, c.Top, c.Left + c.Width, c.Top + c.Height}; }

}  // namespace

// ------------------------------------------------------------------ commands

void TCommand::Store(tTVStream& s) const {
  // Every subclass calls this first, so the five base fields always lead a stored command.
  s.WriteStr(Name);
  s.WriteI16(Left);
  s.WriteI16(Top);
  s.WriteI16(Width);
  s.WriteI16(Height);
}

void TCommand::Load(tTVStream& s) {
  Name = s.ReadStr();
  Left = s.ReadI16();
  Top = s.ReadI16();
  Width = s.ReadI16();
  Height = s.ReadI16();
}

void TBoxCommand::Draw(tMetaFileRecorder& rec) {
  platform::tCanvasBrush& brush = rec.GetBrush();
  brush.Color = Qt::white;
  brush.Style = platform::tBrushStyle::Clear;
  platform::tCanvasPen& pen = rec.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 3;
  // The rectangle is drawn from the corner (Left, Top) to (Left + Width, Top + Height).
  rec.Rectangle(Left, Top, Left + Width, Top + Height);
}

void TLabelCommand::Store(tTVStream& s) const {
  TCommand::Store(s);
  s.WriteI32(Tag);
  s.WriteStr(Caption);
  s.WriteStr(FontName);
  s.WriteI16(FontHeight);
  s.WriteU8(FontStyle);
  s.WriteU8(Alignment);
}

void TLabelCommand::Load(tTVStream& s) {
  TCommand::Load(s);
  Tag = s.ReadI32();
  Caption = s.ReadStr();
  FontName = s.ReadStr();
  FontHeight = s.ReadI16();
  FontStyle = s.ReadU8();
  Alignment = s.ReadU8();
}

void TLabelCommand::Draw(tMetaFileRecorder& rec) {
  SetTextTools(rec, FontName, FontHeight, FontStyle);
  const int x = AlignX(rec, *this, Alignment);
  QString text = Caption;
  int textNo = 0;
  // "##12##" becomes the language text 12. Every '#' is removed, so "##1#2##" also gives 12. "##"
  // alone leaves no digits, toInt fails and the caption is drawn unchanged with textNo 0.
  if (Caption.size() >= 2 && Caption.startsWith(QLatin1String("##")) && Caption.endsWith(QLatin1String("##"))) {
    QString digits = Caption;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    const int nr = digits.toInt(&ok);
    if (ok) {
      textNo = nr;
      text = GetLanguageText(nr);
    }
  }
  // The handler may rewrite the text. textNo stays 0 unless the caption named a language text.
  if (OnLabel) OnLabel(Tag, textNo, text);
  rec.TextRect(RectOf(*this), x, Top, text);
}

void TRotLabelCommand::Store(tTVStream& s) const {
  TCommand::Store(s);
  s.WriteStr(Caption);
  s.WriteStr(FontName);
  s.WriteI16(FontHeight);
  s.WriteU8(FontStyle);
  s.WriteI16(FontAngle);
}

void TRotLabelCommand::Load(tTVStream& s) {
  TCommand::Load(s);
  Caption = s.ReadStr();
  FontName = s.ReadStr();
  FontHeight = s.ReadI16();
  FontStyle = s.ReadU8();
  FontAngle = s.ReadI16();
}

void TRotLabelCommand::Draw(tMetaFileRecorder& rec) {
  SetTextTools(rec, FontName, FontHeight, FontStyle);
  rec.SetTextAlign(platform::TA_LEFT);
  // Characters are stacked downward, one per cell. Each cell is as tall as the whole caption's
  // text height and as wide as "XX", so "AB" with a height of 20 fills two cells at Top and Top +
  // 20.
  const int step = rec.TextHeight(Caption);
  tRect cell{Left, Top, Left + rec.TextWidth(QStringLiteral("XX")), Top + step};
  for (const QChar ch : Caption) {
    rec.TextRect(cell, cell.Left + 1, cell.Top + 1, QString(ch));
    cell.Top += step;
    cell.Bottom += step;
  }
}

void TDataCommand::Store(tTVStream& s) const {
  TCommand::Store(s);
  s.WriteStr(FontName);
  s.WriteI16(FontHeight);
  s.WriteU8(FontStyle);
  s.WriteI16(DataId);
  s.WriteU8(Alignment);
}

void TDataCommand::Load(tTVStream& s) {
  TCommand::Load(s);
  FontName = s.ReadStr();
  FontHeight = s.ReadI16();
  FontStyle = s.ReadU8();
  DataId = s.ReadI16();
  Alignment = s.ReadU8();
}

void TDataCommand::Draw(tMetaFileRecorder& rec) {
  // Without a handler, DataId 7 shows "7 OnData 7".
  QString text = QString::number(DataId) + QStringLiteral(" OnData ") + QString::number(DataId);
  // The handler runs before the text tools are set and may replace the text.
  if (OnData) OnData(Name, DataId, text);
  SetTextTools(rec, FontName, FontHeight, FontStyle);
  const int x = AlignX(rec, *this, Alignment);
  rec.TextRect(RectOf(*this), x, Top, text);
}

void TDrawObjectCommand::Draw(tMetaFileRecorder&) {
  // Nothing is drawn on the recorder; the handler receives the unscaled-at-call rectangle as the
  // command holds it now.
  if (OnDrawObject) OnDrawObject(Name, Left, Top, Width, Height);
}

// ------------------------------------------------------------------ the list

std::unique_ptr<TCommandList> TCommandList::LoadFromStream(tTVStream* stream) {
  auto list = std::make_unique<TCommandList>(kLoading);
  // With a null stream the list comes back empty.
  if (stream) list->Load(*stream);
  return list;
}

std::unique_ptr<TCommandList> TCommandList::LoadFromFile(const QString& fileName) {
  tTVFileStream s(fileName, tTVFileStream::ModeRead);
  // The open failure is checked before loading, and the read status is checked after it. Only the
  // second check tells StreamFailureReason whether reading stopped at the end of the data.
  if (s.GetStatus() != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Öffnen der Datei \"%S\"."),
                                 {s.GetStatus(), fileName}) +
                    u' ' + StreamFailureReason(s.GetStatus(), false, fileName));
  auto list = LoadFromStream(&s);
  if (s.GetStatus() != 0)
    throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Datei \"%S\"."),
                                 {s.GetStatus(), fileName}) +
                    u' ' + StreamFailureReason(s.GetStatus(), s.ErrorInfo == streaminfo::EndOfData, fileName));
  return list;
}

void TCommandList::Store(tTVStream& s) const {
  // The commands come before the header, the same order Load reads them in.
  tCollection::Store(s);
  s.WriteU8(HeaderByte1);
  s.WriteStr(HeaderText1);
  s.WriteStr(HeaderText2);
  s.WriteU16(HeaderWord);
  s.WriteU8(HeaderByte2);
}

void TCommandList::Load(tTVStream& s) {
  tCollection::Load(s);
  // After a failed collection load the header keeps its defaults instead of being read from a
  // broken stream.
  if (s.GetStatus() != 0) return;
  HeaderByte1 = s.ReadU8();
  HeaderText1 = s.ReadStr();
  HeaderText2 = s.ReadStr();
  HeaderWord = s.ReadU16();
  HeaderByte2 = s.ReadU8();
}

void TCommandList::Add(std::unique_ptr<TCommand> command) {
  // Insert takes a tStreamable, so ownership is moved into that type without copying the command.
  std::unique_ptr<tStreamable> slot(command.release());
  Insert(std::move(slot));
}

void TCommandList::Draw(tMetaFileRecorder& recorder) {
  // Null entries are skipped.
  for (int i = 0; i < Count(); ++i)
    if (TCommand* c = CommandAt(i)) c->Draw(recorder);
}

int TCommandList::GetMinX() const {
  int r = -1;
  for (int i = 0; i < Count(); ++i)
    if (const TCommand* c = CommandAt(i)) r = r == -1 ? c->Left : std::min<int>(r, c->Left);
  return r;
}

int TCommandList::GetMinY() const {
  int r = -1;
  for (int i = 0; i < Count(); ++i)
    if (const TCommand* c = CommandAt(i)) r = r == -1 ? c->Top : std::min<int>(r, c->Top);
  return r;
}

int TCommandList::GetMaxX() const {
  int r = -1;
  for (int i = 0; i < Count(); ++i)
    if (const TCommand* c = CommandAt(i)) r = std::max(r, c->Left + c->Width - 1);
  return r;
}

int TCommandList::GetMaxY() const {
  int r = -1;
  for (int i = 0; i < Count(); ++i)
    if (const TCommand* c = CommandAt(i)) r = std::max(r, c->Top + c->Height - 1);
  return r;
}

void TCommandList::MoveTo(int x, int y) {
  // The smallest Left and Top land on (x, y). A minimum Left of 40 and x = 10 shift every command
  // by -30.
  const int dx = x - GetMinX();
  const int dy = y - GetMinY();
  for (int i = 0; i < Count(); ++i) {
    TCommand* c = CommandAt(i);
    if (!c) continue;
    c->Left = Round16(c->Left + dx);
    c->Top = Round16(c->Top + dy);
  }
}

void TCommandList::ScaleToWidth(int width) {
  // With a width of 600 and GetMaxX 299, f is about 2.007. A font height of 10 becomes round(6.02)
  // + round(20.07) = 26.
  const double f = Factor(width, GetMaxX());
  for (int i = 0; i < Count(); ++i) {
    TCommand* c = CommandAt(i);
    if (!c) continue;
    c->Left = Round16(c->Left * f);
    c->Top = Round16(c->Top * f);
    c->Width = Round16(c->Width * f);
    c->Height = Round16(c->Height * f);
    if (int16_t* h = c->FontHeightField()) *h = Round16(Round16(f * 3) + Round16(f * *h));
  }
}

void TCommandList::Scale(int mode, const std::vector<int>& sizes) {
  if (sizes.empty()) return;
  double fx = 1, fy = 1;
  switch (mode) {
    // In modes 0 and 1 the other factor stays 1, so ff is at most 1. Enlarging then leaves a font
    // height h at h + 3.
    case 0: fx = Factor(sizes.front(), GetMaxX()); break;
    case 1: fy = Factor(sizes.front(), GetMaxY()); break;
    case 2:
      fx = Factor(sizes.front(), GetMaxX());
      // With a single size, front and back are the same element.
      fy = Factor(sizes.back(), GetMaxY());
      break;
    // Any other mode leaves the list unchanged.
    default: return;
  }
  // Fonts follow the tighter direction. With sizes {600, 400}, max X 299 and max Y 399, ff is
  // about 1.003, so 10 becomes 10 + 3 = 13.
  const double ff = fx < fy ? fx : fy;
  for (int i = 0; i < Count(); ++i) {
    TCommand* c = CommandAt(i);
    if (!c) continue;
    c->Left = Round16(c->Left * fx);
    c->Width = Round16(c->Width * fx);
    c->Top = Round16(c->Top * fy);
    c->Height = Round16(c->Height * fy);
    if (int16_t* h = c->FontHeightField()) *h = Round16(Round16(*h * ff) + Round16(ff * 3));
  }
}

void TCommandList::SetOnData(tOnDataEvent handler) {
  // Only commands already in the list get the handler; commands added later have none until this
  // is called again.
  for (int i = 0; i < Count(); ++i)
    if (auto* c = AtAs<TDataCommand>(i)) c->OnData = handler;
}

void TCommandList::SetOnLabel(tOnLabelEvent handler) {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = AtAs<TLabelCommand>(i)) c->OnLabel = handler;
}

void TCommandList::SetOnDrawObject(tOnDrawObjectEvent handler) {
  for (int i = 0; i < Count(); ++i)
    if (auto* c = AtAs<TDrawObjectCommand>(i)) c->OnDrawObject = handler;
}

namespace {
// Adapts LoadFromStream to the registry's creator signature.
std::unique_ptr<tStreamable> LoadCommandList(tTVStream* s) { return TCommandList::LoadFromStream(s); }
}  // namespace

// Registers a creator for each of the six class IDs declared in the header.
void RegisterPrintingClasses() {
  RegisterStreamClass({kCommandListClassID, &LoadCommandList});
  RegisterStreamClass({kBoxCommandClassID, &CreateFromStream<TBoxCommand>});
  RegisterStreamClass({kLabelCommandClassID, &CreateFromStream<TLabelCommand>});
  RegisterStreamClass({kRotLabelCommandClassID, &CreateFromStream<TRotLabelCommand>});
  RegisterStreamClass({kDataCommandClassID, &CreateFromStream<TDataCommand>});
  RegisterStreamClass({kDrawObjectCommandClassID, &CreateFromStream<TDrawObjectCommand>});
}

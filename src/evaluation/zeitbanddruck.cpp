/*
 * Lays out and draws the time-band printout in 0.1 mm page units. WritePageList calls Prepare,
 * which clamps the settings taken from Daten, measures text to place the axis, derives the scale
 * with CalcScale and then calls Paginate. Paginate fills SeitenInfos with one entry per page,
 * numbered from 1, holding the time offset at the axis start, the first band and the block.
 * WritePage looks that entry up to draw the header, axis and bands. Portrait draws blocks of three
 * bands down the page. Landscape draws BandsPerPage bands across, with either leading legend pages
 * or a per-page legend of entries gathered in Genutzt by DrawBands.
 */
#include "evaluation/zeitbanddruck.h"

#include <algorithm>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "frame/colors.h"
#include "masterdata/zaliste.h"
#include "printing/chartgeometry.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "printing/printingservices.h"
#include "printing/recordercolors.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

using namespace platform;

namespace {
// A sample of all digits, used only to measure the text height of numbers in the current font.
const QString kDigits = QStringLiteral("1234567890");

// Formats the largest band sum and trims surrounding blanks; the result is only measured, to size
// the axis margin, and is never drawn.
QString MaxSummeText(double summe) {
  QString s;
  FloatToStrSci(10, 0, s, static_cast<long double>(summe));
  return s.trimmed();
}
}  // namespace

// ---- tSeitenInfos

const tSeitenInfo* tSeitenInfos::Find(int32_t page) const {
  // Linear search in which the first entry with the page number wins.
  for (const tSeitenInfo& s : Items)
    if (s.Page == page) return &s;
  return nullptr;
}
// A page with no entry reads as offset 0, first band 0 and block 0.
int32_t tSeitenInfos::GetOffset(int32_t page) const { return Find(page) ? Find(page)->Offset : 0; }
int32_t tSeitenInfos::GetFirstBand(int32_t page) const { return Find(page) ? Find(page)->FirstBand : 0; }
int32_t tSeitenInfos::GetBlock(int32_t page) const { return Find(page) ? Find(page)->Block : 0; }

// ---- tPrintZeitBand

tPrintZeitBand::tPrintZeitBand(uint8_t orientation, const tZeitbandDruckDaten& daten)
    : tPrinting(orientation, false, 1), Daten(daten) {}

// Prepare clears and refills SeitenInfos, so the page list must be built after it; this relies on
// Paginate numbering pages 1 to count with no gaps.
void tPrintZeitBand::WritePageList() {
  Pages.FreeAll();
  Prepare();
  for (int p = 1; p <= SeitenInfos.GetCount(); ++p) Pages.AddPageNo(p);
}

void tPrintZeitBand::Prepare() {
  Title = ApplicationTitle();
  CustomerText = ApplicationCustomerText();
  Caption = GetLanguageText(2556);
  SourceFileName = Daten.Study ? Daten.Study->GetDateiname() : QString();
  // Out-of-range settings fall back to their defaults: a unit index outside 0..3 becomes 0, and a
  // Faktor outside 1..32767 becomes 10.
  UnitIndex = Daten.UnitIndex >= 0 && Daten.UnitIndex <= 3 ? Daten.UnitIndex : 0;
  Faktor = Daten.Faktor >= 1 && Daten.Faktor <= 32767 ? Daten.Faktor : 10;
  Colour = Daten.Colour;
  // Faktor is display units per centimetre, which is 100 tenths of a millimetre, so Faktor 10
  // gives 0.1 units per 0.1 mm.
  UnitsPer01mm = Faktor / 100.0;
  // The label step grows by 10 units for every 20 of Faktor, using integer division: Faktor 10
  // gives 9/20=0, so 10; Faktor 25 gives 24/20=1, so 20; Faktor 41 gives 30.
  LabelStep = (Faktor - 1) / 20 * 10 + 10;
  UserColours = Daten.UserColours;
  const tExtendedPrinter& printer = GetPrinter();
  ClientWidth = printer.GetClientWidth();
  ClientHeight = printer.GetClientHeight();
  UsePen();
  Recorder->GetBrush().Style = tBrushStyle::Clear;
  UseFont();
  Recorder->SetTextAlign(TA_BASELINE);
  // Cleared here so that each subclass's Paginate starts from an empty page table.
  SeitenInfos.Clear();
}

void tPrintZeitBand::UseFont() {
  tCanvasFont& f = Recorder->GetFont();
  f.Name = Daten.FontName.isEmpty() ? QStringLiteral("Arial") : Daten.FontName;
  const int h = Daten.FontHeight != 0 ? Daten.FontHeight : -13;
  // The configured height is scaled by 2.5 and truncated toward zero; the default -13 gives -32.
  f.Height = static_cast<int>(h * 2.5);
  f.Style = Daten.FontStyle;
  f.Color = Qt::black;
}

void tPrintZeitBand::UseSmallFont() {
  UseFont();
  // Same name, style and colour as the normal font, at a fixed height of -20.
  Recorder->GetFont().Height = -20;
}

void tPrintZeitBand::UsePen(tPenStyle style) {
  tCanvasPen& pen = Recorder->GetPen();
  pen.Color = Qt::black;
  pen.Width = 1;
  pen.Style = style;
}

// Finds the paper distance in 0.1 mm whose length in units, i*u, lies within one step of
// LabelStep, preferring i+1 when that is closer. For Faktor 21, u=0.21 and LabelStep=20, so i=95
// gives 19.95 and wins over 96, which gives 20.16. If nothing fits on the axis, LabelSpacing stays
// 0, which makes PageSpan 0; BandPages then yields no pages, and the axes draw no labels.
void tPrintZeitBand::CalcScale(int32_t axisLength) {
  const double u = UnitsPer01mm;
  auto within = [&](int i) { return std::fabs(i * u - LabelStep) < u - 0.001; };
  LabelSpacing = 0;
  for (int i = 0; i <= axisLength; ++i) {
    if (!within(i)) continue;
    LabelSpacing = i;
    if (within(i + 1) && std::fabs((i + 1) * u - LabelStep) < std::fabs(i * u - LabelStep)) LabelSpacing = i + 1;
    break;
  }
  // Five minor divisions per label, so Faktor 10 gives spacing 100 and minor ticks every 20.
  MinorSpacing = LabelSpacing / 5;
  StepsPerPage = LabelSpacing > 0 ? axisLength / LabelSpacing : 0;
  PageSpan = StepsPerPage * LabelSpacing;
}

int32_t tPrintZeitBand::PaperLength(double dauer) const {
  return static_cast<int32_t>(std::lround(UnitFactor() * dauer / UnitsPer01mm));
}

// Rounds pages up, except for an excess below about 0.0001 page. A ratio of 2.1 becomes 2.5999 and
// rounds to 3, while exactly 2.0 becomes 2.4999 and rounds to 2.
int32_t tPrintZeitBand::BandPages(const tZeitBandElemente& band) const {
  if (band.GetCount() == 0 || PageSpan <= 0) return 0;
  return static_cast<int32_t>(std::lround(UnitFactor() * band.Summe / UnitsPer01mm / PageSpan + 0.4999));
}

// The display-unit value at the start of page j within a block. For example, 25 steps of 10 units
// give 250 on the second page.
int32_t tPrintZeitBand::PageOffset(int32_t j) const {
  return static_cast<int32_t>(std::lround(double(j) * StepsPerPage * LabelStep));
}

// Groups the bands into blocks of bandsPerBlock. Each block gets as many pages as its longest
// band, so a block whose bands are all empty gets none. The page counter is shared by reference,
// so pages added earlier, such as landscape legend pages, come before the band pages.
void tPrintZeitBand::AddBlockPages(int32_t bandsPerBlock, int32_t& page) {
  const int n = Daten.Bands ? Daten.Bands->GetCount() : 0;
  for (int g = 0; g * bandsPerBlock < n; ++g) {
    int32_t pages = 0;
    for (int b = g * bandsPerBlock; b < std::min(n, (g + 1) * bandsPerBlock); ++b)
      pages = std::max(pages, BandPages(*Daten.Bands->GetBand(b)));
    for (int32_t j = 0; j < pages; ++j) SeitenInfos.AddSeite(page++, PageOffset(j), g * bandsPerBlock + 1, g + 1);
  }
}

// Index 0, and any value outside 1..3, uses the last text.
QString tPrintZeitBand::UnitText() const {
  switch (UnitIndex) {
    case 1: return GetLanguageText(2557);
    case 2: return GetLanguageText(2558);
    case 3: return GetLanguageText(2559);
    default: return GetLanguageText(2560);
  }
}

QString tPrintZeitBand::ScaleText() const {
  // The text numbers here are in a different order from UnitText, so index 0 maps to the last
  // entry of the array.
  const int nr[] = {2564, 2561, 2562, 2563};
  return QString::number(Faktor) + GetLanguageText(nr[UnitIndex >= 0 && UnitIndex <= 3 ? UnitIndex : 0]);
}

// Each pass measures again and keeps a one-"W" margin. The result can be empty, and a non-positive
// width returns the text unchanged.
QString tPrintZeitBand::ShortenText(const QString& text, int width) {
  QString s = text;
  if (width <= 0) return s;
  const int w = Recorder->TextWidth(QStringLiteral("W"));
  while (!s.isEmpty() && Recorder->TextWidth(s) + w >= width) s.chop(1);
  return s;
}

void tPrintZeitBand::FillSegment(const tRect& r, uint16_t nummer, uint8_t list) {
  // In colour mode, the colour and hatch for this number and list are used when SegmentColour
  // supplies them, and the palette entry by number otherwise. In monochrome, a black hatch chosen
  // by the number is drawn on white.
  if (Colour) {
    if (const auto c = SegmentColour(Daten.Study, UserColours, nummer, list))
      DrawRectangle(Recorder.get(), r, c->Color, c->HatchStyle, false);
    else
      DrawIndexRectangle(Recorder.get(), r, nummer, false);
  } else {
    tCanvasBrush& b = Recorder->GetBrush();
    b.Color = Qt::black;
    b.Style = static_cast<tBrushStyle>(HatchStyleForIndex(nummer));
    Recorder->SetBkColor(Qt::white);
    Recorder->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
  }
  // Restores a plain pen and a clear brush so that the callers' later Rectangle calls draw
  // outlines only.
  UsePen();
  Recorder->GetBrush().Style = tBrushStyle::Clear;
}

void tPrintZeitBand::FillLegendBox(const tRect& r, uint16_t nummer, int gap) {
  const tLegende* legend = Daten.Legend;
  const int lists = legend ? legend->GetListCount() : 0;
  // With user colours, the box is split side by side into one part per list in use. For example,
  // width 100 with three lists and a gap of 5 gives parts of (100-10)/3=30. Only list numbers 0 to
  // 2 are checked.
  if (Colour && UserColours && lists > 0) {
    const int partW = (r.Width() - gap * (lists - 1)) / lists;
    int x = r.Left;
    for (int l = 0; l < 3; ++l) {
      if (!legend->HasList(l)) continue;
      const tRect part{x, r.Top, x + partW, r.Bottom};
      if (const auto c = SegmentColour(Daten.Study, true, nummer, static_cast<uint8_t>(l)))
        DrawRectangle(Recorder.get(), part, c->Color, c->HatchStyle, false);
      else
        DrawIndexRectangle(Recorder.get(), part, nummer, false);
      x += partW + gap;
    }
    UsePen();
    Recorder->GetBrush().Style = tBrushStyle::Clear;
  } else {
    FillSegment(r, nummer, 0);
  }
}

// ---- portrait

tPrintZeitBandHoch::tPrintZeitBandHoch(const tZeitbandDruckDaten& daten) : tPrintZeitBand(0, daten) {}

void tPrintZeitBandHoch::Prepare() {
  tPrintZeitBand::Prepare();
  tMetaFileRecorder& r = *Recorder;
  UseFont();
  // The axis margin takes the widest of the unit text, the largest sum and the scale text. The
  // scale text is measured in the small font, so the font is switched before it is measured and
  // restored afterwards.
  int32_t w = std::max(r.TextWidth(UnitText()), r.TextWidth(MaxSummeText(Daten.Bands ? Daten.Bands->GetMaxSumme() : 0)));
  const int32_t unitH = r.TextHeight(UnitText());
  UseSmallFont();
  w = std::max(w, r.TextWidth(ScaleText()));
  UseFont();
  // The axis heading sits below the fixed header, and the axis runs from 20 below that heading to
  // 20 above the page foot.
  AxisLine = HeaderHeight + unitH + 70;
  AxisX = w + 25;
  AxisTop = AxisLine + 20;
  AxisBottom = ClientHeight - 20;
  AxisLength = AxisBottom - AxisTop;
  CalcScale(AxisLength);
  Paginate();
}

void tPrintZeitBandHoch::Paginate() {
  int32_t page = 1;
  // Portrait always puts three bands in a block, matching the three columns placed by BandLeft.
  AddBlockPages(3, page);
}

void tPrintZeitBandHoch::WritePage(int32_t pageNo) {
  Recorder->StartPage(pageNo);
  UsePen();
  Recorder->GetBrush().Style = tBrushStyle::Clear;
  UseFont();
  DrawHeadPart(pageNo);
  UsePen();
  Recorder->GetBrush().Style = tBrushStyle::Clear;
  // The frame is drawn before the axis and bands so that their lines lie on top of it.
  Recorder->Rectangle(0, HeaderHeight + 10, ClientWidth, ClientHeight);
  DrawAxis(pageNo);
  DrawBands(pageNo);
  Recorder->EndPage();
}

void tPrintZeitBandHoch::DrawHeadPart(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  DrawBRELOXHeader(*this, pageNo, -1);
  UsePen();
  r.GetBrush().Style = tBrushStyle::Clear;
  UseFont();
  r.MoveTo(0, AxisLine);
  r.LineTo(ClientWidth, AxisLine);
  r.MoveTo(AxisX, AxisLine - r.TextHeight(UnitText()) - 40);
  r.LineTo(AxisX, AxisLine);
  r.SetTextAlign(TA_BASELINE | TA_RIGHT);
  r.TextOut(AxisX - 5, AxisLine - 40, UnitText());
  UseSmallFont();
  r.TextOut(AxisX - 5, AxisLine - 10, ScaleText());
  UseFont();
  r.SetTextAlign(TA_BASELINE | TA_LEFT);
  const int32_t first = SeitenInfos.GetFirstBand(pageNo);
  // Band numbers are 1-based, while GetBand takes a 0-based index; missing bands and bands without
  // a work place get no name.
  for (int32_t n = first; n < first + 3; ++n) {
    const tZeitBandElemente* band = Daten.Bands ? Daten.Bands->GetBand(n - 1) : nullptr;
    if (!band || !band->APlatz) continue;
    r.TextOut(BandLeft(n), AxisLine - 20, ShortenText(band->APlatz->GetName(), GetBandWidth()));
  }
  r.SetTextAlign(TA_BASELINE);
}

void tPrintZeitBandHoch::DrawAxis(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  UsePen();
  UseFont();
  r.MoveTo(AxisX, AxisTop);
  r.LineTo(AxisX, AxisBottom);
  r.MoveTo(AxisX, AxisTop);
  r.LineTo(AxisX + 20, AxisTop);
  if (LabelSpacing <= 0) return;  // no scale fits this Faktor
  const int32_t th = r.TextHeight(kDigits);
  // Each label adds LabelStep to the page offset, so the first label reads offset+LabelStep. For
  // example, an offset of 250 with a step of 10 gives 260, 270 and so on.
  int64_t value = SeitenInfos.GetOffset(pageNo);
  int32_t last = 0;
  r.SetTextAlign(TA_BASELINE | TA_RIGHT);
  auto minor = [&](int32_t from, int32_t to) {
    if (MinorSpacing <= 0) return;
    // At most four minor ticks, strictly before the next label position.
    for (int m = 1; m <= 4 && from + m * MinorSpacing < to; ++m) {
      r.MoveTo(AxisX, AxisTop + from + m * MinorSpacing);
      r.LineTo(AxisX + 10, AxisTop + from + m * MinorSpacing);
    }
  };
  for (int32_t s = LabelSpacing; s <= AxisLength; s += LabelSpacing) {
    value += LabelStep;
    r.MoveTo(AxisX, AxisTop + s);
    r.LineTo(AxisX + 20, AxisTop + s);
    // The baseline is set half a digit height below the tick so that the number appears centred on
    // it.
    r.TextOut(AxisX - 5, AxisTop + s + th / 2, QString::number(value));
    minor(last, s);
    last = s;
  }
  // Passing AxisLength+1 lets minor ticks after the last label reach the axis end inclusively.
  minor(last, AxisLength + 1);
  r.SetTextAlign(TA_BASELINE);
}

void tPrintZeitBandHoch::DrawBands(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  // Converts the page's start time from display units to paper length so that it can be compared
  // with the cumulative segment lengths.
  const int32_t startOffset = static_cast<int32_t>(std::lround(SeitenInfos.GetOffset(pageNo) / UnitsPer01mm));
  const int32_t first = SeitenInfos.GetFirstBand(pageNo);
  const int32_t bw = GetBandWidth();
  const int32_t extra = GetBandExtra();
  const int32_t textW = bw - extra;
  for (int32_t n = first; n < first + 3; ++n) {
    const tZeitBandElemente* band = Daten.Bands ? Daten.Bands->GetBand(n - 1) : nullptr;
    if (!band || band->GetCount() == 0) continue;
    const int32_t left = BandLeft(n);
    const int32_t right = left + bw;
    const int32_t strip = left + extra;
    const uint8_t list = band->APlatz ? band->APlatz->GetZAListe() : 0;
    int32_t cum = 0;
    int32_t y = AxisTop;
    bool started = false;
    // Segments that end before the page start are skipped. The first segment that crosses it is
    // drawn with only its remaining length, and drawing stops once the axis bottom is reached,
    // clipping the last segment.
    for (int i = 0; i < band->GetCount() && y < AxisBottom; ++i) {
      const tEinzelElement* e = band->GetElement(i);
      const int32_t len = PaperLength(e->Dauer);
      cum += len;
      int32_t drawn = len;
      if (!started) {
        if (cum <= startOffset) continue;
        drawn = cum - startOffset;
        started = true;
      }
      const int32_t yEnd = std::min(y + drawn, AxisBottom);
      FillSegment(tRect{left, y, strip, yEnd}, e->Nummer, list);
      r.MoveTo(left, yEnd);
      r.LineTo(right, yEnd);
      UseFont();
      const int32_t th = r.TextHeight(kDigits);
      // Text goes only into segments taller than one digit height plus 10.
      if (th < yEnd - y - 10) {
        r.SetTextAlign(TA_LEFT | TA_TOP);
        const int32_t x = strip + 2;
        r.TextOut(x, y, ShortenText(QString::number(e->Nummer), textW - 4));
        // The code column starts five digits' width to the right of the number.
        const int32_t xCode = x + r.TextWidth(QStringLiteral("12345"));
        QString code = Daten.Study ? Daten.Study->GetAblauftextCode(e->Nummer).trimmed() : QString();
        // Without a text code, the work place's section for this number supplies the time-kind
        // code of the band's list; only a positive section index is looked up.
        if (code.isEmpty()) {
          code = QStringLiteral("   ");
          tAPlatz* ap = band->APlatz;
          const int idx = ap ? ap->IndexOfAblaufabschnitt(e->Nummer, 0) : 0;
          const tAblaufabschnitt* a = idx > 0 ? ap->GetAblaufabschnitt(idx) : nullptr;
          if (a && StudyZeitarten()) code = StudyZeitarten()->GetCode(list, a->GetZeitart(list));
        }
        r.TextOut(xCode, y, ShortenText(code, right - xCode));
        QString zeit = QStringLiteral("(EZ ") + QString::number(UnitFactor() * e->Dauer, 'g', 15) + QStringLiteral(")");
        tRect tr{xCode, y, right - 4, y + r.TextHeight(zeit)};
        r.DrawTextEx(zeit, tr, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        const int32_t y2 = y + r.TextHeight(zeit) + 10;
        const QString text = Daten.Study ? Daten.Study->GetAblauftextText(e->Nummer) : QString();
        // The description needs room for two lines. It wraps by taking the longest prefix that
        // fits, and takes at least one character per pass so that the loop always advances.
        if (2 * th + 10 < yEnd - y && !text.isEmpty()) {
          UsePen(tPenStyle::Dot);
          r.MoveTo(strip, y2);
          r.LineTo(right, y2);
          UsePen();
          QString rest = text;
          int lines = 1;
          int32_t ly = y2;
          while (!rest.isEmpty() && th * (lines + 1) + 10 < yEnd - y) {
            QString head = ShortenText(rest, textW - 4);
            if (head.isEmpty()) head = rest.left(1);
            r.TextOut(x, ly, head);
            rest = rest.mid(head.size());
            ly += th;
            ++lines;
          }
        }
        r.SetTextAlign(TA_BASELINE);
      }
      y = yEnd;
    }
    UsePen();
    r.GetBrush().Style = tBrushStyle::Clear;
    // The outline covers the whole axis even when the band ends earlier.
    r.Rectangle(left, AxisTop, right, AxisBottom);
  }
}

// ---- landscape

tPrintZeitBandQuer::tPrintZeitBandQuer(const tZeitbandDruckDaten& daten) : tPrintZeitBand(1, daten) {}

void tPrintZeitBandQuer::Prepare() {
  tPrintZeitBand::Prepare();
  tMetaFileRecorder& r = *Recorder;
  UseFont();
  // The axis sits below the header by the unit text height plus 20.
  AxisY = r.TextHeight(UnitText()) + HeaderHeight + 20;
  // Leaves half the width of the largest sum on the right, so a centred label at the axis end
  // still fits.
  AxisRight = ClientWidth - r.TextWidth(MaxSummeText(Daten.Bands ? Daten.Bands->GetMaxSumme() : 0)) / 2;
  // About one sixth of the width on the left is kept for band names and the axis texts.
  AxisLeft = (AxisRight - 20) / 6;
  AxisLength = AxisRight - AxisLeft;
  // A per-page legend reserves four rows of digit height plus 25 at the page foot.
  LegendHeight = Daten.LegendOnEveryPage ? r.TextHeight(kDigits) * 4 + 25 : 0;
  // At least one band per page, however large the font or small the page.
  BandsPerPage = std::max(1, (ClientHeight - AxisY - LegendHeight) / 150);
  CalcScale(AxisLength);
  Paginate();
}

void tPrintZeitBandQuer::Paginate() {
  tMetaFileRecorder& r = *Recorder;
  UseFont();
  LegendColumns = 2;
  // Two legend columns are used unless any entry is wider than half the usable width.
  const int entries = Daten.Legend ? Daten.Legend->GetCount() : 0;
  for (int i = 0; i < entries; ++i)
    if (r.TextWidth(Daten.Legend->GetEntry(i)->Text) > (ClientWidth - 80) / 2) LegendColumns = 1;
  int32_t page = 1;
  LegendPages = 0;
  if (SeparateLegend()) {
    // LinesPerPage is the number of rows that fit times the number of columns, at least 1.
    LinesPerPage = std::max(1, (ClientHeight - HeaderHeight - 20) / (r.TextHeight(kDigits) + 10) * LegendColumns);
    // Legend pages are the entries divided by LinesPerPage, rounded up, with at least one page.
    // For example, 45 entries at 40 per page give 44/40+1=2.
    LegendPages = (entries - 1) / LinesPerPage + 1;
    if (entries == 0) LegendPages = 1;
    // Legend pages come first and carry -1 in each field; the band pages are numbered after them.
    for (int p = 0; p < LegendPages; ++p) SeitenInfos.AddSeite(page++, -1, -1, -1);
  }
  AddBlockPages(BandsPerPage, page);
}

void tPrintZeitBandQuer::WritePage(int32_t pageNo) {
  Recorder->StartPage(pageNo);
  UsePen();
  Recorder->GetBrush().Style = tBrushStyle::Clear;
  UseFont();
  Recorder->Rectangle(0, HeaderHeight + 10, ClientWidth, ClientHeight);
  // While the legend is separate, page numbers up to LegendPages are the legend pages.
  if (SeparateLegend() && pageNo <= LegendPages) {
    DrawLegendPage(pageNo);
  } else {
    DrawHeadPart(pageNo);
    DrawAxis(pageNo);
    DrawBands(pageNo);
    // Drawn after DrawBands because that call collects the entries used on this page.
    if (!SeparateLegend()) DrawPageLegend();
  }
  Recorder->EndPage();
}

void tPrintZeitBandQuer::DrawHeadPart(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  DrawBRELOXHeader(*this, pageNo, -1);
  UsePen();
  r.GetBrush().Style = tBrushStyle::Clear;
  UseFont();
  r.SetTextAlign(TA_BASELINE | TA_RIGHT);
  // Both texts are right-aligned to the axis start, with the unit text on the axis baseline and
  // the scale text hanging below it.
  r.TextOut(AxisLeft - 5, AxisY, UnitText());
  UseSmallFont();
  r.SetTextAlign(TA_TOP | TA_RIGHT);
  r.TextOut(AxisLeft - 5, AxisY, ScaleText());
  UseFont();
  r.SetTextAlign(TA_BASELINE);
}

void tPrintZeitBandQuer::DrawAxis(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  // The dotted grid lines stop at the top of the per-page legend, or at the page foot when no
  // legend is reserved.
  const int32_t bottom = ClientHeight - LegendHeight;
  UsePen();
  UseFont();
  r.MoveTo(AxisLeft, AxisY);
  r.LineTo(AxisRight, AxisY);
  r.MoveTo(AxisLeft, AxisY - 20);
  r.LineTo(AxisLeft, AxisY + 20);
  UsePen(tPenStyle::Dot);
  r.MoveTo(AxisLeft, AxisY);
  r.LineTo(AxisLeft, bottom);
  UsePen();
  if (LabelSpacing <= 0) return;  // no scale fits this Faktor
  int64_t value = SeitenInfos.GetOffset(pageNo);
  int32_t previousRight = AxisLeft;
  int32_t last = 0;
  r.SetTextAlign(TA_BASELINE | TA_CENTER);
  auto minor = [&](int32_t from, int32_t to) {
    if (MinorSpacing <= 0) return;
    for (int m = 1; m <= 4 && from + m * MinorSpacing < to; ++m) {
      r.MoveTo(AxisLeft + from + m * MinorSpacing, AxisY);
      r.LineTo(AxisLeft + from + m * MinorSpacing, AxisY + 10);
    }
  };
  for (int32_t s = LabelSpacing; s <= AxisLength; s += LabelSpacing) {
    value += LabelStep;
    const int32_t x = AxisLeft + s;
    r.MoveTo(x, AxisY);
    r.LineTo(x, AxisY + 20);
    const QString text = QString::number(value);
    const int32_t tw = r.TextWidth(text);
    // A label is skipped unless its left edge is more than 10 past the previous label's right
    // edge. With an odd width of 61, the label spans x-30 to x+31.
    if (x - tw / 2 > previousRight + 10) {
      r.TextOut(x, AxisY - 5, text);
      previousRight = x + tw - tw / 2;
    }
    UsePen(tPenStyle::Dot);
    r.MoveTo(x, AxisY);
    r.LineTo(x, bottom);
    UsePen();
    minor(last, s);
    last = s;
  }
  minor(last, AxisLength + 1);
  r.SetTextAlign(TA_BASELINE);
}

void tPrintZeitBandQuer::DrawBands(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  // Reset for each page so that the per-page legend shows only the numbers drawn here.
  Genutzt = tLegendeGenutzt();
  const int32_t startOffset = static_cast<int32_t>(std::lround(SeitenInfos.GetOffset(pageNo) / UnitsPer01mm));
  const int32_t first = SeitenInfos.GetFirstBand(pageNo);
  for (int32_t n = first; n < first + BandsPerPage; ++n) {
    const tZeitBandElemente* band = Daten.Bands ? Daten.Bands->GetBand(n - 1) : nullptr;
    if (!band || band->GetCount() == 0) continue;
    const int32_t top = BandTop(n);
    const int32_t bottom = top + GetBandExtra();
    const uint8_t list = band->APlatz ? band->APlatz->GetZAListe() : 0;
    int32_t cum = 0;
    int32_t x = AxisLeft;
    bool started = false;
    for (int i = 0; i < band->GetCount() && x < AxisRight; ++i) {
      const tEinzelElement* e = band->GetElement(i);
      const int32_t len = PaperLength(e->Dauer);
      cum += len;
      int32_t drawn = len;
      if (!started) {
        if (cum <= startOffset) continue;
        drawn = cum - startOffset;
        started = true;
      }
      const int32_t xEnd = std::min(x + drawn, AxisRight);
      FillSegment(tRect{x, top, xEnd, bottom}, e->Nummer, list);
      r.Rectangle(x, top, xEnd, bottom);
      UseFont();
      r.SetTextAlign(TA_LEFT | TA_TOP);
      r.TextRect(tRect{x, top, xEnd, bottom}, x + 2, top + 2, QString::number(e->Nummer));
      // Entries are inserted only while fewer than 16 are held, the number of places in the foot
      // legend.
      if (Genutzt.GetCount() < 16 && Daten.Legend) Genutzt.Insert(Daten.Legend->FindNummer(e->Nummer));
      x = xEnd;
    }
    if (band->APlatz) {
      r.SetTextAlign(TA_LEFT | TA_TOP);
      // The work-place name is clipped to the left margin, ending 5 before the axis.
      r.TextRect(tRect{10, top, AxisLeft - 5, bottom}, 10, top, band->APlatz->GetName());
    }
    r.SetTextAlign(TA_BASELINE);
  }
}

void tPrintZeitBandQuer::DrawLegendEntry(const tLegendeElement& e, int x, int y, int textRight) {
  tMetaFileRecorder& r = *Recorder;
  UseFont();
  const int32_t th = r.TextHeight(kDigits);
  int boxW = 60;
  const int lists = Daten.Legend ? Daten.Legend->GetListCount() : 0;
  // With user colours, the box widens to 80 or 100 for two or three lists, so that each list's
  // part stays visible.
  if (Colour && UserColours) boxW = lists >= 3 ? 100 : lists == 2 ? 80 : 60;
  const tRect box{x, y, x + boxW, y + th};
  FillLegendBox(box, e.Nummer, 5);
  r.Rectangle(box.Left, box.Top, box.Right, box.Bottom);
  r.SetTextAlign(TA_LEFT | TA_TOP);
  r.TextRect(box, x + 2, y, QString::number(e.Nummer));
  r.TextRect(tRect{box.Right + 20, y, textRight, y + th}, box.Right + 20, y, e.Text);
  r.SetTextAlign(TA_BASELINE);
}

void tPrintZeitBandQuer::DrawPageLegend() {
  tMetaFileRecorder& r = *Recorder;
  UsePen();
  UseFont();
  const int32_t top = ClientHeight - LegendHeight;
  r.MoveTo(0, top);
  r.LineTo(ClientWidth, top);
  const int32_t th = r.TextHeight(kDigits);
  const int32_t cw = (ClientWidth - 200) / 4;
  for (int i = 1; i <= Genutzt.GetCount() && i <= 16; ++i) {
    // The foot legend is a 4 by 4 grid filled column by column; entry 6, for example, goes to
    // column 1, row 1.
    const int x = ((i - 1) / 4) * (cw + 60) + 10;
    const int y = top + 5 + ((i - 1) % 4) * (th + 5);
    DrawLegendEntry(*Genutzt.At(i - 1), x, y, x + cw);
  }
}

void tPrintZeitBandQuer::DrawLegendPage(int32_t pageNo) {
  tMetaFileRecorder& r = *Recorder;
  DrawBRELOXHeader(*this, pageNo, -1);
  UsePen();
  UseFont();
  const int32_t rowH = r.TextHeight(kDigits) + 10;
  const int entries = Daten.Legend ? Daten.Legend->GetCount() : 0;
  // Legend pages are pages 1 to LegendPages, so the page number selects the slice of entries
  // directly.
  const int firstIdx = LinesPerPage * (pageNo - 1);
  const int onPage = std::max(0, std::min(LinesPerPage, entries - firstIdx));
  // With two columns, the first column takes the larger half. For example, 7 entries put 4 in the
  // first column and 3 in the second.
  const int perColumn = LegendColumns == 2 ? (onPage + 1) / 2 : onPage;
  const int colW = (ClientWidth - 80) / LegendColumns;
  for (int k = 0; k < onPage; ++k) {
    const tLegendeElement* e = Daten.Legend->GetEntry(firstIdx + k);
    const bool second = LegendColumns == 2 && k >= perColumn;
    const int row = second ? k - perColumn : k;
    const int x = second ? (ClientWidth - 80) / LegendColumns + 70 : 10;
    DrawLegendEntry(*e, x, HeaderHeight + 20 + row * rowH, x + colW - 20);
  }
}

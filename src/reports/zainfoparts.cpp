/*
 * Draws the three kinds of line of a time-kind analysis table on the print recorder: a caption,
 * one row per entry of a tZAInfoliste, and a footer with the sums. Each Draw first calls
 * Grundzustand, so none of them depends on the font, pen or brush left behind by the part drawn
 * before it. All widths are the printer's client width, and all three parts draw their column
 * borders through Senkrechte, so the borders line up from the caption down to the footer.
 */
#include "reports/zainfoparts.h"

#include "base/settings/tedisplaysettings.h"
#include "base/text/numbertexts.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/zainfoliste.h"
#include "printing/extendedprinter.h"
#include "study/zeiteinheiten.h"

namespace {
int32_t ClientBreite(tPrinting* p) { return p->GetPrinter().GetClientWidth(); }

// Sets black colours, Arial, a clear brush and a solid pen of width 1. Each Draw calls this first,
// so a bold font or another height set by the previous part does not carry over.
void Grundzustand(tMetaFileRecorder& r) {
  r.GetBrush().Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  r.GetFont().Color = Qt::black;
  r.GetFont().Name = QStringLiteral("Arial");
  platform::tCanvasPen& p = r.GetPen();
  p.Color = Qt::black;
  p.Style = platform::tPenStyle::Solid;
  p.Width = 1;
}

void Links(tPrinting* p, const platform::tRect& r, const QString& t) {
  p->Recorder->SetTextAlign(0);
  p->DrawTextLeft(r, 10, t, false);
}
// Switches the recorder's text alignment for DrawTextRight and then sets it back to 0, the value
// Links uses, so the next text drawn does not inherit the right alignment.
void Rechts(tPrinting* p, const platform::tRect& r, const QString& t) {
  p->Recorder->SetTextAlign(2);
  p->DrawTextRight(r, 10, t);
  p->Recorder->SetTextAlign(0);
}
// Formats x with two decimals in a field of the given width through FloatToStrWidth.
QString Fmt(int width, long double x) {
  QString s;
  FloatToStrWidth(width, 2, s, x);
  return s;
}
// Draws the inner column borders at 200, w-600, w-400 and w-200. With w = 2000 that gives x = 200,
// 1400, 1600 and 1800. Without mitCode only the two borders between the three number columns are
// drawn, which is what the footer needs.
void Senkrechte(tMetaFileRecorder& r, int32_t w, int32_t y1, int32_t y2, bool mitCode) {
  for (int32_t x : {200, w - 600, w - 400, w - 200}) {
    if ((x == 200 || x == w - 600) && !mitCode) continue;
    r.MoveTo(x, y1);
    r.LineTo(x, y2);
  }
}
}  // namespace

// ------------------------------------------------------------------ caption

tPartZAInfoCaption::tPartZAInfoCaption(tPrinting* printJob, const QString& title, bool empty, int32_t y, int32_t x)
    : tPrintingPart(printJob, x, y), Titel(title), Leer(empty) {}

int32_t tPartZAInfoCaption::GetWidth() { return ClientBreite(Printing); }

// Takes the 150 units that GetHeight reports: the title fills a 100-high band in a 45-high bold
// font, and the column heads fill a 50-high row below it in a 35-high font.
void tPartZAInfoCaption::Draw() {
  tMetaFileRecorder& r = *Printing->Recorder;
  Grundzustand(r);
  const int32_t w = ClientBreite(Printing);
  r.GetFont().Style = platform::fsBold;
  r.GetFont().Height = -45;
  Links(Printing, {0, Y, w, Y + 100}, Titel);
  r.GetFont().Height = -35;
  const int32_t y = Y + 100;
  // An empty group gets only the note in place of the head row, with no box and no borders. The
  // 150 reserved by GetHeight still holds.
  if (Leer) {
    Links(Printing, {0, y, w, y + 50}, QStringLiteral("(nicht aufgetreten)"));
    return;
  }
  r.Rectangle(0, y, w, y + 50);
  Senkrechte(r, w, y, y + 50, true);
  QString unit;
  // The time column head shows the unit chosen in the display settings, in brackets.
  GetUnitName(static_cast<uint16_t>(TeDisplaySettings().teeinheit), true, unit);
  const int32_t xs[] = {0, 200, w - 600, w - 400, w - 200, w};
  const QString texte[] = {QStringLiteral("Code"), QStringLiteral("Bezeichnung"), QStringLiteral("[%1]").arg(unit),
                           QStringLiteral("%"), QStringLiteral("% AZ")};
  // Centres the five heads between consecutive pairs of the six x positions, so cell i spans
  // xs[i]..xs[i+1].
  for (int i = 0; i < 5; ++i) Printing->DrawTextCenter({xs[i], y, xs[i + 1], y + 50}, texte[i]);
}

// ------------------------------------------------------------------ row

tPartZAInfo::tPartZAInfo(tPrinting* printJob, int index, const tZAInfoliste* liste, int32_t y, int32_t x)
    : tPrintingPart(printJob, x, y), Liste(liste), Index(index) {}

int32_t tPartZAInfo::GetWidth() { return ClientBreite(Printing); }

void tPartZAInfo::Draw() {
  tMetaFileRecorder& r = *Printing->Recorder;
  Grundzustand(r);
  // Index is 1-based. A missing list or an index outside 1..Count() draws nothing; only the
  // recorder state has been reset by then.
  if (!Liste || Index < 1 || Index > Liste->Count()) return;
  const tZAInfo* info = Liste->GetInfo(Index);
  if (!info) return;
  const int32_t w = ClientBreite(Printing);
  r.GetFont().Style = 0;
  r.GetFont().Height = -35;
  // Left, bottom and right edges; the row above closes the top.
  r.MoveTo(0, Y);
  r.LineTo(0, Y + 50);
  r.LineTo(w, Y + 50);
  r.LineTo(w, Y);
  Senkrechte(r, w, Y, Y + 50, true);
  Links(Printing, {0, Y, 200, Y + 50}, info->GetCode());
  Links(Printing, {200, Y, w - 600, Y + 50}, info->GetText());
  // The sum is passed as float through ConvertToTeEinheit, so it is shown in the same unit as the
  // caption's time head.
  Rechts(Printing, {w - 600, Y, w - 400, Y + 50}, Fmt(8, ConvertToTeEinheit(static_cast<float>(info->GetSumme()))));
  Rechts(Printing, {w - 400, Y, w - 200, Y + 50}, Fmt(6, info->GetAnteilGruppe()));
  Rechts(Printing, {w - 200, Y, w, Y + 50}, Fmt(6, info->GetAnteilAZ()));
}

// ------------------------------------------------------------------ footer

tPartZAInfoFooter::tPartZAInfoFooter(tPrinting* printJob, const tZAInfoliste* liste, int32_t y, int32_t x)
    : tPrintingPart(printJob, x, y), Liste(liste) {}

int32_t tPartZAInfoFooter::GetWidth() { return ClientBreite(Printing); }

void tPartZAInfoFooter::Draw() {
  tMetaFileRecorder& r = *Printing->Recorder;
  Grundzustand(r);
  const int32_t w = ClientBreite(Printing);
  r.GetFont().Style = platform::fsBold;
  r.GetFont().Height = -35;
  // "Summe" is right-aligned across the whole area left of the number columns, so it ends just
  // before the time column.
  Rechts(Printing, {0, Y, w - 600, Y + 50}, QStringLiteral("Summe"));
  r.GetFont().Style = 0;
  // Draws only the frame of the three number columns: the left edge at w-600, the bottom edge and
  // the right edge. The last row above closes the top.
  r.MoveTo(w - 600, Y);
  r.LineTo(w - 600, Y + 50);
  r.LineTo(w, Y + 50);
  r.LineTo(w, Y);
  Senkrechte(r, w, Y, Y + 50, false);
  // Without a list the footer still draws, showing zeros.
  const long double summe = Liste ? Liste->GetSumme() : 0;
  const long double az = Liste ? Liste->GetAnteilAZSumme() : 0;
  Rechts(Printing, {w - 600, Y, w - 400, Y + 50}, Fmt(8, ConvertToTeEinheit(static_cast<float>(summe))));
  // The "%" column always shows a fixed 100 rather than a sum of the rows' group shares.
  Rechts(Printing, {w - 400, Y, w - 200, Y + 50}, Fmt(6, 100));
  Rechts(Printing, {w - 200, Y, w, Y + 50}, Fmt(6, az));
}

/*
 * Draws the printout pages that carry parts, plus the page of the study's periods. Each page
 * resolves its study once, at construction: the one given, or else the evaluation access's current
 * study. On Draw, a page first stores its caption and subcaption on the owning document and draws
 * the page header, then draws its body. Container pages draw their parts in insertion order, and
 * the template is instantiated here only for TPart and TAAListPart. The start-and-end-time page
 * lays out four fixed-width columns and takes the slice of periods that belongs to its 1-based
 * page within the section.
 */
#include "reports/containerpages.h"

#include "base/lang/languagetexts.h"
#include "evaluation/evaluationaccess.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/zeitstudie.h"

namespace {
// A page without a given study takes the current one at construction, so it keeps that study even
// if the current one changes later; nullptr when there is neither.
tZeitstudie* Aktuell(tZeitstudie* studie) {
  if (studie) return studie;
  return EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr;
}

// The captions are written into the document before the header routine runs, because the header is
// drawn for the document rather than from these arguments.
void Kopf(tPrintingEx& doc, int32_t pageNo, const QString& caption, const QString& subCaption) {
  doc.Caption = caption;
  doc.SubCaption = subCaption;
  DrawBRELOXHeader(doc, pageNo, doc.GetPrinter().GetClientWidth());
}
}  // namespace

// Example: work place 3 named "Montage" gives text 1771, then " 3: Montage".
QString WorkPlaceSubCaption(tZeitstudie* studie) {
  tAPlatz* ap = studie ? studie->GetAktAPlatz() : nullptr;
  if (!ap) return QString();
  return GetLanguageText(1771) + QStringLiteral(" ") + QString::number(ap->GetNr()) + QStringLiteral(": ") +
         ap->GetName();
}

template <class Part>
tPartContainerPage<Part>::tPartContainerPage(tPrintingEx* owner, int32_t pageNo, tZeitstudie* studie)
    : tPrintingPage(owner, pageNo, 0), Studie(Aktuell(studie)) {
  // Only capacity is reserved here; pages with more than 10 parts still grow normally.
  Parts.reserve(10);
}

template <class Part>
void tPartContainerPage<Part>::DrawContainer(const QString& caption, const QString& subCaption) {
  // The header comes before the parts, so parts draw over a page that already has its heading.
  Kopf(*Owner, PageNo, caption, subCaption);
  for (const auto& p : Parts) p->Draw();
}

// The template bodies live only in this file, so these two part types are the only ones that can
// be used with it.
template class tPartContainerPage<TPart>;
template class tPartContainerPage<TAAListPart>;

void TPageAbschnitte::Draw() { DrawContainer(GetLanguageText(1666), WorkPlaceSubCaption(Studie)); }

void TPageAAListe::Draw() { DrawContainer(GetLanguageText(1794), WorkPlaceSubCaption(Studie)); }

tPageVZAnalyse::tPageVZAnalyse(tPrintingEx* owner, int32_t pageNo, tZeitstudie* studie)
    : tPrintingPageEx(owner, pageNo), Studie(Aktuell(studie)) {}

void tPageVZAnalyse::Draw() {
  Kopf(*Owner, PageNo, QStringLiteral("Zeitart-Analyse"), WorkPlaceSubCaption(Studie));
  tPrintingPageEx::Draw();
}

// ------------------------------------------------------------------ start and end times

TPageStartEndTime::TPageStartEndTime(tPrintingEx* owner, int pageInSection, int32_t pageNo, tZeitstudie* studie)
    : tPrintingPage(owner, pageNo, 0), PageInSection(pageInSection), Studie(Aktuell(studie)) {}

// Example: client height 2870 gives (2870 - 370) / 50 - 2 = 48 rows. Small heights give zero or a
// negative count, which Draw treats as a page with only the column headings.
int TPageStartEndTime::RowsPerPage(int32_t clientHeight) { return (clientHeight - 250 - 100 - 20) / 50 - 2; }

std::vector<std::pair<int32_t, int32_t>> TPageStartEndTime::Columns(int32_t clientWidth) {
  // The four columns take 4 * 250 + 2 * 20 = 1040 units; the remaining width is split into three
  // equal gaps: left margin, the gap between the pairs, and right margin. Example: width 2000
  // gives x0 = 320 and columns 320-570, 590-840, 1160-1410, 1430-1680.
  const int32_t x0 = (clientWidth - 1040) / 3;
  std::vector<std::pair<int32_t, int32_t>> c;
  c.emplace_back(x0, x0 + 250);
  c.emplace_back(c.back().second + 20, c.back().second + 20 + 250);
  c.emplace_back(c.back().second + x0, c.back().second + x0 + 250);
  c.emplace_back(c.back().second + 20, c.back().second + 20 + 250);
  return c;
}

void TPageStartEndTime::Draw() {
  tPrintingEx& doc = *Owner;
  Kopf(doc, PageNo, GetLanguageText(1664), QString());
  tMetaFileRecorder& r = *doc.Recorder;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& f = r.GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = -35;
  f.Color = Qt::black;
  f.Style = 0;
  platform::tCanvasPen& p = r.GetPen();
  p.Color = Qt::black;
  p.Style = platform::tPenStyle::Solid;
  p.Width = 1;
  r.SetTextAlign(0);
  const int32_t w = doc.GetPrinter().GetClientWidth();
  const int32_t h = doc.GetPrinter().GetClientHeight();
  // The frame is drawn even when the study has no periods.
  r.Rectangle(0, 350, w, h);
  const int anzahl = Studie ? Studie->GetPerioden().Count() : 0;
  if (anzahl <= 0) return;
  const int q = RowsPerPage(h);
  const auto spalten = Columns(w);
  auto zeile = [&](int32_t y, const QString (&texte)[4]) {
    for (int i = 0; i < 4; ++i) {
      const tRect rc{spalten[static_cast<size_t>(i)].first, y, spalten[static_cast<size_t>(i)].second, y + 50};
      r.TextRect(rc, rc.Left + 1, y, texte[i]);
    }
  };
  f.Style = platform::fsBold;
  const QString kopf[4] = {GetLanguageText(1795), GetLanguageText(1796), GetLanguageText(1797),
                           GetLanguageText(1796)};
  // The column headings sit in the row at y 360; the body rows start at y 460.
  zeile(360, kopf);
  f.Style = 0;
  if (q <= 0) return;
  // Example: 48 rows per page, page 2 of the section, 60 periods: rows 48 to 59 are drawn.
  const int erste = (PageInSection - 1) * q;
  const int letzte = std::min(PageInSection * q - 1, anzahl - 1);
  int32_t y = 460;
  for (int i = erste; i <= letzte; ++i, y += 50) {
    const auto* a = dynamic_cast<const tAgendaItem*>(Studie->GetPerioden().At(i));
    // A period that is not an agenda item still uses its row, because y advances in the loop step,
    // so its row stays blank.
    if (!a) continue;
    const QString texte[4] = {a->GetStartDatumStr(), a->GetStartZeitStr(), a->GetEndeDatumStr(),
                              a->GetEndeZeitStr()};
    zeile(y, texte);
  }
}

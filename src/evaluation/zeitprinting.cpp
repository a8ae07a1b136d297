/*
 * Builds the legend table and the bar list of the time charts for the study's current work place.
 * The section charts reset the shared layout fields through tZeitPrinting::BuildData and then fill
 * the legend and bars through BuildSectionRows, which reads the work place's sequence sections.
 * The time-kind charts go through BuildZeitartRows, which does that reset itself once it has found
 * the time-kind list and then reads each kind's accumulated sum. Every value is converted into the
 * display unit Unit before it is summed into Total, and each row's percent is its value against
 * that Total. Each chart's DrawPageHeader sets Caption and SubCaption before the base class draws
 * the header.
 */
#include "evaluation/zeitprinting.h"

#include <algorithm>

#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/auswertungswerte.h"
#include "masterdata/grundwerte.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {

// Text numbers for GetLanguageText. The same texts serve as column captions and as the keys by
// which AddSpaltenText and GetSpalteByName find a column.
constexpr int kTextPosition = 2479;
constexpr int kTextNummer = 2480;
constexpr int kTextCode = 909;
constexpr int kTextBezeichnung = 2308;
constexpr int kTextArbeitsplatz = 1771;

// Only these five class numbers pass. Class 0, which BuildSectionRows uses when there is no
// time-kind list, does not pass, so with basicOnly such a work place gets no rows.
bool IsBasicClass(uint8_t klasse) {
  return klasse == 4 || klasse == 5 || klasse == 9 || klasse == 10 || klasse == 14;
}

// Formats value at the given width through the routine passed in and returns it trimmed, so the
// table cell carries no padding from the fixed width.
QString Trimmed(void (*format)(int32_t, int, QString&), int32_t value, int width) {
  QString s;
  format(value, width, s);
  return TrimStr(s);
}

// Narrows v to double, formats it with FormatAuswertungWert's fixed arguments 8 and 2, and trims
// the result.
QString WertText(long double v) {
  QString s;
  FormatAuswertungWert(8, 2, s, static_cast<double>(v));
  return TrimStr(s);
}

// Formats with FloatToStrWidth's fixed arguments 6 and 2, then trims. No percent sign is added,
// because the column caption carries it.
QString ProzentText(long double v) {
  QString s;
  FloatToStrWidth(6, 2, s, v);
  return TrimStr(s);
}

// SZ / BZM x AK, 0 when BZM is not above 0.
long double PerBZM(tAblaufabschnitt& section, uint8_t klasse, long double v) {
  // Example: v 12, AK 3 and BZM 4 give 12 × 3 / 4 = 9.
  const float bzm = section.GetBZM(klasse);
  return bzm > 0 ? v * section.GetAK(klasse) / bzm : 0;
}

}  // namespace

// Hands the page layout arguments to tAWGrafPrinting and keeps the display unit and the study
// pointer. Nothing is built until BuildData runs.
tZeitPrinting::tZeitPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode,
                             tZeitstudie* study, int16_t unit)
    : tAWGrafPrinting(orientation, followPrinterOrientation, marginMode), Unit(unit), Study(study) {}

tAPlatz* tZeitPrinting::CurrentAPlatz() const { return Study ? Study->GetAktAPlatz() : nullptr; }

// QString::replace changes every "%S", so "SZ [%S]" becomes "SZ [", the unit's name and "]". The
// replace works on a copy, so caption itself is left as it was.
QString tZeitPrinting::UnitCaption(const QString& caption) const {
  QString name;
  GetUnitName(static_cast<uint16_t>(Unit), true, name);
  QString c = caption;
  return c.replace(QStringLiteral("%S"), name);
}

// Resets the shared row state and replaces Legend and Bars with empty ones, so a second build
// never keeps the rows of a first. The bar collection gets 60 and 20, the same numbers as
// RowHeight and RowGap.
void tZeitPrinting::BuildData() {
  RowHeight = 60;
  RowGap = 20;
  PercentMode = true;
  RowCount = 0;
  Legend = std::make_unique<tSpaltenLegende>();
  Bars = std::make_unique<tBalkenCollection>(60, 20);
}

void tZeitPrinting::AdjustLayout() {
  // ChartWidth is set to a third of the client width even when no legend exists.
  const int32_t cw = ClientWidth();
  ChartWidth = cw / 3;
  if (!Legend) return;
  tSpaltenInfo* c = Legend->GetSpalteByName(GetLanguageText(kTextBezeichnung));
  if (!c || !c->Visible) return;
  // The column's old width is added back and the visible width subtracted, so the column gets
  // whatever the other columns, 10 per Count(), the chart and 140 leave over. Example: client
  // 3000, chart 1000, column 400, visible width 1150, Count 6: 3000 + 400 − 1150 − 60 − 1000 − 140
  // = 1050.
  c->Width = cw + c->Width - Legend->GetVisibleWidth() - 10 * Legend->Count() - ChartWidth - 140;
  // The font is fitted after the width has changed, using the Recorder.
  c->FitFont(Recorder.get());
}

void tZeitPrinting::SetHeaderTexts(const QString& heading) {
  Caption = heading;
  SubCaption.clear();
  // SubCaption stays empty without a current work place. For work place 12 it reads the work place
  // text, then " 12: ", then the name.
  if (const tAPlatz* ap = CurrentAPlatz())
    SubCaption = GetLanguageText(kTextArbeitsplatz) + QStringLiteral(" ") + QString::number(ap->GetNr()) +
                 QStringLiteral(": ") + ap->GetName();
}

long double tZeitPrinting::SollZeit(tAblaufabschnitt& section, uint8_t klasse) const {
  long double v = section.GetSollzeit(klasse);
  // Without a study the mode is 0.
  const uint16_t modus = Study ? Study->GetGrundwerte().Modus : 0;
  // Mode 1 multiplies every section's target time by its count, mode 0 multiplies only those of
  // the basic classes, and any other mode multiplies none. Example: target 2.5, count 4, class 5,
  // mode 0 gives 10, while class 0 under mode 0 stays 2.5.
  if (modus == 1 || (modus == 0 && IsBasicClass(klasse))) v *= section.GetAnzahl();
  return v;
}

void tZeitPrinting::BuildSectionRows(const QString& valueCaption, int32_t valueWidth, bool basicOnly,
                                     const std::function<long double(tAblaufabschnitt&, uint8_t)>& value) {
  // Without a legend or a bar collection nothing is added at all.
  if (!Legend || !Bars) return;
  const QString cPos = GetLanguageText(kTextPosition);
  const QString cNr = GetLanguageText(kTextNummer);
  const QString cCode = GetLanguageText(kTextCode);
  const QString cText = GetLanguageText(kTextBezeichnung);
  const QString cValue = UnitCaption(valueCaption);
  const QString cPercent = QStringLiteral("%");
  // The columns are added before the work place is checked, so a chart without a work place still
  // gets its empty table.
  Legend->AddSpalte(cPos, 2, 100, true);
  Legend->AddSpalte(cNr, 2, 100, true);
  Legend->AddSpalte(cCode, 0, 200, true);
  Legend->AddSpalte(cText, 0, 400, true);
  Legend->AddSpalte(cValue, 2, valueWidth, true);
  Legend->AddSpalte(cPercent, 2, 150, true);

  // Total is reset before the early return below, so a chart without a work place or without a
  // text list reports 0.
  Total = 0;
  tAPlatz* ap = CurrentAPlatz();
  tAblauftextListe* texte = Study ? Study->GetAblauftextListe() : nullptr;
  if (!ap || !texte) return;
  // g selects the work place's list inside zaListe; each section's time kind is looked up in that
  // list to find its class.
  const uint8_t g = ap->GetZAListe();
  const tZAListe* zaListe = StudyZeitarten();

  // Rows are kept until the total is known, because every percent needs the final Total.
  struct Row {
    int position;
    tAblaufabschnitt* section;
    tAblauftext* text;
    long double v;
  };
  std::vector<Row> rows;
  // Pass 1: every taking part section adds its value to the total.
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i) {
    tAblaufabschnitt* section = ap->GetAblaufabschnitt(i);
    if (!section) continue;
    tAblauftext* text = texte->FindNr(section->GetAANr());
    // A section whose number has no text is skipped entirely and adds nothing to the total.
    if (!text) continue;
    const uint8_t klasse = zaListe ? zaListe->GetKlasse(g, section->GetZeitart(g)) : 0;
    if (basicOnly && !IsBasicClass(klasse)) continue;
    // Each section's value is converted into the display unit before it is summed, so Total is in
    // that unit too.
    const long double v = ConvertHMValue(static_cast<uint16_t>(Unit), value(*section, klasse));
    // Total is a float: each step adds in long double and narrows the sum back to float.
    Total = static_cast<float>(Total + v);
    rows.push_back(Row{i, section, text, v});
  }
  // Pass 2: a row for every value above 0.
  if (!(Total > 0)) return;
  for (const Row& r : rows) {
    if (!(r.v > 0)) continue;
    // The section number keys the bar and, as text, is both its label and the number column's
    // text.
    const uint16_t nr = r.section->GetAANr();
    const QString nrText = Trimmed(IntToStrWidth, nr, 4);
    Legend->AddSpaltenText(cPos, Trimmed(IntToStrWidth, r.position, 4));
    Legend->AddSpaltenText(cNr, nrText);
    Legend->AddSpaltenText(cCode, r.text->GetCode());
    Legend->AddSpaltenText(cText, r.text->GetText());
    Legend->AddSpaltenText(cValue, WertText(r.v));
    Legend->AddSpaltenText(cPercent, ProzentText(r.v * 100 / Total));
    Bars->Add(nr, nrText, static_cast<double>(r.v));
    // RowCount counts only the rows actually added.
    ++RowCount;
  }
}

void tZeitPrinting::BuildZeitartRows(bool withNZ) {
  tZAListe* zaListe = StudyZeitarten();
  // Without a time-kind list nothing is reset or built.
  if (!zaListe) return;
  // Called by its qualified name, not virtually, because the time-kind charts' BuildData call this
  // function directly. The call resets the legend and bars before the four columns are added.
  tZeitPrinting::BuildData();
  const QString cPos = GetLanguageText(kTextPosition);
  const QString cText = GetLanguageText(kTextBezeichnung);
  const QString cValue = UnitCaption(QStringLiteral("ZA [%S]"));
  const QString cPercent = QStringLiteral("%");
  Legend->AddSpalte(cPos, 2, 100, true);
  Legend->AddSpalte(cText, 0, 400, true);
  Legend->AddSpalte(cValue, 2, 200, true);
  Legend->AddSpalte(cPercent, 2, 150, true);

  Total = 0;
  const tAPlatz* ap = CurrentAPlatz();
  if (!ap) return;
  const uint8_t g = ap->GetZAListe();
  // At most 255 kinds are read, whatever GetCount answers.
  const int count = std::min(zaListe->GetCount(g), 255);
  // A kind counts when it exists and either withNZ is set or its class is not 0. The same test
  // picks the kinds for the total and for the rows.
  const auto counts = [&](int i) {
    const tZA* za = zaListe->GetZA(g, i);
    return za && (withNZ || za->GetKlasse() != 0);
  };
  long double total = 0;
  for (int i = 1; i <= count; ++i)
    if (counts(i)) total += zaListe->GetZA(g, i)->Summe;
  // The raw sums are added first and converted once, while each row's value is converted on its
  // own; the percent base is this converted total.
  total = ConvertHMValue(static_cast<uint16_t>(Unit), total);
  Total = static_cast<float>(total);
  if (!(Total > 0)) return;
  for (int i = 1; i <= count; ++i) {
    if (!counts(i)) continue;
    const tZA* za = zaListe->GetZA(g, i);
    // A counted kind with a sum of 0 or below still adds to the total but gets no row.
    if (!(za->Summe > 0)) continue;
    const long double v = ConvertHMValue(static_cast<uint16_t>(Unit), za->Summe);
    // The trimmed code goes both in front of the name in the description and onto the bar as its
    // label.
    const QString code = TrimStr(zaListe->GetCode4(g, i));
    Legend->AddSpaltenText(cPos, Trimmed(IntToStrWidth, i, 4));
    Legend->AddSpaltenText(cText, code + QStringLiteral(" ") + zaListe->GetName(g, i));
    Legend->AddSpaltenText(cValue, WertText(v));
    Legend->AddSpaltenText(cPercent, ProzentText(v * 100 / Total));
    // The bar is keyed by the kind's index i within the list.
    Bars->Add(i, code, static_cast<double>(v));
    ++RowCount;
  }
}

// ---------------------------------------------------------------------------------------------

void tIstZeitPrinting::BuildData() {
  // Resets first. The value is the section's sum of single times, and the class argument is
  // ignored.
  tZeitPrinting::BuildData();
  try {
    // Only exceptions derived from std::exception are caught here.
    BuildSectionRows(QStringLiteral("EZ [%S]"), 200, false,
                     [](tAblaufabschnitt& s, uint8_t) { return static_cast<long double>(s.GetSumme()); });
  } catch (const std::exception&) {
    // The chart keeps the rows built so far.
  }
}

void tIstZeitPrinting::DrawPageHeader(int32_t pageNo) {
  // The heading is set before the base draws the header, again on every page.
  SetHeaderTexts(GetLanguageText(2802));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tSollZeitPrinting::BuildData() {
  tZeitPrinting::BuildData();
  try {
    // Uses SollZeit, so the mode's multiplication by the count applies.
    BuildSectionRows(QStringLiteral("SZ [%S]"), 200, false,
                     [this](tAblaufabschnitt& s, uint8_t k) { return SollZeit(s, k); });
  } catch (const std::exception&) {
    // The chart keeps the rows built so far.
  }
}

void tSollZeitPrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(GetLanguageText(2804));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tSZBZMAKPrinting::BuildData() {
  tZeitPrinting::BuildData();
  try {
    // The target time from SollZeit, mode rule included, is divided by BZM and multiplied by AK;
    // the value column is 300 wide instead of 200.
    BuildSectionRows(QStringLiteral("SZ/BZM*AK [%S]"), 300, false,
                     [this](tAblaufabschnitt& s, uint8_t k) { return PerBZM(s, k, SollZeit(s, k)); });
  } catch (const std::exception&) {
    // The chart keeps the rows built so far.
  }
}

void tSZBZMAKPrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(GetLanguageText(2806));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tTGAnteilePrinting::BuildData() {
  tZeitPrinting::BuildData();
  try {
    // Sums is set from the mode before the rows are built, and DrawPageHeader reads it later.
    Sums = Study && Study->GetGrundwerte().Modus == 2;
    // In the order BuildSectionRows adds its columns, counted from 0, positions 3, 4 and 5 are the
    // description, value and percent columns.
    SumLabelColumn = 3;
    SumValueColumn = 4;
    SumPercentColumn = 5;
    // Only basic-class sections are taken, and the raw target time goes into PerBZM without
    // SollZeit's multiplication by the count.
    BuildSectionRows(QStringLiteral("SZ/BZM*AK [%S]"), 300, true, [](tAblaufabschnitt& s, uint8_t k) {
      return PerBZM(s, k, s.GetSollzeit(k));
    });
    // SumValue is taken from Total only after all rows are built, so it is the sum of every
    // counted value.
    SumValue = Total;
  } catch (const std::exception&) {
    // The chart keeps the rows built so far; the sum stays 0.
  }
}

void tTGAnteilePrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(Sums ? QStringLiteral("tg-Anteile (Summen)") : QStringLiteral("tg-Anteile (Mittelwerte)"));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tTiAnteilePrinting::BuildData() {
  tZeitPrinting::BuildData();
  // Sums must be set before BuildSectionRows, because the value lambda reads it through this to
  // choose the sum or the mean.
  Sums = Study && Study->GetGrundwerte().Modus == 2;
  SumLabelColumn = 3;
  SumValueColumn = 4;
  SumPercentColumn = 5;
  BuildSectionRows(QStringLiteral("EZ/BZM*AK [%S]"), 300, true, [this](tAblaufabschnitt& s, uint8_t k) {
    const long double ez = Sums ? static_cast<long double>(s.GetSumme()) : s.GetMittelwert();
    return PerBZM(s, k, ez);
  });
  SumValue = Total;
}

void tTiAnteilePrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(Sums ? QStringLiteral("ti-Anteile (Summen)") : QStringLiteral("ti-Anteile (Mittelwerte)"));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tZeitAnteileMitNZPrinting::BuildData() {
  try {
    // BuildZeitartRows does the reset itself, so no base BuildData call comes first.
    BuildZeitartRows(true);
  } catch (const std::exception&) {
    // The chart keeps the rows built so far.
  }
}

void tZeitAnteileMitNZPrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(GetLanguageText(1789));
  tZeitPrinting::DrawPageHeader(pageNo);
}

void tZeitAnteileOhneNZPrinting::BuildData() {
  try {
    BuildZeitartRows(false);
  } catch (const std::exception&) {
    // The chart keeps the rows built so far.
  }
}

void tZeitAnteileOhneNZPrinting::DrawPageHeader(int32_t pageNo) {
  SetHeaderTexts(GetLanguageText(1790));
  tZeitPrinting::DrawPageHeader(pageNo);
}

/*
 * Draws the sequence-section list into the print job's metafile recorder: one caption part with a
 * header cell per chosen column, and one row part per section. TAAListPart holds the shared state
 * (top Y, time unit, settings, study) and widens text column 4 so the table can fill the client
 * width. Both parts call the base Draw first to reset font, pen and brush. A row part splits its
 * text and remark into lines in its constructor, so GetHeight is already right before Draw runs.
 */
#include "reports/aalistparts.h"

#include <algorithm>

#include "base/lang/languagetexts.h"
#include "base/text/numbertexts.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/stammapp.h"
#include "masterdata/zaliste.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "reports/aaparts.h"
#include "study/aabemerkungen.h"
#include "study/aalistsettings.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"
#include "study/zeiteinheiten.h"
#include "study/zeitstudie.h"

namespace {
// Height of one printed line in the recorder's units; caption rows and the lines of a section row
// both step by it.
constexpr int32_t kZeile = 45;

// Wraps FloatToStrWidth so a formatted number can be returned inline; width and decimals pass
// through unchanged.
QString Fmt(int width, int decimals, long double x) {
  QString s;
  FloatToStrWidth(width, decimals, s, x);
  return s;
}
// The same wrapper for FloatToStrAuto.
QString Auto(int width, int decimals, long double x) {
  QString s;
  FloatToStrAuto(width, decimals, s, x);
  return s;
}
// A text without its first "Ø".
QString OhneDurchschnitt(QString t) {
  // Only the first occurrence is removed; a text without "Ø" comes back unchanged.
  const qsizetype i = t.indexOf(u'Ø');
  if (i >= 0) t.remove(i, 1);
  return t;
}
void Punktlinie(tMetaFileRecorder& r, int32_t x1, int32_t x2, int32_t y) {
  // The pen style it found is put back afterwards, so later lines keep their style; pen width and
  // colour are not touched.
  const platform::tPenStyle alt = r.GetPen().Style;
  r.GetPen().Style = platform::tPenStyle::Dot;
  r.MoveTo(x1, y);
  r.LineTo(x2, y);
  r.GetPen().Style = alt;
}
}  // namespace

// ------------------------------------------------------------------ TAAListPart

TAAListPart::TAAListPart(int32_t y, uint16_t timeUnit, tPrinting* printJob, const tAAListSettings* settings,
                         tZeitstudie* studie)
    : Y(y),
      PrintJob(printJob),
      Einheit(timeUnit),
      Settings(settings ? settings : (EvaluationAccess() ? EvaluationAccess()->GetAAListSettings() : nullptr)),
      Studie(studie ? studie : (EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr)) {
  // Column 4 starts at its fixed width. When it is shown and the chosen columns leave room on the
  // page, it takes the rest: with a fixed width of 250, an occupied width of 1500 and a client
  // width of 1800, it becomes 1800 + 250 - 1500 = 550. IsSpalte checks Settings for null before
  // GetBelegteBreite dereferences it; PrintJob must not be null.
  TextBreite = tAAListSettings::GetSpaltenBreite(4);
  const int32_t client = PrintJob->GetPrinter().GetClientWidth();
  if (IsSpalte(4) && Settings->GetBelegteBreite() < client)
    TextBreite = client + TextBreite - Settings->GetBelegteBreite();
}

// False for every column when no settings were given or found.
bool TAAListPart::IsSpalte(int col) const { return Settings && Settings->IsSpalte(col); }

// Column 4 reports the width computed in the constructor; every other column reports its fixed
// width.
int32_t TAAListPart::GetSpaltenBreite(int col) const {
  return col == 4 ? TextBreite : tAAListSettings::GetSpaltenBreite(col);
}

// With column 4 the table spans the whole client width, matching the widening in the constructor;
// without settings the width is 0.
int32_t TAAListPart::GetTabellenBreite() const {
  if (IsSpalte(4)) return PrintJob->GetPrinter().GetClientWidth();
  return Settings ? Settings->GetBelegteBreite() : 0;
}

QString TAAListPart::UnitText() const {
  QString name;
  GetUnitName(Einheit, true, name);
  return QStringLiteral("[%1]").arg(name);
}

// Resets the recorder to the list's base state: black clear brush, black Arial at height -30 with
// style 0, solid black pen of width 1, text alignment 0. Derived parts call this first and then
// change single fields.
void TAAListPart::Draw() {
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetBrush().Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& f = r.GetFont();
  f.Color = Qt::black;
  f.Name = QStringLiteral("Arial");
  f.Style = 0;
  f.Height = -30;
  platform::tCanvasPen& p = r.GetPen();
  p.Color = Qt::black;
  p.Style = platform::tPenStyle::Solid;
  p.Width = 1;
  r.SetTextAlign(0);
}

// ------------------------------------------------------------------ TALPartCaption

QStringList TALPartCaption::GetCaption(int col) const {
  auto t = [](int n) { return GetLanguageText(n); };
  const QString unit = UnitText();
  const QString pct = QStringLiteral("[%]");
  // Each column's caption is a list of rows drawn one kZeile apart; columns outside 0..21 get no
  // rows, so their header cell stays empty.
  switch (col) {
    case 0: return {t(1725), t(908)};
    case 1: return {t(1726), t(908)};
    case 2: return {t(1727), t(908)};
    case 3: return {t(1640)};
    // The "-" middle row is never printed as text; Draw puts a dotted line there instead.
    case 4: return {t(1706), QStringLiteral("-"), t(1728)};
    case 5: return {t(912)};
    case 6: return {QStringLiteral("n")};
    case 7: return {t(1729), pct};
    case 8: return {t(1730), unit};
    case 9: return {QStringLiteral("Sum. EZ"), unit};
    // Columns 10 and 13 reuse the mean captions of columns 8 and 11, with the "Ø" dropped and a
    // percent unit.
    case 10: return {OhneDurchschnitt(t(1730)), pct};
    case 11: return {t(1731), unit};
    case 12: return {QStringLiteral("Sum. SZ"), unit};
    case 13: return {OhneDurchschnitt(t(1731)), pct};
    case 14: return {t(1708)};
    case 15: return {t(1711)};
    case 16: return {QStringLiteral("VB/2"), unit};
    case 17: return {t(1712), pct};
    case 18: return {QStringLiteral("n'")};
    case 19: return {QStringLiteral("EZ*AK/"), t(1708), unit};
    case 20: return {t(1732), t(1708), unit};
    case 21: return {t(1733), unit};
    default: return {};
  }
}

void TALPartCaption::Draw() {
  TAAListPart::Draw();
  tMetaFileRecorder& r = *PrintJob->Recorder;
  // Captions are bold; this must come after the base Draw, which resets the style to 0.
  r.GetFont().Style = platform::fsBold;
  const int32_t w = GetTabellenBreite();
  // The header box is 135 high, enough for the three rows of 45 that column 4's caption needs.
  r.Rectangle(0, Y, w, Y + 135);
  int32_t x = 0;
  for (int col = 0; col < kAAListSpalten; ++col) {
    if (!IsSpalte(col)) continue;
    // Each shown column's right edge is its left edge plus its printed width; a vertical rule is
    // drawn there, and the next column starts at it.
    const int32_t right = x + GetSpaltenBreite(col);
    r.MoveTo(right, Y);
    r.LineTo(right, Y + 135);
    const QStringList rows = GetCaption(col);
    for (int i = 0; i < rows.size(); ++i) {
      const int32_t top = Y + i * kZeile;
      // Row 1 of column 4 becomes a dotted line, like the one tALPartAA draws before its remark
      // lines.
      if (col == 4 && i == 1)
        Punktlinie(r, x + 5, right - 5, top + kZeile / 2);
      else
        PrintJob->DrawTextCenter({x, top, right, top + kZeile}, rows[i]);
    }
    x = right;
  }
}

// ------------------------------------------------------------------ tALPartAA

tALPartAA::tALPartAA(int rowNo, uint16_t timeUnit, tPrinting* printJob, int32_t y, float totalSZ, float totalEZ,
                     int sectionPos, const tAAListSettings* settings, tZeitstudie* studie)
    : TAAListPart(y, timeUnit, printJob, settings, studie),
      ZeilenNr(rowNo),
      AbschnittPos(sectionPos),
      SummeSZ(totalSZ),
      SummeEZ(totalEZ) {
  // Looks up the working place, the section at sectionPos and its sequence text in turn. Any
  // missing link leaves the later pointers null, and Draw then prints only the frame.
  APlatz = Studie ? Studie->GetAktAPlatz() : nullptr;
  Abschnitt = APlatz ? APlatz->GetAblaufabschnitt(sectionPos) : nullptr;
  Ablauftext = Abschnitt ? Studie->GetAblauftext(Abschnitt->GetAANr()) : nullptr;
  // Without the text column the part stays one line high, because Zeilen keeps its default of 1.
  if (!IsSpalte(4)) return;
  // The list font is set before splitting, so the measured lines match what Draw prints with the
  // same font.
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetFont().Name = QStringLiteral("Arial");
  r.GetFont().Style = 0;
  r.GetFont().Height = -30;
  const QString text = Ablauftext ? Ablauftext->GetText() : QString();
  // An empty text still takes one blank line, so the row is at least one line high.
  if (text.isEmpty())
    TextZeilen << QString();
  else
    PrintJob->SplitTextToList(text, TextBreite - 10, TextZeilen);
  Zeilen = std::max<int>(1, static_cast<int>(TextZeilen.size()));
  const QString bem = Abschnitt && Studie->GetBemerkungen()
                          ? Studie->GetBemerkungen()->GetBemerkung(Abschnitt->GetBemerkungNr())
                          : QString();
  // A remark adds its own lines plus one for the dotted line. For example, 2 text lines and a
  // 3-line remark give Zeilen 6 and a height of 270.
  if (!bem.isEmpty()) {
    PrintJob->SplitTextToList(bem, TextBreite - 10, BemerkungZeilen);
    Zeilen += static_cast<int>(BemerkungZeilen.size()) + 1;
  }
}

// a and c come from the untrimmed code, b from the trimmed one. With laenge 2, "AB123XY" gives a
// "AB", b "123" and c "XY". The max with 0 keeps b empty for codes shorter than laenge + 2.
void tALPartAA::SplitCode(const QString& code, int laenge, QString& a, QString& b, QString& c) {
  a = code.left(laenge).trimmed();
  const QString t = code.trimmed();
  b = t.mid(laenge, std::max<qsizetype>(0, t.size() - laenge - 2));
  c = code.right(2).trimmed();
}

QString tALPartAA::Inhalt(int col, bool& zahl) {
  zahl = true;
  // Abschnitt must not be null; Draw calls this only after checking it.
  tAblaufabschnitt& a = *Abschnitt;
  const uint8_t k = AbschnittZAKlasse(APlatz, Abschnitt);
  const bool summe = AbschnittSummenModus(Studie, APlatz, Abschnitt);
  // Time columns take their decimals from the settings, or 2 without settings; columns formatted
  // with a fixed 2 ignore this.
  const int d = Settings ? Settings->Kommastellen : 2;
  const uint16_t n = a.GetAnzahl();
  const long double mittel = a.GetMittelwert();
  // In sum mode the section's EZ is its sum, otherwise its mean; the EZ share (column 10) and
  // column 19 use this choice.
  const long double ez = summe ? static_cast<long double>(a.GetSumme()) : mittel;
  const long double sz = a.GetSollzeit(k);
  const float bzm = a.GetBZM(k);
  auto conv = [this](long double hm) { return ConvertHMValueUnit(Einheit, hm); };
  switch (col) {
    // Columns 3, 4 and 5 are drawn by Draw itself and fall to the default case here.
    case 0: return QString::number(ZeilenNr);
    case 1: return QString::number(a.GetAANr());
    case 2: return QString::number(a.GetBemerkungNr());
    case 6: return QString::number(n);
    case 7: return Fmt(8, 2, a.GetLG(k));
    case 8: return Fmt(8, d, conv(mittel));
    case 9: return Fmt(8, d, conv(a.GetSumme()));
    // A share of the study total; a zero total prints 0 instead of dividing. For example, ez 12 of
    // SummeEZ 48 prints 25.00.
    case 10: return Fmt(8, 2, SummeEZ != 0 ? ez / SummeEZ * 100 : 0);
    // In sum mode the target time is stored as a sum, so the mean divides it by n, and n 0 gives
    // 0. Otherwise the stored mean is multiplied by n to get the sum in column 12.
    case 11: return Fmt(8, d, conv(summe ? (n > 0 ? sz / n : 0) : sz));
    case 12: return Fmt(8, d, conv(summe ? sz : sz * n));
    case 13: return Fmt(8, 2, SummeSZ != 0 ? sz / SummeSZ * 100 : 0);
    case 14: return Auto(8, 3, bzm);
    case 15: return Auto(8, 3, a.GetAK(k));
    // Half the confidence interval is the mean times epsilon percent: a mean of 2.0 with epsilon 5
    // gives 0.1 before unit conversion.
    case 16: return Fmt(8, 2, conv(mittel * a.CalcEpsilon() / 100));
    case 17: return Fmt(8, 2, a.CalcEpsilon());
    case 18: return QString::number(a.GetNStrich());
    // A BZM of zero or below prints 0 instead of dividing.
    case 19: return Fmt(8, d, conv(bzm > 0 ? ez / bzm * a.GetAK(k) : 0));
    case 20: return Fmt(8, d, conv(bzm > 0 ? sz / bzm * a.GetAK(k) : 0));
    case 21: return Fmt(8, d, conv(Studie ? GetTeTrAA(a, k, Studie->GetParameter(), APlatz ? APlatz->GetZAListe() : 0) : 0));
    default: zahl = false; return {};
  }
}

void tALPartAA::Draw() {
  TAAListPart::Draw();
  tMetaFileRecorder& r = *PrintJob->Recorder;
  // The height comes from the line count computed in the constructor.
  const int32_t h = GetHeight();
  r.Rectangle(0, Y, GetTabellenBreite(), Y + h);
  // The frame is drawn first, so a section without place, section or text still shows an empty
  // box.
  if (!APlatz || !Abschnitt || !Ablauftext) return;
  int32_t x = 0;
  for (int col = 0; col < kAAListSpalten; ++col) {
    if (!IsSpalte(col)) continue;
    const int32_t right = x + GetSpaltenBreite(col);
    r.MoveTo(right, Y);
    r.LineTo(right, Y + h);
    // Number, code and time-type cells use only the row's first line; only column 4 runs over
    // several lines.
    const platform::tRect zelle{x, Y, right, Y + kZeile};
    auto links = [&](const platform::tRect& z, const QString& t) {
      r.SetTextAlign(0);
      PrintJob->DrawTextLeft(z, 5, t, false);
    };
    if (col == 3) {
      // Long codes split into a first part 105 wide and a middle 52 wide, otherwise 70 and 70. The
      // code length defaults to 2 without a master-data application.
      const bool lang = StammApp() && StammApp()->GetLongCodes();
      const int l = StammApp() ? StammApp()->GetCodeLaenge() : 2;
      QString a, b, c;
      SplitCode(Ablauftext->GetCode(), l, a, b, c);
      const int32_t w1 = lang ? 105 : 70, w2 = lang ? 52 : 70;
      links({x, Y, x + w1, Y + kZeile}, a);
      links({x + w1, Y, x + w1 + w2, Y + kZeile}, b);
      links({x + w1 + w2, Y, right, Y + kZeile}, c);
    } else if (col == 4) {
      // Text lines come first, then a dotted line that takes one line, then the remark lines,
      // which matches the Zeilen count from the constructor.
      int32_t y = Y;
      for (const QString& t : TextZeilen) {
        links({x, y, right, y + kZeile}, t);
        y += kZeile;
      }
      if (!BemerkungZeilen.isEmpty()) {
        Punktlinie(r, x + 5, right - 5, y + kZeile / 2);
        y += kZeile;
        for (const QString& t : BemerkungZeilen) {
          links({x, y, right, y + kZeile}, t);
          y += kZeile;
        }
      }
    } else if (col == 5) {
      const tZAListe* za = StudyZeitarten();
      // The time-type code is looked up with the place's list and drawn centred; nothing is drawn
      // when there is no time-type list.
      if (za) PrintJob->DrawTextCenter(zelle, za->GetCode(APlatz->GetZAListe(), Abschnitt->GetZeitart(APlatz->GetZAListe())));
    } else {
      bool zahl = false;
      const QString t = Inhalt(col, zahl);
      // Right alignment is set only around the right-aligned draw and reset to 0 afterwards,
      // because the other cells draw with alignment 0.
      r.SetTextAlign(2);
      PrintJob->DrawTextRight(zelle, 5, t);
      r.SetTextAlign(0);
    }
    x = right;
  }
}

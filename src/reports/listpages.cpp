/*
 * Draws the report's list pages: key-marked times, the measuring-point chronology, the additional
 * activities, the change protocol and the time-kind shares with bar and pie chart. Helpers in the
 * anonymous namespace do the shared work. They resolve the study and the choices, format numbers
 * to fixed widths, set the font, and draw the heading with its frame. They also lay out table
 * columns whose texts are clipped to their cells. Each Draw places a row at top = bottom +
 * Abstand, bottom = top + Zeilenhoehe, and subtracts that height from the remaining printable
 * height. The pagination object (DruckInfo) and the page number K decide which entries a page
 * starts with.
 */
#include "reports/listpages.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/lang/languagetexts.h"
#include "base/text/codepage.h"
#include "base/text/numbertexts.h"
#include "base/text/stringroutines.h"
#include "evaluation/auswertungswerte.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/einstkalk.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"
#include "printing/chartgeometry.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "printing/recordercolors.h"
#include "reports/containerpages.h"
#include "reports/druckinfoobj.h"
#include "reports/reportchoices.h"
#include "reports/ubmpcollection.h"
#include "reports/umbruch.h"
#include "reports/zelleneinpassung.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/stoerungstexte.h"
#include "study/studyaccess.h"
#include "study/zaanteil.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

using platform::TA_LEFT;
using platform::TA_RIGHT;

// The given study wins. Without one, the evaluation access's current study is used, and nullptr
// when there is no evaluation access.
tZeitstudie* Aktuell(tZeitstudie* studie) {
  if (studie) return studie;
  return EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr;
}

// A function-local static built once: the default choices are used whenever a page was given no
// choices.
const tReportChoices& Auswahl(const tReportChoices* choices) {
  static const tReportChoices standard;
  return choices ? *choices : standard;
}

// Returns the formatted text instead of filling an out parameter, so it can be used inline in cell
// calls.
QString IntW(int32_t v, int w) {
  QString s;
  IntToStrWidth(v, w, s);
  return s;
}
QString FloatW(int w, int d, long double x) {
  QString s;
  FloatToStrWidth(w, d, s, x);
  return s;
}

// Resets colour to black and style to 0, so a bold/italic style left by an earlier cell does not
// carry over. The height is stored negated.
void SetzeSchrift(tMetaFileRecorder& r, const QString& name, int hoehe) {
  platform::tCanvasFont& f = r.GetFont();
  f.Name = name;
  f.Height = -hoehe;
  f.Color = Qt::black;
  f.Style = 0;
}

// Heading, subheading, page header and the frame from (0, 250) to the client area's corner.
void KopfUndRahmen(tPrintingEx& doc, int32_t pageNo, const QString& caption, const QString& subCaption) {
  doc.Caption = caption;
  doc.SubCaption = subCaption;
  tExtendedPrinter& p = doc.GetPrinter();
  DrawBRELOXHeader(doc, pageNo, p.GetClientWidth());
  tMetaFileRecorder& r = *doc.Recorder;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasPen& pen = r.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 1;
  r.Rectangle(0, 250, p.GetClientWidth(), p.GetClientHeight());
}

// A table column from Left to Right; texts at Right - 1 (right-aligned) or Left + 1, at Top + 1,
// clipped to the cell.
struct tSpalte {
  int Left = 0, Right = 0;
  bool Rechts = false;
};

// Column indices are the order in which columns were added. Erste must come first, because
// Naechste and Bis read the previous column's Right.
class tTabelle {
 public:
  explicit tTabelle(tMetaFileRecorder& r) : r_(r) {}
  // The first column from x1 to x2.
  void Erste(int x1, int x2, bool rechts) { s_.push_back({x1, x2, rechts}); }
  // The next column of width w: separated by 10, w includes the separation.
  void Naechste(int w, bool rechts) {
    // Example: previous Right 100, w 80 gives the column 110..180, so the 10-unit gap is part of
    // w.
    const int rechtsAlt = s_.back().Right;
    s_.push_back({rechtsAlt + 10, rechtsAlt + w, rechts});
  }
  // The next column from previous Right + 10 to x2.
  void Bis(int x2, bool rechts) { s_.push_back({s_.back().Right + 10, x2, rechts}); }
  const tSpalte& operator[](size_t i) const { return s_[i]; }
  size_t size() const { return s_.size(); }
  void Text(size_t i, int top, int bottom, const QString& t) const { Zelle(r_, s_[i], top, bottom, t); }
  // A value: made smaller rather than cut when it is wider than its cell.
  void Wert(size_t i, int top, int bottom, const QString& t) const {
    // The fitting object is a named local, not a temporary, so it lives until after Zelle has
    // drawn the text.
    const tZellenEinpassung passend(r_, t, s_[i].Right - s_[i].Left - 1);
    Zelle(r_, s_[i], top, bottom, t);
  }
  static void Zelle(tMetaFileRecorder& r, const tSpalte& s, int top, int bottom, const QString& t) {
    // Alignment is set for every cell because the recorder's alignment is shared state and the
    // previous cell may have changed it.
    r.SetTextAlign(s.Rechts ? TA_RIGHT : TA_LEFT);
    r.TextRect(tRect{s.Left, top, s.Right, bottom}, s.Rechts ? s.Right - 1 : s.Left + 1, top + 1, t);
  }

 private:
  tMetaFileRecorder& r_;
  std::vector<tSpalte> s_;
};

void Linie(tMetaFileRecorder& r, int x1, int y1, int x2, int y2) {
  r.MoveTo(x1, y1);
  r.LineTo(x2, y2);
}

// The supplement text of a full point; empty for other points.
QString ZusatzText(const tMesspunkt* mp) {
  // Only full points carry a supplement. For any other kind of point the cast gives nullptr and
  // the text is empty.
  const auto* voll = dynamic_cast<const tTaluMesspunkt*>(mp);
  if (!voll || !voll->GetZusatz().GetBem().HasText()) return {};
  return AnsiToUnicode(voll->GetZusatz().GetBem().Bytes());
}

// What a row of a point shows of its sequence text and section.
struct tPunktInfo {
  tAblauftext* Text = nullptr;
  uint8_t Klasse = 0;
  tAblaufabschnitt* Abschnitt = nullptr;
  QString ZACode = QStringLiteral(" ");
};

// Defaults when something is missing: no text, class 0, no section and the code " ". The class
// needs both the sequence text and the time-kind list. The code needs the section found by the
// point's key and a time kind of the work place's group.
tPunktInfo PunktInfo(tZeitstudie& z, tAPlatz& ap, const tMesspunkt& mp) {
  tPunktInfo i;
  const uint8_t gruppe = ap.GetZAListe();
  tZAListe* za = StudyZeitarten();
  i.Text = z.GetAblauftext(mp.GetAANr());
  if (i.Text && za) i.Klasse = za->GetKlasse(gruppe, i.Text->GetZeitart(gruppe));
  tAAKey key;
  mp.GetAAKey(key);
  i.Abschnitt = ap.FindAblaufabschnitt(key);
  if (i.Abschnitt && za)
    if (const tZA* art = za->GetZA(gruppe, i.Abschnitt->GetZeitart(gruppe))) i.ZACode = art->GetCode();
  return i;
}

// The two head rows above the first data row and the rule below them.
struct tKopfZeilen {
  int Top1, Bottom1, Top2, Bottom2;
};
// Example: Oben 500, Zeilenhoehe 40, Abstand 10 give rd 50, row 1 at 400..440 and row 2 at
// 450..490. The rule then sits at 495 and the first data row at 510..550.
tKopfZeilen KopfZeilen(const tDruckInfoObj& d) {
  const int rd = d.Zeilenhoehe + d.Abstand;
  tKopfZeilen k;
  k.Top1 = d.Oben - 2 * rd;
  k.Bottom1 = k.Top1 + d.Zeilenhoehe;
  k.Top2 = k.Bottom1 + d.Abstand;
  k.Bottom2 = k.Top2 + d.Zeilenhoehe;
  return k;
}

void KopfRegel(tPrintingEx& doc, int y) {
  Linie(*doc.Recorder, 0, y, doc.GetPrinter().GetClientWidth(), y);
}

}  // namespace

template <class Info>
tListenSeite<Info>::tListenSeite(tPrintingEx* owner, Info* info, int32_t k, int32_t pageNo,
                                 const tReportChoices* choices, tZeitstudie* studie)
    : tPrintingPage(owner, pageNo, 0), DruckInfo(info), K(k), Choices(choices), Studie(Aktuell(studie)) {}

// The constructor is defined here, so each pagination type that is used needs an explicit
// instantiation.
template class tListenSeite<tDruckInfoObj>;
template class tListenSeite<tMPDruckInfoObj>;
template class tListenSeite<tZZDruckInfoObj>;
template class tListenSeite<tAendDruckInfoObj>;

// ------------------------------------------------------------------ key-marked times

TPageMPKen::TPageMPKen(tPrintingEx* owner, tDruckInfoObj* info, int32_t k, int32_t pageNo,
                       const tReportChoices* choices, tZeitstudie* studie)
    : tListenSeite(owner, info, k, pageNo, choices, studie) {}

// A point counts when it has a nonzero key mark and its interruption mark is 0 or 1.
bool TPageMPKen::IstKenPunkt(const tMesspunkt& mp) { return mp.GetKennung() != 0 && mp.GetUBKennung() < 2; }

// Positions run 1..Count, matching GetMesspunkt's 1-based indexing. Gaps where a point is missing
// are skipped.
std::vector<int> TPageMPKen::KenPunkte(tZeitstudie* studie) {
  std::vector<int> r;
  tAPlatz* ap = studie ? studie->GetAktAPlatz() : nullptr;
  tMPListe* liste = ap ? ap->GetMPListe() : nullptr;
  if (!liste) return r;
  for (int i = 1; i <= liste->Count(); ++i)
    if (const tMesspunkt* mp = liste->GetMesspunkt(i); mp && IstKenPunkt(*mp)) r.push_back(i);
  return r;
}

// Page K takes the slice starting at (K - 1) * rows-per-page. Example: 20 rows, K 3, 45 points:
// entries 40..44, five positions. Empty when K < 1, rows <= 0 or the slice starts past the end.
// The multiplication is done in 64 bits.
std::vector<int> TPageMPKen::Eintraege() {
  const std::vector<int> alle = KenPunkte(Studie);
  const int zeilen = DruckInfo ? DruckInfo->GetZeilenProSeite() : 0;
  if (zeilen <= 0 || K < 1) return {};
  const int64_t erste = static_cast<int64_t>(K - 1) * zeilen;
  if (erste >= static_cast<int64_t>(alle.size())) return {};
  const auto von = alle.begin() + static_cast<std::ptrdiff_t>(erste);
  return std::vector<int>(von, von + std::min<std::ptrdiff_t>(zeilen, alle.end() - von));
}

// Nothing, not even the heading, is drawn without a work place or pagination object. The head rows
// are drawn only together with the first row that has a point.
void TPageMPKen::Draw() {
  tPrintingEx& doc = *Owner;
  tAPlatz* ap = Studie ? Studie->GetAktAPlatz() : nullptr;
  if (!ap || !DruckInfo) return;
  KopfUndRahmen(doc, PageNo, GetLanguageText(1671), WorkPlaceSubCaption(Studie));
  tMPListe* liste = ap->GetMPListe();
  if (!liste) return;
  tMetaFileRecorder& r = *doc.Recorder;
  SetzeSchrift(r, QStringLiteral("Arial"), 35);
  const tDruckInfoObj& d = *DruckInfo;
  const int S = d.Rand, R = d.Zeilenhoehe, D = d.Abstand;
  const int pw = d.GetDruckbreite();
  tTabelle t(r);
  t.Erste(S, S + 70, true);
  t.Naechste(80, true);
  t.Naechste(60, false);
  t.Naechste(70, true);
  t.Naechste(110, true);
  t.Naechste(170, false);
  // Leaves a 400-unit band at the right for the last (fault text) column.
  t.Bis(pw - S - 400, false);
  t.Bis(pw, false);
  const std::vector<int> punkte = Eintraege();
  int rest = d.GetDruckhoehe();
  int bottom = d.Oben;
  bool erste = true;
  for (int pos : punkte) {
    // Stops once less than one row height plus spacing remains. Rows whose point is missing use no
    // height.
    if (rest < R + D) break;
    const tMesspunkt* mp = liste->GetMesspunkt(pos);
    if (!mp) continue;
    if (erste) {
      const tKopfZeilen k = KopfZeilen(d);
      const QString kopf1[8] = {GetLanguageText(908), GetLanguageText(1705), GetLanguageText(912),
                                GetLanguageText(1707), GetLanguageText(1710), GetLanguageText(909),
                                GetLanguageText(914), GetLanguageText(1778)};
      for (size_t i = 0; i < 8; ++i) t.Text(i, k.Top1, k.Bottom1, kopf1[i]);
      // The second head row only carries units under the share and time columns.
      t.Text(3, k.Top2, k.Bottom2, QStringLiteral("[%]"));
      t.Text(4, k.Top2, k.Bottom2, GetLanguageText(1719));
      KopfRegel(doc, k.Bottom2 + 5);
      erste = false;
    }
    const tPunktInfo info = PunktInfo(*Studie, *ap, *mp);
    const int top = bottom + D;
    bottom = top + R;
    t.Wert(0, top, bottom, IntW(pos, 5));
    t.Wert(1, top, bottom, IntW(mp->GetAANr(), 5));
    t.Wert(2, top, bottom, info.ZACode);
    // Column 3 shows the chain LG value for the text's time-kind class, without decimals.
    t.Wert(3, top, bottom, FloatW(3, 0, liste->GetLGKette(pos, info.Klasse)));
    t.Wert(4, top, bottom, IntW(liste->GetEZKette(pos), 7));
    t.Text(5, top, bottom, info.Text ? info.Text->GetCode() : QString());
    t.Text(6, top, bottom, info.Text ? info.Text->GetText() : QString());
    tStoerungsTexte* stoerung = StoerungsTexte();
    // The fault text is looked up by the point's key mark; empty when there are no fault texts.
    t.Text(7, top, bottom, stoerung ? stoerung->GetText(mp->GetKennung()) : QString());
    rest -= R + D;
  }
}

// ------------------------------------------------------------------ chronology

TPageMPChrono::TPageMPChrono(tPrintingEx* owner, tMPDruckInfoObj* info, int32_t k, int32_t pageNo,
                             const tReportChoices* choices, tZeitstudie* studie)
    : tListenSeite(owner, info, k, pageNo, choices, studie) {}

// Unlike the key-marked page, the heading and frame are drawn even when there is no work place or
// measuring-point list.
void TPageMPChrono::Draw() {
  tPrintingEx& doc = *Owner;
  tAPlatz* ap = Studie ? Studie->GetAktAPlatz() : nullptr;
  KopfUndRahmen(doc, PageNo, GetLanguageText(1779), WorkPlaceSubCaption(Studie));
  if (!ap || !DruckInfo || !ap->GetMPListe()) return;
  tMPDruckInfoObj& d = *DruckInfo;
  tMPListe* mpListe = ap->GetMPListe();
  tUbMpCollection& liste = d.GetListe();
  tMetaFileRecorder& r = *doc.Recorder;
  d.SetFont();
  const bool mitUB = d.MitUnterbrechungen;
  const bool mitNr = d.MitLaufenderNr;
  const bool mitBem = d.MitBemerkungen;
  const int S = d.Rand, R = d.Zeilenhoehe, D = d.Abstand;
  const int pw = d.GetDruckbreite();
  // W is the wrapping width for sequence texts and supplements: the print width minus the
  // pagination object's column width.
  const int W = pw - d.GetSpaltenBreite();

  // Columns; the optional ones only with their choice.
  enum Sp { cNr, cAA, cLfd, cBem, cUB, cZA, cZeit, cLG, cDauer, cNZ, cAK, cBZM, cKen, cCode, cText, cAnzahl };
  // Columns left out by a choice keep index -1. The text and wert lambdas below skip those, so the
  // drawing code can address every column by name.
  int idx[cAnzahl];
  std::fill(std::begin(idx), std::end(idx), -1);
  tTabelle t(r);
  int n = 0;
  auto spalte = [&](Sp s, int w, bool rechts) {
    if (n == 0) t.Erste(S, S + w, rechts);
    else t.Naechste(w, rechts);
    idx[s] = n++;
  };
  spalte(cNr, 70, true);
  spalte(cAA, 80, true);
  if (mitNr) spalte(cLfd, 80, true);
  spalte(cBem, 60, true);
  if (mitUB) spalte(cUB, 55, false);
  spalte(cZA, 60, false);
  spalte(cZeit, 110, true);
  spalte(cLG, 70, true);
  spalte(cDauer, 110, true);
  spalte(cNZ, 130, true);
  spalte(cAK, 110, true);
  spalte(cBZM, 130, true);
  spalte(cKen, 60, true);
  spalte(cCode, 170, false);
  // The text column takes the rest of the width up to pw. It is added with Bis, outside the spalte
  // lambda, so its index is set by hand.
  t.Bis(pw, false);
  idx[cText] = n++;
  auto text = [&](Sp s, int top, int bottom, const QString& v) {
    if (idx[s] >= 0) t.Text(static_cast<size_t>(idx[s]), top, bottom, v);
  };
  auto wert = [&](Sp s, int top, int bottom, const QString& v) {
    if (idx[s] >= 0) t.Wert(static_cast<size_t>(idx[s]), top, bottom, v);
  };

  // Running numbers within the section, counted in list order up to this page.
  const int anzahl = liste.Count();
  // Last item of this page: one before the next page's start. On the last page the next start is
  // not greater than this one, so all items up to the end are used. Example: start 21, next 41, 50
  // items give 21..40.
  const int start = d.GetStartIndex(K);
  const int naechste = d.GetStartIndex(K + 1);
  const int ende = std::min(anzahl, naechste > start ? naechste - 1 : anzahl);
  std::vector<int32_t> lfd;
  if (mitNr) {
    std::unordered_map<uint16_t, int32_t> zaehler;
    lfd.resize(static_cast<size_t>(anzahl) + 1);
    // Counting runs from item 1, not from this page's start, so the numbers continue across pages.
    // Example: sequence number 5 at items 1, 3 and 4 gives 1, 2 and 3.
    for (int i = 1; i <= ende; ++i) lfd[static_cast<size_t>(i)] = ++zaehler[liste.GetItem(i)->AANr];
  }

  int rest = d.GetDruckhoehe();
  int bottom = d.Oben;
  bool erste = true;
  for (int j = start; j <= ende && rest >= R + D; ++j) {
    const tDumUbMpObj* item = liste.GetItem(j);
    const tMesspunkt* mp = item ? mpListe->GetMesspunkt(item->MPPos) : nullptr;
    if (!mp) continue;
    const tPunktInfo info = PunktInfo(*Studie, *ap, *mp);
    const QStringList zeilen = UmbruchZeilen(Studie->GetAblauftextText(item->AANr), W, &doc);
    const QString zusatz = ZusatzText(mp);
    std::unique_ptr<QStringList> bem = mitBem && !zusatz.isEmpty() ? UmbrechenText(zusatz, W, &doc) : nullptr;
    const int lt = std::max<int>(1, static_cast<int>(zeilen.size()));
    const int lr = bem ? static_cast<int>(bem->size()) : 0;
    // Height the entry needs: its sequence text lines (at least one) plus its supplement lines,
    // each one row with spacing.
    int platz = (lt + lr) * (R + D);
    if (platz > rest) {
      // An entry that does not fit starts the next page; one taller than a whole page is
      // printed cut on a page of its own.
      if (j != start) break;
      // Only the page's first entry gets here. It takes all remaining height, and the line loop
      // below stops at that many rows.
      platz = rest;
    }
    // The head rows wait for the first entry with a point, so a page whose items all lack points
    // stays without them.
    if (erste) {
      const tKopfZeilen k = KopfZeilen(d);
      auto kopf = [&](Sp s, const QString& a, const QString& b) {
        text(s, k.Top1, k.Bottom1, a);
        if (!b.isEmpty()) text(s, k.Top2, k.Bottom2, b);
      };
      kopf(cNr, GetLanguageText(908), QString());
      kopf(cAA, QStringLiteral("AA-"), QStringLiteral("Nr"));
      kopf(cLfd, QStringLiteral("lfd."), QStringLiteral("Nr"));
      kopf(cBem, GetLanguageText(1780), QString());
      kopf(cUB, GetLanguageText(1756), QString());
      kopf(cZA, GetLanguageText(912), QString());
      kopf(cZeit, GetLanguageText(1717), GetLanguageText(1719));
      kopf(cLG, GetLanguageText(1707), QStringLiteral("[%]"));
      kopf(cDauer, GetLanguageText(1710), GetLanguageText(1719));
      kopf(cNZ, GetLanguageText(1713), GetLanguageText(1719));
      kopf(cAK, GetLanguageText(1711), QString());
      kopf(cBZM, GetLanguageText(1708), QString());
      kopf(cKen, GetLanguageText(1781), QString());
      kopf(cCode, GetLanguageText(909), QString());
      kopf(cText, GetLanguageText(914), mitBem ? GetLanguageText(1728) : QString());
      KopfRegel(doc, k.Bottom2 + 5);
      erste = false;
    }
    int top = bottom + D;
    bottom = top + R;
    wert(cNr, top, bottom, IntW(j, 5));
    wert(cAA, top, bottom, IntW(mp->GetAANr(), 5));
    if (mitNr) wert(cLfd, top, bottom, IntW(lfd[static_cast<size_t>(j)], 5));
    wert(cBem, top, bottom, IntW(mp->GetBemerkungNr(), 2));
    if (mitUB) {
      const uint8_t ub = mp->GetUBKennung();
      // Interruption marks 1..3 take language texts 1757..1759; any other value shows "--".
      text(cUB, top, bottom, ub >= 1 && ub <= 3 ? GetLanguageText(1756 + ub) : QStringLiteral("--"));
    }
    wert(cZA, top, bottom, info.ZACode);
    wert(cZeit, top, bottom, IntW(item->Zeit, 7));
    long double lg;
    QString lgText;
    // With interruptions the point's own effective LG is printed as an integer; without them, the
    // chain value of the list is printed.
    if (mitUB) {
      lg = mp->GetEffektivLG(info.Klasse);
      lgText = IntW(static_cast<int32_t>(lg), 3);
    } else {
      lg = mpListe->GetLGKette(item->MPPos, info.Klasse);
      lgText = FloatW(3, 0, lg);
    }
    // The bold/italic style marks a point whose LG is flagged as set. It is reset right after, so
    // it applies only to this cell.
    if (mp->IsLGGesetzt()) r.GetFont().Style = platform::fsBold | platform::fsItalic;
    wert(cLG, top, bottom, lgText);
    r.GetFont().Style = 0;
    wert(cDauer, top, bottom, IntW(item->Dauer, 7));
    // Normal time = LG percent of the duration. Example: LG 110, duration 200 gives 220.00.
    wert(cNZ, top, bottom, FloatW(7, 2, lg * item->Dauer / 100));
    tAblaufabschnitt* aa = info.Abschnitt;
    // A section with a fixed AK (or BZM) prints the section's value at index 4; otherwise the
    // point's own value is used. Without a section both print 1.00.
    const long double ak = aa ? (aa->IsAKFest() ? aa->GetAK(4) : mp->GetAK()) : 1.0L;
    const long double bzm = aa ? (aa->IsBZMFest() ? aa->GetBZM(4) : mp->GetBZM()) : 1.0L;
    wert(cAK, top, bottom, FloatW(7, 2, ak));
    wert(cBZM, top, bottom, FloatW(7, 2, bzm));
    wert(cKen, top, bottom, mp->GetKennung() != 0 ? IntW(mp->GetKennung(), 2) : QStringLiteral("  "));
    text(cCode, top, bottom, info.Text ? info.Text->GetCode() : QString());
    // The sequence text's lines, then the supplement's, each further one in a row of its own.
    const int maxZeilen = platz / (R + D);
    int geschrieben = 0;
    auto zeile = [&](const QString& v) {
      if (geschrieben >= maxZeilen) return;
      if (geschrieben > 0) {
        top = bottom + D;
        bottom = top + R;
      }
      text(cText, top, bottom, v);
      ++geschrieben;
    };
    if (zeilen.isEmpty()) zeile(QString());
    for (const QString& z : zeilen) zeile(z);
    if (bem)
      for (const QString& z : *bem) zeile(z);
    // The whole computed height is subtracted, even for a cut entry, so nothing follows it on this
    // page.
    rest -= platz;
  }
}

// ------------------------------------------------------------------ additional activities

TPageZusZeiten::TPageZusZeiten(tPrintingEx* owner, tZZDruckInfoObj* info, int32_t k, int32_t pageNo,
                               const tReportChoices* choices, tZeitstudie* studie)
    : tListenSeite(owner, info, k, pageNo, choices, studie) {}

void TPageZusZeiten::Draw() {
  tPrintingEx& doc = *Owner;
  // The heading is drawn before the checks, so an empty study still gets a framed page. It returns
  // with no rows when both lists are empty.
  KopfUndRahmen(doc, PageNo, GetLanguageText(1670), QString());
  if (!Studie || !DruckInfo) return;
  // Index 0 holds list 1 and index 1 holds list 2; the loop below addresses them as listen[liste -
  // 1].
  tZusZeitenListe* listen[2] = {&Studie->GetZusZeitenTrg(), &Studie->GetZusZeitenTg()};
  const int n1 = listen[0]->Count();
  const int n2 = listen[1]->Count();
  if (n1 + n2 == 0) return;
  tMetaFileRecorder& r = *doc.Recorder;
  SetzeSchrift(r, QStringLiteral("Arial"), 30);
  const tZZDruckInfoObj& d = *DruckInfo;
  const int S = d.Rand, R = d.Zeilenhoehe, D = d.Abstand;
  const int cw = doc.GetPrinter().GetClientWidth();
  tTabelle t(r);
  t.Erste(S, S + 80, true);
  t.Naechste(810, false);
  t.Bis(cw - 2 * S - 180, false);
  t.Naechste(190, true);
  int bottom = d.Oben;

  // Two rows: an underlined 200-wide caption starting directly at bottom, then the column headings
  // with a rule across the client width.
  auto kopfBlock = [&](int textNr) {
    int top = bottom;
    bottom = top + R;
    tTabelle::Zelle(r, tSpalte{S, S + 200, false}, top, bottom, GetLanguageText(textNr));
    Linie(r, S, bottom, S + 200, bottom);
    top = bottom + D;
    bottom = top + R;
    t.Text(0, top, bottom, GetLanguageText(908));
    t.Text(1, top, bottom, GetLanguageText(914));
    t.Text(2, top, bottom, GetLanguageText(1782));
    t.Text(3, top, bottom, GetLanguageText(1783));
    Linie(r, 0, bottom + 5, cw, bottom + 5);
  };
  // The row is placed even when the entry is missing, so the rows drawn match the rows the
  // pagination counts.
  auto eintrag = [&](int pos, const tZusZeiten* z) {
    const int top = bottom + D;
    bottom = top + R;
    if (!z) return;
    t.Wert(0, top, bottom, IntW(pos, 5));
    t.Text(1, top, bottom, z->GetText1());
    t.Text(2, top, bottom, z->GetText2());
    t.Wert(3, top, bottom, FloatW(8, 2, z->GetZeit()));
  };
  // The sum cell reaches 150 units left of the last column, right-aligned, with a line under it.
  auto summe = [&](const tZusZeitenListe& l) {
    const int top = bottom + D;
    bottom = top + R;
    const tSpalte s{t[3].Left - 150, t[3].Right, true};
    tTabelle::Zelle(r, s, top, bottom, GetLanguageText(1784) + QStringLiteral(" ") + FloatW(10, 2, l.GetSumme()));
    Linie(r, s.Left, bottom, s.Right, bottom);
  };

  // The same rows the pagination counts: a caption block (2 rows) before a list's first entry
  // on the page, a row per entry, a list's sum row on the page of its last entry (the sum of
  // the whole list); the second list only while 3 rows remain.
  const tZZDruckInfoObj::tStart start = DruckInfo->GetStart(K);
  // At least 5 rows per page are assumed, whatever the pagination object says.
  int rest = std::max(d.GetZeilenProSeite(), 5);
  int liste = start.Liste;
  int nr = start.Eintrag;
  while (liste <= 2) {
    const int n = liste == 1 ? n1 : n2;
    // A list needs at least this many rows to start or continue on a page: 1 for the first list, 3
    // for the second.
    const int mindest = liste == 1 ? 1 : 3;
    if (n == 0 || nr > n) {
      ++liste;
      nr = 1;
      continue;
    }
    // There must be room for the caption block plus the list's minimum.
    if (rest < mindest + 2) break;
    kopfBlock(liste == 1 ? 1785 : 1786);
    rest -= 2;
    while (nr <= n) {
      const bool letzter = nr == n;
      // The last entry also needs room for its sum row. Example, second list: rest 3 at the last
      // entry draws entry and sum, leaving 1; rest 2 stops the page.
      if (rest < mindest || (letzter && rest < 2)) break;
      eintrag(nr, listen[liste - 1]->GetZusZeit(nr));
      --rest;
      if (letzter) {
        summe(*listen[liste - 1]);
        --rest;
      }
      ++nr;
    }
    // An unfinished list means the page is full. The next page starts from the pagination object's
    // start for it.
    if (nr <= n) break;
    ++liste;
    nr = 1;
  }
}

// ------------------------------------------------------------------ change protocol

TPageAendProto::TPageAendProto(tPrintingEx* owner, tAendDruckInfoObj* info, int32_t k, int32_t pageNo,
                               const tReportChoices* choices, tZeitstudie* studie)
    : tListenSeite(owner, info, k, pageNo, choices, studie) {}

void TPageAendProto::Draw() {
  tPrintingEx& doc = *Owner;
  tAPlatz* ap = Studie ? Studie->GetAktAPlatz() : nullptr;
  KopfUndRahmen(doc, PageNo, GetLanguageText(1787), WorkPlaceSubCaption(Studie));
  if (!ap || !DruckInfo) return;
  // The protocol list is owned here and released when Draw returns.
  const std::unique_ptr<tAPProtokollListe> liste = ap->CreateProtokollListe();
  ZeichneListe(*liste);
}

void TPageAendProto::ZeichneListe(const tAPProtokollListe& liste) {
  tPrintingEx& doc = *Owner;
  tMetaFileRecorder& r = *doc.Recorder;
  SetzeSchrift(r, QStringLiteral("Courier New"), 35);
  const tAendDruckInfoObj& d = *DruckInfo;
  const int S = d.Rand, R = d.Zeilenhoehe, D = d.Abstand;
  const int cw = doc.GetPrinter().GetClientWidth();
  const tSpalte spalte{S, cw - S, false};
  // The single heading row sits one row plus spacing above Oben, with a rule 5 units below it.
  int top = d.Oben - R - D;
  int bottom = top + R;
  tTabelle::Zelle(r, spalte, top, bottom, GetLanguageText(1788));
  Linie(r, 0, bottom + 5, cw, bottom + 5);
  bottom = d.Oben;
  int rest = d.GetDruckhoehe();
  // Positions are 1-based, while GetEintrag takes 0-based indices, hence pos - 1. Missing entries
  // use no row.
  for (int pos = DruckInfo->GetStartIndex(K); pos <= liste.Count() && rest >= R + D; ++pos) {
    const tProtokollItemBase* e = liste.GetEintrag(pos - 1);
    if (!e) continue;
    top = bottom + D;
    bottom = top + R;
    // The number and the protocol line are joined and cut to 255 characters.
    tTabelle::Zelle(r, spalte, top, bottom, (IntW(pos, 5) + QStringLiteral("  ") + e->GetZeile()).left(255));
    rest -= R + D;
  }
}

// ------------------------------------------------------------------ time-kind shares

TPageZAAnteil::TPageZAAnteil(tPrintingEx* owner, tDruckInfoObj* info, int32_t pageNo,
                             const tReportChoices* choices, tZeitstudie* studie)
    : tListenSeite(owner, info, 1, pageNo, choices, studie) {}

// Example: shares 50, 30, 19.6 give angles 180, 108, 71 and ends 180, 288, 359; the last end is
// then set to 360. A share that rounds to 0 gives -1 and leaves the running end unchanged. Ends
// never exceed 360.
std::vector<int> TPageZAAnteil::EndWinkel(const std::vector<double>& anteile) {
  std::vector<int> r;
  int e0 = 0;
  for (size_t h = 0; h < anteile.size(); ++h) {
    const int winkel = static_cast<int>(std::lround(anteile[h] * 360 / 100));
    if (winkel <= 0) {
      r.push_back(-1);
      continue;
    }
    int e1 = std::min(e0 + winkel, 360);
    if (h + 1 == anteile.size() && e1 < 360) e1 = 360;
    r.push_back(e1);
    e0 = e1;
  }
  return r;
}

void TPageZAAnteil::Draw() {
  tPrintingEx& doc = *Owner;
  const tReportChoices& c = Auswahl(Choices);
  tAPlatz* ap = Studie ? Studie->GetAktAPlatz() : nullptr;
  // The caption text depends on whether normal times are chosen.
  KopfUndRahmen(doc, PageNo, GetLanguageText(c.MitNZ() ? 1789 : 1790), WorkPlaceSubCaption(Studie));
  if (!ap || !DruckInfo) return;
  tMetaFileRecorder& r = *doc.Recorder;
  SetzeSchrift(r, QStringLiteral("Arial"), 30);
  const uint8_t gruppe = ap->GetZAListe();
  SumZAZeiten(ap, false, StudyEinstKalk().ARZAGraf);
  tZaAnteilCollection anteile(gruppe, c.MitNZ());
  // Balkenfeld is clamped to the uint16_t range. The second value is KreissegFeld percent of the
  // collection's sum, e.g. 5 and 2000 give 100.
  anteile.BuildAnteile(gruppe, static_cast<uint16_t>(std::clamp(c.Balkenfeld, 0, 65535)),
                       c.KreissegFeld / 100.0 * anteile.Summe);
  const int anzahl = anteile.GetCount(gruppe);
  if (anzahl <= 0) return;
  const bool farbig = PrinterHasColors(doc.GetPrinter().GetNumColors());
  const tDruckInfoObj& d = *DruckInfo;
  const int S = d.Rand, R = d.Zeilenhoehe, D = d.Abstand, T = d.Oben;
  const int cw = doc.GetPrinter().GetClientWidth();
  const int ch = doc.GetPrinter().GetClientHeight();
  const int pw = d.GetDruckbreite();
  // Bars get the print width minus the margin and a 900-unit table band. Example: pw 2000, S 50
  // give G 1050, with bars running from 900 to 1950.
  const int G = pw - S - 900;
  const int balkenX = pw - S - G;
  const double gesamt = anteile.Summe;
  auto anteil = [&](int h) {
    const tZA* za = anteile.GetZA(gruppe, h);
    const double summe = za ? za->Summe : 0;
    // Share in percent of the total. With a total of 0 there is no division, and the sum times 100
    // is returned.
    return gesamt > 0 ? summe * 100 / gesamt : summe * 100;
  };
  auto hatchPinsel = [&](int h) {
    platform::tCanvasBrush& b = r.GetBrush();
    b.Color = Qt::black;
    // Hatch style 0 means a solid brush, 1..7 map directly to brush styles, and anything else
    // gives a clear brush.
    const uint8_t stil = HatchStyleForIndex(h);
    b.Style = stil == 0 ? platform::tBrushStyle::Solid
                        : (stil <= 7 ? static_cast<platform::tBrushStyle>(stil) : platform::tBrushStyle::Clear);
    // A white background so the gaps of the hatch stay white.
    r.SetBkColor(Qt::white);
  };
  auto pinselZurueck = [&] {
    r.GetBrush().Color = Qt::white;
    r.GetBrush().Style = platform::tBrushStyle::Clear;
  };

  tTabelle t(r);
  t.Erste(S, S + 80, true);
  t.Naechste(90, false);
  t.Naechste(410, false);
  t.Naechste(170, true);
  t.Naechste(130, true);
  // Head row and rule.
  t.Text(0, T - 45, T - 5, GetLanguageText(908));
  t.Text(1, T - 45, T - 5, GetLanguageText(1791));
  t.Text(2, T - 45, T - 5, GetLanguageText(914));
  t.Text(3, T - 45, T - 5, GetLanguageText(1793));
  t.Text(4, T - 45, T - 5, QStringLiteral("(%)"));
  // Scale labels: "50%" right-aligned at the bar area's middle, "100%" at its right end.
  tTabelle::Zelle(r, tSpalte{balkenX, pw - S - G / 2, true}, T - 45, T - 5, QStringLiteral("50%"));
  tTabelle::Zelle(r, tSpalte{balkenX, pw - S, true}, T - 45, T - 5, QStringLiteral("100%"));
  Linie(r, 0, T, cw, T);

  // The table and bars use only the upper half of the printable height; the pie takes the lower
  // half.
  int rest = d.GetDruckhoehe() / 2;
  int bottom = T;
  int letzteZeile = -1;
  // Rows 1..anzahl are time kinds. Row anzahl + 1 is the total row, drawn only if there is room.
  for (int h = 1; h <= anzahl + 1 && rest >= R + D; ++h) {
    const int top = bottom + D;
    bottom = top + R;
    rest -= R + D;
    if (h == anzahl + 1) {
      t.Text(0, top, bottom, QStringLiteral(" "));
      t.Text(1, top, bottom, QStringLiteral(" "));
      t.Text(2, top, bottom, GetLanguageText(1792));
      t.Wert(3, top, bottom, FloatW(8, 0, gesamt));
      t.Wert(4, top, bottom, FloatW(8, 2, 100));
      break;
    }
    const tZA* za = anteile.GetZA(gruppe, h);
    // A missing time kind still used its row's height, so it leaves a blank row.
    if (!za) continue;
    const double a = anteil(h);
    t.Wert(0, top, bottom, IntW(h, 5));
    t.Wert(1, top, bottom, TrimStr(anteile.GetCode(gruppe, h)));
    t.Wert(2, top, bottom, anteile.GetName(gruppe, h));
    t.Wert(3, top, bottom, FloatW(8, 0, za->Summe));
    t.Wert(4, top, bottom, FloatW(8, 2, a));
    // Bar length is the share of G. Example: 25% of G 1000 gives 250.
    const tRect balken{balkenX, top, balkenX + static_cast<int>(std::lround(a / 100 * G)), bottom};
    if (farbig) {
      DrawIndexRectangle(&r, balken, h, false);
    } else {
      hatchPinsel(h);
      r.RectangleRect(balken);
    }
    pinselZurueck();
    letzteZeile = bottom;
  }
  // The bar frame, the closing lines and the dotted 50% line are drawn only when at least one bar
  // row was drawn.
  if (letzteZeile >= 0) {
    r.GetPen().Color = Qt::black;
    r.Rectangle(balkenX, T + D, pw - S, letzteZeile);
    Linie(r, S, letzteZeile, balkenX, letzteZeile);
    Linie(r, 0, letzteZeile + R + D, cw, letzteZeile + R + D);
    // The dotted style is reset to solid right after, so later lines are not dotted.
    r.GetPen().Style = platform::tPenStyle::Dot;
    Linie(r, pw - S - G / 2, T + D, pw - S - G / 2, letzteZeile);
    r.GetPen().Style = platform::tPenStyle::Solid;
  }

  // The pie chart in the lower half.
  const int P = d.GetDruckhoehe() / 2 - 200;
  const int cx = static_cast<int>(std::lround(cw / 2.0));
  const int cy = ch - d.GetDruckhoehe() / 4;
  const int halb = static_cast<int>(std::lround(P / 2.0));
  const tRect quadrat{cx - halb, cy - halb, cx + halb, cy + halb};
  std::vector<double> werte;
  for (int h = 1; h <= anzahl; ++h) werte.push_back(anteil(h));
  const std::vector<int> enden = EndWinkel(werte);
  // The first segment starts at the point for angle 0.
  int x0 = 0, y0 = 0;
  PieSegmentEndPoint(quadrat, 0, x0, y0);
  int e0 = 0;
  for (int h = 1; h <= anzahl; ++h) {
    if (!anteile.GetZA(gruppe, h)) continue;
    const int e1 = enden[static_cast<size_t>(h - 1)];
    // A share with no segment draws neither label nor slice. The next slice starts where the last
    // drawn one ended.
    if (e1 < 0) continue;
    int lx = 0, ly = 0;
    uint16_t ausrichtung = 0;
    PieLabelPosition(quadrat, e0, e1, lx, ly, ausrichtung);
    // A solid white brush puts the label on a white box.
    r.GetBrush().Color = Qt::white;
    r.GetBrush().Style = platform::tBrushStyle::Solid;
    r.SetTextAlign(ausrichtung);
    r.TextOut(lx, ly, QStringLiteral("(") + QString::number(h) + QStringLiteral(") ") + FloatW(6, 2, werte[static_cast<size_t>(h - 1)]) +
                          QStringLiteral(" %"));
    int x1 = 0, y1 = 0;
    PieSegmentEndPoint(quadrat, e1, x1, y1);
    if (farbig) {
      DrawIndexPie(&r, quadrat.Left, quadrat.Top, quadrat.Right, quadrat.Bottom, x0, y0, x1, y1, h, false);
    } else {
      hatchPinsel(h);
      r.Pie(quadrat.Left, quadrat.Top, quadrat.Right, quadrat.Bottom, x0, y0, x1, y1);
    }
    pinselZurueck();
    // The next segment starts at this one's end point and angle.
    x0 = x1;
    y0 = y1;
    e0 = e1;
  }
}

/*
 * Works out how the time-study printouts fall onto pages. The base object turns the printer's
 * client size, margins and row height into rows per page, and turns a plain row count into a page
 * count. Setters that change this geometry call Invalidate so that cached breaks are dropped. The
 * point-list object measures each point's sequence text and supplement remark, wrapped to the text
 * column, breaks pages greedily and caches the 1-based start entries; the change-log and
 * supplement-time objects recompute their starts on every call. Start lookups take 1-based page
 * numbers, and numbers below 1 give the first page.
 */
#include "reports/druckinfoobj.h"

#include <algorithm>
#include <unordered_map>

#include "base/fields/beschreibung.h"
#include "base/text/codepage.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/zusatzdaten.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "reports/umbruch.h"
#include "study/aplatz.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"

namespace {

// The supplement text of a full point; empty for other points.
QString ZusatzText(const tMesspunkt* mp) {
  // Only full points carry a supplement; the stored bytes are converted from the ANSI code page.
  const auto* voll = dynamic_cast<const tTaluMesspunkt*>(mp);
  if (!voll || !voll->GetZusatz().GetBem().HasText()) return {};
  return AnsiToUnicode(voll->GetZusatz().GetBem().Bytes());
}
}  // namespace

// ------------------------------------------------------------------ tDruckInfoObj

tDruckInfoObj::tDruckInfoObj(tPrinting* owner, tZeitstudie* studie)
    : Owner(owner),
      Studie(studie ? studie : (EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr)) {}

// Margins change the print width and height, so cached page breaks are dropped.
void tDruckInfoObj::SetRaender(int32_t s, int32_t t) {
  Rand = s;
  Oben = t;
  Invalidate();
}

void tDruckInfoObj::SetZeilenhoehe(int32_t r, int32_t d) {
  Zeilenhoehe = r;
  Abstand = d;
  Invalidate();
}

// Unlike the two setters above, this one leaves cached page breaks in place.
void tDruckInfoObj::SetUeberschrift(int32_t hoehe, int32_t abstand) {
  UeberschriftHoehe = hoehe;
  UeberschriftAbstand = abstand;
}

int32_t tDruckInfoObj::GetDruckbreite() const { return Owner->GetPrinter().GetClientWidth() - 2 * Rand; }
int32_t tDruckInfoObj::GetDruckhoehe() const { return Owner->GetPrinter().GetClientHeight() - Oben; }

// Example: client height 2800 and top 300 leave 2500; with row height 40 and spacing 10 that gives
// 50 rows. A non-positive row pitch gives 0 rows instead of dividing by zero.
int32_t tDruckInfoObj::GetZeilenProSeite() const {
  const int32_t zeile = Zeilenhoehe + Abstand;
  return zeile > 0 ? GetDruckhoehe() / zeile : 0;
}

int32_t tDruckInfoObj::GetSeitenanzahl(int32_t n) {
  const int32_t zeilen = GetZeilenProSeite();
  if (zeilen <= 0) return 0;
  // Rounds up: 101 rows at 50 per page give 3 pages; no room for any row gives 0 pages.
  return n / zeilen + (n % zeilen != 0 ? 1 : 0);
}

tAPlatz* tDruckInfoObj::AktAPlatz() const { return Studie ? Studie->GetAktAPlatz() : nullptr; }

// ------------------------------------------------------------------ tMPDruckInfoObj

tMPDruckInfoObj::tMPDruckInfoObj(tPrinting* owner, bool nachZeit, bool mitUnterbrechungen, bool mitBemerkungen,
                                 bool mitLaufenderNr, tZeitstudie* studie)
    : tDruckInfoObj(owner, studie),
      MitUnterbrechungen(mitUnterbrechungen),
      MitBemerkungen(mitBemerkungen),
      MitLaufenderNr(mitLaufenderNr) {
  tAPlatz* ap = AktAPlatz();
  // Without a current work place or point list, Liste stays empty and the printout has no pages.
  // The sorting is set before SetListe is called.
  if (ap && ap->GetMPListe()) {
    if (!nachZeit) Liste.SetSortierung(tUbMpCollection::sortNachAANr);
    Liste.SetListe(ap->GetMPListe(), mitUnterbrechungen);
  }
}

void tMPDruckInfoObj::SetFont() {
  if (!Owner) return;
  platform::tCanvasFont& f = Owner->Recorder->GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = -28;
  f.Color = Qt::black;
  f.Style = 0;
}

// Example: spacing 10 without interruptions and running number gives 1305 + 30 - 55 - 80 = 1200;
// the text column gets the print width minus this.
int32_t tMPDruckInfoObj::GetSpaltenBreite() const {
  int32_t b = 1305 + 3 * Abstand;
  if (!MitUnterbrechungen) b -= 55;
  if (!MitLaufenderNr) b -= 80;
  return b;
}

int tMPDruckInfoObj::GetZeilenAnzahl(const QString& text, int width) const {
  // Without a printer, each text counts as one line.
  if (!Owner) return 1;
  return ZaehleUmbruchZeilen(text, width, Owner);
}

int tMPDruckInfoObj::GetBemerkungZeilen(const QString& text, int width) const {
  if (!Owner || !MitBemerkungen) return 0;
  auto zeilen = UmbrechenText(text, width, Owner);
  return zeilen ? static_cast<int>(zeilen->size()) : 0;
}

// A non-null work place implies Studie is set, since AktAPlatz needs it. Unlike Seiten, this count
// is not capped at a page.
int tMPDruckInfoObj::GetEintragZeilen(int i) {
  tDumUbMpObj* item = Liste.GetItem(i);
  tAPlatz* ap = AktAPlatz();
  if (!item || !ap || !ap->GetMPListe()) return 0;
  tMesspunkt* mp = ap->GetMPListe()->GetMesspunkt(item->MPPos);
  if (!mp) return 0;
  // The font is set before measuring so that wrapping uses the same metrics as printing.
  SetFont();
  const int w = GetDruckbreite() - GetSpaltenBreite();
  int zeilen = GetZeilenAnzahl(Studie->GetAblauftextText(item->AANr), w);
  const QString zusatz = ZusatzText(mp);
  if (!zusatz.isEmpty()) zeilen += GetBemerkungZeilen(zusatz, w);
  return zeilen;
}

const std::vector<int32_t>& tMPDruckInfoObj::Seiten() {
  // Kept until Invalidate; every page lookup reuses it.
  if (Starts) return *Starts;
  Starts = std::make_unique<std::vector<int32_t>>();
  tAPlatz* ap = AktAPlatz();
  if (!Owner || !ap || !ap->GetMPListe() || Liste.Count() == 0) return *Starts;
  SetFont();
  const int w = GetDruckbreite() - GetSpaltenBreite();
  // At least one row per page, so every entry fits and the walk always places it.
  const int32_t proSeite = std::max<int32_t>(1, GetZeilenProSeite());
  tMPListe* mpListe = ap->GetMPListe();
  // Sequence texts repeat over many points: their line counts are measured once.
  std::unordered_map<uint16_t, int> textZeilen;
  int32_t c = 0;
  for (int i = 1; i <= Liste.Count(); ++i) {
    tDumUbMpObj* item = Liste.GetItem(i);
    tMesspunkt* mp = mpListe->GetMesspunkt(item->MPPos);
    // A missing point takes no rows and never starts a page.
    if (!mp) continue;
    auto it = textZeilen.find(item->AANr);
    if (it == textZeilen.end())
      it = textZeilen.emplace(item->AANr, GetZeilenAnzahl(Studie->GetAblauftextText(item->AANr), w)).first;
    int32_t zeilen = it->second;
    const QString zusatz = ZusatzText(mp);
    if (!zusatz.isEmpty()) zeilen += GetBemerkungZeilen(zusatz, w);
    // An entry taller than a page takes a page of its own, cut to it.
    zeilen = std::min(zeilen, proSeite);
    // The first placed entry always opens page 1. Example with 50 rows per page: entries of 20, 20
    // and 15 rows put the first two on page 1 (40 rows); the third would reach 55, so it starts
    // page 2.
    if (Starts->empty() || c + zeilen > proSeite) {
      Starts->push_back(i);
      c = 0;
    }
    c += zeilen;
  }
  return *Starts;
}

int32_t tMPDruckInfoObj::GetSeitenanzahl(int32_t) { return static_cast<int32_t>(Seiten().size()); }

int32_t tMPDruckInfoObj::GetStartIndex(int32_t k) {
  const auto& s = Seiten();
  if (k <= 1 || s.empty()) return 1;
  // Beyond the last page this returns one past the last entry, so a page loop finds nothing to
  // draw.
  if (k > static_cast<int32_t>(s.size())) return Liste.Count() + 1;
  return s[static_cast<size_t>(k - 1)];
}

// ------------------------------------------------------------------ tAendDruckInfoObj

std::vector<int32_t> tAendDruckInfoObj::Seiten() {
  std::vector<int32_t> starts;
  tAPlatz* ap = AktAPlatz();
  if (!ap) return starts;
  // The protocol list is created afresh on every call and freed at its end.
  const std::unique_ptr<tAPProtokollListe> liste = ap->CreateProtokollListe();
  const int32_t proSeite = std::max<int32_t>(1, GetZeilenProSeite());
  int32_t c = 0;
  for (int i = 0; i < liste->Count(); ++i) {
    if (!liste->GetEintrag(i)) continue;
    // Each entry takes one row; the starts are 1-based indices that also count skipped null
    // entries. Example: 50 rows per page and 120 entries give starts 1, 51 and 101.
    if (starts.empty() || c + 1 > proSeite) {
      starts.push_back(i + 1);
      c = 0;
    }
    ++c;
  }
  return starts;
}

int32_t tAendDruckInfoObj::GetSeitenanzahl(int32_t) { return static_cast<int32_t>(Seiten().size()); }

int32_t tAendDruckInfoObj::GetStartIndex(int32_t k) {
  const std::vector<int32_t> s = Seiten();
  if (k <= 1 || s.empty()) return 1;
  // Beyond the last page this returns the last page's start, not a position past the end.
  if (k > static_cast<int32_t>(s.size())) return s.back();
  return s[static_cast<size_t>(k - 1)];
}

// ------------------------------------------------------------------ tZZDruckInfoObj

std::vector<tZZDruckInfoObj::tStart> tZZDruckInfoObj::Umbrechen(int n1, int n2, int zeilen) {
  std::vector<tStart> starts;
  // With both lists empty there is still one page, with a default start.
  if (n1 + n2 <= 0) return {tStart{}};
  // A fresh page must hold a caption block and a row of the second list (2 + 3 rows), or the
  // walk would not advance.
  zeilen = std::max(zeilen, 5);
  int liste = n1 > 0 ? 1 : 2;
  int eintrag = 1;
  // Example: 3 and 2 entries with 10 rows per page. Page 1 takes a 2-row caption, 3 entries and
  // the sum row, leaving 4 rows, fewer than the 5 that list 2 needs, so page 2 starts at list 2,
  // entry 1.
  while (liste <= 2) {
    starts.push_back({liste, eintrag});
    int rest = zeilen;
    bool seiteVoll = false;
    while (!seiteVoll && liste <= 2) {
      const int n = liste == 1 ? n1 : n2;
      const int mindest = liste == 1 ? 1 : 3;  // rows that must remain for an entry
      // An empty list is passed over on the same page; too few rows for a caption and one entry
      // close the page.
      if (n == 0 || rest < mindest + 2) {
        if (n == 0) {
          ++liste;
          eintrag = 1;
          continue;
        }
        seiteVoll = true;
        break;
      }
      rest -= 2;  // caption block
      while (eintrag <= n) {
        const bool letzter = eintrag == n;
        // The list's last entry stays with its sum row.
        if (rest < mindest || (letzter && rest < 2)) break;
        --rest;
        ++eintrag;
        if (letzter) --rest;  // sum row
      }
      if (eintrag > n) {
        ++liste;
        eintrag = 1;
      } else {
        seiteVoll = true;
      }
    }
  }
  return starts;
}

std::vector<tZZDruckInfoObj::tStart> tZZDruckInfoObj::Seiten() {
  // Both counts are read afresh on every call, so the breaks follow the study's current supplement
  // times.
  const int n1 = Studie ? Studie->GetZusZeitenTrg().Count() : 0;
  const int n2 = Studie ? Studie->GetZusZeitenTg().Count() : 0;
  return Umbrechen(n1, n2, GetZeilenProSeite());
}

int32_t tZZDruckInfoObj::GetSeitenanzahl(int32_t) { return static_cast<int32_t>(Seiten().size()); }

tZZDruckInfoObj::tStart tZZDruckInfoObj::GetStart(int32_t k) {
  const auto s = Seiten();
  // Umbrechen always returns at least one start, so front and back are valid.
  if (k <= 1) return s.front();
  if (k > static_cast<int32_t>(s.size())) return s.back();
  return s[static_cast<size_t>(k - 1)];
}

int32_t tZZDruckInfoObj::GetStartIndex(int32_t k) {
  const tStart s = GetStart(k);
  const int n1 = Studie ? Studie->GetZusZeitenTrg().Count() : 0;
  // Both lists share one numbering: list 2 entries follow the n1 entries of list 1. Example: n1 =
  // 3 and start {2, 1} give 4.
  return s.Liste == 1 ? s.Eintrag : n1 + s.Eintrag;
}

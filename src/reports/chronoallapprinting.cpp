/*
 * Prints the measuring points of a choice of work places as one table in time order, one entry per
 * point and as many rows as its texts need. ParseAPAuswahl turns the selection text into
 * work-place positions. tUbMpAllCollection registers each chosen place's point list, and Build
 * makes the entries once afterwards, sorting them by a radix pass when needed. tMPAllAPInfoObj
 * counts each entry's rows and splits the entries into pages, computing this once and caching it.
 * tChronoAllAPPrinting builds that object and one page object per page. TPageMPChronoAllAP draws
 * its page's slice of entries, so the pages depend on the info object, which depends on the
 * collection.
 */
#include "reports/chronoallapprinting.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/lang/languagetexts.h"
#include "base/text/codepage.h"
#include "base/text/numbertexts.h"
#include "evaluation/evaluationaccess.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "printing/printingservices.h"
#include "reports/umbruch.h"
#include "study/ablaufabschnitt.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/studyaccess.h"
#include "study/zeitstudie.h"

namespace {

// Page geometry: side margin 5, the top of the rows at 345 (the caption line), row height 40 and
// gap 5, so each row takes 45.
constexpr int32_t kRand = 5;
constexpr int32_t kOben = 345;
constexpr int32_t kZeile = 40;
constexpr int32_t kAbstand = 5;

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

// The supplement remark of a full point; empty for other points.
bool HatZusatzText(const tMesspunkt* mp) {
  const auto* voll = dynamic_cast<const tTaluMesspunkt*>(mp);
  return voll && voll->GetZusatz().GetBem().HasText();
}

// The full point behind mp, or nullptr. Its class number names it without a look into the type
// information: the row list asks this of every point.
tTaluMesspunkt* AlsVoll(tMesspunkt* mp) {
  return mp->GetClassID() == kTaluMesspunktClassID ? static_cast<tTaluMesspunkt*>(mp) : nullptr;
}

QString ZusatzText(const tMesspunkt* mp) {
  if (!HatZusatzText(mp)) return {};
  return AnsiToUnicode(static_cast<const tTaluMesspunkt*>(mp)->GetZusatz().GetBem().Bytes());
}

bool IstZiffer(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads a run of digits from pos; none gives 0. The value saturates instead of overflowing.
int64_t LiesZahl(const QString& t, int& pos) {
  int64_t v = 0;
  while (pos < t.size() && IstZiffer(t[pos])) {
    // Once v has reached the int32 maximum, further digits are skipped. The last step may still
    // take v to about ten times that, which int64 holds and the caller clamps to max.
    if (v < std::numeric_limits<int32_t>::max()) v = v * 10 + (t[pos].unicode() - u'0');
    ++pos;
  }
  return v;
}

void UeberspringeLeer(const QString& t, int& pos) {
  while (pos < t.size() && t[pos] == u' ') ++pos;
}

}  // namespace

std::set<int32_t> ParseAPAuswahl(const QString& text, int32_t min, int32_t max) {
  std::set<int32_t> result;
  // An empty range gives an empty set.
  if (max < min) return result;
  // Blank text selects every position from min to max.
  if (text.trimmed().isEmpty()) {
    for (int32_t n = min; n <= max; ++n) result.insert(n);
    return result;
  }
  int pos = 0;
  // A start with no digits (or 0) repeats the previous start, and the first time it takes min. So
  // "-5" with min 1 gives 1..5, and text such as "abc" gives {min}.
  int64_t vorher = min;
  for (;;) {
    UeberspringeLeer(text, pos);
    int64_t start = LiesZahl(text, pos);
    if (start == 0)
      start = vorher;
    else if (start < min)
      start = min;
    if (start > max) start = max;
    vorher = start;
    UeberspringeLeer(text, pos);
    int64_t ende = start;
    // A missing or zero end runs to max: "3-" with max 8 gives 3..8. The end is clamped like the
    // start.
    if (pos < text.size() && text[pos] == u'-') {
      ++pos;
      UeberspringeLeer(text, pos);
      ende = LiesZahl(text, pos);
      if (ende == 0 || ende > max) ende = max;
      if (ende < min) ende = min;
    }
    // Reversed ranges are filled too: "5-2" gives 2..5.
    for (int64_t n = std::min(start, ende); n <= std::max(start, ende); ++n) result.insert(static_cast<int32_t>(n));
    UeberspringeLeer(text, pos);
    // Parsing stops at the end or at any character other than ',', ';' or '/'; the rest is
    // ignored. For example, "2, 4-6" with max 10 gives {2, 4, 5, 6}.
    if (pos >= text.size()) break;
    const QChar c = text[pos];
    if (c != u',' && c != u';' && c != u'/') break;
    while (pos < text.size() && (text[pos] == u',' || text[pos] == u';' || text[pos] == u'/')) ++pos;
  }
  return result;
}

// ------------------------------------------------------------------ collections

tDumUbMpLstObj* tDumUbMpLstCollection::GetItem(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  return static_cast<tDumUbMpLstObj*>(At(i - 1));
}

void tUbMpAllCollection::AddListe(tAPlatz* ap) {
  // A nil work place or one without a point list is left out.
  if (!ap || !ap->GetMPListe()) return;
  auto obj = std::make_unique<tDumUbMpLstObj>();
  obj->Liste = ap->GetMPListe();
  obj->APlatz = ap;
  obj->APNr = ap->GetNr();
  Listen.Insert(std::move(obj));
}

void tUbMpAllCollection::Build() {
  Items.clear();
  Order.reset();
  size_t punkte = 0;
  // The total point count is only used to reserve space; skipped points leave it larger than
  // needed.
  for (int k = 1; k <= Listen.Count(); ++k) punkte += static_cast<size_t>(Listen.GetItem(k)->Liste->Count());
  Items.reserve(punkte);
  // The entries are made work place by work place (each list in its order through memory);
  // each work place's run of entries is in time order as a rule.
  size_t laeufe = 0;  // work places, each a run of entries
  bool geordnet = true;
  tSpanne spanne;
  for (int k = 1; k <= Listen.Count(); ++k) {
    const tDumUbMpLstObj* l = Listen.GetItem(k);
    tMPListe* liste = l->Liste;
    ++laeufe;
    int32_t laufendeNr = 0;
    int32_t summe = 0;
    for (int j = 1; j <= liste->Count(); ++j) {
      tMesspunkt* mp = liste->GetMesspunkt(j);
      if (!mp) continue;
      // Each full point keeps its current single time (as tMPListe::SaveEZ), in this same pass.
      const int32_t ez = liste->GetEZ(j);
      tTaluMesspunkt* voll = AlsVoll(mp);
      if (voll) voll->SavedEZ = ez;
      // Without interruptions, points whose interruption code is above 1 get no entry but still
      // had their single time saved above.
      if (!MitUnterbrechungen && mp->GetUBKennung() > 1) continue;
      tDumUbMpAllObj item;
      item.APPos = k;
      item.APNr = l->APNr;
      item.MPPos = j;
      // The running number counts only the entries of this work place that are kept, starting at
      // 1.
      item.LaufendeNr = ++laufendeNr;
      item.AANr = mp->GetAANr();
      item.MitZusatz = voll && voll->GetZusatz().GetBem().HasText();
      // With interruptions, an entry carries the point's own single time and its time stamp.
      // Without them, it carries the chained single time, and its time stamp is the running sum,
      // so a place's stamps never fall unless a chained time is negative.
      if (MitUnterbrechungen) {
        item.Dauer = ez;
        item.Zeit = mp->FZ;
      } else {
        item.Dauer = liste->GetEZKette(j);
        summe += item.Dauer;
        item.Zeit = summe;
      }
      // The order check compares only with the previous entry of the same work place, because the
      // running number is above 1 only then.
      if (laufendeNr > 1 && item.Zeit < Items.back().Zeit) geordnet = false;
      // The counts for the radix passes and the rising-number check are gathered in this same
      // pass, so Ordne needs no pass of its own to count.
      spanne.Add(item, Items.empty() ? nullptr : &Items.back());
      Items.push_back(item);
    }
  }
  // One work place whose entries are in time order already needs no order of its own.
  if (geordnet && laeufe < 2) return;
  Order = Ordne(Items, spanne);
}

namespace {

// The time stamp as an unsigned number in the same order.
inline uint32_t Schluessel(int32_t zeit) { return static_cast<uint32_t>(zeit) ^ 0x80000000u; }

}  // namespace

void tUbMpAllCollection::tSpanne::Add(const tDumUbMpAllObj& e, const tDumUbMpAllObj* vorige) {
  const uint32_t w = Schluessel(e.Zeit);
  // One count per digit value and digit position; Ordne turns these counts into starting offsets.
  for (int d = 0; d < kZiffern; ++d) ++Zaehler[size_t(d) * kStellen + ((w >> (d * kStellenBits)) & (kStellen - 1))];
  // A single fall in the work-place number along the list means the stable presort by number is
  // needed.
  if (vorige && e.APNr < vorige->APNr) NrSteigend = false;
}

std::unique_ptr<tUbMpAllCollection::tReihe[]> tUbMpAllCollection::Ordne(const std::vector<tDumUbMpAllObj>& items,
                                                                          tSpanne& spanne) {
  // A stable radix sort: ordered by work-place number first when the numbers do not rise
  // along the list already, then stably by time stamp, a digit at a time from the lowest. A
  // digit all entries share needs no pass. Each pass reads the entries in order and writes
  // them to 2048 places that move forward, so the cost grows with the entries and not with
  // the number of work places whose points interleave (as a merge of their runs would).
  const size_t n = items.size();
  // The arrays are left uninitialised; every pass writes all n elements before any is read.
  auto order = std::make_unique_for_overwrite<tReihe[]>(n);
  const auto eintrag = [&items](size_t i) {
    const tDumUbMpAllObj& e = items[i];
    return tReihe{static_cast<uint32_t>(i), e.Zeit, e.AANr, e.MitZusatz};
  };
  std::vector<int> ziffern;
  for (int d = 0; d < kZiffern; ++d) {
    const uint32_t* z = spanne.Zaehler.data() + size_t(d) * kStellen;
    // A digit is skipped when one value holds all n entries. With n = 0, every count is 0, so no
    // digit is kept.
    if (std::find(z, z + kStellen, static_cast<uint32_t>(n)) == z + kStellen) ziffern.push_back(d);
  }
  // The first pass reads the entries themselves when they are already in the order it starts from.
  const bool ausListe = spanne.NrSteigend && !ziffern.empty();
  if (!ausListe) {
    for (size_t i = 0; i < n; ++i) order[i] = eintrag(i);
    if (!spanne.NrSteigend)
      std::stable_sort(order.get(), order.get() + n,
                       [&items](const tReihe& a, const tReihe& b) { return items[a.Pos].APNr < items[b.Pos].APNr; });
  }
  std::unique_ptr<tReihe[]> ablage;
  if (!ziffern.empty()) ablage = std::make_unique_for_overwrite<tReihe[]>(n);
  bool erster = true;
  for (const int d : ziffern) {
    uint32_t* g = spanne.Zaehler.data() + size_t(d) * kStellen;
    uint32_t summe = 0;
    // This turns the counts into starting places, each slot getting the sum of the counts before
    // it; counts {2, 0, 3} become {0, 2, 2}. The counts are used up, so a tSpanne serves one Ordne
    // call only.
    for (uint32_t k = 0; k < kStellen; ++k) summe += std::exchange(g[k], summe);
    const int shift = d * kStellenBits;
    const auto stelle = [shift](int32_t zeit) { return (Schluessel(zeit) >> shift) & (kStellen - 1); };
    if (erster && ausListe) {
      for (size_t i = 0; i < n; ++i) ablage[g[stelle(items[i].Zeit)]++] = eintrag(i);
    } else {
      for (size_t i = 0; i < n; ++i) {
        const tReihe& r = order[i];
        ablage[g[stelle(r.Zeit)]++] = r;
      }
    }
    erster = false;
    // After the swap, order holds the result of this pass and is the input of the next.
    order.swap(ablage);
  }
  return order;
}

std::vector<uint32_t> tUbMpAllCollection::Zeitfolge(const std::vector<tDumUbMpAllObj>& items) {
  tSpanne spanne;
  // A fresh set of counts is built, so any list can be ordered without a Build.
  for (size_t i = 0; i < items.size(); ++i) spanne.Add(items[i], i ? &items[i - 1] : nullptr);
  const std::unique_ptr<tReihe[]> order = Ordne(items, spanne);
  std::vector<uint32_t> result(items.size());
  for (size_t i = 0; i < result.size(); ++i) result[i] = order[i].Pos;
  return result;
}

tDumUbMpAllObj* tUbMpAllCollection::GetItem(int i) {
  if (i < 1 || i > Count()) return nullptr;
  const size_t k = static_cast<size_t>(i - 1);
  // Order holds positions into Items, so the entries themselves are never moved.
  return &Items[Order ? Order[k].Pos : k];
}

tUbMpAllCollection::tZeilenInfo tUbMpAllCollection::GetZeilenInfo(int i) const {
  if (i < 1 || i > Count()) return {};
  const size_t k = static_cast<size_t>(i - 1);
  // The row facts come from the order array itself, so counting rows does not touch the scattered
  // entries.
  if (Order) return {Order[k].AANr, Order[k].MitZusatz};
  return {Items[k].AANr, Items[k].MitZusatz};
}

tMesspunkt* tUbMpAllCollection::GetMesspunkt(const tDumUbMpAllObj& item) const {
  const tDumUbMpLstObj* l = Listen.GetItem(item.APPos);
  return l && l->Liste ? l->Liste->GetMesspunkt(item.MPPos) : nullptr;
}

// Ranks entries the way Ordne orders them: by time stamp, then by work-place number.
int tUbMpAllCollection::compare(const tDumUbMpAllObj& a, const tDumUbMpAllObj& b) {
  if (a.Zeit != b.Zeit) return a.Zeit < b.Zeit ? -1 : 1;
  if (a.APNr != b.APNr) return a.APNr < b.APNr ? -1 : 1;
  return 0;
}

// ------------------------------------------------------------------ tMPAllAPInfoObj

tMPAllAPInfoObj::tMPAllAPInfoObj(tPrinting* printJob, bool mitUnterbrechungen, const QString& auswahl,
                                 tZeitstudie* studie)
    : tDruckInfoObj(printJob, studie), MitUnterbrechungen(mitUnterbrechungen), Liste(mitUnterbrechungen) {
  if (!Studie) return;
  tAPlatzListe& aps = Studie->GetAPlatzListe();
  const int32_t anzahl = aps.Count();
  if (anzahl < 1) return;
  // Selection numbers are 1-based positions in the work-place list, limited to its count by the
  // parser.
  for (int32_t k : ParseAPAuswahl(auswahl, 1, anzahl)) Liste.AddListe(static_cast<tAPlatz*>(aps.At(k - 1)));
  // The entries once after all registrations: the same list as a rebuild after each one.
  Liste.Build();
}

void tMPAllAPInfoObj::SetFont() {
  if (!Owner) return;
  platform::tCanvasFont& f = Owner->Recorder->GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = -28;
  f.Color = Qt::black;
  f.Style = 0;
}

// The width left for the text column: the print width less the margins, the gaps and a fixed sum
// for the other columns. The sum is 61 larger when the interruption column is shown.
int32_t tMPAllAPInfoObj::GetTextBreite() const {
  return GetDruckbreite() - 5 - 3 * 5 - (MitUnterbrechungen ? 1331 : 1270);
}

int tMPAllAPInfoObj::GetZeilenAnzahl(const QString& text, int width) const {
  // Without a document there is nothing to measure with, so each text counts as one line.
  if (!Owner) return 1;
  return ZaehleUmbruchZeilen(text, width, Owner);
}

int tMPAllAPInfoObj::GetBemerkungZeilen(const QString& text, int width) const {
  if (!Owner || text.isEmpty()) return 0;
  auto zeilen = UmbrechenText(text, width, Owner);
  return zeilen ? static_cast<int>(zeilen->size()) : 0;
}

void tMPAllAPInfoObj::GetEintragZeilen(int i, int& textZeilen, int& bemerkungZeilen) {
  textZeilen = bemerkungZeilen = 0;
  if (i < 1 || i > Liste.Count() || !Studie) return;
  // The rows are in time order across the work places: the entry and its point are looked up
  // only for a supplement text, so a long list is not walked in a scattered order through memory.
  const tUbMpAllCollection::tZeilenInfo info = Liste.GetZeilenInfo(i);
  tMesspunkt* mp = info.MitZusatz ? Liste.GetMesspunkt(*Liste.GetItem(i)) : nullptr;
  // An entry whose point with a supplement cannot be found counts as zero rows.
  if (info.MitZusatz && !mp) return;
  const int w = GetTextBreite();
  // Sequence-text line counts are cached by sequence number (-1 is unknown), so a text shared by
  // many points is wrapped only once. The cache grows on demand to AANr + 1 entries.
  if (TextZeilen.size() <= info.AANr) TextZeilen.resize(static_cast<size_t>(info.AANr) + 1, -1);
  int& t = TextZeilen[info.AANr];
  if (t < 0) t = GetZeilenAnzahl(Studie->GetAblauftextText(info.AANr), w);
  textZeilen = t;
  if (mp) bemerkungZeilen = GetBemerkungZeilen(ZusatzText(mp), w);
}

int tMPAllAPInfoObj::GetEintragZeilen(int i) {
  int t = 0, b = 0;
  GetEintragZeilen(i, t, b);
  return t + b;
}

const std::vector<int32_t>& tMPAllAPInfoObj::Seiten() {
  // The page split is computed once and kept, so margins and row height must be set before the
  // first call, as WritePageList does.
  if (Starts) return *Starts;
  Starts = std::make_unique<std::vector<int32_t>>();
  if (!Owner || Liste.Count() == 0) return *Starts;
  // Row counts depend on the font, so it is set before any text is wrapped.
  SetFont();
  // An entry taller than a page is cut to a page of its own, so the walk always advances.
  const int32_t proSeite = std::max<int32_t>(1, GetZeilenProSeite());
  int32_t c = 0;
  for (int i = 1; i <= Liste.Count(); ++i) {
    const int32_t zeilen = std::min<int32_t>(GetEintragZeilen(i), proSeite);
    // A page begins where the next entry no longer fits. With 10 rows per page and entries of 4, 4
    // and 3 rows, the third starts page 2 (8 + 3 > 10).
    if (Starts->empty() || c + zeilen > proSeite) {
      Starts->push_back(i);
      c = 0;
    }
    c += zeilen;
  }
  return *Starts;
}

int32_t tMPAllAPInfoObj::GetSeitenanzahl(int32_t) { return static_cast<int32_t>(Seiten().size()); }

int32_t tMPAllAPInfoObj::GetStartIndex(int32_t p) {
  const auto& s = Seiten();
  // With no pages, start 1 lies beyond the empty list's end of 0, so a page draws no rows.
  if (s.empty()) return 1;
  if (p <= 1) return s.front();
  // A page past the last returns Count + 1, so the last page's end, this value minus one, reaches
  // the final entry.
  if (p > static_cast<int32_t>(s.size())) return Liste.Count() + 1;
  return s[static_cast<size_t>(p - 1)];
}

// ------------------------------------------------------------------ tChronoAllAPPrinting

tChronoAllAPPrinting::tChronoAllAPPrinting(uint8_t orientation, const tMPChronoAPAllPara& para, int32_t rotation,
                                           tZeitstudie* studie)
    : tPrintingEx(orientation, false, 1),
      Auswahl(para.Auswahl),
      NurAusgewaehlte(para.NurAusgewaehlte),
      MitUnterbrechungen(para.MitUnterbrechungen),
      Rotation(rotation),
      Studie(studie ? studie : (EvaluationAccess() ? EvaluationAccess()->GetZeitstudie() : nullptr)) {
  Title = ApplicationTitle();
  CustomerText = ApplicationCustomerText();
  SourceFileName = EvaluationAccess() ? EvaluationAccess()->GetDateiname() : QString();
  if (SourceFileName.isEmpty() && Studie) SourceFileName = Studie->GetDateiname();
}

tChronoAllAPPrinting::~tChronoAllAPPrinting() {
  // The pages point at the row list: free them first.
  if (PageObjects) PageObjects->FreeAll();
}

void tChronoAllAPPrinting::WritePageList() {
  Pages.FreeAll();
  PageObjects->FreeAll();
  // The page objects are freed first because they point at the info object released here.
  InfoObj.reset();
  if (!Studie || Studie->GetAPlatzListe().Count() < 1) return;
  const int anzahl = Studie->GetAPlatzListe().Count();
  // Without a selection in use, all work places are chosen. The end Count + 1 is clamped by
  // ParseAPAuswahl to the last work place.
  const QString auswahl = NurAusgewaehlte && !Auswahl.isEmpty()
                              ? Auswahl
                              : QStringLiteral("1-") + QString::number(anzahl + 1);
  InfoObj = std::make_unique<tMPAllAPInfoObj>(this, MitUnterbrechungen, auswahl, Studie);
  InfoObj->SetRaender(kRand, kOben);
  InfoObj->SetZeilenhoehe(kZeile, kAbstand);
  // The page count is asked for only after margins and row height are set, since it fixes the
  // cached split.
  const int32_t n = InfoObj->GetSeitenanzahl(0);
  for (int32_t p = 1; p <= n; ++p) {
    Pages.AddPageNo(p);
    // The page's index into the split (K) and its printed number are both p.
    auto page = std::make_unique<TPageMPChronoAllAP>(this, InfoObj.get(), p, p);
    page->Rotation = Rotation;
    PageObjects->InsertPage(std::move(page));
  }
}

// ------------------------------------------------------------------ TPageMPChronoAllAP

TPageMPChronoAllAP::TPageMPChronoAllAP(tChronoAllAPPrinting* owner, tMPAllAPInfoObj* info, int32_t k, int32_t pageNo)
    : tPrintingPage(owner, pageNo, 0), Info(info), K(k), MitUnterbrechungen(info ? info->MitUnterbrechungen : true) {}

namespace {

// A table column: texts 1 inside the cell, right-aligned unless left.
struct tSpalte {
  int Left = 0, Right = 0;
  bool Links = false;
};

void Zelle(tMetaFileRecorder& r, const tSpalte& s, int top, int bottom, const QString& t, int versatz = 0) {
  // The offset moves only the left edge, and the text sits 1 inside the edge it is aligned to.
  const int left = s.Left + versatz;
  r.SetTextAlign(s.Links ? platform::TA_LEFT : platform::TA_RIGHT);
  r.TextRect(tRect{left, top, s.Right, bottom}, s.Links ? left + 1 : s.Right - 1, top + 1, t);
}

}  // namespace

void TPageMPChronoAllAP::Draw() {
  auto& doc = static_cast<tChronoAllAPPrinting&>(*Owner);
  tZeitstudie* z = doc.GetStudie();
  tExtendedPrinter& printer = doc.GetPrinter();
  const int W = printer.GetClientWidth();
  const int H = printer.GetClientHeight();
  tMetaFileRecorder& r = *doc.Recorder;
  doc.Caption = GetLanguageText(1779);
  doc.SubCaption = QStringLiteral("Ausgabe Arbeitsplätze");
  DrawBRELOXHeader(doc, PageNo, W);
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasPen& pen = r.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 1;
  r.Rectangle(0, 250, W, H);
  // Without the info object or a study, the page shows just its header and frame.
  if (!Info || !z) return;
  tMPAllAPInfoObj& d = *Info;
  tUbMpAllCollection& liste = d.GetListe();
  const int start = d.GetStartIndex(K);
  // The entries of page K run from its start to one before the start of page K + 1.
  const int ende = std::min(liste.Count(), d.GetStartIndex(K + 1) - 1);
  if (start > ende) return;
  d.SetFont();

  // Columns: widths, gap 8, the first at 65.
  enum Sp { cAP, cLfd, cAA, cBem, cUB, cZA, cZeit, cLG, cDauer, cNZ, cAK, cBZM, cKen, cCode, cText, cAnzahl };
  tSpalte sp[cAnzahl];
  bool da[cAnzahl];
  std::fill(std::begin(da), std::end(da), true);
  da[cUB] = MitUnterbrechungen;
  const int breite[cText] = {60, 70, 70, 50, 45, 50, 100, 60, 100, 120, 100, 120, 50, 160};
  // Columns are laid out left to right, with gaps only between shown columns, so hiding the
  // interruption column moves the later ones left by 45 + 8. For example, AP spans 65–125, the
  // running number 133–203 and the sequence number 211–281.
  int x = 65;
  bool erste = true;
  for (int i = 0; i < cText; ++i) {
    if (!da[i]) continue;
    if (!erste) x += 8;
    erste = false;
    // Only the time-kind and code columns are left-aligned.
    sp[i] = {x, x + breite[i], i == cZA || i == cCode};
    x += breite[i];
  }
  const int textBreite = d.GetTextBreite();
  // The text column takes the width left over and is left-aligned.
  sp[cText] = {x + 8, x + 8 + textBreite, true};

  // Caption lines.
  auto kopf = [&](Sp s, const QString& oben, const QString& unten, int versatz = 0) {
    if (!da[s]) return;
    Zelle(r, sp[s], 255, 295, oben, versatz);
    if (!unten.isEmpty()) Zelle(r, sp[s], 300, 340, unten, versatz);
  };
  kopf(cAP, QStringLiteral("AP"), QString());
  kopf(cLfd, GetLanguageText(908), QString());
  kopf(cAA, GetLanguageText(1705), QString());
  kopf(cBem, GetLanguageText(1780), QString());
  kopf(cUB, GetLanguageText(1756), QString());
  kopf(cZA, GetLanguageText(912), QString());
  kopf(cZeit, GetLanguageText(1717), GetLanguageText(1719));
  kopf(cLG, GetLanguageText(1707), QStringLiteral("[%]"), 2);  // 10 after the previous column
  kopf(cDauer, GetLanguageText(1710), GetLanguageText(1719));
  kopf(cNZ, GetLanguageText(1713), GetLanguageText(1719));
  kopf(cAK, GetLanguageText(1711), QString());
  kopf(cBZM, GetLanguageText(1708), QString());
  kopf(cKen, GetLanguageText(1781), QString());
  kopf(cCode, GetLanguageText(909), QString());
  kopf(cText, GetLanguageText(914), QString());
  r.MoveTo(0, 345);
  r.LineTo(W, 345);

  // The rows of this page as the page walk gave them; the current work place is restored after.
  tAPlatz* aktuell = z->GetAktAPlatz();
  tZAListe* za = StudyZeitarten();
  const int proSeite = std::max<int32_t>(1, d.GetZeilenProSeite());
  int zeilenFrei = proSeite;
  int bottom = kOben;
  // Each row starts 5 below the previous bottom and is 40 high, so the first is 350–390.
  // zeilenFrei stops the page at the row count the page split assumed.
  auto naechsteZeile = [&](int& top) {
    top = bottom + kAbstand;
    bottom = top + kZeile;
    --zeilenFrei;
  };
  try {
    for (int i = start; i <= ende && zeilenFrei > 0; ++i) {
      const tDumUbMpAllObj* item = liste.GetItem(i);
      const tDumUbMpLstObj* lst = item ? liste.GetListen().GetItem(item->APPos) : nullptr;
      tMesspunkt* mp = item ? liste.GetMesspunkt(*item) : nullptr;
      // Entries whose point or list cannot be found draw nothing and take no row.
      if (!mp || !lst) continue;
      tAPlatz* ap = lst->APlatz;
      tMPListe* mpListe = lst->Liste;
      int top = 0;
      naechsteZeile(top);
      const uint8_t gruppe = ap->GetZAListe();
      tAblauftext* at = z->GetAblauftext(item->AANr);
      // The class for the performance rating comes from the sequence text's time kind, while the
      // code shown comes from the section's time kind; each is 0 or a blank when missing.
      const uint8_t klasse = at && za ? za->GetKlasse(gruppe, at->GetZeitart(gruppe)) : 0;
      tAAKey key;
      mp->GetAAKey(key);
      tAblaufabschnitt* aa = ap->FindAblaufabschnitt(key);
      QString zaCode = QStringLiteral(" ");
      if (aa && za)
        if (const tZA* art = za->GetZA(gruppe, aa->GetZeitart(gruppe))) zaCode = art->GetCode();

      Zelle(r, sp[cAP], top, bottom, IntW(item->APNr, 3));
      Zelle(r, sp[cLfd], top, bottom, IntW(item->LaufendeNr, 5));
      Zelle(r, sp[cAA], top, bottom, IntW(item->AANr, 5));
      Zelle(r, sp[cBem], top, bottom, IntW(mp->GetBemerkungNr(), 2));
      if (MitUnterbrechungen) {
        const uint8_t ub = mp->GetUBKennung();
        // Codes 1 to 3 show their language texts 1757 to 1759; any other code shows "--".
        Zelle(r, sp[cUB], top, bottom, ub >= 1 && ub <= 3 ? GetLanguageText(1756 + ub) : QStringLiteral("--"));
      }
      Zelle(r, sp[cZA], top, bottom, zaCode);
      Zelle(r, sp[cZeit], top, bottom, IntW(item->Zeit, 7));
      long double lg;
      QString lgText;
      // With interruptions, the point's effective rating is truncated to a whole number. Without
      // them, the chained rating is printed with no decimals.
      if (MitUnterbrechungen) {
        lg = mp->GetEffektivLG(klasse);
        lgText = IntW(static_cast<int32_t>(lg), 3);
      } else {
        lg = mpListe->GetLGKette(item->MPPos, klasse);
        lgText = FloatW(3, 0, lg);
      }
      // A rating set on the point is marked bold italic, and the style is cleared before the next
      // cell.
      if (mp->IsLGGesetzt()) r.GetFont().Style = platform::fsBold | platform::fsItalic;
      Zelle(r, sp[cLG], top, bottom, lgText);
      r.GetFont().Style = 0;
      Zelle(r, sp[cDauer], top, bottom, IntW(item->Dauer, 7));
      // Normal time is rating × duration / 100; for example, 110 × 250 gives 275.00.
      Zelle(r, sp[cNZ], top, bottom, FloatW(7, 2, lg * item->Dauer / 100));
      // The row's work place is made current before its AK and BZM are read. The catch below
      // restores the previous one even when a call throws.
      z->SelectAPlatzNr(ap->GetNr());
      // Values fixed on the section take precedence over the point's own.
      const long double ak = aa && aa->IsAKFest() ? aa->GetAK(4) : mp->GetAK();
      const long double bzm = aa && aa->IsBZMFest() ? aa->GetBZM(4) : mp->GetBZM();
      Zelle(r, sp[cAK], top, bottom, FloatW(7, 2, ak));
      Zelle(r, sp[cBZM], top, bottom, FloatW(7, 2, bzm));
      Zelle(r, sp[cKen], top, bottom, mp->GetKennung() != 0 ? IntW(mp->GetKennung(), 2) : QStringLiteral("  "));
      Zelle(r, sp[cCode], top, bottom, at ? at->GetCode() : QString());

      // The sequence text, then the supplement remark, each further line in a row below; an
      // entry taller than the page is cut at its foot.
      int textZeilen = 0, bemZeilen = 0;
      d.GetEintragZeilen(i, textZeilen, bemZeilen);
      QStringList zeilen = UmbruchZeilen(z->GetAblauftextText(item->AANr), textBreite, &doc);
      if (zeilen.isEmpty()) zeilen << QString();
      const QString zusatz = ZusatzText(mp);
      std::unique_ptr<QStringList> bem = zusatz.isEmpty() ? nullptr : UmbrechenText(zusatz, textBreite, &doc);
      // The remark lines are added only when their count matches what the page split counted, so
      // an entry never takes more rows than were planned for it.
      if (bem && static_cast<int>(bem->size()) == bemZeilen) zeilen << *bem;
      bool ersteZeile = true;
      for (const QString& t : zeilen) {
        // The first text line goes in the row already begun; further lines open new rows and stop
        // when the page is full.
        if (!ersteZeile) {
          if (zeilenFrei <= 0) break;
          naechsteZeile(top);
        }
        ersteZeile = false;
        Zelle(r, sp[cText], top, bottom, t);
      }
    }
  } catch (...) {
    z->SetAktAPlatz(aktuell);
    throw;
  }
  z->SetAktAPlatz(aktuell);
}

/*
 * Lays out and draws the raw-data protocol of a time study as full-width parts stacked on numbered
 * pages. WriteUrprotokollPages walks the study section by section: settings, periods, work places
 * with their measuring points, optionally the sequence texts, and the change protocol. It creates
 * one part per line and hands each to the local layout helper UPLayout. The helper fixes each
 * part's Y, breaks the page when a part or group would pass the printable height, and repeats a
 * table caption at the top of the new page. Pages own their parts; drawing a page sets the
 * heading, draws the header and then calls every part's Draw, which first resets the common
 * drawing state and draws its rules.
 */
#include "reports/urprotokoll.h"

#include <utility>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "reports/zelleneinpassung.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zeitstudie.h"

namespace {
// The layout resets y to this value on every new page, so no part is placed over the page header.
constexpr int32_t kKopf = 350;  // header height plus header distance

// These helpers answer 0 or nullptr when the study or its list is missing, so the Draw methods and
// the placement need no null tests of their own. Periode also gives nullptr for an index out of
// range or for an element that is not a tAgendaItem.
int PeriodenAnzahl(const tZeitstudie* z) { return z ? z->GetPerioden().Count() : 0; }
const tAgendaItem* Periode(const tZeitstudie* z, int i) {
  if (!z || i < 0 || i >= z->GetPerioden().Count()) return nullptr;
  return dynamic_cast<const tAgendaItem*>(z->GetPerioden().At(i));
}
int TexteAnzahl(const tZeitstudie* z) {
  return z && z->GetAblauftextListe() ? z->GetAblauftextListe()->Count() : 0;
}
int ProtokollAnzahl(const tZeitstudie* z) { return z ? z->GetProtokoll().Count() : 0; }
// pos goes to GetAPlatz unchanged; the placement passes 1-based positions.
tAPlatz* APlatzAt(const tZeitstudie* z, int pos) { return z ? z->GetAPlatzListe().GetAPlatz(pos) : nullptr; }
int MPAnzahl(const tAPlatz* ap) { return ap && ap->GetMPListe() ? ap->GetMPListe()->Count() : 0; }
}  // namespace

// ------------------------------------------------------------------ base

TUPPart::TUPPart(int32_t y, tPrinting* printJob, tZeitstudie* studie) : Y(y), PrintJob(printJob), Studie(studie) {}

int32_t TUPPart::W() const { return PrintJob->GetPrinter().GetClientWidth(); }

// Resets the brush, font, pen and alignment on every call, because all parts share one recorder
// and an earlier part may have left bold type set. The rules follow the flags. For example, a
// table row (TopLine and BottomLine false) draws only the two side rules, from Y to Y +
// GetHeight().
void TUPPart::Draw() {
  tMetaFileRecorder& r = *PrintJob->Recorder;
  r.GetBrush().Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  platform::tCanvasFont& f = r.GetFont();
  f.Color = Qt::black;
  f.Name = QStringLiteral("Arial");
  f.Style = 0;
  f.Height = -35;
  platform::tCanvasPen& p = r.GetPen();
  p.Color = Qt::black;
  p.Style = platform::tPenStyle::Solid;
  p.Width = 1;
  r.SetTextAlign(0);
  const int32_t w = W();
  const int32_t h = GetHeight();
  if (TopLine) {
    r.MoveTo(0, Y);
    r.LineTo(w, Y);
  }
  if (SideLines) {
    r.MoveTo(0, Y);
    r.LineTo(0, Y + h);
    r.MoveTo(w, Y);
    r.LineTo(w, Y + h);
  }
  if (BottomLine) {
    r.MoveTo(0, Y + h);
    r.LineTo(w, Y + h);
  }
}

void TUPPart::Left(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text) {
  // Alignment 0 is set first so that a left cell never inherits an alignment left in the recorder.
  PrintJob->Recorder->SetTextAlign(0);
  PrintJob->DrawTextLeft({x1, y1, x2, y2}, indent, text, false);
}

void TUPPart::Right(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text) {
  // Right alignment (2) holds only for this call; restoring 0 afterwards keeps the next Left or
  // Draw unaffected.
  PrintJob->Recorder->SetTextAlign(2);
  PrintJob->DrawTextRight({x1, y1, x2, y2}, indent, text);
  PrintJob->Recorder->SetTextAlign(0);
}

void TUPPart::WertLeft(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text) {
  // The fitting object lives to the end of the method, so it is in force while Left draws. Its
  // width is the cell minus both indents; for example, cell 0..130 with indent 1 leaves 128.
  const tZellenEinpassung passend(*PrintJob->Recorder, text, x2 - x1 - 2 * indent);
  Left(x1, y1, x2, y2, indent, text);
}

void TUPPart::WertRight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int indent, const QString& text) {
  const tZellenEinpassung passend(*PrintJob->Recorder, text, x2 - x1 - 2 * indent);
  Right(x1, y1, x2, y2, indent, text);
}

// Changes the recorder's font, so the style stays until the next Bold call or until the next
// part's Draw sets it back to 0.
void TUPPart::Bold(bool on) { PrintJob->Recorder->GetFont().Style = on ? platform::fsBold : 0; }

void TUPPart::LabelledCount(int32_t top, int label, int widthText, int count) {
  // The label cell's width is itself a language text read as a number. A text that is not a number
  // gives 0 through toInt, and the number cell then starts at x 0.
  const int32_t breite = GetLanguageText(widthText).trimmed().toInt();
  Bold(true);
  Left(0, top, breite, top + 50, 20, GetLanguageText(label));
  Bold(false);
  Left(breite, top, W() - 20, top + 50, 20, QString::number(count));
}

// Only the side rules remain, so consecutive rows join into one box between the full parts that
// open and close it.
TUPPartRow::TUPPartRow(int32_t y, tPrinting* printJob, tZeitstudie* studie) : TUPPart(y, printJob, studie) {
  TopLine = false;
  BottomLine = false;
}

// ------------------------------------------------------------------ settings

void TUPPartSettings::Draw() {
  TUPPart::Draw();
  const int32_t w = W();
  // Lines are 50 high from Y + 50. With the heading and six option lines, the last line ends at Y
  // + 400, the height TUPPartSettings declares.
  int32_t y = Y + 50;
  auto zeile = [&](const QString& text) {
    Left(0, y, w - 20, y + 50, 20, text);
    y += 50;
  };
  Bold(true);
  zeile(GetLanguageText(1734));
  Bold(false);
  // Without a study, only the heading is drawn.
  if (!Studie) return;
  const tLGEinstellung& lg = Studie->GetLGEinstellung();
  zeile(GetLanguageText(1735) + QString::number(lg.StandardLG));
  QString modus;
  GetLGAuffuellenModusText(lg.AuffuellModus, true, false, modus);
  zeile(modus);
  // Variants 0, 1 and 2 pick texts 1736 to 1738; any higher variant shares text 1739.
  const int variante = lg.AuffuellVariante <= 2 ? 1736 + lg.AuffuellVariante : 1739;
  zeile(GetLanguageText(1740) + QStringLiteral(" ") + GetLanguageText(variante));
  const tGrundwerte& g = Studie->GetGrundwerte();
  // Modes 0 and 1 pick texts 1741 and 1742; any other mode picks 1743.
  const int wort = g.Modus <= 1 ? 1741 + g.Modus : 1743;
  zeile(GetLanguageText(1744) + QStringLiteral(" ") + GetLanguageText(wort));
  zeile(GetLanguageText(g.Byte0 != 0 ? 1746 : 1745));
}

// ------------------------------------------------------------------ periods

void TUPPartTimesCount::Draw() {
  TUPPart::Draw();
  LabelledCount(Y + 50, 1748, 1747, PeriodenAnzahl(Studie));
}

// On the left, start sits at 0..380 and end at 400..780. With two columns the same pair repeats,
// ending 20 before the right edge: w - 800..w - 420 and w - 400..w - 20.
void TUPPartTimesCaption::Draw() {
  TUPPart::Draw();
  const int32_t w = W();
  Bold(true);
  Left(0, Y, 380, Y + 50, 20, GetLanguageText(1749));
  Left(400, Y, 780, Y + 50, 20, GetLanguageText(1750));
  if (ZweiSpalten) {
    Left(w - 800, Y, w - 420, Y + 50, 20, GetLanguageText(1749));
    Left(w - 400, Y, w - 20, Y + 50, 20, GetLanguageText(1750));
  }
}

void TUPPartTimes::Draw() {
  TUPPart::Draw();
  const int32_t w = W();
  // One period fills a start cell and an end cell, each showing date and time joined by " - ". An
  // index past the last period leaves its cells empty, which happens in the right column of the
  // last row when the count is odd.
  auto periode = [&](int index, int32_t x1, int32_t x2, int32_t x3, int32_t x4) {
    if (index >= PeriodenAnzahl(Studie)) return;
    const tAgendaItem* p = Periode(Studie, index);
    if (!p) return;
    WertLeft(x1, Y, x2, Y + 50, 20, p->GetStartDatumStr() + QStringLiteral(" - ") + p->GetStartZeitStr());
    WertLeft(x3, Y, x4, Y + 50, 20, p->GetEndeDatumStr() + QStringLiteral(" - ") + p->GetEndeZeitStr());
  };
  periode(LinksIndex, 0, 380, 400, 780);
  if (ZweiSpalten) periode(RechtsIndex, w - 800, w - 420, w - 400, w - 20);
}

// ------------------------------------------------------------------ work places and points

void TUPPartAPCaption::Draw() {
  TUPPart::Draw();
  // The first line shows the work place's position itself; the second shows the number of its
  // measuring points, 0 for an unknown position.
  LabelledCount(Y + 50, 1752, 1751, APlatzPos);
  LabelledCount(Y + 100, 1754, 1753, MPAnzahl(APlatzAt(Studie, APlatzPos)));
}

namespace {
// Column i starts at i * 150 and is 130 wide, so the nine columns end at 1330 with 20 between
// neighbours.
constexpr int32_t kMPZelle = 130;
constexpr int32_t kMPAbstand = 150;
}  // namespace

void TUPPartMPCaption::Draw() {
  TUPPart::Draw();
  Bold(true);
  const int texte[] = {908, 1755, 1756, 1710, 1717, 1707, 1718, 1711, 1708};
  for (int i = 0; i < 9; ++i) {
    const int32_t x = i * kMPAbstand;
    // Column 2 holds a text and is left-aligned with indent 20; the numeric columns are
    // right-aligned with indent 1, the same as in TUPPartMP.
    if (i == 2)
      Left(x, Y, x + kMPZelle, Y + 50, 20, GetLanguageText(texte[i]));
    else
      Right(x, Y, x + kMPZelle, Y + 50, 1, GetLanguageText(texte[i]));
  }
}

void TUPPartMP::Draw() {
  TUPPart::Draw();
  auto zelle = [&](int i, const QString& text) {
    const int32_t x = i * kMPAbstand;
    if (i == 2)
      WertLeft(x, Y, x + kMPZelle, Y + 50, 20, text);
    else
      WertRight(x, Y, x + kMPZelle, Y + 50, 1, text);
  };
  // The point number is printed even when the work place or the point cannot be found; the
  // remaining cells then stay empty.
  zelle(0, QString::number(MPIndex));
  tAPlatz* ap = APlatzAt(Studie, APlatzPos);
  if (!ap || !ap->GetMPListe()) return;
  const tMPListe& liste = *ap->GetMPListe();
  const tMesspunkt* mp = liste.GetMesspunkt(MPIndex);
  if (!mp) return;
  zelle(1, QString::number(mp->GetAANr()));
  const uint8_t ub = mp->GetUBKennung();
  // Values 1 to 3 of GetUBKennung show texts 1757 to 1759 (1756 + value); any other value shows
  // "--".
  zelle(2, ub >= 1 && ub <= 3 ? GetLanguageText(1756 + ub) : QStringLiteral("--"));
  zelle(3, QString::number(liste.GetEZ(MPIndex)));
  zelle(4, QString::number(mp->FZ));
  // A zero LG here, or a zero Kennung below, is shown as "-" instead of 0.
  zelle(5, mp->LG == 0 ? QStringLiteral("-") : QString::number(mp->LG));
  const uint8_t kennung = mp->GetKennung();
  zelle(6, kennung == 0 ? QStringLiteral("-") : QString::number(kennung));
  QString s;
  FloatToStrWidth(8, 2, s, mp->GetAK());
  zelle(7, s);
  FloatToStrWidth(8, 2, s, mp->GetBZM());
  zelle(8, s);
}

// ------------------------------------------------------------------ sequence texts

void TUPPartATCount::Draw() {
  TUPPart::Draw();
  LabelledCount(Y + 50, 1761, 1760, TexteAnzahl(Studie));
}

void TUPPartATCaption::Draw() {
  TUPPart::Draw();
  const int32_t w = W();
  Bold(true);
  // Columns: number 0..150, code 150..400, text 400..w - 600, and the last 580 for the codes that
  // TUPPartAT draws in 100-wide cells.
  Right(0, Y, 150, Y + 50, 1, GetLanguageText(908));
  Left(150, Y, 400, Y + 50, 20, GetLanguageText(909));
  Left(400, Y, w - 600, Y + 50, 20, GetLanguageText(1762));
  Left(w - 600, Y, w - 20, Y + 50, 20, GetLanguageText(913));
}

void TUPPartAT::Draw() {
  TUPPart::Draw();
  const int32_t w = W();
  WertRight(0, Y, 150, Y + 50, 1, QString::number(AblaufNr));
  const tAblauftextListe* liste = Studie ? Studie->GetAblauftextListe() : nullptr;
  // When the list is missing or the number is out of range, only the number cell is drawn. The
  // text is looked up by its number, not by its position.
  if (!liste || AblaufNr < 0 || AblaufNr > liste->Count()) return;
  const tAblauftext* t = liste->FindNr(static_cast<uint16_t>(AblaufNr));
  if (!t) return;
  Left(150, Y, 400, Y + 50, 20, t->GetCode());
  Left(400, Y, w - 600, Y + 50, 20, t->GetText());
  // Codes are 1-based and sit in 100-wide cells from w - 600: code 1 at w - 600, code 2 at w -
  // 500.
  for (int i = 1; i <= t->GetEFGAnzahl(); ++i) {
    const int32_t x = w - 600 + (i - 1) * 100;
    Left(x, Y, x + 100, Y + 50, 20, t->GetEFGCode(i));
  }
}

// ------------------------------------------------------------------ change protocol

void TUPPartANCount::Draw() {
  TUPPart::Draw();
  LabelledCount(Y + 50, 1764, 1763, ProtokollAnzahl(Studie));
}

void TUPPartANCaption::Draw() {
  TUPPart::Draw();
  Bold(true);
  Right(0, Y, 130, Y + 50, 1, GetLanguageText(908));
  Right(150, Y, 280, Y + 50, 1, GetLanguageText(1765));
  Left(300, Y, W() - 20, Y + 50, 20, GetLanguageText(1766));
}

void TUPPartAN::Draw() {
  TUPPart::Draw();
  WertRight(0, Y, 130, Y + 50, 1, QString::number(EintragNr));
  if (ProtokollAnzahl(Studie) <= 0) return;
  // EintragNr is 1-based while GetEintrag takes a 0-based index, hence EintragNr - 1.
  const tProtokollItemBase* e = Studie->GetProtokoll().GetEintrag(EintragNr - 1);
  if (!e) return;
  WertRight(150, Y, 280, Y + 50, 1, QString::number(e->APlatzNr));
  Left(300, Y, W() - 20, Y + 50, 20, e->GetZeile());
}

// ------------------------------------------------------------------ page

TPageUrProt::TPageUrProt(tPrintingEx* owner, int32_t pageNo) : tPrintingPage(owner, pageNo, 0) {}

TUPPart* TPageUrProt::Insert(std::unique_ptr<TUPPart> part) {
  Parts.push_back(std::move(part));
  return Parts.back().get();
}

void TPageUrProt::Draw() {
  tPrintingEx& doc = *Owner;
  // Caption and SubCaption are set on the shared document before the header is drawn, so each
  // raw-data page gets its own heading even when other pages of the same document use different
  // ones.
  doc.Caption = GetLanguageText(1798);
  doc.SubCaption.clear();
  DrawBRELOXHeader(doc, PageNo, doc.GetPrinter().GetClientWidth());
  for (const auto& p : Parts) p->Draw();
}

// ------------------------------------------------------------------ placement

namespace {
// Places parts top-down on the current page, comparing y_ with the printable height. The page
// number is held by reference, so every page break advances the caller's counter. Construction
// already opens the first page.
class UPLayout {
 public:
  UPLayout(tPrintingEx* doc, tZeitstudie* studie, int32_t& pageNo)
      : doc_(doc), studie_(studie), pageNo_(pageNo), hoehe_(doc->GetPrinter().GetClientHeight()) {
    NeueSeite();
  }

  template <class T>
  std::unique_ptr<T> Make() {
    // The y given here is provisional; Alone, Put and Group set Y again when they place the part.
    return std::make_unique<T>(y_, doc_, studie_);
  }

  // A part alone; the caption is repeated at the top of a new page.
  TUPPart* Alone(std::unique_ptr<TUPPart> part, std::unique_ptr<TUPPart> caption = nullptr) {
    part->Y = y_;
    // When the part does not fit, the current page is closed and the part moves to the next page.
    // A given caption goes first there with a top rule; without one, the part itself takes the top
    // rule to open a new box. A caption given while the part still fits is dropped with its
    // unique_ptr.
    if (y_ + part->GetHeight() > hoehe_) {
      Umbruch();
      if (caption) {
        caption->Y = y_;
        caption->TopLine = true;
        y_ += caption->GetHeight();
        seite_->Insert(std::move(caption));
      } else {
        part->TopLine = true;
      }
      // Y is set again after the caption, which took the part's old place.
      part->Y = y_;
    }
    y_ += part->GetHeight();
    // The returned pointer stays valid, since the page owns the part.
    return seite_->Insert(std::move(part));
  }

  // A part at the current y without a fit test.
  void Put(std::unique_ptr<TUPPart> part) {
    // Called only for the settings part, the first part on a fresh page.
    part->Y = y_;
    y_ += part->GetHeight();
    seite_->Insert(std::move(part));
  }

  // Parts that stay together on one page.
  void Group(std::vector<std::unique_ptr<TUPPart>> parts) {
    // The whole group's height decides the break, so a count, its caption and the first row stay
    // together on one page. For example, 150 + 50 + 50 = 250 must fit below y_.
    int32_t summe = 0;
    for (const auto& p : parts) summe += p->GetHeight();
    if (y_ + summe > hoehe_) {
      Umbruch();
      parts.front()->TopLine = true;
    }
    for (auto& p : parts) {
      p->Y = y_;
      y_ += p->GetHeight();
      seite_->Insert(std::move(p));
    }
  }

  TPageUrProt* seite_ = nullptr;

 private:
  void NeueSeite() {
    // seite_ takes the page's pointer before ownership passes to the document's page objects.
    auto page = std::make_unique<TPageUrProt>(doc_, pageNo_);
    seite_ = page.get();
    doc_->Pages.AddPageNo(pageNo_);
    // If InsertPage fails, an exception naming the page number is raised.
    if (!doc_->PageObjects->InsertPage(std::move(page)))
      throw Exception(QStringLiteral("Doppelte Seitennummer (%1).").arg(pageNo_));
    y_ = kKopf;
  }
  void Umbruch() {
    // The last part of the closed page gets a bottom rule, so its box ends on that page.
    if (!seite_->Parts.empty()) seite_->Parts.back()->BottomLine = true;
    ++pageNo_;
    NeueSeite();
  }

  tPrintingEx* doc_;
  tZeitstudie* studie_;
  // A reference to the caller's counter, so page breaks here advance it.
  int32_t& pageNo_;
  int32_t hoehe_;
  int32_t y_ = kKopf;
};

// Builds a vector of differently typed parts, in argument order, for Group.
template <class... P>
std::vector<std::unique_ptr<TUPPart>> Gruppe(std::unique_ptr<P>... parts) {
  std::vector<std::unique_ptr<TUPPart>> v;
  (v.push_back(std::move(parts)), ...);
  return v;
}
}  // namespace

void WriteUrprotokollPages(tPrintingEx* document, tZeitstudie* studie, bool mitAblauftexten, int32_t& pageNo) {
  if (!document) throw Exception(QStringLiteral("Ungültiges Druckausgabeobjekt (WriteUrprotokollPages)."));
  if (!studie) throw Exception(QStringLiteral("Ungültige Zeitstudie (WriteUrprotokollPages)."));
  const int32_t breite = document->GetPrinter().GetClientWidth();
  UPLayout l(document, studie, pageNo);
  // Settings come first on the fresh page, without a fit test.
  l.Put(l.Make<TUPPartSettings>());

  // Periods: two columns on a wide page, the left one holding the first half.
  const int n = PeriodenAnzahl(studie);
  if (n > 0) {
    // Two columns are used only when the page is wider than 1640 and there are at least two
    // periods. The left column takes the larger half; for example, 5 periods give rows 0..2 with
    // right indices 3, 4 and an empty 5.
    const bool zwei = breite > 1640 && n > 1;
    const int links = zwei ? (n + 1) / 2 : n;
    auto caption = [&] {
      auto c = l.Make<TUPPartTimesCaption>();
      c->ZweiSpalten = zwei;
      return c;
    };
    auto zeile = [&](int r) {
      auto z = l.Make<TUPPartTimes>();
      z->ZweiSpalten = zwei;
      z->LinksIndex = r;
      z->RechtsIndex = r + links;
      return z;
    };
    // The count, a caption and the first row form one group. Each later row stands alone, with a
    // fresh caption held in reserve for a page break.
    l.Group(Gruppe(l.Make<TUPPartTimesCount>(), caption(), zeile(0)));
    for (int r = 1; r < links; ++r) l.Alone(zeile(r), caption());
  } else {
    // Without periods, the count part closes its own box.
    auto c = l.Make<TUPPartTimesCount>();
    c->BottomLine = true;
    l.Alone(std::move(c));
  }

  // Work places with their points.
  for (int pos = 1; pos <= studie->GetAPlatzListe().Count(); ++pos) {
    auto ap = l.Make<TUPPartAPCaption>();
    ap->APlatzPos = pos;
    const int m = MPAnzahl(APlatzAt(studie, pos));
    // A work place without points becomes a lone caption box with its own bottom rule.
    if (m <= 0) {
      ap->BottomLine = true;
      l.Alone(std::move(ap));
      continue;
    }
    auto punkt = [&](int i) {
      auto p = l.Make<TUPPartMP>();
      p->APlatzPos = pos;
      p->MPIndex = i;
      return p;
    };
    l.Group(Gruppe(std::move(ap), l.Make<TUPPartMPCaption>(), punkt(1)));
    for (int i = 2; i <= m; ++i) l.Alone(punkt(i), l.Make<TUPPartMPCaption>());
  }

  // The study's own sequence texts.
  if (mitAblauftexten) {
    const int t = TexteAnzahl(studie);
    if (t > 0) {
      const tAblauftextListe& liste = *studie->GetAblauftextListe();
      auto zeile = [&](int i) {
        auto z = l.Make<TUPPartAT>();
        const tAblauftext* text = liste.GetAblauftext(i);
        // Rows store the text's number rather than its position, since TUPPartAT looks the text up
        // by number; a missing text gives 0.
        z->AblaufNr = text ? text->GetNr() : 0;
        return z;
      };
      l.Group(Gruppe(l.Make<TUPPartATCount>(), l.Make<TUPPartATCaption>(), zeile(1)));
      for (int i = 2; i <= t; ++i) l.Alone(zeile(i), l.Make<TUPPartATCaption>());
    } else {
      auto c = l.Make<TUPPartATCount>();
      c->BottomLine = true;
      l.Alone(std::move(c));
    }
  }

  // Change protocol; its last row closes the box.
  const int a = ProtokollAnzahl(studie);
  if (a > 0) {
    auto zeile = [&](int i) {
      auto z = l.Make<TUPPartAN>();
      z->EintragNr = i;
      return z;
    };
    auto erste = zeile(1);
    // The page owns the part after the move, so this raw pointer stays valid; the loop leaves it
    // on the last row placed.
    TUPPart* letzte = erste.get();
    l.Group(Gruppe(l.Make<TUPPartANCount>(), l.Make<TUPPartANCaption>(), std::move(erste)));
    for (int i = 2; i <= a; ++i) letzte = l.Alone(zeile(i), l.Make<TUPPartANCaption>());
    // The change protocol is the last section, so no following part draws a top rule that would
    // close its table; its last row does that itself.
    letzte->BottomLine = true;
  } else {
    auto c = l.Make<TUPPartANCount>();
    c->BottomLine = true;
    l.Alone(std::move(c));
  }
  // Leaves pageNo one past the last page used, for whatever the caller places next.
  ++pageNo;
}

// ------------------------------------------------------------------ print job

tUPPrinting::tUPPrinting(tZeitstudie* studie, bool mitAblauftexten)
    : tPrintingEx(0, false, 1), Studie(studie), MitAblauftexten(mitAblauftexten) {
  if (studie) SourceFileName = studie->GetDateiname();
}

void tUPPrinting::WritePageList() {
  // Both page lists are emptied first, so pages numbered from 1 again do not meet the old numbers
  // in PageObjects.
  Pages.FreeAll();
  PageObjects->FreeAll();
  int32_t pageNo = 1;
  WriteUrprotokollPages(this, Studie, MitAblauftexten, pageNo);
}

/*
 * Draws the sequence-text list: a page that sets the heading and, with remarks, opens the remark
 * file, and one part per sequence text that looks up that text's standard remark, counts the rows
 * it needs and draws them inside a framed box. The page's remark handle and status are shared by
 * all its parts; a part reads a remark only while the page's status is sbOk, and the destructor
 * closes the file only in that case. A part's height is Zeilen times 60, so the row count worked
 * out in the constructor must match what Draw lays out.
 */
#include "reports/textliste.h"

#include <array>

#include "base/lang/languagetexts.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/zaliste.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "study/ablauftext.h"
#include "study/studyaccess.h"

namespace {
// Height of one row; GetHeight in the header multiplies Zeilen by the same 60.
constexpr int32_t kZeile = 60;

// The normal font is set before the remark's wrapped lines are counted, so the count matches the
// text Draw writes in that font.
void Schrift(tMetaFileRecorder& r, bool fett) {
  platform::tCanvasFont& f = r.GetFont();
  f.Name = QStringLiteral("Arial");
  f.Height = -30;
  f.Color = Qt::black;
  f.Style = fett ? platform::fsBold : 0;
}
// The page's document, after the nil checks of a row.
tPrinting* GeprueftesDokument(tPageTextliste* page, const tAblauftext* text) {
  if (!page)
    throw EDevException(QStringLiteral("Ungültige Druckseiteninstanz."), QStringLiteral("tPartTextliste.Create"));
  if (!text)
    throw EDevException(QStringLiteral("Ungültige Ablauftextinstanz."), QStringLiteral("tPartTextliste.Create"));
  return page->Owner;
}
}  // namespace

tPageTextliste::tPageTextliste(tPrintingEx* owner, bool mitBemerkungen, int32_t pageNo)
    : tPrintingPageEx(owner, pageNo), MitBemerkungen(mitBemerkungen) {
  const int32_t w = owner->GetPrinter().GetClientWidth();
  if (w < 1210)
    throw EDevException(QStringLiteral("Die Seitenbreite ist nicht ausreichend (Textliste)."),
                        QStringLiteral("tPageTextListeEx.Create"));
  // The eight fixed columns take 1110 together (90+170+120+150+150+150+100+180), so a client width
  // of 1900 leaves 790 for the description.
  BeschreibungBreite = std::max(100, w - 1110);
  // Parts are placed from y 350 downward; the part constructor passes this value as its top.
  PartsBottom = 350;
  // BemStatus becomes sbOk only if the file opened, which gates both the parts' lookups and the
  // close in the destructor.
  if (MitBemerkungen) OpenStdBemerkungDatei(-2, BemDatei.data(), BemStatus);
}

tPageTextliste::~tPageTextliste() {
  // Nothing to close when remarks are off or the open failed; the close result is not checked.
  if (!MitBemerkungen || BemStatus != sbOk) return;
  int result = sbOk;
  CloseStdBemerkungDatei(BemDatei.data(), result);
}

void tPageTextliste::Draw() {
  // Caption and subcaption are set before the header is drawn, then the base Draw draws the rows.
  Owner->Caption = QStringLiteral("Textliste");
  Owner->SubCaption.clear();
  DrawBRELOXHeader(*Owner, PageNo, Owner->GetPrinter().GetClientWidth());
  tPrintingPageEx::Draw();
}

tPartTextliste::tPartTextliste(tPageTextliste* page, int position, bool ersteAufSeite, const tAblauftext* text)
    : tPrintingPart(GeprueftesDokument(page, text), 0, page ? page->PartsBottom : 0),
      Seite(page),
      Ablauftext(text),
      ErsteAufSeite(ersteAufSeite),
      Position(position) {
  if (page->MitBemerkungen && page->BemStatus == sbOk) {
    // As specified, the lookup leaves the record manager's error reports off for the run.
    BtrvErrorReports = false;
    // Only the first 7 characters of the built key are used, both for the probe and for the record
    // that is read.
    const QString key = BuildStdBemerkungKey(text->GetCodeKey()).left(7);
    tStdBemerkung probe(key);
    std::array<uint8_t, 8> keyBuf{};
    std::copy_n(probe.Satz().begin(), keyBuf.size(), keyBuf.begin());
    // A key-equal probe on key 0 with the first 8 bytes of the probe record; it only checks that
    // the remark exists.
    BtrvGetKeyEqual(page->BemDatei.data(), keyBuf.data(), static_cast<uint16_t>(keyBuf.size()), 0);
    // A missing remark is not an error: HatBemerkung stays false and the row has no remark lines.
    if (BtrvOk()) {
      tStdBemerkung remark(key);
      int result = 0;
      remark.Read(page->BemDatei.data(), result);
      if (result != 0)
        throw Exception(DelphiFormat(QStringLiteral("Fehler (%D) beim Lesen der Bemerkung zu \"%S\"."), {result, key}));
      StdBemerkung = remark.GetText();
      HatBemerkung = true;
    }
  }
  tMetaFileRecorder& r = *Printing->Recorder;
  Schrift(r, false);
  // One row for the data, the wrapped remark lines at width minus the number column, one more for
  // the column headings; e.g. first on the page with a remark wrapping to 2 lines gives 4 rows,
  // height 240.
  Zeilen = 1;
  if (HatBemerkung) Zeilen += r.GetWrapLineCount(StdBemerkung, GetWidth() - 90, kZeile);
  if (ErsteAufSeite) Zeilen += 1;
}

int32_t tPartTextliste::GetWidth() { return Printing->GetPrinter().GetClientWidth(); }

void tPartTextliste::Draw() {
  tMetaFileRecorder& r = *Printing->Recorder;
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  // Clear brush so the rectangle draws only its frame over the whole part, remark lines included.
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  Schrift(r, true);
  platform::tCanvasPen& pen = r.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::Solid;
  pen.Width = 4;
  r.Rectangle(X, Y, X + w, Y + h);
  const int32_t breiten[] = {90, 170, Seite->BeschreibungBreite, 120, 150, 150, 150, 100, 180};
  // Draws the 8 inner column lines for one row only; the remark lines below have none.
  auto separatoren = [&](int32_t top) {
    int32_t x = X;
    for (int i = 0; i < 8; ++i) {
      x += breiten[i];
      r.MoveTo(x, top);
      r.LineTo(x, top + kZeile - 1);
    }
  };
  // The cell's x is X plus the widths of all columns before it; right alignment is reset to left
  // afterwards so later text is not affected.
  auto zelle = [&](int i, int32_t top, const QString& text, int align) {  // 0 left, 1 centre, 2 right
    int32_t x = X;
    for (int k = 0; k < i; ++k) x += breiten[k];
    const tRect rc{x, top, x + breiten[i], top + kZeile};
    if (align == 1) {
      Printing->DrawTextCenter(rc, text);
    } else if (align == 2) {
      r.SetTextAlign(2);
      Printing->DrawTextRight(rc, 10, text);
      r.SetTextAlign(0);
    } else {
      r.SetTextAlign(0);
      Printing->DrawTextLeft(rc, 10, text, false);
    }
  };
  int32_t top = Y;
  if (ErsteAufSeite) {
    r.MoveTo(X, top + kZeile);
    r.LineTo(X + w, top + kZeile);
    const char* koepfe[] = {"Nr.", "Code", "Ablaufbeschreibung", "AA-Nr.", "ZA-Men.",
                            "ZA-Mas.", "ZA-Mat.", "AK", "BZM"};
    for (int i = 0; i < 9; ++i) zelle(i, top, QString::fromLatin1(koepfe[i]), i == 2 ? 0 : 1);
    separatoren(top);
    top += kZeile;
  }
  Schrift(r, false);
  pen.Width = 0;
  // Number of rows above any remark: heading row plus data row, or only the data row.
  const int kopf = ErsteAufSeite ? 2 : 1;
  // The line under the data row is drawn only when remark lines follow it.
  if (Zeilen > kopf) {
    r.MoveTo(X, top + kZeile);
    r.LineTo(X + w, top + kZeile);
  }
  zelle(0, top, QString::number(Position), 2);
  zelle(1, top, Ablauftext->GetCode(), 0);
  zelle(2, top, Ablauftext->GetText(), 0);
  zelle(3, top, QString::number(Ablauftext->GetNr()), 2);
  // Without study access the three time-kind cells stay blank.
  const tZAListe* za = StudyAccess() ? StudyAccess()->GetZeitarten() : nullptr;
  for (uint8_t g = 0; g < 3; ++g)
    zelle(4 + g, top, za ? za->GetCode(g, Ablauftext->GetZeitart(g)).trimmed() : QString(), 0);
  zelle(7, top, QString::number(Ablauftext->WertWort), 2);
  zelle(8, top, DelphiFormat(QStringLiteral("%.2F"), {static_cast<double>(Ablauftext->Wert)}), 2);
  separatoren(top);
  if (HatBemerkung && Zeilen > kopf) {
    int n = 0;
    r.WrapTextOut(StdBemerkung, tRect{X + 90, top + kZeile, w, Y + h}, kZeile, true, n);
  }
}

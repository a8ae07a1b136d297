/*
 * Implements the shared base of the entry sheets and the layer that serves their callbacks. The
 * base holds the sheet origin X/Y: SetOrigin derives it from paper coordinates, and DrawTitle and
 * DrawLogo draw relative to it. The base also registers page numbers counting up from FirstPage.
 * The derived record class forwards each callback of its copied information record and throws a
 * developer exception when one is unassigned. It also serves EFG catalogue texts, and standard
 * remarks from a remark file that is opened at most once and closed in the destructor.
 */
#include "reports/erfassbogenprinting.h"

#include <QFontDatabase>
#include <algorithm>
#include <array>

#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/delphiformat.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "printing/breloxsymbol.h"
#include "printing/extendedprinter.h"
#include "printing/header.h"
#include "study/ablauftext.h"

namespace {

// The routine name is appended to the class prefix, so DoGetText yields the context
// tErfassbogenPrnEx.DoGetText.
[[noreturn]] void RaiseNichtZugeordnet(const char* routine) {
  throw EDevException(QStringLiteral("Ereignis nicht zugeordnet."),
                      QStringLiteral("tErfassbogenPrnEx.") + QString::fromLatin1(routine));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrinting

tErfassbogenPrinting::tErfassbogenPrinting(const QString& fileName, bool logo, int32_t firstPage, bool rotate180)
    : tPrinting(1, false, 0), Logo(logo), Rotate180(rotate180), FirstPage(firstPage), FileName(fileName) {
  // The caption is text 764; subtitle, title and customer text are cleared, so the sheets start
  // with none of them.
  SourceFileName = fileName;
  Caption = GetLanguageText(764);
  SubCaption.clear();
  Title.clear();
  CustomerText.clear();
}

// Every page turns by the same angle, 180 or 0; the page number is ignored.
int32_t tErfassbogenPrinting::GetPageRotation(int32_t) { return Rotate180 ? 180 : 0; }

QString tErfassbogenPrinting::GetTitle() {
  // Both separators are searched, so either path style works. With neither present, cut is -1 and
  // mid(0) keeps the whole name. Example: for C:\data/x.zs the cut is 7 and the name is x.zs.
  const qsizetype cut = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
  const QString name = FileName.mid(cut + 1);
  // A path ending in a separator leaves an empty name, which falls back to the base title.
  return name.isEmpty() ? tPrinting::GetTitle() : name + QStringLiteral(" Erfassungsbogen");
}

QString tErfassbogenPrinting::PageText(int32_t pageNo) {
  return DelphiFormat(GetLanguageText(879), {pageNo});
}

QString tErfassbogenPrinting::FileText() const {
  return DelphiFormat(GetLanguageText(878), {FileNameWithoutFolder(FileName)});
}

void tErfassbogenPrinting::SetOrigin(int32_t paperX, int32_t paperY) {
  const tExtendedPrinter& p = GetPrinter();
  // Clamped at 0, so a point inside the unprintable margin maps to the printable corner. Example:
  // paperX 100 with a left offset of 150 gives X = 0, not -50.
  X = std::max(0, paperX - p.GetPhysicalOffsetLeft());
  Y = std::max(0, paperY - p.GetPhysicalOffsetTop());
}

QString tErfassbogenPrinting::TitleFontName() {
  // Looked up once and kept in a function-local static. The match ignores case, but the returned
  // name is the spelling in the code.
  static const QString name = [] {
    const QString avant = QStringLiteral("Avant Guard");
    for (const QString& f : QFontDatabase::families())
      if (f.compare(avant, Qt::CaseInsensitive) == 0) return avant;
    return QStringLiteral("Arial");
  }();
  return name;
}

void tErfassbogenPrinting::DrawTitle(const QString& title, int32_t width, int32_t pageNo, bool withLogo) {
  tMetaFileRecorder& r = *Recorder;
  platform::tCanvasFont& font = r.GetFont();
  font.Name = TitleFontName();
  font.Style = 0;
  font.Color = Qt::black;
  r.GetBrush().Style = platform::tBrushStyle::Clear;
  // The previous alignment is saved here and restored at the end, so callers keep their own
  // alignment.
  const uint16_t oldAlign = r.SetTextAlign(platform::TA_LEFT | platform::TA_BASELINE);

  font.Height = -55;
  const int tx = X + (withLogo ? 150 : 0);
  // The clip box runs from 70 above to 20 below the baseline Y. Its right edge is X + 1050, and
  // max keeps that edge from lying left of the text start.
  r.TextRect(tRect{tx, Y - 70, std::max(tx, X + 1050), Y + 20}, tx, Y, title);

  font.Height = -35;
  const QString page = PageText(pageNo);
  const int right = X + width;
  // The page text is measured after the switch to height -35, so its width matches the font it is
  // drawn in.
  const int pageLeft = right - r.TextWidth(page);
  const int fx = X + 1850;
  // The file text is clipped 30 units before the page text. If the page text reaches further left
  // than X + 1850, max collapses the box to zero width instead of inverting it.
  r.TextRect(tRect{fx, Y - 50, std::max(fx, pageLeft - 30), Y + 15}, fx, Y, FileText());

  r.SetTextAlign(platform::TA_RIGHT | platform::TA_BASELINE);
  r.TextOut(right, Y, page);
  r.SetTextAlign(oldAlign);
}

void tErfassbogenPrinting::DrawLogo() {
  tMetaFileRecorder& r = *Recorder;
  const tRect frame{X, Y, X + 130, Y + 130};
  const tRect inner{X + 10, Y + 10, X + 120, Y + 120};
  // The customer logo when one is set and its file exists (the media attachments install the
  // drawer); then the frame around it.
  if (DrawClientLogo(r, inner)) {
    // The frame is drawn only around a customer logo, with a thin solid pen and no fill.
    r.GetPen().Width = 1;
    r.GetPen().Color = Qt::black;
    r.GetPen().Style = platform::tPenStyle::Solid;
    r.GetBrush().Style = platform::tBrushStyle::Clear;
    r.RectangleRect(frame);
    return;
  }
  // Without a customer logo the maker's symbol is drawn at the origin instead, with no frame.
  DrawBRELOXSymbol(&r, X, Y);
}

void tErfassbogenPrinting::AddPages(int32_t count) {
  // Example: FirstPage 5 and count 3 register pages 5, 6 and 7; a count of 0 or less adds none.
  for (int32_t i = 0; i < count; ++i) Pages.AddPageNo(FirstPage + i);
}

void tErfassbogenPrinting::ShowMarginWarning() {
  // Shown only when at least one page is registered, so an empty document gives no message.
  if (GetPageCount() > 0) ShowInfo(GetLanguageText(880) + u' ' + GetLanguageText(881));
}

// ---------------------------------------------------------------------------------------------
// tErfassbogenPrnEx

tErfassbogenPrnEx::tErfassbogenPrnEx(const QString& fileName, const tErfassbogenInfo& info, bool logo,
                                     int32_t firstPage, bool rotate180)
    : tErfassbogenPrinting(fileName, logo, firstPage, rotate180), Info_(info) {
  // Without a master-data application the catalogue stays null, and GetEFGText then returns
  // blanks.
  if (tStammApp* app = StammApp()) EFGKatalog = app->EFGKatalog.get();
}

tErfassbogenPrnEx::~tErfassbogenPrnEx() {
  // The file is closed only when OpenBemerkungen succeeded; the close result is discarded.
  if (BemDateiOffen) {
    int result = 0;
    CloseStdBemerkungDatei(BemDatei.data(), result);
  }
}

QString tErfassbogenPrnEx::DoGetText(int32_t nr) const {
  if (!Info_.DoGetText) RaiseNichtZugeordnet("DoGetText");
  return Info_.DoGetText(nr);
}

QString tErfassbogenPrnEx::DoGetZA(int32_t nr) const {
  if (!Info_.DoGetZA) RaiseNichtZugeordnet("DoGetZA");
  return Info_.DoGetZA(nr);
}

void tErfassbogenPrnEx::DoGetExtText(int32_t nr, bool& exists, QString& code, QString& text) const {
  if (!Info_.DoGetExtText) RaiseNichtZugeordnet("DoGetExtText");
  // The outputs are reset before the call, so a callback that sets nothing reports a missing entry
  // with empty code and text.
  exists = false;
  code.clear();
  text.clear();
  Info_.DoGetExtText(nr, exists, code, text);
}

const tAblauftext* tErfassbogenPrnEx::DoGetAblauftext(int32_t nr) const {
  if (!Info_.DoGetAblauftext) RaiseNichtZugeordnet("DoGetAblauftext");
  return Info_.DoGetAblauftext(nr);
}

void tErfassbogenPrnEx::DoGetMakro(int32_t cell, QChar& key, QString& label, QString& name) const {
  if (!Info_.DoGetMakro) RaiseNichtZugeordnet("DoGetMakro");
  // A key of QChar(0) means no key when the callback leaves it unset.
  key = QChar(0);
  label.clear();
  name.clear();
  Info_.DoGetMakro(cell, key, label, name);
}

int32_t tErfassbogenPrnEx::PageCountFor(int32_t sequences, int32_t perPage) {
  // Example: 31 sequences at 30 per page give (30 / 30) + 1 = 2 pages, and 30 sequences give 1. An
  // empty study still yields one blank page.
  if (sequences <= 0 || perPage <= 0) return 1;
  return (sequences - 1) / perPage + 1;
}

QString tErfassbogenPrnEx::GetEFGText(const QString& code) const {
  const QString c = code.left(2);
  // Twenty blanks keep the column width when no catalogue is available.
  if (!EFGKatalog) return QString(20, u' ');
  return EFGKatalog->GetCodeText(c, 20);
}

void tErfassbogenPrnEx::OpenBemerkungen() {
  // Calling again while open does nothing. A failed open leaves the flag false, so a later call
  // tries again.
  if (BemDateiOffen) return;
  int result = -1;
  OpenStdBemerkungDatei(-2, BemDatei.data(), result);
  BemDateiOffen = result == sbOk;
}

std::unique_ptr<tStdBemerkung> tErfassbogenPrnEx::GetStdBemerkung(const tAblauftext& text) {
  if (!BemDateiOffen) return nullptr;
  // The global error-report flag is cleared before the key lookup and is not restored here.
  BtrvErrorReports = false;
  // The key is cut to 7 characters. The first 8 bytes of a probe record built from it become the
  // buffer for an equal-key search on key 0.
  const QString key = BuildStdBemerkungKey(text.GetCodeKey()).left(7);
  tStdBemerkung probe(key);
  std::array<uint8_t, 8> keyBuf{};
  std::copy_n(probe.Satz().begin(), keyBuf.size(), keyBuf.begin());
  BtrvGetKeyEqual(BemDatei.data(), keyBuf.data(), static_cast<uint16_t>(keyBuf.size()), 0);
  // A key that is not found is not an error; the sequence simply has no remark.
  if (!BtrvOk()) return nullptr;
  auto remark = std::make_unique<tStdBemerkung>(key);
  int result = 0;
  // The record at the found position is read into a fresh object. A read failure shows text 876
  // with the last status and the key.
  remark->Read(BemDatei.data(), result);
  if (result != sbOk) {
    ShowError(DelphiFormat(GetLanguageText(876), {BtrvLastStatus, key}));
    return nullptr;
  }
  return remark;
}

/*
 * Builds the report page header into the current page of a document's recorder and supplies the
 * pieces it uses. Header settings come from an installable source or from the application object,
 * and the logo from an installable drawer; both are held in function-local statics.
 * DrawBRELOXHeader sets brush, pen and font on the current page and draws three frames 250 high.
 * It then fills the middle cell with texts and the split source file name, the logo cell with the
 * customer logo or the maker's symbol, and the information cell with the maker line, title, date
 * and time and the page counter. Every drawing call goes through the recorder's canvas, so a page
 * must already be started.
 */
#include "printing/header.h"

#include <QLocale>

#include "base/text/delphiformat.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "frame/breloxapp.h"
#include "platform/hooks.h"
#include "printing/breloxsymbol.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingservices.h"

namespace {

// Created on first use and shared by SetClientLogoDrawer, DrawClientLogo and DrawBRELOXHeader; an
// empty function means no drawer.
tClientLogoDrawer& LogoDrawer() {
  static tClientLogoDrawer drawer;
  return drawer;
}

// Returns the first character that is neither a letter nor a space, e.g. "dd.MM.yy" gives '.' and
// "HH:mm" gives ':'; a format made only of letters and spaces gives the fallback.
QChar SeparatorOf(const QString& format, QChar fallback) {
  for (const QChar c : format)
    if (!c.isLetter() && !c.isSpace()) return c;
  return fallback;
}

// Both slash kinds count, so paths written with either split the same way.
bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

void CheckStyle(int style) {
  if (style != 0 && style != 1)
    throw EDevException::CreateFmt(QStringLiteral("Ungültiger Druckkopfstil (%D)."), {style},
                                   QStringLiteral("DrawBRELOXHeader"));
}

// An empty function here makes HeaderSettings fall back to the application object.
std::function<tHeaderSettings()>& SettingsSource() {
  static std::function<tHeaderSettings()> source;
  return source;
}

}  // namespace

void SetHeaderSettingsSource(std::function<tHeaderSettings()> source) {
  platform::noteHook("SetHeaderSettingsSource", static_cast<bool>(source));
  SettingsSource() = std::move(source);
}

// An installed source replaces everything below. Without an application object only the title is
// filled and HasApplication stays false, so the header never asks for a customer logo.
tHeaderSettings HeaderSettings() {
  if (SettingsSource()) return SettingsSource()();
  tHeaderSettings s;
  if (tBreloxApp* app = BreloxApp()) {
    s.Style = app->Druckkopf;
    s.Text1 = app->Kopftext1;
    s.Text2 = app->Kopftext2;
    s.Title = app->GetTitle();
    s.HasApplication = true;
  } else {
    s.Title = ApplicationTitle();
  }
  return s;
}

QString BRELOXMakerLine() { return QStringLiteral("BRELOX GmbH"); }

void SetClientLogoDrawer(tClientLogoDrawer drawer) {
  platform::noteHook("SetClientLogoDrawer", static_cast<bool>(drawer));
  LogoDrawer() = std::move(drawer);
}

// Answers false without calling anything when no drawer is installed.
bool DrawClientLogo(tMetaFileRecorder& recorder, const platform::tRect& rect) {
  return LogoDrawer() && LogoDrawer()(recorder, rect);
}

// Day, month, hour and minute are padded to two digits and the year to four; e.g. hour 9, minute 5
// with ':' gives "09:05".
QString HeaderDateTimeText(const QDate& date, const QTime& time) {
  const QLocale locale;
  const QChar ds = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('.'));
  const QChar ts = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  const QString d = two(date.day()) + ds + two(date.month()) + ds +
                    QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
  const QString t = QStringLiteral(" - ") + two(time.hour()) + ts + two(time.minute());
  return (d + t).trimmed();
}

// Example with a width that fits none of the shorter forms: "C:\a\b\c\" tries "C:\...\b\c\", then
// "C:\...\c\", then "C:\...\", and finally returns "...\" without the drive.
QString MinimizeName(const QString& directory, int maxWidth,
                     const std::function<int(const QString&)>& width) {
  if (width(directory) <= maxWidth) return directory;
  // Prefix: a drive ("C:") or the root separator; then the folder names.
  QString prefix;
  QString rest = directory;
  // The separator is the first slash of either kind in the directory, else a backslash.
  const QChar sep = [&]() -> QChar {
    for (const QChar c : directory)
      if (IsSeparator(c)) return c;
    return QChar(u'\\');
  }();
  // A colon at index 1 marks a drive prefix such as "C:".
  if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':')) {
    prefix = rest.left(2);
    rest = rest.mid(2);
  }
  if (!rest.isEmpty() && IsSeparator(rest.at(0))) {
    prefix += rest.at(0);
    rest = rest.mid(1);
  }
  // Empty parts are skipped, so a trailing or doubled separator yields no empty folder names.
  QStringList folders = rest.split(sep, Qt::SkipEmptyParts);
  const QString dots = QStringLiteral("...") + sep;
  while (!folders.isEmpty()) {
    folders.removeFirst();
    const QString candidate = prefix + dots + (folders.isEmpty() ? QString() : folders.join(sep) + sep);
    if (width(candidate) <= maxWidth) return candidate;
  }
  return dots;
}

void DrawBRELOXHeader(tPrinting& printing, int32_t pageNo, int width) {
  tMetaFileRecorder& rec = *printing.Recorder;
  // All geometry runs from x 0 to w and y 0 to 250, the header height.
  const int w = width == -1 ? printing.GetPrinter().GetClientWidth() : width;
  const tHeaderSettings settings = HeaderSettings();
  const int style = settings.Style;

  // A clear brush makes the rectangles below outlines only.
  platform::tCanvasBrush& brush = rec.GetBrush();
  brush.Color = Qt::black;
  brush.Style = platform::tBrushStyle::Clear;
  platform::tCanvasPen& pen = rec.GetPen();
  pen.Color = Qt::black;
  pen.Style = platform::tPenStyle::InsideFrame;
  pen.Width = 1;
  platform::tCanvasFont& font = rec.GetFont();
  font.Color = Qt::black;
  font.Height = -40;
  font.Name = QStringLiteral("Arial");
  font.Style = 0;
  rec.SetTextAlign(platform::TA_LEFT);

  // Left cell 0..260, middle cell 260..w-260, right cell w-260..w; e.g. w 1800 gives a middle cell
  // from 260 to 1540.
  rec.Rectangle(0, 0, 260, 250);
  rec.Rectangle(260, 0, w - 260, 250);
  rec.Rectangle(w - 260, 0, w, 250);

  // Throws for any style other than 0 or 1; the frames above are already recorded when it does.
  CheckStyle(style);
  // The line at y 130 crosses the middle cell and the information cell: style 0 runs it from 260
  // to w, style 1 from 0 to w-260.
  rec.MoveTo(style == 0 ? 260 : 0, 130);
  rec.LineTo(style == 0 ? w : w - 260, 130);

  // Middle cell.
  printing.DrawTextCenter(tRect{260, 0, w - 260, 65}, printing.CustomerText);
  const tRect row2{260, 65, w - 260, 130};
  printing.DrawTextLeft(row2, 10, settings.Text1, false);
  rec.SetTextAlign(platform::TA_RIGHT);
  printing.DrawTextRight(row2, 10, settings.Text2);

  // Splits after the last separator or colon; e.g. "C:\x\y.txt" gives directory "C:\x\" and file
  // "y.txt", and a name without either gives an empty directory.
  QString directory, fileName;
  {
    const QString& src = printing.SourceFileName;
    qsizetype cut = src.size();
    while (cut > 0 && !IsSeparator(src.at(cut - 1)) && src.at(cut - 1) != QLatin1Char(':')) --cut;
    directory = src.left(cut);
    fileName = src.mid(cut);
  }

  const tRect row3{260, 130, w - 260, 190};
  font.Height = -30;
  font.Style = platform::fsBold;
  rec.SetTextAlign(platform::TA_LEFT);
  printing.DrawTextLeft(row3, 10, printing.SubCaption, false);
  // Measured in the bold font still set, so the width matches the drawn sub caption.
  const int subWidth = rec.TextWidth(printing.SubCaption);
  font.Style = 0;
  rec.SetTextAlign(platform::TA_RIGHT);
  // The directory is shortened only when the sub caption leaves room (narrower than w-560) and the
  // directory is wider than what remains; otherwise it is drawn unchanged.
  const int available = w - 560 - subWidth;
  if (subWidth < w - 560 && rec.TextWidth(directory) > available)
    directory = MinimizeName(directory, available, [&](const QString& t) { return rec.TextWidth(t); });
  printing.DrawTextRight(row3, 10, directory);

  const tRect row4{260, 190, w - 260, 250};
  font.Height = -40;
  font.Style = platform::fsBold;
  rec.SetTextAlign(platform::TA_LEFT);
  printing.DrawTextLeft(row4, 10, printing.Caption, false);
  font.Height = -30;
  font.Style = 0;
  rec.SetTextAlign(platform::TA_RIGHT);
  printing.DrawTextRight(row4, 10, fileName);

  // Logo cell.
  const tRect logoRect = style == 0 ? tRect{16, 11, 246, 241} : tRect{w - 246, 11, w - 16, 241};
  // The drawer is asked only with an application object and an installed drawer; otherwise, or
  // when it answers false, the symbol is drawn inside the logo cell.
  const bool logo = settings.HasApplication && LogoDrawer() && LogoDrawer()(rec, logoRect);
  if (!logo) DrawBRELOXSymbol(&rec, style == 0 ? 66 : w - 196, 61);

  // Information cell.
  const int left = style == 0 ? w - 260 : 0;
  const int right = style == 0 ? w : 260;
  rec.SetTextAlign(platform::TA_LEFT);
  font.Height = -25;
  // Four rows: 0–43 maker line, 43–86 title, 86–129 date and time, 130–250 language text 789
  // formatted with the page number and the total page count.
  printing.DrawTextCenter(tRect{left, 0, right, 43}, BRELOXMakerLine());
  font.Height = -30;
  printing.DrawTextCenter(tRect{left, 43, right, 86}, settings.Title);
  font.Height = -25;
  printing.DrawTextCenter(tRect{left, 86, right, 129}, HeaderDateTimeText(printing.PrintDate, printing.PrintTime));
  font.Height = -30;
  printing.DrawTextCenter(tRect{left, 130, right, 250},
                          DelphiFormat(GetLanguageText(789), {pageNo, printing.GetTotalPageCount()}));
}

#include "reports/umbruch.h"

#include <QStringView>

#include "base/text/stringroutines.h"
#include "printing/printing.h"

namespace {
const QString kTrenner = QStringLiteral(" ,.-=/&\\:;+*!|");
constexpr int kMaxZeile = 255;

int Breite(tPrinting* owner, QStringView s) { return owner->Recorder->TextWidth(s.toString()); }

// Index of the last character that counts (above blank), -1 when there is none. The text
// ends at its first NUL or Ctrl-Z.
qsizetype LetztesZeichen(const QString& text) {
  qsizetype end = 0;
  while (end < text.size() && text[end] != QChar(0) && text[end] != QChar(26)) ++end;
  for (qsizetype i = end - 1; i >= 0; --i)
    if (text[i].unicode() > 32) return i;
  return -1;
}
}  // namespace

int GetUmbruchPos(const QString& text, int width, tPrinting* owner) {
  const int n = static_cast<int>(text.size());
  if (n == 0) return 0;
  if (!owner) return n;
  // The longest prefix narrower than width; widths grow with the prefix, so search.
  int lo = 1, hi = n, fit = 0;
  if (Breite(owner, QStringView(text).left(1)) >= width) return 1;  // one character at least
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (Breite(owner, QStringView(text).left(mid)) < width) {
      fit = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (fit >= n) return n;
  for (int i = fit; i >= 2; --i)
    if (kTrenner.contains(text[i - 1])) return i;
  return fit;
}

QStringList UmbruchZeilen(const QString& text, int width, tPrinting* owner) {
  QStringList zeilen;
  QString rest = TrimStr(text);
  if (rest.isEmpty()) return {QString()};
  while (!rest.isEmpty()) {
    const int pos = std::max(1, GetUmbruchPos(rest, width, owner));
    zeilen << rest.left(pos);
    rest = TrimStr(rest.mid(pos));
  }
  return zeilen;
}

int ZaehleUmbruchZeilen(const QString& text, int width, tPrinting* owner) {
  if (!owner) return 1;
  return static_cast<int>(UmbruchZeilen(text, width, owner).size());
}

std::unique_ptr<QStringList> UmbrechenText(const QString& text, int width, tPrinting* owner) {
  const qsizetype last = LetztesZeichen(text);
  if (last < 0) return nullptr;
  auto zeilen = std::make_unique<QStringList>();
  QString zeile;
  int zeilenBreite = 0;
  auto beende = [&] {
    zeilen->append(zeile);
    zeile.clear();
    zeilenBreite = 0;
  };
  for (qsizetype i = 0; i <= last; ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      beende();
      if (i + 1 <= last && text[i + 1] == u'\n') ++i;
      continue;
    }
    const int w = owner ? Breite(owner, QStringView(&text.constData()[i], 1)) : 0;
    if (i == last) {
      // The last character ends the text: on this line when it fits, else on a line of its own.
      if (!zeile.isEmpty() && (zeilenBreite + w >= width || zeile.size() >= kMaxZeile)) beende();
      zeile += c;
      beende();
      break;
    }
    if (!zeile.isEmpty() && (zeilenBreite + w >= width || zeile.size() >= kMaxZeile)) beende();
    zeile += c;
    zeilenBreite += w;
  }
  return zeilen;
}

#include "reports/zelleneinpassung.h"

#include <cstdlib>

#include "printing/metafilerecorder.h"

tZellenEinpassung::tZellenEinpassung(tMetaFileRecorder& r, const QString& text, int32_t breite)
    : r_(r), hoehe_(r.GetFont().Height) {
  const QString sichtbar = text.trimmed();
  if (sichtbar.isEmpty() || breite <= 0) return;
  const int w = r.TextWidth(sichtbar);
  if (w <= breite) return;
  // Font heights are negative for a character height and positive for a cell height; both
  // scale the text in proportion.
  const int betrag = std::abs(hoehe_), vorzeichen = hoehe_ < 0 ? -1 : 1;
  const int kleinste = (betrag + 1) / 2;
  int h = static_cast<int>(static_cast<long long>(betrag) * breite / w);
  if (h < kleinste) h = kleinste;
  for (;;) {
    r.GetFont().Height = vorzeichen * h;
    if (h <= kleinste || r.TextWidth(sichtbar) <= breite) break;
    --h;
  }
}

tZellenEinpassung::~tZellenEinpassung() { r_.GetFont().Height = hoehe_; }

/*
 * Sets up the report's default choices, with every sequence-section column on and both
 * average-and-sum flags on. It also loads or drops the cover sheet's three bitmaps, which come
 * from compiled-in resources that are registered once, on the first load.
 */
#include "reports/reportchoices.h"

#include <QString>

// Resources of a static library must be registered by name; outside any namespace.
static void InitReportBitmaps() { Q_INIT_RESOURCE(reportbitmaps); }

tReportChoices::tReportChoices() {
  AAPrintingOptions.EZMittelUndSumme = true;
  AAPrintingOptions.SZMittelUndSumme = true;
  // Each enum value from 0 up to the count minus one goes into the set, so a new column added
  // before the count is on by default.
  for (int i = 0; i < kAAPrintingAAOptionCount; ++i)
    AAPrintingOptions.AAOptionen.insert(static_cast<tAAPrintingAAOption>(i));
  for (int i = 0; i < kAAPrintingMPOptionCount; ++i)
    AAPrintingOptions.MPOptionen.insert(static_cast<tAAPrintingMPOption>(i));
}

void tReportChoices::LoadBitmaps() {
  BmpArbeitsgegenstand = LoadReportBitmap(QStringLiteral("ARBEITSGEGENSTAND"));
  BmpMensch = LoadReportBitmap(QStringLiteral("MENSCH"));
  BmpBetriebsmittel = LoadReportBitmap(QStringLiteral("BETRIEBSMITTEL"));
}

void tReportChoices::FreeBitmaps() {
  BmpArbeitsgegenstand = QImage();
  BmpMensch = QImage();
  BmpBetriebsmittel = QImage();
}

QImage LoadReportBitmap(const QString& name) {
  // The static initialiser runs the resource registration only once, on the first call, and before
  // any resource path is opened.
  static const bool registered = [] {
    InitReportBitmaps();
    return true;
  }();
  (void)registered;
  // Only the three known names form a path, for example ":/reports/MENSCH.png"; any other name
  // gives a null image without touching the resources.
  if (name != u"ARBEITSGEGENSTAND" && name != u"MENSCH" && name != u"BETRIEBSMITTEL") return QImage();
  return QImage(QStringLiteral(":/reports/") + name + QStringLiteral(".png"));
}

bool PrinterHasColors(int numColors) { return numColors > 2 || numColors < 0; }

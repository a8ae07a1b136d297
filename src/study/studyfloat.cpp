/*
 * Reads study floats through the finite-float reader and maps each study part's invalid-number
 * ErrorInfo to the message that names what could not be read.
 */
#include "study/studyfloat.h"

#include "base/lang/languagetexts.h"

float ReadStudyFloat(tTVStream& s, uint16_t part) { return ReadFiniteSingle(s, part); }

QString KeineZahlTeilText(uint16_t errorInfo) {
  switch (errorInfo) {
    // The point case uses language text 1228; the other parts use fixed German sentences.
    case kStudieFehlerKeineZahl: return GetLanguageText(1228);
    case kStudieFehlerKeineZahlAbschnitt: return QStringLiteral("Die Ablaufabschnitte können nicht gelesen werden.");
    case kStudieFehlerKeineZahlAktDaten:
      return QStringLiteral("Die aktuellen Erfassungsdaten eines Arbeitsplatzes können nicht gelesen werden.");
    case kStudieFehlerKeineZahlProtokoll: return QStringLiteral("Das Änderungsprotokoll kann nicht gelesen werden.");
    case kStudieFehlerKeineZahlZusatzzeit: return QStringLiteral("Die Zusatzzeiten können nicht gelesen werden.");
    case kStudieFehlerKeineZahlAblauftext: return QStringLiteral("Die Ablauftexte können nicht gelesen werden.");
    case kStudieFehlerKeineZahlArbeitsplatz: return QStringLiteral("Die Arbeitsplätze können nicht gelesen werden.");
    case kStudieFehlerKeineZahlGrundwerte:
      return QStringLiteral("Die Grundwerte der Zeitstudie können nicht gelesen werden.");
    case kStudieFehlerKeineZahlZuschlag:
      return QStringLiteral("Die Zuschlagsbereiche der Zeitstudie können nicht gelesen werden.");
    // Any other ErrorInfo, including codes not listed here, gives an empty string.
    default: return QString();
  }
}

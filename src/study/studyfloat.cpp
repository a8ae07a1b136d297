#include "study/studyfloat.h"

#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/stream/tvstream.h"

float ReadStudyFloat(tTVStream& s, uint16_t part) {
  const float v = s.ReadSingle();
  if (std::isfinite(v)) return v;
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, part);
  return 0.0f;
}

QString KeineZahlTeilText(uint16_t errorInfo) {
  switch (errorInfo) {
    case kStudieFehlerKeineZahl: return GetLanguageText(1228);
    case kStudieFehlerKeineZahlAbschnitt: return QStringLiteral("Die Ablaufabschnitte können nicht gelesen werden.");
    case kStudieFehlerKeineZahlAktDaten:
      return QStringLiteral("Die aktuellen Erfassungsdaten eines Arbeitsplatzes können nicht gelesen werden.");
    case kStudieFehlerKeineZahlProtokoll: return QStringLiteral("Das Änderungsprotokoll kann nicht gelesen werden.");
    case kStudieFehlerKeineZahlZusatzzeit: return QStringLiteral("Die Zusatzzeiten können nicht gelesen werden.");
    case kStudieFehlerKeineZahlAblauftext: return QStringLiteral("Die Ablauftexte können nicht gelesen werden.");
    case kStudieFehlerKeineZahlArbeitsplatz: return QStringLiteral("Die Arbeitsplätze können nicht gelesen werden.");
    default: return QString();
  }
}

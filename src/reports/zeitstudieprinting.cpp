#include "reports/zeitstudieprinting.h"

#include "base/stream/exceptions.h"
#include "masterdata/zaliste.h"
#include "study/ablaufabschnitt.h"
#include "study/aplatz.h"
#include "study/studyaccess.h"

namespace {
const QString kRoutine = QStringLiteral("tZeitstudiePrinting.WritePageList, ");
}

bool CheckDisabledAA(const tAPlatz* ap, int i, bool ausreisserAusblenden) {
  const QString routine = kRoutine + QStringLiteral("CheckDisabledAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültige Arbeitsplatzinstanz."), routine);
  if (!ausreisserAusblenden) return true;
  const tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
  if (!aa) throw EDevException(QStringLiteral("Ungültige Ablaufabschnittsinstanz."), routine);
  return !aa->IsLeer();
}

bool IsBasicTimeAA(const tAPlatz* ap, const tAblaufabschnitt* aa) {
  const QString routine = kRoutine + QStringLiteral("IsBasicTimeAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültige Arbeitsplatzinstanz."), routine);
  if (!aa) throw EDevException(QStringLiteral("Ungültige Ablaufabschnittsimnstanz."), routine);
  tZAListe* za = StudyZeitarten();
  if (!za) return false;
  const uint8_t gruppe = ap->GetZAListe();
  switch (za->GetKlasse(gruppe, aa->GetZeitart(gruppe))) {
    case 4: case 5: case 9: case 10: case 14: return true;
    default: return false;
  }
}

bool CheckBasicTimeAA(const tAPlatz* ap, int i, bool basicTimesOnly) {
  // The routine name is the one of CheckDisabledAA, as the messages have always said.
  const QString routine = kRoutine + QStringLiteral("CheckDisabledAA");
  if (!ap) throw EDevException(QStringLiteral("Ungültiger Arbeitsplatz."), routine);
  if (!basicTimesOnly) return true;
  const tAblaufabschnitt* aa = ap->GetAblaufabschnitt(i);
  if (!aa) throw EDevException(QStringLiteral("Ungültiger Ablaufabschnitt."), routine);
  return IsBasicTimeAA(ap, aa);
}

int GetFirstAA(const tAPlatz* ap, bool ausreisserAusblenden, bool basicTimesOnly) {
  if (!ap) throw EDevException(QStringLiteral("Ungültiger Arbeitsplatz."), kRoutine + QStringLiteral("GetFirstAA"));
  if (!ausreisserAusblenden && !basicTimesOnly) return 1;
  for (int i = 1; i <= ap->GetAnzahlAblaufabschnitte(); ++i)
    if (CheckDisabledAA(ap, i, ausreisserAusblenden) && CheckBasicTimeAA(ap, i, basicTimesOnly)) return i;
  return 0;
}

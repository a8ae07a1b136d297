#include "masterdata/kalk/kreisverweis.h"

#include <QStringList>

#include "base/lang/messages.h"

QString KreisMeldung(const QList<int32_t>& Ring, const QString& Folge) {
  QStringList nummern;
  for (int32_t nr : Ring) nummern << QString::number(nr);
  if (!Ring.isEmpty()) nummern << QString::number(Ring.first());
  return QStringLiteral("Die Datensätze %1 verweisen im Kreis aufeinander. ").arg(nummern.join(QStringLiteral(" -> "))) +
         Folge;
}

void MeldeKreisBeimLesen(const QList<int32_t>& Ring) {
  if (Ring.size() < 2) return;
  ShowError(KreisMeldung(Ring, QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.")
                                   .arg(QString::number(Ring.last()), QString::number(Ring.first()))));
}

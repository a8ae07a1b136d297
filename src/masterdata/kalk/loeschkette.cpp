#include "masterdata/kalk/loeschkette.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "base/stream/exceptions.h"

namespace {

std::vector<std::pair<const tObjectDatenbank*, int32_t>>& Kette() {
  thread_local std::vector<std::pair<const tObjectDatenbank*, int32_t>> kette;
  return kette;
}

}  // namespace

tLoeschkette::tLoeschkette(const tObjectDatenbank* Db, int32_t Nr, const char* Routine) {
  if (Nr <= 0) return;
  auto& kette = Kette();
  for (size_t i = 0; i < kette.size(); ++i) {
    if (kette[i] != std::make_pair(Db, Nr)) continue;
    QStringList ring;
    for (size_t k = i; k < kette.size(); ++k)
      if (kette[k].first == Db) ring << QString::number(kette[k].second);
    ring << QString::number(Nr);
    throw EDevException(QStringLiteral("Die Datensätze %1 verweisen im Kreis aufeinander. Es wurde nichts gelöscht.")
                            .arg(ring.join(QStringLiteral(" -> "))),
                        QString::fromLatin1(Routine));
  }
  kette.emplace_back(Db, Nr);
  Eingetragen = true;
}

tLoeschkette::~tLoeschkette() {
  if (Eingetragen) Kette().pop_back();
}

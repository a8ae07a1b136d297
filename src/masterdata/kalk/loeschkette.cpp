#include "masterdata/kalk/loeschkette.h"

#include <QString>
#include <utility>
#include <vector>

#include "base/stream/exceptions.h"
#include "masterdata/kalk/kreisverweis.h"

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
    QList<int32_t> ring;
    for (size_t k = i; k < kette.size(); ++k)
      if (kette[k].first == Db) ring << kette[k].second;
    throw EDevException(KreisMeldung(ring, QStringLiteral("Es wurde nichts gelöscht.")), QString::fromLatin1(Routine));
  }
  kette.emplace_back(Db, Nr);
  Eingetragen = true;
}

tLoeschkette::~tLoeschkette() {
  if (Eingetragen) Kette().pop_back();
}

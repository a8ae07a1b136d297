#include "study/studyfloat.h"

#include <cmath>

#include "base/stream/tvstream.h"

float ReadStudyFloat(tTVStream& s) {
  const float v = s.ReadSingle();
  if (std::isfinite(v)) return v;
  if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, kStudieFehlerKeineZahl);
  return 0.0f;
}

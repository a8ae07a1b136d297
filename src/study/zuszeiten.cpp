/*
 * Stores and loads additional-time entries as Text1, Text2 and Zeit, finds list entries by 1-based
 * position and sums their times. The entry class is registered for loading by class id.
 */
#include "study/zuszeiten.h"

#include "base/stream/streamregistry.h"
#include "base/text/stringroutines.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

tZusZeiten::tZusZeiten(const QString& text1, float zeit, const QString& text2)
    : Text1(TrimStr(text1)), Text2(TrimStr(text2)), Zeit(zeit) {}

void tZusZeiten::Store(tTVStream& s) const {
  s.WriteStr(Text1);
  s.WriteStr(Text2);
  s.WriteSingle(Zeit);
}

void tZusZeiten::Load(tTVStream& s) {
  Text1 = s.ReadStr();
  Text2 = s.ReadStr();
  // Loaded texts are not trimmed as in the constructor.
  Zeit = ReadStudyFloat(s, kStudieFehlerKeineZahlZusatzzeit);
}

tZusZeiten* tZusZeitenListe::GetZusZeit(int i) const {
  if (i < 1 || i > Count()) return nullptr;
  // Position 1 is At(0). An entry of another class gives nullptr and is skipped by GetSumme.
  return dynamic_cast<tZusZeiten*>(At(i - 1));
}

float tZusZeitenListe::GetSumme() const {
  float sum = 0.0f;
  for (int i = 1; i <= Count(); ++i)
    if (const tZusZeiten* z = GetZusZeit(i)) sum += z->GetZeit();
  return sum;
}

void RegisterZusZeitenClasses() {
  RegisterStreamClass({kZusZeitenClassID, &CreateFromStream<tZusZeiten>});
}

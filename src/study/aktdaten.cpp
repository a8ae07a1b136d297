/*
 * Stores and loads a work place's current recorder state field by field, and lets a history item
 * append its extra values after those fields. Loading turns old integer worker counts into the
 * float AK. The section history drops its oldest items to stay within its limit.
 */
#include "study/aktdaten.h"

#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "study/studyfloat.h"

void tAktDaten::Store(tTVStream& s) const {
  s.WriteU16(APlatzNr);
  s.WriteU16(AANr);
  s.WriteU16(NaechsteBeobNr);
  s.WriteU8(Zeitart);
  s.WriteU8(Byte1);
  s.WriteU8(Byte2);
  s.WriteSingle(AK);
  s.WriteU16(BemerkungNr);
  s.WriteSingle(Wert1);
  s.WriteU16(Wort1);
  s.WriteSingle(Mittelwert);
  s.WriteU16(AKAlt);
  s.WriteSingle(BZM);
}

void tAktDaten::Load(tTVStream& s) {
  APlatzNr = s.ReadU16();
  AANr = s.ReadU16();
  NaechsteBeobNr = s.ReadU16();
  Zeitart = s.ReadU8();
  Byte1 = s.ReadU8();
  Byte2 = s.ReadU8();
  AK = ReadStudyFloat(s, kStudieFehlerKeineZahlAktDaten);
  BemerkungNr = s.ReadU16();
  Wert1 = ReadStudyFloat(s, kStudieFehlerKeineZahlAktDaten);
  Wort1 = s.ReadU16();
  Mittelwert = ReadStudyFloat(s, kStudieFehlerKeineZahlAktDaten);
  AKAlt = s.ReadU16();
  BZM = ReadStudyFloat(s, kStudieFehlerKeineZahlAktDaten);
  // Older data kept workers only in AKAlt: a non-zero AKAlt fills an AK read as 0, e.g. AKAlt 3
  // and AK 0 give AK 3.0. A non-zero AK stays as read.
  if (AKAlt != 0 && AK == 0.0f) AK = AKAlt;
}

void tAktDaten::GetAAKey(tAAKey& key) const {
  key.AANr = AANr;
  key.BemerkungNr = BemerkungNr;
  key.BZM = BZM;
  key.AK = AK;
}

// The base fields come first, so an item's stored form begins like the current data's.
void tAAHistoryItem::Store(tTVStream& s) const {
  tAktDaten::Store(s);
  s.WriteU32(Wert2);
  s.WriteU32(Wert3);
  s.WriteStr(Text1);
  s.WriteStr(Text2);
}

void tAAHistoryItem::Load(tTVStream& s) {
  tAktDaten::Load(s);
  Wert2 = s.ReadU32();
  Wert3 = s.ReadU32();
  Text1 = s.ReadStr();
  Text2 = s.ReadStr();
}

bool tAAHistory::Insert(std::unique_ptr<tStreamable>&& item) {
  while (Count() >= kMaxAAHistory) AtFree(0);
  return tCollection::Insert(std::move(item));
}

void RegisterAktDatenClasses() {
  RegisterStreamClass({kAktDatenClassID, &CreateFromStream<tAktDaten>});
  RegisterStreamClass({kAAHistoryItemClassID, &CreateFromStream<tAAHistoryItem>});
}

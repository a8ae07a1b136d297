/*
 * Implements the study's change-protocol list, which owns its entries as collection items, and the
 * reader for the old list, which decodes fixed 23-byte little-endian records and converts each
 * into a protocol entry. The per-work-place view is built by filtering the study list with
 * GehoertZuAPlatz and appending note lines that it owns itself. Because the view only points into
 * the study list, that list must outlive it. The connect-protocol item writes its fields in a
 * fixed order that Load mirrors, and the registration function lets the three stored classes be
 * created from their class ids.
 */
#include "study/protokollliste.h"

#include "base/lang/languagetexts.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"

// ------------------------------------------------------------------ study protocol

tProtokollItemBase* tTaluProtokollListe::GetEintrag(int index) const {
  // The range check comes before At, so any position outside the list gives nullptr; the
  // dynamic_cast also gives nullptr for a stored object that is not a protocol entry.
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<tProtokollItemBase*>(At(index));
}

void tTaluProtokollListe::Add(std::unique_ptr<tProtokollItemBase> item) {
  if (!item) return;
  // Ownership passes from the unique_ptr into the collection; a null item was already dropped
  // without inserting anything.
  Insert(std::unique_ptr<tStreamable>(item.release()));
}

void tTaluProtokollListe::AddZeitartAenderung(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu) {
  Add(std::make_unique<tProtokollItemSTD>(nr, gruppe, alt, neu));
}

// ------------------------------------------------------------------ old records

void tProtokollListeAlt::Load(tTVStream& s) {
  Records.clear();
  // The three header fields are read before the status check, so Limit and Delta are assigned even
  // when the read then fails.
  const int16_t count = s.ReadI16();
  Limit = s.ReadI16();
  Delta = s.ReadI16();
  if (s.GetStatus() != 0) return;
  // A negative or oversized count marks the stream damaged instead of trying to read a huge run of
  // records.
  if (count < 0 || count > kMaxCollectionSize) {
    s.Status = streamstatus::ReadError;
    return;
  }
  for (int i = 0; i < count; ++i) {
    const QByteArray b = s.ReadBytes(kRecordSize);
    if (b.size() != kRecordSize || s.GetStatus() != 0) {
      // A record cut off by the end of the data: the list is damaged.
      if (s.GetStatus() == 0) s.Status = streamstatus::ReadError;
      // Clearing here means a damaged list yields no records at all, never a partial list.
      Records.clear();
      return;
    }
    const auto u8 = [&](int pos) { return static_cast<uint8_t>(b[pos]); };
    tProtokollRecordAlt r;
    // Multi-byte fields are little-endian: bytes 0x34, 0x12 at positions 0 and 1 give APlatzNr
    // 0x1234.
    r.APlatzNr = static_cast<uint16_t>(u8(0) | (u8(1) << 8));
    // FZ is assembled as unsigned and then cast, so a top byte of 0x80 or above gives a negative
    // value.
    r.FZ = static_cast<int32_t>(static_cast<uint32_t>(u8(2)) | (static_cast<uint32_t>(u8(3)) << 8) |
                                (static_cast<uint32_t>(u8(4)) << 16) | (static_cast<uint32_t>(u8(5)) << 24));
    r.Datum.Tag = u8(6);
    r.Datum.Monat = u8(7);
    r.Datum.Jahr = static_cast<uint16_t>(u8(8) | (u8(9) << 8));
    r.Zeit.Hundertstel = u8(10);
    r.Zeit.Sekunde = u8(11);
    r.Zeit.Minute = u8(12);
    r.Zeit.Stunde = u8(13);
    r.Art = u8(14);
    // Bytes 15..22 fill the eight values, ending exactly at the 23-byte record size.
    for (int k = 0; k < 8; ++k) r.Werte[static_cast<size_t>(k)] = u8(15 + k);
    Records.push_back(r);
  }
}

void tProtokollListeAlt::ConvertZeitartenAlt(uint8_t (*convert)(uint8_t)) {
  if (!convert) return;
  for (auto& r : Records) {
    // Only kind-2 records have their first two values converted; all other records are left
    // unchanged.
    if (r.Art != 2) continue;
    r.Werte[0] = convert(r.Werte[0]);
    r.Werte[1] = convert(r.Werte[1]);
  }
}

std::unique_ptr<tTaluProtokollListe> tProtokollListeAlt::CreateTaluProtokollListe() const {
  auto liste = std::make_unique<tTaluProtokollListe>();
  // Records keep their order, so positions in the new list match the old file.
  for (const auto& r : Records) liste->Add(std::make_unique<tProtokollItem>(r));
  return liste;
}

// ------------------------------------------------------------------ per-work-place view

tProtokollItemBase* tAPProtokollListe::GetEintrag(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return Items_[static_cast<size_t>(index)];
}

void tAPProtokollListe::AddInfo(std::unique_ptr<tProtokollItemInfo> info) {
  if (!info) return;
  // The raw pointer is taken before the unique_ptr moves into Infos_; the object itself does not
  // move, so Items_ stays valid for the view's lifetime.
  Items_.push_back(info.get());
  Infos_.push_back(std::move(info));
}

std::unique_ptr<tAPProtokollListe> BuildAPProtokollListe(const tTaluProtokollListe* protokoll,
                                                         uint16_t apNr, uint8_t zaListe,
                                                         bool nurHandeingabe,
                                                         int handeingabeEnde) {
  auto liste = std::make_unique<tAPProtokollListe>();
  if (protokoll) {
    for (int i = 0; i < protokoll->Count(); ++i) {
      tProtokollItemBase* item = protokoll->GetEintrag(i);
      // Entries are referenced, not copied, so the view shows the study protocol's own objects.
      if (item && item->GehoertZuAPlatz(apNr, zaListe)) liste->AddRef(item);
    }
  }
  // When every point was entered by hand, only this note is added and handeingabeEnde is ignored.
  if (nurHandeingabe) {
    liste->AddInfo(std::make_unique<tProtokollItemInfo>(apNr, GetLanguageText(1343) + GetLanguageText(1344)));
  } else {
    // An empty filtered list gets a note line, so the view is never blank.
    if (liste->Count() == 0)
      liste->AddInfo(std::make_unique<tProtokollItemInfo>(
          apNr, GetLanguageText(1345) + u' ' + GetLanguageText(1346)));
    // A single trailing hand-entered point has its own text; more than one uses text 1009, the
    // count and text 1348, e.g. 3 gives text 1009, a blank, "3", then text 1348 with no blank
    // before it.
    if (handeingabeEnde == 1) {
      liste->AddInfo(std::make_unique<tProtokollItemInfo>(apNr, GetLanguageText(1347)));
    } else if (handeingabeEnde > 1) {
      liste->AddInfo(std::make_unique<tProtokollItemInfo>(
          apNr, GetLanguageText(1009) + u' ' + QString::number(handeingabeEnde) + GetLanguageText(1348)));
    }
  }
  return liste;
}

// ------------------------------------------------------------------ connect protocol

void tVerbindenProtokollItem::Store(tTVStream& s) const {
  // This field order is the stored layout; Load reads the same order, and the two must change
  // together.
  s.WriteU32(Wert1);
  s.WriteU32(Wert2);
  s.WriteStr(Text1);
  s.WriteU8(Byte1);
  s.WriteU16(Wort1);
  s.WriteStr(Text2);
  s.WriteU16(Wort2);
  s.WriteU16(Wort3);
  s.WriteStr(Text3);
}

void tVerbindenProtokollItem::Load(tTVStream& s) {
  Wert1 = s.ReadU32();
  Wert2 = s.ReadU32();
  Text1 = s.ReadStr();
  Byte1 = s.ReadU8();
  Wort1 = s.ReadU16();
  Text2 = s.ReadStr();
  Wort2 = s.ReadU16();
  Wort3 = s.ReadU16();
  Text3 = s.ReadStr();
}

void RegisterProtokollListeClasses() {
  // Each call pairs a class id with a factory, so a stream that names the id can create the object
  // before loading it.
  RegisterStreamClass({kTaluProtokollListeClassID, &CreateFromStream<tTaluProtokollListe>});
  RegisterStreamClass({kVerbindenProtokollItemClassID, &CreateFromStream<tVerbindenProtokollItem>});
  RegisterStreamClass({kVerbindenProtokollListeClassID, &CreateFromStream<tVerbindenProtokollListe>});
}

#pragma once
// The recorder's current state of a work place (tAktDaten, class id 20019) and the section
// history of a study (tAAHistory of tAAHistoryItem, class id 20023).
//
// tAktDaten stored form: u16 work place, u16 AA number, u16 next observation number, u8 time
// kind, u8, u8, f32 AK, u16 remark number, f32, u16, f32 mean single time, u16 workers in the
// old integer form, f32 BZM. tAAHistoryItem: the tAktDaten fields, u32, u32, two short strings.
// The history holds at most 10 items; an 11th pushes the oldest out.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"
#include "study/messpunkt.h"

inline constexpr uint16_t kAktDatenClassID = 20019;
inline constexpr uint16_t kAAHistoryItemClassID = 20023;
inline constexpr int kMaxAAHistory = 10;

class tAktDaten : public tStreamable {
 public:
  tAktDaten() = default;
  explicit tAktDaten(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kAktDatenClassID; }
  void Store(tTVStream& s) const override;
  // After reading, old integer workers fill a current AK of 0.
  void Load(tTVStream& s) override;

  // AA number, remark number, BZM and AK.
  void GetAAKey(tAAKey& key) const;

  uint16_t APlatzNr = 0;
  uint16_t AANr = 1;
  uint16_t NaechsteBeobNr = 1;
  uint8_t Zeitart = 0;
  uint8_t Byte1 = 0;
  uint8_t Byte2 = 0;
  float AK = 1.0f;
  uint16_t BemerkungNr = 0;
  float Wert1 = 0.0f;
  uint16_t Wort1 = 0;
  float Mittelwert = 0.0f;
  uint16_t AKAlt = 0;
  float BZM = 1.0f;
};

class tAAHistoryItem : public tAktDaten {
 public:
  tAAHistoryItem() = default;
  explicit tAAHistoryItem(LoadingTag t) : tAktDaten(t) {}

  uint16_t GetClassID() const override { return kAAHistoryItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint32_t Wert2 = 0;
  uint32_t Wert3 = 0;
  QString Text1;
  QString Text2;
};

class tAAHistory : public tCollection {
 public:
  tAAHistory() : tCollection(kMaxAAHistory, 1) {}
  explicit tAAHistory(LoadingTag t) : tCollection(t) {}

  using tCollection::Insert;
  // The oldest item goes first when the history is full.
  bool Insert(std::unique_ptr<tStreamable>&& item) override;
};

void RegisterAktDatenClasses();

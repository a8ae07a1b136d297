#pragma once
// The protocol lists of a study:
//  - tTaluProtokollListe (21009): the study's change protocol, entries stored with Put;
//  - tProtokollListeAlt: the list of raw 23-byte records of files below version "2.00",
//    only read (collection header, then the records), and converted into entries;
//  - tAPProtokollListe: the per-work-place view; it refers to entries of the study's list
//    without owning them and owns the note lines it adds;
//  - tVerbindenProtokollListe (21027) of tVerbindenProtokollItem (21026): the connect
//    protocol of a work place, kept and stored unchanged.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/collections/collection.h"
#include "study/ablauftext.h"
#include "study/protokollitem.h"

inline constexpr uint16_t kTaluProtokollListeClassID = 21009;
inline constexpr uint16_t kVerbindenProtokollItemClassID = 21026;
inline constexpr uint16_t kVerbindenProtokollListeClassID = 21027;

// It is also where the sequence texts log their time-kind changes.
class tTaluProtokollListe : public tCollection, public tAblauftextProtokoll {
 public:
  tTaluProtokollListe(int aLimit = 10, int aDelta = 10) : tCollection(aLimit, aDelta) {}
  explicit tTaluProtokollListe(LoadingTag t) : tCollection(t) {}

  uint16_t GetClassID() const override { return kTaluProtokollListeClassID; }

  // The entry at the 0-based position (nullptr outside the list).
  tProtokollItemBase* GetEintrag(int index) const;
  void Add(std::unique_ptr<tProtokollItemBase> item);
  // Appends the change of a sequence text's time kind, with the current date and time.
  void AddZeitartAenderung(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu) override;
};

class tProtokollListeAlt {
 public:
  static constexpr int kRecordSize = 23;

  // Collection header (count, limit, delta) and the records; a count outside 0..16380 sets
  // the read error and reads nothing.
  void Load(tTVStream& s);
  // Files of version "1.00": the two time-kind bytes of every kind-2 record converted by
  // the old-numbering rule.
  void ConvertZeitartenAlt(uint8_t (*convert)(uint8_t));
  // Every record as a tProtokollItem, in order.
  std::unique_ptr<tTaluProtokollListe> CreateTaluProtokollListe() const;

  int16_t Limit = 0;
  int16_t Delta = 0;
  std::vector<tProtokollRecordAlt> Records;
};

class tAPProtokollListe {
 public:
  int Count() const { return static_cast<int>(Items_.size()); }
  // The entry at the 0-based position (nullptr outside the list).
  tProtokollItemBase* GetEintrag(int index) const;
  void AddRef(tProtokollItemBase* item) { Items_.push_back(item); }
  void AddInfo(std::unique_ptr<tProtokollItemInfo> info);

 private:
  std::vector<tProtokollItemBase*> Items_;  // not owned, except the note lines below
  std::vector<std::unique_ptr<tProtokollItemInfo>> Infos_;
};

// Builds the per-work-place view: the study protocol's entries that belong to the work
// place, then the note lines on manual input.
//   nurHandeingabe: every point of the work place was entered by hand;
//   handeingabeEnde: the number of hand-entered points at the end of its point list.
std::unique_ptr<tAPProtokollListe> BuildAPProtokollListe(const tTaluProtokollListe* protokoll,
                                                         uint16_t apNr, uint8_t zaListe,
                                                         bool nurHandeingabe,
                                                         int handeingabeEnde);

class tVerbindenProtokollItem : public tStreamable {
 public:
  tVerbindenProtokollItem() = default;
  explicit tVerbindenProtokollItem(LoadingTag t) : tStreamable(t) {}
  uint16_t GetClassID() const override { return kVerbindenProtokollItemClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint32_t Wert1 = 0;
  uint32_t Wert2 = 0;
  QString Text1;
  uint8_t Byte1 = 0;
  uint16_t Wort1 = 0;
  QString Text2;
  uint16_t Wort2 = 0;
  uint16_t Wort3 = 0;
  QString Text3;
};

class tVerbindenProtokollListe : public tCollection {
 public:
  tVerbindenProtokollListe(int aLimit = 10, int aDelta = 10) : tCollection(aLimit, aDelta) {}
  explicit tVerbindenProtokollListe(LoadingTag t) : tCollection(t) {}
  uint16_t GetClassID() const override { return kVerbindenProtokollListeClassID; }
};

void RegisterProtokollListeClasses();

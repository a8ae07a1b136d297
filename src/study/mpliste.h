#pragma once
// The measuring-point list of a work place: its points in recording order (FZ), or for a
// while in AA-number order, with the single times, the walks along interruption chains and
// the re-sorting that keeps single times across a change of order.
//
// Positions are 1-based throughout. Stored forms (little-endian):
//   tMPListe (20017):     count, limit, delta (16 bits each); each point in its own layout
//                         without a class id (8 or 16 bytes, chosen on reading by bit 15 of
//                         its number word); a reserved 32-bit and 16-bit value.
//   tTaluMPListe (21004): the same, but each point written with its class id (21003).
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "study/messpunkt.h"

// Differences and sums of FZ and EZ values (times, sums of times) wrap like the 32-bit registers
// they come from, without the undefined behaviour of a signed overflow: a damaged study's times
// give wrong sums, never a fault.
inline int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline constexpr uint16_t kMPListeClassID = 20017;
inline constexpr uint16_t kTaluMPListeClassID = 21004;

enum tMPIndex : uint8_t { mpiFZ = 0, mpiAA = 1 };

class tMPListe : public tCollection {
 public:
  tMPListe(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}
  explicit tMPListe(LoadingTag t) : tCollection(t) {}

  uint16_t GetClassID() const override { return kMPListeClassID; }
  void Store(tTVStream& s) const override;
  // A list whose data end early or hold something other than points keeps only the points
  // read whole; the stream's status tells the caller.
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  void PutItem(tTVStream& s, const tStreamable* item) const override;

  // Keys are the number word (mpiAA) or FZ (mpiFZ) of a point.
  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;
  // Binary search in the current order: a match found (not necessarily the first of equal
  // keys), or the 0-based place where the key belongs.
  bool search(const void* const& key, int& index) const override;

  // nullptr outside 1..Count.
  tMesspunkt* GetMesspunkt(int i) const;
  tMesspunkt* GetLetzterMesspunkt() const { return GetMesspunkt(Count()); }
  // FZ(1) for i = 1, else FZ(i) - FZ(i-1) in the current order; 0 outside 1..Count.
  int32_t GetEZ(int i) const;
  int32_t GetLetzteFZ() const;
  // The single times of all points; without `mitHandeingabe` those entered by hand are left
  // out (which asks every point for its input kind).
  int32_t GetSummeEZ(bool mitHandeingabe) const;

  // Operations along the chain that starts at position i (0 or false outside 1..Count).
  int32_t GetEZKette(int i) const;
  float GetLGKette(int i, uint8_t klasse) const;
  bool IsLGGesetztKette(int i) const;
  float GetBZMKette(int i) const;
  float GetAKKette(int i) const;

  // Links the point at i to position `link` with the interruption mark; a plain point is
  // first replaced by a tAkBzmMesspunkt with the given workers and BZM.
  void SetVerkettung(int i, int16_t link, uint8_t mark, uint16_t ak, float bzm);
  // LG of every point without its own rating.
  void SetStandardLG(uint8_t lg);
  // Removes and frees the point at i; links at i or beyond move down by one.
  void DeleteMesspunkt(int i);
  void RemoveNullzeiten();
  // Every full point keeps its current single time (SavedEZ).
  void SaveEZ();
  // FZ rebuilt from the saved single times in the current order (points other than full
  // points keep the single time they have now); then, when asked, RemoveNullzeiten.
  void RecalcFZ(bool removeZero);

  tMPIndex GetIndex() const { return Index; }
  // Another value than mpiFZ or mpiAA raises "Ungültiger Meßpunktlistenindex "%S".".
  void SetIndex(tMPIndex index);
  void SetIndexFZ();
  void SetIndexAA();
  // The hand-entered points at the end in FZ order (all points when the first one is); the
  // index is restored afterwards, also when counting fails.
  int GetAnzahlHandeingabeEnde();

  uint32_t Reserve32 = 0;
  uint16_t Reserve16 = 0;

 protected:
  // Drops the empty slots a failed load left behind.
  void DropEmptySlots();

 private:
  // Visits the positions of the chain from i: while 0 < i <= Count, visit i, then go on at
  // its link only when the link points forward.
  template <class Visit>
  void WalkChain(int i, Visit visit) const;

  tMPIndex Index = mpiFZ;
};

class tTaluMPListe : public tMPListe {
 public:
  tTaluMPListe(int aLimit, int aDelta) : tMPListe(aLimit, aDelta) {}
  explicit tTaluMPListe(LoadingTag t) : tMPListe(t) {}

  // A list of full points made from every point of the source (which stays unchanged),
  // with the source's limit, delta and reserved values.
  static std::unique_ptr<tTaluMPListe> CreateFrom(const tMPListe& source);

  uint16_t GetClassID() const override { return kTaluMPListeClassID; }
  // Points with their class id; an object that is no point is dropped and sets the read
  // error.
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  void PutItem(tTVStream& s, const tStreamable* item) const override;
};

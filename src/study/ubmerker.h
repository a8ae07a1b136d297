#pragma once
// The interruption markers of a work place (transient, never stored). A marker remembers
// that the recording left a sequence for an interruption, so that returning into it does not
// count a new observation. A work place uses the multi marker when the basic values'
// interruption byte is 3, else the single marker.
#include <array>
#include <cstdint>
#include <memory>

#include "base/collections/itemcollection.h"

inline constexpr uint8_t kUBZustandRueckkehr = 5;  // returning into an interrupted sequence

class tUBInfo {
 public:
  virtual ~tUBInfo() = default;
  void Reset() { Zustand = 0; }
  void SetZustand(uint8_t zustand) { Zustand = zustand; }
  uint8_t GetZustand() const { return Zustand; }
  // Remembers a value and a copy of the current contents.
  void Save(uint16_t wert);
  // Copies the saved contents back and drops the copy.
  void Restore();
  virtual void CopyTo(tUBInfo& other) const;
  virtual bool IsSingle() const = 0;

  uint8_t Zustand = 0;
  uint8_t Byte2 = 0;
  uint16_t Wert = 0;

 protected:
  virtual std::unique_ptr<tUBInfo> Copy() const = 0;

 private:
  std::unique_ptr<tUBInfo> Saved;
};

class tUBMerker : public tUBInfo {
 public:
  struct Eintrag {
    uint16_t MPNr = 0;
    uint16_t AANr = 0;
    std::array<uint8_t, 4> Rest{};
  };
  static constexpr int kMaxEintraege = 5;

  bool IsSingle() const override { return true; }
  void CopyTo(tUBInfo& other) const override;
  // One less while returning into an interrupted sequence.
  int GetAnzahl() const;
  // The point number of entry i (1-based); 0 outside 1..GetAnzahl.
  uint16_t GetMPNr(int i) const;
  // The AA number of the point of the last entry; 0 without entries.
  uint16_t GetLetzteAANr() const;
  void Add(uint16_t mpNr, uint16_t aaNr);

  std::array<Eintrag, kMaxEintraege> Eintraege{};
  int Anzahl = 0;

 protected:
  std::unique_ptr<tUBInfo> Copy() const override;
};

class tUBMultiMerker : public tUBInfo {
 public:
  bool IsSingle() const override { return false; }
  void CopyTo(tUBInfo& other) const override;
  // Whether an item carries the AA number in its upper 16 bits.
  bool HasAANr(uint16_t aaNr) const;
  void Add(uint16_t aaNr, uint16_t wert) { Liste.AddWords(wert, aaNr); }

  tItemCollection Liste{10, 10};

 protected:
  std::unique_ptr<tUBInfo> Copy() const override;
};

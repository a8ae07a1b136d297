#pragma once
// Measuring points: one reading of a time study, the moment a sequence section (AA) ended,
// held as the cumulative time FZ in HM since the start of the recording. The single time of
// a point is not stored; the list works it out from the neighbouring FZ.
//
// Three classes form one line of descent:
//  - tMesspunkt (8 bytes, no class id): number word (AA number in bits 0-13, interruption
//    bit B in bit 14, bit 15 set in the descendants), FZ, rating LG, flag byte (bit 7 own
//    rating, bit 6 fault mark, bit 5 interruption bit A, bits 0-4 kept as read);
//  - tAkBzmMesspunkt (16 bytes, no class id): adds the chain link, 16-bit workers, the
//    reference quantity BZM;
//  - tTaluMesspunkt (class id 21003; 26 bytes and the supplement): adds float workers, the
//    remark number, the input kind and the fault-mark number, then its supplement text.
// Stored little-endian in exactly that order.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/streamable.h"

class tLGEinstellung;
class tZusatzAAErgaenzung;

inline constexpr uint16_t kTaluMesspunktClassID = 21003;
inline constexpr uint16_t kMPAANrMask = 0x3FFF;
inline constexpr uint16_t kMPBitUBB = 0x4000;    // number word: interruption bit B
inline constexpr uint16_t kMPBitAkBzm = 0x8000;  // number word: point carries AK and BZM
inline constexpr uint8_t kMPFlagLG = 0x80;       // flag byte: own rating
inline constexpr uint8_t kMPFlagKennung = 0x40;  // flag byte: fault mark (tMesspunkt only)
inline constexpr uint8_t kMPFlagUBA = 0x20;      // flag byte: interruption bit A

// Input kinds of tTaluMesspunkt.
inline constexpr uint16_t kHandeingabe = 8;
inline constexpr uint16_t kKonvertiert = 3;

// The key under which a work place groups points into sections: 12 bytes.
struct tAAKey {
  uint16_t AANr = 0;
  uint16_t BemerkungNr = 0;
  float BZM = 0;
  float AK = 0;
};
static_assert(sizeof(tAAKey) == 12);

class tMesspunkt : public tStreamable {
 public:
  // Number word := aaNr without bits 14 and 15; flag bit 7 := (lg <> 0).
  tMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, uint8_t flags);
  explicit tMesspunkt(LoadingTag t) : tStreamable(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Abstract here and in tAkBzmMesspunkt (they raise the abstract-method error).
  virtual uint16_t GetHandeingabeKennung() const;
  virtual void SetHandeingabeKennung(uint16_t value);
  virtual uint16_t GetBemerkungNr() const { return 0; }
  virtual void SetBemerkungNr(uint16_t) {}
  virtual float GetAK() const { return 0.0f; }
  virtual void SetAK(float) {}
  virtual float GetBZM() const { return 0.0f; }
  virtual void SetBZM(float) {}
  virtual uint8_t GetKennung() const { return (Flags & kMPFlagKennung) ? 1 : 0; }
  virtual void SetKennung(uint16_t value);
  virtual int16_t GetVerkettung() const { return 0; }
  virtual void SetVerkettung(int16_t link);

  uint16_t GetAANr() const { return Nummer & kMPAANrMask; }
  // 0..3 = A + 2 x B.
  uint8_t GetUBKennung() const;
  // 0 clears both bits, 1 sets A only, 2 sets B only, any other value sets both.
  void SetUBKennung(uint8_t mark);
  bool IsLGGesetzt() const { return (Flags & kMPFlagLG) != 0; }
  void SetLGGesetzt(bool value);
  // The rating applied to the point for a time kind of that class: LG for classes 0, 1, 4
  // and 5, and for 14 while "LG_wirkt_auf_tw" is on; 100 otherwise.
  uint8_t GetEffektivLG(uint8_t klasse) const;
  void GetAAKey(tAAKey& key) const;

  uint16_t Nummer = 0;
  int32_t FZ = 0;
  uint8_t LG = 0;
  uint8_t Flags = 0;
};

class tAkBzmMesspunkt : public tMesspunkt {
 public:
  // As tMesspunkt, then bit 15, SetAK, SetBZM and chain link 0. SetAK raises a range
  // error for workers outside 0..65535.
  tAkBzmMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, uint8_t flags, float ak, float bzm);
  explicit tAkBzmMesspunkt(LoadingTag t) : tMesspunkt(t) {}

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  float GetAK() const override { return static_cast<float>(AK16); }
  // Truncates toward zero; a result outside 0..65535 (or no number) raises ERangeError.
  void SetAK(float value) override;
  float GetBZM() const override { return BZM; }
  void SetBZM(float value) override { BZM = value; }
  int16_t GetVerkettung() const override { return Verkettung; }
  void SetVerkettung(int16_t link) override { Verkettung = link; }

  int16_t Verkettung = 0;
  uint16_t AK16 = 0;
  float BZM = 0;

 protected:
  // For descendants that keep their workers themselves: sets bit 15 and chain link 0 only.
  struct NoWorkersTag {};
  tAkBzmMesspunkt(NoWorkersTag, uint16_t aaNr, int32_t fz, uint8_t lg, uint8_t flags);
};

class tTaluMesspunkt : public tAkBzmMesspunkt {
 public:
  // Flag byte 0; input kind and fault mark 0; an empty supplement.
  tTaluMesspunkt(uint16_t aaNr, int32_t fz, uint8_t lg, float ak, float bzm, uint16_t bemerkungNr);
  explicit tTaluMesspunkt(LoadingTag t);
  ~tTaluMesspunkt() override;

  // A full point made from any point (see the definition); without a point the blank
  // point with AA number 1, FZ 0, workers and BZM 1.0 and the default rating of the
  // settings (100 without settings).
  static std::unique_ptr<tTaluMesspunkt> CreateFrom(const tMesspunkt* point,
                                                    const tLGEinstellung* settings);

  uint16_t GetClassID() const override { return kTaluMesspunktClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint16_t GetHandeingabeKennung() const override { return Handeingabekennung; }
  void SetHandeingabeKennung(uint16_t value) override { Handeingabekennung = value; }
  uint16_t GetBemerkungNr() const override { return BemerkungNr; }
  void SetBemerkungNr(uint16_t value) override { BemerkungNr = value; }
  float GetAK() const override { return AK; }
  void SetAK(float value) override { AK = value; }
  uint8_t GetKennung() const override { return static_cast<uint8_t>(Kennung); }
  void SetKennung(uint16_t value) override { Kennung = value; }

  tZusatzAAErgaenzung& GetZusatz() const { return *Zusatz; }

  int32_t SavedEZ = 0;  // not stored
  float AK = 0;
  uint16_t BemerkungNr = 0;
  uint16_t Handeingabekennung = 0;
  uint16_t Kennung = 0;

 private:
  std::unique_ptr<tZusatzAAErgaenzung> Zusatz;  // never nullptr
};

// "--", "UA", "UM", "UE" for marks 0..3; empty for any other value.
QString GetUBKennungText(uint8_t mark);

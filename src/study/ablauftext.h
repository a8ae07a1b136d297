#pragma once
// Sequence texts: what one sequence number (AA number) of a study stands for: its code and
// text, its time kind in each of the three time-kind groups and up to six influence-factor
// (EFG) codes. A study keeps its own list of them or uses the master-data texts.
//
// Stored form of a text (class id 20011), little-endian: number (16 bits), code and text
// (short strings), three time-kind bytes (human, machine, material; 0 = not set), the used
// byte, a kept 16-bit value, a kept 32-bit float, the EFG count (0..6) and that many 3-byte
// slots (length byte and two characters, in the DOS code page).
// The list (class id 21022) is a sorted word collection of such texts, stored with their
// class ids, followed by its Duplicates byte.
#include <QString>
#include <array>
#include <cstdint>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

inline constexpr uint16_t kAblauftextClassID = 20011;
inline constexpr uint16_t kAblauftextListeClassID = 21022;
inline constexpr int kMaxEFGCodes = 6;
// The time-kind number that stands for "not set" in every group.
inline constexpr uint8_t kZeitartNichtGesetzt = 19;

using tEFGCodes = std::array<QString, kMaxEFGCodes>;

// Where a change of a sequence text's time kind is logged (the study's change protocol).
class tAblauftextProtokoll {
 public:
  virtual ~tAblauftextProtokoll() = default;
  // Sequence number, group 0..2, the kind before and after (as read: 19 for not set).
  virtual void AddZeitartAenderung(uint16_t nr, uint8_t gruppe, uint8_t alt, uint8_t neu) = 0;
};

class tAblauftext : public tStreamable {
 public:
  // The kept values start as 1 and 1.0. At most six EFG codes of at most two characters
  // are taken.
  tAblauftext(uint16_t nr, const QString& code, const QString& text, uint8_t efgAnzahl,
              const tEFGCodes& efgCodes, uint8_t zaMensch, uint8_t zaMaschine, uint8_t zaMaterial,
              bool benutzt);
  explicit tAblauftext(LoadingTag t) : tStreamable(t) {}
  // A copy whose used flag is clear.
  tAblauftext(const tAblauftext& other);
  tAblauftext& operator=(const tAblauftext&) = delete;

  // Number, code, text, EFG codes, time kinds and the kept values; the used flag is cleared.
  void Assign(const tAblauftext& other);

  uint16_t GetClassID() const override { return kAblauftextClassID; }
  void Store(tTVStream& s) const override;
  // An EFG count above 6 sets the read error and reads no codes.
  void Load(tTVStream& s) override;
  // 0 when the code (blanks removed) holds the pattern (blanks removed) or the text holds
  // the pattern; -1 otherwise. With ignoreCase code and text are upper-cased first (the
  // caller upper-cases the pattern).
  int16_t SearchText(const QString& pattern, bool ignoreCase) override;

  uint16_t GetNr() const { return Nr; }
  const QString& GetCode() const { return Code; }
  // The key under which master-data texts are looked up: in the four-character code mode the
  // first code-length characters packed into the two-character form, then the rest of the code;
  // otherwise the code unchanged.
  QString GetCodeKey() const;
  void SetCode(const QString& code) { Code = code; }
  const QString& GetText() const { return Text; }
  void SetText(const QString& text) { Text = text; }

  // The kind of group 0..2; 19 when not set (and for another group).
  uint8_t GetZeitart(uint8_t gruppe) const;
  // A kind of 0 (or another group) changes nothing.
  void SetZeitart(uint8_t gruppe, uint8_t kind);
  const std::array<uint8_t, 3>& GetZeitarten() const { return Zeitarten; }

  uint8_t GetEFGAnzahl() const { return EFGAnzahl; }
  // The i-th code for 1 <= i <= 6 and i <= count, else empty.
  QString GetEFGCode(int i) const;
  // That code followed by middle dots, exactly 2 characters: the catalogue's key form.
  QString GetEFGCodeFix(int i) const;
  void SetEFGCodes(uint8_t anzahl, const tEFGCodes& codes);
  // The six slots; unused ones are empty.
  const tEFGCodes& GetEFGCodes() const { return EFG; }

  // Code and text both empty after trimming blanks.
  bool IsLeer() const;

  uint16_t Nr = 0;
  QString Code;
  QString Text;
  std::array<uint8_t, 3> Zeitarten{};
  uint8_t Benutzt = 0;
  uint16_t WertWort = 0;  // kept unchanged
  float Wert = 0;         // kept unchanged
  uint8_t EFGAnzahl = 0;
  tEFGCodes EFG;
};

class tAblauftextListe : public tSortedWordCollection {
 public:
  tAblauftextListe(int aLimit, int aDelta) : tSortedWordCollection(aLimit, aDelta) {}
  explicit tAblauftextListe(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kAblauftextListeClassID; }
  const void* KeyOf(const tStreamable* item) const override;
  // Items that are no sequence texts (or data that end early) set the read error and are
  // dropped.
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;
  void Load(tTVStream& s) override;

  // nullptr when absent.
  tAblauftext* FindNr(uint16_t nr) const;
  // nullptr outside 1..Count.
  tAblauftext* GetAblauftext(int pos) const;
  QString GetTextNr(uint16_t nr) const;
  QString GetCodeNr(uint16_t nr) const;
  // 19 when there is no such text.
  uint8_t GetZeitart(uint16_t nr, uint8_t gruppe) const;
  // Sets the kind of an existing text; a real change is logged first when a protocol is
  // attached. Nothing for a missing text, kind 0 or the kind the text already has.
  void SetZeitart(uint16_t nr, uint8_t gruppe, uint8_t kind);
  // The highest number; 0 when empty.
  uint16_t GetMaxNr() const;
  void SetProtokoll(tAblauftextProtokoll* protokoll) { Protokoll = protokoll; }
  tAblauftextProtokoll* GetProtokoll() const { return Protokoll; }
  // Once per list: the three kinds of every text from the numbering of the oldest files.
  void ConvertZeitartenAlt();

 private:
  tAblauftextProtokoll* Protokoll = nullptr;  // not owned, not stored
  bool ZeitartenAltKonvertiert = false;
};

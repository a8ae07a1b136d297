#pragma once
// The time kinds ("Zeitarten") of the three groups human (0), machine (1) and material (2):
// each kind has a short code, a name and a class 0..14 that decides how the evaluation
// treats its times. Within a group a kind is addressed by its 1-based number.
//
// Stored form of a time kind (class id 30000): Code and Name as short strings, Klasse as one
// byte. The list file "zeitart.glo" holds the three groups as plain collections one after
// the other; a file that ends early leaves the missing groups with their default kinds. The
// colours of the kinds live apart, in the colour-allocation file "Zeitarten.dca".
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"
#include "frame/colorallocation.h"

inline constexpr uint16_t kZAClassID = 30000;

inline constexpr uint8_t kZAGruppeMensch = 0;
inline constexpr uint8_t kZAGruppeMaschine = 1;
inline constexpr uint8_t kZAGruppeMaterial = 2;
inline constexpr int kZAGruppen = 3;
inline constexpr uint8_t kMaxZAKlasse = 14;
// A kind's number is a byte.
inline constexpr int kMaxZAProGruppe = 255;

class tZA : public tStreamable {
 public:
  tZA() = default;
  explicit tZA(LoadingTag t) : tStreamable(t) {}
  tZA(const QString& code, uint8_t klasse, const QString& name)
      : Code(code), Klasse(klasse), Name(name) {}

  uint16_t GetClassID() const override { return kZAClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // The code padded with blanks or cut to 3 characters.
  QString GetCode() const;
  const QString& GetName() const { return Name; }
  uint8_t GetKlasse() const { return Klasse; }

  QString Code;
  uint8_t Klasse = 0;
  QString Name;
  float Summe = 0;  // working sum of the evaluation; not stored
};

class tZAListe : public tStreamable {
 public:
  // Three empty groups and empty colour allocations; with fillDefaults every group gets its
  // default kinds.
  explicit tZAListe(bool fillDefaults);

  // A list read from the stream (groups that end early get their defaults) with empty colour
  // allocations. The caller tests the stream's status.
  static std::unique_ptr<tZAListe> LoadFromStream(tTVStream& s);

  // The three collections in order, without a class id for the list.
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Group g is 0..2; bit 7 of g is ignored. Another group has no kinds.
  int GetCount(uint8_t g) const;
  bool IsValidNr(uint8_t g, int n) const;
  static int GetStandardAnzahl(uint8_t g);

  tZA* GetZA(uint8_t g, int n) const;  // nullptr when n is not valid
  // The code without blanks and middle dots at both ends; empty when n is not valid.
  QString GetCode(uint8_t g, int n) const;
  // That code padded with blanks to 4 characters (at most 4).
  QString GetCode4(uint8_t g, int n) const;
  // The name; language text 222 when n is not valid.
  QString GetName(uint8_t g, int n) const;
  uint8_t GetKlasse(uint8_t g, int n) const;  // 0 when n is not valid
  // The 1-based number of the first kind whose trimmed code equals the trimmed code (exact
  // case); 0 when none.
  int FindCode(uint8_t g, const QString& code) const;

  // n OR 0 (human), n OR 0x20000 (machine), n OR 0x40000 (material).
  static int32_t GetColorKey(uint8_t g, int n);
  tColorAllocation* GetColor(uint8_t g, int n) const;  // nullptr when none

  // Appends a kind to group g; false (and the kind is dropped) for an unknown group or a
  // full group of 255 kinds.
  bool AddZA(uint8_t g, std::unique_ptr<tZA> za);
  // Kinds of group g with a positive sum; without `all` only kinds of a class other than 0.
  int CountUsedZA(uint8_t g, bool all) const;
  // Appends the default kinds of group g in table order.
  void FillDefaults(uint8_t g);

  tCollection& Gruppe(uint8_t g) { return *Liste[g & 0x7F]; }

  std::unique_ptr<tColorAllocations> Farben;
  std::array<std::unique_ptr<tCollection>, kZAGruppen> Liste;

 private:
  tCollection* GroupOf(uint8_t g) const;
};

// 19 for group 0, 11 for group 1, 10 for any other group.
int GetZAStandardAnzahl(uint8_t g);
// The class name of a group's class; empty for classes a group lacks and for other groups.
void GetZAKlassenName(uint8_t g, uint8_t klasse, QString& text);
// False for classes 0, 1, 4 and 5, true for all others.
bool IsZAKlasseUnbeeinflussbar(uint8_t klasse);
// Class words: a 16-bit set with bit 1 shl class. A class above 14 raises.
uint16_t BuildZAKenWord(uint8_t klasse, uint16_t& word);
bool CheckZAKenWord(uint8_t klasse, uint16_t word);
inline constexpr uint16_t GetAllZAKenWord() { return 0x7FFF; }

// Reads "zeitart.glo" and "Zeitarten.dca" from the folder (with a trailing separator) into
// `list`. Problems are shown as messages, never raised; when the list file cannot be opened
// the caller's list stays as it is.
void LoadZeitartenDateien(const QString& folder, std::unique_ptr<tZAListe>& list);

void RegisterZAClasses();

#pragma once
// The measuring-point rows of a study's form view (class id 21024, caption "Messpunkt"): one
// measuring point of the current work place as a flat record of plain values, and the list
// of them that the free cover sheet owns. The evaluation fills them before a form job; they
// compute nothing and store nothing (Store and Load write and read no bytes).
//
// Field numbers of the record (form-engine types in brackets):
//   1 "Messpunkt-Nr." [word], 2 "Ablauf-Nr." [word], 3 "Einzelzeit" [int32, 1/100 min],
//   4 "Fortschrittszeit" [int32], 19 "Sollzeit" [Zeit10], 5 "Leistungsgrad", 6 "Arbeitskräfte",
//   7 "Bezugsmenge" [extended], 8 "Unterbrechung", 9 "Zeitart", 10 "Code", 11 "Text" [short
//   string], 12 "Kennung-Nr." [word], 13 "Kennung-Text", 14 "Bemerkung-Nr." [word],
//   15 "Bemerkung-Text", 16 "Handeingabe-Kennung", 17 "LG gesetzt", 18 "ZA beeinflußbar"
//   [boolean], 20 "Ergänzung" [long text, read only], 21 "Zeitstudie" [the owning free cover
//   sheet, read only].
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

class tFreiesDeckblatt;

inline constexpr uint16_t kFormasMPClassID = 21024;

class tFormasMP : public tStreamable {
 public:
  // An empty record bound to the free cover sheet; none raises "Ungültige Deckblattinstanz.".
  explicit tFormasMP(tFreiesDeckblatt* deckblatt);
  // The same, then a copy of source's data fields.
  tFormasMP(tFreiesDeckblatt* deckblatt, const tFormasMP* source);
  // The registry's record: no free cover sheet; nothing is read.
  explicit tFormasMP(LoadingTag t);
  ~tFormasMP() override;

  uint16_t GetClassID() const override { return kFormasMPClassID; }
  void Store(tTVStream&) const override {}
  void Load(tTVStream&) override {}
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // Copies every data field of source (not its free cover sheet). None, or a record bound to
  // no free cover sheet, raises "Ugültige Meßpunktobjektinstanz,".
  void Assign(const tFormasMP* source);

  tFreiesDeckblatt* GetDeckblatt() const { return Deckblatt; }

  // The data fields, in the order the record holds them.
  uint16_t MessPunktNr = 0;        // 1
  uint16_t AblaufNr = 0;           // 2
  int32_t Einzelzeit = 0;          // 3
  int32_t Fortschrittszeit = 0;    // 4
  long double Sollzeit = 0;        // 19
  long double Leistungsgrad = 0;   // 5
  long double Arbeitskraefte = 0;  // 6
  long double Bezugsmenge = 0;     // 7
  QString Unterbrechung;           // 8
  QString Zeitart;                 // 9
  QString Code;                    // 10
  QString Text;                    // 11
  uint16_t KennungNr = 0;          // 12
  QString KennungText;             // 13
  uint16_t BemerkungNr = 0;        // 14
  QString BemerkungText;           // 15
  uint8_t Handeingabe = 0;         // 16
  uint8_t LGGesetzt = 0;           // 17
  uint8_t ZABeeinflussbar = 0;     // 18
  QString Ergaenzung;              // 20

 private:
  tFreiesDeckblatt* Deckblatt = nullptr;  // not owned
};

// The point records of a free cover sheet, owned, kept in insertion order until Sort (the
// stable sort) orders them: with Sortiert by "Ablauf-Nr." (unsigned), else by
// "Fortschrittszeit" (signed).
class tFormasMPColl : public tCollection {
 public:
  tFormasMPColl(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}

  int compare(const void* const& k1, const void* const& k2) const override;
  const void* KeyOf(const tStreamable* item) const override { return item; }
  void Store(tTVStream&) const override {}
  void Load(tTVStream&) override {}

  // Empties the list; then, with a source, appends a copy of each source record bound to
  // deckblatt, in the source's order.
  void CopyFrom(const tFormasMPColl* source, tFreiesDeckblatt* deckblatt);
  tFormasMP* GetMP(int i) const { return AtAs<tFormasMP>(i); }
  tFormasMP* Add(std::unique_ptr<tFormasMP> mp);

  uint8_t Sortiert = 0;
};

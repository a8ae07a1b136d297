#pragma once
// The sequence-section rows of a study's form view (class id 21025, caption
// "ZS-Ablaufabschnitt"): one sequence section as a flat record of plain values, and the list
// of them that the free cover sheet owns. Filled by the evaluation; they store nothing.
//
// Field numbers of the record (form-engine types in brackets):
//   1 "Ablaufabschnitt-Nr." [word]; 2 "Zeitart", 3 "Code", 4 "Text" [short string];
//   5 "Bemerkung-Nr." [word]; 6 "Bemerkung-Text"; 7 "Arbeitskräfte", 8 "Bezugsmenge",
//   9 "Leistungsgrad" [extended]; 10 "Einzelzeit", 12 "Sollzeit", 14 "SZ/BZM*AK",
//   16 "te bzw. tr" [Zeit10] with their shares 11, 13, 15, 17 [extended, percent];
//   18 "Anz. MP", 19 "Anz. MP (Ken)", 20 "Anz. MP (ohne Ken)", 21 "N-Strich" [word];
//   22 "Epsilon", 23 "Vertrauensbereich" [extended]; 24 "ZA beeinflußbar" [boolean];
//   25-30 "EFG Text 1".."EFG Text 6" [short string]; 31-36 "EFG Wert 1".."EFG Wert 6"
//   [extended]; 37 "Stück/h" [extended]; 38 "Standardtext-Bemerkung", 39 "Ergänzung" [long
//   text, read only]; 40 "Zeitstudie" [the owning free cover sheet, read only].
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "base/stream/streamable.h"

class tFreiesDeckblatt;

inline constexpr uint16_t kFormasAAClassID = 21025;

class tFormasAA : public tStreamable {
 public:
  // An empty record bound to the free cover sheet; none raises "Ungültige Deckblattinstanz.".
  explicit tFormasAA(tFreiesDeckblatt* deckblatt);
  tFormasAA(tFreiesDeckblatt* deckblatt, const tFormasAA* source);
  explicit tFormasAA(LoadingTag t);
  ~tFormasAA() override;

  uint16_t GetClassID() const override { return kFormasAAClassID; }
  void Store(tTVStream&) const override {}
  void Load(tTVStream&) override {}
  QString GetClassCaption() const override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // Copies every data field of source; none raises "Ungültige Ablaufabschnittobjektinstanz.".
  void Assign(const tFormasAA* source);

  tFreiesDeckblatt* GetDeckblatt() const { return Deckblatt; }

  uint16_t AbschnittNr = 0;           // 1
  QString Zeitart;                    // 2
  QString Code;                       // 3
  QString Text;                       // 4
  uint16_t BemerkungNr = 0;           // 5
  QString BemerkungText;              // 6
  long double Arbeitskraefte = 0;     // 7
  long double Bezugsmenge = 0;        // 8
  long double Leistungsgrad = 0;      // 9
  long double Einzelzeit = 0;         // 10
  long double EinzelzeitProz = 0;     // 11
  long double Sollzeit = 0;           // 12
  long double SollzeitProz = 0;       // 13
  long double SZBZMAK = 0;            // 14
  long double SZBZMAKProz = 0;        // 15
  long double TeTr = 0;               // 16
  long double TeTrProz = 0;           // 17
  uint16_t AnzMP = 0;                 // 18
  uint16_t AnzMPKen = 0;              // 19
  uint16_t AnzMPOhneKen = 0;          // 20
  uint16_t NStrich = 0;               // 21
  long double Epsilon = 0;            // 22
  long double Vertrauensbereich = 0;  // 23
  uint8_t ZABeeinflussbar = 0;        // 24
  std::array<QString, 6> EFGText;     // 25-30
  std::array<long double, 6> EFGWert{};  // 31-36
  long double StueckProStunde = 0;    // 37
  QString StandardtextBemerkung;      // 38
  QString Ergaenzung;                 // 39

 private:
  tFreiesDeckblatt* Deckblatt = nullptr;  // not owned
};

// The section records of a free cover sheet, owned, in insertion order.
class tFormasAAColl : public tCollection {
 public:
  tFormasAAColl(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}

  void Store(tTVStream&) const override {}
  void Load(tTVStream&) override {}

  void CopyFrom(const tFormasAAColl* source, tFreiesDeckblatt* deckblatt);
  tFormasAA* GetAA(int i) const { return AtAs<tFormasAA>(i); }
  tFormasAA* Add(std::unique_ptr<tFormasAA> aa);
  // The share columns: each of "Einzelzeit", "Sollzeit", "SZ/BZM*AK" and "te bzw. tr" as a
  // percentage of its sum over all records; a column whose sum is not above 0 keeps its
  // shares.
  void CalcProzente();
};

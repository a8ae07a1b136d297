#pragma once
// The sequence sections of one work place (class id 20018), sorted by one of six orders:
// 0 AA number and remark number; 1 also BZM; 2 also BZM and AK; 3 the first measuring point;
// 4 the code and 5 the text of the section's sequence text (equal ones by the first point).
// Stored as the sorted collection (sections with their class id, the Duplicates byte), then
// the time-kind-changed flag and the previous time kind of the last point added. The order
// is not stored: a loaded list is in order 0.
#include <cstdint>

#include "base/collections/collection.h"
#include "study/ablaufabschnitt.h"

class tAblauftextListe;
class tGrundwerte;
class tLGEinstellung;
class tMPListe;

inline constexpr uint16_t kAblaufListeClassID = 20018;

class tAblaufListe : public tSortedCollection {
 public:
  tAblaufListe() : tSortedCollection(20, 20) {}
  explicit tAblaufListe(LoadingTag t) : tSortedCollection(t) {}

  uint16_t GetClassID() const override { return kAblaufListeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Takes sections only; anything else stays with the caller (false).
  using tSortedCollection::Insert;
  bool Insert(std::unique_ptr<tStreamable>&& item) override;
  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;

  // The section at the 1-based position; nullptr outside the list.
  tAblaufabschnitt* GetAblaufabschnitt(int i) const;

  void Connect(tAblauftextListe* texte, tMPListe* punkte, tLGEinstellung* lgEinstellung,
               tGrundwerte* grundwerte);
  // Searched in order 0 (text 1341 is shown when the list had to be re-sorted for it; the
  // order is restored afterwards).
  tAblaufabschnitt* FindAblaufabschnitt(const tAAKey& key);
  tAblaufabschnitt* FindAANr(uint16_t aaNr);
  // The 1-based position of the first section with the AA number (and remark number unless
  // it is negative); 0 when none.
  int IndexOfAANr(uint16_t aaNr, int bemerkungNr) const;
  uint8_t GetSortOrder() const { return SortOrder; }
  void SetSortOrder(uint8_t order);

  // The section's time kind for the AA number, else the sequence text's, else 19.
  uint8_t GetZeitart(uint16_t aaNr, uint8_t zaListe);
  // Marks or creates the sequence text of an AA number for a point.
  void UpdateAblauftext(uint16_t aaNr, uint8_t zaListe, bool benutzt, uint8_t zeitart);
  tAblaufabschnitt* NewAblaufabschnitt(uint16_t aaNr, uint16_t bemerkungNr, tLGEinstellung* lg,
                                       tGrundwerte* grundwerte, uint8_t zeitart, uint8_t zaListe,
                                       float bzm, float ak);
  // Puts the point at position i of the point list into its section (made when missing) and
  // answers that section; nullptr when there is no such point or no section could be added.
  tAblaufabschnitt* AddMesspunkt(int i, uint8_t zeitart, tLGEinstellung* lg, tGrundwerte* grundwerte,
                                 uint8_t zaListe);
  // The rating of the work place; see tAPlatz::GetLG.
  float GetLG(uint8_t zaListe, bool mitKlasse1);

  void ResetAll();
  void DeleteEmpty();
  void ResetAKBZM();
  void ResetLGAuffuellen();
  void ResetSollzeit();
  void LGAuffuellen();
  void UebertrageAKBZM();
  void SetGrundwerte(tGrundwerte* grundwerte);
  void SetLGEinstellung(tLGEinstellung* settings);

  uint8_t ZAGeaendert = 0;
  uint8_t VorherigeZeitart = 0;

 private:
  template <class F>
  void ForEach(F f) const {
    for (int i = 1; i <= Count(); ++i)
      if (tAblaufabschnitt* a = GetAblaufabschnitt(i)) f(*a);
  }
  // Switches to order 0 for a lookup; answers the order to restore.
  uint8_t BeginSuche();
  void EndSuche(uint8_t alt);

  uint8_t SortOrder = 0;
  tAblauftextListe* Texte = nullptr;  // not owned
  tMPListe* Punkte = nullptr;         // not owned
};

void RegisterAblaufListeClasses();

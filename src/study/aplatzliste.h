#pragma once
// The work places of a study (class id 20021), sorted by their number. Stored as the sorted
// word collection (work places with their class id, the Duplicates byte), then the limit and
// growth step (u16 each) of the point list of every work place created later.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"
#include "study/aplatz.h"

inline constexpr uint16_t kAPlatzListeClassID = 20021;

class tAPlatzListe : public tSortedWordCollection {
 public:
  tAPlatzListe() : tSortedWordCollection(5, 5) {}
  explicit tAPlatzListe(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kAPlatzListeClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  const void* KeyOf(const tStreamable* item) const override;

  tAPlatz* FindAPlatz(uint16_t nr) const;
  // The 1-based position; 0 when absent.
  int IndexOfAPlatz(uint16_t nr) const;
  // nullptr outside 1..Count.
  tAPlatz* GetAPlatz(int i) const;
  QString GetAPlatzName(int i) const;
  uint16_t GetAPlatzNr(int i) const;
  tTaluAPlatz* AddAPlatz(uint16_t nr, tAblauftextListe* texte, uint8_t zaListe, uint8_t byte2,
                         const QString& name, tGrundwerte* grundwerte, tTaluProtokollListe* protokoll,
                         tLGEinstellung* lgEinstellung);
  void DeleteAPlatz(uint16_t nr);
  bool IsAPlatzLeer(uint16_t nr) const;
  bool HasAblaufabschnitte() const;
  // The largest over all work places; 0 for an empty list.
  int32_t GetMaxFZ(bool mitHandeingabe) const;

  void Connect(tAblauftextListe* texte, tGrundwerte* grundwerte, tLGEinstellung* lgEinstellung,
               tTaluProtokollListe* protokoll, tCollection* zyklusDefinitionen);
  void LGAuffuellen();
  void ResetLGAuffuellen();
  void SetGrundwerte(tGrundwerte* grundwerte);
  void SetLGEinstellung(tLGEinstellung* settings);
  // Every work place that is not yet a tTaluAPlatz is replaced by one built from it.
  void ConvertToTalu();
  void ConvertZeitartenAlt(uint8_t (*convert)(uint8_t));
  void UebertrageAKBZM();
  void ResetAKBZM();

  uint16_t MPLimit = 20;
  uint16_t MPDelta = 20;

 private:
  template <class F>
  void ForEach(F f) const {
    for (int i = 1; i <= Count(); ++i)
      if (tAPlatz* a = GetAPlatz(i)) f(*a);
  }
};

void RegisterAPlatzListeClasses();

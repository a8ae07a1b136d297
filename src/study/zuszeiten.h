#pragma once
// Additional-time entries of a study (class id 21002): two texts and a time in HM, stored as
// Text1 and Text2 (short strings) and Zeit (f32). A study keeps two lists of them; the lists
// are plain collections stored as fields by the study.
#include <QString>
#include <cstdint>

#include "base/collections/collection.h"

inline constexpr uint16_t kZusZeitenClassID = 21002;

class tZusZeiten : public tStreamable {
 public:
  // Both texts trimmed of blanks and middle dots at both ends.
  tZusZeiten(const QString& text1, float zeit, const QString& text2);
  explicit tZusZeiten(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kZusZeitenClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  const QString& GetText1() const { return Text1; }
  const QString& GetText2() const { return Text2; }
  float GetZeit() const { return Zeit; }

  QString Text1;
  QString Text2;
  float Zeit = 0.0f;
};

class tZusZeitenListe : public tCollection {
 public:
  tZusZeitenListe(int aLimit = 10, int aDelta = 10) : tCollection(aLimit, aDelta) {}
  explicit tZusZeitenListe(LoadingTag t) : tCollection(t) {}

  // The entry at the 1-based position; nullptr outside the list.
  tZusZeiten* GetZusZeit(int i) const;
  // The sum of the times; 0 for an empty list.
  float GetSumme() const;
};

void RegisterZusZeitenClasses();

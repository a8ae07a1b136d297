#pragma once
// The outliers of a work place: the measuring points that carry a fault mark and were
// therefore not counted, with the single time of their interruption chain. The evaluation
// dialog lists them ordered by cumulative time.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"

class tMesspunkt;
class tMPListe;

class tAusreisser : public tStreamable {
 public:
  // Copies AA number, FZ, rating, fault mark and its fault text from the point.
  tAusreisser(const tMesspunkt& punkt, int32_t einzelzeit);

  uint16_t AANr = 0;
  int32_t Einzelzeit = 0;  // HM, single time of the point's interruption chain
  int32_t FZ = 0;          // HM, cumulative time
  uint8_t LG = 0;
  uint8_t Kennung = 0;
  QString KennungText;
};

// Owns its items; ordered by FZ with a stable sort (equal FZ keep the order they were added).
class tAusreisserListe : public tCollection {
 public:
  tAusreisserListe() : tCollection(10, 10) {}

  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;

  // The 1-based item; nullptr outside the list.
  tAusreisser* GetAusreisser(int i) const;
  // The list line of the 0-based index: position (width 3), AA number (4), single time (5),
  // fault mark (3), fault text padded or cut to 15, rating (3) and FZ (7), joined by single
  // blanks. Empty outside the list.
  QString GetZeile(int index) const;
};

// The points of the list with a fault mark and interruption mark 0 or 1, sorted by FZ.
// Empty for a nil list.
std::unique_ptr<tAusreisserListe> CreateAusreisserListe(const tMPListe* liste);

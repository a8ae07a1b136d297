#pragma once
// The time-band chart's data: one band per work place, each measuring point a segment as long
// as its single time (1/100 min), and the legend of the sequence numbers the bands show.
//
// Bands and segments are built from the study and hold no stored form. The legend is kept in
// ascending order of numbers, each number once.
#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "frame/colors.h"

class tAPlatz;
class tAPlatzListe;
class tZeitstudie;

// Settings of the time-band chart, kept by the main window with its settings and read and
// written by the chart's dialogs.
struct tZeitbandSettings {
  int32_t EinheitScreen = 0;
  int32_t FaktorScreen = 1;
  bool Gitter = true;
  bool VolleHoehe = true;
  int32_t EinheitPrint = 0;
  int32_t FaktorPrint = 10;
  bool InFarbe = true;
  int32_t Ausrichtung = 0;
  int32_t Legende = 0;
  bool UBZusammenfassen = false;
  bool Zeitartfarben = false;
  QFont Font;  // the label font
};

// One segment of a band.
class tEinzelElement {
 public:
  tEinzelElement(uint16_t index, uint16_t nummer, double dauer) : Index(index), Nummer(nummer), Dauer(dauer) {}
  uint16_t Index = 0;   // running number within the band (0, 1, ...)
  uint16_t Nummer = 0;  // sequence-section (AA) number of the segment's point
  double Dauer = 0;     // duration in 1/100 min
};

// One band: the segments of a work place's measuring points in time order.
class tZeitBandElemente {
 public:
  tZeitBandElemente(tAPlatz* aPlatz, bool merge);
  // Empties the band and walks the work place's points again. With `merge` a chain of
  // interrupted points linked position by position becomes one segment.
  void Build(bool merge);
  int GetCount() const { return static_cast<int>(Elemente.size()); }
  // nullptr outside 0..Count-1.
  const tEinzelElement* GetElement(int i) const;

  tAPlatz* APlatz = nullptr;  // not owned
  double Summe = 0;           // total of all durations, 1/100 min

 private:
  std::vector<tEinzelElement> Elemente;
};

// All bands, one per work place of the list, in the list's order.
class tZeitBaender {
 public:
  tZeitBaender(tAPlatzListe* liste, bool merge);
  void Build(bool merge);
  int GetCount() const { return static_cast<int>(Baender.size()); }
  // nullptr outside 0..Count-1.
  tZeitBandElemente* GetBand(int i) const;
  // The largest band total; 0 without bands.
  double GetMaxSumme() const;

  tAPlatzListe* Liste = nullptr;  // not owned

 private:
  std::vector<std::unique_ptr<tZeitBandElemente>> Baender;
};

// One legend entry: a sequence number and its sequence text's descriptive text.
class tLegendeElement {
 public:
  tLegendeElement(uint16_t nummer, QString text) : Nummer(nummer), Text(std::move(text)) {}
  uint16_t Nummer = 0;
  QString Text;
};

// The legend of a range of bands.
class tLegende {
 public:
  // `study` gives the sequence texts (may be nullptr: every text empty).
  tLegende(const tZeitBaender* bands, const tZeitstudie* study);
  // Rebuilds the entries from bands first .. first+count-1 (all bands when first < 0) and
  // the set of time-kind lists the work places use.
  void Build(int first, int count);
  int GetCount() const { return static_cast<int>(Entries.size()); }
  const tLegendeElement* GetEntry(int i) const;
  const tLegendeElement* FindNummer(uint16_t n) const;
  // How many of the lists 0 (human), 1 (machine), 2 (material) are used.
  int GetListCount() const;
  bool HasList(int list) const { return list >= 0 && list < 8 && (Lists & (1u << list)) != 0; }

  uint8_t Lists = 0;                  // bit set of the used time-kind lists (below 8)
  const tZeitBaender* Bands = nullptr;  // not owned

 private:
  const tZeitstudie* Study = nullptr;  // not owned
  std::vector<tLegendeElement> Entries;
};

// Legend entries (not owned) collected in ascending order of Nummer, each number once.
class tLegendeGenutzt {
 public:
  // -1, 0 or 1 from the two numbers; 1 when either entry is missing.
  static int Compare(const tLegendeElement* a, const tLegendeElement* b);
  // Inserts the entry at its place; false when its number is already there (or it is null).
  bool Insert(const tLegendeElement* e);
  int GetCount() const { return static_cast<int>(Items.size()); }
  const tLegendeElement* At(int i) const { return Items[static_cast<size_t>(i)]; }

 private:
  std::vector<const tLegendeElement*> Items;
};

// The colour and hatch a user-defined time-kind colour gives a sequence number in the
// time-kind list `list`: the study's own sequence text with that number, its time kind in the
// list, and that kind's colour in the programme's time-kind list. None when `userColours` is
// off or any of these is missing.
struct tSegmentFarbe {
  tColorRef Color = 0;
  uint8_t HatchStyle = 0;
};
std::optional<tSegmentFarbe> SegmentColour(const tZeitstudie* study, bool userColours, uint16_t nummer,
                                           uint8_t list);

// Pixels of the band area: one grid step of 30 pixels is `faktor` display units.
// UnitFactor of the unit items 0..3 (1/100 min, seconds, minutes, hours); 1 for any other.
double ZeitbandUnitFactor(int unitItem);

// The upper bound of the screen's factor entry for a longest band of `maxSumme` 1/100 min.
int ZeitbandFaktorHi(double maxSumme);

// The error text of an invalid factor: the range-error text, two line breaks and the bounds
// line centred to the range-error text's width.
QString ZeitbandFaktorFehlerText(int lo, int hi);

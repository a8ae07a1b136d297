#pragma once
// The seven time charts of the single-evaluation dialog: for the current work place of a study
// they show, per sequence section or per time kind, one time value in a display unit as a
// table beside a bar or pie chart.
//
//   tIstZeitPrinting            sections, sum of single times            "EZ [unit]"
//   tSollZeitPrinting           sections, target time                    "SZ [unit]"
//   tSZBZMAKPrinting            sections, target time / BZM x AK          "SZ/BZM*AK [unit]"
//   tTGAnteilePrinting          basic-time sections, SZ / BZM x AK        with a sum row
//   tTiAnteilePrinting          basic-time sections, EZ sum or mean / BZM x AK, with a sum row
//   tZeitAnteileMitNZPrinting   time kinds of the work place's list, accumulated time
//   tZeitAnteileOhneNZPrinting  the same without the kinds of class 0
//
// All data are built once, when the chart is made (MakeZeitPrinting), from the study as it is
// then. The two time-kind charts read the time kinds' accumulators (filled by the caller).
#include <QString>
#include <cstdint>
#include <memory>

#include "evaluation/awgrafprinting.h"

class tAPlatz;
class tAblaufabschnitt;
class tZeitstudie;

class tZeitPrinting : public tAWGrafPrinting {
 public:
  tZeitPrinting(uint8_t orientation, bool followPrinterOrientation, uint8_t marginMode, tZeitstudie* study,
                int16_t unit);

  float Total = 0;
  int16_t Unit = 0;
  int32_t ChartWidth = 0;
  tZeitstudie* Study;  // not owned; may be null

  void BuildData() override;
  void AdjustLayout() override;

  // The study's current work place, or null.
  tAPlatz* CurrentAPlatz() const;
  // "%S" replaced by the long name of the display unit.
  QString UnitCaption(const QString& caption) const;

 protected:
  // The heading and the subheading (text 1771, number and name of the work place).
  void SetHeaderTexts(const QString& heading);
  // The section charts' table and rows; `basicOnly` admits only the sections of the time-kind
  // classes 4, 5, 9, 10, 14; `value` gives a section's value in HM.
  void BuildSectionRows(const QString& valueCaption, int32_t valueWidth, bool basicOnly,
                        const std::function<long double(tAblaufabschnitt&, uint8_t klasse)>& value);
  // The time-kind charts' table and rows; `withNZ` counts the kinds of class 0 as well.
  void BuildZeitartRows(bool withNZ);
  // The target time of a section: multiplied by its observation count by the basic values'
  // mode word 1, or mode word 0 for a basic-time class.
  long double SollZeit(tAblaufabschnitt& section, uint8_t klasse) const;
};

class tIstZeitPrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

class tSollZeitPrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

class tSZBZMAKPrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

class tTGAnteilePrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  bool Sums = false;  // the basic values' mode word is 2
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

// Unlike the other charts, a failure while its data are built reaches the caller.
class tTiAnteilePrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  bool Sums = false;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

class tZeitAnteileMitNZPrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

class tZeitAnteileOhneNZPrinting : public tZeitPrinting {
 public:
  using tZeitPrinting::tZeitPrinting;
  void BuildData() override;
  void DrawPageHeader(int32_t pageNo) override;
};

// A time chart as the chart commands make it: landscape, not following the printer's
// orientation, margin mode 1, for the study's current work place in the display unit.
template <class T>
std::unique_ptr<T> MakeZeitPrinting(tZeitstudie* study, int16_t unit) {
  return MakeAWGrafPrinting<T>(uint8_t{1}, false, uint8_t{1}, study, unit);
}

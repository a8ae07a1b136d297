#pragma once
// The time-band printout: the bands and legend of the time-band chart on paper, to a scale
// of Faktor display units per centimetre. Portrait runs time down the page with three bands
// side by side, each segment annotated; landscape runs time to the right with as many bands
// above each other as fit, and the legend on pages of its own or at the foot of every page.
//
// All coordinates are 0.1 mm on the page recorder, y downward. Text extents are measured on the
// recorder's current (or measuring) page.
#include <QString>
#include <cstdint>
#include <vector>

#include "evaluation/zeitband.h"
#include "printing/printing.h"

class tZeitstudie;

// One page of the printout.
struct tSeitenInfo {
  int32_t Page = 0;
  int32_t Offset = 0;     // time at the axis start in display units; -1 for a legend page
  int32_t FirstBand = 0;  // 1-based; -1 for a legend page
  int32_t Block = 0;      // 1-based; -1 for a legend page
};

class tSeitenInfos {
 public:
  void AddSeite(int32_t page, int32_t offset, int32_t firstBand, int32_t block) {
    Items.push_back({page, offset, firstBand, block});
  }
  // The value of the first entry with that page number; 0 when there is none.
  int32_t GetOffset(int32_t page) const;
  int32_t GetFirstBand(int32_t page) const;
  int32_t GetBlock(int32_t page) const;
  int GetCount() const { return static_cast<int>(Items.size()); }
  void Clear() { Items.clear(); }
  const std::vector<tSeitenInfo>& All() const { return Items; }

 private:
  const tSeitenInfo* Find(int32_t page) const;
  std::vector<tSeitenInfo> Items;
};

// What the print dialog and the chart hand to the printout.
struct tZeitbandDruckDaten {
  const tZeitBaender* Bands = nullptr;  // not owned
  const tLegende* Legend = nullptr;     // not owned; covers all bands
  const tZeitstudie* Study = nullptr;   // not owned
  int UnitIndex = 0;
  int Faktor = 10;
  bool Colour = true;
  bool LegendOnEveryPage = false;  // landscape: the legend choice enabled and item 1 chosen
  bool UserColours = false;        // the stored "Zeitartfarben" setting
  QString FontName = QStringLiteral("Arial");
  int FontHeight = -13;
  int FontStyle = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut
};

class tPrintZeitBand : public tPrinting {
 public:
  tPrintZeitBand(uint8_t orientation, const tZeitbandDruckDaten& daten);

  void WritePageList() override;

  // The pieces of the layout, public for the tests.
  virtual void Prepare();
  void CalcScale(int32_t axisLength);
  virtual void Paginate() = 0;
  // Pages a band needs on the axis; 0 for an empty band.
  int32_t BandPages(const tZeitBandElemente& band) const;
  QString UnitText() const;
  QString ScaleText() const;
  double UnitFactor() const { return ZeitbandUnitFactor(UnitIndex); }
  // Drops the last character while TextWidth(text) + TextWidth("W") >= width.
  QString ShortenText(const QString& text, int width);
  // The paper length of a duration in 0.1 mm.
  int32_t PaperLength(double dauer) const;

  tZeitbandDruckDaten Daten;
  bool UserColours = false;
  int UnitIndex = 0;
  int32_t Faktor = 10;
  double UnitsPer01mm = 0.1;
  bool Colour = true;
  tSeitenInfos SeitenInfos;
  int32_t StepsPerPage = 0;
  int32_t LabelStep = 10;
  int32_t LabelSpacing = 0;
  int32_t MinorSpacing = 0;
  int32_t AxisLine = 0;
  int32_t PageSpan = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  static constexpr int32_t HeaderHeight = 250;

 protected:
  void UseFont();
  void UseSmallFont();
  void UsePen(platform::tPenStyle style = platform::tPenStyle::Solid);
  // Fills a segment's colour area: the user or palette colour, or a black hatch on white.
  void FillSegment(const tRect& r, uint16_t nummer, uint8_t list);
  void FillLegendBox(const tRect& r, uint16_t nummer, int gap);
  // Minor ticks of `length` between two axis positions (exclusive), at most four.
  int32_t PageOffset(int32_t j) const;
  void AddBlockPages(int32_t bandsPerBlock, int32_t& page);
};

class tPrintZeitBandHoch : public tPrintZeitBand {
 public:
  explicit tPrintZeitBandHoch(const tZeitbandDruckDaten& daten);
  void Prepare() override;
  void Paginate() override;
  void WritePage(int32_t pageNo) override;
  int32_t GetBandWidth() const { return (ClientWidth - (AxisX + 200)) / 3; }
  int32_t GetBandExtra() const { return GetBandWidth() / 7; }
  int32_t BandLeft(int32_t n) const { return AxisX + ((n - 1) % 3) * (GetBandWidth() + 50) + 50; }
  void DrawHeadPart(int32_t pageNo);
  void DrawAxis(int32_t pageNo);
  void DrawBands(int32_t pageNo);

  int32_t AxisTop = 0, AxisBottom = 0, AxisX = 0, AxisLength = 0;
};

class tPrintZeitBandQuer : public tPrintZeitBand {
 public:
  explicit tPrintZeitBandQuer(const tZeitbandDruckDaten& daten);
  void Prepare() override;
  void Paginate() override;
  void WritePage(int32_t pageNo) override;
  int32_t GetBandExtra() const { return 100; }
  int32_t BandTop(int32_t n) const { return AxisY + ((n - 1) % BandsPerPage) * 150 + 50; }
  void DrawHeadPart(int32_t pageNo);
  void DrawAxis(int32_t pageNo);
  void DrawBands(int32_t pageNo);
  void DrawPageLegend();
  void DrawLegendPage(int32_t pageNo);
  bool SeparateLegend() const { return !Daten.LegendOnEveryPage; }
  // The legend entries collected on the last page drawn (at most 16).
  const tLegendeGenutzt& Used() const { return Genutzt; }

  int32_t AxisY = 0, AxisLeft = 0, AxisRight = 0, AxisLength = 0;
  int32_t LegendColumns = 2;
  int32_t LegendHeight = 0;
  int32_t BandsPerPage = 1;
  int32_t LinesPerPage = 1;
  int32_t LegendPages = 0;

 private:
  void DrawLegendEntry(const tLegendeElement& e, int x, int y, int textRight);
  tLegendeGenutzt Genutzt;
};

#pragma once
// Pages of the time-study printout that carry ready-made parts: the page writes its heading and
// the page header, then lets every part draw itself in insertion order. The start and end times
// page draws the study's periods itself. Bodies start at y 350 below the page header.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "printing/printingex.h"
#include "reports/aalistparts.h"
#include "reports/aaparts.h"

class tZeitstudie;

// Text 1771, a blank, the number of the study's current work place, ": " and its name; empty
// without a study or current work place.
QString WorkPlaceSubCaption(tZeitstudie* studie);

// A page owning its parts (created with room for 10, growing by 5).
template <class Part>
class tPartContainerPage : public tPrintingPage {
 public:
  // The study is the main window's current study unless one is given.
  tPartContainerPage(tPrintingEx* owner, int32_t pageNo, tZeitstudie* studie = nullptr);
  Part* Insert(std::unique_ptr<Part> part) {
    Parts.push_back(std::move(part));
    return Parts.back().get();
  }
  std::vector<std::unique_ptr<Part>> Parts;
  tZeitstudie* Studie;

 protected:
  // Heading, subheading, page header, then the parts.
  void DrawContainer(const QString& caption, const QString& subCaption);
};

// The sequence-section overview pages: heading text 1666.
class TPageAbschnitte : public tPartContainerPage<TPart> {
 public:
  using tPartContainerPage::tPartContainerPage;
  void Draw() override;
};

// The sequence-section list pages: heading text 1794.
class TPageAAListe : public tPartContainerPage<TAAListPart> {
 public:
  using tPartContainerPage::tPartContainerPage;
  void Draw() override;
};

// The time-kind analysis pages: blocks placed with AddPart, heading "Zeitart-Analyse".
class tPageVZAnalyse : public tPrintingPageEx {
 public:
  tPageVZAnalyse(tPrintingEx* owner, int32_t pageNo, tZeitstudie* studie = nullptr);
  void Draw() override;
  tZeitstudie* Studie;
};

// One page of the study's periods: start date and time, end date and time in four columns.
class TPageStartEndTime : public tPrintingPage {
 public:
  // `pageInSection` is 1-based.
  TPageStartEndTime(tPrintingEx* owner, int pageInSection, int32_t pageNo, tZeitstudie* studie = nullptr);
  void Draw() override;
  // Rows per page for a client height: (height - 370) div 50 - 2.
  static int RowsPerPage(int32_t clientHeight);
  // Left and right edge of the four columns for a client width.
  static std::vector<std::pair<int32_t, int32_t>> Columns(int32_t clientWidth);

  int PageInSection;
  tZeitstudie* Studie;
};

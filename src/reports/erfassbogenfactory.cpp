/*
 * Picks the sheet document for a device family and its layout index, and builds it from the
 * caller's file name, information record, logo flag, first page and rotation. Family 0 reads only
 * layoutZL, family 1 reads only layoutTP, and family 2 reads neither. An unknown family or layout
 * index returns nullptr, so the caller must check the result.
 */
#include "reports/erfassbogenprinting.h"
#include "reports/erfassbogenprntp.h"
#include "reports/erfassbogenprnzl.h"

// Family 0 ZENTRALOG, 1 TRAXPAD/FENOBAND, 2 manual:
//   0/0 3x10, 0/1 3x10 with remarks, 0/2 3x20, 0/3 3x30, 0/4 continuous (the TRAXPAD grid with
//   the ZENTRALOG frame, cell style 2), 0/5 1x10 with remarks, 0/6 by hand;
//   1/0..3 the TRAXPAD grid (style 0, 0 with remarks, 1, 2; never time kinds), 1/4 the list;
//   2/any the manual table.
std::unique_ptr<tErfassbogenPrinting> CreateErfassbogenPrinting(int family, int layoutZL, int layoutTP,
                                                                const QString& fileName,
                                                                const tErfassbogenInfo& info, bool logo,
                                                                bool timeKind, int32_t firstPage,
                                                                bool rotate180) {
  // Builds the grid document. Its constructor throws when remarks are paired with a cell style
  // other than 0, or a time kind with a style other than 2, and each call below stays within those
  // pairs.
  auto grid = [&](bool zlFrame, bool remarks, bool withTimeKind, int style) -> std::unique_ptr<tErfassbogenPrinting> {
    return MakePrinting<tErfassbogenPrnTPEx>(fileName, info, logo, firstPage, rotate180, zlFrame, remarks,
                                             withTimeKind, style);
  };
  switch (family) {
    case 0:
      switch (layoutZL) {
        case 0:
        case 1:
          // Layouts 0 and 1 share one class; the flag passed is true only for layout 1, which
          // selects the variant with remarks.
          return MakePrinting<tErfassbogenPrnZL3x10>(fileName, info, logo, timeKind, layoutZL == 1, firstPage,
                                                     rotate180);
        case 2: return MakePrinting<tErfassbogenPrnZL3x20>(fileName, info, logo, timeKind, firstPage, rotate180);
        case 3: return MakePrinting<tErfassbogenPrnZL3x30>(fileName, info, logo, timeKind, firstPage, rotate180);
        // The continuous layout is the grid with the outer frame and style 2. That is the only
        // style that accepts a time kind, so timeKind is passed through here only.
        case 4: return grid(true, false, timeKind, 2);
        case 5: return MakePrinting<tErfassbogenPrnZL1x10Bem>(fileName, info, logo, timeKind, firstPage, rotate180);
        // The hand sheet takes neither the information record nor the time kind.
        case 6: return MakePrinting<tErfassbogenPrnZLHand>(fileName, logo, firstPage, rotate180);
        default: return nullptr;
      }
    case 1:
      switch (layoutTP) {
        // Family 1 never passes a time kind; remarks go only with style 0.
        case 0: return grid(false, false, false, 0);
        case 1: return grid(false, true, false, 0);
        case 2: return grid(false, false, false, 1);
        case 3: return grid(false, false, false, 2);
        case 4: return MakePrinting<tErfassbogenPrnTP>(fileName, info, logo, firstPage, rotate180);
        default: return nullptr;
      }
    case 2: return MakePrinting<tErfassbogenPrnHand>(fileName, info, logo, firstPage, rotate180);
    default: return nullptr;
  }
}

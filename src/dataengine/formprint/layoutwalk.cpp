/*
 * Calls a visitor for each leaf object of a print layout, depth first in list order.
 * WalkPrintingLayout hands each top-level object to WalkObject at depth 0, and WalkObject and
 * WalkContainer call one another, each container level adding one to the depth.
 */
#include "dataengine/formprint/layoutwalk.h"

#include "dataengine/forms/printingversion.h"
#include "dataengine/printlayout/printingobject.h"
#include "dataengine/printlayout/printingtable.h"

namespace {

// Nesting deeper than any layout a designer makes is a damaged file: it is not followed.
constexpr int kMaxDepth = 64;

void WalkObject(tPrintingObject* o, bool intoTables, const std::function<void(tPrintingObject&)>& visit,
                int depth);

void WalkContainer(formlayout::tPrintingContainer& c, bool intoTables,
                   const std::function<void(tPrintingObject&)>& visit, int depth) {
  for (int i = 0; i < c.Children.Count(); ++i) WalkObject(c.Children.GetObject(i), intoTables, visit, depth + 1);
}

void WalkObject(tPrintingObject* o, bool intoTables, const std::function<void(tPrintingObject&)>& visit,
                int depth) {
  // A nil object is skipped, including a top-level entry that is no printing object, and so is any
  // object deeper than 64 along with everything under it.
  if (!o || depth > kMaxDepth) return;
  // Tables are tested first, so visit is never called for a table itself; without intoTables its
  // header, row and footer are all skipped.
  if (auto* table = dynamic_cast<tPrintingTableObject*>(o)) {
    if (!intoTables) return;
    if (table->Header) WalkContainer(*table->Header, intoTables, visit, depth);
    if (table->Row) WalkContainer(*table->Row, intoTables, visit, depth);
    if (table->Footer) WalkContainer(*table->Footer, intoTables, visit, depth);
  } else if (auto* c = dynamic_cast<formlayout::tPrintingContainer*>(o)) {
    WalkContainer(*c, intoTables, visit, depth);
  } else {
    visit(*o);
  }
}

}  // namespace

void WalkPrintingLayout(const tPrintingVersion& version, bool intoTables,
                        const std::function<void(tPrintingObject&)>& visit) {
  for (int i = 0; i < version.GetCount(); ++i)
    WalkObject(dynamic_cast<tPrintingObject*>(version.GetObject(i)), intoTables, visit, 0);
}

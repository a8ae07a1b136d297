#pragma once
// Walks over the objects of a print layout in list order, opening containers (groups and,
// when asked, the header, row and footer of tables) at any depth.
#include <functional>

class tPrintingVersion;
class tPrintingObject;

// Calls visit for every object that is neither a container nor a table; containers are
// opened, tables are opened (header, row, footer in that order) only with intoTables.
void WalkPrintingLayout(const tPrintingVersion& version, bool intoTables,
                        const std::function<void(tPrintingObject&)>& visit);

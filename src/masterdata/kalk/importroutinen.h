#pragma once
// The Import operations of the databases reach the import routines of the widget layer
// through this table: those routines ask where the data are and show the import's windows.
// Without an installed routine an Import does nothing.
#include <functional>

class tKalkDatenbank;

enum class tImportArt {
  Standardvorgaenge,  // version-6.0 standard operations
  Kostenstellen,      // version-6.0 cost centres
  Arbeitsplaene,      // version-6.0 work plans
  Arbeitsverfahren,   // the work-method catalogue
  Einflussgroessen,   // the influence-factor catalogue
};

using tImportRoutine = std::function<void(tKalkDatenbank* Db)>;

// Installs (or, with an empty function, removes) the routine of one kind.
void SetImportRunner(tImportArt Art, tImportRoutine Routine);
// Runs the routine of the kind with the database; nothing without one.
void RunImportRunner(tImportArt Art, tKalkDatenbank* Db);

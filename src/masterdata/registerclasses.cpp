/*
 * Registers the stream loaders of the master-data classes by calling each module's registration
 * routine in turn. RegisterParameterClasses, for example, maps each class id to its loading
 * routine. Stream loading looks up a stored object's class id in this registry.
 */
#include "masterdata/registerclasses.h"

#include "masterdata/formula/zeitformelarten.h"
#include "masterdata/kalk/ablaufabschnitt.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efginfo.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/kalksummen.h"
#include "masterdata/kalk/kstkosten.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammkalkobject.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/parameter.h"
#include "masterdata/zaliste.h"
#include "masterdata/zusatzdaten.h"

// Each call registers one module's classes. RegisterParameterClasses also registers tGrundwerte,
// tLGEinstellung and the range classes. The last two routines come from the calc namespace.
void RegisterMasterdataClasses() {
  RegisterZAClasses();
  RegisterZusatzDatenClasses();
  RegisterParameterClasses();
  RegisterStammKalkClasses();
  RegisterKalkDatenbankClasses();
  RegisterEFGClasses();
  RegisterEFGInfoClasses();
  RegisterSTDTextClasses();
  RegisterZeitformelClasses();
  RegisterEFGWertClasses();
  RegisterZeitformelArtenClasses();
  RegisterKalkObjectClasses();
  RegisterEFGGruppenClasses();
  RegisterKalkObjectListeClasses();
  RegisterKalkSummenClasses();
  RegisterKSTKostenClasses();
  RegisterKostenstelleClasses();
  calc::RegisterAblaufabschnittClasses();
  calc::RegisterKalkHierarchieClasses();
}

/*
 * Calls, in turn, the registration functions for protocol entries and lists, cycle definitions,
 * cycles, additional times, sequence sections and lists, current data, work places and work-place
 * lists.
 */
#include "study/registersections.h"

#include "study/ablaufabschnitt.h"
#include "study/ablaufliste.h"
#include "study/aktdaten.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/zyklus.h"
#include "study/zyklusdefinition.h"

void RegisterSectionClasses() {
  RegisterProtokollItemClasses();
  RegisterProtokollListeClasses();
  RegisterZyklusDefinitionClasses();
  RegisterZyklusClasses();
  RegisterZusZeitenClasses();
  RegisterAblaufabschnittClasses();
  RegisterAblaufListeClasses();
  RegisterAktDatenClasses();
  RegisterAPlatzClasses();
  RegisterAPlatzListeClasses();
}

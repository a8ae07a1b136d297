#include "study/registerclasses.h"

#include "base/streamregistry.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/zyklus.h"
#include "study/zyklusdefinition.h"

void RegisterStudyClasses() {
  RegisterStreamClass({kTaluMesspunktClassID, &CreateFromStream<tTaluMesspunkt>});
  RegisterStreamClass({kMPListeClassID, &CreateFromStream<tMPListe>});
  RegisterStreamClass({kTaluMPListeClassID, &CreateFromStream<tTaluMPListe>});
  RegisterProtokollItemClasses();
  RegisterProtokollListeClasses();
  RegisterZyklusDefinitionClasses();
  RegisterZyklusClasses();
  RegisterZusZeitenClasses();
}

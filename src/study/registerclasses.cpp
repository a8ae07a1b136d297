/*
 * Registers the stored classes of the study model with the stream registry. It first calls the
 * section registration, then registers evaluations, points, point lists and sequence texts
 * directly, and then calls the registration functions of the cover sheets, agenda items, study
 * info, KWS files, keyboards and free cover sheets.
 */
#include "study/registerclasses.h"

#include "base/stream/streamregistry.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/auswertung.h"
#include "study/deckblatt.h"
#include "study/freiesdeckblatt.h"
#include "study/kwsfile.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/registersections.h"
#include "study/studieninfo.h"
#include "study/tastatur.h"

void RegisterStudyClasses() {
  RegisterSectionClasses();
  // Each entry pairs a class id with a factory, so a stream naming that id can create the object
  // before it is loaded.
  RegisterStreamClass({kAuswertungClassID, &CreateFromStream<tAuswertung>});
  RegisterStreamClass({kTaluMesspunktClassID, &CreateFromStream<tTaluMesspunkt>});
  RegisterStreamClass({kMPListeClassID, &CreateFromStream<tMPListe>});
  RegisterStreamClass({kTaluMPListeClassID, &CreateFromStream<tTaluMPListe>});
  RegisterStreamClass({kAblauftextClassID, &CreateFromStream<tAblauftext>});
  RegisterStreamClass({kAblauftextListeClassID, &CreateFromStream<tAblauftextListe>});
  RegisterDeckblattClasses();
  RegisterAgendaItemClasses();
  RegisterStudienInfoClasses();
  RegisterKWSFileClasses();
  RegisterTastaturClasses();
  RegisterFreiesDeckblattClasses();
}

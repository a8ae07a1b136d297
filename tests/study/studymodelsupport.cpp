#include "studymodelsupport.h"

#include "base/collection.h"
#include "base/languagetexts.h"
#include "base/registerclasses.h"
#include "base/streamregistry.h"
#include "common/testsupport.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"

namespace studymodel {

void PrepareOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  // Another helper of this test program may have registered the lower folders already.
  if (!FindStreamClass(kCollectionClassID, true)) {
    RegisterBaseClasses();
    RegisterFrameClasses();
    RegisterMasterdataClasses();
  }
  if (!FindStreamClass(kProtokollItemClassID, true)) {
    RegisterProtokollItemClasses();
    RegisterProtokollListeClasses();
    RegisterZyklusDefinitionClasses();
    RegisterZusZeitenClasses();
  }
  if (!IsLanguageFileOpen()) OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
}

QStringList TakeMessages() {
  QStringList texts = testsupport::presenter().texts();
  testsupport::presenter().clear();
  return texts;
}

}  // namespace studymodel

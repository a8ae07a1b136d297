/*
 * Forwards the one-time set-up to the study support and hands out the recorded messages, clearing
 * the record.
 */
#include "studymodelsupport.h"

#include "common/testsupport.h"
#include "studysupport.h"

namespace studymodel {

void PrepareOnce() { studysupport::PrepareOnce(); }

QStringList TakeMessages() {
  QStringList texts = testsupport::presenter().texts();
  testsupport::presenter().clear();
  return texts;
}

}  // namespace studymodel

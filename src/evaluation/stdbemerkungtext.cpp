#include "evaluation/stdbemerkungtext.h"

#include "base/stream/exceptions.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/stdbemerkung.h"
#include "study/ablauftext.h"

void GetStdBemerkungText(const tAblauftext* ablauftext, void* remarkFile, uint8_t failed, QString& text) {
  text.clear();
  if (!ablauftext)
    throw EDevException(QStringLiteral("Ungültige Ablauftextinstanz."), QStringLiteral("BelegeFreieListen"));
  if (failed != 0) return;
  // A remark that does not exist is no error here: the record manager stays quiet.
  const bool berichte = BtrvErrorReports;
  BtrvErrorReports = false;
  tStdBemerkung bemerkung(BuildStdBemerkungKey(ablauftext->GetCodeKey()));
  int result = sbOk;
  bemerkung.Read(remarkFile, result);
  BtrvErrorReports = berichte;
  if (result == sbOk) text = bemerkung.GetText();
}

/*
 * Fills, reads and sets a combo box of time formats whose item data holds each format's code. Fill
 * must run first so that Get and Set find those codes.
 */
#include "base/ui/zeitformatcombo.h"

#include <QComboBox>

#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"

namespace {
void CheckBox(QComboBox* box, const char* routine) {
  if (!box)
    throw EDevException(QStringLiteral("Ungültige Aufklapplistenobjektinstanz."),
                        QString::fromLatin1(routine));
}
}  // namespace

void FillCBoxZeitFormat(QComboBox* box) {
  CheckBox(box, "FillCBoxZeitFormat");
  for (int code = zfTM; code <= zfZStd; ++code) box->addItem(GetZeitFormatString(code), code);
  // Index -1 clears the selection, so Get returns its default until the user or Set picks an item.
  box->setCurrentIndex(-1);
}

uint8_t GetCBoxZeitFormat(QComboBox* box, uint8_t defaultCode) {
  CheckBox(box, "GetCBoxZeitFormat");
  const int i = box->currentIndex();
  if (i < 0) return defaultCode;
  return static_cast<uint8_t>(box->itemData(i).toInt());
}

void SetCBoxZeitFormat(QComboBox* box, uint8_t code) {
  CheckBox(box, "SetCBoxZeitFormat");
  box->setCurrentIndex(box->findData(int(code)));
}

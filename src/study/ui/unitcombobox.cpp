/*
 * Fills, reads and sets combo boxes of duration units, where item i stands for unit i. Every
 * function first passes the box to CheckBox, which throws an EDevException naming the calling
 * routine when the box is null.
 */
#include "study/ui/unitcombobox.h"

#include <QComboBox>

#include "base/stream/exceptions.h"
#include "study/zeiteinheiten.h"

namespace {

void CheckBox(const QComboBox* box, const char* routine) {
  if (!box) throw EDevException(QStringLiteral("Ungültige Aufklappliste."), QString::fromLatin1(routine));
}

}  // namespace

void FillComboBoxUnit(QComboBox* box, bool longForm) {
  CheckBox(box, "FillComboBoxUnit");
  for (uint16_t unit = 0; unit <= kMaxZeiteinheit; ++unit) {
    QString name;
    GetUnitName(unit, longForm, name);
    box->addItem(name);
  }
}

uint16_t GetComboBoxUnit(QComboBox* box) {
  CheckBox(box, "GetComboBoxUnit");
  const int index = box->currentIndex();
  // currentIndex is -1 when nothing is selected, which maps to unit 0.
  return index < 0 ? 0 : static_cast<uint16_t>(index);
}

void SetComboBoxUnit(QComboBox* box, uint16_t unit) {
  CheckBox(box, "SetComboBoxUnit");
  if (box->count() == 0) return;
  // An out-of-range unit falls back to item 0 and never to an invalid index.
  box->setCurrentIndex(unit < box->count() ? unit : 0);
}

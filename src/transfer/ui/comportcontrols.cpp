/*
 * Fills and reads port-selection controls from a tComPortEnumerator. The combo box keeps each port
 * number as item data, and the four radio buttons keep it in a "tag" property. The Get and Set
 * functions work only through those stored numbers, so Fill or Init must run first, or they yield
 * 0 or a default. Each public function first checks its pointers and throws EDevException carrying
 * its own name.
 */
#include "transfer/ui/comportcontrols.h"

#include <QComboBox>
#include <QRadioButton>

#include "base/stream/exceptions.h"
#include "transfer/comportenumerator.h"

namespace {

const char* const kTag = "tag";

[[noreturn]] void raise(const char* text, const char* routine) {
  throw EDevException(QString::fromUtf8(text), QString::fromLatin1(routine));
}
void checkBox(QComboBox* box, const char* routine) {
  if (!box) raise("Ungültige Aufklapplisteninstanz.", routine);
}
void checkEnumerator(tComPortEnumerator* e, const char* routine) {
  if (!e) raise("Ungültige Schnittstellenaufzählungsinstanz.", routine);
}
void checkButtons(const tComPortButtons& buttons, const char* routine) {
  for (QRadioButton* b : buttons)
    if (!b) raise("Ungültige Auswahlknopfinstanz.", routine);
}
// A button that never got a tag reads 0, the same as a button without a port.
int tagOf(const QRadioButton* b) { return b->property(kTag).toInt(); }

}  // namespace

void FillCBoxComPort(QComboBox* box, tComPortEnumerator* enumerator) {
  checkBox(box, "FillCBoxComPort");
  checkEnumerator(enumerator, "FillCBoxComPort");
  for (int i = 0; i < enumerator->Count(); ++i) {
    const tPortInfo* p = enumerator->Items(i);
    box->addItem(p->Name, p->Number);
  }
}

int GetCBoxComPort(QComboBox* box) {
  checkBox(box, "GetCBoxComPort");
  const int i = box->currentIndex();
  // An index of -1 means the box is empty or nothing is selected.
  if (i < 0) return 0;
  bool ok = false;
  const int n = box->itemData(i).toInt(&ok);
  // Item data that is not a number also gives 0.
  return ok ? n : 0;
}

void SetCBoxComPort(QComboBox* box, int number) {
  checkBox(box, "SetCBoxComPort");
  const int i = box->findData(number);
  // With items for ports 3 and 5, number 4 matches nothing and selects index 0 (port 3). An empty
  // box gets index -1.
  box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 ? 0 : -1));
}

void InitRBtnsComPort(const tComPortButtons& buttons, tComPortEnumerator* enumerator) {
  checkEnumerator(enumerator, "InitRBtnsComPort");
  checkButtons(buttons, "InitRBtnsComPort");
  // The array type fixes the count at four buttons. When Items gives no entry for i, that button
  // is shown as unused.
  for (int i = 0; i < 4; ++i) {
    QRadioButton* b = buttons[size_t(i)];
    if (const tPortInfo* p = enumerator->Items(i)) {
      b->setText(tComPortEnumerator::PortLabel(p->Number));
      b->setEnabled(true);
      b->setProperty(kTag, p->Number);
    } else {
      b->setText(QStringLiteral("COMx"));
      b->setEnabled(false);
      b->setProperty(kTag, 0);
    }
  }
}

int GetRBtnsComPort(const tComPortButtons& buttons) {
  checkButtons(buttons, "GetRBtnsComPort");
  for (QRadioButton* b : buttons)
    if (b->isChecked()) return tagOf(b);
  return 0;
}

void SetRBtnsComPort(const tComPortButtons& buttons, int number) {
  checkButtons(buttons, "SetRBtnsComPort");
  // Radio buttons of one group uncheck each other; switch that off while setting them.
  bool any = false;
  for (QRadioButton* b : buttons) {
    const bool on = number != 0 && tagOf(b) == number;  // tag 0 marks a button without a port
    b->setAutoExclusive(false);
    b->setChecked(on);
    b->setAutoExclusive(true);
    any = any || on;
  }
  // This fallback runs for number 0 or when no button carries the number. It checks the first
  // enabled button that has a tag; if there is none, every button stays unchecked.
  if (any) return;
  for (QRadioButton* b : buttons)
    if (b->isEnabled() && tagOf(b) != 0) {
      b->setChecked(true);
      return;
    }
}

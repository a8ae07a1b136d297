/*
 * Fills, reads and selects entries of a combo box of transfer block sizes, each item holding its
 * size as item data, so reading and selecting go by that data and not by the shown text. Each
 * routine first checks the box and raises EDevException naming itself when it is missing.
 */
#include "transfer/ui/transfersizecombo.h"

#include <QComboBox>

#include "base/stream/exceptions.h"
#include "transfer/transferhelpers.h"

namespace {
constexpr int kSizes[] = {4090, 2048, 1024, 512, 256};

void check(QComboBox* box, const char* routine) {
  if (!box) throw EDevException(QStringLiteral("Ungültige Aufklapplisteninstanz."), QString::fromLatin1(routine));
}
}  // namespace

void FillCBoxTransferSize(QComboBox* box) {
  check(box, "FillCBoxTransferSize");
  for (int size : kSizes) box->addItem(QStringLiteral("%1 Byte").arg(size), size);
}

int GetCBoxTransferSize(QComboBox* box) {
  check(box, "GetCBoxTransferSize");
  const int i = box->currentIndex();
  // With no selection, for example on a box that was never filled, the size falls back to
  // kDefaultTransferBlockSize instead of reading item data at index -1.
  if (i < 0) return kDefaultTransferBlockSize;
  return box->itemData(i).toInt();
}

void SetCBoxTransferSize(QComboBox* box, int size) {
  check(box, "SetCBoxTransferSize");
  box->setCurrentIndex(-1);
  const int i = box->findData(size);
  if (i >= 0)
    box->setCurrentIndex(i);
  else if (box->count() > 0)
    box->setCurrentIndex(0);
}

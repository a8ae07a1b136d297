#pragma once
// The base of the study parameter records (basic values, rating settings, surcharge
// parameters): besides its normal stored form such a record can write a transfer form, an
// 8-byte header (class id, transfer version, size of what follows) in front of the stored
// form, so that a reader can skip a record it does not know.
#include <QString>
#include <cstdint>

#include "base/stream/streamable.h"

class tTransferable : public tStreamable {
 public:
  using tStreamable::tStreamable;

  virtual void TransferHook() {}
  // Class id (u16), transfer version (u16), size of the stored form (u32), stored form.
  virtual void StoreTransfer(tTVStream& s) const;
  virtual uint16_t GetTransferVersion() const { return 1; }
};

// Language text 1073, the start of the message for an entry outside its permitted range;
// callers append the range.
void GetRangeErrorText(QString& text);

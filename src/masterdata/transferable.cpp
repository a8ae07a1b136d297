/*
 * Writes the transfer form: the record is stored once into a size-counting stream to learn its
 * length, then the header and the stored form are written; GetRangeErrorText fetches language text
 * 1073.
 */
#include "masterdata/transferable.h"

#include "base/lang/languagetexts.h"
#include "base/stream/tvstream.h"

void tTransferable::StoreTransfer(tTVStream& s) const {
  tSizeStream counter;
  Store(counter);
  s.WriteU16(GetClassID());
  s.WriteU16(GetTransferVersion());
  s.WriteU32(static_cast<uint32_t>(counter.Size));
  Store(s);
}

void GetRangeErrorText(QString& text) { text = GetLanguageText(1073); }

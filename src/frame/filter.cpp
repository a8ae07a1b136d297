/*
 * Serializes one filter as a byte flag and a string; the constructor, Store and Load each cut the
 * extension to kMaxExtensionLength.
 */
#include "frame/filter.h"
#include "base/stream/tvstream.h"

TFilter::TFilter(uint8_t flag, const QString& extension)
    : Flag(flag), Extension(extension.left(kMaxExtensionLength)) {}

void TFilter::Store(tTVStream& s) const {
  s.WriteU8(Flag);
  s.WriteStr(Extension.left(kMaxExtensionLength));
}

void TFilter::Load(tTVStream& s) {
  Flag = s.ReadU8();
  Extension = s.ReadStr().left(kMaxExtensionLength);
}

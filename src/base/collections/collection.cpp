/*
 * Holds the out-of-template parts of the collection family. It provides the explicit
 * instantiations for each slot type and for the sorted Store and Load, and the shared nesting
 * counter used while loading. It also has the error raisers behind Error and the abstract compare
 * and search, and the 16-bit key compare. Finally it has tMultiIndexCollection's index switching,
 * which sends IndexOf and Insert to the sorted or the plain path according to IndexNr.
 */
#include "base/collections/collection.h"
#include "base/collections/collectionio.h"

// These pair with the extern template declarations in the header, so each slot type's array code
// is compiled once, here.
template class tCollectionOf<std::unique_ptr<tStreamable>>;
template class tCollectionOf<tStreamable*>;
template class tCollectionOf<QString>;
template class tCollectionOf<int32_t>;
template class tCollectionOf<uint64_t>;
template void tSortedCollectionOf<tCollection>::Store(tTVStream&) const;
template void tSortedCollectionOf<tCollection>::Load(tTVStream&);
template void tSortedCollectionOf<tRefCollection>::Store(tTVStream&) const;
template void tSortedCollectionOf<tRefCollection>::Load(tTVStream&);
template void tSortedCollectionOf<tCollectionOf<QString>>::Store(tTVStream&) const;
template void tSortedCollectionOf<tCollectionOf<QString>>::Load(tTVStream&);
template void tSortedCollectionOf<tCollectionOf<int32_t>>::Store(tTVStream&) const;
template void tSortedCollectionOf<tCollectionOf<int32_t>>::Load(tTVStream&);

namespace collectiondetail {

// One counter serves every collection type; it is returned by reference so the loader can raise
// and lower it around nested loads.
int& CollectionLoadDepth() {
  static int depth = 0;  // streams are used on the main thread only
  return depth;
}

// Code -2 comes from AtInsert when growth stops at kMaxCollectionSize, and -1 from a bad index;
// any other code raises a plain Exception.
void RaiseCollectionError(int code) {
  switch (code) {
    case -2:
      throw ECollectionOverflow(QStringLiteral("Liste kann nicht weiter wachsen."));
    case -1:
      throw ECollectionIndex(QStringLiteral("Listenindex außerhalb des gültigen Bereichs."));
    default:
      throw Exception(QStringLiteral("Unbekannter Fehler beim Zugriff auf eine Liste"));
  }
}

void RaiseAbstractCollectionOp(const char* operation) {
  // The collection family spells this message in its own way.
  throw Exception(QStringLiteral("Aufruf der abtrakten Mehtode tCollection.%1.")
                      .arg(QLatin1String(operation)));
}

}  // namespace collectiondetail

// Keys pointing at 5 and 3 give 1; a null key reads as 0, so null against a stored 0 compares
// equal.
int CompareWordKeys(const void* k1, const void* k2) {
  const uint16_t a = k1 ? *static_cast<const uint16_t*>(k1) : 0;
  const uint16_t b = k2 ? *static_cast<const uint16_t*>(k2) : 0;
  return a > b ? 1 : a < b ? -1 : 0;
}

// ------------------------------------------------------------------ tMultiIndexCollection

void tMultiIndexCollection::SetIndexNr(uint16_t n) {
  // Switching to 0 does not re-sort: the current order stays, and later inserts append.
  if (n == IndexNr_) return;
  IndexNr_ = n;
  if (n != 0) Sort();
}

int tMultiIndexCollection::GetMaxIndexNr() const {
  // Without a handler no index number counts as valid, so IndexOf falls back to the linear scan.
  if (!OnGetMaxIndexNr) return 0;
  return DoGetMaxIndexNr();
}

int tMultiIndexCollection::DoGetMaxIndexNr() const {
  if (!OnGetMaxIndexNr)
    throw EDevException(QStringLiteral("Ereignis nicht zugeordnet."),
                        QStringLiteral("tMultiIndexCollection.DoGetMaxIndexNr"));
  return OnGetMaxIndexNr(*this);
}

int tMultiIndexCollection::IndexOf(const tStreamable* item) const {
  // Binary search is used only when the selected number is within range; for example, IndexNr 3
  // with a maximum of 2 scans linearly.
  if (IndexNr_ != 0 && GetMaxIndexNr() >= IndexNr_) return tSortedCollection::IndexOf(item);
  return tCollection::IndexOf(item);
}

bool tMultiIndexCollection::Insert(std::unique_ptr<tStreamable>&& item) {
  // A nonzero IndexNr inserts at the sorted position and may refuse a duplicate key; 0 appends.
  if (IndexNr_ != 0) return tSortedCollection::Insert(std::move(item));
  return tCollection::Insert(std::move(item));
}

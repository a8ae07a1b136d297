/*
 * Looks up, adds and copies filters by position or extension, keeping extensions unique within one
 * list.
 */
#include "frame/filterlist.h"

int TFilterList::IndexOfExtension(const QString& ext) const {
  const QString key = ext.left(kMaxExtensionLength);
  for (int i = 0; i < Count(); ++i) {
    const TFilter* f = FilterAt(i);
    if (f && f->Extension == key) return i;
  }
  return -1;
}

QString TFilterList::GetExtension(int index) const {
  const TFilter* f = FilterAt(index);
  return f ? f->Extension : QString();
}

uint8_t TFilterList::GetFilterFlag(int index) const {
  const TFilter* f = FilterAt(index);
  return f ? f->Flag : 0;
}

bool TFilterList::AddFilter(const QString& ext, uint8_t flag) {
  // Duplicates are refused before any allocation; otherwise the result is whatever Insert returns.
  if (IndexOfExtension(ext) >= 0) return false;
  return Insert(MakeStreamable<TFilter>(flag, ext));
}

bool TFilterList::AddFilters(const QStringList& exts, uint8_t flag) {
  bool all = true;
  for (const QString& ext : exts)
    if (!AddFilter(ext, flag)) all = false;
  return all;
}

void TFilterList::CopyFiltersTo(TFilterList& target) const {
  for (int i = 0; i < Count(); ++i)
    if (const TFilter* f = FilterAt(i)) target.Insert(MakeStreamable<TFilter>(f->Flag, f->Extension));
}

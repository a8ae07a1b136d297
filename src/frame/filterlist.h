#pragma once
// The file-name filters of a search path, in insertion order.
#include <QString>
#include <QStringList>

#include "base/collections/collection.h"
#include "frame/filter.h"

inline constexpr uint16_t kFilterListClassID = 22002;

class TFilterList : public tCollection {
 public:
  TFilterList() : tCollection(1, 1) {}
  TFilterList(int aLimit, int aDelta) : tCollection(aLimit, aDelta) {}
  explicit TFilterList(LoadingTag t) : tCollection(t) {}

  uint16_t GetClassID() const override { return kFilterListClassID; }

  TFilter* FilterAt(int index) const { return AtAs<TFilter>(index); }
  // The first filter whose extension equals the first three characters of `ext` exactly
  // (case-sensitive); -1 when none does.
  int IndexOfExtension(const QString& ext) const;
  QString GetExtension(int index) const;
  uint8_t GetFilterFlag(int index) const;
  // Appends a new filter unless the extension is there already.
  bool AddFilter(const QString& ext, uint8_t flag);
  // AddFilter for each; true when every one was added.
  bool AddFilters(const QStringList& exts, uint8_t flag);
  // Appends copies of all filters to `target`, one by one.
  void CopyFiltersTo(TFilterList& target) const;
};

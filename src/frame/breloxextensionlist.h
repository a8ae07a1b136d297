#pragma once
// The list of registered file kinds and the global registry that the multi-select open
// dialog reads. The registry is loaded from BRELOX.EXT in the program directory at start and
// written back at shutdown; the built-in list of 16 extensions stands in whenever the file is
// missing or cannot be read completely.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/collections/collection.h"
#include "frame/breloxextension.h"

class tBreloxExtensionList : public tCollection {
 public:
  // The built-in list (capacity 10, growth 5).
  tBreloxExtensionList();
  explicit tBreloxExtensionList(LoadingTag t) : tCollection(t) {}

  // Reads one item through the class registry. An item of another class ends the reading
  // with status -5 and no message: the registry never shows an error.
  std::unique_ptr<tStreamable> GetItem(tTVStream& s) override;

  // The item, nullptr for an index outside 0 .. Count - 1 (no error).
  tBreloxExtension* ExtensionAt(int index) const;
  // The first item whose extension equals `extension` after German upper-casing of both.
  tBreloxExtension* FindExtension(const QString& extension) const;
  bool HasExtension(const QString& extension) const { return FindExtension(extension) != nullptr; }
  // The icon group of the extension's kind, 0 when it is not registered; also put into `group`.
  int32_t GetGroup(const QString& extension, int32_t& group) const;
  int32_t GetGroup(const QString& extension) const;
};

// The global registry; nullptr before the first load and after a store.
tBreloxExtensionList* BreloxExtList();

// Replaces the registry by the list of <directory>BRELOX.EXT, or by the built-in list when
// the directory or file is missing or cannot be read completely.
void LoadBreloxExtList(const QString& directory);
// Writes the registry to <directory>BRELOX.EXT (when the directory exists) and frees it. A
// failed write is skipped silently and leaves the old file whole.
void StoreBreloxExtList(const QString& directory);

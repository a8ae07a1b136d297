#pragma once
// The file-kind registry: the file extensions the maker's programs know, each with a kind
// number that decides one of six icon groups. Kept in BRELOX.EXT in the program directory;
// a built-in list of 16 extensions stands in whenever the file is missing or unreadable.
#include <QString>
#include <cstdint>

#include "base/stream/streamable.h"

inline constexpr uint16_t kBreloxExtensionClassID = 22101;

class tBreloxExtension : public tStreamable {
 public:
  tBreloxExtension() = default;
  explicit tBreloxExtension(LoadingTag t) : tStreamable(t) {}
  tBreloxExtension(uint8_t kind, const QString& extension) : Kind(kind), Extension(extension) {}

  uint16_t GetClassID() const override { return kBreloxExtensionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  const QString& GetExtension() const { return Extension; }
  void SetExtension(const QString& extension) { Extension = extension; }
  uint8_t GetKind() const { return Kind; }

  uint8_t Kind = 0;
  QString Extension;  // without the dot, e.g. "KWS"
};

// The icon group of a kind: 1-2 group 1, 3-4 group 2, 5-8 group 3, 9-12 group 4, 13-14
// group 5, 15 group 6, every other kind group 0.
int32_t GetKindGroup(uint8_t kind);

// The name of the registry file in the program directory.
inline constexpr const char* kBreloxExtFileName = "BRELOX.EXT";

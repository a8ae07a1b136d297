#pragma once
// One file-name filter of a search path: an extension of at most three characters and a flag
// that tells a filter the user added (1, editable) from a fixed one (0).
#include <QString>
#include <cstdint>

#include "base/stream/streamable.h"

inline constexpr uint16_t kFilterClassID = 22001;
inline constexpr int kMaxExtensionLength = 3;

class TFilter : public tStreamable {
 public:
  TFilter() = default;
  explicit TFilter(LoadingTag t) : tStreamable(t) {}
  TFilter(uint8_t flag, const QString& extension);

  uint16_t GetClassID() const override { return kFilterClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t GetFlag() const { return Flag; }
  const QString& GetExtension() const { return Extension; }

  uint8_t Flag = 0;
  QString Extension;  // at most 3 characters
};

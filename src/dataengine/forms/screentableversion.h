#pragma once
// A list view of a data class: one column object per field. Its own fields A-I are kept and
// written back unchanged; nothing in this program reads them.
//
// Stored (26014): A, B, C (1 byte each), D (short string), E (2 bytes), F (short string),
// G (2 bytes), H (1 byte), I (2 bytes), then the version layout.
#include "dataengine/forms/formularversion.h"

inline constexpr uint16_t kScreenTableVersionClassID = 26014;

class tScreenTableVersion : public tFormularVersion {
 public:
  tScreenTableVersion() = default;
  explicit tScreenTableVersion(LoadingTag t) : tFormularVersion(t) {}

  uint16_t GetClassID() const override { return kScreenTableVersionClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // Every column re-resolves its field path / replaces the id in it (a column renews its
  // field attributes when its path is set anew).
  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  uint8_t A = 0;
  uint8_t B = 0;
  QString D;
  uint16_t E = 0;
  uint8_t C = 0;
  QString F;
  uint16_t G = 0;
  uint8_t H = 0;
  uint16_t I = 0;
};

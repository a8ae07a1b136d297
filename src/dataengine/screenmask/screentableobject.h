#pragma once
// One column of a screen table (a list view of a data class).
//
// Stored (26012), without bounds: Caption (short string), ColumnValue (2 bytes), FieldPath
// (object with class id, 0 for none), Attributes (object with class id, 0 for none).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/fieldpath.h"
#include "dataengine/forms/datafieldattributes.h"
#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/screentableversion.h"

inline constexpr uint16_t kScreenTableObjectClassID = 26012;

// The column takes part in the path operations of its table (the table version reaches its
// objects as tFormularObjectEx); it offers no attributes.
class tScreenTableObject : public tFormularObjectEx {
 public:
  explicit tScreenTableObject(tScreenTableVersion* version);
  explicit tScreenTableObject(LoadingTag t) : tFormularObjectEx(t) {}
  ~tScreenTableObject() override;

  uint16_t GetClassID() const override { return kScreenTableObjectClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // Also links TableVersion; a version of another kind raises "Ungültige Typumwandlung.".
  void InitAfterLoad(tFormularVersion* version) override;
  // The column itself when its path matches.
  tFormularObjectEx* FindByFieldPath(const tFieldPath* path, bool checkListIndex) override;
  void RefreshFieldPath() override;
  // Replaces the id in the path; when that changed the path, the attributes are made anew
  // from the path's field description with the old ones as source.
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  tScreenTableVersion* TableVersion = nullptr;  // not stored
  std::unique_ptr<tFieldPath> FieldPath;
  QString Caption;
  uint16_t ColumnValue = 0;  // stored and carried only
  std::unique_ptr<tDataFieldAttributes> Attributes;
};

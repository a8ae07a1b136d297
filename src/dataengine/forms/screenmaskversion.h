#pragma once
// A data-entry mask: layout objects positioned in pixels. After loading (and whenever index
// 1 is selected) the objects are kept sorted by their stored Top, then Left.
//
// Stored (26003): exactly the version layout; the hooks are not stored.
#include <functional>

#include "dataengine/forms/formularversion.h"

inline constexpr uint16_t kScreenMaskVersionClassID = 26003;

class tScreenMaskVersion : public tFormularVersion {
 public:
  tScreenMaskVersion() = default;
  explicit tScreenMaskVersion(LoadingTag t) : tFormularVersion(t) {}

  uint16_t GetClassID() const override { return kScreenMaskVersionClassID; }
  void Load(tTVStream& s) override;
  // Index 1 compares the objects' stored Top, then Left (signed); index 0 keeps insertion
  // order.
  int compare(const void* const& k1, const void* const& k2) const override;
  // Under index 1 an object goes behind the objects at its position: none is refused.
  using tFormularVersion::Insert;
  bool Insert(std::unique_ptr<tStreamable>&& item) override;

  void RefreshFieldPaths() override;
  bool ReplaceFieldID(uint32_t oldID, uint32_t newID) override;

  tFormularDesigner* GetDesigner() override;
  platform::tCanvas* GetCanvas() override;
  void InvalidateRange(platform::tRect rect) override;
  bool ExecuteObjectDlg(tFormularObject* obj, int dlgKind) override;
  bool SetFieldAttributes(tFormularObject* field, int mode) override;
  bool SelectField(tFormularObject* field) override;

  // The hooks; all but OnGetDesigner raise "Ereignis nicht zugeordnet." when called unset.
  std::function<tFormularDesigner*(tScreenMaskVersion&)> OnGetDesigner;
  std::function<platform::tCanvas*(tScreenMaskVersion&)> OnGetCanvas;
  std::function<void(tScreenMaskVersion&, platform::tRect)> OnInvalidateRange;
  std::function<bool(tScreenMaskVersion&, tFormularObject*, int)> OnExecuteObjectDlg;
  std::function<bool(tScreenMaskVersion&, tFormularObject*, int)> OnSetFieldAttributes;
  std::function<bool(tScreenMaskVersion&, tFormularObject*)> OnSelectField;
};

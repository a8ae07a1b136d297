/*
 * Supplies tTestObject, a concrete layout object that the form-tree tests store, load and edit. It
 * reuses the base class's bounds handling and adds one owned field path. RegisterTestObject enters
 * the object with the stream registry. MessageOf turns an exception into its message, so the tests
 * can compare errors as strings.
 */
#pragma once
// A positioned layout object for the form-tree tests (class id 40500): its bounds and an
// optional field path (attribute 20), stored as the bounds and the path object.
#include <functional>
#include <memory>

#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/forms/extformularobject.h"
#include "dataengine/forms/formularversion.h"

namespace formtest {

inline constexpr uint16_t kTestObjectID = 40500;

class tTestObject : public tExtFormularObject {
 public:
  // hs sets the value GetHandleSize reports. Bounds and DragRect both start as r.
  tTestObject(tFormularVersion* v, platform::tRect r, int32_t hs = 10)
      : tExtFormularObject(v), HandleSize(hs) {
    Bounds = r;
    DragRect = r;
  }
  // The loading constructor that CreateFromStream uses before Load runs.
  explicit tTestObject(LoadingTag t) : tExtFormularObject(t) {}
  uint16_t GetClassID() const override { return kTestObjectID; }
  void Store(tTVStream& s) const override {
    tExtFormularObject::Store(s);
    s.Put(Path.get());
  }
  void Load(tTVStream& s) override {
    tExtFormularObject::Load(s);
    // Reads in the same order Store writes: the base data first, then the path object.
    Path = s.GetAs<tFieldPath>();
  }
  void GetAttributeSet(tAttributeSet& set) const override {
    tExtFormularObject::GetAttributeSet(set);
    if (Path) set.Include(formattr::FieldPath);
  }
  bool GetAttributes(const tAttributeSet& set, tFormularObjectAttributesRec& rec) override {
    bool any = GetBoundsAttributes(set, rec);
    // The call reports true if it supplied bounds or the path.
    if (Path && set.Contains(formattr::FieldPath)) rec.FieldPath = Path.get(), any = true;
    return any;
  }
  bool SetAttributes(const tAttributeSet& set, const tFormularObjectAttributesRec& rec) override {
    bool changed = SetBoundsAttributes(set, rec);
    // The path is replaced only when the object already has one and the record carries one, so an
    // object without a path keeps none.
    if (Path && set.Contains(formattr::FieldPath) && rec.FieldPath) {
      // The object keeps its own clone of the record's path.
      Path.reset(static_cast<tFieldPath*>(rec.FieldPath->Clone().release()));
      changed = true;
    }
    return changed;
  }
  void SetBounds(const platform::tRect& r) override {
    Bounds = r;
    DragRect = r;
  }
  int32_t GetHandleSize() const override { return HandleSize; }
  void ExecuteMenuItem(int index) override {
    if (index == 0) ExecuteObjectDlg();
  }
  bool ExecuteObjectDlg() override { return Version->ExecuteObjectDlg(this, GetObjectDlgKind()); }
  // Counts calls so tests can check how often the bounds were reported as changed.
  void BoundsChanged() override { ++BoundsChanges; }

  int32_t HandleSize = 10;
  int BoundsChanges = 0;
  std::unique_ptr<tFieldPath> Path;
};

inline void RegisterTestObject() {
  RegisterStreamClass({kTestObjectID, &CreateFromStream<tTestObject>});
}

// The message of the exception f raises, "<none>" when it raises none.
inline QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

}  // namespace formtest

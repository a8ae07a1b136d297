/*
 * Gives the container tests their calculation kinds: how the test leaf is stored, how the test
 * container describes and serves its child list as a field, a dictionary that resolves test class
 * ids, and the stream registration. The leaf stores its base object first and then its two times,
 * and Load reads them back in the same order. The dictionary builds one class info per kind when
 * it is constructed and hands out pointers it keeps owning. Registration must run before any test
 * leaf or test container is read from a stream.
 */
#include "masterdata/kalkcontainersupport.h"

#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "base/stream/tvstream.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/kstkosten.h"

namespace kalktest {

// The entered times follow the calculation object's stored form.
void tTestLeaf::Store(tTVStream& s) const {
  tKalkObject::Store(s);
  // The long double times are written as doubles, so a loaded leaf holds each time rounded to
  // double precision.
  s.WriteDouble(static_cast<double>(Trg));
  s.WriteDouble(static_cast<double>(Tg));
}

void tTestLeaf::Load(tTVStream& s) {
  // Load must mirror Store: base object first, then Trg and then Tg.
  tKalkObject::Load(s);
  Trg = s.ReadDouble();
  Tg = s.ReadDouble();
}

tContainerDictionary::tContainerDictionary()
    : container(MakeStreamable<tTestContainer>()->CreateClassInfo()),
      leaf(MakeStreamable<tTestLeaf>()->CreateClassInfo()),
      kstKosten(MakeStreamable<tKSTKosten>()->CreateClassInfo()),
      kostenstelle(MakeStreamable<tKostenstelle>()->CreateClassInfo()) {}

tContainerDictionary::~tContainerDictionary() = default;

// Ids other than the four known ones give nullptr, so callers get no class info for them.
tClassInfo* tContainerDictionary::FindClassInfo(uint16_t id) {
  switch (id) {
    case kTestContainerClass: return container.get();
    case kTestLeafClass: return leaf.get();
    case kKSTKostenClassID: return kstKosten.get();
    case kKostenstelleClassID: return kostenstelle.get();
    default: return nullptr;
  }
}

std::unique_ptr<tClassInfo> tTestContainer::CreateClassInfo() const {
  std::unique_ptr<tClassInfo> ci = tKalkObjectContainer::CreateClassInfo();
  // Without a base class info there is nothing to add the child list to, so the empty result is
  // passed on.
  if (!ci) return ci;
  ci->AddField(MakeStreamable<tKalkObjectListClassField>(kTestContainerClass, 1, QStringLiteral("Kinder"),
                                                         kTestLeafClass, true));
  ci->Added = 1;
  return ci;
}

bool tTestContainer::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) {
  if (!path) return false;
  const uint32_t id = path->GetFieldID(level);
  // Fields of other classes, and calls without a value, go to the base container.
  if (FieldIDClass(id) != kTestContainerClass || !value)
    return tKalkObjectContainer::TransferFieldData(path, value, toObject, level);
  // An item-count value only receives the number of children. A list value is bound to this
  // container one path level deeper and then moves the sub-field data itself.
  if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
    count->SetCount(GetChildCount());
  } else if (auto* lv = dynamic_cast<tKalkObjectListDataValue*>(value)) {
    lv->SetContainer(this, level + 1);
    lv->TransferSubData(path, toObject);
  }
  return false;
}

std::unique_ptr<tTestLeaf> Leaf(long double trg, long double tg) {
  auto l = MakeStreamable<tTestLeaf>();
  l->Trg = trg;
  l->Tg = tg;
  return l;
}

void RegisterContainerTestClasses() {
  // The static flag turns later calls into no-ops, so each of the three ids is registered once per
  // process.
  static bool once = false;
  if (once) return;
  once = true;
  RegisterStreamClass({kTestLeafClass, &CreateFromStream<tTestLeaf>});
  RegisterStreamClass({kMessageLeafClass, &CreateFromStream<tMessageLeaf>});
  RegisterStreamClass({kTestContainerClass, &CreateFromStream<tTestContainer>});
}

}  // namespace kalktest

// The field model's side of every stored object: its class information from the class
// dictionary, its defaults, text search over its fields and the transfer of linked fields.
// tStreamable declares these; they live here so that the stream layer needs no field model.
#include <QLocale>
#include <set>
#include <vector>

#include "base/fields/classinfo.h"
#include "base/fields/datalink.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/fields/valuetext.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"
#include "platform/hooks.h"

namespace {
tClassDictionaryAccess* gDictionary = nullptr;
}

void SetClassDictionaryAccess(tClassDictionaryAccess* access) {
  platform::noteHook("SetClassDictionaryAccess", static_cast<bool>(access));
  gDictionary = access;
}
tClassDictionaryAccess* ClassDictionaryAccess() { return gDictionary; }

tClassInfo* tStreamable::GetClassInfo() const {
  if (!gDictionary)
    throw Exception(QStringLiteral("Das Klassenverzeichnis wurde nicht initialisiert."));
  return gDictionary->FindClassInfo(GetClassInfoID());
}

std::unique_ptr<tClassInfo> tStreamable::CreateClassInfo() const {
  const QString caption = GetClassCaption();
  if (caption.isEmpty()) return nullptr;
  if (IsUserClass()) return std::make_unique<tUserClassInfo>(GetClassInfoID(), caption, true);
  return std::make_unique<tClassInfo>(GetClassInfoID(), caption, false);
}

namespace {

// The descriptions of ci in their current order. The walks below work on this copy: a field
// transfer looks fields up by ID, which may re-sort a class information of the dictionary
// while it is being walked.
std::vector<tBasicClassField*> FieldsOf(const tClassInfo& ci) {
  std::vector<tBasicClassField*> fields;
  for (int i = 0; i < ci.Count(); ++i)
    if (tBasicClassField* f = ci.FieldAt(i)) fields.push_back(f);
  return fields;
}

// A path of one element: the field itself, without list index.
std::unique_ptr<tFieldPath> OneFieldPath(uint16_t firstClassID, uint32_t fieldID) {
  auto path = MakeStreamable<tFieldPath>(firstClassID);
  path->AddField(fieldID, false, true, -1);
  return path;
}

bool ContainsText(const QString& haystack, const QString& needle, bool ignoreCase) {
  if (!ignoreCase) return haystack.contains(needle);
  const QLocale locale;
  return locale.toUpper(haystack).contains(locale.toUpper(needle));
}

// Searches the value fields of ci in the object, and the fields of its sub-object classes.
// A class already on the way down is not searched again (parent fields lead back up).
bool SearchFields(tStreamable& obj, tClassInfo* ci, const QString& text, bool ignoreCase,
                  std::set<tClassInfo*>& chain) {
  if (!ci || !chain.insert(ci).second) return false;
  for (tBasicClassField* f : FieldsOf(*ci)) {
    if (f->IsValueField()) {
      const tDataType t = f->DataType;
      if (t == dtClass || t == dtMediaItems || t == dtBoolean || t == dtList) continue;
      std::unique_ptr<tDataValue> value = f->CreateDataValue();
      if (!value) continue;
      auto path = OneFieldPath(obj.GetClassID(), f->GetFieldID());
      const bool handled = obj.TransferFieldData(path.get(), value.get(), false, 0);
      // A field that the object did not answer for has no text to search.
      if (!handled && !value->HasValue()) continue;
      if (ContainsText(ValueToText(*value), text, ignoreCase)) return true;
    } else if (f->DataType == dtClass) {
      if (SearchFields(obj, f->GetSubClassInfo(), text, ignoreCase, chain)) return true;
    }
  }
  chain.erase(ci);
  return false;
}

}  // namespace

int16_t tStreamable::SearchText(const QString& text, bool ignoreCase) {
  std::unique_ptr<tClassInfo> ci = CreateClassInfo();
  if (!ci) return -1;
  std::set<tClassInfo*> chain;
  return SearchFields(*this, ci.get(), text, ignoreCase, chain) ? 0 : -1;
}

void tStreamable::SetDefaultValues() {
  if (!gDictionary || GetClassCaption().isEmpty()) return;
  tClassInfo* ci = GetClassInfo();
  if (!ci) return;
  for (tBasicClassField* f : FieldsOf(*ci)) {
    tDataValue* def = f->GetDefaultValue();
    if (!def || !def->HasValue()) continue;
    auto path = OneFieldPath(f->ClassID, f->GetFieldID());
    try {
      TransferFieldData(path.get(), def, true, 0);
    } catch (const Exception& e) {
      ShowError(QStringLiteral("Fehler beim Eintragen des Standardwertes.\r") + e.Message());
    }
  }
}


bool tStreamable::TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject,
                                    int level) {
  // Without a dictionary there is no class information and so no linked field.
  if (!gDictionary) return false;
  const uint32_t id = path ? path->GetFieldID(level) : 0;
  tClassInfo* ci = GetClassInfo();
  tBasicClassField* f = ci ? ci->FindFieldByID(id) : nullptr;
  auto* link = dynamic_cast<ILinkField*>(f);
  if (!link) return false;
  LinkUsed = 1;
  tDataLinkDispatcher* dispatcher = DataLinkDispatcher();
  if (!dispatcher) return false;
  return dispatcher->Dispatch(this, link, path, value, toObject, level + 1);
}

void tStreamable::UpdateLinkFields(tFieldPath* path) {
  if (!gDictionary) return;
  tClassInfo* ci = GetClassInfo();
  if (!ci || !ci->HasLinkDependants(path)) return;
  tClassFieldList& links = ci->LinkFields();
  for (int i = 0; i < links.Count(); ++i) {
    auto* link = dynamic_cast<tLinkClassField*>(links.At(i));
    if (link && link->DependsOnEx(ci, path)) link->CopyLinkedValues(this);
  }
}


#include "base/stream/streamable.h"

#include <cxxabi.h>

#include <QLocale>
#include <set>
#include <vector>

#include <cstdlib>
#include <typeinfo>

#include "base/fields/classinfo.h"
#include "base/fields/datalink.h"
#include "base/fields/datavalue.h"
#include "base/stream/exceptions.h"
#include "base/fields/fieldpath.h"
#include "base/lang/messages.h"
#include "base/fields/valuetext.h"

namespace {
tClassDictionaryAccess* gDictionary = nullptr;
}

void SetClassDictionaryAccess(tClassDictionaryAccess* access) { gDictionary = access; }
tClassDictionaryAccess* ClassDictionaryAccess() { return gDictionary; }

tStreamable::~tStreamable() = default;

void tStreamable::AfterConstruction() {
  if (!Loading) SetDefaultValues();
}

void tStreamable::SetModified(bool value) {
  if (value) Modified = 1;
}

bool tStreamable::IsModified() const { return Modified != 0; }

uint16_t tStreamable::GetClassID() const {
  throw Exception(
      QStringLiteral("Für die Klasse %1 wurde keine ClassID definiert.").arg(ClassName()));
}

uint16_t tStreamable::GetClassInfoID() const { return GetClassID(); }

void tStreamable::Store(tTVStream&) const {}
void tStreamable::Load(tTVStream&) {}

std::unique_ptr<tStreamable> tStreamable::Clone() const {
  tTVMemoryStream s(4096);
  s.ConvertOem = false;
  s.Put(this);
  s.SetPosition(0);
  return s.Get();
}

bool tStreamable::IsUserClass() const { return false; }

tClassInfo* tStreamable::GetClassInfo() const {
  if (!gDictionary)
    throw Exception(QStringLiteral("Das Klassenverzeichnis wurde nicht initialisiert."));
  return gDictionary->FindClassInfo(GetClassInfoID());
}

QString tStreamable::GetClassCaption() const { return {}; }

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

void tStreamable::CheckFieldData(tFieldPath*, tDataValue*, int) {}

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

void tStreamable::ClearModified() { Modified = 0; }

QString tStreamable::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled);
  const qsizetype colon = name.lastIndexOf(u':');
  if (colon >= 0) name = name.mid(colon + 1);
  return name;
}

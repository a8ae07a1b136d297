// The form routines over field paths (declared in formroutines.h): captions and texts of a
// path as layouts and dialogs show them, the value object for a path, whether a field list
// may expand a path further, and the attribute mask of its last field.
#include "base/fields/classfield.h"
#include "base/text/delphiformat.h"
#include "base/fields/fieldpath.h"
#include "dataengine/formroutines.h"

namespace {

const QString kInvalidPath = QStringLiteral("- ungültig -");

// A fixed list index as the path captions append it.
QString FixedIndexSuffix(const tFieldPath& path) {
  if (!path.InList(true)) return {};
  const int32_t index = path.GetListIndex();
  if (index >= 1) return DelphiFormat(QStringLiteral(" [%D]"), {index});
  return DelphiFormat(QStringLiteral("[%S]"), {QStringLiteral("- ungültiger Index -")});
}

}  // namespace

void GetFieldPathCaption(tFieldPath* path, QString& text) {
  if (!path || !path->IsOk()) {
    text = kInvalidPath;
    return;
  }
  text = path->GetClassField()->GetCaption() + FixedIndexSuffix(*path);
}

void GetFieldPathText(tFieldPath* path, bool withClassName, QString& text) {
  if (!path || !path->IsOk()) {
    text = kInvalidPath;
    return;
  }
  path->GetPathText(QStringLiteral("."), withClassName, text);
  text += FixedIndexSuffix(*path);
}

tDataValue* CreateFieldPathDataValue(tFieldPath* path, int32_t start) {
  if (!path || !path->IsOk()) return nullptr;
  if (path->InListFrom(false, start)) {
    if (tBasicClassField* list = path->GetInnerListField()) {
      std::unique_ptr<tDataValue> value = list->CreateDataValue();
      if (auto* listValue = dynamic_cast<tListDataValue*>(value.get())) {
        listValue->GetSubValue(path->GetDataType());
        return value.release();
      }
      // A list description read from the dictionary makes no list value: give the element
      // value a list value of its own.
      auto made = MakeStreamable<tListDataValue>();
      made->GetSubValue(path->GetDataType());
      return made.release();
    }
  }
  return path->GetClassField()->CreateDataValue().release();
}

bool CanExpandFieldPath(tFieldPath* path, bool allowFirstClass, bool allowNestedList,
                        int32_t level) {
  auto* field = dynamic_cast<tClassClassField*>(path ? path->GetClassField() : nullptr);
  if (!field) return false;
  if (!allowNestedList && path->InList(false) && field->IsListField()) return false;
  if (field->SubClassID == path->FirstClassID && allowFirstClass) return true;
  return !path->FindClassID(field->SubClassID, level, false);
}

uint32_t GetFieldAttributeMask(tFieldPath* path) {
  tBasicClassField* field = path ? path->GetClassField() : nullptr;
  return field ? field->GetAttributeMask() : 0;
}

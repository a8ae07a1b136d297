/*
 * Gathers the data-field helpers that print, mask and data-entry layouts share. ClonePath and
 * TakePath copy and replace a field's path and its attribute object. TakePath rebuilds the
 * attributes from the old ones and changes nothing until everything has succeeded. The menu
 * helpers map the same four entry indices to text, an enabled state and an action that runs
 * through the field's version. SetToStore chooses which attribute set is written.
 */
#include "dataengine/forms/layoutfield.h"

#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/formularobject.h"
#include "dataengine/forms/formularversion.h"

namespace layoutfield {

std::unique_ptr<tFieldPath> ClonePath(const tFieldPath* p) {
  if (!p) return nullptr;
  std::unique_ptr<tStreamable> c = p->Clone();
  auto* path = dynamic_cast<tFieldPath*>(c.get());
  // Ownership passes to the returned pointer only when the clone really is a path. Otherwise c
  // frees the clone and nil comes back.
  if (path) c.release();
  return std::unique_ptr<tFieldPath>(path);
}

void TakePath(const tFieldPath* newPath, std::unique_ptr<tFieldPath>& path,
              std::unique_ptr<tDataFieldAttributes>& attributes, const QString& routine) {
  std::unique_ptr<tFieldPath> copy = ClonePath(newPath);
  // A path whose class field does not resolve is rejected before the old path and attributes are
  // touched.
  if (!copy || !copy->GetClassField())
    throw EDevException(QStringLiteral("Ungültiger Datenfeldpfad."), routine);
  // The new attributes are built for the new field and based on the old ones, so the old
  // attributes must stay alive until this point.
  auto made = std::make_unique<tDataFieldAttributes>(copy->GetClassField(), attributes.get());
  made->AfterConstruction();
  path = std::move(copy);
  // Both outputs are replaced only after construction and AfterConstruction have succeeded. An
  // exception before this point leaves them as they were.
  attributes = std::move(made);
}

QString TypeName(tFieldPath* path, bool withClassName) {
  QString text;
  GetFieldPathText(path, withClassName, text);
  return QStringLiteral("Datenfeld ") + text;
}

void MenuItemText(int index, QString& s) {
  switch (index) {
    case 0: s = QStringLiteral("Datenfeld auswählen ..."); break;
    case 1: s = QStringLiteral("Datenfeldpfad ..."); break;
    case 2: s = QStringLiteral("Datenfeldeigenschaften ..."); break;
    case 3: s = QStringLiteral("Objekteigenschaften ..."); break;
    // Indices outside 0 to 3 give an empty text.
    default: s.clear(); break;
  }
}

bool IsMenuItemEnabled(int index, bool hasPath, bool resolves) {
  switch (index) {
    case 0: return true;
    case 1: return hasPath;
    case 2:
    // The field-attribute and object entries need a path that resolves, while the path dialog only
    // needs a path to exist.
    case 3: return resolves;
    default: return false;
  }
}

void ExecuteMenuItem(int index, tFormularObject* field, tFormularVersion* version,
                     const std::function<void(tFieldPath*)>& pathDialog, tFieldPath* path,
                     const std::function<bool()>& objectDialog) {
  // Without a version, not even the object dialog runs.
  if (!version) return;
  switch (index) {
    case 0: version->SelectField(field); break;
    case 1:
      if (pathDialog) pathDialog(path);
      break;
    // The field-attribute dialog is always opened with mode 0.
    case 2: version->SetFieldAttributes(field, 0); break;
    case 3: objectDialog(); break;
    default: break;
  }
}

tAttributeSet SetToStore(const tFormularObjectEx& field, bool keepRead, const tAttributeSet& read) {
  // The set that was read is kept while the loaded path does not resolve, so that attributes this
  // dictionary cannot express are not lost.
  if (keepRead) return read;
  tAttributeSet set;
  field.GetAttributeSet(set);
  return set;
}

}  // namespace layoutfield

#pragma once
// What the data fields of print layouts, screen masks and data-entry sheet layouts share: the
// field path they show, the field attributes built for it, their four-entry menu and the set
// they store.
#include <QString>
#include <functional>
#include <memory>

#include "base/fields/fieldpath.h"
#include "dataengine/formroutines.h"
#include "dataengine/forms/datafieldattributes.h"

class tFormularObject;
class tFormularObjectEx;
class tFormularVersion;

namespace layoutfield {

// A copy of path; nil without one.
std::unique_ptr<tFieldPath> ClonePath(const tFieldPath* path);

// Takes a newly chosen path: a copy of newPath, which must resolve (else "Ungültiger
// Datenfeldpfad." is raised from routine and nothing changes), and field attributes made for
// its field on the basis of the old ones.
void TakePath(const tFieldPath* newPath, std::unique_ptr<tFieldPath>& path,
              std::unique_ptr<tDataFieldAttributes>& attributes, const QString& routine);

// "Datenfeld " and the path's text (with the class name when withClassName is set).
QString TypeName(tFieldPath* path, bool withClassName);

// The menu of a data field: 0 "Datenfeld auswählen ...", 1 "Datenfeldpfad ..." (while it has a
// path), 2 "Datenfeldeigenschaften ..." and 3 "Objekteigenschaften ..." (while the path
// resolves).
inline constexpr int kMenuItemCount = 4;
void MenuItemText(int index, QString& s);
bool IsMenuItemEnabled(int index, bool hasPath, bool resolves);
// Runs entry index for field through its version (nothing without one): the field choice,
// the path dialog for path (when one is installed), the field-attribute dialog, or
// objectDialog.
void ExecuteMenuItem(int index, tFormularObject* field, tFormularVersion* version,
                     const std::function<void(tFieldPath*)>& pathDialog, tFieldPath* path,
                     const std::function<bool()>& objectDialog);

// The set a data field stores: the one it was read with while a loaded path does not resolve
// here (another dictionary), so that no stored attribute is lost; else its own set.
tAttributeSet SetToStore(const tFormularObjectEx& field, bool keepRead, const tAttributeSet& read);

}  // namespace layoutfield

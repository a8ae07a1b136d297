/*
 * Writes a study's file record as two long strings, the full path and then the relative path, and
 * reads them back in that order. SetDateiname fills both from a file name, by default relative to
 * the kind-4 folder in the application's path settings.
 */
#include "study/kwsfile.h"


#include <QDir>
#include <QFileInfo>

#include "base/stream/streamregistry.h"
#include "frame/breloxapp.h"
#include "frame/normpath.h"
#include "frame/pathsettinglist.h"
#include "base/stream/tvstream.h"

namespace {

constexpr int32_t kRohdatenPfadArt = 4;

// Empty when the application, its path settings or a kind-4 entry is absent, so SetDateiname then
// stores the full path as the relative name.
QString RohdatenOrdner() {
  const tBreloxApp* app = BreloxApp();
  const TPathSettingList* paths = app ? app->GetPathSettings() : nullptr;
  const TNormPath* path = paths ? paths->GetPath(kRohdatenPfadArt) : nullptr;
  return path ? path->GetDirectory() : QString();
}

}  // namespace

void tKWSFile::Store(tTVStream& s) const {
  s.WriteLongStr(Dateiname);
  s.WriteLongStr(RelativerName);
}

void tKWSFile::Load(tTVStream& s) {
  Dateiname = s.ReadLongStr();
  RelativerName = s.ReadLongStr();
}

void tKWSFile::SetDateiname(const QString& fileName) { SetDateiname(fileName, RohdatenOrdner()); }

void tKWSFile::SetDateiname(const QString& fileName, const QString& ordner) {
  Dateiname = QFileInfo(fileName).absoluteFilePath();
  RelativerName = ordner.isEmpty() ? Dateiname : QDir(ordner).relativeFilePath(Dateiname);
}

void RegisterKWSFileClasses() { RegisterStreamClass({kKWSFileClassID, &CreateFromStream<tKWSFile>}); }

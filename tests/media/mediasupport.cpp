#include "mediasupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "media/registerclasses.h"

namespace mediasupport {

void RegisterClassesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterMediaClasses();
  RegisterStreamClass({tTestKindItem::kClassID, &CreateFromStream<tTestKindItem>});
}

tMediaBase::tMediaBase() {
  RegisterClassesOnce();
  ClearMediaFileTypes();
  const QString p = Path();
  SetMediaBasePathSource([p] { return p; });
}

tMediaBase::~tMediaBase() {
  SetMediaBasePathSource({});
  ClearMediaFileTypes();
}

QString tMediaBase::Path() const { return dir_.path() + QStringLiteral("/Media/"); }

QString tMediaBase::MakeFile(const QString& relative, const QByteArray& data) {
  const QString full = relative.startsWith(u'/') ? relative : Path() + relative;
  QDir().mkpath(QFileInfo(full).absolutePath());
  QFile f(full);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return full;
}

}  // namespace mediasupport

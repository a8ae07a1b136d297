/*
 * Helpers shared by the media tests: one-time class registration and a temporary media directory
 * that serves as the media base path while a tMediaBase lives. They also write test pictures as
 * PNG files and record the canvas calls an item makes while drawing.
 */
#include "mediasupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "media/registerclasses.h"
#include "printing/metafilerecorder.h"

namespace mediasupport {

// The flag is set on the first call, so later calls return at once. The test kind is registered
// under its own class ID so that streams can rebuild it.
void RegisterClassesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterMediaClasses();
  RegisterStreamClass({tTestKindItem::kClassID, &CreateFromStream<tTestKindItem>});
}

// Empties the extension registry so that each test registers kinds afresh. The path is captured by
// value, so the installed source keeps returning that string.
tMediaBase::tMediaBase() {
  RegisterClassesOnce();
  ClearMediaFileTypes();
  const QString p = Path();
  SetMediaBasePathSource([p] { return p; });
}

// Removes the path source and empties the registry before dir_ and its directory go away with the
// object.
tMediaBase::~tMediaBase() {
  SetMediaBasePathSource({});
  ClearMediaFileTypes();
}

QString tMediaBase::Path() const { return dir_.path() + QStringLiteral("/Media/"); }

QString tMediaBase::MakeFile(const QString& relative, const QByteArray& data) {
  // A name starting with '/' is used as it is, and any other name is placed below Path(). The
  // parent folders are created first.
  const QString full = relative.startsWith(u'/') ? relative : Path() + relative;
  QDir().mkpath(QFileInfo(full).absolutePath());
  QFile f(full);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return full;
}

// Channel values wrap at 256; for pixel (13, 0), red is 13 * 20 = 260, and 260 % 256 = 4.
QImage TestPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 20 % 256, y * 30 % 256, (x + y) * 10 % 256));
  return img;
}

QString WritePng(tMediaBase& base, const QString& name, int w, int h) {
  const QString path = base.MakeFile(name, QByteArray());
  EXPECT_TRUE(TestPicture(w, h).save(path, "PNG"));
  return path;
}

std::vector<platform::tCanvasCall> DrawInto(tMediaItem& item, const platform::tRect& rect) {
  platform::tCanvasLog log;
  // While scope lives, canvas calls go into log, and the item draws inside one recorded page.
  platform::tCanvasLogScope scope(log);
  tMetaFileRecorder r;
  r.StartPage(1);
  item.Draw(&r, rect);
  r.EndPage();
  return log.Calls;
}

// Counts the calls whose Op equals op exactly.
int CountOps(const std::vector<platform::tCanvasCall>& calls, const QString& op) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.Op == op; }));
}

}  // namespace mediasupport

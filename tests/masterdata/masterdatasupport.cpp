#include "masterdatasupport.h"

#include <QFile>

#include "base/lang/languagetexts.h"
#include "base/registerclasses.h"
#include "common/testsupport.h"
#include "frame/registerclasses.h"
#include "masterdata/registerclasses.h"

namespace masterdatasupport {

void PrepareOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterBaseClasses();
  RegisterFrameClasses();
  RegisterMasterdataClasses();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
}

TestApp::TestApp() { SetStammAppAccess(this); }
TestApp::~TestApp() { SetStammAppAccess(nullptr); }

void WriteFile(const QString& fileName, const QByteArray& data) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(data);
}

QStringList TakeMessages() {
  QStringList texts = testsupport::presenter().texts();
  testsupport::presenter().clear();
  return texts;
}

}  // namespace masterdatasupport

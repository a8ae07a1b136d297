#pragma once
// Helpers of the master-data tests: class registration, the language file, and a stand-in
// for the master-data application object with settable presets and folders.
#include <QByteArray>
#include <QString>

#include "base/stream/tvstream.h"
#include "masterdata/stammappaccess.h"

class tBreloxApp;

namespace masterdatasupport {

// Registers the stored classes of base, frame and master data once for the whole test
// program and loads the shipped German language file.
void PrepareOnce();

// The application object as the master-data models see it; installed while it lives.
class TestApp : public tStammAppAccess {
 public:
  TestApp();
  ~TestApp() override;
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  bool IsEditionVariant1() const override { return variant1; }
  bool IsEditionVariant2() const override { return variant2; }
  bool IsEditionVariant3() const override { return variant3; }
  QString GetExePath() const override { return exePath; }
  QString GetStammdatenPfad() const override { return stammPfad; }

  bool variant1 = false;
  bool variant2 = false;
  bool variant3 = false;
  QString exePath;
  QString stammPfad;
};

// The bytes of a Store call (no class id) and of a Put call (class id first).
template <class T>
QByteArray StoreBytes(const T& obj) {
  tTVMemoryStream s;
  obj.Store(s);
  return s.Data();
}
template <class T>
QByteArray PutBytes(const T& obj) {
  tTVMemoryStream s;
  s.Put(&obj);
  return s.Data();
}

// Writes the bytes to a file (created or replaced).
void WriteFile(const QString& fileName, const QByteArray& data);

// The messages shown since the last call, and forgets them.
QStringList TakeMessages();

// Gives the application object a path setting whose master-data folder (kind 1) is `folder`,
// without announcing a change.
void SetStammPfad(tBreloxApp& app, const QString& folder);

}  // namespace masterdatasupport

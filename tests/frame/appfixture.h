#pragma once
// A program directory in a temporary folder (<tmp>/prog/bin/, so that the default folders
// of the search paths lie in <tmp>/prog/) with the shipped language file, and helpers to
// start the application object there with a scripted login and a trace log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "base/lang/languagetexts.h"
#include "base/settings/tracelog.h"
#include "common/testsupport.h"
#include "frame/breloxapp.h"
#include "frame/passwordhash.h"
#include "frame/pathkinds.h"
#include "frame/product.h"
#include "framesupport.h"
#include "platform/inifile.h"

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    SetPasswordHashIterations(1000);
    ASSERT_TRUE(tmp.isValid());
    bin = tmp.path() + QStringLiteral("/prog/bin/");
    ASSERT_TRUE(QDir().mkpath(bin));
    testsupport::presenter().clear();
    SetLoginDialog([this](TUserList& list, const QString& proposed) {
      proposedName = proposed;
      if (loginAs == QStringLiteral("<new>")) {
        list.AddNewUser(QStringLiteral("Neu"), QString());
        return QStringLiteral("Neu");
      }
      return loginAs;
    });
    SetPathCheckDialog({});
    SetLogFileName(tmp.path() + QStringLiteral("/trace.log"));
    SetLogLevel(0);
    SetLogSwitch(true);
  }
  void TearDown() override {
    SetLogSwitch(false);
    SetLoginDialog({});
    SetPasswordHashIterations(kDefaultPasswordIterations);
    CloseLanguageFile();
  }

  void CopyLanguageFile() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
  }
  // A user file with the given users (name, password) and switches.
  void WriteUsers(const QStringList& names, bool passwordCheck, const QString& adminPassword = QString()) {
    TUserList users;
    for (const QString& n : names) users.AddNewUser(n, QStringLiteral("pw"));
    users.SetPasswordCheckFlag(passwordCheck);
    users.SetAdminPassword(adminPassword);
    ASSERT_EQ(StoreUserList(users, bin + QStringLiteral("TALUViewer.USE")), 0);
  }
  // The folders of the required kinds (the defaults, named by the loaded texts).
  void MakeRequiredFolders() {
    OpenLanguageFile(bin + QStringLiteral("TALUViewer.049"));
    for (int32_t kind : AllPathKinds()) {
      if (kind & GetRequiredKinds(kViewerProductNo)) {
        ASSERT_TRUE(QDir().mkpath(DefaultPathInfo(kind, bin, kViewerProductNo).Directory));
      }
    }
    CloseLanguageFile();
  }
  // Everything a good start needs.
  void Prepare(bool passwordCheck = false) {
    CopyLanguageFile();
    WriteUsers({QStringLiteral("Anna")}, passwordCheck, QStringLiteral("geheim"));
    MakeRequiredFolders();
  }

  tBreloxAppParams Params() const {
    tBreloxAppParams p;
    p.AppName = QStringLiteral("TALUViewer");
    p.Version = QStringLiteral("7.1");
    p.ProductNo = kViewerProductNo;
    p.ModuleFlags = 15;
    p.VariantCode = 1;
    p.ExeDir = bin;
    p.ExeFile = bin + QStringLiteral("TALUViewer");
    return p;
  }
  std::unique_ptr<tBreloxApp> Start() { return CreateApplication<tBreloxApp>(Params()); }

  QString Ini() const { return bin + QStringLiteral("TALUViewer.INI"); }
  QString Use() const { return bin + QStringLiteral("TALUViewer.USE"); }
  QString ReadIni(const QString& section, const QString& key) {
    platform::TIniFile ini(Ini());
    return ini.ReadString(section, key, QStringLiteral("<none>"));
  }
  void WriteIni(const QString& section, const QString& key, const QString& value) {
    platform::TIniFile ini(Ini());
    ini.WriteString(section, key, value);
  }
  // The traced step lines ("· ..."), trimmed of time and indentation.
  QStringList TraceLines() const {
    QFile f(tmp.path() + QStringLiteral("/trace.log"));
    QStringList lines;
    if (!f.open(QIODevice::ReadOnly)) return lines;
    for (const QString& l : QString::fromLatin1(f.readAll()).split(u'\n'))
      if (l.contains(u'·')) lines << l.mid(l.indexOf(u'·')).trimmed();
    return lines;
  }
  QStringList Shown() const { return testsupport::presenter().texts(); }

  QTemporaryDir tmp;
  QString bin;
  QString loginAs = QStringLiteral("Anna");
  QString proposedName;
};

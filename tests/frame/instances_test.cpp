// Two instances of the program on one program folder, each a process of its own (the test
// helper `appchild`): the one that ends last must not drop what the other one changed.
#include <QDeadlineTimer>
#include <QProcess>
#include <functional>

#include "appfixture.h"
#include "frame/userlist.h"
#include "common/testsupport.h"

namespace {

// One instance; killed at the end of the test if still running.
class Instance {
 public:
  Instance(const QString& bin, const QString& user, const QString& goFile, const QStringList& changes = {}) {
    p_.setProgram(QStringLiteral(TALU_APPCHILD));
    p_.setArguments(QStringList{bin, user, goFile} + changes);
    p_.setProcessChannelMode(QProcess::MergedChannels);
    p_.start();
  }
  ~Instance() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(10000);
    }
  }
  // Waits until the instance has printed `line`, at most a minute of real time (a count of
  // reads would end early when the output comes in many small pieces).
  bool WaitFor(const QByteArray& line) {
    QDeadlineTimer deadline(60000);
    while (!out_.split('\n').contains(line) && !deadline.hasExpired()) {
      if (p_.state() == QProcess::NotRunning && !p_.bytesAvailable()) break;
      p_.waitForReadyRead(50);
      out_ += p_.readAll();
    }
    return out_.split('\n').contains(line);
  }
  int Finish() {
    if (!p_.waitForFinished(testsupport::kChildWaitMs)) return -1;
    out_ += p_.readAll();
    return p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
  }
  std::string Output() const { return out_.toStdString(); }
  bool ShowedMessage() const { return out_.contains("message:"); }

 private:
  QProcess p_;
  QByteArray out_;
};

class Instances : public AppFixture {
 protected:
  void Go(const QString& name) {
    QFile f(tmp.path() + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString GoFile(const QString& name) const { return tmp.path() + u'/' + name; }
};

}  // namespace

TEST_F(Instances, TheInstanceEndingLastKeepsTheUsersAndSettingsTheOtherChanged) {
  Prepare();
  // B starts first and stays open; A starts later, creates a user, changes a setting of its
  // user and ends; B then creates a user of its own and ends last.
  Instance b(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("goB")), {QStringLiteral("add"), QStringLiteral("Carl")});
  ASSERT_TRUE(b.WaitFor("started")) << b.Output();
  Go(QStringLiteral("goA"));
  Instance a(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("goA")),
             {QStringLiteral("add"), QStringLiteral("Bert"), QStringLiteral("zoom"), QStringLiteral("80")});
  ASSERT_EQ(a.Finish(), 0) << a.Output();
  EXPECT_FALSE(a.ShowedMessage()) << a.Output();
  EXPECT_EQ(ReadIni(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("Vorschauzoom")), QStringLiteral("80"));
  Go(QStringLiteral("goB"));
  ASSERT_EQ(b.Finish(), 0) << b.Output();
  EXPECT_FALSE(b.ShowedMessage()) << b.Output();

  int16_t status = -1;
  std::unique_ptr<TUserList> users = LoadUserList(Use(), status);
  ASSERT_TRUE(users) << status;
  EXPECT_NE(users->FindUser(QStringLiteral("Anna")), nullptr);
  EXPECT_NE(users->FindUser(QStringLiteral("Bert")), nullptr);
  EXPECT_NE(users->FindUser(QStringLiteral("Carl")), nullptr);
  EXPECT_TRUE(users->GetUserCount() == 3);
  EXPECT_TRUE(users->CheckAdminPassword(QStringLiteral("geheim")));
  // B's own unchanged 60 did not overwrite A's 80; B's write-back left its lock behind nowhere.
  EXPECT_EQ(ReadIni(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("Vorschauzoom")), QStringLiteral("80"));
  EXPECT_FALSE(QFile::exists(Ini() + QStringLiteral(".lock")));
  EXPECT_FALSE(QFile::exists(Use() + QStringLiteral(".lock")));
}

TEST_F(Instances, AChangeOfTheSameSettingByTheInstanceEndingLastWins) {
  Prepare();
  Instance b(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("goB")), {QStringLiteral("zoom"), QStringLiteral("90")});
  ASSERT_TRUE(b.WaitFor("started")) << b.Output();
  Go(QStringLiteral("goA"));
  Instance a(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("goA")), {QStringLiteral("zoom"), QStringLiteral("80")});
  ASSERT_EQ(a.Finish(), 0) << a.Output();
  Go(QStringLiteral("goB"));
  ASSERT_EQ(b.Finish(), 0) << b.Output();
  EXPECT_EQ(ReadIni(QStringLiteral("Sonstige_Einstellungen_ANNA"), QStringLiteral("Vorschauzoom")), QStringLiteral("90"));
}

TEST_F(Instances, ASettingAnotherProcessRemovedWhileThisOneRanStaysRemoved) {
  // The settings file holds the user's zoom when the instance starts; another process removes
  // it while the instance runs; the instance, which did not change it, ends: it stays removed.
  const QString section = QStringLiteral("Sonstige_Einstellungen_ANNA");
  const QString key = QStringLiteral("Vorschauzoom");
  struct Case {
    const char* name;
    std::function<void(platform::TIniFile&)> remove;
  } cases[] = {
      {"DeleteKey", [&](platform::TIniFile& ini) { ini.DeleteKey(section, key); }},
      {"EraseSection", [&](platform::TIniFile& ini) { ini.EraseSection(section); }},
      {"WriteSectionValues", [&](platform::TIniFile& ini) {
         QStringList rest = ini.ReadSectionValues(section);
         rest.removeIf([&](const QString& line) { return line.startsWith(key + u'=', Qt::CaseInsensitive); });
         ini.WriteSectionValues(section, rest);
       }},
  };
  Prepare();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Ini());
    WriteIni(section, key, QStringLiteral("70"));
    QFile::remove(GoFile(QStringLiteral("go")));
    Instance b(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("go")));
    ASSERT_TRUE(b.WaitFor("started")) << b.Output();
    {
      platform::TIniFile other(Ini());
      c.remove(other);
    }
    ASSERT_EQ(ReadIni(section, key), QStringLiteral("<none>"));
    Go(QStringLiteral("go"));
    ASSERT_EQ(b.Finish(), 0) << b.Output();
    EXPECT_EQ(ReadIni(section, key), QStringLiteral("<none>"));
  }
  // The control case: another process's change is kept.
  QFile::remove(Ini());
  WriteIni(section, key, QStringLiteral("70"));
  QFile::remove(GoFile(QStringLiteral("go")));
  Instance b(bin, QStringLiteral("Anna"), GoFile(QStringLiteral("go")));
  ASSERT_TRUE(b.WaitFor("started")) << b.Output();
  WriteIni(section, key, QStringLiteral("85"));
  Go(QStringLiteral("go"));
  ASSERT_EQ(b.Finish(), 0) << b.Output();
  EXPECT_EQ(ReadIni(section, key), QStringLiteral("85"));
}

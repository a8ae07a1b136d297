#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <utility>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/lang/languagetexts.h"
#include "common/mountnamespace.h"
#include "common/testsupport.h"
#include "dataengine/btrvoperations.h"
#include "dataengine/recordmanageraccess.h"
#include "frame/grepbase.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"
#include "masterdatasupport.h"
#include "platform/recordmanager/recordmanager.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/registry.h"

using namespace masterdatasupport;

namespace {

struct Progress : tGrepProgress {
  explicit Progress(int* steps) : steps_(steps) {}
  void SetText(const QString&) override {}
  void StepIt() override { ++*steps_; }
  int* steps_;
};

struct StdBemerkung : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath("registry.txt"));
    BtrvReset();
    BtrvErrorReports = true;
    TakeMessages();
    SetStammPfad(app, folder());
    SetStdBemerkungProgressFactory([this](const tGrepProgressParams& p) {
      progressCaption = p.Caption;
      progressText = p.Text;
      progressMax = p.Max;
      return std::make_unique<Progress>(&progressSteps);
    });
  }
  void TearDown() override {
    BtrvReset();
    BtrvErrorReports = true;
    SetStdBemerkungProgressFactory({});
    TakeMessages();
  }
  QString folder() const { return tmp.path() + u'/'; }
  // The end of a box about the file in the master-data folder, for a reason no more exact.
  QString InFolder() const { return QStringLiteral("\rOrdner: \"%1\".").arg(tmp.path()); }
  QString File(const char* name) const { return folder() + QString::fromLatin1(name); }

  // An older remark file: records of 790 bytes keyed by a length byte and 5 characters.
  void WriteAltFile(const QString& name, const std::vector<std::pair<QByteArray, std::vector<QByteArray>>>& records) {
    std::array<uint8_t, 32> layout{};
    layout[0] = 0x16;
    layout[1] = 0x03;  // 790
    layout[3] = 4;
    layout[4] = 1;
    layout[16] = 1;
    layout[18] = 6;
    layout[20] = 0x02;
    layout[21] = 0x01;
    layout[26] = 10;
    tBemerkungDatei pb{};
    QByteArray fn = QFile::encodeName(name);
    uint16_t len = layout.size();
    ASSERT_EQ(BtrvCall(14, pb.data(), layout.data(), len, fn.data(), NameKeyLength(fn), -1), 0);
    len = 0;
    ASSERT_EQ(BtrvCall(0, pb.data(), nullptr, len, fn.data(), NameKeyLength(fn), 0), 0);
    for (const auto& [key, lines] : records) {
      std::array<uint8_t, 790> rec{};
      rec[0] = 5;
      std::memcpy(rec.data() + 1, key.constData(), 5);
      for (size_t z = 0; z < lines.size(); ++z) {
        rec[10 + 78 * z] = static_cast<uint8_t>(lines[z].size());
        std::memcpy(rec.data() + 11 + 78 * z, lines[z].constData(), lines[z].size());
      }
      uint16_t l = 790;
      ASSERT_EQ(BtrvCall(2, pb.data(), rec.data(), l, rec.data(), 255, 0), 0);
    }
    len = 0;
    BtrvCall(1, pb.data(), nullptr, len, nullptr, 0, 0);
  }

  QTemporaryDir tmp;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  QString progressCaption;
  QString progressText;
  int progressMax = -1;
  int progressSteps = 0;
};

QByteArray TextBytes(const tStdBemerkung& b) {
  return QByteArray(reinterpret_cast<const char*>(b.Satz().data() + kStdBemerkungTextOffset), b.GetLength());
}

// The mount flags (MS_*) of a file system's flags from statvfs (ST_*) that a remount in a user
// namespace must keep.
unsigned long lockedMountFlags(unsigned long st) {
  unsigned long ms = 0;
  for (const auto& [s, m] : {std::pair{ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV}, {ST_NOEXEC, MS_NOEXEC},
                            {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}})
    if (st & s) ms |= m;
  return ms;
}

}  // namespace

TEST_F(StdBemerkung, KeyRule) {
  EXPECT_EQ(BuildStdBemerkungKey(QStringLiteral("01.12 A")), QStringLiteral("0112A  "));
  EXPECT_EQ(BuildStdBemerkungKey(QString()), QStringLiteral("       "));
  EXPECT_EQ(BuildStdBemerkungKey(QStringLiteral("12 345 6789")), QStringLiteral("1234567"));
  const tStdBemerkung b(QStringLiteral("03 12 A"));
  EXPECT_EQ(b.GetKey(), QStringLiteral("0312A  "));
  ASSERT_EQ(b.Satz().size(), 4050u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.Satz().data()), 8), QByteArray("\x07" "0312A  "));
  for (size_t i = 8; i < 4050; ++i) ASSERT_EQ(b.Satz()[i], 0) << i;
}

TEST_F(StdBemerkung, LinesOfTheText) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const Case cases[] = {
      {QString(), {}},
      {QStringLiteral("A\r\nB"), {"A", "B"}},
      {QStringLiteral("\r\nX"), {"", "X"}},
      {QStringLiteral("A\rB\r\n"), {"A", "B", ""}},
      {QStringLiteral("A\nB"), {"A\nB"}},  // a line ends only at a carriage return
  };
  for (const Case& c : cases) {
    tStdBemerkung b(QStringLiteral("1"));
    b.SetText(c.text);
    EXPECT_EQ(b.HasText(), !c.text.isEmpty());
    ASSERT_EQ(b.GetLineCount(), c.lines.size()) << c.text.toStdString();
    for (int i = 0; i < c.lines.size(); ++i) EXPECT_EQ(b.GetLine(i + 1), c.lines[i]);
    EXPECT_EQ(b.GetLine(0), QString());
    EXPECT_EQ(b.GetLine(static_cast<int>(c.lines.size()) + 1), QString());
  }
}

TEST_F(StdBemerkung, TextCapacityClearAndCopy) {
  tStdBemerkung b(QStringLiteral("1"));
  b.SetText(QString(5000, u'x'));
  EXPECT_EQ(b.GetLength(), 4000);
  b.SetText(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
  EXPECT_EQ(b.GetText(), QStringLiteral("ab"));
  b.SetText(QString(4000, u'y'));
  b.Clear();
  EXPECT_EQ(b.GetLength(), 0);
  for (size_t i = kStdBemerkungTextOffset; i < 4050; ++i) ASSERT_EQ(b.Satz()[i], 0) << i;

  b.SetText(QStringLiteral("Zeile"));
  QByteArray buffer;
  b.CopyText(buffer);
  ASSERT_EQ(buffer.size(), 4002);
  EXPECT_EQ(buffer.left(6), QByteArray("Zeile", 6));
  EXPECT_EQ(buffer.count('\0'), 4002 - 5);
  QByteArray dirty(10, 'q');
  b.CopyText(dirty);
  ASSERT_EQ(dirty.size(), 4002);
  EXPECT_EQ(dirty.left(6), QByteArray("Zeile", 6));
  EXPECT_EQ(dirty.count('q'), 0);
}

TEST_F(StdBemerkung, WriteAndReadKeepUmlautsAndTheWholeRecord) {
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(0, pb.data(), result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(progressMax, -1);  // without a work-method catalogue nothing is imported
  {
    tStdBemerkung b(QStringLiteral("0312A"));
    b.SetText(QStringLiteral("Äpfel\r\nBirnen"));
    EXPECT_TRUE(b.Write(pb.data()));
    EXPECT_EQ(TextBytes(b), QByteArray("\xC4pfel\r\nBirnen"));  // memory stays in the Windows code page
  }
  // The file holds the DOS code page.
  std::vector<uint8_t> raw(4050);
  uint16_t len = 4050;
  QByteArray key("\x07" "0312A  ");
  BtrvGet(pb.data(), raw.data(), len, key.data(), 8, 0, 0);
  ASSERT_TRUE(BtrvOk());
  EXPECT_EQ(len, 4050);
  EXPECT_EQ(raw[50], 0x8E);
  tStdBemerkung back(QStringLiteral("0312A"));
  back.Read(pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(back.GetLine(1), QStringLiteral("Äpfel"));
  EXPECT_EQ(back.GetLine(2), QStringLiteral("Birnen"));

  // A short record of another writer is replaced by the whole image.
  std::vector<uint8_t> shortRec(60, 0);
  std::memcpy(shortRec.data(), "\x07" "99     ", 8);
  QByteArray key99("\x07" "99     ");
  BtrvInsert(pb.data(), shortRec.data(), 60, key99.data(), 8, 0);
  ASSERT_TRUE(BtrvOk());
  tStdBemerkung longer(QStringLiteral("99"));
  longer.SetText(QString(3000, u'z'));
  EXPECT_TRUE(longer.Write(pb.data()));
  tStdBemerkung again(QStringLiteral("99"));
  again.Read(pb.data(), result);
  EXPECT_EQ(again.GetText(), QString(3000, u'z'));

  tStdBemerkung missing(QStringLiteral("77"));
  missing.Read(pb.data(), result);
  EXPECT_EQ(result, 4);
  CloseStdBemerkungDatei(pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(StdBemerkung, StoredLengthAboveCapacityIsCut) {
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(0, pb.data(), result);
  std::vector<uint8_t> rec(4050, 'a');
  std::memcpy(rec.data(), "\x07" "5      ", 8);
  rec[48] = 0xFF;
  rec[49] = 0xFF;
  QByteArray key("\x07" "5      ");
  BtrvInsert(pb.data(), rec.data(), 4050, key.data(), 8, 0);
  ASSERT_TRUE(BtrvOk());
  tStdBemerkung b(QStringLiteral("5"));
  b.Read(pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(b.GetLength(), 4000);
  EXPECT_EQ(b.GetText(), QString(4000, u'a'));
  CloseStdBemerkungDatei(pb.data(), result);
}

TEST_F(StdBemerkung, FirstReadOnlyOpenCreatesAndImports) {
  WriteFile(File("standard.kat"), "03 Montage\r\n04 Pr\x81" "fen\r\n05 ohne alte Datei\r\n");
  WriteFile(File("standard.t03"), "03  12  A Schrauben\r\n03  13    Kleben\r\n03   1    ohne\r\n");
  WriteFile(File("standard.t04"), "04   7    Messen\r\n");
  app.LoadAVKatalog();
  WriteAltFile(File("bemerk.t03"), {{QByteArray("  12A"), {"\x8E" "rger   ", "", "zweite"}},
                                    {QByteArray("   13"), {"nur eine"}}});
  // An older file the engine does not know is refused and left alone; the import goes on.
  WriteFile(File("bemerk.t04"), "kein Satzverwalter");

  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(QFile::exists(File("bemerk.dat")));
  EXPECT_EQ(progressCaption, GetLanguageText(1043));
  EXPECT_EQ(progressText, QStringLiteral("  3") + GetLanguageText(1044));
  EXPECT_EQ(progressSteps, 3);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1038)});
  QFile alt(File("bemerk.t04"));
  ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
  EXPECT_EQ(alt.readAll(), QByteArray("kein Satzverwalter"));

  tStandardliste texts(100, 10);
  bool ok = false;
  texts.LoadFromFile(app.GetStdTextDatei(QStringLiteral("03")), ok);
  ASSERT_EQ(texts.Count(), 3);
  texts.GetItem(1)->LoadBemerkung(pb.data());
  ASSERT_NE(texts.GetItem(1)->Bemerkung, nullptr);
  const tStdBemerkung& b = *texts.GetItem(1)->Bemerkung;
  EXPECT_EQ(b.GetKey(), QStringLiteral("0312A  "));
  EXPECT_EQ(b.GetLineCount(), 11);  // ten lines, each closed by CR LF
  EXPECT_EQ(b.GetLine(1), QStringLiteral("Ärger"));
  EXPECT_EQ(b.GetLine(2), QString());
  EXPECT_EQ(b.GetLine(3), QStringLiteral("zweite"));
  texts.GetItem(2)->LoadBemerkung(pb.data());
  ASSERT_NE(texts.GetItem(2)->Bemerkung, nullptr);
  EXPECT_EQ(texts.GetItem(2)->Bemerkung->GetLine(1), QStringLiteral("nur eine"));
  texts.GetItem(3)->LoadBemerkung(pb.data());
  EXPECT_EQ(texts.GetItem(3)->Bemerkung, nullptr);
  EXPECT_TRUE(TakeMessages().isEmpty());
  // The read-only handle refuses writes.
  tStdBemerkung w(QStringLiteral("0399"));
  w.SetText(QStringLiteral("x"));
  EXPECT_FALSE(w.Write(pb.data()));
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1045) + QString::number(BtrvLastStatus) + GetLanguageText(1050) +
                                        InFolder()});
  CloseStdBemerkungDatei(pb.data(), result);
  EXPECT_EQ(result, 0);

  // A second open finds the file and imports nothing.
  progressSteps = 0;
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progressSteps, 0);
  CloseStdBemerkungDatei(pb.data(), result);
}

TEST_F(StdBemerkung, MissingFileWithoutOlderFilesIsCreatedEmpty) {
  WriteFile(File("standard.kat"), "03 Montage\r\n");
  app.LoadAVKatalog();
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(progressSteps, 1);  // the window still counts the work methods
  EXPECT_TRUE(TakeMessages().isEmpty());
  CloseStdBemerkungDatei(pb.data(), result);
}

TEST_F(StdBemerkung, ForeignRemarkFileIsRefusedAndKept) {
  WriteFile(File("bemerk.dat"), "fremde Daten");
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1045) + QStringLiteral("30") + GetLanguageText(1047) + InFolder()});
  QFile f(File("bemerk.dat"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("fremde Daten"));

  // Creating fails in a folder that does not exist.
  SetStammPfad(app, folder() + QStringLiteral("fehlt/"));
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1045) + QString::number(BtrvLastStatus) + GetLanguageText(1046) +
                                        QStringLiteral("\rDer Ordner \"%1fehlt\" existiert nicht.").arg(folder())});
  EXPECT_NE(BtrvLastStatus, 0);
}

TEST_F(StdBemerkung, UnreadableRemarkIsShownAndDropped) {
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(0, pb.data(), result);
  const std::array<QString, 6> none;
  tStandardtext t("03", "12", "A", "x", none, u'P', nullptr);
  t.LoadBemerkung(pb.data());  // no record: no remark, no message
  EXPECT_EQ(t.Bemerkung, nullptr);
  EXPECT_TRUE(TakeMessages().isEmpty());
  CloseStdBemerkungDatei(pb.data(), result);
  // A closed file: the key look-up fails quietly.
  t.LoadBemerkung(pb.data());
  EXPECT_EQ(t.Bemerkung, nullptr);
  EXPECT_TRUE(TakeMessages().isEmpty());
  // Closing a closed file is shown with code 3.
  CloseStdBemerkungDatei(pb.data(), result);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(TakeMessages(), QStringList{GetLanguageText(1045) + QString::number(BtrvLastStatus) + GetLanguageText(1048) +
                                        InFolder()});
}

// The box about the remark file names the master-data folder and the reason: a folder that does
// not exist (above), a read-only folder (mounted read-only in a child process with a mount
// namespace of its own; where none can be had, a folder without write permission), a server on
// which only the owner makes files (the engine's words). The companion lock file of the file is
// gone once the program has closed it.
TEST_F(StdBemerkung, BoxNamesTheFolderAndTheReason) {
  tBemerkungDatei pb{};
  int result = -1;
  OpenStdBemerkungDatei(0, pb.data(), result);
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(QFile::exists(File("bemerk.dat.rmlock")));
  CloseStdBemerkungDatei(pb.data(), result);
  BtrvReset();
  EXPECT_TRUE(QFile::exists(File("bemerk.dat")));
  EXPECT_FALSE(QFile::exists(File("bemerk.dat.rmlock")));
  ASSERT_TRUE(QFile::remove(File("bemerk.dat")));

  const QString readOnly = tmp.filePath(QStringLiteral("nurlesen"));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  SetStammPfad(app, readOnly + u'/');
  const auto message = [&](const QString& status) {
    return GetLanguageText(1045) + status + GetLanguageText(1046) +
           QStringLiteral("\rDer Ordner \"%1\" ist schreibgeschützt.").arg(readOnly);
  };
  const QString expected = message(QStringLiteral("25"));
  // Made before the fork: the child of a process with threads should only make system calls.
  const QByteArray at = QFile::encodeName(readOnly);
  const testsupport::OwnMountNamespace ns;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The read-only remount keeps the flags the folder's file system is mounted with: in a user
    // namespace of its own the child may add "read-only" but not drop those.
    struct statvfs fs {};
    if (!ns.Enter() || statvfs(at.constData(), &fs) != 0 ||
        mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | lockedMountFlags(fs.f_flag),
              nullptr) != 0)
      _exit(77);
    TakeMessages();
    OpenStdBemerkungDatei(-2, pb.data(), result);
    const QStringList shown = TakeMessages();
    _exit(result == 1 && shown == QStringList{expected} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // No mount namespace here: a user other than root gets a folder without write permission (no
  // right to write: status 94). Root cannot be shown that one (the program asks access(), which
  // judges by root's permitted rights), so its case is recorded as skipped at the end.
  const bool rootWithoutMount = WEXITSTATUS(status) == 77 && ::geteuid() == 0;
  if (WEXITSTATUS(status) == 77 && !rootWithoutMount) {
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    OpenStdBemerkungDatei(-2, pb.data(), result);
    EXPECT_EQ(TakeMessages(), QStringList{message(QStringLiteral("94"))});
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  } else if (!rootWithoutMount) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << expected.toStdString();
  }
  EXPECT_TRUE(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

  // A folder kept on a server where a workstation's role may not make files.
  const QString socket = QString::fromLocal8Bit(std::getenv("TALU_PGTEST_SOCKET"));
  if (socket.isEmpty()) GTEST_SKIP() << "no PostgreSQL test server (tools/pgtestserver.sh)";
  const QString stamm = tmp.filePath(QFileInfo(tmp.path()).fileName());  // a name of its own on the server
  ASSERT_TRUE(QDir().mkpath(stamm));
  ASSERT_TRUE(platform::recordmanager::SetServerFolder(
      tmp.path(), QStringLiteral("host='%1' port=5432 dbname=talu_test user=talu_ws1").arg(socket)));
  SetStammPfad(app, stamm + u'/');
  OpenStdBemerkungDatei(-2, pb.data(), result);
  EXPECT_EQ(result, 1);
  const QStringList shown = TakeMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(GetLanguageText(1045) + QStringLiteral("94") + GetLanguageText(1046) +
                                  QStringLiteral("\rOrdner: \"%1\". ").arg(stamm)))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(QStringLiteral("legt nur der Eigentümer der Datenbank Dateien an"))) << shown[0].toStdString();
  EXPECT_TRUE(QDir(stamm).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  BtrvStop();
  if (rootWithoutMount) GTEST_SKIP() << "the read-only folder needs a mount namespace of its own when run as root";
}

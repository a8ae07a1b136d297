// The text search in files: filtering, the protocol file, cancelling and errors of the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "base/text/codepage.h"
#include "base/stream/exceptions.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "frame/ui/dlgprogress.h"
#include "frame/filecollection32.h"
#include "frame/grepbase.h"
#include "framesupport.h"

namespace {

// Matches files whose content holds SearchText1; a file named "bad.*" raises.
class ContentGrep : public tGrepBaseClass32 {
 public:
  using tGrepBaseClass32::tGrepBaseClass32;
  // Each name is recorded before the "bad" check, so tests also see the file whose test throws.
  // baseName drops everything from the first dot, so "bad.txt" raises. A file that cannot be
  // opened counts as a non-match. The search text is matched as Latin-1 bytes against the raw
  // content.
  bool MatchFile(const QString& fileName) override {
    tested.append(QFileInfo(fileName).fileName());
    if (QFileInfo(fileName).baseName() == QLatin1String("bad")) throw Exception(QStringLiteral("Lesefehler"));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.readAll().contains(SearchText1.toLatin1());
  }
  QStringList tested;
};

// Stands in for the progress dialog so no window opens. It logs each text shown and can press
// cancel at a chosen step.
class FakeProgress : public tGrepProgress {
 public:
  FakeProgress(const tGrepProgressParams& p, int cancelAfter, QStringList* log)
      : params(p), cancelAfter_(cancelAfter), log_(log) {}
  void SetText(const QString& text) override { log_->append(text); }
  void StepIt() override {
    // The step count starts at 1 and only grows, so OnCancel fires once, on exactly the
    // cancelAfter-th file. The default -1 is not reached.
    if (++steps_ == cancelAfter_ && params.OnCancel) params.OnCancel();
  }
  tGrepProgressParams params;

 private:
  int cancelAfter_;
  int steps_ = 0;
  QStringList* log_;
};

class GrepTest : public ::testing::Test {
 protected:
  // The language file supplies the texts that GetLanguageText compares against. Clearing the
  // presenter makes message counts start at zero. Two of the four files contain "welt" (a and c).
  // entryInfoList sorts by name, so the collection holds a, b, c, d in that order. The factory
  // hook keeps the last parameters for inspection.
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));
    testsupport::presenter().clear();
    dir_ = AddSep(tmp_.path());
    write("a.txt", "hallo welt");
    write("b.txt", "nichts");
    write("c.txt", "welt");
    write("d.txt", "leer");
    files_.Path = dir_ + QStringLiteral("*.txt");
    for (const auto& info : QDir(tmp_.path()).entryInfoList(QDir::Files, QDir::Name))
      files_.AddFile(std::make_unique<tFileItem32>(info));
    SetGrepProgressFactory([this](const tGrepProgressParams& p) {
      lastParams_ = p;
      return std::make_unique<FakeProgress>(p, cancelAfter_, &progressLog_);
    });
  }
  void TearDown() override {
    // Restores the frame's own progress dialog so a leftover fake cannot leak into other tests.
    SetGrepProgressFactory(nullptr);
    testsupport::presenter().clear();
  }
  // dir_ must end in '/' so file names can be appended directly.
  static QString AddSep(const QString& p) { return p.endsWith('/') ? p : p + '/'; }
  void write(const char* name, const char* content) {
    QFile f(dir_ + QLatin1String(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QStringList names() const {
    QStringList r;
    // FullName yields the bare file name here; other tests rebuild full paths as dir_ plus
    // FullName.
    for (int i = 0; i < files_.Count(); ++i) r << files_.Item(i)->FullName();
    return r;
  }
  // The protocol goes into the searched folder, named GrepProgramName plus "_GREP.PRO".
  QString protocolName() const { return dir_ + GrepProgramName() + QStringLiteral("_GREP.PRO"); }
  QStringList protocolLines() const {
    QFile f(protocolName());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    // Every line, the last included, must end in CRLF. SkipEmptyParts then drops only truly empty
    // lines.
    EXPECT_TRUE(all.endsWith("\r\n"));
    return AnsiToUnicode(all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  QTemporaryDir tmp_;
  QString dir_;
  tFileCollection32 files_;
  int cancelAfter_ = -1;
  QStringList progressLog_;
  tGrepProgressParams lastParams_;
};

TEST_F(GrepTest, FiltersTheListAndWritesTheProtocolInTheSearchedFolder) {
  ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.ProtocolOn = true;
  grep.Search(files_, false);
  EXPECT_EQ(names(), (QStringList{"a.txt", "c.txt"}));
  EXPECT_EQ(grep.ProtocolFileName, protocolName());
  EXPECT_FALSE(grep.IsProtocolOpen());
  // Max equals the number of files in the collection. Each file's name is shown once, in list
  // order.
  EXPECT_EQ(lastParams_.Max, 4);
  EXPECT_EQ(lastParams_.Caption, GetLanguageText(418));
  EXPECT_TRUE(lastParams_.CancelVisible);
  EXPECT_EQ(progressLog_, (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));

  const QStringList lines = protocolLines();
  ASSERT_EQ(lines.size(), 7);  // the blank second line is skipped by the split only when empty
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + GetLanguageText(837) +
                                 QStringLiteral(" \\d\\d\\.\\d\\d\\.\\d{4}") + GetLanguageText(838) +
                                 QStringLiteral(" \\d\\d:\\d\\d:\\d\\d$"))
                  .match(lines[0])
                  .hasMatch())
      << lines[0].toStdString();
  // The second line is a single space, so the split keeps it. That gives 7 lines: date line, this
  // one, column heads and four file lines.
  EXPECT_EQ(lines[1], QStringLiteral(" "));
  EXPECT_EQ(lines[2], GetLanguageText(839).leftJustified(40) + '\t' + GetLanguageText(754).leftJustified(16) +
                          '\t' + GetLanguageText(840));
  const QString a = dir_ + "a.txt";
  // A path that fits is padded to 40 characters and compared exactly. A longer one must still come
  // out 40 wide, so only the width is checked.
  const QString expectA = (a.size() <= 40 ? a.leftJustified(40) : QString()) ;
  const QStringList first = lines[3].split('\t');
  ASSERT_EQ(first.size(), 3);
  EXPECT_EQ(first[0].size(), 40);
  if (!expectA.isEmpty()) {
    EXPECT_EQ(first[0], expectA);
  }
  EXPECT_EQ(first[1], GetLanguageText(843).leftJustified(20));
  // Text 412 marks a match (a.txt, c.txt), text 413 a non-match (b.txt, d.txt).
  EXPECT_EQ(first[2], GetLanguageText(412));
  EXPECT_EQ(lines[4].split('\t').value(2), GetLanguageText(413));
  EXPECT_EQ(lines[5].split('\t').value(2), GetLanguageText(412));
  EXPECT_EQ(lines[6].split('\t').value(2), GetLanguageText(413));
}

TEST_F(GrepTest, InactiveOrWithoutCriteriaLeavesTheListAlone) {
  struct Case {
    QString text;
    bool active;
    bool force;
    int expectedCount;
  };
  // Case one: inactive without force, so the list stays whole. Case two: active and forced but no
  // search text, so the list stays whole. Case three: inactive but forced, so it filters to a and
  // c.
  for (const Case& c : {Case{"welt", false, false, 4}, Case{"", true, true, 4}, Case{"welt", false, true, 2}}) {
    // The collection is rebuilt for each case because Search removes non-matching items from it.
    tFileCollection32 files;
    files.Path = files_.Path;
    for (int i = 0; i < files_.Count(); ++i)
      files.AddFile(std::make_unique<tFileItem32>(QFileInfo(dir_ + files_.Item(i)->FullName())));
    // The old protocol is deleted so its existence reflects only this case. It appears only when
    // filtering actually happened.
    QFile::remove(protocolName());
    ContentGrep grep(c.text, {}, {}, 0, false, c.active);
    grep.ProtocolOn = true;
    grep.Search(files, c.force);
    EXPECT_EQ(files.Count(), c.expectedCount) << c.text.toStdString() << c.active << c.force;
    EXPECT_EQ(QFile::exists(protocolName()), c.expectedCount == 2);
  }
}

TEST_F(GrepTest, AFileWithoutExtensionIsTestedUnderItsOwnName) {
  write("ohne", "welt");
  tFileCollection32 files;
  // A bare "*" pattern with an extensionless file: the test must see "ohne" unchanged.
  files.Path = dir_ + QStringLiteral("*");
  files.AddFile(std::make_unique<tFileItem32>(QFileInfo(dir_ + QStringLiteral("ohne"))));
  ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.Search(files, false);
  EXPECT_EQ(grep.tested, QStringList{QStringLiteral("ohne")});
  EXPECT_EQ(files.Count(), 1);
}

TEST_F(GrepTest, WithoutProtocolNoFileIsWrittenAndTheListIsStillFiltered) {
  ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.Search(files_, false);
  EXPECT_EQ(names(), (QStringList{"a.txt", "c.txt"}));
  EXPECT_FALSE(QFile::exists(protocolName()));
  // Without ProtocolOn no file is written and no message is shown.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST_F(GrepTest, CancellingStopsBeforeTheNextFileAndKeepsTheUntested) {
  // The file whose test is under way when cancel is pressed still finishes. b.txt is removed as a
  // non-match, while c.txt and d.txt stay untested.
  cancelAfter_ = 2;  // the cancel button is pressed while the second file is shown
  ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.Search(files_, false);
  EXPECT_EQ(grep.tested, (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(names(), (QStringList{"a.txt", "c.txt", "d.txt"}));
  EXPECT_TRUE(grep.Cancelled);
}

TEST_F(GrepTest, AnErrorInTheTestAsksAndRemovesTheFile) {
  write("bad.txt", "welt");
  // goOn selects the queued answer to the error question: 6 to go on, 7 to stop.
  for (bool goOn : {true, false}) {
    tFileCollection32 files;
    files.Path = files_.Path;
    for (const char* n : {"a.txt", "bad.txt", "c.txt"})
      files.AddFile(std::make_unique<tFileItem32>(QFileInfo(dir_ + QLatin1String(n))));
    testsupport::presenter().clear();
    testsupport::presenter().enqueue(goOn ? 6 : 7);
    ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
    grep.ProtocolOn = true;
    grep.Search(files, false);
    ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
    const QString q = testsupport::presenter().texts().value(0);
    // The question starts with text 844. It then names the full path, the exception message
    // between blank lines, and text 846.
    EXPECT_TRUE(q.startsWith(GetLanguageText(844) + ' ')) << q.toStdString();
    EXPECT_TRUE(q.contains(dir_ + "bad.txt"));
    EXPECT_TRUE(q.contains(QStringLiteral("\n\nLesefehler\n\n") + GetLanguageText(846)));
    QStringList n;
    for (int i = 0; i < files.Count(); ++i) n << files.Item(i)->FullName();
    // bad.txt is dropped after either answer.
    EXPECT_EQ(n, (QStringList{"a.txt", "c.txt"}));  // c.txt stays untested when cancelled
    const QStringList lines = protocolLines();
    ASSERT_GE(lines.size(), 5);
    // The fifth protocol line belongs to bad.txt and records the answer. Going on adds c.txt's
    // line, giving 6 lines instead of 5.
    EXPECT_EQ(lines[4].split('\t').value(2), GetLanguageText(goOn ? 391 : 43));
    EXPECT_EQ(lines.size(), goOn ? 6 : 5);
  }
}

TEST_F(GrepTest, AnUncreatableProtocolIsReportedOnceAndTheSearchGoesOn) {
  ContentGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.ProtocolOn = true;
  // A directory with the protocol's name makes creating the file fail.
  QDir(dir_).mkdir(GrepProgramName() + QStringLiteral("_GREP.PRO"));  // a folder blocks the file
  grep.Search(files_, false);
  EXPECT_EQ(names(), (QStringList{"a.txt", "c.txt"}));
  const QStringList shown = testsupport::presenter().texts();
  ASSERT_EQ(shown.size(), 1);
  // The failure yields one message, 841, path, 842, and filtering still completes.
  EXPECT_EQ(shown[0], GetLanguageText(841) + '\n' + protocolName() + '\n' + GetLanguageText(842));
}

// Presses the cancel button of the progress dialog while the first file is tested.
class CancellingGrep : public ContentGrep {
 public:
  using ContentGrep::ContentGrep;
  // While the first file is tested, this finds the visible frame progress dialog and records its
  // title and text before clicking its cancel button. Only then does it run the content test.
  bool MatchFile(const QString& fileName) override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dlg = qobject_cast<tDlgProgress*>(w); dlg && dlg->isVisible()) {
        caption = dlg->windowTitle();
        text = dlg->GetText();
        QTest::mouseClick(dlg->BtnCancel, Qt::LeftButton);
      }
    }
    return ContentGrep::MatchFile(fileName);
  }
  QString caption;
  QString text;
};

TEST_F(GrepTest, TheProgressDialogShowsTheFileAndItsCancelButtonStopsTheSearch) {
  // With no factory, Search uses the frame's real tDlgProgress.
  SetGrepProgressFactory(nullptr);  // the frame's progress dialog
  CancellingGrep grep(QStringLiteral("welt"), {}, {}, 0, false, true);
  grep.Search(files_, false);
  EXPECT_EQ(grep.caption, GetLanguageText(418));
  EXPECT_EQ(grep.text, QStringLiteral("a.txt"));
  EXPECT_EQ(grep.tested, QStringList{QStringLiteral("a.txt")});
  // Cancelled during the first file: a.txt matched, and the untested b, c and d all stay.
  EXPECT_EQ(names(), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
  // After Search no progress dialog remains among the top-level windows.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<tDlgProgress*>(w));
}

TEST(GrepBase, BaseMatchIsExistenceAndCriteriaNeedAText) {
  QTemporaryDir tmp;
  const QString f = tmp.path() + QStringLiteral("/x.dat");
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The third argument alone, "z", suffices for HasSearchCriteria. All-empty arguments give false
  // below.
  tGrepBaseClass32 grep({}, {}, QStringLiteral("z"), 1, true, false);
  EXPECT_TRUE(grep.HasSearchCriteria());
  // The base MatchFile only checks that the file exists, so a wildcard name or a missing file
  // gives false.
  EXPECT_TRUE(grep.MatchFile(f));
  EXPECT_FALSE(grep.MatchFile(tmp.path() + QStringLiteral("/x.*")));
  EXPECT_FALSE(grep.MatchFile(tmp.path() + QStringLiteral("/y.dat")));
  EXPECT_TRUE(grep.ProtocolFileName.endsWith(QStringLiteral("_GREP.PRO")));
  EXPECT_FALSE(tGrepBaseClass32({}, {}, {}, 0, false, true).HasSearchCriteria());
  // Without ProtocolOn nothing is created or opened.
  grep.ProtocolFileName = tmp.path() + QStringLiteral("/p.pro");
  // With ProtocolOn false, creating and opening report failure and WriteProtocol leaves the file
  // absent.
  EXPECT_FALSE(grep.CreateProtocol(true, true));
  EXPECT_FALSE(grep.OpenProtocol(true));
  grep.WriteProtocol(QStringLiteral("x"), true, true);
  EXPECT_FALSE(QFile::exists(grep.ProtocolFileName));
}

}  // namespace

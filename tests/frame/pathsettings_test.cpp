#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "common/testsupport.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/userlist.h"
#include "platform/messagepresenter.h"
#include "framesupport.h"

using testsupport::fromHex;
using testsupport::hex;

namespace {

const QString kGrund = QStringLiteral("Grundeinstellungen");

struct Paths : ::testing::Test {
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    testsupport::presenter().clear();
    ASSERT_TRUE(tmp.isValid());
    base = tmp.path() + QStringLiteral("/prog/");
    QDir().mkpath(base);
  }
  void TearDown() override {
    SetPathCheckDialog(nullptr);
    SetApplicationUserListSource(nullptr);
    testsupport::presenter().clear();
  }
  QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir tmp;
  QString base;
};

}  // namespace

TEST_F(Paths, StoredFormsOfPathsAndSettings) {
  TPathSetting setting(nullptr, QStringLiteral("S"));
  setting.AddPath(MakeStreamable<TNormPath>(1, QStringLiteral("/a"), QStringLiteral("M")));
  auto ex1 = MakeStreamable<TEx1Path>(4, QStringLiteral("/r/"), QStringLiteral("R"), QStringLiteral("KWSX"), 1);
  ex1->GetFilters().AddFilters({QStringLiteral("KWS"), QStringLiteral("SAV")}, 0);
  setting.AddPath(std::move(ex1));

  EXPECT_EQ(hex(framesupport::PutBytes(setting)),
            QStringLiteral("F6 55 "                          // 22006
                           "02 00 02 00 01 00 "               // paths: count 2, limit 2, delta 1
                           "F3 55 03 2F 61 2F 01 4D 01 00 00 00 "  // TNormPath "/a/" "M" kind 1
                           "F4 55 03 2F 72 2F 01 52 04 00 00 00 "  // TEx1Path "/r/" "R" kind 4
                           "02 00 02 00 01 00 "               // filters stored directly
                           "F1 55 00 03 4B 57 53 F1 55 00 03 53 41 56 "
                           "03 4B 57 53 01 "                  // default extension cut to 3, edit flag
                           "01 53"));                         // name "S"

  // A TEx2Path of a file survives loading, copying and storing unchanged.
  const QByteArray ex2 = fromHex(
      "F5 55 02 2F 78 01 58 01 00 00 00 00 00 00 00 01 00 02 45 58 00 04 4D 65 68 72");
  tTVMemoryStream s;
  s.SetData(ex2);
  auto path = s.GetAs<TEx2Path>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(path->GetExtraText(), QStringLiteral("Mehr"));
  EXPECT_EQ(path->GetPathType(), 3);
  EXPECT_EQ(hex(framesupport::PutBytes(*path)), hex(ex2));
  auto copy = path->CopyPath();
  EXPECT_EQ(hex(framesupport::PutBytes(*copy)), hex(ex2));
  EXPECT_TRUE(path->ComparePath(copy.get()));
  static_cast<TEx2Path*>(copy.get())->SetExtraText(QStringLiteral("Anders"));
  EXPECT_FALSE(path->ComparePath(copy.get()));
}

TEST_F(Paths, DirectoriesFiltersAndComparisons) {
  TNormPath p(1, QString(), QString());
  EXPECT_EQ(p.GetDirectory(), QStringLiteral("/"));
  p.SetDirectory(QStringLiteral("/daten"));
  EXPECT_EQ(p.GetDirectory(), QStringLiteral("/daten/"));

  TPathSetting setting(nullptr, kGrund);
  setting.CompleteDefaults();
  auto* raw = dynamic_cast<TEx1Path*>(setting.GetKindPath(pathkind::Rohdaten));
  ASSERT_NE(raw, nullptr);
  EXPECT_FALSE(raw->GetFilters().AddFilter(QStringLiteral("KWS"), 0));  // there already
  EXPECT_TRUE(raw->GetFilters().AddFilter(QStringLiteral("kws"), 1));   // case-sensitive
  EXPECT_EQ(raw->GetFilters().IndexOfExtension(QStringLiteral("SAVE")), 1);
  EXPECT_EQ(raw->GetFilters().GetFilterFlag(2), 1);
  EXPECT_EQ(raw->GetFilterEditFlag(), 1);
  EXPECT_FALSE(raw->GetFilters().AddFilters({QStringLiteral("NEU"), QStringLiteral("SAV")}, 1));
  EXPECT_EQ(raw->GetFilters().Count(), 4);

  // Comparing paths of different kinds or types raises its message.
  auto expectRaise = [](const std::function<void()>& f, const QString& msg) {
    try {
      f();
      ADD_FAILURE() << msg.toStdString();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), msg);
    }
  };
  const QString normMsg = QStringLiteral("Pfade können nicht verglichen werden (tNormPath.ComparePath).");
  TNormPath* master = setting.GetKindPath(pathkind::Stammdaten);
  expectRaise([&] { master->ComparePath(nullptr); }, normMsg);
  expectRaise([&] { master->ComparePath(setting.GetKindPath(pathkind::Medien)); }, normMsg);
  expectRaise([&] { raw->ComparePath(master); }, normMsg);
  TEx2Path ex2;
  expectRaise([&] { ex2.ComparePath(raw); },
              QStringLiteral("Pfade können nicht verglichen werden (tEx2Path.ComparePath)."));
  expectRaise([&] { setting.Compare(nullptr); }, QStringLiteral("Ungülige Pfadeinstellung (tPathSetting.Compare)."));
}

TEST_F(Paths, CompareMakesMissingKindsWithTheirDefaults) {
  TPathSettingList list(base, kViewerProductNo);
  TPathSetting* a = list.AddDefaultSetting();
  TPathSetting* b = list.AddSetting(QStringLiteral("Zweite"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Compare(b), 0);

  // b lacks kind 4096; a has another directory for it.
  b->Paths->AtFree(b->IndexOfKind(pathkind::Vorlagen));
  a->GetKindPath(pathkind::Vorlagen)->SetDirectory(QStringLiteral("/anders"));
  a->GetKindPath(pathkind::Studien)->SetDirectory(QStringLiteral("/studien"));
  EXPECT_EQ(a->Compare(b), pathkind::Vorlagen | pathkind::Studien);
  EXPECT_EQ(b->IndexOfKind(pathkind::Vorlagen), b->GetPathCount() - 1);  // made and added
  EXPECT_EQ(b->GetKindPath(pathkind::Vorlagen)->GetDirectory(), DefaultParentDir(base));

  EXPECT_EQ(a->GetKindPath(3), nullptr);
  EXPECT_EQ(a->GetPathAt(-1), nullptr);
  EXPECT_EQ(a->GetPathAt(14), nullptr);
  auto clone = a->CloneSetting();
  EXPECT_EQ(clone->GetSettingName(), kGrund);
  EXPECT_EQ(clone->GetOwner(), &list);
  EXPECT_EQ(clone->Compare(a), 0);
  EXPECT_NE(clone->GetPathAt(0), a->GetPathAt(0));
}

TEST_F(Paths, SelectionIsExactAndFallsBackToTheDefault) {
  TPathSettingList list(base, kViewerProductNo);
  list.AddDefaultSetting();
  list.AddSetting(QStringLiteral("Werk 2"));
  list.SelectSetting(QStringLiteral("Werk 2"));
  EXPECT_EQ(list.GetCurrentName(), QStringLiteral("Werk 2"));
  list.SelectSetting(QStringLiteral("werk 2"));
  EXPECT_EQ(list.GetCurrentName(), kGrund);
  EXPECT_EQ(list.GetCurrentSetting(), list.GetDefaultSetting());
  EXPECT_EQ(list.GetPath(pathkind::Stammdaten)->GetDirectory(), DefaultParentDir(base) + QStringLiteral("STAMDAT/"));
  EXPECT_EQ(list.GetSettingPath(QStringLiteral("fehlt"), 1), nullptr);
  EXPECT_EQ(list.GetRequiredKinds(), 14391);

  TPathSettingList empty(base, kViewerProductNo);
  EXPECT_EQ(empty.GetCurrentSetting(), nullptr);
  EXPECT_EQ(empty.GetPath(1), nullptr);
  EXPECT_EQ(empty.AddSetting(QStringLiteral("x")), nullptr);
  EXPECT_EQ(empty.CheckPaths(false, QString()), -1);
}

TEST_F(Paths, PathFileRoundTrip) {
  const QString file = base + QStringLiteral("TALUViewer.MPE");
  auto list = TPathSettingList::CreateWithFile(base, kViewerProductNo, file);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  const QByteArray written = readFile(file);
  // The list from the first byte: count 1, limit 14, delta 1, then the setting with its id.
  EXPECT_EQ(hex(written.left(8)), QStringLiteral("01 00 0E 00 01 00 F6 55"));

  list->AddSetting(QStringLiteral("Werk 2"))->GetKindPath(pathkind::Medien)->SetDirectory(QStringLiteral("/medien"));
  ASSERT_EQ(list->WriteToFile(file), 0);
  int16_t status = -99;
  auto back = LoadPathSettingList(file, status);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(back->GetCurrentName(), kGrund);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->SettingAt(1)->GetOwner(), back.get());
  EXPECT_EQ(back->GetSettingPath(QStringLiteral("Werk 2"), pathkind::Medien)->GetDirectory(), QStringLiteral("/medien/"));
  back->SetBaseInfo(base, kViewerProductNo);
  EXPECT_EQ(hex(framesupport::StoreBytes(*back)), hex(framesupport::StoreBytes(*list)));

  // A file that ends early is refused; a missing one too.
  QFile f(base + QStringLiteral("kurz.MPE"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(written.left(written.size() / 2));
  f.close();
  EXPECT_EQ(LoadPathSettingList(f.fileName(), status), nullptr);
  EXPECT_NE(status, 0);
  EXPECT_EQ(LoadPathSettingList(base + QStringLiteral("fehlt.MPE"), status), nullptr);
  EXPECT_NE(status, 0);

  // A write that cannot be done is reported and the list is kept.
  auto unwritable = TPathSettingList::CreateWithFile(base, kViewerProductNo, base + QStringLiteral("fehlt/x.MPE"));
  ASSERT_NE(unwritable, nullptr);
  EXPECT_EQ(unwritable->Count(), 1);
  EXPECT_EQ(testsupport::presenter().shown().size(), 1u);
}

TEST_F(Paths, CheckPathsFindsTheFirstMissingRequiredDirectory) {
  const QString file = base + QStringLiteral("TALUViewer.MPE");
  auto list = TPathSettingList::CreateWithFile(base, kViewerProductNo, file);
  // Without a language file the required folders are the program directory, its parent and
  // parent/STAMDAT; the last one is missing.
  EXPECT_EQ(list->CheckPaths(false, file), pathkind::Stammdaten);
  EXPECT_TRUE(testsupport::presenter().shown().empty());

  // Cancelled dialog (or none): the missing kind stays; the message tells what is missing.
  bool dialogShown = false;
  SetPathCheckDialog([&](TPathSettingList&, int help) {
    dialogShown = true;
    EXPECT_EQ(help, kPathCheckHelpContext);
    return false;
  });
  EXPECT_EQ(list->CheckPaths(true, file), pathkind::Stammdaten);
  EXPECT_TRUE(dialogShown);
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_TRUE(testsupport::presenter().shown()[0].text.contains(u'\n'));  // no user list: may change

  // A user without the search-path rights gets no hint to change the paths.
  TUserList users;
  users.AddNewUser(QStringLiteral("Meier"), QString());
  users.FindUser(QStringLiteral("Meier"))->GetRights().GetRight(65536)->SetSubRightValue(1, false);
  users.SetCurrentUser(QStringLiteral("Meier"));
  users.SetPasswordCheckFlag(true);
  SetApplicationUserListSource([&] { return &users; });
  testsupport::presenter().clear();
  list->CheckPaths(true, file);
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_FALSE(testsupport::presenter().shown()[0].text.contains(u'\n'));

  // OK with a change: the list is written and the start goes on, even though the changed
  // directory still does not exist.
  SetPathCheckDialog([&](TPathSettingList& l, int) {
    l.GetPath(pathkind::Stammdaten)->SetDirectory(tmp.path() + QStringLiteral("/gibtsnicht"));
    return true;
  });
  EXPECT_EQ(list->CheckPaths(true, file), 0);
  int16_t status = 0;
  auto back = LoadPathSettingList(file, status);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPath(pathkind::Stammdaten)->GetDirectory(), tmp.path() + QStringLiteral("/gibtsnicht/"));

  // Once every required directory exists the check passes.
  list->GetPath(pathkind::Stammdaten)->SetDirectory(tmp.path());
  EXPECT_EQ(list->CheckPaths(true, file), 0);
}

// Program folders whose paths the short-string fields cannot hold (a dash and letters outside
// the code pages, more than 255 bytes) come back exactly; a folder that fits keeps the old bytes.
TEST_F(Paths, PathsTheFieldsCannotHoldComeBackExactly) {
  const QString plainFile = base + QStringLiteral("TALUViewer.MPE");
  auto plain = TPathSettingList::CreateWithFile(base, kViewerProductNo, plainFile);
  const QByteArray plainBytes = readFile(plainFile);
  EXPECT_EQ(plainBytes, framesupport::StoreBytes(*plain)) << "no block after a list whose texts fit";

  for (const QString& folder : {QStringLiteral("Studien 2023–2024"), QStringLiteral("Łódź Studien"),
                                QString(150, u'x') + QStringLiteral("/") + QString(150, u'y')}) {
    SCOPED_TRACE(folder.left(20).toStdString());
    testsupport::presenter().clear();
    const QString dir = tmp.path() + u'/' + folder + QStringLiteral("/bin/");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("TALUViewer.MPE");
    auto list = TPathSettingList::CreateWithFile(dir, kViewerProductNo, file);
    list->AddSetting(QStringLiteral("Werk Łódź"));
    ASSERT_EQ(list->WriteToFile(file), 0);
    EXPECT_TRUE(testsupport::presenter().shown().empty()) << testsupport::presenter().texts().join(u'|').toStdString();
    int16_t status = -99;
    auto back = LoadPathSettingList(file, status);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->SettingAt(1)->Name, QStringLiteral("Werk Łódź"));
    for (int32_t kind : AllPathKinds()) {
      EXPECT_EQ(back->GetPath(kind)->Directory, list->GetPath(kind)->Directory) << kind;
      EXPECT_EQ(back->GetPath(kind)->Description, list->GetPath(kind)->Description) << kind;
    }
    EXPECT_TRUE(back->GetPath(pathkind::Studien)->Directory.startsWith(dir));
  }
}

// A path file that a former writer stored with the program folder's path damaged (letters
// replaced, cut to 255 bytes) gets back the existing folders it stood for, never a new tree.
TEST_F(Paths, FormerDamagedImagesOfTheProgramFolderAreTakenBack) {
  for (const QString& folder : {QStringLiteral("Studien2023–2024"), QString(150, u'x') + QStringLiteral("/") + QString(150, u'y')}) {
    SCOPED_TRACE(folder.left(20).toStdString());
    const QString dir = tmp.path() + u'/' + folder + QStringLiteral("/bin/");
    ASSERT_TRUE(QDir().mkpath(dir));
    TPathSettingList list(dir, kViewerProductNo);
    list.AddDefaultSetting();
    list.SelectSetting(kGrund);
    const QString studien = list.GetPath(pathkind::Studien)->Directory;
    ASSERT_TRUE(QDir().mkpath(studien));
    // What the former writer made of it.
    tTVMemoryStream old;
    old.ConvertOem = false;
    old.WriteStrBytes(AnsiToOemCopy(UnicodeToAnsi(studien).left(255)));
    old.ConvertOem = true;
    old.SetPosition(0);
    list.GetPath(pathkind::Studien)->Directory = old.ReadStr();
    ASSERT_NE(list.GetPath(pathkind::Studien)->Directory, studien);
    // A damaged path whose folder does not exist stays as it is.
    list.GetPath(pathkind::Medien)->Directory = tmp.path() + QStringLiteral("/S\\AMDAT/");
    // A long path kept whole (in the block after the list) whose folder is gone is no image.
    const QString gone = dir + QString(300, u'z') + u'/';
    list.GetPath(pathkind::Vorlagen)->Directory = gone;
    QStringList lost;
    EXPECT_EQ(list.RepairFormerImages(&lost), 1);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u'|').toStdString();
    EXPECT_EQ(list.GetPath(pathkind::Studien)->Directory, studien);
    EXPECT_EQ(list.GetPath(pathkind::Medien)->Directory, tmp.path() + QStringLiteral("/S\\AMDAT/"));
    EXPECT_EQ(list.GetPath(pathkind::Vorlagen)->Directory, gone);
  }
}

// A folder of the user's own of exactly 255 bytes that exists: the writer repeats it in the
// block, so it is read back whole; the same field from the former writer (no block) may be the
// existing parent left by a cut and is named as lost, never kept in silence.
TEST_F(Paths, AWholeFolderOf255BytesIsToldApartFromAFormerCut) {
  QString own = tmp.path() + QStringLiteral("/eigene/");
  own += QString(254 - own.size(), u's') + u'/';
  ASSERT_EQ(own.size(), 255);
  ASSERT_TRUE(QDir().mkpath(own));
  const QString file = base + QStringLiteral("TALUViewer.MPE");
  auto list = TPathSettingList::CreateWithFile(base, kViewerProductNo, file);
  list->GetPath(pathkind::Studien)->SetDirectory(own);
  ASSERT_EQ(list->WriteToFile(file), 0);
  const QByteArray written = readFile(file);
  const QByteArray former = framesupport::StoreBytes(*list);
  // The field holds it as before (a former version reads it); the block follows.
  EXPECT_TRUE(written.startsWith(former));
  EXPECT_GT(written.size(), former.size());

  for (const bool fromFormer : {false, true}) {
    SCOPED_TRACE(fromFormer);
    if (fromFormer) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(former);
    }
    int16_t status = -1;
    auto back = LoadPathSettingList(file, status);
    ASSERT_NE(back, nullptr);
    back->SetBaseInfo(base, kViewerProductNo);
    QStringList lost;
    EXPECT_EQ(back->RepairFormerImages(&lost), 0);
    EXPECT_EQ(back->GetPath(pathkind::Studien)->Directory, fromFormer ? QString() : own);
    EXPECT_EQ(lost.size(), fromFormer ? 1 : 0) << lost.join(u'|').toStdString();
    if (fromFormer) {
      EXPECT_TRUE(lost[0].contains(u'"' + own + QStringLiteral("…\""))) << lost[0].toStdString();
    }
  }
}

// The one box that names the folders a former version cut, for six named settings with three
// lost folders each: it stays inside the screen (1280 x 800 less the desktop's panels) with its
// button, and the list scrolls inside it, every folder whole.
TEST_F(Paths, TheLostFoldersBoxOfSixSettingsFitsTheScreen) {
  TPathSettingList list(base, kViewerProductNo);
  list.AddDefaultSetting();
  list.SelectSetting(kGrund);
  QStringList lost;
  for (int s = 1; s <= 6; ++s)
    for (const char* kind : {"Studien", "Medien", "Vorlagen"}) {
      QString cut = QStringLiteral("/home/anwender/Zeitstudien/Werk %1/").arg(s);
      cut += QString(255 - cut.size(), QChar(static_cast<char16_t>(u'a' + s)));
      lost << QStringLiteral("%1 (%2): \"%3…\"").arg(QString::fromLatin1(kind), QStringLiteral("Einstellung %1").arg(s), cut);
    }
  const QString file = base + QStringLiteral("TALUViewer.MPE");
  const QString note = FormerPathsLostText(file, lost);

  QRect frame, button, area;
  QString shown;
  bool scrolls = false;
  platform::setMessagePresenter(nullptr);
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    frame = box->frameGeometry();
    if (auto* ok = box->findChild<QPushButton*>())
      button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    if (auto* scroll = box->findChild<QScrollArea*>()) {
      scrolls = scroll->verticalScrollBar()->maximum() > 0;
      area = QRect(scroll->mapToGlobal(QPoint(0, 0)), scroll->size());
    }
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("Message"))) shown = label->text();
    box->close();
  });
  list.CheckPaths(true, file, note);
  platform::setMessagePresenter(&testsupport::presenter());

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
  ASSERT_TRUE(frame.isValid());
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_TRUE(frame.contains(button));
  EXPECT_TRUE(scrolls);
  EXPECT_TRUE(frame.contains(area));
  EXPECT_LT(area.bottom(), button.top());
  shown.remove(u'\n');
  for (const QString& folder : lost) EXPECT_TRUE(shown.contains(folder)) << folder.toStdString();
}

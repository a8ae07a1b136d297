// The recent-files list: its order, limits, settings section and menu entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "base/settings/breloxinifile.h"
#include "base/text/stringroutines.h"
#include "frame/ui/filehistory.h"
#include "platform/inifile.h"

namespace {

class FileHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkdir(QStringLiteral("andere"));
  }
  // Makes the file and returns its full name.
  QString file(const QString& name) {
    const QString path = tmp.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  QStringList list(const tFileHistory& h) {
    QStringList r;
    for (int i = 0; i < h.Count(); ++i) r << QFileInfo(h.GetFile(i)).fileName();
    return r;
  }
  QStringList captions(const tFileHistory& h) {
    QStringList r;
    for (QAction* a : h.MenuEntries()) r << a->text();
    return r;
  }

  QTemporaryDir tmp;
  QMenu menu;
  int changes = 0;
};

TEST_F(FileHistoryTest, NewFilesGoToTheTopAndAFullListDropsItsLast) {
  tFileHistory h(&menu, [this] { ++changes; }, {});
  EXPECT_EQ(h.GetMaxCount(), 9);
  EXPECT_EQ(h.GetMaxChars(), 20);
  h.SetMaxCount(5);
  for (const char* n : {"e.nvo", "d.nvo", "c.nvo", "b.nvo", "a.nvo"}) h.SetCurrentFile(file(QString::fromLatin1(n)));
  EXPECT_EQ(list(h), (QStringList{"a.nvo", "b.nvo", "c.nvo", "d.nvo", "e.nvo"}));
  h.SetCurrentFile(file(QStringLiteral("neu.nvo")));
  EXPECT_EQ(list(h), (QStringList{"neu.nvo", "a.nvo", "b.nvo", "c.nvo", "d.nvo"}));

  // A file already at index 3 moves to the top, case-insensitively, with the new spelling.
  h.SetCurrentFile(file(QStringLiteral("C.NVO")));
  EXPECT_EQ(list(h), (QStringList{"C.NVO", "neu.nvo", "a.nvo", "b.nvo", "d.nvo"}));
  EXPECT_EQ(QFileInfo(h.GetCurrentFile()).fileName(), QStringLiteral("C.NVO"));

  // At the top already: nothing moves, OnChange still fires for the current file.
  const int before = changes;
  h.SetCurrentFile(h.GetFile(0));
  EXPECT_EQ(list(h)[0], QStringLiteral("C.NVO"));
  EXPECT_EQ(changes, before + 1);

  // A missing file becomes the current one but does not enter the list.
  h.SetCurrentFile(tmp.filePath(QStringLiteral("fehlt.nvo")));
  EXPECT_EQ(h.Count(), 5);
  EXPECT_TRUE(h.GetCurrentFile().endsWith(QStringLiteral("fehlt.nvo")));
  h.SetCurrentFile(QStringLiteral(" · "));
  EXPECT_EQ(h.GetCurrentFile(), QString());
}

TEST_F(FileHistoryTest, LimitsOfTheSetters) {
  tFileHistory h(&menu, [this] { ++changes; }, {});
  for (const char* n : {"c", "b", "a"}) h.SetCurrentFile(file(QString::fromLatin1(n)));
  changes = 0;
  h.SetMaxChars(10);
  EXPECT_EQ(h.GetMaxChars(), 20);
  EXPECT_EQ(changes, 0);
  h.SetMaxChars(30);
  EXPECT_EQ(h.GetMaxChars(), 30);
  EXPECT_EQ(changes, 1);
  h.SetMaxCount(12);
  EXPECT_EQ(h.GetMaxCount(), 9);
  EXPECT_EQ(changes, 1) << "nothing dropped, nothing fired";
  h.SetMaxCount(0);
  EXPECT_EQ(h.GetMaxCount(), 1);
  EXPECT_EQ(list(h), QStringList{"a"});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(h.GetFile(5), QString());
  h.SetFile(5, QStringLiteral("x"));
  EXPECT_EQ(changes, 2);
}

TEST_F(FileHistoryTest, SettingsSectionReadAndWritten) {
  const QString ini = tmp.filePath(QStringLiteral("TALUViewer.INI"));
  {
    platform::TIniFile raw(ini);
    raw.WriteInteger(QStringLiteral("Historie"), QStringLiteral("Anzeige_max_Anzahl"), 5);
    raw.WriteInteger(QStringLiteral("Historie"), QStringLiteral("Anzahl"), 7);
    const char* names[] = {"a", "b", "A", "", "c", "d", "e"};
    for (int i = 0; i < 7; ++i)
      raw.WriteString(QStringLiteral("Historie"), QStringLiteral("Datei_%1").arg(i + 1), QString::fromLatin1(names[i]));
  }
  tBreloxIniFile settings(nullptr, ini);
  tFileHistory h(&menu, [this] { ++changes; }, {});
  ASSERT_TRUE(h.ReadIni(settings));
  EXPECT_EQ(h.GetMaxCount(), 5);
  EXPECT_EQ(h.GetMaxChars(), 20);
  // Five keys read; "A" repeats "a" and the empty one is skipped.
  EXPECT_EQ(list(h), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(changes, 1);

  ASSERT_TRUE(h.WriteIni(settings));
  platform::TIniFile raw(ini);
  // The keys stay where they were, the ones no longer held go, a missing one comes behind.
  EXPECT_EQ(raw.ReadSection(QStringLiteral("Historie")),
            (QStringList{"Anzeige_max_Anzahl", "Anzahl", "Datei_1", "Datei_2", "Datei_3", "Anzeige_max_Zeichenanzahl"}));
  EXPECT_EQ(raw.ReadInteger(QStringLiteral("Historie"), QStringLiteral("Anzahl"), -1), 3);
  EXPECT_EQ(raw.ReadString(QStringLiteral("Historie"), QStringLiteral("Datei_3"), QString()), QStringLiteral("c"));

  // Defaults of an empty file.
  tBreloxIniFile empty(nullptr, tmp.filePath(QStringLiteral("leer.INI")));
  ASSERT_TRUE(h.ReadIni(empty));
  EXPECT_EQ(h.GetMaxCount(), 5);
  EXPECT_EQ(h.Count(), 0);
}

// Names the settings file's code page cannot hold, and longer ones than its field, come back
// exactly; a name that fits keeps its key as it was.
TEST_F(FileHistoryTest, NamesOutsideTheCodePageComeBackExactly) {
  const QString ini = tmp.filePath(QStringLiteral("TALUViewer.INI"));
  QDir(tmp.path()).mkdir(QString(240, u'x'));
  const QStringList names = {file(QStringLiteral("Müller.NVO")), file(QStringLiteral("Łódź–Probe.NVO")),
                             file(QString(240, u'x') + QStringLiteral("/lang.NVO"))};
  {
    tBreloxIniFile settings(nullptr, ini);
    tFileHistory h(&menu, {}, {});
    for (const QString& n : names) h.SetCurrentFile(n);
    ASSERT_EQ(h.Count(), 3);
    ASSERT_TRUE(h.WriteIni(settings));
  }
  platform::TIniFile raw(ini);
  EXPECT_EQ(raw.ReadString(QStringLiteral("Historie"), QStringLiteral("Datei_3"), QString()), names[0]);
  EXPECT_EQ(raw.ReadString(QStringLiteral("Historie"), QStringLiteral("Datei_2"), QString()), QString());
  EXPECT_FALSE(raw.ReadString(QStringLiteral("Historie"), QStringLiteral("Datei_2_UTF8"), QString()).contains(u'?'));
  tBreloxIniFile settings(nullptr, ini);
  tFileHistory back(&menu, {}, {});
  ASSERT_TRUE(back.ReadIni(settings));
  EXPECT_EQ(back.GetFile(0), names[2]);
  EXPECT_EQ(back.GetFile(1), names[1]);
  EXPECT_EQ(back.GetFile(2), names[0]);
}

TEST_F(FileHistoryTest, MenuEntriesNumberedWithoutTheCurrentFile) {
  menu.addAction(QStringLiteral("Öffnen"));
  QStringList opened;
  bool accept = true;
  tFileHistory h(&menu, {}, [&](const QString& f, bool& ok) {
    opened << QFileInfo(f).fileName();
    ok = accept;
  });
  const QString other = file(QStringLiteral("andere/weit_entfernte_studie.nvo"));
  const QString b = file(QStringLiteral("b.nvo"));
  const QString a = file(QStringLiteral("a.nvo"));
  h.SetCurrentFile(other);
  h.SetCurrentFile(b);
  h.SetCurrentFile(a);  // current: a
  h.BuildMenu(a);
  ASSERT_EQ(h.MenuEntries().size(), 3u);
  EXPECT_TRUE(h.MenuEntries()[0]->isSeparator());
  EXPECT_EQ(h.MenuEntries()[0]->text(), QString());  // a separator with a text draws it
  const QStringList c = captions(h);
  EXPECT_EQ(c[1], QStringLiteral("&1  b.nvo"));
  // Another folder: the path shortened to MaxChars (here down to the bare name).
  EXPECT_EQ(c[2], QStringLiteral("&2  ") + ShortenPath(other, 20));
  EXPECT_NE(c[2], QStringLiteral("&2  ") + other);
  EXPECT_EQ(menu.actions().size(), 4);

  // Choosing an entry asks the owner; refused, nothing moves.
  accept = false;
  h.MenuEntries()[2]->trigger();
  EXPECT_EQ(opened, QStringList{"weit_entfernte_studie.nvo"});
  EXPECT_EQ(list(h)[0], QStringLiteral("a.nvo"));
  accept = true;
  h.MenuEntries()[2]->trigger();
  EXPECT_EQ(list(h)[0], QStringLiteral("weit_entfernte_studie.nvo"));

  // Rebuilding replaces the entries.
  h.BuildMenu(a);
  EXPECT_EQ(menu.actions().size(), 4);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Only the current file in the list: no entries at all, not even a separator.
  tFileHistory single(&menu, {}, {});
  single.SetCurrentFile(a);
  single.BuildMenu(a);
  EXPECT_TRUE(single.MenuEntries().empty());
  EXPECT_EQ(menu.actions().size(), 4);
}

TEST_F(FileHistoryTest, DestroyRemovesTheEntriesFromTheMenu) {
  {
    tFileHistory h(&menu, {}, {});
    h.SetCurrentFile(file(QStringLiteral("x.nvo")));
    h.SetCurrentFile(file(QStringLiteral("y.nvo")));
    h.BuildMenu(QString());
    EXPECT_EQ(menu.actions().size(), 2);
  }
  EXPECT_TRUE(menu.actions().isEmpty());
}

}  // namespace

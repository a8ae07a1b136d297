/*
 * Tests the language project classes. It checks the stored byte forms of language items, range
 * items, ranges, languages and the project. It also covers loading project files of two versions,
 * saving and loading range-item files, and modified tracking on range items. Finally it tests
 * FillLanguageFile, which appends one language's texts from a range item list to a language file.
 * Fixture helpers build length-prefixed strings, serialize an object to memory and assemble range
 * item lists, so the expected byte layouts can be written out inside the tests.
 */
#include "base/lang/languageproject.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/stream/exceptions.h"
#include "base/lang/languagefile.h"
#include "base/registerclasses.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using langproject::tRange;
using langproject::tRangeItem;
using testsupport::fromHex;
using testsupport::hex;

namespace {

class LanguageProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearStreamRegistry();
    RegisterBaseClasses();
  }
  void TearDown() override { ClearStreamRegistry(); }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Builds a 4-byte little-endian length followed by the bytes; for example, "ab" gives 02 00 00
  // 00 61 62.
  static QByteArray longStr(const QByteArray& s) {
    QByteArray out(4, '\0');
    const auto n = static_cast<uint32_t>(s.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return out + s;
  }
  // Writes one object through a memory stream's Put and returns the bytes, so a stored form can be
  // checked without a file.
  static QByteArray stored(const tStreamable& o) {
    tTVMemoryStream s;
    s.Put(&o);
    return s.Data();
  }
  // Each inner vector becomes one range item named E1, E2 and so on, in the order given, with
  // category Kat and one text per language number.
  static std::unique_ptr<tRangeItems> items(std::initializer_list<std::vector<std::pair<int, const char*>>> entries) {
    auto list = std::make_unique<tRangeItems>();
    int n = 0;
    for (const auto& e : entries) {
      auto item = std::make_unique<tRangeItem>(QStringLiteral("E%1").arg(++n), "Kat");
      for (const auto& [lang, text] : e) item->SetText(static_cast<uint8_t>(lang), QString::fromUtf8(text));
      list->AddItem(std::move(item));
    }
    return list;
  }
  QTemporaryDir dir;
};

}  // namespace

// Compares each object's stored bytes with a layout written out in full. Hex strings make a
// mismatch readable.
TEST_F(LanguageProjectTest, StoredForms) {
  EXPECT_EQ(hex(stored(tLanguageItem(3, "ab"))), hex(fromHex("2C C9 01 03 02 00 00 00 61 62")));
  tRangeItem item("N", "K");
  item.SetText(0, "x");
  EXPECT_EQ(hex(stored(item)),
            hex(fromHex("2D C9 01 01 00 00 00 4E 01 00 00 00 4B "
                        "32 00 01 00 0A 00 0A 00 2C C9 01 00 01 00 00 00 78")));
  // A new range stores its name and its folder, followed by two empty strings.
  tRange range("Menues", "C:\\Sprache");
  EXPECT_EQ(hex(stored(range)), hex(fromHex("2F C9 01") + longStr("Menues") + longStr("C:\\Sprache") +
                                    longStr("") + longStr("")));
  EXPECT_EQ(hex(stored(tLanguage(1, "TALU.044"))), hex(fromHex("30 C9 01 01") + longStr("TALU.044")));
  tLanguageProject project;
  EXPECT_EQ(hex(stored(project)),
            hex(fromHex("31 C9 02 32 00 00 00 0A 00 0A 00 32 00 00 00 0A 00 0A 00 00")));
}

// The same lists load under both version bodies. Version 1 ends after the lists, and version 2
// adds one more byte after them.
TEST_F(LanguageProjectTest, ProjectFilesOfBothVersionsLoad) {
  const QByteArray lists =
      fromHex("32 00 02 00 0A 00 0A 00") + fromHex("30 C9 01 00") + longStr("TALUViewer.049") +
      fromHex("30 C9 01 03") + longStr("TALUViewer.007") +
      fromHex("32 00 01 00 0A 00 0A 00 2F C9 01") + longStr("Basis") + longStr("C:\\Sprache\\") +
      longStr("") + longStr("");
  const QByteArray header = longStr("brelox language project");
  for (const QByteArray& body : {fromHex("31 C9 01") + lists, fromHex("31 C9 02") + lists + fromHex("07")}) {
    auto project = LoadLanguageProject(write("BRELOX.dlp", header + body));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetLanguageCount(), 2);
    // Languages are indexed from 0. Index 1 holds the language with number 3, so
    // IndexOfLanguage(3) is 1 and the unstored number 1 gives -1.
    EXPECT_EQ(project->GetLanguage(1)->GetName(), "Russisch");
    EXPECT_EQ(project->IndexOfLanguage(3), 1);
    EXPECT_EQ(project->IndexOfLanguage(1), -1);
    EXPECT_EQ(project->GetLanguage(2), nullptr);
    // set starts at 0, so afterwards it holds only the bits that GetLanguageSet adds for the
    // stored numbers 0 and 3.
    tLanguageSet set = 0;
    project->GetLanguageSet(set);
    EXPECT_EQ(set, LanguageBit(0) | LanguageBit(3));
    ASSERT_EQ(project->GetRangeCount(), 1);
    // The file name joins the range folder, the range name and the .dri extension.
    EXPECT_EQ(project->GetRange(0)->GetFileName(), "C:\\Sprache\\Basis.dri");
    EXPECT_EQ(project->GetRange(-1), nullptr);
  }
  // Version 0: nothing follows, an empty project.
  EXPECT_EQ(LoadLanguageProject(write("v0.dlp", header + fromHex("31 C9 00")))->GetRangeCount(), 0);
  try {
    LoadLanguageProject(write("x.dlp", longStr("BRELOX Range Items") + fromHex("31 C9 00")));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Bei der Datei handelt es sich nicht um eine Sprachprojektdatei.");
  }
  try {
    // Cutting the lists after 20 bytes gives the truncation message, not a partial project.
    LoadLanguageProject(write("cut.dlp", header + fromHex("31 C9 02") + lists.left(20)));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Fehler (-3) beim Lesen der Datei. Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt.");
  }
  // A missing project file throws, while a missing range file below gives null.
  EXPECT_THROW(LoadLanguageProject(dir.filePath("none.dlp")), Exception);
}

// Saves two range items and checks that the file starts with the range-items header. It then loads
// the file back and checks texts, out-of-range indexes, category matching, and that a freshly
// loaded list is unmodified.
TEST_F(LanguageProjectTest, RangeItemFilesRoundTripAndRefuseOthers) {
  auto list = items({{{0, "Datei"}, {1, "File"}}, {{0, "Öffnen"}}});
  const QString path = dir.filePath("Basis.dri");
  SaveRangeProject(path, list.get());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith(longStr("BRELOX Range Items") + fromHex("2E C9 01 32 00 02 00")));
  f.close();

  auto loaded = LoadRangeItems(path);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetCount(), 2);
  EXPECT_EQ(loaded->GetItem(0)->GetText(1), "File");
  EXPECT_EQ(loaded->GetItem(1)->GetText(0), QString::fromUtf8("Öffnen"));
  EXPECT_EQ(loaded->GetItem(1)->GetText(1), "");
  EXPECT_EQ(loaded->GetItem(2), nullptr);
  // A match needs the whole category name but ignores case: KAT matches Kat, Kate doesn't, and one
  // matching name in the list is enough.
  EXPECT_TRUE(loaded->HasCategory({"x", "KAT"}));
  EXPECT_FALSE(loaded->HasCategory({"Kate"}));
  EXPECT_FALSE(loaded->IsModified());

  // A file with another header throws, and its message includes the path.
  EXPECT_EQ(LoadRangeItems(dir.filePath("missing.dri")), nullptr);
  const QString other = write("other.dri", longStr("BRELOX Language Project") + fromHex("2E C9 00"));
  try {
    LoadRangeItems(other);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Bei der Datei \"%1\" handelt es sich nicht um eine Bereichseintragsdatei.").arg(other));
  }
  try {
    SaveRangeProject(path, nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültige Bereichseintragsliste."));
  }
}

// SetText marks the item modified only when the text changes. A flag set on a contained language
// item also makes the range item modified, until ClearModified clears both.
TEST_F(LanguageProjectTest, SetTextMarksModifiedOnlyOnChange) {
  tRangeItem item("N", "K");
  item.SetText(0, "a");
  EXPECT_TRUE(item.IsModified());
  item.SetModified(false);
  EXPECT_FALSE(item.IsModified());
  item.SetText(0, "a");
  EXPECT_FALSE(item.IsModified());
  item.SetText(0, "b");
  EXPECT_TRUE(item.IsModified());
  item.ClearModified();
  item.GetLanguageItem(0)->SetModified(true);  // a change inside the list counts too
  EXPECT_TRUE(item.IsModified());
  item.ClearModified();
  EXPECT_FALSE(item.IsModified());
  EXPECT_EQ(item.IndexOfLanguage(5), -1);
  EXPECT_EQ(item.GetLanguageItem(1), nullptr);
}

// FillLanguageFile appends one text per item for the given language, here 3, numbering on from the
// texts already in the file. An item without that language falls back to language 0, and a present
// but empty text stays empty.
TEST_F(LanguageProjectTest, CompilingFallsBackToLanguageZero) {
  auto first = items({{{0, "eins"}, {1, "one"}}, {{0, "zwei"}, {3, ""}}, {{1, "only english"}}});
  auto second = items({{{3, "vier"}}, {{0, "fünf"}}});
  tLanguageFile file;
  FillLanguageFile(&file, first.get(), 3);
  FillLanguageFile(&file, second.get(), 3);
  // The two calls append 3 + 2 texts, so the second list starts at number 4.
  ASSERT_EQ(file.GetCount(), 5);
  EXPECT_EQ(file.GetText(1), "eins");  // no Russian text: the German one
  EXPECT_EQ(file.GetText(2), "");      // an empty Russian text stays empty
  EXPECT_EQ(file.GetText(3), "");      // neither Russian nor German
  EXPECT_EQ(file.GetText(4), "vier");  // the first item of the second range
  EXPECT_EQ(file.GetText(5), QString::fromUtf8("fünf"));
  try {
    // A null item list or a null file is a programming error and raises EDevException.
    FillLanguageFile(&file, nullptr, 0);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8("Ungültie Eintragslisteninstanz."));
  }
  EXPECT_THROW(FillLanguageFile(nullptr, first.get(), 0), EDevException);
}

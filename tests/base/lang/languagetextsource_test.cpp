/*
 * Tests reading text source files. These are plain text files of number<TAB>text lines with #
 * comments, blank lines and escapes. The .txt files of a folder are collected and merged into one
 * map from number to text. Faults come as tLanguageTextSourceError, whose message names the file,
 * the line and the fault.
 */
#include "base/lang/languagetextsource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/testsupport.h"

namespace {

class TextSourceTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString write(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
  // Returns the message of a source error, or an empty string when reading succeeds.
  QString errorOf(const QStringList& files) {
    try {
      ReadLanguageTextSources(files);
    } catch (const tLanguageTextSourceError& e) {
      return e.message();
    }
    return {};
  }
};

}  // namespace

TEST_F(TextSourceTest, ReadsAllFilesOfTheFolderWithEscapesAndVerbatimBlanks) {
  // b.txt is written first, yet the file list puts a.txt first and leaves out c.md.
  write("b.txt", "# comment\r\n\r\n391\tFehler\r\n385\t beim Lesen \r\n");
  write("a.txt", "2\tZeile 1\\r\\nZeile 2\\tTab \\\\ C:\\Daten\n412\tJa");
  write("c.md", "1\tnot a source\n");
  const QStringList files = LanguageTextSourceFiles(dir.path());
  ASSERT_EQ(files.size(), 2);
  EXPECT_TRUE(files[0].endsWith("a.txt"));
  const auto texts = ReadLanguageTextSources(files);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts.at(2), "Zeile 1\r\nZeile 2\tTab \\ C:\\Daten");
  // Blanks between the tab and the line end belong to the text.
  EXPECT_EQ(texts.at(385), " beim Lesen ");
  EXPECT_EQ(texts.at(391), "Fehler");
  EXPECT_EQ(texts.at(412), "Ja");
}

// A duplicate names both places. Numbers must lie in 1..16380 and texts must fit Windows-1252. A
// file that isn't UTF-8 gets a message without a line number.
TEST_F(TextSourceTest, FaultsNameTheFileAndLine) {
  const QString a = write("a.txt", "391\tFehler\n");
  const QString b = write("b.txt", "# x\n391\tNochmal\n");
  EXPECT_EQ(errorOf({a, b}), "b.txt:2: text number 391 is defined twice (first at a.txt:1)");
  EXPECT_EQ(errorOf({write("c.txt", "12 Text ohne Tab\n")}), "c.txt:1: expected <number><TAB><text>");
  EXPECT_EQ(errorOf({write("d.txt", "0\tnull\n")}), "d.txt:1: \"0\" is no text number (1..16380)");
  EXPECT_EQ(errorOf({write("e.txt", "x1\ttext\n")}), "e.txt:1: \"x1\" is no text number (1..16380)");
  EXPECT_EQ(errorOf({write("f.txt", "5\t\xD0\x96\n")}), "f.txt:1: text 5 has characters outside Windows-1252");
  EXPECT_EQ(errorOf({write("g.txt", "5\t\xFF\xFE\n")}), "g.txt: not UTF-8 text");
}

TEST_F(TextSourceTest, AFileEndsAtItsEndOfFileByte) {
  // After the byte 26 neither the line nor the bytes that are no UTF-8 are read.
  write("a.txt", "412\tJa\r\n\x1a" "413\tNein\r\n\xFF\xFE");
  const auto texts = ReadLanguageTextSources(LanguageTextSourceFiles(dir.path()));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts.at(412), "Ja");
}

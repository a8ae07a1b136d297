/*
 * Tests how catalogue text files are loaded into influence-factor lists, work-method lists and
 * standard-text lists. It covers the column layout, trimming, the line limit, the end-of-file byte
 * 26, code-page conversion, the four-character code mode, the messages for unreadable files, and
 * the stored form of a standard text. Each test writes its files into the fixture's fresh
 * temporary folder and reads them back. Messages are drained in SetUp and TearDown, so a test's
 * own TakeMessages sees only what that test caused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "base/lang/languagetexts.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "masterdata/grundliste.h"
#include "masterdata/stammapp.h"
#include "masterdata/standardliste.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;
using testsupport::hex;

namespace {

struct Katalog : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    TakeMessages();
  }
  void TearDown() override { TakeMessages(); }
  QString File(const char* name) const { return tmp.path() + u'/' + QString::fromLatin1(name); }
  QTemporaryDir tmp;
  // A new application object is built for each test; tests switch its code mode with SetLongCodes.
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// A standard-text line in its columns: code, number, addition, text (51), six codes, kind.
QByteArray StdLine(const char* code, const char* nr, const char* zusatz, const char* text,
                   std::initializer_list<const char*> efg, const char* art) {
  // leftJustified pads but does not cut, so a value longer than its column pushes the later
  // columns right. With full-width values the prefix is 2+1+3+1+2+1+51 = 61 characters.
  QByteArray l = QByteArray(code).leftJustified(2, ' ') + ' ' + QByteArray(nr).leftJustified(3, ' ') + ' ' +
                 QByteArray(zusatz).leftJustified(2, ' ') + ' ' + QByteArray(text).leftJustified(51, ' ');
  int i = 0;
  for (const char* e : efg) {
    l += ' ' + QByteArray(e).leftJustified(2, ' ');
    ++i;
  }
  // Codes that are left out are filled with three spaces each, so the kind always lands after
  // column 80: 61 + 6×3 + 1 = 80, plus the kind makes the 81 checked below.
  for (; i < 6; ++i) l += "   ";
  l += ' ';
  return l + art;
}

}  // namespace

TEST_F(Katalog, InfluenceFactorCatalogueLines) {
  const QByteArray longText(300, 'x');
  // Five lines: one with a code and text, one with a blank code, one with a one-character code and
  // DOS bytes, a bare "3" ending in a lone LF, and one of 303 characters.
  WriteFile(File("efg.kat"), QByteArray("01 Gewicht\r\n"
                                        "   ohne Code\r\n"
                                        " 2 L\x84nge \xFA\xFA\r\n"
                                        "3\n"
                                        "04 ") +
                                 longText + "\r\n");
  tEFGListe list(100, 50);
  bool ok = false;
  list.LoadFromFile(File("efg.kat"), false, ok);
  EXPECT_TRUE(ok);
  // With the flag false the line with a blank code is skipped, which leaves 4 of the 5 lines.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetItem(1)->Code, QStringLiteral("01"));
  EXPECT_EQ(list.GetItem(1)->Text, QStringLiteral("Gewicht"));
  EXPECT_EQ(list.GetItem(2)->Code, QStringLiteral("2"));  // trimmed for influence factors
  EXPECT_EQ(list.GetItem(2)->Text, QStringLiteral("Länge"));
  EXPECT_EQ(list.GetItem(3)->Code, QStringLiteral("3"));
  EXPECT_EQ(list.GetItem(3)->Text, QString());
  // The 255-character line limit, less the 3 characters of "04 ", leaves 252 characters of text.
  EXPECT_EQ(list.GetItem(4)->Text.size(), 252);  // a line holds 255 characters
  // Positions are 1-based, so both 0 and Count()+1 are out of range and give null.
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(5), nullptr);

  // With the flag true the line with a blank code is kept as an entry with an empty code, which
  // moves it to position 2 and makes 5 entries.
  list.LoadFromFile(File("efg.kat"), true, ok);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetItem(2)->Code, QString());
  EXPECT_EQ(list.GetItem(2)->Text, QStringLiteral("ohne Code"));
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(Katalog, EntryAndCodeTexts) {
  WriteFile(File("efg.kat"), "01 Gewicht\r\n02 Weg\r\n");
  tEFGListe list(100, 50);
  bool ok = false;
  list.LoadFromFile(File("efg.kat"), false, ok);
  // The entry text is code, space and text, cut or padded to the width: "01 Gewicht" becomes "01
  // Gewic" at width 8. A position with no entry gives only spaces.
  EXPECT_EQ(list.GetEntryText(1, 3), QStringLiteral("01 "));
  EXPECT_EQ(list.GetEntryText(1, 8), QStringLiteral("01 Gewic"));
  EXPECT_EQ(list.GetEntryText(2, 10), QStringLiteral("02 Weg    "));
  EXPECT_EQ(list.GetEntryText(3, 5), QStringLiteral("     "));
  // The code that is looked up is trimmed, so " 02 " finds "02"; an unknown or blank code gives
  // spaces of the requested width.
  EXPECT_EQ(list.GetCodeText(QStringLiteral(" 02 "), 6), QStringLiteral("02 Weg"));
  EXPECT_EQ(list.GetCodeText(QStringLiteral("99"), 4), QStringLiteral("    "));
  EXPECT_EQ(list.GetCodeText(QStringLiteral("  "), 4), QStringLiteral("    "));
  QString text = QStringLiteral("x");
  // The output string is overwritten even when the code is missing, which is why the preset "x"
  // becomes empty.
  list.GetTextZuCode(QStringLiteral("01"), text);
  EXPECT_EQ(text, QStringLiteral("Gewicht"));
  list.GetTextZuCode(QStringLiteral("07"), text);
  EXPECT_EQ(text, QString());
  // Sorted by text on request.
  list.Sortierung = 2;
  list.Sort();
  EXPECT_EQ(list.GetItem(1)->Code, QStringLiteral("01"));
  list.Sortierung = 1;
  // The same pair compares as 1 under Sortierung 1 and as -1 under Sortierung 0, so compare reads
  // the mode field at each call.
  EXPECT_EQ(list.compare(list.GetItem(2), list.GetItem(1)), 1);
  list.Sortierung = 0;
  EXPECT_EQ(list.compare(list.GetItem(2), list.GetItem(1)), -1);
}

TEST_F(Katalog, MissingFileIsEmptyAndUnreadableFileIsShown) {
  // A file that does not exist is not an error: ok stays true, the list is empty and no message is
  // shown.
  tAVListe av(100, 50);
  bool ok = false;
  av.LoadFromFile(File("standard.kat"), false, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(av.Count(), 0);
  EXPECT_TRUE(TakeMessages().isEmpty());
  // A folder in the file's place cannot be opened as a text file.
  ASSERT_TRUE(QDir().mkpath(File("standard.kat")));
  av.LoadFromFile(File("standard.kat"), false, ok);
  EXPECT_FALSE(ok);
  // Each list kind builds its message from its own language text, then the path, then text 993.
  // The two catalogue lists separate text and path with a carriage return; the standard-text list
  // uses a space.
  EXPECT_EQ(TakeMessages(),
            QStringList{GetLanguageText(992) + QStringLiteral("\r") + File("standard.kat") + GetLanguageText(993)});
  ASSERT_TRUE(QDir().mkpath(File("efg.kat")));
  tEFGListe efg(100, 50);
  efg.LoadFromFile(File("efg.kat"), false, ok);
  EXPECT_EQ(TakeMessages(),
            QStringList{GetLanguageText(994) + QStringLiteral("\r") + File("efg.kat") + GetLanguageText(993)});
  ASSERT_TRUE(QDir().mkpath(File("standard.t03")));
  tStandardliste texts(100, 50);
  texts.LoadFromFile(File("standard.t03"), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TakeMessages(),
            QStringList{GetLanguageText(997) + u' ' + File("standard.t03") + GetLanguageText(993)});
}

TEST_F(Katalog, WorkMethodsInFourCharacterModeKeepTheirCodeBytes) {
  // The mode must be set before loading, because it decides the entry class and whether code bytes
  // are converted.
  app.SetLongCodes(true);
  // Bytes 132 and 133 would be umlauts in the DOS code page; a code's bytes are not converted.
  WriteFile(File("standard.kat"), QByteArray("gp Montage \x84\r\n"
                                             "\x84\x85 Pr\x81" "fen\r\n"
                                             "\xB7\xB7 Trenner\r\n"
                                             "   leer\r\n"));
  tAVListe av(100, 50);
  bool ok = false;
  av.LoadFromFile(File("standard.kat"), false, ok);
  // The line with a blank code is dropped, which leaves 3 entries.
  ASSERT_EQ(av.Count(), 3);
  EXPECT_NE(dynamic_cast<tGrundtextAV4*>(av.GetItem(1)), nullptr);
  EXPECT_EQ(av.GetItem(1)->Text, QStringLiteral("Montage ä"));
  EXPECT_EQ(av.GetItem(2)->Code, QString(KatalogCodeChar(132)) + KatalogCodeChar(133));
  EXPECT_EQ(av.GetItem(2)->Text, QStringLiteral("Prüfen"));
  EXPECT_EQ(av.GetItem(3)->Code, QStringLiteral("\u00B7\u00B7"));
  EXPECT_EQ(av.GetItem(1)->GetCodeAnzeige(), QStringLiteral("0312"));
  EXPECT_EQ(av.GetItem(2)->GetCodeAnzeige(), QStringLiteral("3233"));
  app.SetLongCodes(false);
  // Loading again in the two-character mode replaces the entries with plain ones and converts the
  // same code bytes through the DOS code page.
  av.LoadFromFile(File("standard.kat"), false, ok);
  EXPECT_EQ(dynamic_cast<tGrundtextAV4*>(av.GetItem(1)), nullptr);
  EXPECT_EQ(av.GetItem(2)->Code, QStringLiteral("äà"));  // the DOS code page in the two-character mode
  TakeMessages();
}

TEST_F(Katalog, StandardTextColumns) {
  // The full line has every column filled; the lines after it test a cut kind, a lower-case kind,
  // a short line, untrimmed columns and an empty line.
  const QByteArray full = StdLine("03", "12", "A", "Schrauben eindrehen", {"01", " 2", "03", "04", "05", "06"}, "H");
  ASSERT_EQ(full.size(), 81);
  WriteFile(File("standard.t03"),
            full + "\r\n" + full.left(80) + "\r\n" + StdLine("03", "13", "", "klein", {}, "h") + "\r\n" +
                "03 1\r\n" + StdLine(" 3", " 7 ", "B", "   \xFA" "Gr\x94\xE1" "e \xFA", {"01"}, "XYZ") + "\r\n\r\n");
  tStandardliste list(100, 50);
  bool ok = false;
  list.LoadFromFile(File("standard.t03"), ok);
  EXPECT_TRUE(ok);
  // The empty last line becomes an entry too, with an empty code, so 6 lines give 6 entries.
  ASSERT_EQ(list.Count(), 6);  // no line is skipped
  const tStandardtext* t = list.GetItem(1);
  EXPECT_EQ(t->AVCode, QStringLiteral("03"));
  EXPECT_EQ(t->Nummer, QStringLiteral("12"));
  EXPECT_EQ(t->Zusatz, QStringLiteral("A"));
  EXPECT_EQ(t->Text, QStringLiteral("Schrauben eindrehen"));
  EXPECT_EQ(t->EFG, (std::array<QString, 6>{"01", "2", "03", "04", "05", "06"}));
  EXPECT_EQ(t->Art, u'H');
  // A line cut at 80 characters has no kind column and gets 'P', yet it still keeps its last code.
  EXPECT_EQ(list.GetItem(2)->Art, u'P');  // 80 characters
  EXPECT_EQ(list.GetItem(2)->EFG[5], QStringLiteral("06"));
  EXPECT_EQ(list.GetItem(3)->Art, u'P');  // lower case
  EXPECT_EQ(list.GetItem(4)->Nummer, QStringLiteral("1"));
  EXPECT_EQ(list.GetItem(4)->Text, QString());
  EXPECT_EQ(list.GetItem(4)->Art, u'P');
  EXPECT_EQ(list.GetItem(5)->AVCode, QStringLiteral(" 3"));  // taken unchanged
  // The number is trimmed but the code is not; the kind is the first character of a longer kind
  // column.
  EXPECT_EQ(list.GetItem(5)->Nummer, QStringLiteral("7"));
  EXPECT_EQ(list.GetItem(5)->Text, QStringLiteral("Größe"));
  EXPECT_EQ(list.GetItem(5)->Art, u'X');
  EXPECT_EQ(list.GetItem(6)->AVCode, QString());
  EXPECT_EQ(t->GetNummerText(), QStringLiteral("03 12  A"));
  EXPECT_EQ(t->GetKey(), QStringLiteral("0312A  "));
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(Katalog, TextFilesEndAtTheEndOfFileByte) {
  // Files of the earlier system often end in the byte 26; nothing from there on is read.
  WriteFile(File("efg.kat"), QByteArray("01 Gewicht\r\n\x1a"));
  WriteFile(File("standard.kat"), QByteArray("03 Montage\x1a\r\n04 nach dem Ende\r\n"));
  WriteFile(File("standard.t03"), StdLine("03", "12", "A", "Schrauben", {}, "H") + "\r\n\x1a");
  bool ok = false;
  tEFGListe efg(100, 50);
  efg.LoadFromFile(File("efg.kat"), true, ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(efg.Count(), 1);
  EXPECT_EQ(efg.GetItem(1)->Text, QStringLiteral("Gewicht"));
  tAVListe av(100, 50);
  av.LoadFromFile(File("standard.kat"), false, ok);
  ASSERT_EQ(av.Count(), 1);
  EXPECT_EQ(av.GetItem(1)->Text, QStringLiteral("Montage"));
  tStandardliste texts(100, 50);
  texts.LoadFromFile(File("standard.t03"), ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(texts.Count(), 1);
  EXPECT_EQ(texts.GetItem(1)->Text, QStringLiteral("Schrauben"));
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(Katalog, FindTrimsTheNumberButNotTheAddition) {
  tStandardliste list(100, 10);
  const std::array<QString, 6> none;
  // Two entries share the code and the number; only their additions differ.
  list.Insert(std::unique_ptr<tStreamable>(
      std::make_unique<tStandardtext>("03", "12 ", "B", "b", none, u'P', nullptr)));
  list.Insert(std::unique_ptr<tStreamable>(
      std::make_unique<tStandardtext>("03", "12 ", "A", "a", none, u'P', nullptr)));
  // The number is trimmed on both sides, so " 12" matches the stored "12 ", but the addition must
  // match exactly, so "A " finds nothing.
  EXPECT_EQ(list.Find(QStringLiteral(" 12"), QStringLiteral("A")), list.GetItem(2));
  EXPECT_EQ(list.Find(QStringLiteral("12"), QStringLiteral("A ")), nullptr);
  EXPECT_EQ(list.Find(QStringLiteral("13"), QStringLiteral("A")), nullptr);
}

TEST_F(Katalog, NumberTextInFourCharacterMode) {
  app.SetLongCodes(true);
  const std::array<QString, 6> none;
  const tStandardtext t(QString(KatalogCodeChar(103)) + KatalogCodeChar(112), "7", "", "x", none, u'P', nullptr);
  EXPECT_EQ(t.GetNummerText(), QStringLiteral("03127  "));
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(Katalog, StandardTextStoredForm) {
  // Blank code slots are stored as empty strings and read back unchanged by the round trip below.
  const tStandardtext t("03", "12", "A", "Ab", {"01", "", "", "", "", "9"}, u'H', nullptr);
  tTVMemoryStream s;
  t.Store(s);
  EXPECT_EQ(hex(s.Data()), QStringLiteral("02 30 33 02 31 32 00 01 41 00 02 41 62 02 30 31 00 00 00 00 00 00 "
                                          "00 00 00 00 00 00 01 39 00 48"));
  s.SetPosition(0);
  tStandardtext back(kLoading);
  back.Load(s);
  // A status of 0 shows that Load read exactly the fields Store wrote.
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(back.AVCode, t.AVCode);
  EXPECT_EQ(back.Nummer, t.Nummer);
  EXPECT_EQ(back.Zusatz, t.Zusatz);
  EXPECT_EQ(back.Text, t.Text);
  EXPECT_EQ(back.EFG, t.EFG);
  EXPECT_EQ(back.Art, t.Art);
}

TEST_F(Katalog, LinesOfAnyLengthAndBytesParse) {
  // Every byte value but the end-of-file byte 26, empty lines, lone carriage returns and
  // lines far beyond 255 characters.
  QByteArray data;
  // Line n has n bytes from a fixed formula; LF and 26 are replaced so that each generated line
  // stays one line and nothing cuts the file short. The bytes can still include a lone CR, and
  // every third line ends in CRLF.
  for (int n = 0; n < 300; ++n) {
    QByteArray line;
    for (int i = 0; i < n; ++i) line += static_cast<char>((n * 7 + i * 13) & 0xFF);
    line.replace('\n', 'x');
    line.replace('\x1a', 'y');
    data += line + (n % 3 == 0 ? "\r\n" : "\n");
  }
  WriteFile(File("bad.kat"), data);
  for (bool longCodes : {false, true}) {
    app.SetLongCodes(longCodes);
    // Set on each pass so that the packed-looking codes never stop the load with a question.
    app.CodeModusNichtFragen = true;  // packed-looking codes ask nothing here
    bool ok = false;
    tEFGListe efg(100, 50);
    // With the flag true every line counts, the empty first one included, so all 300 lines become
    // entries.
    efg.LoadFromFile(File("bad.kat"), true, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(efg.Count(), 300);
    for (int i = 1; i <= efg.Count(); ++i) {
      EXPECT_LE(efg.GetItem(i)->Code.size(), 2);
      EXPECT_LE(efg.GetItem(i)->Text.size(), 252);
      efg.GetEntryText(i, 40);
    }
    tAVListe av(100, 50);
    av.LoadFromFile(File("bad.kat"), false, ok);
    for (int i = 1; i <= av.Count(); ++i) av.GetItem(i)->GetCodeAnzeige();
    tStandardliste texts(100, 50);
    texts.LoadFromFile(File("bad.kat"), ok);
    ASSERT_EQ(texts.Count(), 300);
    for (int i = 1; i <= texts.Count(); ++i) {
      const tStandardtext* t = texts.GetItem(i);
      EXPECT_LE(t->Text.size(), 51);
      // Whatever bytes are in the kind column, the kind is one of these four letters.
      EXPECT_TRUE(QStringLiteral("AHPX").contains(t->Art));
      t->GetNummerText();
    }
  }
  TakeMessages();
}

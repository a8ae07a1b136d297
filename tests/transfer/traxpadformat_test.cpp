// Device lines of the TRAXPAD as the running display and the protocol printout show them.
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "transfer/traxpadformat.h"

namespace {

// Pairs a raw device line with the text the display should show; the name labels any failure
// through SCOPED_TRACE.
struct Case {
  const char* name;
  QByteArray line;
  QString shown;
};

TEST(TraxpadFormat, KeepsPrintableTextAndDropsPrinterCommands) {
  // ESC before W, !, ", -, G or H drops itself and that command letter but keeps the parameter.
  // Before any other character, ESC drops only itself. 0xCD becomes '=' and 0xDF becomes the
  // bullet U+2022.
  const Case cases[] = {
      {"exclamation mark dropped", QByteArray("AB!CD"), QStringLiteral("ABCD")},
      {"ESC W takes its command, the parameter stays", QByteArray("\x1BW1X"), QStringLiteral("1X")},
      {"ESC ! ESC \" ESC - ESC G ESC H", QByteArray("\x1B!0a\x1B\"b\x1B-c\x1BGd\x1BHe"),
       QStringLiteral("0abcde")},
      {"ESC before another character drops only itself", QByteArray("\x1BZ"), QStringLiteral("Z")},
      {"ESC at the end", QByteArray("A\x1B"), QStringLiteral("A")},
      {"double line 0xCD", QByteArray("\xCD\xCD"), QStringLiteral("==")},
      {"bullet 0xDF", QByteArray("\xDF" "A"), QString(QChar(0x2022)) + QLatin1Char('A')},
      {"kept ranges", QByteArray(" %()*+,-./0123456789:;<=>"), QStringLiteral(" %()*+,-./0123456789:;<=>")},
      {"letters", QByteArray("AZaz"), QStringLiteral("AZaz")},
      {"dropped neighbours of the ranges", QByteArray("!\"#$&'?@[\\]^_`{|}~"), QString()},
      {"controls and high bytes", QByteArray("\x01\x02\x0D\x11\x13\x7F\x80\xE4\xFF", 9), QString()},
      {"empty", QByteArray(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With nullptr for the print list, only the display text is checked.
    EXPECT_EQ(FormatTraxpadLine(c.line, nullptr), c.shown);
  }
}

TEST(TraxpadFormat, PrintLinesGetABlankLineForEachLineFeedAndTheTextWithABlank) {
  QStringList print;
  // For "\nAB\nC", each of the two line feeds adds a " " entry, and the joined text "ABC" comes
  // last with one blank appended.
  EXPECT_EQ(FormatTraxpadLine(QByteArray("\nAB\nC"), &print), QStringLiteral("ABC"));
  EXPECT_EQ(print, (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("ABC ")}));
  print.clear();
  // An empty line still adds one blank entry to the print list.
  FormatTraxpadLine(QByteArray(), &print);
  EXPECT_EQ(print, QStringList{QStringLiteral(" ")});
}

}  // namespace

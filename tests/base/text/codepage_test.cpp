#include <gtest/gtest.h>

#include "base/text/codepage.h"
#include "platform/inifile.h"

namespace {
struct CodePageGuard {
  ~CodePageGuard() { SetOemCodePage(0); }
};
}  // namespace

TEST(CodePage, Variant0Rows) {
  CodePageGuard g;
  SetOemCodePage(0);
  struct Row { int ansi; int oem; int back; };
  const Row rows[] = {
      {228, 132, 228},  // a with diaeresis
      {128, 251, 128},  // euro sign
      {150, 45, 45},    // en dash, approximated, stays a hyphen
      {223, 225, 223},  // sharp s
      {214, 153, 214},  // O with diaeresis
      {192, 65, 65},    // A with grave
      {216, 237, 216},  // O with stroke, via the approximation of 237
      {149, 249, 149},  // bullet
      {179, 254, 179},  // superscript three
      {166, 124, 124},  // broken bar
      {183, 250, 183},  // middle dot, present in both code pages
      {129, 32, 32},    // undefined in Windows-1252
  };
  for (const Row& r : rows) {
    EXPECT_EQ(AnsiToOemByte(static_cast<uint8_t>(r.ansi)), r.oem) << r.ansi;
    EXPECT_EQ(OemToAnsiByte(AnsiToOemByte(static_cast<uint8_t>(r.ansi))), r.back) << r.ansi;
  }
  // Box drawing and blocks on the way from DOS.
  EXPECT_EQ(OemToAnsiByte(179), '|');
  EXPECT_EQ(OemToAnsiByte(205), '-');
  EXPECT_EQ(OemToAnsiByte(218), '+');
  EXPECT_EQ(OemToAnsiByte(219), ' ');
  EXPECT_EQ(OemToAnsiByte(235), 240);
  EXPECT_EQ(OemToAnsiByte(169), ' ');
  EXPECT_EQ(OemToAnsiByte(158), ' ');
}

TEST(CodePage, Variant2CedillaAndApproximations) {
  CodePageGuard g;
  SetOemCodePage(2);
  EXPECT_EQ(AnsiToOemByte(231), 135);
  EXPECT_EQ(OemToAnsiByte(135), 231);
  EXPECT_EQ(AnsiToOemByte(195), 142);  // A with tilde exists in code page 860
  EXPECT_EQ(AnsiToOemByte(228), 97);   // a with diaeresis does not
  EXPECT_EQ(AnsiToOemByte(131), 159);
  EXPECT_EQ(AnsiToOemByte(198), 32);
  EXPECT_EQ(OemCodePageVariant(), 2);
}

TEST(CodePage, Variant3Cyrillic) {
  CodePageGuard g;
  SetOemCodePage(3);
  const QString text = QStringLiteral("ЙйЦГЗБАо");
  const QByteArray oem = UnicodeToOem(text);
  ASSERT_EQ(oem.size(), 8);
  EXPECT_EQ(uint8_t(oem[0]), 128);
  EXPECT_EQ(uint8_t(oem[1]), 130);
  EXPECT_EQ(uint8_t(oem[2]), 131);
  EXPECT_EQ(uint8_t(oem[3]), 137);
  EXPECT_EQ(uint8_t(oem[4]), 144);
  EXPECT_EQ(uint8_t(oem[5]), 239);
  EXPECT_EQ(oem[6], 'A');
  EXPECT_EQ(oem[7], 'o');
  // Letters with their own code come back; look-alikes come back as Latin letters.
  EXPECT_EQ(OemToUnicode(oem), QStringLiteral("ЙйЦГЗБAo"));
  // Every letter of the own set has its own code outside the box-drawing range.
  for (char16_t c = u'А'; c <= u'я'; ++c) {
    const uint8_t b = static_cast<uint8_t>(UnicodeToOem(QString(QChar(c)))[0]);
    EXPECT_FALSE(b >= 176 && b <= 223) << int(c);
  }
}

TEST(CodePage, Below128UnchangedAndOtherDirections) {
  QByteArray all;
  for (int i = 0; i < 128; ++i) all.append(char(i));
  for (int variant : {0, 2, 3}) {
    SetOemCodePage(variant);
    EXPECT_EQ(ConvertOemAnsiCopy(all, 0), all);
    EXPECT_EQ(ConvertOemAnsiCopy(all, 1), all);
  }
  SetOemCodePage(0);
  QByteArray s("\xe4\x80", 2);
  ConvertOemAnsi(s, 2);
  EXPECT_EQ(s, QByteArray("\xe4\x80", 2));
  EXPECT_EQ(AnsiToOemCopy(QByteArray("\xe4", 1)), QByteArray("\x84", 1));
  EXPECT_EQ(OemToAnsiCopy(QByteArray("\x84", 1)), QByteArray("\xe4", 1));
}

TEST(CodePage, Windows1252RoundTrip) {
  SetOemCodePage(0);
  const QString text = QStringLiteral("Größe € – „Zitat“ ç");
  EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(text)), text);
  EXPECT_EQ(UnicodeToAnsi(QStringLiteral("ä€")), QByteArray("\xe4\x80"));
  // A character the code page lacks becomes a question mark.
  EXPECT_EQ(UnicodeToAnsi(QStringLiteral("Ж")), QByteArray("?"));
  // Every byte survives bytes -> text -> bytes.
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(char(i));
  EXPECT_EQ(UnicodeToLatin1252(Latin1252ToUnicode(all)), all);
  // The settings files use the same mapping, byte for byte and character for character.
  EXPECT_EQ(platform::DecodeWindows1252(all), Latin1252ToUnicode(all));
  const QString chars = Latin1252ToUnicode(all) + QStringLiteral("ŁЖ\u2028");
  EXPECT_EQ(platform::EncodeWindows1252(chars), UnicodeToLatin1252(chars));
}

TEST(CodePage, UpperCaseGerman) {
  EXPECT_EQ(UpperCaseGerman(QStringLiteral("äöü abc xyz ß é")), QStringLiteral("ÄÖÜ ABC XYZ ß é"));
  EXPECT_EQ(UpCaseGerman(u'ü'), QChar(u'Ü'));
  EXPECT_EQ(UpCaseGerman(u'1'), QChar(u'1'));
}

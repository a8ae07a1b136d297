/*
 * These tests check the stand-alone form routines: page-format lookup and names, orientation and
 * paper size of form pages, system-field names, the length-prefixed attribute-set encoding, and
 * raw short strings. Each routine is called directly, with tTVMemoryStream holding the stored
 * bytes. Values outside the known ranges must raise an EDevException with an exact German message.
 */
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/formroutines.h"

using testsupport::fromHex;
using testsupport::hex;

TEST(PageFormats, LookupAndNames) {
  struct Case {
    int w, h, format;
    const char* name;
  };
  // Only exact millimetre sizes match: 211 x 297 is one millimetre off A4 and gives 0. Format 0 is
  // named "(unbekannt)".
  const Case cases[] = {
      {148, 210, 1, "A5 (Hochformat)"}, {210, 148, 2, "A5 (Querformat)"},
      {210, 297, 3, "A4 (Hochformat)"}, {297, 210, 4, "A4 (Querformat)"},
      {297, 420, 5, "A3 (Hochformat)"}, {420, 297, 6, "A3 (Querformat)"},
      {211, 297, 0, "(unbekannt)"},     {0, 0, 0, "(unbekannt)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPageFormat(c.w, c.h), c.format) << c.w << " x " << c.h;
    QString name;
    GetPageFormatStr(c.format, name);
    EXPECT_EQ(name, QString::fromLatin1(c.name));
  }
  // Numbers outside 0..6 raise instead of naming a format.
  for (int bad : {-1, 7}) {
    QString name = QStringLiteral("alt");
    try {
      GetPageFormatStr(bad, name);
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekanntes Seitenformat %1.").arg(bad));
    }
  }
}

TEST(PageFormats, OrientationAndPaperSizeOfAFormPage) {
  struct Case {
    uint16_t w, h;
    int orientation, paper;
  };
  const Case cases[] = {
      {2100, 2970, 1, 2}, {2979, 2109, 2, 2},  // tenths of a millimetre cut to millimetres
      {1480, 2100, 1, 3}, {2100, 1480, 2, 3}, {2970, 4200, 1, 1}, {4200, 2970, 2, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFormularOrientation(c.w, c.h), c.orientation) << c.w << " x " << c.h;
    EXPECT_EQ(GetFormularPaperSize(c.w, c.h), c.paper) << c.w << " x " << c.h;
  }
  // 2150 x 2790 cuts to 215 x 279 mm, which matches no A-format, so both routines raise.
  for (auto fn : {+[](uint16_t w, uint16_t h) { return GetFormularOrientation(w, h); },
                  +[](uint16_t w, uint16_t h) { return GetFormularPaperSize(w, h); }}) {
    try {
      fn(2150, 2790);
      FAIL();
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Ungültiges Seitenformat (0)."));
    }
  }
}

TEST(SystemFields, NamesByTheLowSevenBits) {
  const char* names[] = {"Datum (kurz)", "Datum (lang)", "Uhrzeit (kurz)", "Uhrzeit (lang)",
                         "Seite", "Seitenanzahl", "Dateiname", "Kundenname", "Überschrift",
                         "Titel", "Info", "Zeilennummer", "Anwender", "Eingabeaufforderung",
                         "Summe"};
  // Indexes 0 to 14 name the fields, and adding 128 gives the same name, so the high bit is
  // ignored.
  for (int k = 0; k < 15; ++k) {
    QString text;
    GetSystemFieldName(static_cast<uint8_t>(k), text);
    EXPECT_EQ(text, QString::fromUtf8(names[k]));
    GetSystemFieldName(static_cast<uint8_t>(k + 128), text);
    EXPECT_EQ(text, QString::fromUtf8(names[k]));
  }
  // 15 and 143 lie just past the last name once the high bit is dropped, and 127 and 255 are the
  // largest values.
  for (int bad : {15, 127, 128 + 15, 255}) {
    QString text;
    try {
      GetSystemFieldName(static_cast<uint8_t>(bad), text);
      FAIL() << bad;
    } catch (const EDevException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unbekanntes Systemfeld."));
    }
  }
}

TEST(AttributeSets, StoredLengths) {
  // Whatever length was stored, the first 8 bytes are kept and the rest is zero.
  struct Case {
    const char* stored;
    const char* set;
    int rest;  // a marker byte that must still follow in the stream
  };
  const Case cases[] = {
      {"00", "00 00 00 00 00 00 00 00", 0xAA},
      {"03 01 02 03", "01 02 03 00 00 00 00 00", 0xAA},
      {"08 01 02 03 04 05 06 07 80", "01 02 03 04 05 06 07 80", 0xAA},
      {"0A 01 02 03 04 05 06 07 08 09 0A", "01 02 03 04 05 06 07 08", 0xAA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    tTVMemoryStream s;
    s.SetData(fromHex(c.stored) + QByteArray(1, char(0xAA)));
    // The set starts with bits 5 and 63, so each expected result also shows that reading replaces
    // the old contents, not adds to them.
    tAttributeSet set = MakeAttributeSet({5, 63});
    // With "0A", ten bytes are stored: the first eight are kept and 09 0A are skipped, so the
    // marker 0xAA is still the next byte.
    ReadAttributeSet(s, set);
    EXPECT_EQ(hex(QByteArray(reinterpret_cast<const char*>(set.Bytes), 8)),
              QString::fromLatin1(c.set));
    EXPECT_EQ(s.ReadU8(), c.rest);
    EXPECT_EQ(s.Status, 0);
  }
  const tAttributeSet set = MakeAttributeSet({0, 3, 20, 63});
  EXPECT_TRUE(set.Contains(20));
  EXPECT_FALSE(set.Contains(21));
  EXPECT_FALSE(set.Contains(64));
  tTVMemoryStream out;
  WriteAttributeSet(out, set);
  // Bits 0 and 3 give byte 0 = 0x09, bit 20 gives byte 2 = 0x10 and bit 63 gives byte 7 = 0x80,
  // preceded by the length 08.
  EXPECT_EQ(hex(out.Data()), QStringLiteral("08 09 00 10 00 00 00 00 80"));
  out.SetPosition(0);
  tAttributeSet back;
  ReadAttributeSet(out, back);
  EXPECT_EQ(back, set);

  // True as soon as one number is in the set. Numbers of 64 and above are never in it, and an
  // empty list gives false.
  EXPECT_TRUE(SetContainsAny({1, 2, 3}, set));
  EXPECT_FALSE(SetContainsAny({1, 2, 64, 200}, set));
  EXPECT_FALSE(SetContainsAny({}, set));
}

TEST(RawShortStrings, NoCodePageConversion) {
  tTVMemoryStream s;
  WriteRawPStr(QStringLiteral("Größe"), s);
  WriteRawPStr(QString(), s);
  // 300 characters are stored as the length byte 255 followed by 255 characters, and they read
  // back as 255.
  WriteRawPStr(QString(300, u'x'), s);
  const QByteArray data = s.Data();
  // Windows-1252 bytes as they are (ö = F6, ß = DF), where a short string would hold DOS bytes.
  EXPECT_EQ(hex(data.left(7)), QStringLiteral("05 47 72 F6 DF 65 00"));
  EXPECT_EQ(static_cast<uint8_t>(data[7]), 255);
  s.SetPosition(0);
  EXPECT_EQ(ReadRawPStr(s), QStringLiteral("Größe"));
  EXPECT_EQ(ReadRawPStr(s), QString());
  EXPECT_EQ(ReadRawPStr(s), QString(255, u'x'));
  EXPECT_EQ(s.Status, 0);
}

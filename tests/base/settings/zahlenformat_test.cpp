/*
 * Tests the number-format collection, the settings integer parser and the font collection, all fed
 * with name=value lines as they come from a settings file. A fresh format collection holds two
 * entries. Loading updates an entry whose name matches without regard to case and appends new
 * names. It skips lines whose value does not parse or that have no '='. The font collection turns
 * each key prefix before the underscore into one named font.
 */
#include "base/settings/zahlenformat.h"

#include <gtest/gtest.h>

#include "base/settings/fontsettings.h"
#include "base/settings/inifont.h"
#include "common/testsupport.h"

namespace {
// Flattens the collection into Name=Value strings in index order, so a whole state can be compared
// with a single EXPECT_EQ.
QStringList formats(const tZahlenFormatCollection& c) {
  QStringList out;
  for (int i = 0; i < c.Count(); ++i) out << QStringLiteral("%1=%2").arg(c.GetFormat(i)->Name).arg(c.GetFormat(i)->Value);
  return out;
}
}  // namespace

TEST(ZahlenFormat, DefaultsSearchAndLoading) {
  tZahlenFormatCollection c;
  EXPECT_EQ(formats(c), QStringList({"Globale_Anzahl_Stellen=12", "Globale_Anzahl_Nk=3"}));
  EXPECT_EQ(c.Limit(), 10);
  EXPECT_EQ(c.Delta(), 5);
  // Starts at 7 so the test can see Search overwrite the index: with the found position on a hit,
  // and with -1 on a miss.
  int index = 7;
  EXPECT_TRUE(c.Search("GLOBALE_anzahl_NK", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(c.Search("Breite", index));
  EXPECT_EQ(index, -1);

  // The lowercase name updates the existing entry but keeps its stored spelling. Breite and Hex
  // ($10 read as hex, 16) are appended. A non-numeric value, a line without '=' and a bad value
  // for an existing key leave the collection unchanged.
  const QStringList lines = {"globale_anzahl_nk=4", "Breite=8",     "Kaputt=zwölf",
                             "Hex=$10",             "Ohne",         "Globale_Anzahl_Stellen=x"};
  c.LoadFromList(&lines);
  EXPECT_EQ(formats(c), QStringList({"Globale_Anzahl_Stellen=12", "Globale_Anzahl_Nk=4", "Breite=8", "Hex=16"}));
  // A null list is accepted and changes nothing.
  c.LoadFromList(nullptr);
  EXPECT_EQ(c.Count(), 4);
}

TEST(ZahlenFormat, IntegerConversionOfSettingsValues) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"12", true, 12},  {" -7 ", true, -7}, {"$FF", true, 255}, {"0x10", true, 16},
               {"", false, 0},    {"1.5", false, 0},  {"12a", false, 0}, {"99999999999", false, 0},
               {"--1", false, 0}};
  // Surrounding blanks are accepted and both $ and 0x mean hex. Text outside the 32-bit range, a
  // decimal point, a doubled sign or any trailing character fails. The value is checked only on
  // success, because the test relies on nothing a failure leaves in v.
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(IniStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(IniFonts, BlocksOfKeysBecomeNamedFonts) {
  tFontCollection c;
  EXPECT_EQ(c.Count(), 0);
  // Keys are grouped by their prefix before the underscore, and each prefix becomes one font in
  // the order it first appears.
  const QStringList lines = {"Liste_Name=Arial",       "Liste_Height=-13", "Liste_Bold=1",
                             "Liste_Italic=0",         "Titel_Name=Times New Roman",
                             "Titel_Height=-16"};
  c.LoadFromList(&lines);
  ASSERT_EQ(c.Count(), 2);
  const tIniFont* liste = c.GetFont(0);
  EXPECT_EQ(liste->Name, "Liste");
  EXPECT_EQ(liste->Font.family(), "Arial");
  EXPECT_EQ(FontHeight(liste->Font), -13);
  EXPECT_EQ(FontStyles(liste->Font), fsBold);
  const tIniFont* titel = c.GetFont(1);
  EXPECT_EQ(titel->Name, "Titel");
  EXPECT_EQ(titel->Font.family(), "Times New Roman");
  EXPECT_EQ(FontHeight(titel->Font), -16);
  EXPECT_EQ(FontStyles(titel->Font), 0);

  // A second load updates by name (ignoring case); a bad number is ignored, not fatal.
  const QStringList more = {"LISTE_Height=abc", "liste_Underline=256", "liste_Strikeout=257"};
  c.LoadFromList(&more);
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(FontStyles(c.GetFont(0)->Font), fsStrikeOut);  // low byte of 256 is 0
  // The bad height line is skipped: the block's font keeps the working font's default height.
  EXPECT_EQ(FontHeight(c.GetFont(0)->Font), FontHeight(QFont()));
  c.LoadFromList(nullptr);
  const QStringList none;
  c.LoadFromList(&none);
  EXPECT_EQ(c.Count(), 2);
}

TEST(IniFonts, NewEntriesAndAssignment) {
  tIniFont f("X");
  EXPECT_EQ(f.Font.family(), "Courier New");
  EXPECT_EQ(f.Font.pointSize(), 10);
  tFontCollection c;
  QFont bold("Arial");
  bold.setPointSize(12);
  bold.setBold(true);
  c.SetFont("Kopf", &bold);
  c.SetFont("KOPF", nullptr);  // found, nothing assigned
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.GetFont(0)->Font.family(), "Arial");
  EXPECT_EQ(c.GetFont(0)->Font.pointSize(), 12);
  EXPECT_TRUE(c.GetFont(0)->Font.bold());
  // A null target must be tolerated; reaching the end without a crash is the whole check.
  tFontCollection::AssignFont(nullptr, &bold);
}

// Data-entry sheet data: the field values the layouts read through field paths.
#include <gtest/gtest.h>

#include "base/fields/classinfo.h"
#include "base/stream/exceptions.h"
#include "dataengine/formroutines.h"
#include "dataengine/formvalueconvert.h"
#include "erfbgtestsupport.h"

using namespace erfbgtest;

namespace {

// Each test gets a fresh fixture with the class dictionary and a tTestSheet. It fills the sheet's
// entries, macros or file name, then reads them back through field paths.
struct SheetData : ::testing::Test {
  SheetFixture fixture;
  tTestSheet sheet;

  // The element value a path to an entry field reads from the sheet.
  std::unique_ptr<tDataValue> Read(tFieldPath* path) {
    // Creates the value type the path ends in. The transfer runs only if that value was created,
    // and false asks the sheet to read into it.
    std::unique_ptr<tDataValue> value(CreateFieldPathDataValue(path, 0));
    EXPECT_NE(value, nullptr);
    if (value) sheet.TransferFieldData(path, value.get(), false, 0);
    return value;
  }
  tDataValue* Element(tDataValue* value) {
    // Paths through a list yield a tListDataValue whose element holds the field; any other value
    // is its own element.
    auto* list = dynamic_cast<tListDataValue*>(value);
    return list ? list->ElementValue.get() : value;
  }
  QString EntryText(int32_t index, uint16_t nr) {
    // Entries are addressed from 1: index 1 reads the first entry, and index 0 reads nothing.
    auto path = EntryPath(index, nr);
    auto value = Read(path.get());
    return Element(value.get())->GetText();
  }
};

TEST_F(SheetData, EfgCodesJoinWithBars) {
  // The all-codes field joins only the non-empty codes with " | ": codes at positions 1 and 4 give
  // "b | e", an entry without codes gives an empty string, and a single code gets no bar.
  Entry e;
  e.EFG[1] = QStringLiteral("b");
  e.EFG[4] = QStringLiteral("e");
  Entry none;
  Entry one;
  one.EFG[5] = QStringLiteral("f");
  sheet.Entries = {e, none, one};
  EXPECT_EQ(EntryText(1, erfbgfield::EFGAlle), QStringLiteral("b | e"));
  EXPECT_EQ(EntryText(2, erfbgfield::EFGAlle), QString());
  EXPECT_EQ(EntryText(3, erfbgfield::EFGAlle), QStringLiteral("f"));
  // "EFG 1" is the first code, "EFG 6" the sixth.
  sheet.Entries[0].EFG[0] = QStringLiteral("a");
  sheet.Entries[0].EFG[5] = QStringLiteral("z");
  EXPECT_EQ(EntryText(1, erfbgfield::EFG1), QStringLiteral("a"));
  EXPECT_EQ(EntryText(1, erfbgfield::EFG6), QStringLiteral("z"));
}

TEST_F(SheetData, NrAddsTheEntryOffsetAndZeroShowsNothing) {
  sheet.EntryOffset = 20;
  // Nr is the entry index plus EntryOffset: entry 3 with offset 20 reads 23, as an Int32.
  auto path = EntryPath(3, erfbgfield::Nr);
  auto value = Read(path.get());
  tDataValue* nr = Element(value.get());
  ASSERT_EQ(nr->DataType, dtInt32);
  EXPECT_EQ(nr->Get<int32_t>(), 23);

  // "Nr" shows no zero: a value of 0 is written as nothing.
  tClassInfo* ci = fixture.dictionary.FindClassInfo(kErfbgItemExClassID);
  ASSERT_NE(ci, nullptr);
  tBasicClassField* f = ci->FindFieldByID(MakeFieldID(kErfbgItemExClassID, erfbgfield::Nr));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsShowZero());
  tDataValue zero(dtInt32);
  zero.Set<int32_t>(0);
  tDataValueConvertOptions options;
  // The option is taken from the dictionary field, so the empty result below depends on that
  // field's flag.
  options.ShowZero = f->IsShowZero();
  QString text;
  GetDataValueAsStr(&zero, options, text);
  EXPECT_EQ(text, QString());
}

TEST_F(SheetData, ScalarFieldsOfEntriesMacrosAndTheSheet) {
  Entry e;
  e.Code = QStringLiteral("A1");
  // Text is read unchanged, including the CR LF inside it.
  e.Text = QStringLiteral("Rüsten\r\nzweite Zeile");
  e.Bemerkung = QStringLiteral("Notiz");
  e.Zeitart = 3;
  sheet.Entries = {e};
  sheet.Macros = {QStringLiteral("M")};
  sheet.FileName = QStringLiteral("C:\\Daten\\Studie.nvo");
  EXPECT_EQ(EntryText(1, erfbgfield::Code), QStringLiteral("A1"));
  EXPECT_EQ(EntryText(1, erfbgfield::Text), QStringLiteral("Rüsten\r\nzweite Zeile"));
  EXPECT_EQ(EntryText(1, erfbgfield::Bemerkung), QStringLiteral("Notiz"));
  // The time kind keeps its own data type, dtZeitart, rather than being turned into text.
  auto zeitart = EntryPath(1, erfbgfield::Zeitart);
  auto kind = Read(zeitart.get());
  ASSERT_EQ(Element(kind.get())->DataType, dtZeitart);
  EXPECT_EQ(Element(kind.get())->Get<uint8_t>(), 3);

  // Path to field KuerzelTaste of the first element of the Makros list, read through the macro
  // item class.
  auto macro = ListPath(erfbgfield::Makros, 1, kErfbgMakroItemClassID, erfbgfield::KuerzelTaste);
  auto m = Read(macro.get());
  EXPECT_EQ(Element(m.get())->GetText(), QStringLiteral("TM"));

  // The full name comes back as stored, while the name without path keeps only the part after the
  // last folder separator.
  for (auto [nr, expected] : {std::pair{erfbgfield::Dateiname, "C:\\Daten\\Studie.nvo"},
                              std::pair{erfbgfield::DateinameOhnePfad, "Studie.nvo"}}) {
    auto path = fieldtest::Path(kErfassbogenClassID, {MakeFieldID(kErfassbogenClassID, nr)});
    auto value = Read(path.get());
    EXPECT_EQ(value->GetText(), QString::fromLatin1(expected));
  }
  // The name without its path, through the field as a printout reads it; "/" separates
  // folders here (a backslash in one of this system's names belongs to the name), backslash
  // and drive colon in names from Windows; any other colon belongs to the name.
  auto shortName = fieldtest::Path(kErfassbogenClassID, {MakeFieldID(kErfassbogenClassID, erfbgfield::DateinameOhnePfad)});
  // In "C:\\x/y\\STUDIE.NVO" the last backslash still ends the folders. In "/a\\b/c\\d.NVO" only
  // "/" separates, giving "c\\d.NVO". "A:STUDIE.NVO" drops its drive colon while "10:30.NVO" keeps
  // its colon. A failing name is printed.
  for (auto [name, expected] : {std::pair{"/a/b/STUDIE.NVO", "STUDIE.NVO"}, {"A:STUDIE.NVO", "STUDIE.NVO"},
                                {"STUDIE.NVO", "STUDIE.NVO"}, {"C:\\x/y\\STUDIE.NVO", "STUDIE.NVO"},
                                {"/a/b:c/STUDIE.NVO", "STUDIE.NVO"}, {"/home/anna/Studie 10:30.NVO", "Studie 10:30.NVO"},
                                {"10:30.NVO", "10:30.NVO"}, {"C:\\Daten\\a:b.NVO", "a:b.NVO"},
                                {"/home/anna/Mess\\ung.NVO", "Mess\\ung.NVO"}, {"Studien/Mess\\ung.NVO", "Mess\\ung.NVO"}, {"/a\\b/c\\d.NVO", "c\\d.NVO"},
                                {"\\\\server\\Daten\\S.NVO", "S.NVO"}}) {
    sheet.FileName = QString::fromLatin1(name);
    EXPECT_EQ(Read(shortName.get())->GetText(), QString::fromLatin1(expected)) << name;
  }
}

TEST_F(SheetData, ListIndexZeroLeavesNoValue) {
  // Index 0 names no entry, so the value stays empty but is still the sheet's list value type.
  sheet.Entries = {Entry{QStringLiteral("A1"), {}, {}, 0, {}}};
  auto path = EntryPath(0, erfbgfield::Code);
  auto value = Read(path.get());
  EXPECT_FALSE(value->HasValue());
  ASSERT_NE(dynamic_cast<tErfbgListDataValue*>(value.get()), nullptr);

  // A path to the list field itself runs through no list element: no value either.
  auto whole = fieldtest::Path(kErfassbogenClassID,
                               {MakeFieldID(kErfassbogenClassID, erfbgfield::Eintraege)});
  tErfbgListDataValue list;
  list.GetSubValue(dtPChar);
  sheet.TransferFieldData(whole.get(), &list, false, 0);
  EXPECT_FALSE(list.HasValue());
}

TEST_F(SheetData, WritingIsRefusedAndUnknownFieldsGoToTheUserClass) {
  sheet.Entries = {Entry{QStringLiteral("A1"), {}, {}, 0, {}}};
  tDataValue text(dtPChar);
  text.Set<QString>(QStringLiteral("neu"));
  auto path = fieldtest::Path(kErfassbogenClassID,
                              {MakeFieldID(kErfassbogenClassID, erfbgfield::Dateiname)});
  // Passing true asks to write; the sheet refuses with false, and the value keeps its text.
  EXPECT_FALSE(sheet.TransferFieldData(path.get(), &text, true, 0));
  EXPECT_EQ(text.GetText(), QStringLiteral("neu"));

  // Field 13 of an entry is no sheet field: the inherited transfer answers (nothing here).
  auto unknown = EntryPath(1, 13);
  tDataValue v(dtPChar);
  EXPECT_FALSE(sheet.EntryPrototype()->TransferFieldData(unknown.get(), &v, false, 1));
  EXPECT_FALSE(v.HasValue());
  // Field number 0 is unknown as well and also leaves v empty.
  auto zero = EntryPath(1, 0);
  EXPECT_FALSE(sheet.EntryPrototype()->TransferFieldData(zero.get(), &v, false, 1));
  EXPECT_FALSE(v.HasValue());
}

TEST_F(SheetData, TheBaseClassAnswersEmpty) {
  tErfassbogen base;
  // Indexes 0, 1 and 7 all answer empty strings or 0 on a base sheet, whose entry count is 0.
  for (int32_t i : {0, 1, 7}) {
    EXPECT_EQ(base.GetCode(i), QString());
    EXPECT_EQ(base.GetText(i), QString());
    EXPECT_EQ(base.GetBemerkung(i), QString());
    EXPECT_EQ(base.GetZeitart(0, i), 0);
    EXPECT_EQ(base.GetEFGAlle(i), QString());
    EXPECT_EQ(base.GetMakroKuerzel(true, i), QString());
    EXPECT_EQ(base.GetMakroBeschreibung(false, i), QString());
  }
  EXPECT_EQ(base.GetAnzahlEintraege(), 0);
  EXPECT_EQ(base.GetDateinameOhnePfad(), QString());
  // The captions are fixed per class, and a new sheet starts with EntryOffset 0.
  EXPECT_EQ(base.GetClassCaption(), QStringLiteral("Erfaßbogen"));
  EXPECT_EQ(base.EntryPrototype()->GetClassCaption(), QStringLiteral("Erfaßbogeneintrag"));
  EXPECT_EQ(base.MacroPrototype()->GetClassCaption(), QStringLiteral("Makroeintrag"));
  EXPECT_EQ(base.EntryOffset, 0);
}

TEST_F(SheetData, MessagesAndClassInformation) {
  try {
    // A null sheet is refused in the constructor; FAIL is reached only if nothing is thrown.
    tErfbgItemEx item(nullptr);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Erfaßbogeninstanz."));
  }
  tErfbgListDataValue list;
  tDataValue notAnItem(dtInt32);
  tStreamable* obj = &notAnItem;
  try {
    // Only entry items are accepted by the list value; an Int32 value is refused.
    list.SetDataValue(&obj, 1);
    FAIL();
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Erfassbogeneintrag."));
  }
  // A nil item is allowed; GetDataValue answers whether the target differed.
  tStreamable* none = nullptr;
  // After nil is stored, the first GetDataValue changes target to nullptr and answers true, and
  // the second finds it already equal and answers false.
  list.SetDataValue(&none, 1);
  tStreamable* target = &notAnItem;
  EXPECT_TRUE(list.GetDataValue(&target));
  EXPECT_EQ(target, nullptr);
  EXPECT_FALSE(list.GetDataValue(&target));

  tErfassbogen sheet;
  // The sheet class has 4 fields with Added at 1. Its entries field is a list field of the entry
  // class, and it creates the sheet's list value type.
  auto ci = sheet.CreateClassInfo();
  EXPECT_EQ(ci->Count(), 4);
  EXPECT_EQ(ci->Added, 1);
  auto* entries = dynamic_cast<tErfbgListClassField*>(
      ci->FindFieldByID(MakeFieldID(kErfassbogenClassID, erfbgfield::Eintraege)));
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries->SubClassID, kErfbgItemExClassID);
  EXPECT_NE(dynamic_cast<tErfbgListDataValue*>(entries->CreateDataValue().get()), nullptr);
  // Entries have 12 fields with Added at 0, and field 12 is the all-codes field, read-only by
  // definition and visible; macros have 4 fields.
  auto ei = sheet.EntryPrototype()->CreateClassInfo();
  EXPECT_EQ(ei->Count(), 12);
  EXPECT_EQ(ei->Added, 0);
  tBasicClassField* efg = ei->FindFieldByID(MakeFieldID(kErfbgItemExClassID, 12));
  ASSERT_NE(efg, nullptr);
  EXPECT_EQ(efg->GetName(), QStringLiteral("EFG (1-6)"));
  EXPECT_TRUE(efg->IsFixedReadOnly());
  EXPECT_TRUE(efg->IsVisible());
  EXPECT_EQ(sheet.MacroPrototype()->CreateClassInfo()->Count(), 4);

  // The three classes store exactly what the user class stores.
  tTVMemoryStream a, b;
  // The qualified call runs tUserClass::Store directly, bypassing any override, so equal bytes
  // show the sheet writes nothing beyond the user class.
  static_cast<const tUserClass&>(sheet).tUserClass::Store(a);
  sheet.Store(b);
  EXPECT_EQ(a.Data(), b.Data());
  // Storing and loading back yields a sheet that again has an entry prototype.
  auto back = fieldtest::LoadedAs<tErfassbogen>(fieldtest::Stored(&sheet));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->EntryPrototype(), nullptr);
}

}  // namespace

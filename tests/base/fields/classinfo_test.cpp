/*
 * Tests for tClassInfo, which holds the fields of one class, and for tClassInfoList: lookup by
 * field ID and by name, the prefix check, the highest user field number, the helper lists of
 * sub-object and link fields, the stored layout and its older form, and merging stored field data
 * into the fields the program defines. UserField builds an integer tClassField marked as a user
 * field, while AuftragInfo, KundeInfo, Fid and the class constants come from fieldtestsupport.
 */
#include <gtest/gtest.h>

#include "base/fields/classinfo.h"
#include "common/testsupport.h"
#include "base/fields/fieldtestsupport.h"

using namespace fieldtest;

namespace {

struct ClassInfos : ::testing::Test {
  Registry registry;
};

std::unique_ptr<tClassField> UserField(uint16_t cls, uint16_t nr, const char* name) {
  auto f = MakeStreamable<tClassField>(cls, nr, QString::fromUtf8(name), dtInt32, 0, false);
  f->SetUserField(true);
  return f;
}

}  // namespace

TEST_F(ClassInfos, LookUpByIdAndByCaption) {
  tClassInfo ci(kAuftrag, QStringLiteral("Auftrag"), false);
  ci.AddField(MakeStreamable<tClassField>(kAuftrag, 2, QStringLiteral("Prüfer"), dtShortString, 0, false));
  ci.AddField(MakeStreamable<tClassField>(kAuftrag, 1, QStringLiteral("Übergabe Zeit"), dtZeit10, 0, false));
  ci.AddField(MakeStreamable<tClassField>(kAuftrag, 3, QStringLiteral("Anzahl"), dtInt32, 0, false));

  EXPECT_EQ(ci.FindFieldByID(Fid(kAuftrag, 1))->GetName(), QStringLiteral("Übergabe Zeit"));
  EXPECT_EQ(ci.FindFieldByID(Fid(kKunde, 1)), nullptr);
  // Name lookup ignores case, umlauts included, and needs the whole name; a part such as Prüf
  // finds nothing.
  for (const char* name : {"PRÜFER", "prüfer", "PrÜfEr"})
    EXPECT_EQ(ci.FindFieldByName(QString::fromUtf8(name)), ci.FindFieldByID(Fid(kAuftrag, 2))) << name;
  EXPECT_NE(ci.FindFieldByName(QStringLiteral("übergabe zeit")), nullptr);
  EXPECT_EQ(ci.FindFieldByName(QStringLiteral("Prüf")), nullptr);

  // HasFieldWithPrefix also ignores case, and it matches only at the start of a name.
  EXPECT_TRUE(ci.HasFieldWithPrefix(QStringLiteral("prü")));
  EXPECT_TRUE(ci.HasFieldWithPrefix(QStringLiteral("ÜBERGABE Z")));
  EXPECT_FALSE(ci.HasFieldWithPrefix(QStringLiteral("fer")));  // only inside a caption
  EXPECT_FALSE(ci.HasFieldWithPrefix(QStringLiteral("Zz")));    // beyond the last caption

  // A second field with a field ID already present is refused.
  EXPECT_FALSE(ci.AddField(MakeStreamable<tClassField>(kAuftrag, 3, QStringLiteral("X"), dtInt32, 0, false)));
  EXPECT_EQ(ci.Count(), 3);
}

TEST_F(ClassInfos, MaxFieldNr) {
  tClassInfo ci(kAuftrag, QStringLiteral("Auftrag"), false);
  ci.AddField(UserField(kAuftrag, 1, "A"));
  ci.AddField(UserField(kAuftrag, 2, "B"));
  // With only low user numbers the result is 32767, and the other class's 50000 is skipped. A user
  // field of the own class above that value raises it to 40000.
  ci.AddField(UserField(kKunde, 50000, "Fremd"));  // another class's number does not count
  EXPECT_EQ(ci.GetMaxFieldNr(), 32767);
  ci.AddField(UserField(kAuftrag, 40000, "C"));
  EXPECT_EQ(ci.GetMaxFieldNr(), 40000);

  // For class 0xFFFF, a field of the same class also sets the maximum.
  tClassInfo top(0xFFFF, QStringLiteral("Oben"), false);
  top.AddField(UserField(0xFFFF, 50000, "D"));
  EXPECT_EQ(top.GetMaxFieldNr(), 50000);
}

TEST_F(ClassInfos, HelperListsHoldOneFieldPerSubClass) {
  auto ci = AuftragInfo();
  ASSERT_EQ(ci->SubObjectFields().Count(), 1);  // Kunde and Prüfer share the sub-class
  EXPECT_EQ(ci->SubObjectFields().FieldAt(0)->FieldNr, 3);
  EXPECT_EQ(ci->LinkFields().Count(), 0);

  // Link fields are kept one per sub-class in insertion order. L2 shares 31000 with L1 and is left
  // out, so the list holds fields 10 and 12.
  ci->AddField(MakeStreamable<tLinkClassField>(kAuftrag, 10, QStringLiteral("L1"), 31000, false));
  ci->AddField(MakeStreamable<tLinkClassField>(kAuftrag, 11, QStringLiteral("L2"), 31000, false));
  ci->AddField(MakeStreamable<tLinkClassField>(kAuftrag, 12, QStringLiteral("L3"), 31001, false));
  ASSERT_EQ(ci->LinkFields().Count(), 2);
  EXPECT_EQ(ci->LinkFields().FieldAt(0)->FieldNr, 10);
  EXPECT_EQ(ci->LinkFields().FieldAt(1)->FieldNr, 12);
}

TEST_F(ClassInfos, StoredLayoutAndOldLayout) {
  auto f1 = MakeStreamable<tClassClassField>(kAuftrag, 1, QStringLiteral("K"), kKunde, false);
  auto f2 = UserField(kAuftrag, 40000, "Frei");
  const QByteArray b1 = Stored(f1.get());
  const QByteArray b2 = Stored(f2.get());

  tClassInfo ci(kAuftrag, QStringLiteral("Auftrag"), false);
  ci.AddField(MakeStreamable<tClassClassField>(kAuftrag, 1, QStringLiteral("K"), kKunde, false));
  ci.AddField(UserField(kAuftrag, 40000, "Frei"));
  // The fields are written with their own stored bytes in field-ID order, and the class number,
  // name and MaxFieldNr follow. The stored MaxFieldNr is 32767 even though user field 40000 is
  // present, while GetMaxFieldNr counts that field, as the previous test shows.
  const QByteArray expected = Bytes()
                                  .u16(27021)
                                  .u16(2).u16(10).u16(10).raw(b1).raw(b2).u8(0)
                                  .u16(kAuftrag).str("Auftrag").u16(32767)
                                  .b;
  EXPECT_EQ(Stored(&ci), expected);

  // The old layout lacks MaxFieldNr; the highest own user field sets it. The fields come
  // back sorted by field ID whatever order the stream held, and the helper lists are built.
  auto old = LoadedAs<tClassInfo>(
      Bytes().u16(27002).u16(2).u16(10).u16(10).raw(b2).raw(b1).u8(0).u16(kAuftrag).str("Auftrag").b);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->MaxFieldNr, 40000);
  EXPECT_EQ(old->Added, 0);
  EXPECT_EQ(old->FieldAt(0)->FieldNr, 1);
  EXPECT_EQ(old->SubObjectFields().Count(), 1);
  EXPECT_EQ(Stored(old.get()), Bytes()
                                   .u16(27021)
                                   .u16(2).u16(10).u16(10).raw(b1).raw(b2).u8(0)
                                   .u16(kAuftrag).str("Auftrag").u16(40000)
                                   .b);
  // Loading the current form keeps the user field and leaves Added at 0.
  auto current = LoadedAs<tClassInfo>(expected);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->Added, 0);
  EXPECT_NE(current->FindFieldByID(Fid(kAuftrag, 40000)), nullptr);
}

TEST_F(ClassInfos, MergeFieldsFollowsTheProgram) {
  auto program = AuftragInfo();
  // Kept so that the test can later confirm that field 1, which the stored info lacks, is still
  // the same object.
  tBasicClassField* nummer = program->FindFieldByID(Fid(kAuftrag, 1));

  tClassInfo stored(kAuftrag, QStringLiteral("Auftrag"), false);
  // The stored field 2 differs from the program's field in type, length, fixed read-only flag and
  // caption.
  auto f2 = MakeStreamable<tClassField>(kAuftrag, 2, QStringLiteral("Bezeichnung"), dtPChar, 99, true);
  f2->SetCaption(QStringLiteral("Titel"));
  stored.AddField(std::move(f2));
  // Renamed in the program: the stored caption followed the old name, so it follows the new.
  stored.AddField(MakeStreamable<tClassField>(kAuftrag, 5, QStringLiteral("Fertig"), dtBoolean, 0, false));
  auto list = MakeStreamable<tClassClassField>(kAuftrag, 4, QStringLiteral("Positionen"), kPosition, false);
  list->DataType = dtList;
  list->SetCaption(QStringLiteral("Posten"));
  stored.AddField(std::move(list));
  stored.AddField(UserField(kAuftrag, 40000, "Frei"));
  stored.AddField(MakeStreamable<tClassField>(kAuftrag, 9, QStringLiteral("Weg"), dtInt32, 0, false));

  // The checks below show the outcome: stored captions and user fields stay, the program's type,
  // length and read-only state return, the stale field 9 goes, and program-only fields are
  // untouched.
  program->MergeFields(stored);

  tBasicClassField* f = program->FindFieldByID(Fid(kAuftrag, 2));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetCaption(), QStringLiteral("Titel"));          // the stored caption stays
  EXPECT_EQ(f->DataType, dtShortString);                         // the program's type returns
  EXPECT_FALSE(f->IsFixedReadOnly());
  // The program's length of 40 replaces the stored field's length.
  EXPECT_EQ(static_cast<tClassField*>(f)->GetLength(), 40);
  tBasicClassField* erledigt = program->FindFieldByID(Fid(kAuftrag, 5));
  // The stored field 5 was named Fertig; both its name and its caption now read Erledigt, the
  // program's name.
  EXPECT_EQ(erledigt->GetName(), QStringLiteral("Erledigt"));
  EXPECT_EQ(erledigt->GetCaption(), QStringLiteral("Erledigt"));
  tBasicClassField* positions = program->FindFieldByID(Fid(kAuftrag, 4));
  EXPECT_EQ(typeid(*positions), typeid(tListClassField));      // the list stays a list
  EXPECT_EQ(positions->GetCaption(), QStringLiteral("Posten"));
  EXPECT_NE(program->FindFieldByID(Fid(kAuftrag, 40000)), nullptr);
  EXPECT_EQ(program->FindFieldByID(Fid(kAuftrag, 9)), nullptr);  // a stale program field
  EXPECT_EQ(program->FindFieldByID(Fid(kAuftrag, 1)), nummer);   // untouched
  // The stored user field raises the maximum to 40000, and the count of 7 includes it.
  EXPECT_EQ(program->GetMaxFieldNr(), 40000);
  EXPECT_EQ(program->Count(), 7);
  EXPECT_EQ(program->SubObjectFields().Count(), 1);
}

TEST_F(ClassInfos, ListMergeAddsUnknownUserClasses) {
  tClassInfoList program;
  program.Insert(std::unique_ptr<tStreamable>(AuftragInfo()));
  program.Insert(std::unique_ptr<tStreamable>(KundeInfo()));

  tClassInfoList source;
  auto storedAuftrag = std::make_unique<tClassInfo>(kAuftrag, QStringLiteral("Auftrag"), false);
  storedAuftrag->AddField(UserField(kAuftrag, 40001, "Zusatz"));
  source.Insert(std::unique_ptr<tStreamable>(std::move(storedAuftrag)));
  auto user = std::make_unique<tUserClassInfo>(31000, QStringLiteral("Lieferant"), true);
  user->AddField(UserField(31000, 32768, "Name"));
  user->Added = 0;
  source.Insert(std::unique_ptr<tStreamable>(std::move(user)));
  source.Insert(std::unique_ptr<tStreamable>(
      std::make_unique<tClassInfo>(31001, QStringLiteral("Alt"), false)));

  // Merge adds field 40001 to the existing Auftrag info, adds a copy of the unknown user class
  // 31000 with Added set to 1, and skips 31001 because it is not a user class.
  program.Merge(source);

  ASSERT_EQ(program.Count(), 3);
  EXPECT_NE(program.FindClassInfo(kAuftrag)->FindFieldByID(Fid(kAuftrag, 40001)), nullptr);
  tClassInfo* added = program.FindClassInfo(31000);
  ASSERT_TRUE(added);
  EXPECT_NE(added, source.FindClassInfo(31000));  // a copy
  EXPECT_EQ(added->Added, 1);
  EXPECT_TRUE(added->IsUserClass());
  EXPECT_EQ(added->GetName(), QStringLiteral("Lieferant"));
  EXPECT_NE(added->FindFieldByID(Fid(31000, 32768)), nullptr);
  EXPECT_EQ(program.FindClassInfo(31001), nullptr);  // not a user class

  // The list itself is stored as a sorted collection (its id belongs to the dictionary).
  RegisterClassInfoListClass();
  // Storing, loading and storing again gives identical bytes.
  auto back = LoadedAs<tClassInfoList>(Stored(&program));
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(back.get()), Stored(&program));
}

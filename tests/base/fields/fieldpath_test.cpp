/*
 * Checks how field paths are stored, loaded and resolved against the test dictionary of Auftrag,
 * Kunde, Position and Teil. Each test builds paths through the support helpers and compares their
 * stored bytes with hand-built layouts. It also checks path texts, data types, list and parent
 * element lookups, class search and path comparison. The FieldPaths fixture supplies the stream
 * registry and the class dictionary that path resolution looks classes up in, so every test must
 * run inside it.
 */
#include <gtest/gtest.h>

#include "base/fields/fieldpath.h"
#include "common/testsupport.h"
#include "base/fields/fieldtestsupport.h"

using namespace fieldtest;

namespace {

// Members are built in declaration order: the registry first registers the base classes, then the
// dictionary installs itself. Destruction reverses this, so the dictionary is removed before the
// registry clears the stream registry and the value-text conversions.
struct FieldPaths : ::testing::Test {
  Registry registry;
  Dictionary dictionary;
};

// Auftrag -> Positionen[2] -> Teile[3] -> Wert, with the fixed flags given.
std::unique_ptr<tFieldPath> NestedListPath(bool fixedOuter, bool fixedInner) {
  // AddField takes the field id, whether the element carries a list index, whether that index is
  // fixed, and the index, with -1 meaning none. Wert is a plain value field and ends the path.
  auto p = MakeStreamable<tFieldPath>(kAuftrag);
  p->AddField(Fid(kAuftrag, 4), true, fixedOuter, 2);
  p->AddField(Fid(kPosition, 4), true, fixedInner, 3);
  p->AddField(Fid(kTeil, 1), false, true, -1);
  return p;
}

// Wraps the out-parameter form of GetPathText so results can be compared in a single expression.
QString PathText(const tFieldPath& p, bool withClassName) {
  QString s;
  p.GetPathText(QStringLiteral("."), withClassName, s);
  return s;
}

// Runs f and returns the message of the Exception it raises. Any other exception type propagates
// and fails the test.
template <class F>
QString MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  // A marker text in place of an empty string, so an expected message that never came shows up
  // plainly in the failure output.
  return QStringLiteral("<nothing raised>");
}

}  // namespace

TEST_F(FieldPaths, ElementLayouts) {
  const uint32_t id = Fid(kAuftrag, 4);
  // The word after the field id holds the flags: has-index gives 1 and fixed gives 2. This element
  // therefore stores 1, followed by its u32 index 2.
  tFieldClass indexed(id, true, false, 2);
  EXPECT_EQ(Stored(&indexed), Bytes().u16(27029).u32(id).u16(1).u32(2).b);
  // A fixed element without an index stores flag 2 and no index word, so the 5 passed here is not
  // written out.
  tFieldClass plain(id, false, true, 5);
  EXPECT_EQ(Stored(&plain), Bytes().u16(27029).u32(id).u16(2).b);
  auto plainBack = LoadedAs<tFieldClass>(Stored(&plain));
  EXPECT_EQ(plainBack->Index, -1);  // no index stored, none read

  // The older layout has no flag word. On loading, the element gets no index and is treated as
  // fixed, and storing it again writes the current layout with flag 2.
  auto old = LoadedAs<tFieldClass>(Bytes().u16(27010).u32(id).b);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Index, -1);
  EXPECT_FALSE(old->HasIndex());
  EXPECT_TRUE(old->IsFixedIndex());
  EXPECT_EQ(Stored(old.get()), Bytes().u16(27029).u32(id).u16(2).b);
}

TEST_F(FieldPaths, PathLayoutAndOldPathWithPendingIndex) {
  auto p = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 1)});
  // The word after the leading one is the element count, 2 here. The first class id comes after
  // the elements.
  const QByteArray expected = Bytes()
                                  .u16(27030)
                                  .u16(2).u16(10).u16(5)
                                  .u16(27029).u32(Fid(kAuftrag, 3)).u16(2)
                                  .u16(27029).u32(Fid(kKunde, 1)).u16(2)
                                  .u16(kAuftrag)
                                  .b;
  EXPECT_EQ(Stored(p.get()), expected);
  auto back = LoadedAs<tFieldPath>(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(Stored(back.get()), expected);

  // An old path from Position: Auftrag (parent) -> Positionen -> Text, with the single list
  // index 4 kept beside the elements. It moves into the list element.
  const QByteArray oldBytes = Bytes()
                                  .u16(27011)
                                  .u16(3).u16(10).u16(5)
                                  .u16(27010).u32(Fid(kPosition, 3))
                                  .u16(27010).u32(Fid(kAuftrag, 4))
                                  .u16(27010).u32(Fid(kPosition, 1))
                                  .u16(kPosition)
                                  .u32(4)
                                  .b;
  // The old path carries one list index after the first class id, not inside an element. Loading
  // keeps it as PendingListIndex until something places it.
  auto old = LoadedAs<tFieldPath>(oldBytes);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->PendingListIndex, 4);
  // Storing places the pending index 4 on element 1, the Positionen list field, with flags 3 (has
  // index and fixed). It then clears PendingListIndex to -1.
  const QByteArray current = Bytes()
                                 .u16(27030)
                                 .u16(3).u16(10).u16(5)
                                 .u16(27029).u32(Fid(kPosition, 3)).u16(2)
                                 .u16(27029).u32(Fid(kAuftrag, 4)).u16(3).u32(4)
                                 .u16(27029).u32(Fid(kPosition, 1)).u16(2)
                                 .u16(kPosition)
                                 .b;
  EXPECT_EQ(Stored(old.get()), current);
  EXPECT_EQ(old->PendingListIndex, -1);

  // Refresh performs the same placement without storing, so the index and both flags become
  // visible on the element.
  auto refreshed = LoadedAs<tFieldPath>(oldBytes);
  refreshed->Refresh();
  EXPECT_EQ(refreshed->GetElement(1)->Index, 4);
  EXPECT_TRUE(refreshed->GetElement(1)->HasIndex());
  EXPECT_TRUE(refreshed->GetElement(1)->IsFixedIndex());
  EXPECT_EQ(refreshed->GetListIndex(), 4);
}

TEST_F(FieldPaths, ResolveAndPathText) {
  auto one = Path(kAuftrag, {Fid(kAuftrag, 3)});
  ASSERT_TRUE(one->IsOk());
  EXPECT_EQ(one->GetClassField()->GetName(), QStringLiteral("Kunde"));
  EXPECT_EQ(PathText(*one, true), QStringLiteral("Auftrag.Kunde"));

  auto p = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 2)});
  EXPECT_EQ(PathText(*p, true), QStringLiteral("Auftrag.Kunde.Ort"));
  EXPECT_EQ(PathText(*p, false), QStringLiteral("Kunde.Ort"));
  EXPECT_EQ(p->GetLastClassInfo()->ClassID, kKunde);
  EXPECT_EQ(p->GetDataType(), dtShortString);

  auto broken = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 9)});
  // A field number that Kunde does not have makes the whole path text the invalid marker. The data
  // type then reads 0.
  EXPECT_EQ(PathText(*broken, true), QStringLiteral("- ungültig -"));
  EXPECT_FALSE(broken->IsOk());
  EXPECT_EQ(broken->GetDataType(), 0);

  // A value field in the middle ends the walk.
  auto throughValue = Path(kAuftrag, {Fid(kAuftrag, 1), Fid(kKunde, 1)});
  EXPECT_EQ(throughValue->GetLastClassInfo(), nullptr);
  EXPECT_FALSE(throughValue->IsOk());

  // When the first class is missing from the dictionary, the text is empty rather than the invalid
  // marker.
  auto unknown = Path(31999, {Fid(31999, 1)});
  EXPECT_EQ(PathText(*unknown, true), QString());

  // ReplaceFieldID changes the last occurrence only and clears the cached results.
  auto twice = Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kAuftrag, 3)});
  EXPECT_TRUE(twice->ReplaceFieldID(Fid(kAuftrag, 3), Fid(kKunde, 1)));
  EXPECT_EQ(twice->GetFieldID(0), Fid(kAuftrag, 3));
  EXPECT_EQ(twice->GetFieldID(1), Fid(kKunde, 1));
  // After the replacement the path resolves as Auftrag.Kunde then Kunde.Name. Without the class
  // name this gives "Kunde.Name", which shows the cached resolution was rebuilt.
  EXPECT_EQ(PathText(*twice, false), QStringLiteral("Kunde.Name"));
  EXPECT_FALSE(twice->ReplaceFieldID(Fid(kTeil, 1), Fid(kTeil, 2)));
  // Out-of-range positions give 0 from GetFieldID and nullptr from GetElement instead of raising.
  EXPECT_EQ(twice->GetFieldID(5), 0u);
  EXPECT_EQ(twice->GetElement(-1), nullptr);
}

TEST_F(FieldPaths, ListElements) {
  auto single = MakeStreamable<tFieldPath>(kAuftrag);
  // The list element has index 2 but it is not fixed. InList(false) accepts it, while InList(true)
  // requires a fixed index.
  single->AddField(Fid(kAuftrag, 4), true, false, 2);
  single->AddField(Fid(kPosition, 2), false, true, -1);
  EXPECT_TRUE(single->InList(false));
  EXPECT_FALSE(single->InList(true));  // the index is chosen at run time
  EXPECT_EQ(single->GetListIndex(), 2);
  EXPECT_EQ(single->GetListFieldCount(), 1);
  EXPECT_EQ(single->GetInnerListField()->GetName(), QStringLiteral("Positionen"));
  EXPECT_EQ(single->GetDataType(), dtExtended);

  // A list field without an index does not make the path a list path, and it is not counted among
  // the list fields.
  auto noIndex = Path(kAuftrag, {Fid(kAuftrag, 4), Fid(kPosition, 2)});
  EXPECT_FALSE(noIndex->InList(false));
  EXPECT_EQ(noIndex->GetListIndex(), -1);
  EXPECT_EQ(noIndex->GetListFieldCount(), 0);

  auto nested = NestedListPath(true, false);
  EXPECT_TRUE(nested->InList(true));
  EXPECT_EQ(nested->GetListFieldCount(), 2);
  // From these results: kind 0 gives the innermost list element (1); kind 1 counts from the
  // outermost starting at 1, so 1 gives 0, 2 gives 1, and 0 or 3 give -1.
  EXPECT_EQ(nested->GetListFieldIdx(0, 0), 1);
  EXPECT_EQ(nested->GetListFieldIdx(1, 1), 0);
  EXPECT_EQ(nested->GetListFieldIdx(1, 2), 1);
  EXPECT_EQ(nested->GetListFieldIdx(1, 3), -1);
  EXPECT_EQ(nested->GetListFieldIdx(1, 0), -1);
  // For GetListField, kind 2 with 1 returns Teile and with 2 returns nullptr. Kind 1 with 0 also
  // returns nullptr.
  EXPECT_EQ(nested->GetListField(2, 1)->GetName(), QStringLiteral("Teile"));
  EXPECT_EQ(nested->GetListField(2, 2), nullptr);
  EXPECT_EQ(nested->GetListField(1, 0), nullptr);
  EXPECT_EQ(nested->GetListFieldIndex(1, 1), 2);
  // Kind 0 reads the innermost list element, Teile, whose index is 3.
  EXPECT_EQ(nested->ListIndex(0, 0), 3);
  // The outer list element is element 0, so its index changes from 2 to 7.
  nested->SetListFieldIndex(1, 1, 7);
  EXPECT_EQ(nested->GetElement(0)->Index, 7);
  nested->SetListIndex(9);
  EXPECT_EQ(nested->GetListIndex(), 9);  // the cached index was cleared
  EXPECT_EQ(nested->ListField(1, 1)->GetName(), QStringLiteral("Positionen"));

  // The two messages differ: kind 2 is rejected as invalid, while an unknown kind such as 5 gets
  // the "unknown" text.
  EXPECT_EQ(MessageOf([&] { nested->GetListFieldIdx(2, 0); }),
            QStringLiteral("Ungültige Listenfeldbeschreibung (tFieldPath.GetListFieldIdx)."));
  EXPECT_EQ(MessageOf([&] { nested->GetListFieldIdx(5, 0); }),
            QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetListFieldIdx)."));
  EXPECT_EQ(noIndex->GetListFieldIdx(5, 0), -1);  // raises only when it meets a list element
  EXPECT_EQ(MessageOf([&] { nested->GetListField(3, 0); }),
            QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetListField)."));
}

TEST_F(FieldPaths, InListFromCountsFromStartOnAWalkFromTheFirstElement) {
  auto nested = NestedListPath(false, false);
  // InListFrom only considers elements from the given start position onward. Starting at 2 leaves
  // only Wert, which is no list.
  EXPECT_TRUE(nested->InListFrom(false, 0));
  // Element 1 is Teile of the Position reached through element 0.
  EXPECT_TRUE(nested->InListFrom(false, 1));
  EXPECT_FALSE(nested->InListFrom(true, 1));
  EXPECT_FALSE(nested->InListFrom(false, 2));

  // Positionen[2] fixed, then the parent field back to Auftrag, then Bezeichnung. Starting at
  // element 1 skips the only list element.
  auto up = MakeStreamable<tFieldPath>(kAuftrag);
  up->AddField(Fid(kAuftrag, 4), true, true, 2);
  up->AddField(Fid(kPosition, 3), false, true, -1);
  up->AddField(Fid(kAuftrag, 2), false, true, -1);
  EXPECT_TRUE(up->InList(true));
  EXPECT_FALSE(up->InListFrom(true, 1));
}

TEST_F(FieldPaths, ParentsReadOnlyAndClassSearch) {
  // Starts at Position, goes up its parent field to Auftrag, then through Kunde to Name. Exactly
  // one parent element is involved.
  auto p = Path(kPosition, {Fid(kPosition, 3), Fid(kAuftrag, 3), Fid(kKunde, 1)});
  EXPECT_TRUE(p->InParent());
  EXPECT_EQ(p->GetParentFieldCount(), 1);
  EXPECT_EQ(p->GetParentField(0, -1)->GetName(), QStringLiteral("Auftrag"));
  // Two different kind/number pairs reach the same parent element, and the lookup returns the same
  // pointer for both.
  EXPECT_EQ(p->ParentField(2, 0), p->GetParentField(1, 1));
  EXPECT_EQ(p->GetParentField(2, 1), nullptr);
  EXPECT_EQ(MessageOf([&] { p->GetParentField(7, 0); }),
            QStringLiteral("Unbekannte Listenfeldbeschreibung(tFieldPath.GetParentField)."));
  EXPECT_EQ(p->IsReadOnlyPath(), 0);
  // Passing through Prüfer, the read-only sub-object field, makes the path read-only (1).
  EXPECT_EQ(Path(kAuftrag, {Fid(kAuftrag, 6), Fid(kKunde, 1)})->IsReadOnlyPath(), 1);
  EXPECT_FALSE(Path(kAuftrag, {Fid(kAuftrag, 3), Fid(kKunde, 1)})->InParent());

  auto nested = NestedListPath(true, true);
  EXPECT_TRUE(nested->FindClassID(kAuftrag, 0, false));   // the first class
  EXPECT_TRUE(nested->FindClassID(kPosition, 0, false));
  EXPECT_FALSE(nested->FindClassID(kTeil, 0, false));     // only the last element has it
  EXPECT_TRUE(nested->FindClassID(kTeil, 0, true));
  EXPECT_TRUE(nested->FindClassID(kAuftrag, 1, false));   // element 0 holds an Auftrag field
  EXPECT_FALSE(nested->FindClassID(kAuftrag, 2, false));
  // A negative start position raises rather than returning false.
  EXPECT_EQ(MessageOf([&] { nested->FindClassID(kAuftrag, -1, false); }),
            QStringLiteral("Ungültiger Parameter."));
}

TEST_F(FieldPaths, SameFieldPath) {
  auto a = NestedListPath(true, true);
  auto b = NestedListPath(true, true);
  EXPECT_TRUE(SameFieldPath(a.get(), b.get(), true));
  // Changing the list index makes the paths differ only when indexes are compared, as the false
  // comparison mode shows.
  b->SetListIndex(5);
  EXPECT_FALSE(SameFieldPath(a.get(), b.get(), true));
  EXPECT_TRUE(SameFieldPath(a.get(), b.get(), false));
  EXPECT_FALSE(SameFieldPath(a.get(), nullptr, false));
  auto shorter = Path(kAuftrag, {Fid(kAuftrag, 4)});
  EXPECT_FALSE(SameFieldPath(a.get(), shorter.get(), false));
  auto notFixed = NestedListPath(false, false);
  // Once indexes are compared, a path with non-fixed indexes does not match even itself.
  EXPECT_FALSE(SameFieldPath(notFixed.get(), notFixed.get(), true));
}

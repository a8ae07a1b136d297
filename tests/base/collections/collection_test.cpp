/*
 * Checks the stream-backed collection classes by building collections of test key items, texts or
 * raw 32-bit values and comparing both their order and the exact bytes a tTVMemoryStream writes
 * for them. Stored and Reload each run one side of a stream round trip, and ExpectRaises checks
 * that a call throws an Exception with an exact message. The fixture's Registry member registers
 * the stream classes before each test and clears them afterwards, so GetAs can rebuild items by
 * their class ID. The tests cover growth limits, index errors, ownership of items, sorted and
 * multi-index order, damaged input, the word-sort order of texts, packed values and range text
 * parsing.
 */
#include <gtest/gtest.h>

#include "base/collections/collection.h"
#include "base/collections/itemcollection.h"
#include "base/collections/stringcollection.h"
#include "base/collections/collectiontestsupport.h"
#include "common/testsupport.h"
#include "base/stream/tvstream.h"

using namespace collectiontest;
using testsupport::fromHex;
using testsupport::hex;

namespace {

// Constructed before every test body, so the class lookups that Reload and GetAs depend on are
// fresh for each test.
class CollectionTest : public ::testing::Test {
 protected:
  Registry registry;
};

// Writes one object into a fresh memory stream and returns its bytes; a nonzero status fails the
// test, but the bytes are still returned so the caller's comparison also runs.
QByteArray Stored(const tStreamable& obj) {
  tTVMemoryStream s;
  s.Put(&obj);
  EXPECT_EQ(s.GetStatus(), 0);
  return s.Data();
}

// Besides a zero status, the read position must reach the end of the data, so a Load that reads
// fewer or more bytes than Store wrote fails here. The pointer comes back as GetAs gave it and may
// be empty, which is why callers ASSERT on it.
template <class T>
std::unique_ptr<T> Reload(const QByteArray& data) {
  tTVMemoryStream s;
  s.SetData(data);
  auto obj = s.GetAs<T>();
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(s.Position, s.Size) << "everything stored is read back";
  return obj;
}

// Passes only if f throws an Exception whose message matches exactly; returning normally records a
// failure, and an exception of any other type leaves this helper uncaught.
template <class F>
void ExpectRaises(F f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(message));
  }
}

// The messages are compared exactly after UTF-8 decoding, so every character, umlauts included,
// must match.
constexpr const char* kIndexError = "Listenindex außerhalb des gültigen Bereichs.";
constexpr const char* kOverflow = "Liste kann nicht weiter wachsen.";

}  // namespace

TEST_F(CollectionTest, StoredLayoutOfAnObjectCollection) {
  tCollection c(10, 5);
  EXPECT_EQ(hex(Stored(c)), "32 00 00 00 0A 00 05 00");
  c.Insert(Item(7, "a"));
  c.Insert(nullptr);
  // id 50, Count 2, Limit 10, Delta 5, the item (id 60101 = 0xEAC5, key, tag), nil.
  const QByteArray stored = Stored(c);
  EXPECT_EQ(hex(stored), "32 00 02 00 0A 00 05 00 C5 EA 07 00 01 61 00 00");
  auto back = Reload<tCollection>(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Limit(), 10);
  EXPECT_EQ(back->Delta(), 5);
  EXPECT_EQ(back->AtAs<tKeyItem>(0)->Tag, "a");
  EXPECT_EQ(back->At(1), nullptr);
  // Storing the reloaded copy must give the same bytes, so Load restores every field that Store
  // writes.
  EXPECT_EQ(Stored(*back), stored);
}

// The limit grows by Delta only when a full collection receives another item: the 11th item raises
// 10 to 15 and the 16th raises 15 to 20. With Delta 0 the 11th item throws the overflow and Count
// stays at 10.
TEST_F(CollectionTest, GrowsByDeltaUpToTheLimitOf16380) {
  tItemCollection c(10, 5);
  for (int i = 0; i < 10; ++i) c.AddInteger(i);
  EXPECT_EQ(c.Limit(), 10);
  c.AddInteger(10);
  EXPECT_EQ(c.Limit(), 15);
  for (int i = 11; i < 16; ++i) c.AddInteger(i);
  EXPECT_EQ(c.Limit(), 20);

  tItemCollection fixed(10, 0);
  for (int i = 0; i < 10; ++i) fixed.AddInteger(i);
  ExpectRaises([&] { fixed.AddInteger(10); }, kOverflow);
  EXPECT_EQ(fixed.Count(), 10);

  tItemCollection big(0, 30000);  // a delta beyond the limit is cut at the limit
  // Starting from limit 0 with a delta of 30000, growth is capped, so Limit ends exactly at
  // kMaxCollectionSize once it is full.
  for (int i = 0; i < kMaxCollectionSize; ++i) big.AddInteger(i);
  EXPECT_EQ(big.Limit(), kMaxCollectionSize);
  // The extra item must raise ECollectionOverflow itself, not only some Exception, and Count must
  // not change.
  try {
    big.AddInteger(0);
    ADD_FAILURE() << "item 16381 was accepted";
  } catch (const ECollectionOverflow& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(kOverflow));
  }
  EXPECT_EQ(big.Count(), kMaxCollectionSize);
}

// With one item the valid index is 0 for At, AtDelete and AtPut, and 0 or 1 for AtInsert, so every
// call here is negative or past the range.
TEST_F(CollectionTest, IndexErrors) {
  tCollection c(2, 2);
  c.Insert(Item(1));
  ExpectRaises([&] { c.At(-1); }, kIndexError);
  ExpectRaises([&] { c.At(1); }, kIndexError);
  ExpectRaises([&] { c.AtDelete(1); }, kIndexError);
  ExpectRaises([&] { c.AtInsert(2, Item(2)); }, kIndexError);
  ExpectRaises([&] { c.AtPut(5, Item(2)); }, kIndexError);
  tCollection other(1, 1);
  auto stranger = Item(9);
  // Deleting an item the collection does not hold is reported with the same index error.
  ExpectRaises([&] { c.Delete(stranger.get()); }, kIndexError);
  tItemCollection items(1, 1);
  // An empty item collection has no index 0.
  ExpectRaises([&] { items.GetInteger(0); }, kIndexError);
  // The index error is of type ECollectionIndex, and none of the failed calls changed the count.
  EXPECT_THROW(c.At(3), ECollectionIndex);
  EXPECT_EQ(c.Count(), 1);
}

// tKeyItem::alive counts living items, so the test can tell which calls destroy an item (AtFree)
// and which hand it back to the caller (AtDelete, AtPut, DeleteAll).
TEST_F(CollectionTest, OwnsItsItemsAndHandsBackDetachedOnes) {
  const int before = tKeyItem::alive;
  {
    tCollection c(4, 4);
    for (int i = 0; i < 4; ++i) c.Insert(Item(static_cast<uint16_t>(i), QString::number(i)));
    EXPECT_EQ(tKeyItem::alive, before + 4);
    c.AtFree(0);
    EXPECT_EQ(tKeyItem::alive, before + 3);
    std::unique_ptr<tStreamable> detached = c.AtDelete(0);
    EXPECT_EQ(static_cast<tKeyItem*>(detached.get())->Tag, "1");
    EXPECT_EQ(Tags(c), "2 3");
    auto old = c.AtPut(0, Item(9, "9"));
    EXPECT_EQ(static_cast<tKeyItem*>(old.get())->Tag, "2");
    EXPECT_EQ(Tags(c), "9 3");
    EXPECT_EQ(c.IndexOf(c.At(1)), 1);
    EXPECT_EQ(c.IndexOf(detached.get()), -1);
    auto all = c.DeleteAll();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(c.Count(), 0);
    // Still four alive: detached, old and the two returned by DeleteAll each own one item.
    EXPECT_EQ(tKeyItem::alive, before + 4);
    // Giving the items back to c makes the end of the scope free them, which the check after the
    // block confirms.
    for (auto& p : all) c.Insert(std::move(p));
    c.Insert(std::move(detached));
  }
  EXPECT_EQ(tKeyItem::alive, before);
}

// A reference collection only points at items: a and b live on the stack, are sorted by Key, so a
// comes first, and destroying the list must leave both intact.
TEST_F(CollectionTest, ReferringListFreesNothing) {
  class tKeyRefs : public tSortedWordRefCollection {
   public:
    using tSortedWordRefCollection::tSortedWordRefCollection;
    // Each item's key is the address of its Key field, which the word comparison reads.
    const void* KeyOf(const tStreamable* item) const override {
      return &static_cast<const tKeyItem*>(item)->Key;
    }
  };
  tKeyItem a(1, "a"), b(2, "b");
  {
    tKeyRefs refs(2, 2);
    refs.Insert(&b);
    refs.Insert(&a);
    EXPECT_EQ(refs.At(0), &a);
    EXPECT_EQ(refs.IndexOf(&b), 1);
  }
  EXPECT_EQ(a.Tag, "a");
}

// Without Duplicates, inserting an existing key returns false and does not take the item, so equal
// still owns it.
TEST_F(CollectionTest, SortedInsertWithAndWithoutDuplicates) {
  tKeyList list(5, 5);
  list.Insert(Item(2, "x"));
  list.Insert(Item(1, "y"));
  auto equal = Item(2, "second");
  EXPECT_FALSE(list.Insert(std::move(equal)));
  ASSERT_TRUE(equal) << "a refused item stays with the caller";
  EXPECT_EQ(Tags(list), "y x");
  uint16_t key = 2;
  int index = -1;
  // search returns true with the found index, or false with the insertion point: key 5 lies after
  // both keys, giving 2.
  EXPECT_TRUE(list.search(&key, index));
  EXPECT_EQ(index, 1);
  key = 5;
  EXPECT_FALSE(list.search(&key, index));
  EXPECT_EQ(index, 2);
  // Without Duplicates, IndexOf looks up by key, so it finds index 1 for an item that is not in
  // the list.
  EXPECT_EQ(list.IndexOf(equal.get()), 1) << "without Duplicates: the item with the equal key";

  // With Duplicates set, a new equal key goes in front of the existing equal keys, which is why
  // "third" lands before "second", and IndexOf then looks for the identical pointer.
  list.Duplicates = 1;
  tStreamable* second = equal.get();
  EXPECT_TRUE(list.Insert(std::move(equal)));
  EXPECT_EQ(Tags(list), "y second x") << "placed in front of the equal keys";
  list.Insert(Item(2, "third"));
  EXPECT_EQ(Tags(list), "y third second x");
  EXPECT_EQ(list.IndexOf(second), 2) << "with Duplicates: the identical item";
  // Stored as 50, with the Duplicates byte after the items.
  const QByteArray stored = Stored(list);
  EXPECT_EQ(hex(stored.left(8)), "32 00 04 00 05 00 05 00");
  EXPECT_EQ(hex(stored.right(1)), "01");
}

// With Duplicates, Sort keeps equal keys in their earlier order (2a before 2b). A plain
// tCollection has no comparison, so Sort and search throw, and the items stay as they were.
TEST_F(CollectionTest, SortIsStable) {
  tKeyList list(4, 4);
  list.Duplicates = 1;
  tCollection plain(4, 4);
  const uint16_t keys[] = {2, 1, 2, 1};
  const char* tags[] = {"2a", "1a", "2b", "1b"};
  // Appended without sorting (AtInsert at the end), then sorted.
  for (int i = 0; i < 4; ++i) list.AtInsert(i, Item(keys[i], tags[i]));
  list.Sort();
  EXPECT_EQ(Tags(list), "1a 1b 2a 2b");

  for (int i = 0; i < 4; ++i) plain.Insert(Item(keys[i], tags[i]));
  ExpectRaises([&] { plain.Sort(); }, "Aufruf der abtrakten Mehtode tCollection.compare.");
  EXPECT_EQ(Tags(plain), "2a 1a 2b 1b") << "a failed sort leaves the items in place";
  int index = 0;
  ExpectRaises([&] { plain.search(nullptr, index); },
               "Aufruf der abtrakten Mehtode tCollection.search.");
}

namespace {
// Index 1: by key; index 2: by tag.
class tTwoKeys : public tMultiIndexCollection {
 public:
  using tMultiIndexCollection::tMultiIndexCollection;
  // Index 1 compares the Key words; any other index compares the Tags in plain QString order,
  // returning -1, 0 or 1.
  int compare(const void* const& k1, const void* const& k2) const override {
    const auto* a = static_cast<const tKeyItem*>(k1);
    const auto* b = static_cast<const tKeyItem*>(k2);
    if (IndexNr() == 1) return CompareWordKeys(&a->Key, &b->Key);
    return a->Tag < b->Tag ? -1 : a->Tag > b->Tag ? 1 : 0;
  }
};
}  // namespace

// GetMaxIndexNr answers 0 while no handler is set, but DoGetMaxIndexNr throws an EDevException.
// Once the handler allows two indexes, SetIndexNr re-sorts: by tag gives a b c, and then by key
// the two key-2 items keep their tag order while c, with key 1, goes first.
TEST_F(CollectionTest, MultiIndexSelectsItsKey) {
  tTwoKeys c(5, 5);
  c.Duplicates = 1;
  c.Insert(Item(2, "b"));
  c.Insert(Item(1, "c"));
  c.Insert(Item(2, "a"));
  EXPECT_EQ(Tags(c), "b c a") << "index 0 keeps insertion order";
  EXPECT_EQ(c.GetMaxIndexNr(), 0);
  try {
    c.DoGetMaxIndexNr();
    ADD_FAILURE();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith("Ereignis nicht zugeordnet."));
  }
  c.OnGetMaxIndexNr = [](const tMultiIndexCollection&) { return 2; };
  c.SetIndexNr(2);
  EXPECT_EQ(Tags(c), "a b c");
  c.SetIndexNr(1);
  EXPECT_EQ(Tags(c), "c a b") << "equal keys keep the order of the previous index";
  // Under index 1, d (key 1) is placed in front of c, the equal key already there.
  c.Insert(Item(1, "d"));
  EXPECT_EQ(Tags(c), "d c a b");
  EXPECT_EQ(c.IndexOf(c.At(3)), 3);
  // Back at index 0 the order d c a b is kept and the new item is appended at the end.
  c.SetIndexNr(0);
  c.Insert(Item(0, "e"));
  EXPECT_EQ(Tags(c), "d c a b e");

  tMultiIndexCollection base(2, 2);
  base.Insert(Item(1, "x"));
  base.Insert(Item(0, "y"));
  base.SetIndexNr(1);  // compare answers -1 for every pair: the order stays
  EXPECT_EQ(Tags(base), "x y");
}

// The collection counts as modified when an item does, and ClearModified also clears the items'
// own flags.
TEST_F(CollectionTest, ModifiedFlagsReachTheItems) {
  tCollection c(2, 2);
  c.Insert(Item(1));
  EXPECT_FALSE(c.IsModified());
  c.At(0)->SetModified(true);
  EXPECT_TRUE(c.IsModified());
  c.ClearModified();
  EXPECT_FALSE(c.At(0)->IsModified());
  EXPECT_FALSE(c.IsModified());
}

// The reader refuses each of these headers: GetAs still returns a collection, left empty, and the
// failure shows only as ReadError in the stream status.
TEST_F(CollectionTest, DamagedCountsGiveAReadError) {
  for (const char* data : {"32 00 FF FF 00 00 00 00", "32 00 7D 40 7D 40 00 00"}) {
    tTVMemoryStream s;
    s.SetData(fromHex(data));
    auto c = s.GetAs<tCollection>();
    ASSERT_TRUE(c) << data;
    EXPECT_EQ(c->Count(), 0) << data;
    EXPECT_EQ(s.GetStatus(), streamstatus::ReadError) << data;
  }
  // Collections nested deeper than any file of ours holds: a read error, no stack overflow.
  {
    QByteArray nested;
    for (int i = 0; i < 100000; ++i) nested += fromHex("32 00 01 00 01 00 00 00");
    tTVMemoryStream s;
    s.SetData(nested);
    // Get still returns an object; the nesting failure shows only in the status.
    EXPECT_TRUE(s.Get());
    EXPECT_EQ(s.GetStatus(), streamstatus::ReadError);
  }
  // A stored limit below the count is raised to the count.
  auto c = Reload<tItemCollection>(fromHex("35 00 01 00 00 00 00 00 07 00 00 00"));
  ASSERT_TRUE(c);
  // The limit read from the data is raised to match the count of 1.
  EXPECT_EQ(c->Limit(), 1);
  EXPECT_EQ(c->GetInteger(0), 7);
}

// ------------------------------------------------------------------ texts

TEST_F(CollectionTest, StringCollectionsStoreShortStringsAndTheirFlags) {
  // Sorted order puts ä before b, so it is stored first, and the reloaded copy must give the same
  // text back.
  tStringCollection c(5, 5);
  c.Insert(QStringLiteral("b"));
  c.Insert(QStringLiteral("ä"));
  EXPECT_EQ(hex(Stored(c)), "33 00 02 00 05 00 05 00 01 84 01 62 00");
  auto back = Reload<tStringCollection>(Stored(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->At(0), QStringLiteral("ä"));

  // The Ex variant also stores its IgnoreCase and Duplicates flags, and Reload must restore
  // IgnoreCase.
  tStringCollectionEx ex(1, 1);
  ex.IgnoreCase = 1;
  ex.Duplicates = 1;
  ex.Insert(QStringLiteral("A"));
  EXPECT_EQ(hex(Stored(ex)), "A7 69 01 00 01 00 01 00 01 41 01 01");
  auto exBack = Reload<tStringCollectionEx>(Stored(ex));
  ASSERT_TRUE(exBack);
  EXPECT_EQ(exBack->IgnoreCase, 1);

  // The unsorted variant keeps insertion order, an empty text included; search reports Count (2)
  // as the index when a text is absent.
  tStrUnsortedCollection u(2, 2);
  u.Insert(QStringLiteral("z"));
  u.Insert(QString());
  EXPECT_EQ(hex(Stored(u)), "6E 00 02 00 02 00 02 00 01 7A 00");
  int index = -1;
  EXPECT_FALSE(u.search(QStringLiteral("y"), index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(u.search(QStringLiteral("z"), index));
  EXPECT_EQ(index, 0);
}

TEST_F(CollectionTest, StringOrderIsGermanCollation) {
  // Lower case before upper case, umlauts after their base letter, ß as "ss".
  const QStringList expected = {"a",  "A",  "ä",       "Ä",       "Affe", "b",  "o", "ö",
                                "Öl", "p",  "ss",      "ß",       "st",   "strasse",
                                "Strasse", "Straße", "z",  "Z"};
  tStringCollection c(0, 10);
  // Insertion runs in reverse, so only Insert's sorted placement can rebuild the expected order.
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) c.Insert(*it);
  QStringList got;
  for (int i = 0; i < c.Count(); ++i) got << c.At(i);
  EXPECT_EQ(got, expected);

  // A second equal text is refused, but the comparison is case-sensitive, so "haus" is added.
  tStringCollection dup(2, 2);
  dup.Insert(QStringLiteral("Haus"));
  dup.Insert(QStringLiteral("Haus"));
  EXPECT_EQ(dup.Count(), 1);
  dup.Insert(QStringLiteral("haus"));
  EXPECT_EQ(dup.Count(), 2) << "case-sensitive: a different key";

  // With IgnoreCase, Straße and straße are one key that STRAßE also finds, while STRASSE is a
  // different key that sorts in front at index 0.
  tStringCollectionEx ci(2, 2);
  ci.IgnoreCase = 1;
  ci.Insert(QStringLiteral("Straße"));
  ci.Insert(QStringLiteral("straße"));
  EXPECT_EQ(ci.Count(), 1) << "case-insensitive: the same key";
  int index = -1;
  EXPECT_TRUE(ci.search(QStringLiteral("STRAßE"), index));
  // ß is not the same letter as ss in this collation; it sorts right after it.
  ci.Insert(QStringLiteral("STRASSE"));
  EXPECT_EQ(ci.Count(), 2);
  EXPECT_EQ(ci.At(0), QStringLiteral("STRASSE"));
  // Without case, Ä still ranks above a because the accent counts.
  EXPECT_EQ(LocaleCompareText(QStringLiteral("Ä"), QStringLiteral("a")), 1)
      << "accents still count without case";
}

TEST_F(CollectionTest, StringOrderIsAWordSort) {
  // Pairs in stored order: the first sorts before the second, case-sensitive.
  const std::pair<const char*, const char*> pairs[] = {
      // Hyphen and apostrophe weigh less than any letter; equal letters put the plain word first.
      {"Co", "coop"}, {"coop", "co-op"}, {"co-op", "cop"}, {"its", "it's"}, {"it's", "itself"},
      {"co-op", "Coop"}, {"coop", "Co-op"}, {"-", "a"}, {"", "-"},
      // Blanks and other punctuation keep their weight: before the letters.
      {"co op", "coop"}, {"co op", "co-op"}, {"co.op", "coop"}, {"a b", "ab"},
      // Case and accents.
      {"a", "A"}, {"A", "ä"}, {"ä", "Ä"}, {"Ä", "b"}, {"Öl", "p"}, {"ss", "ß"}, {"ß", "st"},
      {"Strasse", "Straße"}, {"Straße", "strasse-x"},
      // Digits before letters, compared digit by digit.
      {"1", "2"}, {"10", "2"}, {"9", "a"}, {"a1", "a-2"}, {"12", "1-2"},
  };
  for (const auto& [first, second] : pairs) {
    const QString a = QString::fromUtf8(first), b = QString::fromUtf8(second);
    // The results must be exactly -1, 0 and 1, not just their signs, in both directions and for
    // equal texts.
    EXPECT_EQ(LocaleCompareStr(a, b), -1) << first << " < " << second;
    EXPECT_EQ(LocaleCompareStr(b, a), 1) << second << " > " << first;
    EXPECT_EQ(LocaleCompareStr(a, a), 0) << first;
  }
  // Without case the marks still count: "coop" and "co-op" are different keys.
  EXPECT_EQ(LocaleCompareText(QStringLiteral("COOP"), QStringLiteral("co-op")), -1);
  // Only the case differs here, so the texts are equal.
  EXPECT_EQ(LocaleCompareText(QStringLiteral("CO-OP"), QStringLiteral("co-op")), 0);
  EXPECT_EQ(LocaleCompareText(QStringLiteral("co-op"), QStringLiteral("COP")), -1);

  // Inserted in any order, the six texts come out in word-sort order.
  const QStringList sorted = {"Co", "coop", "co-op", "cop", "its", "it's"};
  tStringCollection c(0, 10);
  // Inserted in a scrambled order, so only the comparison decides where each text goes.
  for (const int i : {3, 5, 1, 0, 4, 2}) c.Insert(sorted[i]);
  QStringList got;
  for (int i = 0; i < c.Count(); ++i) got << c.At(i);
  EXPECT_EQ(got, sorted);

  // A collection stored in this order is found again item by item after loading.
  QByteArray file = fromHex("33 00 06 00 06 00 0A 00");
  for (const QString& t : sorted) file += char(t.size()) + t.toLatin1();
  file += char(0);
  // Only the bytes after the 8-byte header are compared, because c's Limit comes from growing from
  // 0.
  EXPECT_EQ(Stored(c).mid(8), file.mid(8)) << "same items in the same order";
  auto back = Reload<tStringCollection>(file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Count(), 6);
  // search on the loaded data must find each text at its own index, so the binary search agrees
  // with the stored order.
  for (int i = 0; i < sorted.size(); ++i) {
    int index = -1;
    EXPECT_TRUE(back->search(sorted[i], index)) << sorted[i].toStdString();
    EXPECT_EQ(index, i) << sorted[i].toStdString();
  }
  // co-op is already held; co'op is new and falls between coop and co-op.
  EXPECT_FALSE(back->Insert(QStringLiteral("co-op"))) << "already held";
  EXPECT_TRUE(back->Insert(QStringLiteral("co'op")));
  EXPECT_EQ(back->At(1), QStringLiteral("coop"));
  EXPECT_EQ(back->At(2), QStringLiteral("co'op")) << "apostrophe before hyphen at the same place";
  EXPECT_EQ(back->At(3), QStringLiteral("co-op"));
}

// ------------------------------------------------------------------ values

TEST_F(CollectionTest, ItemCollectionsStoreRawValues) {
  // Each entry is one 32-bit value; AddWords packs its first word into the low half and its second
  // into the high half.
  tItemCollection c(2, 3);
  c.AddInteger(-2);
  c.AddWords(1, 2);
  EXPECT_EQ(hex(Stored(c)), "35 00 02 00 02 00 03 00 FE FF FF FF 01 00 02 00");
  EXPECT_EQ(c.GetLoWord(1), 1);
  EXPECT_EQ(c.GetHiWord(1), 2);
  // SetHiWord replaces only the upper 16 bits, so entry 1 becomes 0xABCD0001.
  c.SetHiWord(1, 0xABCD);
  EXPECT_EQ(c.GetInteger(1), static_cast<int32_t>(0xABCD0001));
  // AddSingle stores the float's bits, so 1.5f reads back as the integer 0x3FC00000.
  c.AddSingle(1.5f);
  EXPECT_EQ(c.GetSingle(2), 1.5f);
  EXPECT_EQ(c.GetInteger(2), 0x3FC00000);
  EXPECT_EQ(c.IndexOfInteger(-2), 0);
  EXPECT_EQ(c.IndexOfInteger(5), -1);

  // ExFlag is written as its own byte right after the class ID, ahead of the count, and must
  // survive the round trip.
  TExItemCollection ex(1, 1);
  ex.ExFlag = 0x5A;
  ex.AddInteger(3);
  const QByteArray exStored = Stored(ex);
  EXPECT_EQ(hex(exStored), "36 00 5A 01 00 01 00 01 00 03 00 00 00");
  auto exBack = Reload<TExItemCollection>(exStored);
  ASSERT_TRUE(exBack);
  EXPECT_EQ(exBack->ExFlag, 0x5A);

  // Values stay ascending and the second 5 is dropped, so four inserts leave three entries.
  tSortedItemCollection sorted(4, 4);
  for (int v : {5, -7, 0, 5}) sorted.InsertValue(v);
  EXPECT_EQ(sorted.Count(), 3);
  EXPECT_EQ(sorted.GetValue(0), -7);
  int index = -1;
  EXPECT_TRUE(sorted.SearchValue(5, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(hex(Stored(sorted)),
            "79 00 03 00 04 00 04 00 F9 FF FF FF 00 00 00 00 05 00 00 00 00");
  auto back = Reload<tSortedItemCollection>(Stored(sorted));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetValue(2), 5);
}

// Each case starts from a collection holding 42, so valid text must replace the old contents.
// Ranges expand inclusively, a reversed range such as 5-1 adds nothing, empty sections are
// skipped, a repeated value is kept, and an invalid section throws with its text in the message.
TEST_F(CollectionTest, SetRangeText) {
  struct Case {
    const char* text;
    std::vector<int32_t> values;
    const char* error;
  };
  const Case cases[] = {
      {"1-5;7", {1, 2, 3, 4, 5, 7}, nullptr},
      {" 1 - 3 ; ; 2 ", {1, 2, 3, 2}, nullptr},
      {"5-1", {}, nullptr},
      {"", {}, nullptr},
      {"+4;-2--1", {}, "Der Abschnitt \"-2--1\" ist kein gültiger Bereich."},
      {"3-", {}, "Der Abschnitt \"3-\" ist kein gültiger Bereich."},
      {"-3", {}, "Der Abschnitt \"-3\" ist kein gültiger Bereich."},
      {"x", {}, "Der Abschnitt \"x\" konnte nicht ausgewertet werden.\r'x' ist kein gültiger Integerwert"},
      {"1-b2", {}, "Der Abschnitt \"1-b2\" konnte nicht ausgewertet werden.\r'b2' ist kein gültiger Integerwert"},
      {"99999999999", {}, "Der Abschnitt \"99999999999\" konnte nicht ausgewertet werden.\r'99999999999' ist kein gültiger Integerwert"},
  };
  for (const Case& c : cases) {
    tItemCollection items(0, 16);
    items.AddInteger(42);
    try {
      items.SetRangeText(QString::fromUtf8(c.text));
      EXPECT_EQ(c.error, nullptr) << c.text;
      std::vector<int32_t> got;
      for (int i = 0; i < items.Count(); ++i) got.push_back(items.GetInteger(i));
      EXPECT_EQ(got, c.values) << c.text;
    } catch (const Exception& e) {
      // A case that expects values but throws is reported together with the thrown message.
      ASSERT_NE(c.error, nullptr) << c.text << ": " << e.Message().toStdString();
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.error));
    }
  }
}

// Index and filter definitions: numbering, entries, key parts, key layouts, filters,
// key comparison, stored forms and the definition errors.
#include <gtest/gtest.h>

#include "objectdbsupport.h"

using namespace objectdbtest;

namespace {

// Fixture without additions; the definitions here are built in memory without a database.
class IndexDefinition : public ObjectDbFixture {};

// Sets IndexNumber directly and so skips the numbering in AddDefinition. The number is narrowed to
// int8_t.
std::unique_ptr<tIndexDefinition> Def(int number, const QString& name = QStringLiteral("Code")) {
  auto d = MakeStreamable<tIndexDefinition>(name, false, 0, false, 0);
  d->IndexNumber = static_cast<int8_t>(number);
  return d;
}

// Runs f and returns the text of an Exception, or "(keine Ausnahme)" if nothing is thrown.
// Exceptions of other types pass through.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("(keine Ausnahme)");
}

TEST_F(IndexDefinition, NextFreeIndexNumberFillsTheSmallestGap) {
  struct Case {
    std::vector<int> numbers;
    int next;
  } cases[] = {{{10, 11, 13}, 12}, {{10, 11, 12}, 13}, {{}, 10}, {{11}, 10}};
  for (const Case& c : cases) {
    tIndexList list;
    for (int n : c.numbers) list.Insert(std::unique_ptr<tStreamable>(Def(n).release()));
    EXPECT_EQ(list.NextFreeIndexNumber(), c.next);
  }
  tIndexList list;
  for (int n : {10, 12}) list.Insert(std::unique_ptr<tStreamable>(Def(n).release()));
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Neu"), false, 0, false, 0);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
  // AddDefinition numbers the new definition 11, the gap between 10 and 12, and returns the one it
  // now holds.
  EXPECT_EQ(list.AddDefinition(std::move(d))->IndexNumber, 11);
  // Position 1 holding 11 shows the list is kept in number order: the new definition sits between
  // 10 and 12.
  EXPECT_EQ(list.IndexNumberAt(1), 11);
  EXPECT_EQ(list.FindDefinition(11)->Name, QStringLiteral("Neu"));
  list.DeleteDefinition(11);
  EXPECT_FALSE(list.FindDefinition(11));
  // A definition without items has key length 1, just its index-number byte. A number not in the
  // list gives 0.
  EXPECT_EQ(list.KeyLength(12), 1);
  EXPECT_EQ(list.KeyLength(13), 0);
}

TEST_F(IndexDefinition, EntryLayout) {
  auto o = MakeObj(QStringLiteral("Müller"), -2, 77);
  // A record number with four distinct bytes shows their order in the entry.
  o->SetRecordNo(0x01020304);
  // 10 and 68 are the lowest and highest index numbers an entry can mark.
  for (int number : {10, 68}) {
    auto d = Def(number);
    d->AddField(QStringLiteral("code"), dtShortString, 0, true, 20);  // caption any case
    d->AddField(QStringLiteral("Zahl"), dtInt16, 0, false, 2);
    auto e = d->BuildIndexEntry(o.get());
    ASSERT_TRUE(e);
    const QByteArray b(reinterpret_cast<const char*>(e->data()), kIndexEntrySize);
    // Entry layout: record number at 0, index number at 4, class at 6, then one membership byte
    // per index from 8 to 66. Only byte number - 2 is set, to the number: 10 gives byte 8, 68
    // gives byte 66. Key parts start at 67.
    EXPECT_EQ(I32(b, 0), 0x01020304);
    EXPECT_EQ(U16(b, 4), number);
    EXPECT_EQ(U16(b, 6), kTestObjClass);
    for (int i = 8; i < 67; ++i) EXPECT_EQ(uint8_t(b[i]), i == number - 2 ? number : 0) << i;
    // "Müller" upper-cased in the Windows code page, zero-filled to 21 bytes, then -2.
    EXPECT_EQ(b.mid(67, 21), QByteArray("M\xDCLLER") + QByteArray(15, '\0'));
    // The Int16 Zahl of -2 follows the 21 text bytes, at offset 88.
    EXPECT_EQ(b.mid(88, 2), B().u16(0xFFFE).b);
    // Everything after the key parts up to kIndexEntrySize is zero.
    EXPECT_EQ(b.mid(90), QByteArray(kIndexEntrySize - 90, '\0'));
  }
}

TEST_F(IndexDefinition, TextKeyPartIsCutAndUpperCased) {
  auto o = MakeObj(QStringLiteral("Müller"));
  auto d = Def(10);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 4);
  // 6 = 1 byte for the index number + 4 + 1 for the text item; a text item takes its length plus
  // one byte.
  EXPECT_EQ(d->KeyLength(), 6);
  std::vector<uint8_t> key;
  int len = d->KeyLength();
  d->BuildKeyFromObject(o.get(), key, len);
  // Index number 10, then "Müller" cut to four characters, upper-cased, then a zero byte.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), len), QByteArray("\x0AM\xDCLL\0", 6));
  // Without UpperCase the text stays as it is.
  auto plain = Def(11);
  plain->AddField(QStringLiteral("Code"), dtShortString, 0, false, 10);
  len = plain->KeyLength();
  plain->BuildKeyFromObject(o.get(), key, len);
  // Index 11's byte 0x0B, then the text with its case kept.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), 7), QByteArray("\x0BM\xFCller", 7));
  // A buffer too short for the items is a faulty definition.
  len = 3;
  EXPECT_EQ(MessageOf([&] { plain->BuildKeyFromObject(o.get(), key, len); }),
            QStringLiteral("Fehlerhafte Indexdefinition für Index \"Code\"."));
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(key.empty());
  // Keys from values: a QString for text items.
  const QString v = QStringLiteral("Ab");
  const void* values[] = {&v};
  // Filled with 0xEE first so the check shows that every byte is written: number 11, "Ab", then
  // zeros to the key length of 12.
  std::vector<uint8_t> k(static_cast<size_t>(plain->KeyLength()), 0xEE);
  plain->BuildKeyFromValues(k.data(), values, 0);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(k.data()), int(k.size())), QByteArray("\x0B" "Ab") + QByteArray(9, '\0'));
}

TEST_F(IndexDefinition, ClassRestrictedDefinition) {
  // Restricted to kTestObjClass, with ClassInKey set.
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Nur Test"), false, kTestObjClass, true, 0);
  d->IndexNumber = 12;
  d->AddField(QStringLiteral("Zahl"), dtByte /* ignored: the field's own type */, 0, false, 1);
  ASSERT_EQ(d->Count(), 1);
  auto* item = dynamic_cast<tClassIndexItem*>(d->GetItem(0));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->DataType, dtInt16);
  // The item refers to the class field by an ID made from the class and field number 2.
  EXPECT_EQ(item->ClassFieldID, MakeFieldID(kTestObjClass, 2));
  // 5 = index-number byte + 2 bytes of class + 2 bytes of Int16.
  EXPECT_EQ(d->KeyLength(), 5);

  auto mine = MakeObj(QStringLiteral("A"), 3);
  auto other = MakeStreamable<tOtherObj>();
  EXPECT_TRUE(d->BuildIndexEntry(mine.get()));
  // An object of another class gets no entry. BuildKeyFromObject reports this by setting len to 0.
  EXPECT_FALSE(d->BuildIndexEntry(other.get()));
  std::vector<uint8_t> key(9, 1);
  int len = 5;
  d->BuildKeyFromObject(other.get(), key, len);
  EXPECT_EQ(len, 0);
  len = 5;
  d->BuildKeyFromObject(mine.get(), key, len);
  // Index number 12, then the class number, then Zahl 3.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), 5), B().u8(12).u16(kTestObjClass).u16(3).b);
  // ClassInKey is taken only with a class number.
  EXPECT_EQ(MakeStreamable<tIndexDefinition>(QStringLiteral("x"), false, 0, true, 0)->ClassInKey, 0);
}

TEST_F(IndexDefinition, DefinitionErrors) {
  auto any = MakeStreamable<tIndexDefinition>(QStringLiteral("Alle"), false, 0, false, 0);
  // The data type is refused before any item is added.
  EXPECT_EQ(MessageOf([&] { any->AddField(QStringLiteral("X"), dtExtended, 0, false, 10); }),
            QStringLiteral("Unzulässiger Datentyp für ein Schlüsselfeld."));
  // A length of 0 is refused.
  EXPECT_EQ(MessageOf([&] { any->AddField(QStringLiteral("Code"), dtShortString, 0, false, 0); }),
            QStringLiteral("Ungültige Längenangabe für Indexfeld \"Code\"."));
  auto cls = MakeStreamable<tIndexDefinition>(QStringLiteral("Klasse"), false, kTestObjClass, false, 0);
  // For a class-bound definition the field must exist in that class; the message names the class.
  EXPECT_EQ(MessageOf([&] { cls->AddField(QStringLiteral("Fehlt"), dtShortString, 0, false, 5); }),
            QStringLiteral("Ein Feld mit dem Namen \"Fehlt\" existiert in der Klasse \"Testobjekt\" nicht."));
  // Failed AddField calls leave both definitions without items.
  EXPECT_EQ(any->Count(), 0);
  EXPECT_EQ(cls->Count(), 0);
  // An object without the field enters no index.
  auto d = Def(10);
  // Without a class, an unknown field name is accepted here; the object lacking it then gets no
  // entry.
  d->AddField(QStringLiteral("Unbekannt"), dtInt32, 0, false, 4);
  EXPECT_FALSE(d->BuildIndexEntry(MakeObj(QStringLiteral("A")).get()));
}

TEST_F(IndexDefinition, KeyLayout) {
  // Allowing duplicates only sets the low bit of each segment's flags (0x0312 to 0x0313, 0x0302 to
  // 0x0303).
  for (bool dup : {false, true}) {
    auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), dup, 0, false, 0);
    d->IndexNumber = 10;
    d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 20);
    std::vector<uint8_t> layout;
    int len = 0;
    d->GetKeySpec(layout, len);
    // Two key segments of 16 bytes each.
    ASSERT_EQ(len, 32);
    const int f = dup ? 1 : 0;
    // The first segment covers index 10's membership byte (entry offset 8, position 9 when counted
    // from 1). The second covers the 21 text bytes at offset 67 (position 68).
    const QByteArray want = B().u16(9).u16(1).u16(0x0312 + f).u32(0).u8(0).u8(0).u16(0).u8(10).u8(0).b +
                            B().u16(68).u16(21).u16(0x0302 + f).u32(0).u8(11).u8(255).u16(0).u8(10).u8(0).b;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(layout.data()), len), want);
  }
  // With ClassInKey and two items: a class segment, then positions advance by the lengths.
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("K"), false, kTestObjClass, true, 0);
  d->IndexNumber = 20;
  d->AddField(QStringLiteral("Gruppe"), 0, 0, false, 4);
  // The extra arguments show only in the fourth segment: its flags word, and the 7 in the byte
  // where the third segment has 255.
  d->AddField(QStringLiteral("Zahl"), 0, 0, false, 2, true, 7);
  std::vector<uint8_t> layout;
  int len = 0;
  d->GetKeySpec(layout, len);
  // Four segments of 16 bytes each.
  ASSERT_EQ(len, 64);
  const QByteArray want = B().u16(19).u16(1).u16(0x0312).u32(0).u8(0).u8(0).u16(0).u8(20).u8(0).b +
                          B().u16(7).u16(2).u16(0x0312).u32(0).u8(0).u8(0).u16(0).u8(20).u8(0).b +
                          B().u16(68).u16(4).u16(0x0312).u32(0).u8(1).u8(255).u16(0).u8(20).u8(0).b +
                          B().u16(72).u16(2).u16(0x0302).u32(0).u8(1).u8(7).u16(0).u8(20).u8(0).b;
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(layout.data()), len), want);
}

TEST_F(IndexDefinition, FilterEvaluatesLeftToRight) {
  tFilterDefinition f;
  // A filter without conditions matches anything, even a null object.
  EXPECT_TRUE(f.Matches(nullptr));
  // Appends a condition with a fixed answer and link. The filter owns it; the raw pointer is kept
  // to read Calls.
  auto cond = [&](bool answer, uint8_t link) {
    auto c = MakeStreamable<tTestBedingung>();
    c->Answer = [answer](const tStreamable*) { return answer; };
    c->Link = link;
    tTestBedingung* raw = c.get();
    f.Insert(std::unique_ptr<tStreamable>(c.release()));
    return raw;
  };
  tTestBedingung* a = cond(false, 1);  // A AND
  tTestBedingung* b = cond(false, 0);  // B OR
  tTestBedingung* c = cond(true, 0);   // C
  // Read as (A AND B) OR C: A is false, so B is never asked and C decides.
  EXPECT_TRUE(f.Matches(nullptr));
  EXPECT_EQ(a->Calls, 1);
  EXPECT_EQ(b->Calls, 0);
  EXPECT_EQ(c->Calls, 1);
  c->Answer = [](const tStreamable*) { return false; };
  // With C false as well, nothing matches.
  EXPECT_FALSE(f.Matches(nullptr));
}

TEST_F(IndexDefinition, FilterIndexDefinition) {
  auto d = MakeStreamable<tFilterIndexDefinition>(QStringLiteral("Aktive"), true, kTestObjClass, false, 0);
  d->IndexNumber = 10;
  d->AddField(QStringLiteral("Code"), dtShortString, 0, true, 10);
  auto on = MakeObj(QStringLiteral("A"));
  auto off = MakeObj(QStringLiteral("B"));
  off->Aktiv = false;
  // An empty filter indexes every object of the class.
  EXPECT_FALSE(d->HasFilter());
  EXPECT_TRUE(d->BuildIndexEntry(off.get()));
  d->Filter->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tTestBedingung>().release()));
  EXPECT_TRUE(d->HasFilter());
  // Once the condition is in, the active object enters, the inactive one does not, and an object
  // of another class never does.
  EXPECT_TRUE(d->BuildIndexEntry(on.get()));
  EXPECT_FALSE(d->BuildIndexEntry(off.get()));
  EXPECT_FALSE(d->BuildIndexEntry(MakeStreamable<tOtherObj>().get()));

  // Assign copies items and filter; a plain definition is refused.
  d->Filter->Name = QStringLiteral("F");
  auto copy = MakeStreamable<tFilterIndexDefinition>(QString(), false, 0, false, 0);
  // Assign copies name, items, the filter with its name, and IndexNumber.
  copy->Assign(d.get());
  EXPECT_EQ(copy->Name, QStringLiteral("Aktive"));
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Filter->Count(), 1);
  EXPECT_EQ(copy->Filter->Name, QStringLiteral("F"));
  EXPECT_EQ(copy->IndexNumber, 10);
  // Both a plain tIndexDefinition as source and a null source are refused with the same message.
  EXPECT_EQ(MessageOf([&] { copy->Assign(Def(11).get()); }), QStringLiteral("Ungültige Indexdefinitionsinstanz."));
  EXPECT_EQ(MessageOf([&] { Def(11)->Assign(nullptr); }), QStringLiteral("Ungültige Indexdefinitionsinstanz."));
}

TEST_F(IndexDefinition, CompareKeys) {
  auto d = Def(10);
  d->AddField(QStringLiteral("Zahl"), dtInt16, 0, false, 2);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, false, 5);
  // CompareKeys gets only the item parts, with no index-number byte: 2 bytes of Zahl, then 6 bytes
  // of text (length 5 plus one).
  const QByteArray a = B().u16(0xFFFF).b + QByteArray("b\0\0\0\0\0", 6);
  const QByteArray b = B().u16(1).b + QByteArray("a\0\0\0\0\0", 6);
  auto p = [](const QByteArray& x) { return reinterpret_cast<const uint8_t*>(x.constData()); };
  EXPECT_EQ(d->CompareKeys(p(a), p(b)), -1);  // -1 < 1 as signed 16 bits
  EXPECT_EQ(d->CompareKeys(p(b), p(a)), 1);
  const QByteArray c = B().u16(1).b + QByteArray("b\0\0\0\0\0", 6);
  EXPECT_EQ(d->CompareKeys(p(b), p(c)), -1);  // equal numbers: the texts decide
  EXPECT_EQ(d->CompareKeys(p(c), p(c)), 0);
  auto w = Def(11);
  w->AddField(QStringLiteral("Zahl"), dtWord, 0, false, 2);
  EXPECT_EQ(w->CompareKeys(p(a), p(b)), 1);  // 65535 > 1 unsigned
}

TEST_F(IndexDefinition, StoredForms) {
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Code"), true, 0, false, 9);
  d->IndexNumber = 11;
  d->AddField(QStringLiteral("Code"), dtShortString, 3, true, 20);
  // The stream is fixed byte for byte. It contains the names, IndexNumber 11, and the last
  // constructor argument 9 as its final byte.
  const QByteArray want = B().u16(1).u16(5).u16(5).u16(27014).u8(10).u8(3).u8(1).u8(21).str("Code").u8(11)
                              .str("Code").u8(1).u16(0).u8(0).u8(9).b;
  tTVMemoryStream s;
  d->Store(s);
  EXPECT_EQ(s.Data(), want);

  auto cls = MakeStreamable<tIndexDefinition>(QStringLiteral("K"), false, kTestObjClass, false, 0);
  cls->AddField(QStringLiteral("Gruppe"), 0, 0, false, 4);
  tTVMemoryStream c;
  cls->GetItem(0)->Store(c);
  // A class item stores the field's own type (dtInt32 for Gruppe, though 0 was passed), length 4,
  // then the field ID.
  EXPECT_EQ(c.Data(), B().u8(dtInt32).u8(0).u8(0).u8(4).u32(MakeFieldID(kTestObjClass, 3)).b);

  // The index list as a control record round-trips; a damaged number is a read error.
  tIndexList list;
  list.AddDefinition(std::move(d));
  // Wrapped as a control record, the list is stored as control record 1 with owner -1.
  tDbObjectIndexList rec(&list);
  EXPECT_EQ(rec.GetControlNo(), 1);
  EXPECT_EQ(rec.GetOwnerNo(), -1);
  tTVMemoryStream r;
  r.ConvertOem = false;
  r.Put(&rec);
  r.SetPosition(0);
  auto back = r.GetAs<tDbObjectIndexList>();
  ASSERT_TRUE(back);
  ASSERT_EQ(back->IndexList->Count(), 1);
  // AddDefinition renumbered d from 11 to 10, the smallest free number in an empty list.
  EXPECT_EQ(back->IndexList->Definition(0)->IndexNumber, 10);
  QByteArray bad = r.Data();
  // Finds the name "Code" with its length prefix 4, followed by number 10; + 5 skips prefix and
  // name to reach the number byte.
  const int at = bad.indexOf(QByteArray("\x04" "Code", 5) + QByteArray(1, 10)) + 5;  // IndexNumber byte
  ASSERT_GT(at, 5);
  // 69 is just above the highest allowed number, so reading the record must set an error status.
  bad[at] = char(69);
  tTVMemoryStream br;
  br.SetData(bad);
  br.Get();
  EXPECT_NE(br.GetStatus(), 0);
}

// Numbers above 68 have no membership byte, and key parts beyond the key area would
// overwrite the entry: AddDefinition refuses both and keeps the list as it was.
TEST_F(IndexDefinition, AddDefinitionRefusesWhatTheEntryCannotHold) {
  tIndexList list;
  // 10 through 68 takes all 59 numbers.
  for (int n = 10; n <= 68; ++n) list.Insert(std::unique_ptr<tStreamable>(Def(n).release()));
  auto d = MakeStreamable<tIndexDefinition>(QStringLiteral("Zuviel"), false, 0, false, 0);
  d->AddField(QStringLiteral("Code"), dtShortString, 0, false, 5);
  EXPECT_EQ(MessageOf([&] { list.AddDefinition(std::move(d)); }),
            QStringLiteral("Fehlerhafte Indexdefinition für Index \"Zuviel\"."));
  // On refusal AddDefinition does not take the definition from the caller.
  EXPECT_TRUE(d);  // still the caller's
  EXPECT_EQ(list.Count(), 59);

  tIndexList small;
  auto big = MakeStreamable<tIndexDefinition>(QStringLiteral("Breit"), false, 0, false, 0);
  // 201 + 101 bytes of parts after offset 67 would run past the key area.
  big->AddField(QStringLiteral("Code"), dtShortString, 0, false, 200);
  big->AddField(QStringLiteral("Code"), dtShortString, 0, false, 100);
  EXPECT_EQ(MessageOf([&] { small.AddDefinition(std::move(big)); }),
            QStringLiteral("Fehlerhafte Indexdefinition für Index \"Breit\"."));
  EXPECT_EQ(small.Count(), 0);
  // A part must start within the first 255 bytes of the entry (its position has 8 bits).
  auto late = MakeStreamable<tIndexDefinition>(QStringLiteral("Spät"), false, 0, false, 0);
  late->AddField(QStringLiteral("Code"), dtShortString, 0, false, 190);
  late->AddField(QStringLiteral("Zahl"), dtInt32, 0, false, 4);
  // 191 + 4. The Zahl part would start at entry offset 67 + 191 = 258, beyond the 8-bit position.
  EXPECT_EQ(late->KeyPartsLength(), 195);
  EXPECT_EQ(MessageOf([&] { small.AddDefinition(std::move(late)); }),
            QStringLiteral("Fehlerhafte Indexdefinition für Index \"Spät\"."));
  // The largest key that fits: one part of 254 bytes (key length 255).
  auto fits = MakeStreamable<tIndexDefinition>(QStringLiteral("Passt"), false, 0, false, 0);
  fits->AddField(QStringLiteral("Code"), dtShortString, 0, false, 253);
  // 1 + 254: a text part of 253 takes 254 bytes, starting at offset 67.
  EXPECT_EQ(fits->KeyLength(), 255);
  EXPECT_NO_THROW(small.AddDefinition(std::move(fits)));
}

}  // namespace

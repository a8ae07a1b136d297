// Database objects: the record image, list text, header fields, copies and stamps.
#include <gtest/gtest.h>

#include <cstring>

#include "base/text/stringroutines.h"
#include "objectdbsupport.h"

using namespace objectdbtest;

namespace {

class DbObject : public ObjectDbFixture {};

// Fills one stamp: the name by SetShortStr with limit 20, then date and time copied raw, four
// bytes each. In the image the creator stamp starts at 19, its date at 40 and time at 44, so the
// date sits 21 bytes in.
void SetStampBytes(uint8_t* st, const char* name, tDatumRec d, tUhrzeitRec t) {
  dbimage::SetShortStr(st, 20, QString::fromUtf8(name));
  std::memcpy(st + dbimage::StampDate, &d, 4);
  std::memcpy(st + dbimage::StampTime, &t, 4);
}

TEST_F(DbObject, FirstStreamBytesAreTheRecordImage) {
  auto o = MakeObj(QStringLiteral("Test"), 7, 9);
  o->SetRecordNo(5);
  o->SetOwnerNo(12);
  o->SetControlNo(3);
  o->SetFlags(0x5A);
  SetStampBytes(o->CreatorStamp(), "Anna", {1, 2, 2026}, {10, 20, 30, 8});
  SetStampBytes(o->ChangeStamp(), "Bert", {3, 4, 2026}, {11, 21, 31, 9});
  // Record, owner and control numbers are 32-bit at 2, 6 and 10, flags at 18, the creator stamp at
  // 19, the change stamp at 48, the code at 85.
  const QByteArray img = Image(*o);
  ASSERT_GE(img.size(), kRecordImageSize);
  EXPECT_EQ(U16(img, 0), kTestObjClass);
  EXPECT_EQ(I32(img, 2), 5);
  EXPECT_EQ(I32(img, 6), 12);
  EXPECT_EQ(I32(img, 10), 3);
  EXPECT_EQ(U16(img, 14), kTestObjClass);  // class-info id
  EXPECT_EQ(U16(img, 16), kTestObjClass);  // class id
  EXPECT_EQ(uint8_t(img[18]), 0x5A);
  // Names are length-prefixed, so "Anna" takes 5 bytes.
  EXPECT_EQ(img.mid(19, 5), B().str("Anna").b);
  EXPECT_EQ(img.mid(40, 4), B().u8(1).u8(2).u16(2026).b);
  EXPECT_EQ(img.mid(44, 4), B().u8(10).u8(20).u8(30).u8(8).b);
  EXPECT_EQ(img.mid(48, 5), B().str("Bert").b);
  EXPECT_EQ(img.mid(69, 4), B().u8(3).u8(4).u16(2026).b);
  EXPECT_EQ(img.mid(73, 4), B().u8(11).u8(21).u8(31).u8(9).b);
  EXPECT_EQ(img.mid(85, 5), B().str("Test").b);
  // 126..132: the head of what follows (the user data list's stored form).
  tTVMemoryStream rest;
  rest.ConvertOem = false;
  o->UserData().Store(rest);
  ASSERT_EQ(rest.Data().size(), 6);  // Count, Limit, Delta of an empty list
  // Seven bytes from 126: the six list-head bytes at 126 to 131 and one byte at 132.
  EXPECT_EQ(img.mid(126, 7), rest.Data() + QByteArray(1, 4));  // then the length of "Test"
  // The object's own image carries the same header bytes.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(o->Image()) + 2, 124), img.mid(2, 124));
}

TEST_F(DbObject, LoadReadsTheHeaderBack) {
  auto o = MakeObj(QStringLiteral("Test"), 7, 9);
  o->SetRecordNo(5);
  o->SetOwnerNo(12);
  SetStampBytes(o->ChangeStamp(), "Bert", {3, 4, 2026}, {11, 21, 31, 9});
  tTVMemoryStream s;
  s.ConvertOem = false;
  s.Put(o.get());
  // Rewind before reading back the object just put.
  s.SetPosition(0);
  auto back = s.GetAs<tTestObj>();
  ASSERT_TRUE(back);
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(back->GetRecordNo(), 5);
  EXPECT_EQ(back->GetOwnerNo(), 12);
  EXPECT_EQ(back->GetChangeName(), QStringLiteral("Bert"));
  EXPECT_EQ(back->Code, QStringLiteral("Test"));
  EXPECT_EQ(back->Gruppe, 9);

  // A header cut short is a read error, not a half object.
  tTVMemoryStream cut;
  // Only 60 bytes: the read stops inside the change stamp that starts at 48.
  cut.SetData(Image(*o).left(60));
  cut.Get();
  EXPECT_NE(cut.GetStatus(), 0);
}

TEST_F(DbObject, ListTextAndName) {
  auto o = MakeObj(QStringLiteral("Test"));
  o->SetRecordNo(5);
  o->SetOwnerNo(12);
  QString s;
  o->GetListText(s);
  // Record and owner numbers are padded to two digits and separated by two spaces; 123 below keeps
  // all three digits and owner 0 shows as 00.
  EXPECT_EQ(s, QStringLiteral("05  12  Test"));
  o->SetRecordNo(123);
  o->SetOwnerNo(0);
  o->GetListText(s);
  EXPECT_EQ(s, QStringLiteral("123  00  Test"));
  o->SetBezeichnung(QString(50, QLatin1Char('x')));
  // Set with 50 characters, read back as 40.
  EXPECT_EQ(o->GetBezeichnung().size(), 40);
}

TEST_F(DbObject, ClassInfoHasSixReadOnlyStampFields) {
  // Class info of the base database object: six read-only fields numbered 1 to 6.
  auto ci = tDbObject().CreateClassInfo();
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->Added, 0);
  struct F {
    int nr;
    const char* caption;
    tDataType type;
  } fields[] = {{1, "Erstellname", dtShortString},   {2, "Erstelldatum", dtDatum},
                {3, "Erstelluhrzeit", dtUhrzeit},    {4, "Änderungsname", dtShortString},
                {5, "Änderungsdatum", dtDatum},      {6, "Änderungsuhrzeit", dtUhrzeit}};
  EXPECT_EQ(ci->Count(), 6);
  for (const F& f : fields) {
    tBasicClassField* d = ci->FindFieldByID(MakeFieldID(kDbObjectClassID, f.nr));
    ASSERT_TRUE(d) << f.nr;
    EXPECT_EQ(d->GetCaption(), QString::fromUtf8(f.caption));
    EXPECT_EQ(d->DataType, f.type);
    EXPECT_TRUE(d->IsFixedReadOnly());
  }
  EXPECT_FALSE(ci->FindFieldByID(MakeFieldID(kDbObjectClassID, 7)));
}

TEST_F(DbObject, HeaderFieldsThroughTheFieldProtocol) {
  auto o = MakeObj(QStringLiteral("Test"));
  SetStampBytes(o->CreatorStamp(), "Anna", {1, 2, 2026}, {10, 20, 30, 8});
  SetStampBytes(o->ChangeStamp(), "Bert", {3, 4, 2026}, {11, 21, 31, 9});
  o->SetRecordNo(5);
  o->SetOwnerNo(12);
  // One-step path from the test class to the field numbered nr of the base database object class.
  auto path = [](int nr) {
    auto p = MakeStreamable<tFieldPath>(kTestObjClass);
    p->AddField(MakeFieldID(kDbObjectClassID, static_cast<uint16_t>(nr)), false, true, -1);
    return p;
  };
  tDataValue name(dtShortString);
  // Reading returns false and fills the value; field 1 gives the creator name.
  EXPECT_FALSE(o->TransferFieldData(path(1).get(), &name, false, 0));
  EXPECT_EQ(name.GetText(), QStringLiteral("Anna"));
  o->TransferFieldData(path(4).get(), &name, false, 0);
  EXPECT_EQ(name.GetText(), QStringLiteral("Bert"));
  tDataValue date(dtDatum);
  o->TransferFieldData(path(5).get(), &date, false, 0);
  EXPECT_EQ(date.Get<tDatumRec>(), (tDatumRec{3, 4, 2026}));
  tDataValue time(dtUhrzeit);
  o->TransferFieldData(path(3).get(), &time, false, 0);
  EXPECT_EQ(time.Get<tUhrzeitRec>(), (tUhrzeitRec{10, 20, 30, 8}));

  // Fields 7 and 8 (record and owner number) read and write although undescribed.
  tDataValue n(dtInt32);
  o->TransferFieldData(path(7).get(), &n, false, 0);
  EXPECT_EQ(n.Get<int32_t>(), 5);
  o->TransferFieldData(path(8).get(), &n, false, 0);
  EXPECT_EQ(n.Get<int32_t>(), 12);
  n.Set<int32_t>(44);
  o->ClearModified();
  // Writing a new value returns true and marks the object modified; writing the same bytes again
  // returns false.
  EXPECT_TRUE(o->TransferFieldData(path(7).get(), &n, true, 0));
  EXPECT_EQ(o->GetRecordNo(), 44);
  EXPECT_TRUE(o->IsModified());
  EXPECT_FALSE(o->TransferFieldData(path(7).get(), &n, true, 0));  // same bytes
  n.Set<int32_t>(-1);
  EXPECT_TRUE(o->TransferFieldData(path(8).get(), &n, true, 0));
  EXPECT_EQ(o->GetOwnerNo(), -1);
  // Field 9 and a null path are refused.
  EXPECT_FALSE(o->TransferFieldData(path(9).get(), &n, true, 0));
  EXPECT_FALSE(o->TransferFieldData(nullptr, &n, true, 0));
  // A value of another layout is not copied into the header.
  tDataValue wrong(dtDouble);
  // A double against the 32-bit record number is refused; the number stays 44.
  EXPECT_FALSE(o->TransferFieldData(path(7).get(), &wrong, true, 0));
  EXPECT_EQ(o->GetRecordNo(), 44);
}

TEST_F(DbObject, AssignKeepsNumberAndName) {
  auto src = MakeObj(QStringLiteral("Quelle"), 1, 2);
  src->SetRecordNo(7);
  src->SetFlags(3);
  SetStampBytes(src->CreatorStamp(), "Anna", {1, 2, 2026}, {1, 2, 3, 4});
  SetStampBytes(src->ChangeStamp(), "Bert", {5, 6, 2026}, {5, 6, 7, 8});
  auto dst = MakeObj(QStringLiteral("Ziel"));
  dst->SetRecordNo(9);
  dst->SetOwnerNo(4);
  // Assign takes flags and both stamps from the source but keeps the destination's record number,
  // owner number and name.
  dst->Assign(src.get());
  EXPECT_EQ(dst->GetRecordNo(), 9);
  EXPECT_EQ(dst->GetOwnerNo(), 4);
  EXPECT_EQ(dst->GetBezeichnung(), QStringLiteral("Ziel"));
  EXPECT_EQ(dst->GetFlags(), 3);
  // The change stamp follows the creator stamp directly (19 and 48), so one compare over two stamp
  // sizes covers both.
  EXPECT_EQ(0, std::memcmp(dst->CreatorStamp(), src->CreatorStamp(), 2 * kStampSize));
}

TEST_F(DbObject, CompareChangeStamp) {
  auto o = MakeObj(QStringLiteral("A"));
  SetStampBytes(o->ChangeStamp(), "x", {3, 4, 2026}, {0, 0, 30, 10});
  uint8_t st[kStampSize] = {};
  SetStampBytes(st, "y", {3, 4, 2026}, {0, 0, 30, 10});
  // Names differ, date and time match: 0. The date is weighed before the time, so an earlier day
  // gives 1 even with a later time, and a later time on the same day gives -1.
  EXPECT_EQ(o->CompareChangeStamp(st), 0);
  SetStampBytes(st, "y", {2, 4, 2026}, {0, 0, 59, 23});
  EXPECT_EQ(o->CompareChangeStamp(st), 1);
  SetStampBytes(st, "y", {3, 4, 2026}, {0, 0, 31, 10});
  EXPECT_EQ(o->CompareChangeStamp(st), -1);
}

TEST_F(DbObject, AssignStamps60) {
  uint8_t rec[101] = {};  // the header ends with the word at offset 99
  auto w = [&](int off, int v) { dbimage::SetU16(rec, off, static_cast<uint16_t>(v)); };
  // Name as a length byte 6 and six bytes at 52; both stamps take this one name.
  rec[52] = 6;
  std::memcpy(rec + 53, "M\x81LLER", 6);  // DOS ü
  // Words at 77, 75 and 73 fill the date's three parts in that order, giving {24, 12, 1999}; the
  // time words run the same way from 85 down to 79.
  w(77, 24); w(75, 12); w(73, 1999);
  w(85, 50); w(83, 40); w(81, 30); w(79, 20);
  w(91, 1); w(89, 2); w(87, 2003);
  w(99, 9); w(97, 8); w(95, 7); w(93, 6);
  auto o = MakeObj(QStringLiteral("A"));
  o->AssignStamps60(rec);
  EXPECT_EQ(o->GetCreatorName(), QStringLiteral("MüLLER"));
  EXPECT_EQ(o->GetChangeName(), QStringLiteral("MüLLER"));
  EXPECT_EQ(dbimage::StampDatum(o->CreatorStamp()), (tDatumRec{24, 12, 1999}));
  EXPECT_EQ(dbimage::StampUhrzeit(o->CreatorStamp()), (tUhrzeitRec{50, 40, 30, 20}));
  EXPECT_EQ(dbimage::StampDatum(o->ChangeStamp()), (tDatumRec{1, 2, 2003}));
  EXPECT_EQ(dbimage::StampUhrzeit(o->ChangeStamp()), (tUhrzeitRec{9, 8, 7, 6}));

  // A time word of 256 is too big for the byte it fills and throws ERangeError.
  w(83, 256);
  EXPECT_THROW(o->AssignStamps60(rec), ERangeError);
  w(83, 40);
  // -1 becomes the word 65535 in the change date and is refused the same way.
  w(89, -1);
  EXPECT_THROW(o->AssignStamps60(rec), ERangeError);
  // A failed record leaves the stamps as they were.
  EXPECT_EQ(dbimage::StampDatum(o->ChangeStamp()), (tDatumRec{1, 2, 2003}));
  EXPECT_EQ(dbimage::StampUhrzeit(o->CreatorStamp()), (tUhrzeitRec{50, 40, 30, 20}));
}

TEST_F(DbObject, NeverStoredObject) {
  auto o = MakeObj(QStringLiteral("A"));
  EXPECT_EQ(o->GetRecordNo(), 0);
  EXPECT_EQ(o->GetDatenbank(), nullptr);
  // A never-stored object has no database, record number 0 and a lock result of 0.
  EXPECT_EQ(o->Lock(), 0);
  EXPECT_FALSE(o->IsChangedInDatabase());
  EXPECT_EQ(o->GetNummer(), 0);
  // The header names the object's own class from the start.
  EXPECT_EQ(dbimage::GetU16(o->Image(), dbimage::ObjClassID), kTestObjClass);
  EXPECT_EQ(dbimage::GetU16(o->Image(), dbimage::ClassInfoID), kTestObjClass);
}

TEST_F(DbObject, ControlObjectHasOwnerMinusOne) {
  tDBControlObject c(2);
  EXPECT_EQ(c.GetControlNo(), 2);
  EXPECT_EQ(c.GetOwnerNo(), -1);
  // Owner -1 shows as four 0xFF bytes at image offsets 6 to 9.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c.Image()) + 6, 4), QByteArray(4, '\xFF'));
}

// A bare object with empty user data is shorter than the fixed record: the database
// stream fills it with zeros up to 133 bytes and stores that length.
TEST_F(DbObject, ShortImageIsZeroFilledToTheFixedRecord) {
  auto o = MakeStreamable<tDbObject>();
  const QByteArray plain = Image(*o);
  EXPECT_EQ(plain.size(), 132);
  tDBMemoryStream s;
  s.Put(o.get());
  s.PadRecord();
  // PadRecord grows the 132 bytes to the fixed record size, and the stored length matches.
  EXPECT_EQ(s.Size, kRecordImageSize);
  EXPECT_EQ(s.GetStoredLength(), uint32_t(kRecordImageSize));
  EXPECT_EQ(s.GetImage()[132], 0);
  // The first 77 bytes, the header up to the end of the change stamp (48 + 29), match the plain
  // image.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(s.GetImage()), 77), plain.left(77));
}

}  // namespace

// Database users and marks: user numbers, names in any case, marks removed with their
// record, the older marks layout and the stored forms.
#include <gtest/gtest.h>

#include "base/collections/itemcollection.h"
#include "objectdbsupport.h"
#include "platform/recordmanager/recordmanager.h"

using namespace objectdbtest;
namespace rm = platform::recordmanager;

namespace {

// Each test opens the database through the fixture and switches users with LogIn. ops records the
// record-manager operations.
class DbUsers : public ObjectDbFixture {
 protected:
  // Marking the user information as modified makes the new mark be written back when the database
  // closes.
  void AddMark(tObjectDatenbank& db, int32_t recordNo, int32_t number2 = 0) {
    auto m = MakeStreamable<tDBMarkItem>();
    m->RecordNumber = recordNo;
    m->Number2 = number2;
    db.GetUserInfo()->Marks->Insert(std::unique_ptr<tStreamable>(m.release()));
    db.GetUserInfo()->SetModified(true);
  }
  // Reads the stored user information for a user number. It returns {-1} when that control record
  // is no user information, which can be told apart from any real list of marks.
  std::vector<int32_t> MarksOf(tObjectDatenbank& db, int32_t userNo) {
    std::vector<int32_t> r;
    auto o = db.GetObjectFile().ReadControlObject(userNo);
    auto* info = dynamic_cast<tDBObjectUserInfo*>(o.get());
    if (!info) return {-1};
    for (int i = 0; i < info->Marks->Count(); ++i) r.push_back(info->Marks->Mark(i)->RecordNumber);
    return r;
  }
};

// The first user gets 256 and the next one 257. Reopening as a user who is already known must not
// insert or update any record.
TEST_F(DbUsers, NumbersFrom256AndReopeningWritesNothing) {
  EXPECT_EQ(OpenDb()->GetUserNumber(), 256);
  LogIn(QStringLiteral("Bert"));
  EXPECT_EQ(OpenDb()->GetUserNumber(), 257);
  LogIn(QStringLiteral("Anna"));
  ops.clear();
  EXPECT_EQ(OpenDb()->GetUserNumber(), 256);
  for (uint16_t op : ops) EXPECT_TRUE(op != rm::opInsert && op != rm::opUpdate && op != rm::opUpdateChunk) << op;
}

TEST_F(DbUsers, NamesDifferingInCaseAreOneUser) {
  LogIn(QStringLiteral("müller"));
  EXPECT_EQ(OpenDb()->GetUserNumber(), 256);
  LogIn(QStringLiteral("MÜLLER"));
  EXPECT_EQ(OpenDb()->GetUserNumber(), 256);
  tDBUserList users(10, 10);
  // The list hands out numbers from 256 in the same way.
  EXPECT_EQ(AddUser(users, QStringLiteral("Müller")), 256);
  EXPECT_EQ(AddUser(users, QStringLiteral("Meier")), 257);
  EXPECT_EQ(FindUserNumber(users, QStringLiteral("MÜLLER")), 256);
  EXPECT_EQ(FindUserNumber(users, QStringLiteral("meier")), 257);
  // "Mueller" is a different spelling, so no user matches and 0 is returned.
  EXPECT_EQ(FindUserNumber(users, QStringLiteral("Mueller")), 0);
  // Adding a name already present in another case returns its number and adds no entry.
  EXPECT_EQ(AddUser(users, QStringLiteral("müller")), 256);
  EXPECT_EQ(users.Count(), 2);
}

// Anna's marks are on records 1, 2 and 1 again; Bert, user 257, marks record 1 too.
TEST_F(DbUsers, DeletingARecordRemovesTheCurrentUsersMarks) {
  std::vector<std::unique_ptr<tTestObj>> objs;
  {
    auto db = OpenDb();
    for (const char* c : {"A", "B"}) {
      objs.push_back(MakeObj(QString::fromLatin1(c)));
      db->InsertObject(objs.back().get(), true);
    }
    AddMark(*db, 1);
    AddMark(*db, 2);
    AddMark(*db, 1, 5);  // a duplicate
  }
  LogIn(QStringLiteral("Bert"));
  {
    auto db = OpenDb();
    AddMark(*db, 1);
  }
  LogIn(QStringLiteral("Anna"));
  auto db = OpenDb();
  EXPECT_EQ(db->GetUserInfo()->Marks->Count(), 3);
  auto one = db->GetObject(1, false);
  db->DeleteObject(one.get());
  // Both marks on record 1, the duplicate included, are removed; only the mark on record 2 is
  // left.
  ASSERT_EQ(db->GetUserInfo()->Marks->Count(), 1);
  EXPECT_EQ(db->GetUserInfo()->Marks->Mark(0)->RecordNumber, 2);
  EXPECT_TRUE(db->GetUserInfo()->IsModified());
  EXPECT_EQ(MarksOf(*db, 257), std::vector<int32_t>{1});  // Bert's mark stays
  db.reset();
  auto again = OpenDb();
  EXPECT_EQ(MarksOf(*again, 256), std::vector<int32_t>{2});  // written back at close

  // Walking the list when another order is selected.
  tDBObjectUserInfo info(300, nullptr);
  // The second numbers are 6, 7 and 6, so ordering by them puts the two marks on record 4 first
  // and last.
  for (int rn : {4, 3, 4}) {
    auto m = MakeStreamable<tDBMarkItem>();
    m->RecordNumber = rn;
    m->Number2 = 10 - rn;
    info.Marks->Insert(std::unique_ptr<tStreamable>(m.release()));
  }
  info.Marks->SetIndexNr(2);
  tTestObj four;
  four.SetRecordNo(4);
  // RemoveMarks still finds and removes both marks on record 4 when the list is ordered by the
  // second number.
  info.RemoveMarks(&four);
  ASSERT_EQ(info.Marks->Count(), 1);
  EXPECT_EQ(info.Marks->Mark(0)->RecordNumber, 3);
}

TEST_F(DbUsers, OlderMarksLayoutLoadsEmpty) {
  tDBObjectUserInfo info(256, nullptr);
  info.UserFlag = 1;
  info.Values3 = 33;
  tTVMemoryStream s;
  s.ConvertOem = false;
  // The base form, then a plain sorted number collection (121) where the marks belong.
  s.WriteU16(kDBObjectUserInfoClassID);
  // Only the base part is written here; the older marks layout follows.
  info.tDbObject::Store(s);
  tSortedItemCollection old(5, 5);
  old.Insert(int32_t(7));
  s.Put(&old);
  s.WriteU8(1);
  for (int32_t v : {0, 0, 33, 0}) s.WriteI32(v);
  s.SetPosition(0);
  auto back = s.GetAs<tDBObjectUserInfo>();
  ASSERT_TRUE(back);
  // Status 0 shows the old collection was read over in full, so the fields after it are still read
  // at the right place.
  EXPECT_EQ(s.GetStatus(), 0);
  EXPECT_EQ(back->Marks->Count(), 0);
  EXPECT_EQ(back->UserFlag, 1);
  EXPECT_EQ(back->Values3, 33);
  EXPECT_EQ(back->GetControlNo(), 256);
}

TEST_F(DbUsers, StoredForms) {
  tDBUser u(QStringLiteral("Anna"), 256);
  tTVMemoryStream s;
  u.Store(s);
  // A user is stored as a short string name followed by the user number in four bytes.
  EXPECT_EQ(s.Data(), B().str("Anna").u32(256).b);

  tDBMarkItem m;
  m.RecordNumber = 5;
  m.Number2 = -1;
  m.Stamp[0] = 1;
  m.Stamp[1] = 'X';
  tTVMemoryStream ms;
  m.Store(ms);
  // Record number and second number are followed by 29 stamp bytes, two set and 27 zero.
  EXPECT_EQ(ms.Data(), B().u32(5).u32(0xFFFFFFFF).b + QByteArray("\x01X", 2) + QByteArray(27, '\0'));

  // Marks sort by record number, by the second number, and keep duplicates.
  tDBMarkierungen marks;
  // Order 1 sorts by record number, so -1 comes first; order 2 sorts by the second number.
  EXPECT_EQ(marks.IndexNr(), 1);
  for (auto [rn, n2] : std::vector<std::pair<int, int>>{{3, 1}, {-1, 3}, {3, 2}}) {
    auto it = MakeStreamable<tDBMarkItem>();
    it->RecordNumber = rn;
    it->Number2 = n2;
    marks.Insert(std::unique_ptr<tStreamable>(it.release()));
  }
  ASSERT_EQ(marks.Count(), 3);
  EXPECT_EQ(marks.Mark(0)->RecordNumber, -1);
  marks.SetIndexNr(2);
  EXPECT_EQ(marks.Mark(0)->Number2, 1);
  EXPECT_EQ(marks.Mark(2)->Number2, 3);
}

}  // namespace

// Record numbers of new objects: the highest valid number stored + 1, whatever numbers damaged
// records carry; when none is left the insert fails naming the file and stores nothing.
#include <gtest/gtest.h>

#include "objectdbsupport.h"

using namespace objectdbtest;

namespace {

class ObjectDbRecordNumbers : public ObjectDbFixture {
 protected:
  QString Failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
  QStringList Codes(tObjectDatenbank& db) {
    QStringList codes;
    db.SetIndex(0);
    for (auto o = db.Navigate(0); o && codes.size() < 20; o = db.Navigate(1)) codes << dynamic_cast<tTestObj&>(*o).Code;
    return codes;
  }
};

// The last record (C, number 3) renumbered past the checks of an insert, as a damaged file or
// an old program can leave it; then a new object D is inserted.
TEST_F(ObjectDbRecordNumbers, ANewObjectTakesTheHighestValidNumberPlusOne) {
  const struct {
    int32_t last;
    int32_t expected;  // 0: no number is left
  } cases[] = {
      {2147483647, 0},           // the last number taken: nothing may wrap to -2147483648
      {2147483646, 2147483647},  // the last number free
      {-5, 3},                   // negative numbers sort last in the key and do not count
      {-1, 3},                   // (the old rule gave 0, which no read finds)
      {0, 3},                    // a number 0 has no key entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    QFile::remove(Path("objekte.dat"));
    QFile::remove(Path("objekte.dat.idx"));
    auto db = OpenDb();
    for (const char* code : {"A", "B", "C"}) db->InsertObject(MakeObj(QString::fromLatin1(code)).get(), true);
    std::unique_ptr<tDbObject> last = db->GetObject(3, false);
    ASSERT_TRUE(last);
    last->SetRecordNo(c.last);
    db->SetIndex(1);  // the owner key holds every object (0 has no entry in the number keys)
    ASSERT_TRUE(db->GetObjectFile().UpdateObject(last.get(), false, false));
    auto neu = MakeObj(QStringLiteral("D"));
    const QString failure = Failure([&] { db->InsertObject(neu.get(), true); });
    if (c.expected == 0) {
      EXPECT_EQ(failure, QStringLiteral("Fehler in der Datenbank (Testdaten), Datei %1: keine Datensatznummer mehr frei, "
                                        "die höchste (2147483647) ist vergeben.")
                             .arg(Path("objekte.dat")));
      EXPECT_EQ(neu->GetRecordNo(), 0);
      EXPECT_EQ(Codes(*db), (QStringList{"A", "B", "C"}));
    } else {
      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
      EXPECT_EQ(neu->GetRecordNo(), c.expected);
      std::unique_ptr<tDbObject> back = db->GetObject(c.expected, false);
      ASSERT_TRUE(back);
      EXPECT_EQ(dynamic_cast<tTestObj&>(*back).Code, QStringLiteral("D"));
      // The next one follows it, or is refused naming the file.
      auto next = MakeObj(QStringLiteral("E"));
      const QString again = Failure([&] { db->InsertObject(next.get(), true); });
      if (c.expected == 2147483647)
        EXPECT_TRUE(again.contains(QStringLiteral("Datei %1: keine Datensatznummer mehr frei").arg(Path("objekte.dat"))))
            << again.toStdString();
      else
        EXPECT_EQ(next->GetRecordNo(), c.expected + 1);
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
  }
}

}  // namespace

// Calculation databases (code check, new records), the usage proof and the provider base.
#include <gtest/gtest.h>

#include "base/fields/datavalue.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "masterdata/kalk/kalkdatenbank.h"
#include "masterdata/kalk/stammdaten.h"
#include "masterdata/kalksupport.h"

using namespace kalktest;

namespace {

// Replaces the code-entry dialog: Execute passes the shown code to the scripted function, which
// may overwrite it and returns the dialog result (1 accepts the code in these tests, 2 cancels).
class tScriptedCodeEingabe : public tCodeEingabe {
 public:
  explicit tScriptedCodeEingabe(std::function<int(QString&)> f) : f(std::move(f)) {}
  int Execute(QString& Code) override { return f(Code); }
  std::function<int(QString&)> f;
};

// An empty function clears the factory. Otherwise every dialog the factory creates runs its own
// copy of f.
void SetCodeEingabeRunner(std::function<int(QString&)> f) {
  if (!f) {
    SetCodeEingabeFactory({});
    return;
  }
  // The factory copies f, but the test lambdas capture test locals by reference, so the factory
  // must not outlive the test that set it.
  SetCodeEingabeFactory([f]() -> std::unique_ptr<tCodeEingabe> { return std::make_unique<tScriptedCodeEingabe>(f); });
}

class KalkDb : public KalkFixture {
 protected:
  void TearDown() override {
    // The runner is cleared before the fixture's own teardown, so no later dialog calls a lambda
    // whose captured locals are gone.
    SetCodeEingabeRunner({});
    KalkFixture::TearDown();
  }
};

std::unique_ptr<tParent> Record(const char* code) {
  auto p = MakeStreamable<tParent>();
  p->SetCode(QString::fromLatin1(code));
  return p;
}

// A provider with the abstract answers filled by nothing.
class tTestProvider : public tStammdaten {
 public:
  using tStammdaten::tStammdaten;
  std::unique_ptr<tStammdatenObject> GetEFG(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDText(const QString&) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetSTDTextByIdx(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformel(tStammdatenIdx*) override { return nullptr; }
  std::unique_ptr<tStammdatenObject> GetZeitformelByIdx(tStammdatenIdx*) override { return nullptr; }
  // Every time-kind class comes back as 0 and every catalogue code comes back empty.
  int GetZAKlasse(int, int) override { return 0; }
  void GetZACode(int, int, QString& S) override { S.clear(); }
};

}  // namespace

TEST_F(KalkDb, TheDatabaseKnowsTheKindOfItsRecords) {
  auto db = OpenDb();
  // A database of tParent records sits at level 1. It has no class id for index 0 and no
  // usage-proof index.
  EXPECT_EQ(db->ObjektEbene, 1);
  EXPECT_EQ(db->ObjektKlasse, kParentClass);
  EXPECT_EQ(db->GetKlassenID(0), 0);
  EXPECT_EQ(db->GetNachweisIndex(), nullptr);
  // Passing false creates the record without asking for a code, so its code stays empty.
  auto o = db->CreateNewObject(false);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetCode(), QString());
}

TEST_F(KalkDb, CodeExistsLooksForTheExactCode) {
  auto db = OpenDb();
  auto r = Record("47-11");
  db->InsertObject(r.get(), true);
  EXPECT_TRUE(db->CodeExists(QStringLiteral("47-11")));
  // Only the exact code counts: neither the shorter "47" nor the longer "47-11x" is found.
  EXPECT_FALSE(db->CodeExists(QStringLiteral("47")));
  EXPECT_FALSE(db->CodeExists(QStringLiteral("47-11x")));
  // A database without the code index answers "not found" instead of failing.
  auto noCode = OpenDb(false, "ohnecode.dat");
  auto r2 = Record("47-11");
  noCode->InsertObject(r2.get(), true);
  // With this index selected, CodeExists answers false even though the code is stored, and the
  // access path reports the selected index.
  noCode->SetIndex(128 + 10);
  EXPECT_FALSE(noCode->CodeExists(QStringLiteral("47-11")));
  EXPECT_EQ(noCode->GetAccessPath(), 128 + 10);
  int asked = 0;
  SetCodeEingabeRunner([&](QString& code) {
    ++asked;
    code = QStringLiteral("47-11");
    return 1;
  });
  // Because the duplicate check finds nothing, the dialog is shown once and no duplicate question
  // follows.
  auto created = noCode->CreateNewObject(true);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->GetCode(), QStringLiteral("47-11"));
  EXPECT_EQ(asked, 1);
}

TEST_F(KalkDb, AskNewCodeRepeatsOnNoCreatesOnYesAndStopsOnCancel) {
  auto db = OpenDb();
  auto r = Record("X");
  db->InsertObject(r.get(), true);
  const QString question = QStringLiteral(
      "Ein Datensatz mit dem Code \"X\" ist bereits vorhanden.\rSoll trotzdem ein neuer Datensatz erzeugt werden?");
  QStringList shownCodes;
  std::vector<std::pair<int, QString>> answers;
  SetCodeEingabeRunner([&](QString& code) {
    shownCodes << code;
    // Each dialog takes the next scripted answer in order.
    auto [result, text] = answers.front();
    answers.erase(answers.begin());
    if (result == 1) code = text;
    return result;
  });
  // No: the dialog again with the code; then a new code.
  answers = {{1, QStringLiteral("X")}, {1, QStringLiteral("Y")}};
  // Trace: the dialog returns X, which already exists, so the question is shown and answered 7
  // (No). The dialog then opens again showing X and returns Y, which is new. The shown codes are
  // therefore empty first and X second.
  testsupport::presenter().enqueue(7);
  auto o = db->CreateNewObject(true);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetCode(), QStringLiteral("Y"));
  EXPECT_EQ(shownCodes, (QStringList{QString(), QStringLiteral("X")}));
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{question});
  // Yes: the duplicate.
  testsupport::presenter().clear();
  answers = {{1, QStringLiteral("X")}};
  // Answer 6 (Yes) creates the second record with the existing code X.
  testsupport::presenter().enqueue(6);
  o = db->CreateNewObject(true);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetCode(), QStringLiteral("X"));
  // Cancel in the question, and "Abbruch" in the dialog.
  answers = {{1, QStringLiteral("X")}};
  testsupport::presenter().enqueue(2);
  EXPECT_FALSE(db->CreateNewObject(true));
  answers = {{2, QString()}};
  EXPECT_FALSE(db->CreateNewObject(true));
}

TEST_F(KalkDb, UsageConditionStoresItsCodeWithThePrefixStar) {
  tNachweisFilterBedingung c(30110);
  // SetCode trims the spaces and takes the trailing star off into Praefix.
  c.SetCode(QStringLiteral(" 47 *"));
  EXPECT_EQ(c.Code, QStringLiteral("47"));
  EXPECT_EQ(c.Praefix, 1);
  const QByteArray stored = Image(c);
  // The stored image holds a type tag, a byte, the code with its star put back, and then the class
  // id.
  EXPECT_EQ(stored.toHex(' '), B().u16(30136).u8(0).str("47*").u16(30110).b.toHex(' '));
  auto back = FromImage(stored);
  auto* b = dynamic_cast<tNachweisFilterBedingung*>(back.get());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Code, QStringLiteral("47"));
  EXPECT_EQ(b->Praefix, 1);
  EXPECT_EQ(b->KlassenID, 30110);
  // The older layout has no class id; it reads as the calculation section's and is stored
  // under the new id.
  auto old = FromImage(B().u16(30131).u8(1).str("12").b);
  auto* o = dynamic_cast<tNachweisFilterBedingung*>(old.get());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->KlassenID, 30110);
  EXPECT_EQ(o->Praefix, 0);
  EXPECT_EQ(o->Link, 1);
  EXPECT_EQ(Image(*o), B().u16(30136).u8(1).str("12").u16(30110).b);
}

TEST_F(KalkDb, MatchesSearchesTheDescendantsOfOtherClasses) {
  // Two levels of another class above the record that carries the code.
  auto top = MakeStreamable<tChild>();
  top->SetCode(QStringLiteral("0815"));
  auto mid = MakeStreamable<tChild>();
  mid->SetCode(QStringLiteral("0815"));
  mid->AddChild(Record("X"));
  mid->AddChild(Record("4711"));
  top->AddChild(Record("Y"));
  top->AddChild(std::move(mid));
  tNachweisFilterBedingung exact(kParentClass);
  exact.SetCode(QStringLiteral("4711"));
  // "4711" is found two levels down, below the tChild records, so descendants of other classes are
  // searched.
  EXPECT_TRUE(exact.Matches(top.get()));
  exact.SetCode(QStringLiteral("471"));
  EXPECT_FALSE(exact.Matches(top.get()));
  exact.SetCode(QStringLiteral("471*"));
  EXPECT_TRUE(exact.Matches(top.get()));
  // The codes of records of other classes do not count.
  exact.SetCode(QStringLiteral("0815"));
  // Both tChild records carry 0815, but only tParent codes are compared.
  EXPECT_FALSE(exact.Matches(top.get()));
  // A record of the class is compared itself, its children are not searched.
  auto parent = Record("P");
  parent->AddChild(Record("4711"));
  exact.SetCode(QStringLiteral("4711"));
  EXPECT_FALSE(exact.Matches(parent.get()));
  // Case-sensitive.
  exact.SetCode(QStringLiteral("p"));
  EXPECT_FALSE(exact.Matches(parent.get()));
  // An empty prefix matches every record of its class.
  tNachweisFilterBedingung all(kParentClass);
  all.SetCode(QStringLiteral("*"));
  // "*" is an empty prefix: it matches the empty code and top, which has tParent descendants.
  EXPECT_TRUE(all.Matches(parent.get()));
  EXPECT_TRUE(all.Matches(Record("").get()));
  EXPECT_TRUE(all.Matches(top.get()));
  tNachweisFilterBedingung none(kParentClass);
  // An empty code without a prefix matches only a record whose code is empty.
  none.SetCode(QString());
  EXPECT_FALSE(none.Matches(parent.get()));
  EXPECT_TRUE(none.Matches(Record("").get()));
  tDataValue notARecord(dtInt32);
  // Passing a value that is not a record throws instead of returning false.
  EXPECT_THROW(all.Matches(&notARecord), EInvalidCast);
}

TEST_F(KalkDb, UsageIndexDefinitionNamesItsCode) {
  tNachweisIndexDefinition d(kParentClass, kChildClass);
  // The condition takes the class passed second to the definition, and the name shows the code
  // with its star.
  d.GetBedingung()->SetCode(QStringLiteral("47*"));
  QString name;
  d.GetName(name);
  EXPECT_EQ(name, QStringLiteral("Verwendungsnachweis 47*"));
  EXPECT_EQ(d.GetBedingung()->KlassenID, kChildClass);
  auto back = FromImage(Image(d));
  auto* b = dynamic_cast<tNachweisIndexDefinition*>(back.get());
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->GetBedingung());
  // After the round trip the code is stored without the star.
  EXPECT_EQ(b->GetBedingung()->Code, QStringLiteral("47"));
}

TEST_F(KalkDb, TheProviderKeepsAClipboardOnlyWithADictionary) {
  EXPECT_EQ(StammdatenProvider(), nullptr);
  {
    // Constructing the provider makes it the current one, and its destruction at the end of the
    // block clears it again.
    tTestProvider p(QStringLiteral("/stamm"));
    EXPECT_EQ(StammdatenProvider(), &p);
    EXPECT_TRUE(p.GetClipboard());
    EXPECT_EQ(p.GetPfad(), QStringLiteral("/stamm"));
    EXPECT_EQ(p.Trenner, QStringLiteral("."));
    EXPECT_EQ(p.Aktiv, 1);
    // The neutral answers.
    tChild c;
    QString s = QStringLiteral("x");
    p.GetAVCode(&c, s);
    EXPECT_EQ(s, QString());
    EXPECT_TRUE(p.IsReferenzAktuell(nullptr));
    EXPECT_EQ(p.GetReferenzStatus(nullptr), 0);
    EXPECT_EQ(p.CreateReferenzInfo(kParentClass, 1), nullptr);
    EXPECT_EQ(p.CreateReferenzInfoByCode(kParentClass, QStringLiteral("A")), nullptr);
    EXPECT_EQ(p.GetDatenbank(30100), nullptr);
    EXPECT_EQ(p.CreateDatenbank(30108, 0), nullptr);
    // Passing 128 for this id throws a range error instead of returning nullptr.
    EXPECT_THROW(p.CreateDatenbank(30100, 128), ERangeError);
    EXPECT_TRUE(p.IsEFGVeraltet(&c));
    // Records count as outdated, and a null record does not.
    EXPECT_FALSE(p.IsEFGVeraltet(nullptr));
    EXPECT_TRUE(p.IsSTDTextVeraltet(&c));
    EXPECT_TRUE(p.IsZeitformelVeraltet(&c));
    // A record cannot become a reference without a database of its class.
    tParent rec;
    rec.SetReferenz(true);
    EXPECT_FALSE(rec.IsReferenz());
  }
  EXPECT_EQ(StammdatenProvider(), nullptr);
  // With the class dictionary removed, a new provider has no clipboard.
  SetClassDictionaryAccess(nullptr);
  tTestProvider without(QStringLiteral("/stamm"));
  EXPECT_FALSE(without.GetClipboard());
}

// Damaged calculation records: an object of another class where a list expects its entries, a
// value or a group, and records cut short. Each fails to load with the stream's status (and,
// read from the database, with the database's message); none crashes.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "masterdata/abschnittsupport.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kalkobjectliste.h"

using namespace abschnitttest;
using namespace calc;

namespace {

QByteArray Bytes(const tStreamable& o) {
  tTVMemoryStream s;
  s.Put(&o);
  return s.Data();
}

int16_t Status(const QByteArray& image) {
  tTVMemoryStream s;
  s.SetData(image);
  std::unique_ptr<tStreamable> o;
  try {
    o = s.Get();
  } catch (const Exception&) {
    return -999;  // refused with an exception: also no record
  }
  if (s.GetStatus() == 0 && !o) return -998;  // nothing read: no record either
  return s.GetStatus();
}

// The image with the first stored class id Von at or after Ab replaced by Nach.
QByteArray Tausche(QByteArray image, int Ab, uint16_t Von, uint16_t Nach) {
  const QByteArray von{reinterpret_cast<const char*>(&Von), 2};
  const int at = static_cast<int>(image.indexOf(von, Ab));
  if (at < 0) return {};
  image.replace(at, 2, QByteArray(reinterpret_cast<const char*>(&Nach), 2));
  return image;
}

// Where the stored fields of a calculation object's own kind begin: after its class id and
// the part every calculation object stores.
int Anfang(const tKalkObject& o) {
  tTVMemoryStream s;
  o.tKalkObject::Store(s);
  return 2 + static_cast<int>(s.Data().size());
}

class KalkLaden : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    prov->klassen = {{1, 1}, {4, 4}};
    AddText(QStringLiteral("S1"), {1});
    vorgang = MakeStreamable<tVorgang>();
    Add(*vorgang, Abschnitt(QStringLiteral("S1")));
    Add(*vorgang, Abschnitt(QStringLiteral("S1")));
    // Both sections' factor 1 in group 1: the operation holds a group with two members.
    At(*vorgang, 1)->GetEFGWert(1)->SetGruppe(1, true);
    At(*vorgang, 2)->GetEFGWert(1)->SetGruppe(1, true);
  }
  std::unique_ptr<tVorgang> vorgang;
};

}  // namespace

TEST_F(KalkLaden, AnObjectOfAnotherClassInAListFailsTheLoad) {
  ASSERT_EQ(vorgang->GetEigeneEFGGruppen()->Count(), 1);
  const QByteArray op = Bytes(*vorgang);
  const QByteArray ab = Bytes(*At(*vorgang, 1));
  ASSERT_EQ(Status(op), 0);
  ASSERT_EQ(Status(ab), 0);
  const int opAnfang = Anfang(*vorgang);
  const int abAnfang = Anfang(*At(*vorgang, 1));
  struct Fall {
    const char* was;
    const QByteArray* image;
    int ab;
    uint16_t von, nach;
  };
  const Fall faelle[] = {
      {"Kindeintrag als Kindliste", &op, opAnfang, 30119, 30120},
      {"Kindeintrag als Gruppenmitglied", &op, opAnfang, 30119, 30128},
      {"Kindliste als Kindeintrag", &op, opAnfang, 30120, 30119},
      {"Kindlisten als Kindliste", &op, opAnfang, 30216, 30120},
      {"Gruppenmitglied als Kindeintrag", &op, opAnfang, 30128, 30119},
      {"Gruppe als Gruppenmitglied", &op, opAnfang, 30129, 30128},
      {"Zeitsummen als Kostensummen", &op, opAnfang, 30217, 30215},
      {"Einflussgrößenwert als Gruppenmitglied", &ab, abAnfang, 30104, 30128},
      {"Einflussgrößenwert als Kindeintrag", &ab, abAnfang, 30104, 30119},
      {"Werteliste als Gruppe", &ab, abAnfang, 30105, 30129},
      {"Zeitartdaten als Einflussgrößenwert", &ab, abAnfang, 30137, 30104},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    const QByteArray kaputt = Tausche(*f.image, f.ab, f.von, f.nach);
    ASSERT_FALSE(kaputt.isEmpty());
    EXPECT_NE(Status(kaputt), 0);
  }
}

TEST_F(KalkLaden, ARecordCutShortFailsTheLoad) {
  tArbeitsplan plan;
  plan.SetTrg(3);
  for (const QByteArray& image : {Bytes(*vorgang), Bytes(*At(*vorgang, 2)), Bytes(plan)}) {
    ASSERT_EQ(Status(image), 0);
    for (int n = 0; n < image.size(); ++n) {
      const int16_t status = Status(image.left(n));
      if (status == 0) ADD_FAILURE() << "a record cut to " << n << " of " << image.size() << " bytes loads";
    }
  }
}

// Read from the database, the record fails with the database's message; the operation's
// children, read on their own, are still there.
TEST_F(KalkLaden, ADamagedStoredOperationFailsWithTheDatabaseMessage) {
  auto db = OpenDb();
  db->InsertObject(vorgang.get(), true);
  const int32_t nr = vorgang->GetRecordNo();
  ASSERT_GT(nr, 0);
  // While the record is read, the class id of a child entry loads a child list.
  tStreamRegistration entry;
  ASSERT_TRUE(UnregisterStreamClass(kKalkObjectIdxClassID, &entry));
  RegisterStreamClass({kKalkObjectIdxClassID, &CreateFromStream<tKalkObjectListe>});
  QString meldung;
  try {
    db->GetObject(nr, false);
  } catch (const Exception& e) {
    meldung = e.Message();
  }
  UnregisterStreamClass(kKalkObjectIdxClassID);
  ReRegisterStreamClass(entry);
  EXPECT_TRUE(meldung.contains(QStringLiteral("Testkalkulation"))) << meldung.toStdString();
  std::unique_ptr<tDbObject> back = db->GetObject(nr, false);
  auto* v = dynamic_cast<tVorgang*>(back.get());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->GetChildCount(), 2);
  EXPECT_TRUE(v->GetChildObject(2));
}

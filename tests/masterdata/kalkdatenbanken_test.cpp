// The calculation databases with real operations, work plans, parts and articles: the
// usage proof over stored sections, and a whole hierarchy stored and read back.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <array>
#include <functional>

#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "common/recorddamage.h"
#include "common/testsupport.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/pathsettinglist.h"
#include "masterdata/abschnittsupport.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"

using namespace abschnitttest;
using recorddamage::KopiereSatz;
using calc::tAblaufabschnitt;
using calc::tArbeitsplan;
using calc::tArtikel;
using calc::tBauteil;
using calc::tVorgang;

namespace {

class KalkDatenbanken : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    std::unique_ptr<tClassInfo> infos[] = {tVorgang().CreateClassInfo(), tArbeitsplan().CreateClassInfo(),
                                           tBauteil().CreateClassInfo(), tArtikel().CreateClassInfo()};
    for (auto& info : infos) {
      const uint16_t id = info->ClassID;
      stddict.infos.insert(id, std::shared_ptr<tClassInfo>(info.release()));
    }
    const QString kalk = dir.path() + QStringLiteral("/kalk/");
    QDir().mkpath(kalk);
    masterdatasupport::SetStammPfad(app, dir.path() + QLatin1Char('/'));
    TPathSetting* setting = app.PathSettings->GetCurrentSetting();
    if (TNormPath* path = setting->GetKindPath(128))
      path->Directory = kalk;
    else
      setting->AddPath(std::make_unique<TNormPath>(128, kalk, QStringLiteral("Kalkulationsdaten")));
    ASSERT_EQ(app.GetKalkDatenPfad(), kalk);
    SetStammApp(&app);
    prov->klassen = {{1, 1}, {4, 4}};
    // Texts with catalogue codes 47 and 50 and numbers 11, 22 and 00.
    for (const char* code : {"4711", "4722", "5000"}) {
      AddText(QString::fromLatin1(code), {});
      auto* t = static_cast<tSTDText*>(prov->texts.back().get());
      t->AVCode = QString::fromLatin1(code).left(2);
      t->IdentNr->Text = QString::fromLatin1(code).mid(2);
    }
  }
  void TearDown() override {
    SetStammApp(nullptr);
    Fixture::TearDown();
  }

  // A hand-entered section of time kind Zeitart and single time EZ.
  std::unique_ptr<tAblaufabschnitt> Hand(int Zeitart, double EZ, const char* Code = nullptr) {
    auto a = Abschnitt(Code ? QString::fromLatin1(Code) : QString());
    a->SetZeitart(Zeitart);
    a->SetEinzelzeit(EZ);
    return a;
  }
  std::unique_ptr<tVorgang> Vorgang(const char* Code, std::initializer_list<const char*> Texte) {
    auto v = MakeStreamable<tVorgang>();
    v->SetCode(QString::fromLatin1(Code));
    for (const char* t : Texte) v->AddChildObject(Hand(4, 10, t));
    return v;
  }
  // The code a section with the text of this key shows.
  QByteArray Code(const char* Key) { return Abschnitt(QString::fromLatin1(Key))->GetCode().toLatin1(); }
  static QStringList Walk(tObjectDatenbank& db, int Number) {
    QStringList codes;
    db.SetIndex(static_cast<uint8_t>(128 + Number));
    for (auto o = db.Navigate(0); o; o = db.Navigate(1)) codes << dynamic_cast<tStammKalkObject&>(*o).GetCode();
    return codes;
  }
  // The stored records (key 0 of the object file holds no control record).
  static int Saetze(tObjectDatenbank& db) {
    int n = 0;
    db.SetIndex(0);
    for (auto o = db.Navigate(0); o; o = db.Navigate(1)) ++n;
    return n;
  }
  // The records listed by a usage proof for Code, made as a new index of db.
  static QStringList Nachweis(tNachweisDb& db, const QByteArray& Code) {
    auto def = MakeStreamable<tNachweisIndexDefinition>(static_cast<uint16_t>(db.ObjektKlasse), db.GetKlassenID(1));
    def->GetBedingung()->SetCode(QString::fromLatin1(Code));
    tIndexDefinition* d = def.get();
    db.CreateIndex(std::move(def));
    return Walk(db, d->IndexNumber);
  }

  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// Deleting the plan ends in an error, shown as the caller shows it.
void LoeschenScheitert(tArbeitsplan& p, tObjectDatenbank& db) {
  try {
    db.DeleteObject(&p);
    ADD_FAILURE() << "deleted";
  } catch (const EDevException& e) {
    ShowError(e.Message());
  }
}

}  // namespace

TEST_F(KalkDatenbanken, TheDatabasesMakeRecordsOfTheirKind) {
  auto v = tArbeitsvorgangsDB::Create(0);
  EXPECT_EQ(v->ObjektKlasse, 30109);
  EXPECT_EQ(v->ObjektEbene, 1);
  EXPECT_TRUE(dynamic_cast<tVorgang*>(v->CreateNewObject(false).get()));
  // The code index serves the duplicate-code check of new records.
  auto stored = Vorgang("V-100", {"4711"});
  v->InsertObject(stored.get(), true);
  EXPECT_TRUE(v->CodeExists(QStringLiteral("V-100")));
  EXPECT_FALSE(v->CodeExists(QStringLiteral("V-10")));
  EXPECT_FALSE(v->CodeExists(QStringLiteral("47")));
  auto p = tArbeitsplanDB::Create(0);
  EXPECT_EQ(p->ObjektEbene, 2);
  EXPECT_TRUE(dynamic_cast<tArbeitsplan*>(p->CreateNewObject(false).get()));
  auto b = tBauteilDB::Create(0);
  EXPECT_EQ(b->ObjektEbene, 3);
  EXPECT_TRUE(dynamic_cast<tBauteil*>(b->CreateNewObject(false).get()));
  auto a = tArtikelDB::Create(0);
  EXPECT_EQ(a->ObjektKlasse, 30135);
  EXPECT_EQ(a->ObjektEbene, 4);
  EXPECT_TRUE(dynamic_cast<tArtikel*>(a->CreateNewObject(false).get()));
  EXPECT_EQ(a->GetKlassenID(5), 0);
  EXPECT_EQ(a->GetNachweisIndex()->IndexNumber, 12);
}

TEST_F(KalkDatenbanken, TheUsageProofFindsTheOperationsWhoseSectionsUseACode) {
  auto db = tArbeitsvorgangsDB::Create(0);
  auto v1 = Vorgang("V1", {"4711", nullptr});
  auto v2 = Vorgang("V2", {"4722", "5000"});
  auto v3 = Vorgang("V3", {"5000"});
  for (tVorgang* v : {v1.get(), v2.get(), v3.get()}) db->InsertObject(v, true);
  // The sections are records of their own, in no index of the operations.
  EXPECT_EQ(Walk(*db, 10).size(), 3);
  EXPECT_EQ(Walk(*db, 11), (QStringList{"V1", "V2", "V3"}));
  // The default proof (no code) finds the operation with a section without standard text.
  EXPECT_EQ(Walk(*db, 12), QStringList{QStringLiteral("V1")});

  // The code a section shows: catalogue, time kind and number ("47 …11").
  ASSERT_TRUE(Code("4711").startsWith("47 ") && Code("4711").endsWith(" 11")) << Code("4711").constData();
  EXPECT_EQ(Nachweis(*db, Code("4711")), QStringList{QStringLiteral("V1")});  // index 13
  EXPECT_EQ(Nachweis(*db, "47*"), (QStringList{"V1", "V2"}));                // index 14
  EXPECT_EQ(Nachweis(*db, Code("5000")), (QStringList{"V2", "V3"}));
  EXPECT_EQ(Nachweis(*db, "50"), QStringList());
  EXPECT_EQ(Nachweis(*db, "4711"), QStringList());

  // Read back with its sections still in the database: removing the section with 4711 takes
  // the operation out of both proofs, the sections being read from the database for the
  // new index entries.
  db->SetIndex(0);
  auto back = db->GetObject(v1->GetRecordNo(), false);
  auto* b = dynamic_cast<tVorgang*>(back.get());
  ASSERT_TRUE(b);
  ASSERT_EQ(b->GetChildCount(), 2);
  EXPECT_EQ(b->Liste0()->GetEntry(1)->Child, nullptr);
  b->DeleteChild(1);
  ASSERT_TRUE(db->UpdateObject(b, true, false));
  EXPECT_EQ(Walk(*db, 13), QStringList());
  EXPECT_EQ(Walk(*db, 14), QStringList{QStringLiteral("V2")});
  EXPECT_EQ(Walk(*db, 12), QStringList{QStringLiteral("V1")});
}

TEST_F(KalkDatenbanken, AWholeHierarchyIsStoredAndReadBack) {
  // Article → 2 parts → 2 work plans each → 2 operations each → a setup and two basic
  // sections each.
  auto artikel = MakeStreamable<tArtikel>();
  artikel->SetCode(QStringLiteral("ART"));
  for (int b = 1; b <= 2; ++b) {
    auto bauteil = MakeStreamable<tBauteil>();
    bauteil->SetCode(QStringLiteral("B%1").arg(b));
    for (int p = 1; p <= 2; ++p) {
      auto plan = MakeStreamable<tArbeitsplan>();
      plan->SetCode(QStringLiteral("P%1%2").arg(b).arg(p));
      for (int v = 1; v <= 2; ++v) {
        auto vorgang = MakeStreamable<tVorgang>();
        vorgang->SetCode(QStringLiteral("V%1%2%3").arg(b).arg(p).arg(v));
        vorgang->AddChildObject(Hand(1, 100));
        vorgang->AddChildObject(Hand(4, v * 10.0, "4711"));
        vorgang->AddChildObject(Hand(4, 5));
        vorgang->SetStueckzahl(2);
        plan->AddChildObject(std::move(vorgang));
      }
      bauteil->AddChildObject(std::move(plan));
    }
    artikel->AddChildObject(std::move(bauteil));
  }
  const double trg = static_cast<double>(artikel->GetTrg());
  const double tg = static_cast<double>(artikel->GetTg());
  const double ta = static_cast<double>(artikel->GetTa());
  // Per operation: trg 100, tg (10 or 20 + 5) × 2; eight operations.
  EXPECT_DOUBLE_EQ(trg, 800.0);
  EXPECT_DOUBLE_EQ(tg, 4 * (30.0 + 50.0));

  int32_t nr = 0;
  {
    auto db = tArtikelDB::Create(0);
    db->InsertObject(artikel.get(), true);
    nr = artikel->GetRecordNo();
    ASSERT_GT(nr, 0);
    // 1 article, 2 parts, 4 plans, 8 operations, 24 sections.
    EXPECT_EQ(Saetze(*db), 39);
    // Only the article is in the article indexes.
    EXPECT_EQ(Walk(*db, 11), QStringList{QStringLiteral("ART")});
    EXPECT_EQ(Walk(*db, 12), QStringList());
  }

  auto db = tArtikelDB::Create(0);
  db->SetIndex(128 + 11);
  QString code = QStringLiteral("ART");
  const void* values[] = {&code};
  std::unique_ptr<tDbObject> o = db->FindObject(0, values, 0);
  auto* back = dynamic_cast<tArtikel*>(o.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetRecordNo(), nr);
  EXPECT_EQ(back->GetEbene(), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(back->GetTrg()), trg);
  EXPECT_DOUBLE_EQ(static_cast<double>(back->GetTg()), tg);
  EXPECT_DOUBLE_EQ(static_cast<double>(back->GetTa()), ta);

  // The tree is there, read on demand, each record owned by its parent.
  ASSERT_EQ(back->GetChildCount(), 2);
  auto* bauteil = dynamic_cast<tBauteil*>(back->GetChildObject(2));
  ASSERT_TRUE(bauteil);
  EXPECT_EQ(bauteil->GetCode(), QStringLiteral("B2"));
  EXPECT_EQ(bauteil->GetOwnerNo(), nr);
  auto* plan = dynamic_cast<tArbeitsplan*>(bauteil->GetChildObject(1));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->GetCode(), QStringLiteral("P21"));
  auto* vorgang = dynamic_cast<tVorgang*>(plan->GetChildObject(2));
  ASSERT_TRUE(vorgang);
  EXPECT_EQ(vorgang->GetCode(), QStringLiteral("V212"));
  EXPECT_EQ(vorgang->Stueckzahl, 2.0);
  ASSERT_EQ(vorgang->GetChildCount(), 3);
  auto* a = At(*vorgang, 2);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetCode(), QString::fromLatin1(Code("4711")));
  EXPECT_EQ(a->GetZeitart(), 4);
  EXPECT_DOUBLE_EQ(static_cast<double>(a->GetEinzelzeit()), 20.0);
  EXPECT_EQ(a->GetOwnerNo(), vorgang->GetRecordNo());
  EXPECT_EQ(a->GetParent(), vorgang);

  // A changed single time deep down reaches the article, and is stored.
  a->SetEinzelzeit(70);
  EXPECT_DOUBLE_EQ(static_cast<double>(back->GetTg()), tg + 100.0);
  ASSERT_TRUE(db->UpdateObject(back, true, false));
  o.reset();
  db->SetIndex(0);
  auto again = db->GetObject(nr, false);
  auto* g = dynamic_cast<tArtikel*>(again.get());
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(static_cast<double>(g->GetTg()), tg + 100.0);

  // Deleting the article deletes the whole tree.
  db->DeleteObject(g);
  EXPECT_EQ(Saetze(*db), 0);
}

// Damaged lists whose only entry names the next plan in a ring (2 and 3 plans, and a plan
// naming itself), each plan taken as the start. Reading the tree, computing, copying, storing
// and the other uses pass over the entry that closes the ring and show once which records form
// it; deleting ends in an error that names the ring. Every record stays as stored.
TEST_F(KalkDatenbanken, PlansNamingEachOtherInARingEndInAClearError) {
  // Reads every child below Container, depth first; the number of children read.
  std::function<int(tKalkObjectContainer&)> lies = [&](tKalkObjectContainer& c) {
    int n = 0;
    for (int i = 1; i <= c.GetChildCount(); ++i)
      if (auto* k = dynamic_cast<tKalkObjectContainer*>(c.GetChildObject(i))) n += 1 + lies(*k);
    return n;
  };
  int gelesen = -1;
  struct Schritt {
    const char* name;
    std::function<void(tArbeitsplan&, tObjectDatenbank&)> tun;
  };
  const std::vector<Schritt> schritte = {
      {"read", [&](tArbeitsplan& p, tObjectDatenbank&) { gelesen = lies(p); }},
      {"compute",
       [](tArbeitsplan& p, tObjectDatenbank&) {
         p.Invalidate(true);
         (void)p.GetTg();
         (void)p.GetTrg();
         (void)p.GetKosten(3);
         (void)p.IsZeitberechnungOK();
         QString text;
         for (int i = 1; i <= p.GetFehlerAnzahl() + p.GetHinweisAnzahl(); ++i) p.GetFehlerText(i, text);
       }},
      {"copy", [](tArbeitsplan& p, tObjectDatenbank&) { EXPECT_TRUE(p.CreateCopy()); }},
      {"master data",
       [](tArbeitsplan& p, tObjectDatenbank&) {
         (void)p.IsReferenzAktuell();
         p.UpdateStammdaten();
         p.UpdateReferenzen();
       }},
      {"store",
       [](tArbeitsplan& p, tObjectDatenbank& db) {
         (void)p.GetTg();
         p.SetModified(true);
         EXPECT_TRUE(db.UpdateObject(&p, true, false));
       }},
      {"delete",
       LoeschenScheitert},
  };
  for (int n : {1, 2, 3}) {
    auto db = tArbeitsplanDB::Create(0);
    std::vector<int32_t> nr;
    for (int i = 0; i < n; ++i) {
      auto plan = MakeStreamable<tArbeitsplan>();
      plan->SetCode(QStringLiteral("P%1").arg(i));
      plan->AddChildObject(Vorgang("V", {"4711"}));
      db->InsertObject(plan.get(), true);
      nr.push_back(plan->GetRecordNo());
    }
    const auto nummer = [&](int i) { return nr[static_cast<size_t>(i % n)]; };
    for (int i = 0; i < n; ++i) {
      auto o = db->GetObject(nummer(i), false);
      auto* plan = dynamic_cast<tArbeitsplan*>(o.get());
      ASSERT_TRUE(plan);
      plan->Liste0()->GetEntry(1)->Datensatz = nummer(i + 1);
      plan->SetModified(true);
      ASSERT_TRUE(db->UpdateObject(plan, true, false));
    }
    const int saetze = Saetze(*db);
    // Each plan still names the next one, and nothing else changed.
    const auto wieGespeichert = [&] {
      EXPECT_EQ(Saetze(*db), saetze);
      for (int i = 0; i < n; ++i) {
        auto o = db->GetObject(nummer(i), false);
        auto* plan = dynamic_cast<tArbeitsplan*>(o.get());
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->Liste0()->Count(), 1);
        EXPECT_EQ(plan->Liste0()->GetEntry(1)->Datensatz, nummer(i + 1));
      }
    };

    for (const Schritt& schritt : schritte) {
      const bool loeschen = QString(schritt.name) == QLatin1String("delete");
      // A plan naming itself is deleted once (only its real children go with it).
      if (n == 1 && loeschen) continue;
      for (int start = 0; start < n; ++start) {
        SCOPED_TRACE(testing::Message() << n << " plans, " << schritt.name << " from plan " << start);
        QStringList ring;
        for (int i = start; i <= start + n; ++i) ring << QString::number(nummer(i));
        const QString kreis = n == 1 ? QStringLiteral("Der Datensatz %1 verweist auf sich selbst. ").arg(nummer(0))
                                     : QStringLiteral("Die Datensätze ") + ring.join(QStringLiteral(" -> ")) +
                                           QStringLiteral(" verweisen im Kreis aufeinander. ");
        const QString folge = loeschen ? QStringLiteral("Es wurde nichts gelöscht.")
                              : n == 1 ? QStringLiteral("Der Verweis wurde nicht gelesen.")
                                       : QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.")
                                             .arg(nummer(start + n - 1))
                                             .arg(nummer(start));
        testsupport::presenter().clear();
        gelesen = -1;
        {
          auto o = db->GetObject(nummer(start), false);
          auto* plan = dynamic_cast<tArbeitsplan*>(o.get());
          ASSERT_TRUE(plan);
          schritt.tun(*plan, *db);
        }
        // Reading follows each plan of the ring once.
        if (QString(schritt.name) == QLatin1String("read")) {
          EXPECT_EQ(gelesen, n - 1);
        }
        // Shown once, however often the entry is asked and however deep the ring.
        EXPECT_EQ(testsupport::presenter().texts(), QStringList{kreis + folge});
        wieGespeichert();
      }
    }
    testsupport::presenter().clear();
  }
}

namespace {

// The stored bytes of every record of a database file, in the order they were stored (read
// past the record manager, which is closed then).
QByteArray GespeicherteBytes(const QString& Datei) {
  sqlite3* db = nullptr;
  QByteArray bytes;
  if (sqlite3_open_v2(Datei.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT data FROM rm_records ORDER BY rid", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW)
        bytes += QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0)) + "|";
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return bytes;
}

// Reads every child below Container, depth first; the number of containers read.
int LiesAlles(tKalkObjectContainer& c) {
  int n = 0;
  for (int i = 1; i <= c.GetChildCount(); ++i)
    if (auto* k = dynamic_cast<tKalkObjectContainer*>(c.GetChildObject(i))) n += 1 + LiesAlles(*k);
  return n;
}

void Rechne(tKalkObject& o) {
  o.Invalidate(true);
  (void)o.GetTg();
  (void)o.GetTrg();
  (void)o.GetKosten(3);
  (void)o.IsZeitberechnungOK();
}

}  // namespace

// The fuzzer's case: the only section of an operation holds a byte copy of the operation, so
// it reports the operation's number and names itself. Reading, computing, copying and deleting
// the plan above each pass over the damaged section once and say so once; nothing is changed.
TEST_F(KalkDatenbanken, ASectionRecordHoldingItsOperationsBytesIsPassedOverOnce) {
  const QString datei = app.GetKalkDatenPfad() + QStringLiteral("Arbeitsplan.dat");
  int32_t planNr = 0, vorgangNr = 0, abschnittNr = 0;
  {
    auto db = tArbeitsplanDB::Create(0);
    auto plan = MakeStreamable<tArbeitsplan>();
    plan->SetCode(QStringLiteral("P"));
    plan->AddChildObject(Vorgang("V", {"4711"}));
    db->InsertObject(plan.get(), true);
    planNr = plan->GetRecordNo();
    auto* v = dynamic_cast<tVorgang*>(plan->GetChildObject(1));
    ASSERT_TRUE(v);
    vorgangNr = v->GetRecordNo();
    abschnittNr = v->GetChildObject(1)->GetRecordNo();
  }
  KopiereSatz(datei, vorgangNr, abschnittNr);
  const QByteArray vorher = GespeicherteBytes(datei);

  const QString beschaedigt =
      QStringLiteral("Der unter der Nummer %1 gespeicherte Datensatz trägt die Nummer %2. ").arg(abschnittNr).arg(vorgangNr);
  const QString nichtGelesen = QStringLiteral("Der Verweis von %1 auf %2 wurde nicht gelesen.").arg(vorgangNr).arg(abschnittNr);
  struct Schritt {
    const char* name;
    std::function<void(tArbeitsplan&, tObjectDatenbank&)> tun;
    QString folge;
  };
  const Schritt schritte[] = {
      {"read",
       [](tArbeitsplan& p, tObjectDatenbank&) {
         EXPECT_EQ(LiesAlles(p), 1);  // the operation
       },
       nichtGelesen},
      {"compute",
       [](tArbeitsplan& p, tObjectDatenbank&) {
         Rechne(p);
         EXPECT_EQ(p.GetTg(), 0);
       },
       nichtGelesen},
      {"copy",
       [](tArbeitsplan& p, tObjectDatenbank&) {
         std::unique_ptr<tDbObject> kopie = p.CreateCopy();
         auto* k = dynamic_cast<tArbeitsplan*>(kopie.get());
         ASSERT_TRUE(k);
         ASSERT_EQ(k->GetChildCount(), 1);
         auto* v = dynamic_cast<tVorgang*>(k->GetChildObject(1));
         ASSERT_TRUE(v);
         EXPECT_EQ(v->GetChildCount(), 0);  // the damaged section is left out
       },
       nichtGelesen},
      {"delete",
       LoeschenScheitert,
       QStringLiteral("Es wurde nichts gelöscht.")},
  };
  for (const Schritt& schritt : schritte) {
    SCOPED_TRACE(schritt.name);
    testsupport::presenter().clear();
    {
      auto db = tArbeitsplanDB::Create(0);
      // Navigating the plans (the record-number index holds the plans only).
      db->SetIndex(128 + 10);
      int plaene = 0;
      for (auto o = db->Navigate(0); o; o = db->Navigate(1)) {
        auto* plan = dynamic_cast<tArbeitsplan*>(o.get());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->GetRecordNo(), planNr);
        ++plaene;
        schritt.tun(*plan, *db);
      }
      EXPECT_EQ(plaene, 1);
    }
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{beschaedigt + schritt.folge});
    EXPECT_EQ(GespeicherteBytes(datei), vorher);
  }
  testsupport::presenter().clear();
}

// Plans P0 … P30 in a chain where each names the next one twice (damage without a ring): read
// as stored, the chain would read 2 + 4 + … + 2^30 plans. Each record is read once; the second
// entry naming it gives no child and is said once.
TEST_F(KalkDatenbanken, AChainNamingEachNextRecordTwiceReadsEachRecordOnce) {
  constexpr int kTiefe = 30;
  auto db = tArbeitsplanDB::Create(0);
  std::vector<int32_t> nr;
  for (int i = 0; i <= kTiefe; ++i) {
    auto plan = MakeStreamable<tArbeitsplan>();
    db->InsertObject(plan.get(), true);
    nr.push_back(plan->GetRecordNo());
  }
  for (int i = 0; i < kTiefe; ++i) {
    auto o = db->GetObject(nr[static_cast<size_t>(i)], false);
    auto* plan = dynamic_cast<tArbeitsplan*>(o.get());
    ASSERT_TRUE(plan);
    for (int k = 0; k < 2; ++k)
      plan->Liste0()->Eintraege.Insert(MakeStreamable<tKalkObjectIdx>(nr[static_cast<size_t>(i + 1)], nullptr, db.get()));
    plan->Liste0()->SetModified(true);
    ASSERT_TRUE(db->UpdateObject(plan, true, false));
  }
  // Said once per read: the deepest first, as each plan reads its first entry to the end first.
  const QStringList meldungen = {
      QStringLiteral("Der Datensatz %1 wird mehrfach genannt. Der Verweis von %2 auf %1 wurde nicht gelesen.")
          .arg(nr[static_cast<size_t>(kTiefe)])
          .arg(nr[static_cast<size_t>(kTiefe - 1)])};

  const auto oben = [&] {
    auto o = db->GetObject(nr[0], false);
    EXPECT_TRUE(dynamic_cast<tArbeitsplan*>(o.get()));
    return o;
  };
  {
    testsupport::presenter().clear();
    auto o = oben();
    EXPECT_EQ(LiesAlles(dynamic_cast<tArbeitsplan&>(*o)), kTiefe);
    EXPECT_EQ(testsupport::presenter().texts(), meldungen);
  }
  {
    // Computing and copying read the same records once as well.
    testsupport::presenter().clear();
    auto o = oben();
    auto& p = dynamic_cast<tArbeitsplan&>(*o);
    Rechne(p);
    std::unique_ptr<tDbObject> kopie = p.CreateCopy();
    auto* k = dynamic_cast<tArbeitsplan*>(kopie.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(LiesAlles(*k), kTiefe);
    EXPECT_EQ(testsupport::presenter().texts(), meldungen);
  }
  {
    // Deleting the first plan deletes each of the others once.
    testsupport::presenter().clear();
    auto o = oben();
    db->DeleteObject(o.get());
    EXPECT_EQ(Saetze(*db), 0);
    EXPECT_EQ(testsupport::presenter().texts(), QStringList());
  }
}

// ---------------------------------------------------------------------- through the provider

namespace {

// The concrete provider with a fixed time-kind class table: kind 1 books setup time, every
// other kind basic time.
class tKlassenProvider : public tStammdatenAlt {
 public:
  using tStammdatenAlt::tStammdatenAlt;
  int GetZAKlasse(int, int Nummer) override { return Nummer == 1 ? 1 : 4; }
};

class KalkProviderDatenbanken : public kalktest::KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    std::unique_ptr<tClassInfo> infos[] = {tVorgang().CreateClassInfo(), tArbeitsplan().CreateClassInfo(),
                                           tBauteil().CreateClassInfo(), tArtikel().CreateClassInfo(),
                                           tAblaufabschnitt().CreateClassInfo()};
    for (auto& info : infos) {
      const uint16_t id = info->ClassID;
      rdict.infos.insert(id, std::shared_ptr<tClassInfo>(info.release()));
    }
    SetClassDictionaryAccess(&rdict);
    stamm = dir.path() + QStringLiteral("/stamm/");
    kalk = dir.path() + QStringLiteral("/kalk/");
    QDir().mkpath(stamm);
    QDir().mkpath(kalk);
    masterdatasupport::SetStammPfad(app, stamm);
    TPathSetting* setting = app.PathSettings->GetCurrentSetting();
    if (TNormPath* path = setting->GetKindPath(128))
      path->Directory = kalk;
    else
      setting->AddPath(std::make_unique<TNormPath>(128, kalk, QStringLiteral("Kalkulationsdaten")));
    SetStammApp(&app);
  }
  void TearDown() override {
    provider.reset();
    SetStammApp(nullptr);
    KalkFixture::TearDown();
  }
  static std::unique_ptr<tAblaufabschnitt> Hand(int Zeitart, double EZ) {
    auto a = MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
    a->SetZeitart(Zeitart);
    a->SetEinzelzeit(EZ);
    return a;
  }

  stdtexttest::TestDictionary rdict;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  QString stamm, kalk;
  std::unique_ptr<tKlassenProvider> provider;
};

}  // namespace

TEST_F(KalkProviderDatenbanken, AnOperationOfAWorkPlanRefersToAStoredOperation) {
  // The standard operation "STD-1" in the operation database of the calculation-data folder,
  // stored through the provider that opened it.
  { tArbeitsvorgangsDB::Create(0); }
  provider = std::make_unique<tKlassenProvider>(stamm);
  tKalkDatenbank* vdb = provider->GetDatenbank(30109);
  ASSERT_TRUE(vdb);
  auto master = MakeStreamable<tVorgang>();
  master->SetCode(QStringLiteral("STD-1"));
  master->Text = QStringLiteral("Bohren");
  master->AddChildObject(Hand(1, 50));
  master->AddChildObject(Hand(4, 12));
  master->AddChildObject(Hand(4, 8));
  vdb->InsertObject(master.get(), true);
  const int32_t masterNr = master->GetRecordNo();
  // In work-plan calculations a code makes a reference.
  provider->CodeKlassen.InsertValue(30108);

  // A work plan with an operation of its own; giving it the code makes it a reference.
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->SetCode(QStringLiteral("AP-1"));
  auto eigen = MakeStreamable<tVorgang>();
  eigen->AddChildObject(Hand(4, 1));
  plan->AddChildObject(std::move(eigen));
  auto v = MakeStreamable<tVorgang>();
  v->SetStueckzahl(3);
  tVorgang* ref = v.get();
  plan->AddChildObject(std::move(v));
  ref->SetCode(QStringLiteral("STD-1"));
  ASSERT_TRUE(ref->IsReferenz());
  EXPECT_EQ(ref->Text, QStringLiteral("Bohren"));
  ASSERT_EQ(ref->GetChildCount(), 3);
  EXPECT_TRUE(ref->IsReferenzAktuell());
  EXPECT_DOUBLE_EQ(static_cast<double>(ref->GetTrg()), 50.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(ref->GetTg()), 20.0);
  // The own quantity counts in the plan.
  EXPECT_DOUBLE_EQ(static_cast<double>(ref->GetTgAuftrag()), 60.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(plan->GetTg()), 60.0 + 1.0);

  // Stored in the work-plan database and read back: still the reference, with the master's
  // sections read from the operation database.
  {
    auto db = tArbeitsplanDB::Create(0);
    db->InsertObject(plan.get(), true);
  }
  auto db = tArbeitsplanDB::Create(0);
  db->SetIndex(0);
  auto back = db->GetObject(plan->GetRecordNo(), false);
  auto* p = dynamic_cast<tArbeitsplan*>(back.get());
  ASSERT_TRUE(p);
  auto* r = dynamic_cast<tVorgang*>(p->GetChildObject(2));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->IsReferenz());
  EXPECT_EQ(r->GetCode(), QStringLiteral("STD-1"));
  ASSERT_EQ(r->GetChildCount(), 3);
  p->Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTg()), 61.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTrg()), 50.0);
  // The work-plan usage proof finds the plan by the operation's code.
  auto def = MakeStreamable<tNachweisIndexDefinition>(uint16_t{30108}, uint16_t{30109});
  def->GetBedingung()->SetCode(QStringLiteral("STD*"));
  db->CreateIndex(std::move(def));
  db->SetIndex(128 + 13);
  auto found = db->Navigate(0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetRecordNo(), plan->GetRecordNo());
  EXPECT_EQ(db->Navigate(1), nullptr);
  // The master's records stayed where they were.
  vdb->SetIndex(0);
  ASSERT_TRUE(vdb->GetObject(masterNr, false));
  vdb->SetIndex(128 + 10);
  int n = 0;
  for (auto o = vdb->Navigate(0); o; o = vdb->Navigate(1)) ++n;
  EXPECT_EQ(n, 1);
}

// A damaged standard operation whose list names a stored reference to itself: updating a
// plan's reference from the masters reads each master afresh, so only the chain of masters
// being updated finds the ring. It ends at once with the ring shown, and every record stays.
TEST_F(KalkProviderDatenbanken, AMasterWhoseChildRefersToItEndsTheUpdateWithAClearError) {
  { tArbeitsvorgangsDB::Create(0); }
  provider = std::make_unique<tKlassenProvider>(stamm);
  tKalkDatenbank* vdb = provider->GetDatenbank(30109);
  ASSERT_TRUE(vdb);
  auto master = MakeStreamable<tVorgang>();
  master->SetCode(QStringLiteral("STD-1"));
  master->AddChildObject(Hand(4, 12));
  vdb->InsertObject(master.get(), true);
  provider->CodeKlassen.InsertValue(30108);
  auto plan = MakeStreamable<tArbeitsplan>();
  auto v = MakeStreamable<tVorgang>();
  tVorgang* ref = v.get();
  plan->AddChildObject(std::move(v));
  ref->SetCode(QStringLiteral("STD-1"));
  ASSERT_TRUE(ref->IsReferenz());
  // The damage: a copy of the reference stored in the operation database, named by the master.
  std::unique_ptr<tDbObject> kopie = ref->CreateCopy();
  vdb->InsertObject(kopie.get(), true);
  {
    auto o = vdb->GetObject(master->GetRecordNo(), false);
    auto* m = dynamic_cast<tVorgang*>(o.get());
    ASSERT_TRUE(m);
    m->Liste0()->Eintraege.Insert(MakeStreamable<tKalkObjectIdx>(kopie->GetRecordNo(), nullptr, vdb));
    m->Liste0()->SetModified(true);
    ASSERT_TRUE(vdb->UpdateObject(m, false, false));
  }
  vdb->SetIndex(0);
  int saetze = 0;
  for (auto o = vdb->Navigate(0); o; o = vdb->Navigate(1)) ++saetze;

  testsupport::presenter().clear();
  ref->UpdateStammdaten();
  const QString nr = QString::number(master->GetRecordNo());
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Der Datensatz %1 verweist auf sich selbst. Der Verweis wurde nicht gelesen.").arg(nr)});
  int danach = 0;
  for (auto o = vdb->Navigate(0); o; o = vdb->Navigate(1)) ++danach;
  EXPECT_EQ(danach, saetze);
  auto o = vdb->GetObject(master->GetRecordNo(), false);
  auto* m = dynamic_cast<tVorgang*>(o.get());
  ASSERT_TRUE(m);
  ASSERT_EQ(m->Liste0()->Count(), 2);
  EXPECT_EQ(m->Liste0()->GetEntry(2)->Datensatz, kopie->GetRecordNo());
  testsupport::presenter().clear();
}

// The damage of a stored reference among the records of its own master database: in the
// operation database each of the two references of a level names both references of the next
// level. A reference below a container of the same database reads in that container's memory,
// so the read costs what the records stored cost, not what the paths through them do.
TEST_F(KalkProviderDatenbanken, ReferencesNamingTheNextLevelTwoByTwoReadEachRecordOnce) {
  { tArbeitsvorgangsDB::Create(0); }
  provider = std::make_unique<tKlassenProvider>(stamm);
  tKalkDatenbank* vdb = provider->GetDatenbank(30109);
  ASSERT_TRUE(vdb);
  auto master = MakeStreamable<tVorgang>();
  master->SetCode(QStringLiteral("STD-1"));
  master->AddChildObject(Hand(4, 12));
  vdb->InsertObject(master.get(), true);
  provider->CodeKlassen.InsertValue(30108);
  auto plan = MakeStreamable<tArbeitsplan>();
  auto v = MakeStreamable<tVorgang>();
  tVorgang* ref = v.get();
  plan->AddChildObject(std::move(v));
  ref->SetCode(QStringLiteral("STD-1"));
  ASSERT_TRUE(ref->IsReferenz());

  uint64_t aufrufeVorher = 0;
  for (const int ebenen : {10, 20, 30, 100}) {
    SCOPED_TRACE(ebenen);
    // Two stored copies of the reference per level.
    std::vector<std::array<int32_t, 2>> nr;
    for (int k = 0; k < ebenen; ++k) {
      std::array<int32_t, 2> paar{};
      for (int32_t& n : paar) {
        std::unique_ptr<tDbObject> kopie = ref->CreateCopy();
        vdb->InsertObject(kopie.get(), true);
        n = kopie->GetRecordNo();
      }
      nr.push_back(paar);
    }
    for (int k = 0; k < ebenen; ++k)
      for (const int32_t n : nr[static_cast<size_t>(k)]) {
        auto o = vdb->GetObject(n, false);
        auto* r = dynamic_cast<tVorgang*>(o.get());
        ASSERT_TRUE(r && r->IsReferenz());
        r->Liste0()->Eintraege.FreeAll();
        if (k + 1 < ebenen)
          for (const int32_t next : nr[static_cast<size_t>(k + 1)])
            r->Liste0()->Eintraege.Insert(MakeStreamable<tKalkObjectIdx>(next, nullptr, vdb));
        r->Liste0()->SetModified(true);
        ASSERT_TRUE(vdb->UpdateObject(r, false, false));
      }
    testsupport::presenter().clear();
    const uint64_t vorher = vdb->GetObjectFile().GetCallCount();
    const uint64_t schritteVorher = LeseSchritte();
    auto o = vdb->GetObject(nr[0][0], false);
    auto* oben = dynamic_cast<tVorgang*>(o.get());
    ASSERT_TRUE(oben);
    // Each reference below the top is read once: two per level.
    EXPECT_EQ(LiesAlles(*oben), 2 * (ebenen - 1));
    // The second reference of each level names records its neighbour read: the damage is said
    // once for the read, however many entries it passes over.
    ASSERT_EQ(testsupport::presenter().texts().size(), 1);
    EXPECT_TRUE(testsupport::presenter().texts()[0].contains(QStringLiteral(" wird mehrfach genannt. Der Verweis von ")))
        << testsupport::presenter().texts()[0].toStdString();
    // Finding each container's reading memory and checking for rings takes a few steps up per
    // record read, at any depth (a walk up the ancestors per entry would take levels² steps).
    EXPECT_LE(LeseSchritte() - schritteVorher, static_cast<uint64_t>(4 * ebenen));
    // The record-manager calls grow with the records: a level costs the same at every depth.
    const uint64_t aufrufe = vdb->GetObjectFile().GetCallCount() - vorher;
    if (aufrufeVorher) {
      EXPECT_LE(aufrufe * 10, aufrufeVorher * static_cast<uint64_t>(ebenen) * 2);
    }
    aufrufeVorher = aufrufe * 10 / static_cast<uint64_t>(ebenen);
  }
  testsupport::presenter().clear();
}

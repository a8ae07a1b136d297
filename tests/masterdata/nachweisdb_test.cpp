// The databases of operations, work plans, parts and articles: their files, default indexes,
// failures and usage proof, and how the calculation provider creates and opens them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "base/fields/classfield.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "frame/normpath.h"
#include "frame/pathsetting.h"
#include "frame/pathsettinglist.h"
#include "kalksupport.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kalkstammdaten.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/nachweisdb.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/stammapp.h"
#include "masterdatasupport.h"

using namespace kalktest;

namespace {

// A calculation record standing in for a section, an operation, a work plan... : it reports
// the class-info id of the real kind and keeps its children inline in its stored form.
template <uint16_t StreamId, uint16_t InfoId>
class tProbe : public tKalkulationsObject {
 public:
  tProbe() = default;
  explicit tProbe(LoadingTag t) : tKalkulationsObject(t) {}
  // The stream id is the probe's own registered id (30970 to 30974). The class-info id is the real
  // kind's, and it is the one the dictionary and the index definitions work with.
  uint16_t GetClassID() const override { return StreamId; }
  uint16_t GetClassInfoID() const override { return InfoId; }
  QString GetClassCaption() const override { return QStringLiteral("Probe %1").arg(InfoId); }
  // Children are numbered from 1: index 1 maps to Kinder[0]. Zero, negatives and anything past the
  // count give null, so with two children GetChild(3) returns null.
  tStammKalkObject* GetChild(int i) const override {
    return i >= 1 && i <= GetChildCount() ? Kinder[static_cast<size_t>(i - 1)].get() : nullptr;
  }
  int GetChildCount() const override { return static_cast<int>(Kinder.size()); }
  bool AddChild(std::unique_ptr<tStammKalkObject> o) override {
    Kinder.push_back(std::move(o));
    return true;
  }
  // The stored form is the base record, then a 16-bit child count, then each child written with
  // Put so its class id comes first and Load can recreate it through the stream registry.
  void Store(tTVStream& s) const override {
    tKalkulationsObject::Store(s);
    s.WriteU16(static_cast<uint16_t>(Kinder.size()));
    for (const auto& k : Kinder) s.Put(k.get());
  }
  // The count is read back and each child recreated. A child the stream cannot create is skipped,
  // so the loaded list may be shorter than the stored count.
  void Load(tTVStream& s) override {
    tKalkulationsObject::Load(s);
    const int n = s.ReadU16();
    for (int i = 0; i < n; ++i)
      if (auto k = s.GetAs<tStammKalkObject>()) Kinder.push_back(std::move(k));
  }
  // The record owns its children; they live and die with it.
  std::vector<std::unique_ptr<tStammKalkObject>> Kinder;
};
using tProbeAbschnitt = tProbe<30970, calc::kAblaufabschnittClassID>;
using tProbeVorgang = tProbe<30971, calc::kVorgangClassID>;
using tProbeArbeitsplan = tProbe<30972, calc::kArbeitsplanClassID>;
using tProbeBauteil = tProbe<30973, calc::kBauteilClassID>;
using tProbeArtikel = tProbe<30974, calc::kArtikelClassID>;

// This is the class dictionary the fixture installs. It holds one class info for each of the five
// probe kinds, built from a default-constructed probe.
class tProbeDictionary : public tClassDictionaryAccess {
 public:
  tProbeDictionary() {
    infos.push_back(tProbeAbschnitt().CreateClassInfo());
    infos.push_back(tProbeVorgang().CreateClassInfo());
    infos.push_back(tProbeArbeitsplan().CreateClassInfo());
    infos.push_back(tProbeBauteil().CreateClassInfo());
    infos.push_back(tProbeArtikel().CreateClassInfo());
  }
  // With known set, an id is looked up among the probe infos and unknown ids give null. With known
  // cleared, any id gets a substitute info, rebuilt on every call, whose only field is the record
  // number. That is what makes the code index definitions fail in the failing-index test.
  tClassInfo* FindClassInfo(uint16_t id) override {
    if (!known) {
      // Every class without its code field.
      ohneCode = std::make_unique<tClassInfo>(id, QStringLiteral("Ohne Code"), false);
      ohneCode->AddField(MakeStreamable<tClassField>(kStammKalkObjectClassInfoID, 4, QStringLiteral("Datensatznummer"),
                                                     dtInt32, 0, true));
      return ohneCode.get();
    }
    for (auto& i : infos)
      if (i->ClassID == id) return i.get();
    return nullptr;
  }
  std::vector<std::unique_ptr<tClassInfo>> infos;
  std::unique_ptr<tClassInfo> ohneCode;
  // A test clears this to make every lookup return the code-less info.
  bool known = true;
};

template <class T>
std::unique_ptr<T> Rec(const char* code) {
  // The record is made streamable first and then given its code.
  auto r = MakeStreamable<T>();
  r->SetCode(QString::fromLatin1(code));
  return r;
}

// An operation whose sections carry these codes.
std::unique_ptr<tProbeVorgang> Vorgang(const char* code, std::initializer_list<const char*> abschnitte) {
  // Sections are added in the listed order, so they become children 1, 2 and so on. An empty list
  // gives an operation without sections.
  auto v = Rec<tProbeVorgang>(code);
  for (const char* a : abschnitte) v->AddChild(Rec<tProbeAbschnitt>(a));
  return v;
}

// Unlike SetStammPfad, this edits the current setting in place, so a path setting list must
// already be installed. Kind 128 is the calculation-data folder; passing an empty folder keeps the
// path but leaves it without a directory.
void SetKalkPfad(tBreloxApp& app, const QString& folder) {
  TPathSetting* setting = app.PathSettings->GetCurrentSetting();
  if (TNormPath* path = setting->GetKindPath(128))
    path->Directory = folder;
  else
    setting->AddPath(std::make_unique<TNormPath>(128, folder, QStringLiteral("Kalkulationsdaten")));
}

// Only plain files are listed, sorted by name, so two listings of the same files compare equal.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

class NachweisDb : public KalkFixture {
 protected:
  // Stream-class registration is process-wide, so it runs once for all tests. The dictionary, the
  // folders and the app's paths are set again for every test.
  void SetUp() override {
    KalkFixture::SetUp();
    static bool once = false;
    if (!once) {
      once = true;
      RegisterStreamClass({30970, &CreateFromStream<tProbeAbschnitt>});
      RegisterStreamClass({30971, &CreateFromStream<tProbeVorgang>});
      RegisterStreamClass({30972, &CreateFromStream<tProbeArbeitsplan>});
      RegisterStreamClass({30973, &CreateFromStream<tProbeBauteil>});
      RegisterStreamClass({30974, &CreateFromStream<tProbeArtikel>});
    }
    SetClassDictionaryAccess(&pdict);
    // The trailing slashes let tests build file names by appending, as in kalk + "Vorgang.dat".
    stamm = dir.path() + QStringLiteral("/stamm/");
    kalk = dir.path() + QStringLiteral("/kalk/");
    QDir().mkpath(stamm);
    QDir().mkpath(kalk);
    masterdatasupport::SetStammPfad(app, stamm);
    SetKalkPfad(app, kalk);
    // The app is installed last, once its paths point at the test folders.
    SetStammApp(&app);
  }
  void TearDown() override {
    // The provider is released while the app is still installed, because it was built with the app
    // in place.
    provider.reset();
    SetStammApp(nullptr);
    KalkFixture::TearDown();
  }

  // The records of index Number of db, in index order, as their codes.
  static QStringList Walk(tObjectDatenbank& db, int Number) {
    QStringList codes;
    // SetIndex takes the index number plus 128; for example, index 12 is selected as 140.
    db.SetIndex(static_cast<uint8_t>(128 + Number));
    // The loop relies on Navigate(0) going to the first record and Navigate(1) to the next one,
    // with null after the last.
    for (auto o = db.Navigate(0); o; o = db.Navigate(1))
      codes << dynamic_cast<tStammKalkObject&>(*o).GetCode();
    return codes;
  }
  // A usage proof for Code made as a new index of db: the records it lists.
  static QStringList Nachweis(tNachweisDb& db, const char* Code) {
    // The definition takes the database's own class and its first class below. For the operations
    // database that gives 30109 and 30110, the same pair the default proof carries.
    auto def = MakeStreamable<tNachweisIndexDefinition>(static_cast<uint16_t>(db.ObjektKlasse), db.GetKlassenID(1));
    def->GetBedingung()->SetCode(QString::fromLatin1(Code));
    tIndexDefinition* d = def.get();
    // CreateIndex takes ownership, so the raw pointer is kept beforehand to read the number
    // assigned to the new index.
    db.CreateIndex(std::move(def));
    return Walk(db, d->IndexNumber);
  }

  tProbeDictionary pdict;
  // This is the application object the paths are set on and that SetUp installs for the
  // master-data code.
  tStammApp app{tBreloxAppParams{}, {}, 0};
  QString stamm, kalk;
  // The provider is built by the provider tests and released in TearDown.
  std::unique_ptr<tStammdatenAlt> provider;
};

// Each row describes one usage-proof database kind: its file, display name, code index name,
// expected class ids, expected Bereit value and a factory that creates it.
struct Kind {
  const char* datei;
  const char* name;
  const char* codeIndex;
  // klassen[0] is the database's own record class and the following entries are the classes
  // expected below it, padded with 0. For example, work plans hold 30108, then 30109, then 30110.
  uint16_t klassen[5];
  uint8_t bereit;
  std::function<std::unique_ptr<tNachweisDb>()> open;
};

const std::vector<Kind>& Kinds() {
  // The table is built once and shared by every loop over the kinds.
  static const std::vector<Kind> kinds = {
      {"Vorgang.dat", "Arbeitsvorgänge", "Standardvorgangscode", {30109, 30110, 0, 0, 0}, 1,
       [] { return tArbeitsvorgangsDB::Create(0); }},
      {"Arbeitsplan.dat", "Arbeitspläne", "Arbeitsplancode", {30108, 30109, 30110, 0, 0}, 2,
       [] { return tArbeitsplanDB::Create(0); }},
      {"Bauteil.dat", "Bauteile", "Bauteilcode", {30134, 30108, 30109, 30110, 0}, 2,
       [] { return tBauteilDB::Create(0); }},
      {"Artikel.dat", "Artikel", "Artikelcode", {30135, 30134, 30108, 30109, 30110}, 2,
       [] { return tArtikelDB::Create(0); }},
  };
  return kinds;
}

}  // namespace

// Each kind is created in an empty calculation folder, so opening it makes both files and three
// default indexes: record number (10), code (11) and usage proof (12).
TEST_F(NachweisDb, NewDatabasesGetRecordNumberCodeAndUsageProofIndexes) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<tNachweisDb> db = k.open();
    EXPECT_TRUE(QFile::exists(kalk + QString::fromLatin1(k.datei)));
    EXPECT_TRUE(QFile::exists(kalk + QString::fromLatin1(k.datei) + QStringLiteral(".idx")));
    EXPECT_EQ(db->GetName(), QString::fromUtf8(k.name));
    EXPECT_EQ(db->Bereit, k.bereit);
    EXPECT_EQ(db->ObjektKlasse, k.klassen[0]);
    // Positions 0 to 4 come from the table; anything outside that range yields 0.
    for (int e = 0; e < 5; ++e) EXPECT_EQ(db->GetKlassenID(e), k.klassen[e]) << e;
    EXPECT_EQ(db->GetKlassenID(5), 0);
    EXPECT_EQ(db->GetKlassenID(-1), 0);

    tIndexList* list = db->GetIndexList();
    ASSERT_EQ(list->Count(), 3);
    tIndexDefinition* nr = list->FindDefinition(10);
    ASSERT_TRUE(nr);
    EXPECT_EQ(nr->Name, QStringLiteral("Datensatznummer"));
    EXPECT_EQ(nr->GetClassID(), kFilterIndexDefinitionClassID);
    // Record numbers must be unique, while codes may repeat.
    EXPECT_EQ(nr->Duplicates, 0);
    EXPECT_EQ(nr->ClassNo, k.klassen[0]);
    ASSERT_EQ(nr->Count(), 1);
    EXPECT_EQ(nr->GetItem(0)->DataType, dtInt32);
    EXPECT_EQ(nr->GetItem(0)->Length, 4);
    tIndexDefinition* code = list->FindDefinition(11);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Name, QString::fromLatin1(k.codeIndex));
    EXPECT_EQ(code->Duplicates, 1);
    EXPECT_EQ(code->ClassNo, k.klassen[0]);
    EXPECT_EQ(code->GetItem(0)->DataType, dtPShortString);
    EXPECT_EQ(code->GetItem(0)->Length, 51);
    auto* proof = dynamic_cast<tNachweisIndexDefinition*>(list->FindDefinition(12));
    ASSERT_TRUE(proof);
    EXPECT_EQ(proof->ClassNo, k.klassen[0]);
    EXPECT_EQ(proof->GetBedingung()->KlassenID, k.klassen[1]);
    EXPECT_EQ(proof->GetItem(0)->Length, 26);

    // The position stays 0 until GetNachweisIndex looks the proof up. It then becomes 3, the
    // proof's 1-based place in the list of three, and the definition is bound to this database.
    EXPECT_EQ(db->NachweisPosition, 0);
    EXPECT_EQ(proof->Datenbank, nullptr);
    EXPECT_EQ(db->GetNachweisIndex(), proof);
    EXPECT_EQ(db->NachweisPosition, 3);
    EXPECT_EQ(proof->Datenbank, db.get());
  }
  // None of the four openings may have shown a message.
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(NachweisDb, ExistingIndexesGetNoNewOnesAndTheUsageProofIsFoundWhereItIs) {
  {
    // A database someone gave only a code index.
    auto plain = tObjectDatenbank::Create(kalk + QStringLiteral("Vorgang.dat"), QStringLiteral("x"), 0);
    auto def = MakeStreamable<tIndexDefinition>(QStringLiteral("Eigener Code"), true, 0, false, 0);
    def->AddField(QStringLiteral("Code"), dtPShortString, 0, false, 25);
    plain->CreateIndex(std::move(def));
  }
  {
    auto db = tArbeitsvorgangsDB::Create(0);
    // The file already holds an index list, so no default indexes are added. With only the
    // hand-made code index present, no proof is found and the position stays 0.
    ASSERT_EQ(db->GetIndexList()->Count(), 1);
    EXPECT_EQ(db->GetIndexList()->Definition(0)->Name, QStringLiteral("Eigener Code"));
    EXPECT_EQ(db->GetNachweisIndex(), nullptr);
    EXPECT_EQ(db->NachweisPosition, 0);
    // A usage proof added later is found on the next call, at its place in the list.
    db->CreateIndex(MakeStreamable<tNachweisIndexDefinition>(uint16_t{30109}, uint16_t{30110}));
    tIndexDefinition* found = db->GetNachweisIndex();
    ASSERT_TRUE(found);
    // The added definition becomes number 11 and sits second in the list, hence position 2.
    EXPECT_EQ(found->IndexNumber, 11);
    EXPECT_EQ(db->NachweisPosition, 2);
  }
  // Reopened: still the two.
  auto db = tArbeitsvorgangsDB::Create(0);
  EXPECT_EQ(db->GetIndexList()->Count(), 2);
}

TEST_F(NachweisDb, ACreateFailureNamesTheDatabase) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    // A folder in place of the object file: the record manager cannot open it.
    ASSERT_TRUE(QDir().mkpath(kalk + QString::fromLatin1(k.datei)));
    // Each kind's error must begin with its display name and a colon, and carry more text than
    // that prefix alone.
    try {
      k.open();
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(k.name) + QStringLiteral(": "))) << e.Message().toStdString();
      EXPECT_GT(e.Message().size(), QString::fromUtf8(k.name).size() + 2);
    }
  }
}

TEST_F(NachweisDb, AFailingIndexDefinitionIsShownAndTheDatabaseOpens) {
  // The dictionary does not know the code field: the record-number index stays alone.
  pdict.known = false;
  // These are the class names expected in the messages, in the same order as the rows of Kinds().
  const char* klassen[] = {"tArbeitsVorgangDB", "tArbeitsplanDB", "tBauteilDB", "tArtikelDB"};
  for (size_t i = 0; i < Kinds().size(); ++i) {
    std::unique_ptr<tNachweisDb> db = Kinds()[i].open();
    // Only the record-number index, number 10, is left after the code index definition fails.
    ASSERT_EQ(db->GetIndexList()->Count(), 1);
    EXPECT_EQ(db->GetIndexList()->Definition(0)->IndexNumber, 10);
    // Exactly one message appears per database. The failure is shown, not thrown, so the opening
    // continues.
    QStringList shown = masterdatasupport::TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    // The heading and the field error are separated by a carriage return.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fehler bei der Indexdefinition (") + QString::fromLatin1(klassen[i]) +
                                    QStringLiteral(".CreateDefaultIndex).\rEin Feld mit dem Namen \"Code\"")))
        << shown[0].toStdString();
    // Still usable.
    auto v = Rec<tProbeVorgang>("A");
    db->InsertObject(v.get(), true);
    // The first insert gets record number 1, so the database still stores records.
    EXPECT_EQ(v->GetRecordNo(), 1);
  }
}

TEST_F(NachweisDb, TheUsageProofFindsTheOperationsWhoseSectionsUseACode) {
  auto db = tArbeitsvorgangsDB::Create(0);
  // The four operations have two sections, one section, a section with an empty code, and no
  // sections at all.
  auto a = Vorgang("V1", {"4711", "50"});
  auto b = Vorgang("V2", {"4722"});
  auto c = Vorgang("V3", {"50", ""});
  auto d = Vorgang("V4", {});
  for (auto* v : {a.get(), b.get(), c.get(), d.get()}) db->InsertObject(v, true);

  // The default usage proof (empty code) lists the operations with a section without code.
  EXPECT_EQ(Walk(*db, 12), QStringList{QStringLiteral("V3")});
  // The code index lists all four by code, including V4, which has no sections.
  EXPECT_EQ(Walk(*db, 11), (QStringList{"V1", "V2", "V3", "V4"}));
  // A code ending in * matches as a prefix, so "47*" catches 4711 and 4722. "471" without a star
  // must match exactly and finds nothing.
  EXPECT_EQ(Nachweis(*db, "4711"), QStringList{QStringLiteral("V1")});
  EXPECT_EQ(Nachweis(*db, "47*"), (QStringList{"V1", "V2"}));
  // V1 appears once although only one of its two sections matches, and V3 is found through its
  // first section.
  EXPECT_EQ(Nachweis(*db, "50"), (QStringList{"V1", "V3"}));
  EXPECT_EQ(Nachweis(*db, "471"), QStringList());
  // The operation's own code does not count.
  EXPECT_EQ(Nachweis(*db, "V*"), QStringList());

  // A changed section moves its operation in and out of the usage proofs (index 13 is "4711").
  dynamic_cast<tStammKalkObject&>(*b->GetChild(1)).SetCode(QStringLiteral("4711"));
  db->UpdateObject(b.get(), true, false);
  EXPECT_EQ(Walk(*db, 13), (QStringList{"V1", "V2"}));
  // Deleting V1 removes it from every proof. V2 stays under 47* (index 14) because 4711 still
  // starts with 47.
  db->DeleteObject(a.get());
  EXPECT_EQ(Walk(*db, 13), QStringList{QStringLiteral("V2")});
  EXPECT_EQ(Walk(*db, 14), QStringList{QStringLiteral("V2")});
}

TEST_F(NachweisDb, HigherDatabasesProveTheUseOfTheirChildren) {
  // Work plans list operations: their proof compares the operations' codes, not the sections'.
  auto db = tArbeitsplanDB::Create(0);
  auto p1 = Rec<tProbeArbeitsplan>("P1");
  p1->AddChild(Vorgang("V-10", {"4711"}));
  auto p2 = Rec<tProbeArbeitsplan>("P2");
  // V-20's section carries the code V-10. A work-plan proof compares only the operations' own
  // codes, so P2 matches V-* through V-20 but not V-10.
  p2->AddChild(Vorgang("V-20", {"V-10"}));
  db->InsertObject(p1.get(), true);
  db->InsertObject(p2.get(), true);
  EXPECT_EQ(Nachweis(*db, "V-10"), QStringList{QStringLiteral("P1")});
  EXPECT_EQ(Nachweis(*db, "V-*"), (QStringList{"P1", "P2"}));
  // 4711 is a section code two levels down, so no work plan is listed.
  EXPECT_EQ(Nachweis(*db, "4711"), QStringList());

  // Articles list parts.
  auto art = tArtikelDB::Create(0);
  auto a1 = Rec<tProbeArtikel>("A1");
  a1->AddChild(Rec<tProbeBauteil>("B-7"));
  art->InsertObject(a1.get(), true);
  // An article is found through the code of a part it holds.
  EXPECT_EQ(Nachweis(*art, "B-7"), QStringList{QStringLiteral("A1")});
}

// ---------------------------------------------------------------------- the provider

TEST_F(NachweisDb, TheProviderCreatesEachKindOfDatabase) {
  // The provider is built from the master-data folder. CreateDatenbank maps each class id to a
  // database type and creates that database in the calculation folder.
  provider = std::make_unique<tStammdatenAlt>(stamm);
  EXPECT_TRUE(dynamic_cast<tArbeitsplanDB*>(provider->CreateDatenbank(30108, 0).get()));
  EXPECT_TRUE(dynamic_cast<tArbeitsvorgangsDB*>(provider->CreateDatenbank(30109, 0).get()));
  EXPECT_TRUE(dynamic_cast<tBauteilDB*>(provider->CreateDatenbank(30134, 0).get()));
  EXPECT_TRUE(dynamic_cast<tArtikelDB*>(provider->CreateDatenbank(30135, 0).get()));
  EXPECT_TRUE(dynamic_cast<tKostenstellenDB*>(provider->CreateDatenbank(30212, 0).get()));
  // 30110 has no database kind and gives null rather than an exception. The second argument -129
  // is rejected with ERangeError.
  EXPECT_EQ(provider->CreateDatenbank(30110, 0), nullptr);
  EXPECT_THROW(provider->CreateDatenbank(30109, -129), ERangeError);
  // A failure reaches the caller with the database's name.
  QFile::remove(kalk + QStringLiteral("Bauteil.dat"));
  QFile::remove(kalk + QStringLiteral("Bauteil.dat.idx"));
  ASSERT_TRUE(QDir().mkpath(kalk + QStringLiteral("Bauteil.dat")));
  try {
    provider->CreateDatenbank(30134, 0);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bauteile: ")));
  }
}

TEST_F(NachweisDb, TheProviderOpensOnlyExistingDatabasesAndCreatesNoFile) {
  // No calculation-data folder: nothing lands in the current directory.
  QTemporaryDir cwd;
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  // With an empty calculation path, none of the databases may open.
  SetKalkPfad(app, QString());
  provider = std::make_unique<tStammdatenAlt>(stamm);
  EXPECT_EQ(provider->VorgangDB, nullptr);
  EXPECT_EQ(provider->ArbeitsplanDB, nullptr);
  EXPECT_EQ(provider->BauteilDB, nullptr);
  provider.reset();
  EXPECT_TRUE(Files(cwd.path()).isEmpty()) << Files(cwd.path()).join(QLatin1Char(' ')).toStdString();
  // The working directory is restored before the folder it pointed to goes away.
  QDir::setCurrent(before);

  // A folder without the databases stays empty.
  SetKalkPfad(app, kalk);
  provider = std::make_unique<tStammdatenAlt>(stamm);
  // GetDatenbank only returns what the provider opened, and opening an empty folder creates
  // nothing in it.
  EXPECT_EQ(provider->GetDatenbank(30109), nullptr);
  EXPECT_EQ(provider->GetDatenbank(30108), nullptr);
  EXPECT_EQ(provider->GetDatenbank(30134), nullptr);
  EXPECT_TRUE(Files(kalk).isEmpty());
  provider.reset();

  // Existing operation and parts databases open; the missing work plans stay unopened.
  {
    // The scope destroys these databases before the provider opens the files they made.
    auto v = tArbeitsvorgangsDB::Create(0);
    auto r = Vorgang("V1", {"4711"});
    v->InsertObject(r.get(), true);
    tBauteilDB::Create(0);
    tArtikelDB::Create(0);
  }
  // The listing is kept to show that the provider adds no files later.
  const QStringList made = Files(kalk);
  provider = std::make_unique<tStammdatenAlt>(stamm);
  ASSERT_TRUE(provider->GetDatenbank(30109));
  EXPECT_TRUE(dynamic_cast<tArbeitsvorgangsDB*>(provider->GetDatenbank(30109)));
  EXPECT_EQ(provider->GetDatenbank(30109), provider->VorgangDB.get());
  EXPECT_EQ(provider->GetDatenbank(30108), nullptr);
  EXPECT_TRUE(dynamic_cast<tBauteilDB*>(provider->GetDatenbank(30134)));
  // The provider keeps no article database.
  EXPECT_EQ(provider->GetDatenbank(30135), nullptr);
  EXPECT_EQ(provider->GetDatenbank(30110), nullptr);
  // References reach the stored operation.
  auto ref = provider->CreateReferenzInfoByCode(30109, QStringLiteral("V1"));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Datensatz, 1);
  EXPECT_EQ(provider->GetReferenzStatus(ref.get()), 0);
  EXPECT_TRUE(provider->IsReferenzAktuell(ref.get()));
  // Reopening keeps it that way.
  provider->OpenKalkDatenbanken();
  EXPECT_TRUE(provider->VorgangDB);
  EXPECT_EQ(provider->ArbeitsplanDB, nullptr);
  provider.reset();
  // The files are unchanged after opening, reopening and closing.
  EXPECT_EQ(Files(kalk), made);

  // A database whose index file is missing stays unopened, and the index file is not made.
  ASSERT_TRUE(QFile::remove(kalk + QStringLiteral("Bauteil.dat.idx")));
  provider = std::make_unique<tStammdatenAlt>(stamm);
  EXPECT_TRUE(provider->VorgangDB);
  EXPECT_EQ(provider->BauteilDB, nullptr);
  provider.reset();
  EXPECT_FALSE(QFile::exists(kalk + QStringLiteral("Bauteil.dat.idx")));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
}

TEST_F(NachweisDb, TheProviderOpensNoCalculationDatabaseWithoutADictionary) {
  { tArbeitsvorgangsDB::Create(0); }
  // With no class dictionary installed, even the existing operations file is left unopened.
  SetClassDictionaryAccess(nullptr);
  provider = std::make_unique<tStammdatenAlt>(stamm);
  EXPECT_EQ(provider->VorgangDB, nullptr);
  EXPECT_EQ(provider->GetDatenbank(30109), nullptr);
}

TEST_F(NachweisDb, AnUnreadableDatabaseIsShownAndTheOnesBeforeStayOpen) {
  { tArbeitsvorgangsDB::Create(0); }
  // Three hundred filler bytes in both files make the work-plan database unreadable.
  masterdatasupport::WriteFile(kalk + QStringLiteral("Arbeitsplan.dat"), QByteArray(300, 'x'));
  masterdatasupport::WriteFile(kalk + QStringLiteral("Arbeitsplan.dat.idx"), QByteArray(300, 'x'));
  provider = std::make_unique<tStammdatenAlt>(stamm);
  // The operations database opened before the failure stays open. The parts database has no files
  // and stays null.
  EXPECT_TRUE(provider->VorgangDB);
  EXPECT_EQ(provider->ArbeitsplanDB, nullptr);
  EXPECT_EQ(provider->BauteilDB, nullptr);
  // The failure arrives as a single shown message, prefixed with the database's display name,
  // rather than as an exception.
  QStringList shown = masterdatasupport::TakeMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Arbeitspläne: "))) << shown[0].toStdString();
  // The damaged files are left as they were.
  QFile f(kalk + QStringLiteral("Arbeitsplan.dat"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(300, 'x'));
}

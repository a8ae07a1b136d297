// Cost centres, their database with its quick look-up, the calculation provider's references
// and the provider of the older formula files with its caches and default surcharges, and
// FindKostenstelle.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>

#include "base/fields/classfield.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/text/codepage.h"
#include "base/text/realformats.h"
#include "dataengine/objectdb/indexdefinition.h"
#include "kalksupport.h"
#include "masterdata/formula/allgemeineformel.h"
#include "masterdata/formula/tombelformel.h"
#include "masterdata/kalk/efg.h"
#include "masterdata/kalk/fieldddf60.h"
#include "masterdata/kalk/kostenstelle.h"
#include "masterdata/kalk/stammdatenalt.h"
#include "masterdata/kalk/stdtext.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/parameter.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "masterdatasupport.h"
#include "platform/clock.h"
#include "platform/recordmanager/recordmanager.h"

using namespace kalktest;

namespace rm = platform::recordmanager;

namespace {

// The dictionary knows the cost centres.
class KostenstellenDictionary : public tClassDictionaryAccess {
 public:
  // The class info is built once from a cost-centre object. The dictionary answers only for
  // kKostenstelleClassID and returns null for every other id.
  KostenstellenDictionary() : info(MakeStreamable<tKostenstelle>()->CreateClassInfo()) {}
  tClassInfo* FindClassInfo(uint16_t id) override { return id == kKostenstelleClassID ? info.get() : nullptr; }
  std::unique_ptr<tClassInfo> info;
};

// Each test uses the fixture's temporary folder as the master-data folder, with this dictionary
// installed and a virtual clock that drives the providers' two-second caches.
class Kostenstellen : public KalkFixture {
 protected:
  void SetUp() override {
    KalkFixture::SetUp();
    // Without this dictionary the cost-centre database cannot be opened, as
    // WithoutDictionaryNoClipboardAndNoDatabase shows.
    SetClassDictionaryAccess(&kdict);
    // The folder string ends in a slash, and
    // FindKostenstelleFollowsTheMasterDataFolderAndCreatesNoFiles compares GetPfad with it.
    folder = dir.path() + QLatin1Char('/');
    masterdatasupport::SetStammPfad(app, folder);
    platform::setClock(&clock);
  }
  void TearDown() override {
    // FindKostenstelle creates a global provider on first use. It is released here so the next
    // test starts without one, and the local provider is destroyed before the clock it reads is
    // detached.
    FreeKostenstellenProvider();
    provider.reset();
    platform::setClock(nullptr);
    KalkFixture::TearDown();
  }
  // Zuschlag.glo with Zer = zer.
  void SaveDefaults(long double zer) {
    // Writes the defaults file directly, so a provider created afterwards loads these values.
    auto p = MakeStreamable<tParameter>();
    p->SetZer(zer);
    SaveDefaultParameters(p.get());
  }
  // Arbeitsplatz.dat with cost centres of these codes (record numbers 1, 2, ...).
  void WriteCostCentres(std::initializer_list<const char*> codes) {
    // Opens the cost-centre file in the folder, or creates it if absent, and inserts each code in
    // order, so the first code gets record number 1.
    auto db = tKostenstellenDB::Create(0);
    for (const char* c : codes) {
      auto k = MakeStreamable<tKostenstelle>();
      k->SetCode(QString::fromLatin1(c));
      k->Text = QStringLiteral("Platz ") + QString::fromLatin1(c);
      // 42.5 is the rate that FindKostenstelleCreatesTheProviderOnFirstUse expects back.
      k->Lohnstundensatz = 42.5;
      // Made without provider: surcharges that follow the defaults.
      if (!k->Zuschlaege) k->Zuschlaege = MakeStreamable<tParameter>();
      db->InsertObject(k.get(), true);
    }
  }
  tStammdatenAlt& Provider() {
    // Created on first use, so a test can write the defaults and cost-centre files first. The
    // provider reads the folder given here.
    if (!provider) provider = std::make_unique<tStammdatenAlt>(folder);
    return *provider;
  }

  KostenstellenDictionary kdict;
  tStammApp app{tBreloxAppParams{}, {}, 0};
  platform::VirtualClock clock;
  QString folder;
  std::unique_ptr<tStammdatenAlt> provider;
};

// Builds a one-step path to field nr of the cost-centre class. Per ClassInfoStoredFormAndAssign,
// field 4 is the surcharges and field 5 is the boolean that makes them follow the defaults.
tFieldPath PathTo(uint16_t nr) {
  tFieldPath path(kKostenstelleClassID);
  path.AddField(MakeFieldID(kKostenstelleClassID, nr), false, false, 0);
  return path;
}

bool GetGrund(tKostenstelle& k) {
  tFieldPath path = PathTo(5);
  tDataValue v(dtBoolean);
  // false reads the field into v, and SetGrund passes true to write it.
  k.TransferFieldData(&path, &v, false, 0);
  return v.Get<uint8_t>() != 0;
}

void SetGrund(tKostenstelle& k, bool on) {
  tFieldPath path = PathTo(5);
  tDataValue v(dtBoolean);
  // The boolean travels as a uint8_t holding 0 or 1.
  v.Set(static_cast<uint8_t>(on ? 1 : 0));
  k.TransferFieldData(&path, &v, true, 0);
}

}  // namespace

// ---------------------------------------------------------------------- cost centres

TEST_F(Kostenstellen, SurchargesFollowTheDefaultsUntilTheyAreTheCostCentresOwn) {
  // The defaults are saved before the provider exists, so a new cost centre starts with Zer 7
  // taken from them.
  SaveDefaults(7);
  tStammdatenAlt& p = Provider();
  auto k = MakeStreamable<tKostenstelle>();
  ASSERT_NE(k->Zuschlaege, nullptr);
  EXPECT_EQ(k->Zuschlaege->Herkunft, kHerkunftGrundeinstellungen);
  EXPECT_EQ(static_cast<double>(k->Zuschlaege->GetZer()), 7.0);
  EXPECT_TRUE(GetGrund(*k));

  // New defaults saved: the cost centre follows.
  auto neu = p.GetStandardParameter();
  neu->SetZer(9);
  // Saving new defaults through the provider reaches a cost centre that follows them without
  // touching it, so GetParameter now gives Zer 9.
  p.SetStandardParameter(neu.get());
  EXPECT_TRUE(k->GetParameter()->IsEqual(p.GetStandardParameter().get(), 0x13FF));
  EXPECT_EQ(static_cast<double>(k->GetParameter()->GetZer()), 9.0);

  // Its own: origin 1, the values stay, later defaults do not reach it.
  SetGrund(*k, false);
  EXPECT_EQ(k->GetParameter()->Herkunft, kHerkunftKostenstelle);
  EXPECT_FALSE(GetGrund(*k));
  neu->SetZer(11);
  p.SetStandardParameter(neu.get());
  EXPECT_EQ(static_cast<double>(k->GetParameter()->GetZer()), 9.0);

  // Back to the defaults.
  SetGrund(*k, true);
  EXPECT_EQ(k->GetParameter()->Herkunft, kHerkunftGrundeinstellungen);
  EXPECT_EQ(static_cast<double>(k->GetParameter()->GetZer()), 11.0);

  // Individual surcharges (origin 2) stay when set to the defaults.
  k->Zuschlaege->Herkunft = kHerkunftIndividuell;
  k->Zuschlaege->SetZer(3);
  SetGrund(*k, true);
  EXPECT_EQ(static_cast<double>(k->Zuschlaege->GetZer()), 3.0);
}

TEST_F(Kostenstellen, SurchargeFieldIsReadOnlyExactlyWhileItFollowsTheDefaults) {
  Provider();
  auto k = MakeStreamable<tKostenstelle>();
  // DisplayFlag is 1 only for the defaults origin, and 2 for both the cost-centre and the
  // individual origin.
  for (uint8_t herkunft : {kHerkunftGrundeinstellungen, kHerkunftKostenstelle, kHerkunftIndividuell}) {
    k->Zuschlaege->Herkunft = herkunft;
    tFieldPath path = PathTo(4);
    tDataValue v(dtDouble);
    k->SetValueState(&path, &v, 0);
    EXPECT_EQ(v.DisplayFlag, herkunft == kHerkunftGrundeinstellungen ? 1 : 2) << int(herkunft);
  }
}

TEST_F(Kostenstellen, ClassInfoStoredFormAndAssign) {
  Provider();
  auto k = MakeStreamable<tKostenstelle>();
  std::unique_ptr<tClassInfo> ci = k->CreateClassInfo();
  // Checks the five fields by number, with their captions and data types in field order.
  EXPECT_EQ(ci->Added, 1);
  const char* captions[] = {"Maschinenstundensatz", "Lohnstundensatz", "Lohngruppe", "Zuschläge",
                            "Zuschlagsgrundeinstellung"};
  const tDataType types[] = {dtDouble, dtDouble, dtPShortString, dtClass, dtBoolean};
  for (uint16_t nr = 1; nr <= 5; ++nr) {
    tBasicClassField* f = ci->FindFieldByID(MakeFieldID(kKostenstelleClassID, nr));
    ASSERT_NE(f, nullptr) << nr;
    EXPECT_EQ(f->GetCaption(), QString::fromUtf8(captions[nr - 1]));
    EXPECT_EQ(f->DataType, types[nr - 1]) << nr;
  }

  k->SetCode(QStringLiteral("K1"));
  k->Maschinenstundensatz = 1.5;
  k->Lohnstundensatz = 2.25;
  k->Lohngruppe = QStringLiteral("L3");
  // After the record part: the parameters (class id 21052), two doubles, the wage group.
  tTVMemoryStream s;
  k->Store(s);
  const QByteArray stored = s.Data();
  // StammKalkPart gives the bytes that the stored record begins with, and the cost-centre part
  // must follow them exactly.
  const QByteArray head = StammKalkPart(*k);
  ASSERT_TRUE(stored.startsWith(head));
  B tail;
  tTVMemoryStream ps;
  // The surcharges are written as a nested object, so their own stream forms the first part of the
  // expected tail.
  ps.Put(k->Zuschlaege.get());
  tail.raw(ps.Data());
  double m = 1.5, l = 2.25;
  // The two rates follow as raw 8-byte doubles in the machine's byte order, machine rate first,
  // and the wage-group string comes last.
  tail.raw(QByteArray(reinterpret_cast<const char*>(&m), 8)).raw(QByteArray(reinterpret_cast<const char*>(&l), 8));
  tail.str("L3");
  EXPECT_EQ(stored.mid(head.size()), tail.b);

  // A round trip through the stored image keeps the wage group, the rates and every compared
  // parameter field.
  auto back = FromImage(Image(*k));
  auto* copy = dynamic_cast<tKostenstelle*>(back.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Lohngruppe, QStringLiteral("L3"));
  EXPECT_EQ(copy->Lohnstundensatz, 2.25);
  EXPECT_TRUE(copy->Zuschlaege->IsEqual(k->Zuschlaege.get(), 0x1FFF));

  auto other = MakeStreamable<tKostenstelle>();
  // Assign copies the fields but gives the copy a surcharges object of its own, distinct from the
  // source's.
  other->Assign(k.get());
  EXPECT_EQ(other->Code, QStringLiteral("K1"));
  EXPECT_EQ(other->Maschinenstundensatz, 1.5);
  EXPECT_EQ(other->Lohngruppe, QStringLiteral("L3"));
  EXPECT_NE(other->Zuschlaege.get(), k->Zuschlaege.get());
  tParent notACostCentre;
  // Assigning from an object of another class throws EInvalidCast.
  EXPECT_THROW(other->Assign(&notACostCentre), EInvalidCast);
}

TEST_F(Kostenstellen, VersionSixRecordGivesCodeRatesSurchargesAndFreeFields) {
  // FELDDEF.DDF: field 241 "Lohngruppe" (text, a caption of the class), 242 "Kein Feld"
  // (no such caption), 261 "Lohnstundensatz" (number; overwrites the fixed rate).
  std::vector<uint8_t> fileDef(32, 0);
  fileDef[0] = 60;
  fileDef[3] = 4;
  fileDef[4] = 1;
  fileDef[16] = 1;
  fileDef[18] = 4;
  fileDef[20] = rm::kfBinary;
  QByteArray n = QFile::encodeName(Path("FELDDEF.DDF"));
  uint8_t pb[128] = {};
  uint32_t len = static_cast<uint32_t>(fileDef.size());
  ASSERT_EQ(rm::Call(rm::opCreate, pb, fileDef.data(), &len, n.data(), 255, 0), 0);
  ASSERT_EQ(rm::Call(rm::opOpen, pb, nullptr, &len, n.data(), 255, 0), 0);
  // Each definition record is 60 bytes: the field number low byte first at offset 0, the name
  // length at 4, the name from 5 on, and the type at 35.
  auto def = [&](uint16_t nr, const QByteArray& name, uint8_t type) {
    std::vector<uint8_t> rec(60, 0);
    rec[0] = nr & 0xFF;
    rec[1] = nr >> 8;
    rec[4] = static_cast<uint8_t>(name.size());
    std::memcpy(rec.data() + 5, name.constData(), static_cast<size_t>(name.size()));
    rec[35] = type;
    uint8_t key[4];
    uint32_t l = 60;
    ASSERT_EQ(rm::Call(rm::opInsert, pb, rec.data(), &l, key, 255, 0), 0);
  };
  def(241, "Lohngruppe", 25);
  def(242, "Kein Feld", 25);
  def(261, "Lohnstundensatz", 26);
  // The file is closed here so that tFieldDDFListe can open it itself.
  rm::Call(rm::opClose, pb, nullptr, &len, nullptr, 0, 0);

  // A version-6 record of fixed size: fields are placed at their byte offsets and every other byte
  // stays zero.
  QByteArray satz(kKostenstelle60Size, '\0');
  auto put = [&](int at, const QByteArray& b) { satz.replace(at, b.size(), b); };
  put(87, QByteArray("\xD2\x07\x03\x00\x04\x00", 6));  // changed 4.3.2002
  // The length byte 4 covers blank, K, 0x84 and blank, and the surrounding blanks are trimmed from
  // the code.
  put(110, QByteArray("\x04 K\x84 ", 5));             // code "Kä" (DOS 0x84), blanks around
  put(126, QByteArray("\x0A""Dreherei  ", 11));
  // Rates are stored as 6-byte reals, which is the form PackReal48 produces.
  put(187, QByteArray(reinterpret_cast<const char*>(PackReal48(80.5).data()), 6));
  put(193, QByteArray(reinterpret_cast<const char*>(PackReal48(30.25).data()), 6));
  put(199, QByteArray("\x03LG1", 4));
  // Zer lies at offset 210 plus 2 within the record.
  put(210 + 2, QByteArray(reinterpret_cast<const char*>(PackReal48(12).data()), 6));  // Zer
  put(254, QByteArray("LG7       ", 10));   // field 241
  put(264, QByteArray("egal      ", 10));   // field 242: no caption
  // Field 261 holds the text 33.5, which replaces the fixed rate 30.25 written at offset 193.
  put(454, QByteArray("33.5", 4));          // field 261
  tFieldDDFListe felder(folder);
  // All three definitions are read back, including the one whose name matches no caption.
  ASSERT_EQ(felder.Count(), 3);

  std::unique_ptr<tKostenstelle> k = tKostenstelle::CreateFromSatz60(
      reinterpret_cast<const uint8_t*>(satz.constData()), satz.size(), &felder);
  EXPECT_EQ(k->Code, QStringLiteral("Kä"));
  EXPECT_EQ(k->Text, QStringLiteral("Dreherei"));
  EXPECT_EQ(k->Maschinenstundensatz, 80.5);
  EXPECT_EQ(k->Lohnstundensatz, 33.5);  // the free field wins over the fixed rate
  EXPECT_EQ(k->Lohngruppe, QStringLiteral("LG7"));
  ASSERT_NE(k->Zuschlaege, nullptr);
  // Surcharges read from the record belong to the cost centre, not to the defaults.
  EXPECT_EQ(k->Zuschlaege->Herkunft, kHerkunftKostenstelle);
  EXPECT_EQ(static_cast<double>(k->Zuschlaege->GetZer()), 12.0);
  EXPECT_EQ(dbimage::StampDatum(k->ChangeStamp()).Jahr, 2002);

  // Without a dictionary the fixed fields stand; a length byte beyond its field is cut.
  put(199, QByteArray("\xFF""ABCDEFGHIJKLMNOP", 17));
  // Without the definitions list, field 261 is ignored and the fixed rate 30.25 stands.
  k = tKostenstelle::CreateFromSatz60(reinterpret_cast<const uint8_t*>(satz.constData()), satz.size(), nullptr);
  EXPECT_EQ(k->Lohngruppe, QStringLiteral("ABCDEFGHIJ"));
  EXPECT_EQ(k->Lohnstundensatz, 30.25);
}

// ---------------------------------------------------------------------- the database

TEST_F(Kostenstellen, NewDatabaseHasTheTwoIndexesAndExistingIndexesStay) {
  {
    // A new file gets two indexes, record number as index 10 and code as index 11, and holds one
    // class.
    auto db = tKostenstellenDB::Create(0);
    EXPECT_EQ(db->GetName(), QStringLiteral("Kostenstellen / Arbeitsplätze"));
    ASSERT_EQ(db->GetIndexList()->Count(), 2);
    QString name;
    db->GetIndexList()->Definition(0)->GetName(name);
    EXPECT_EQ(name, QStringLiteral("Datensatznummer"));
    EXPECT_EQ(db->GetIndexList()->Definition(0)->IndexNumber, 10);
    db->GetIndexList()->Definition(1)->GetName(name);
    EXPECT_EQ(name, QStringLiteral("Kostenstellencode"));
    EXPECT_EQ(db->GetIndexList()->Definition(1)->IndexNumber, 11);
    EXPECT_EQ(db->GetKlassenID(0), kKostenstelleClassID);
    EXPECT_EQ(db->GetKlassenID(1), 0);
  }
  // Opening the existing file again adds no index and shows no message.
  auto again = tKostenstellenDB::Create(0);
  EXPECT_EQ(again->GetIndexList()->Count(), 2);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(Kostenstellen, CreateFailureNamesTheDatabase) {
  // A 100-byte file of 'x' characters cannot be opened as the database, so Create throws.
  masterdatasupport::WriteFile(Path("Arbeitsplatz.dat"), QByteArray(100, 'x'));
  try {
    tKostenstellenDB::Create(0);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // The message starts with the database name followed by a colon.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kostenstellen / Arbeitsplätze: "))) << e.Message().toStdString();
  }
}

TEST_F(Kostenstellen, LookUpCacheReadsAtMostOnceEveryTwoSeconds) {
  // The second code has 25 characters, which is the compared length used below.
  WriteCostCentres({"A1", "0123456789012345678901234"});
  auto db = tKostenstellenDB::Create(0);
  std::shared_ptr<tKostenstelle> first = db->FindByCode(QStringLiteral("A1"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text, QStringLiteral("Platz A1"));
  // ops is cleared so that any later entry shows a lookup touched the file.
  ops.clear();
  // 1.5 seconds after the read, the cached object itself comes back without any file access.
  clock.Advance(1500);
  EXPECT_EQ(db->FindByCode(QStringLiteral("A1")), first);
  EXPECT_TRUE(ops.empty());
  // Four seconds after the first read, the code is read again into a new object.
  clock.Advance(2500);
  std::shared_ptr<tKostenstelle> later = db->FindByCode(QStringLiteral("A1"));
  EXPECT_FALSE(ops.empty());
  ASSERT_NE(later, nullptr);
  EXPECT_NE(later, first);
  // The first result stays valid for whoever keeps it.
  EXPECT_EQ(first->Code, QStringLiteral("A1"));

  // 30 characters: only the first 25 are compared and searched.
  std::shared_ptr<tKostenstelle> lang = db->FindByCode(QStringLiteral("012345678901234567890123456789"));
  ASSERT_NE(lang, nullptr);
  ops.clear();
  EXPECT_EQ(db->FindByCode(QStringLiteral("0123456789012345678901234XXXXX")), lang);
  EXPECT_TRUE(ops.empty());
  // These are misses: codes that are not stored, including A, a prefix of A1.
  EXPECT_EQ(db->FindByCode(QStringLiteral("B9")), nullptr);
  EXPECT_EQ(db->FindByCode(QStringLiteral("00")), nullptr);
  EXPECT_EQ(db->FindByCode(QStringLiteral("A")), nullptr);
  EXPECT_EQ(db->FindByCode(QStringLiteral("B9")), nullptr);
  // A miss is remembered too.
  ops.clear();
  // The repeated miss B9 is answered from the cache without any file access.
  EXPECT_EQ(db->FindByCode(QStringLiteral("B9")), nullptr);
  EXPECT_TRUE(ops.empty());
}

// ---------------------------------------------------------------------- references

TEST_F(Kostenstellen, ReferenceStatusOverCostCentreRecords) {
  WriteCostCentres({"A1", "A2"});
  tStammdatenAlt& p = Provider();
  // The provider needs the cost-centre database to answer references for this class id.
  ASSERT_NE(p.GetDatenbank(kKostenstelleClassID), nullptr);
  std::unique_ptr<tReferenzInfo> ref = p.CreateReferenzInfoByCode(kKostenstelleClassID, QStringLiteral("A1"));
  ASSERT_NE(ref, nullptr);
  // A reference by code records the record number found, here 1 for A1, and starts at status 0.
  EXPECT_EQ(ref->Datensatz, 1);
  EXPECT_EQ(p.GetReferenzStatus(ref.get()), 0);
  EXPECT_TRUE(p.IsReferenzAktuell(ref.get()));

  {
    // The change is written through a separate database object, not through the provider.
    auto w = tKostenstellenDB::Create(0);
    auto o = w->GetObject(1, false);
    auto* k = dynamic_cast<tKostenstelle*>(o.get());
    ASSERT_NE(k, nullptr);
    // Advances the clock past the two seconds within which the look-up cache answers without
    // reading.
    clock.Advance(2000);
    k->Lohnstundensatz = 50;
    // Stamps have a resolution of hundredths of a second of the real time.
    QThread::msleep(20);
    ASSERT_TRUE(w->UpdateObject(k, true, false));
  }
  // After the update the status is 3 and the reference is not current. A code that is no longer
  // found gives status 4.
  EXPECT_EQ(p.GetReferenzStatus(ref.get()), 3);
  EXPECT_FALSE(p.IsReferenzAktuell(ref.get()));
  ref->Code = QStringLiteral("A9");
  EXPECT_EQ(p.GetReferenzStatus(ref.get()), 4);

  // A reference by record number starts at status 0, and changing its creation stamp makes it 2.
  std::unique_ptr<tReferenzInfo> byNr = p.CreateReferenzInfo(kKostenstelleClassID, 2);
  ASSERT_NE(byNr, nullptr);
  EXPECT_EQ(p.GetReferenzStatus(byNr.get()), 0);
  byNr->Erstellt[dbimage::StampTime] ^= 1;  // another record under the same number
  EXPECT_EQ(p.GetReferenzStatus(byNr.get()), 2);
  // There is no record 70000 and no database for class 30108, so no reference is made, and a
  // reference to that class has status 1.
  EXPECT_EQ(p.CreateReferenzInfo(kKostenstelleClassID, 70000), nullptr);
  EXPECT_EQ(p.CreateReferenzInfo(30108, 1), nullptr);
  tReferenzInfo none(30108, 0, QStringLiteral("X"));
  EXPECT_EQ(p.GetReferenzStatus(&none), 1);
  EXPECT_FALSE(p.IsReferenzAktuell(&none));
}

TEST_F(Kostenstellen, WithoutDictionaryNoClipboardAndNoDatabase) {
  WriteCostCentres({"A1"});
  // The file was written while the dictionary was set, so only the provider runs without it.
  SetClassDictionaryAccess(nullptr);
  tStammdatenAlt& p = Provider();
  EXPECT_EQ(p.GetClipboard(), nullptr);
  EXPECT_EQ(p.GetDatenbank(kKostenstelleClassID), nullptr);
  EXPECT_EQ(p.LookupKostenstelle(QStringLiteral("A1")), nullptr);
  EXPECT_EQ(p.GetDatenbank(30109), nullptr);
  // CreateDatenbank still builds a cost-centre database for argument 0, but throws a range error
  // for 128.
  EXPECT_NE(dynamic_cast<tKostenstellenDB*>(p.CreateDatenbank(kKostenstelleClassID, 0).get()), nullptr);
  EXPECT_THROW(p.CreateDatenbank(kKostenstelleClassID, 128), ERangeError);
}

// ---------------------------------------------------------------------- the provider

TEST_F(Kostenstellen, DefaultSurchargesAreReloadedWhenTwoSecondsOld) {
  SaveDefaults(5);
  tStammdatenAlt& p = Provider();
  // ParameterLesungen counts reads of the defaults file.
  const int loads = p.ParameterLesungen;
  p.GetStandardParameter();
  // One second after the load, the cached defaults are used without reading.
  clock.Advance(1000);
  p.GetStandardParameter();
  EXPECT_EQ(p.ParameterLesungen, loads);
  clock.Advance(2000);  // three seconds since the load
  p.GetStandardParameter();
  EXPECT_EQ(p.ParameterLesungen, loads + 1);
  // The tick counter wrapped (now below the load time).
  p.ParameterTime = 0xFFFFFFF0u;
  p.GetStandardParameter();
  EXPECT_EQ(p.ParameterLesungen, loads + 2);

  std::unique_ptr<tParameter> copy = p.GetStandardParameter();
  // StandardParameterGeaendert compares a copy with the current defaults, and changing the copy's
  // Zer makes it true.
  EXPECT_FALSE(p.StandardParameterGeaendert(copy.get()));
  copy->SetZer(6);
  EXPECT_TRUE(p.StandardParameterGeaendert(copy.get()));
  // Another program changes the file: seen after two seconds.
  copy = p.GetStandardParameter();
  // The file changes on disk, but the cached defaults are kept until two seconds pass, so the copy
  // still matches.
  SaveDefaults(8);
  EXPECT_FALSE(p.StandardParameterGeaendert(copy.get()));
  clock.Advance(2001);
  EXPECT_TRUE(p.StandardParameterGeaendert(copy.get()));
}

namespace {

// A standard text of work method "01" whose formula records carry the key ident.
std::unique_ptr<tSTDText> Text01(const QString& ident, uint8_t emv) {
  // EMVCode selects the formula file: 'P' reads the TOMBEL file and 'A' the general one, as the
  // formula tests check.
  auto t = MakeStreamable<tSTDText>(uint8_t{1});
  t->AVCode = QStringLiteral("01");
  t->IdentNr->Text = ident;
  t->EMVCode = emv;
  return t;
}

// Records of Size bytes whose short strings at the start are the given keys.
QByteArray FormelDatei(int size, std::initializer_list<QByteArray> keys) {
  // Each record holds a length byte and the key at its start, zeros after that, and 'E' as its
  // last byte.
  QByteArray file;
  for (const QByteArray& k : keys) {
    QByteArray rec(size, '\0');
    rec[0] = static_cast<char>(k.size());
    rec.replace(1, k.size(), k);
    rec[size - 1] = 'E';
    file += rec;
  }
  return file;
}

}  // namespace

TEST_F(Kostenstellen, FormulaRecordsAreFoundByKeyWithoutBlanksAndStops) {
  tStammdatenAlt& p = Provider();
  auto text = Text01(QStringLiteral("1.2"), 'P');
  // The key is built from the text's code with blanks and full stops removed.
  const QString key = BuildStdBemerkungKey(text->GetCode());
  // The same text with "12": the key has neither blanks nor full stops.
  EXPECT_EQ(BuildStdBemerkungKey(Text01(QStringLiteral("12"), 'P')->GetCode()), key);
  // The formula records carry the text's code as Latin-1 bytes.
  const QByteArray stored = text->GetCode().toLatin1();

  // No formula file: nothing, no message.
  EXPECT_FALSE(p.LeseFormelSatz(*text, true).has_value());
  EXPECT_TRUE(Shown().isEmpty());

  // The wanted record is the second; a partial record after it is never reached.
  QByteArray tombel = FormelDatei(kTombelSatzSize, {"X 9", stored});
  // 100 extra bytes follow the two full records, and the search stops at the match before reaching
  // them.
  masterdatasupport::WriteFile(app.GetFormelDatei(QStringLiteral("01")), tombel + QByteArray(100, 'z'));
  std::optional<QByteArray> satz = p.LeseFormelSatz(*text, true);
  ASSERT_TRUE(satz.has_value());
  // The returned bytes are exactly the second record.
  EXPECT_EQ(*satz, tombel.mid(kTombelSatzSize));
  EXPECT_TRUE(p.LeseFormelSatz(*Text01(QStringLiteral("12"), 'P'), true).has_value());

  // A partial last record that would match is ignored.
  QByteArray allgemein = FormelDatei(kAFormelSatzSize, {"X 9"}) + FormelDatei(kAFormelSatzSize, {stored}).left(4000);
  masterdatasupport::WriteFile(app.GetAFormelDatei(QStringLiteral("01")), allgemein);
  EXPECT_FALSE(p.LeseFormelSatz(*text, false).has_value());
  masterdatasupport::WriteFile(app.GetAFormelDatei(QStringLiteral("01")), FormelDatei(kAFormelSatzSize, {stored}));
  EXPECT_TRUE(p.LeseFormelSatz(*text, false).has_value());

  // The method code selects the file: 'P' TOMBEL, 'A' general, another none.
  auto idx = [&](std::unique_ptr<tSTDText> t) {
    auto e = MakeStreamable<tSTDTextIdx>(uint8_t{1}, nullptr);
    e->SetObject(std::move(t));
    return e;
  };
  for (uint8_t emv : {uint8_t{'P'}, uint8_t{'A'}, uint8_t{'X'}}) {
    // FormelLesungen counts formula-file reads, and 'X' selects no file, so it reads none.
    const int reads = p.FormelLesungen;
    auto e = idx(Text01(QStringLiteral("1.2"), emv));
    p.GetZeitformelByIdx(e.get());
    EXPECT_EQ(p.FormelLesungen - reads, emv == 'X' ? 0 : 1) << emv;
  }
  // Caching on: a miss is cached, the second request reads nothing.
  p.SetCaching(true);
  auto e = idx(Text01(QStringLiteral("7"), 'P'));
  EXPECT_EQ(p.GetZeitformelByIdx(e.get()), nullptr);
  const int reads = p.FormelLesungen;
  EXPECT_EQ(p.GetZeitformelByIdx(e.get()), nullptr);
  EXPECT_EQ(p.FormelLesungen, reads);
  p.SetCaching(false);
  p.GetZeitformelByIdx(e.get());
  EXPECT_EQ(p.FormelLesungen, reads + 1);
}

TEST_F(Kostenstellen, FormulaRecordsBecomeTheFormulaOfTheirMethodCode) {
  tStammdatenAlt& p = Provider();
  // Both formula files hold one record keyed by the same code.
  const QByteArray stored = Text01(QStringLiteral("1.2"), 'P')->GetCode().toLatin1();
  masterdatasupport::WriteFile(app.GetFormelDatei(QStringLiteral("01")), FormelDatei(kTombelSatzSize, {stored}));
  masterdatasupport::WriteFile(app.GetAFormelDatei(QStringLiteral("01")), FormelDatei(kAFormelSatzSize, {stored}));
  auto idx = [&](uint8_t emv) {
    auto e = MakeStreamable<tSTDTextIdx>(uint8_t{1}, nullptr);
    e->SetObject(Text01(QStringLiteral("1.2"), emv));
    return e;
  };
  auto tombel = p.GetZeitformelByIdx(idx('P').get());
  ASSERT_TRUE(tombel);
  // A 'P' entry gives a TOMBEL formula whose standard text has the entry's code, and an 'A' entry
  // gives a general formula.
  EXPECT_EQ(tombel->GetClassID(), kTombelFormelClassID);
  auto* formel = dynamic_cast<tZeitformel*>(tombel.get());
  ASSERT_TRUE(formel);
  ASSERT_TRUE(formel->GetStdText());
  EXPECT_EQ(formel->GetStdText()->GetCode(), Text01(QStringLiteral("1.2"), 'P')->GetCode());
  auto allgemein = p.GetZeitformelByIdx(idx('A').get());
  ASSERT_TRUE(allgemein);
  EXPECT_EQ(allgemein->GetClassID(), kAllgemeineFormelClassID);

  // Without the caches, from the record: formulas of their own kind owning a mode-0 entry.
  p.SetCaching(true);
  const int reads = p.FormelLesungen;
  auto neu = p.CreateTombelFormel(idx('P').get());
  ASSERT_TRUE(neu);
  ASSERT_TRUE(neu->StdTextRef);
  // The new formula owns a reference in mode 0 to the entry's code.
  EXPECT_EQ(neu->StdTextRef->Modus, 0);
  EXPECT_EQ(neu->StdTextRef->Code, idx('P')->Code);
  EXPECT_TRUE(p.CreateTombelFormel(idx('P').get()));
  EXPECT_EQ(p.FormelLesungen, reads + 2);
  EXPECT_TRUE(p.CreateAFormel(idx('A').get()));
  p.SetCaching(false);

  // A TOMBEL record whose first term (coefficient 1) has a code that does not fit a byte
  // gives no formula.
  QByteArray bad = FormelDatei(kTombelSatzSize, {stored});
  bad[196] = char(0x81);  // b1 = 1 as a 6-byte real
  bad[234] = char(0x2C);  // 300, little endian
  bad[235] = char(0x01);
  masterdatasupport::WriteFile(app.GetFormelDatei(QStringLiteral("01")), bad);
  EXPECT_FALSE(p.GetZeitformelByIdx(idx('P').get()));
  EXPECT_FALSE(p.CreateTombelFormel(idx('P').get()));
  // No formula file: nothing.
  QFile::remove(app.GetAFormelDatei(QStringLiteral("01")));
  EXPECT_FALSE(p.CreateAFormel(idx('A').get()));
}

TEST_F(Kostenstellen, StandardTextsFromTheCatalogueAndTheirCache) {
  // Standard-text file of work method 01: number 5, addition "A".
  masterdatasupport::WriteFile(app.GetStdTextDatei(QStringLiteral("01")),
                               "01   5 A  Schrauben eindrehen                                   P\r\n");
  tStammdatenAlt& p = Provider();
  // Lookup is by method, number and addition, and the text comes back without its padding or the
  // trailing P.
  std::unique_ptr<tStammdatenObject> t = p.GetSTDText(QStringLiteral("01  5 A"));
  auto* text = dynamic_cast<tSTDText*>(t.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text, QStringLiteral("Schrauben eindrehen"));
  EXPECT_EQ(p.GetSTDText(QStringLiteral("01  6 A")), nullptr);

  // With caching on, the first request for each code reads the catalogue, whether it hits or
  // misses, and repeated requests read nothing.
  p.SetCaching(true);
  const int before = p.KatalogLesungen;
  p.GetSTDText(QStringLiteral("01  5 A"));
  p.GetSTDText(QStringLiteral("01  6 A"));
  EXPECT_EQ(p.KatalogLesungen, before + 2);
  std::unique_ptr<tStammdatenObject> again = p.GetSTDText(QStringLiteral("01  5 A"));
  EXPECT_EQ(p.GetSTDText(QStringLiteral("01  6 A")), nullptr);
  EXPECT_EQ(p.KatalogLesungen, before + 2);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsEqual(text));
  // Each request returns a new copy equal to the first.
  EXPECT_NE(again.get(), p.GetSTDText(QStringLiteral("01  5 A")).get());
}

TEST(Stammcache, ClonesKeysWithoutBlanksAndRemembersMisses) {
  masterdatasupport::PrepareOnce();
  // Keys are trimmed, so " K1 " is stored as K1, the later K1 is a duplicate, and the first entry
  // stays.
  tStammcache cache;
  auto p = MakeStreamable<tParameter>();
  p->SetZer(4);
  cache.Add(QStringLiteral(" K1 "), p.get());
  cache.Add(QStringLiteral("K1"), nullptr);  // already there: kept
  // A key made only of blanks is not stored, and a null object is stored as a remembered miss.
  cache.Add(QStringLiteral("  "), p.get());  // empty key: nothing
  cache.Add(QStringLiteral("K2"), nullptr);
  EXPECT_EQ(cache.Count(), 2);
  std::unique_ptr<tStreamable> o;
  // Find hands out a clone, not the object that was passed to Add.
  ASSERT_TRUE(cache.Find(QStringLiteral("K1"), o));
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o.get(), p.get());
  EXPECT_EQ(static_cast<double>(static_cast<tParameter*>(o.get())->GetZer()), 4.0);
  // Find returns true with null for a remembered miss, and the lookup is case-sensitive, so k1 is
  // absent.
  EXPECT_TRUE(cache.Find(QStringLiteral("K2 "), o));
  EXPECT_EQ(o, nullptr);
  EXPECT_FALSE(cache.Find(QStringLiteral("k1"), o));
}

// ---------------------------------------------------------------------- FindKostenstelle

TEST_F(Kostenstellen, FindKostenstelleCreatesTheProviderOnFirstUse) {
  // An empty code returns null without creating the provider.
  EXPECT_EQ(FindKostenstelle(QString()), nullptr);
  EXPECT_EQ(KalkStammdatenProvider(), nullptr);

  SaveDefaults(6);
  WriteCostCentres({"A1"});
  // The first lookup creates the global provider, which also becomes the master-data provider and
  // takes Zer 6 from the defaults file.
  std::shared_ptr<tKostenstelle> k = FindKostenstelle(QStringLiteral("A1"));
  ASSERT_NE(k, nullptr);
  EXPECT_NE(KalkStammdatenProvider(), nullptr);
  EXPECT_EQ(StammdatenProvider(), KalkStammdatenProvider());
  EXPECT_EQ(k->Lohnstundensatz, 42.5);
  ASSERT_NE(k->GetParameter(), nullptr);
  EXPECT_EQ(static_cast<double>(k->GetParameter()->GetZer()), 6.0);
  EXPECT_EQ(FindKostenstelle(QStringLiteral("B1")), nullptr);
  // The cost centre kept by the caller outlives the next search.
  clock.Advance(5000);
  FindKostenstelle(QStringLiteral("A1"));
  EXPECT_EQ(k->Code, QStringLiteral("A1"));
}

TEST_F(Kostenstellen, FindKostenstelleFollowsTheMasterDataFolderAndCreatesNoFiles) {
  QTemporaryDir leer;
  masterdatasupport::SetStammPfad(app, leer.path() + QLatin1Char('/'));
  // In an empty folder the lookup finds nothing and creates no files there.
  EXPECT_EQ(FindKostenstelle(QStringLiteral("A1")), nullptr);
  EXPECT_TRUE(QDir(leer.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

  masterdatasupport::SetStammPfad(app, folder);
  WriteCostCentres({"A1"});
  EXPECT_NE(FindKostenstelle(QStringLiteral("A1")), nullptr);
  // Setting the folder back makes the provider use that folder.
  EXPECT_EQ(KalkStammdatenProvider()->GetPfad(), folder);
}

TEST_F(Kostenstellen, ADamagedDefaultsFileReachesTheCallerAndLeavesNoProvider) {
  WriteCostCentres({"A1"});
  masterdatasupport::WriteFile(Path("Zuschlag.glo"), QByteArray("\x01\x02", 2));
  // A two-byte defaults file throws to the caller, and no provider remains set.
  EXPECT_THROW(FindKostenstelle(QStringLiteral("A1")), Exception);
  EXPECT_EQ(KalkStammdatenProvider(), nullptr);
  EXPECT_EQ(StammdatenProvider(), nullptr);
  QFile::remove(Path("Zuschlag.glo"));
  // Once the file is removed, the provider is created and the code is found.
  EXPECT_NE(FindKostenstelle(QStringLiteral("A1")), nullptr);
}

TEST_F(Kostenstellen, InfluenceFactorsFromTheirEntryOrTheCatalogue) {
  // Each catalogue line holds a code, a blank and the text, and 0x84 reads as ä.
  masterdatasupport::WriteFile(app.GetEFGKatalogDatei(), "01 Gewicht\r\n02 L\x84nge\r\n");
  // The catalogue is loaded into the app before the provider looks factors up.
  app.LoadEFGKatalog();
  tStammdatenAlt& p = Provider();
  // An entry that holds only the code is resolved through the catalogue.
  tEFGIdx keyOnly(0, 1, 0, QStringLiteral("02"));
  std::unique_ptr<tStammdatenObject> efg = p.GetEFG(&keyOnly);
  auto* e = dynamic_cast<tEFG*>(efg.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Code, QStringLiteral("02"));
  EXPECT_EQ(e->Text, QStringLiteral("Länge"));
  // An entry holding its factor gives a copy of it.
  tEFGIdx holding(1, 1, MakeStreamable<tEFG>(QStringLiteral("09"), QStringLiteral("Eigen")));
  // An entry that holds its factor gives a copy, not the held object, and a null entry gives null.
  std::unique_ptr<tStammdatenObject> copy = p.GetEFG(&holding);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), holding.Objekt.get());
  EXPECT_EQ(copy->Text, QStringLiteral("Eigen"));
  EXPECT_EQ(p.GetEFG(nullptr), nullptr);
}

// The free cover sheet and its rows: stored form, field descriptions, field transfers, the
// share columns, sorting, copies, and the study file with a free cover sheet.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "common/testsupport.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "samplestudies.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/kwsfile.h"
#include "study/freiesdeckblatt.h"
#include "study/zeitstudie.h"
#include "studyfilewriter.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// kUserNr is the field number of the test's user field and kUserID its full field ID in the free
// cover sheet's class.
constexpr uint16_t kFD = kFreiesDeckblattClassID;
constexpr uint16_t kUserNr = 32770;
const uint32_t kUserID = MakeFieldID(kFD, kUserNr);

// The dictionary of these tests: the program's descriptions of the three classes, and one
// user field "Projekt" on the free cover sheet.
class FDDictionary : public tClassDictionaryAccess {
 public:
  // Takes the free cover sheet's class info from a loading instance and adds the user field
  // "Projekt" (dtPChar, 255); the two row classes are described the same way. Registering itself
  // makes this the dictionary a new tZeitstudie consults; the destructor unregisters, so a test
  // that clears the dictionary must put it back.
  FDDictionary() {
    fd = tFreiesDeckblatt(kLoading).CreateClassInfo();
    auto f = MakeStreamable<tClassField>(kFD, kUserNr, QStringLiteral("Projekt"), dtPChar, 255, false);
    f->SetUserField(true);
    fd->AddField(std::move(f));
    mp = tFormasMP(kLoading).CreateClassInfo();
    aa = tFormasAA(kLoading).CreateClassInfo();
    SetClassDictionaryAccess(this);
  }
  ~FDDictionary() override { SetClassDictionaryAccess(nullptr); }
  tClassInfo* FindClassInfo(uint16_t id) override {
    if (id == kFD) return fd.get();
    if (id == kFormasMPClassID) return mp.get();
    if (id == kFormasAAClassID) return aa.get();
    // Any other class ID gets no class info.
    return nullptr;
  }
  std::unique_ptr<tClassInfo> fd, mp, aa;
};

// A path of one field in class cls, built with the flags false, true and -1.
std::unique_ptr<tFieldPath> Pfad(uint16_t cls, uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(cls);
  p->AddField(MakeFieldID(cls, nr), false, true, -1);
  return p;
}

QString UserText(const tFreiesDeckblatt& fd) {
  tUserDataField* f = fd.UserData().FindField(kUserID);
  // Gives "<fehlt>" when the field or its value is missing, so an empty string means the field
  // exists but is empty.
  return f && f->Value ? f->Value->GetText() : QStringLiteral("<fehlt>");
}

// The long text form: u32 length, then the bytes.
QByteArray LangText(const QByteArray& b) { return u32(b.size()) + b; }

// Loads through the kLoading constructor, reports the stream status and, when asked, the end
// position, then InitAfterLoad ties the sheet to study z and creates its row collections.
std::unique_ptr<tFreiesDeckblatt> Lade(const QByteArray& bytes, tZeitstudie* z, int16_t& status,
                                       int64_t* position = nullptr) {
  tTVMemoryStream s;
  s.SetData(bytes);
  auto fd = std::make_unique<tFreiesDeckblatt>(kLoading);
  fd->Load(s);
  status = s.GetStatus();
  if (position) *position = s.GetPosition();
  fd->InitAfterLoad(z);
  return fd;
}

// Passes only if f throws an EDevException whose message starts with message; routine only labels
// the failure.
void ExpectDevException(const std::function<void()>& f, const QString& message, const QString& routine) {
  try {
    f();
    ADD_FAILURE() << "no exception for " << routine.toStdString();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(message)) << e.Message().toStdString();
  }
}

class FreiesDeckblatt : public ::testing::Test {
 protected:
  // Each test gets a new study; the presenter is cleared so the last test can check that loading
  // showed nothing.
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
    studie = std::make_unique<tZeitstudie>(true);
  }
  // Dereferences without a check; valid only while the dictionary is registered, since only then
  // does the study have a free cover sheet.
  tFreiesDeckblatt& fd() { return *studie->GetFreiesDeckblatt(); }

  FDDictionary dict;
  TestAccess access;
  std::unique_ptr<tZeitstudie> studie;
};

TEST_F(FreiesDeckblatt, ANewStudyHasOneOnlyWithADictionary) {
  ASSERT_NE(studie->GetFreiesDeckblatt(), nullptr);
  EXPECT_EQ(fd().GetStudie(), studie.get());
  ASSERT_NE(fd().GetMPColl(), nullptr);
  ASSERT_NE(fd().GetAAColl(), nullptr);
  // The point collection starts with limit 50 and delta 10.
  EXPECT_EQ(fd().GetMPColl()->Limit(), 50);
  EXPECT_EQ(fd().GetMPColl()->Delta(), 10);
  EXPECT_EQ(UserText(fd()), QString());  // the user field is there, empty
  // Without a dictionary a new study gets no free cover sheet; the dictionary is registered again
  // for the fixture's destructor.
  SetClassDictionaryAccess(nullptr);
  EXPECT_EQ(tZeitstudie(true).GetFreiesDeckblatt(), nullptr);
  SetClassDictionaryAccess(&dict);
}

TEST_F(FreiesDeckblatt, StoresTheVersionBlockAndTheUserFields) {
  fd().SetText(5, QStringLiteral("12.03.2024"));
  fd().SetText(6, QStringLiteral("08:00"));
  fd().SetText(7, QStringLiteral("Ende ü"));
  fd().SetText(1, QStringLiteral("A-17"));
  fd().SetText(tFreiesDeckblatt::kFeldAufgabe, QStringLiteral("Bohren"));
  fd().SetWert(15, 42.5L);
  fd().SetWert(4178, 3);
  fd().UserData().SetFieldText(kUserID, QStringLiteral("Projekt X"));
  fd().GetMPColl()->Add(std::make_unique<tFormasMP>(&fd()));

  // Only "VERSION2", texts 5, 6 and 7 as long texts and the user data are stored; other texts,
  // values and rows are not. "ü" is the single Latin-1 byte 0xFC.
  const QByteArray bytes = StoreBytes(fd());
  const QByteArray expected = QByteArrayLiteral("VERSION2") + LangText("12.03.2024") + LangText("08:00") +
                              LangText("Ende \xFC") + StoreBytes(fd().UserData());
  EXPECT_EQ(bytes, expected);

  int16_t status = -1;
  auto geladen = Lade(bytes, studie.get(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(geladen->GetText(5), QStringLiteral("12.03.2024"));
  EXPECT_EQ(geladen->GetText(6), QStringLiteral("08:00"));
  EXPECT_EQ(geladen->GetText(7), QStringLiteral("Ende ü"));
  EXPECT_EQ(UserText(*geladen), QStringLiteral("Projekt X"));
  // Everything else reads empty or 0 until it is filled again.
  for (uint16_t nr : {1, 2, 4, 8, 10, 4181}) EXPECT_TRUE(geladen->GetText(nr).isEmpty()) << nr;
  // Scans 1..5000 and checks only the numbers WertIndex maps to a value (index 0 or more).
  for (uint16_t nr = 1; nr <= 5000; ++nr) {
    if (tFreiesDeckblatt::WertIndex(nr) >= 0) {
      EXPECT_EQ(static_cast<double>(geladen->GetWert(nr)), 0.0) << nr;
    }
  }
  // Point rows are not part of the stored form, so the loaded list is empty, and the loaded sheet
  // belongs to the study given to Lade.
  EXPECT_EQ(geladen->GetMPColl()->Count(), 0);
  EXPECT_EQ(geladen->GetStudie(), studie.get());
}

TEST_F(FreiesDeckblatt, ReadingTheStoredForm) {
  // liste is the user data with an empty field, mitFeld the same after the field got a text.
  const QByteArray liste = StoreBytes(fd().UserData());
  fd().UserData().SetFieldText(kUserID, QStringLiteral("nur Anwenderfeld"));
  const QByteArray mitFeld = StoreBytes(fd().UserData());
  struct Fall {
    const char* name;
    QByteArray bytes;
    QString feld5, feld6, feld7, anwender;
    int16_t status;
  };
  // Each case gives bytes, the expected texts 5, 6, 7, the user field and the stream status.
  const Fall faelle[] = {
      // A text of 300 characters reads back as its first 255.
      {"300 characters", "VERSION2" + LangText("d") + LangText(QByteArray(300, 'x')) + LangText("e") + liste,
       "d", QString(255, QLatin1Char('x')), "e", QString(), 0},
      // Lengths outside 1..999999 are empty texts (no bytes follow them).
      {"lengths outside", "VERSION2" + u32(0xFFFFFFFF) + u32(1000000) + u32(0) + mitFeld, "", "", "",
       "nur Anwenderfeld", 0},
      // Written before the version block: user fields alone.
      {"no block", mitFeld, "", "", "", "nur Anwenderfeld", 0},
      // 8 bytes left: not looked at for the block; the list is read from where it starts.
      {"8 bytes", u16(0) + u16(10) + u16(10) + "VE", "", "", "", QString(), 0},
      // Cut inside a text.
      {"cut text", "VERSION2" + u32(20) + "abc", "", "", "", QString(), streamstatus::ReadError},
  };
  // The position checked below is the end of the bytes except in the "8 bytes" case, whose header
  // of three u16 values leaves "VE" unread.
  for (const Fall& f : faelle) {
    int16_t status = 0;
    int64_t position = 0;
    auto geladen = Lade(f.bytes, studie.get(), status, &position);
    EXPECT_EQ(status, f.status) << f.name;
    EXPECT_EQ(geladen->GetText(5), f.feld5) << f.name;
    EXPECT_EQ(geladen->GetText(6), f.feld6) << f.name;
    EXPECT_EQ(geladen->GetText(7), f.feld7) << f.name;
    // User field and position are compared only for reads that succeeded.
    if (f.status == 0) {
      EXPECT_EQ(UserText(*geladen), f.anwender) << f.name;
      EXPECT_EQ(position, f.bytes.size() - (QByteArray(f.name) == "8 bytes" ? 2 : 0)) << f.name;
    }
  }
}

TEST_F(FreiesDeckblatt, FieldDescriptions) {
  tClassInfo& ci = *dict.fd;
  EXPECT_EQ(ci.ClassID, kFD);
  EXPECT_EQ(ci.GetName(), QStringLiteral("Zeitstudie"));
  EXPECT_TRUE(ci.IsUserClass());
  // Added is 1 for this class and 0 for the two row classes.
  EXPECT_EQ(ci.Added, 1);
  // 11 texts, 61 values, the media items, 3 sub-objects, 2 lists, 2 largest times, the code,
  // and the user field of the test.
  EXPECT_EQ(ci.Count(), 11 + 61 + 1 + 3 + 2 + 2 + 1 + 1);
  struct Erwartet {
    uint16_t nr;
    const char* name;
    tDataType typ;
    bool nurLesen;
  };
  // Number, name, type and fixed read-only state of a sample of the fields.
  const Erwartet felder[] = {
      {1, "Ablage-Nr.", dtShortString, true},        {5, "Datum der Studie", dtShortString, false},
      {7, "Ende", dtShortString, false},             {8, "LG-Füllmodus", dtShortString, true},
      {20, "tflex", dtZeit10, true},                 {21, "Auftragsmenge m", dtExtended, true},
      {41, "teB", dtZeit10, true},                   {44, "FLS (Stck/h)", dtExtended, true},
      {45, "tg + tunbe", dtZeit10, true},            {62, "VZ: V", dtZeit10, true},
      {63, "VZ: Zsk", dtExtended, true},             {70, "Rüstzeitgrad", dtExtended, true},
      {4167, "tsonst", dtZeit10, true},              {4168, "Mediacontainer", dtMediaItems, false},
      {4176, "VZ: ER%", dtExtended, true},           {4179, "Max. FZ (mit Handeingabe)", dtZeit10, true},
      {4181, "Aufgabe", dtShortString, true},        {4183, "Kostenstellencode", dtShortString, false},
  };
  for (const Erwartet& e : felder) {
    tBasicClassField* f = ci.FindFieldByID(MakeFieldID(kFD, e.nr));
    ASSERT_NE(f, nullptr) << e.nr;
    EXPECT_EQ(f->GetName(), QString::fromUtf8(e.name)) << e.nr;
    EXPECT_EQ(f->DataType, e.typ) << e.nr;
    EXPECT_EQ(f->IsFixedReadOnly(), e.nurLesen) << e.nr;
  }
  // These numbers lie in gaps and have no description.
  for (uint16_t nr : {46, 52, 71, 4166}) EXPECT_EQ(ci.FindFieldByID(MakeFieldID(kFD, nr)), nullptr) << nr;
  // Fields leading into other classes: target class, whether a list, and whether the link is
  // read-only; only 4184 has a read-only link.
  const struct {
    uint16_t nr;
    uint16_t sub;
    bool liste;
    bool nurLesen;
  } klassen[] = {{4169, kParameterClassID, false, false}, {4170, kFormasMPClassID, true, false},
                 {4171, kFormasAAClassID, true, false},   {4182, kDeckblattClassID, false, false},
                 {4184, 30212, false, true}};
  for (const auto& k : klassen) {
    auto* f = dynamic_cast<tClassClassField*>(ci.FindFieldByID(MakeFieldID(kFD, k.nr)));
    ASSERT_NE(f, nullptr) << k.nr;
    EXPECT_EQ(f->SubClassID, k.sub) << k.nr;
    EXPECT_EQ(f->IsListField(), k.liste) << k.nr;
    EXPECT_EQ(f->ReadOnlyLink, k.nurLesen ? 1 : 0) << k.nr;
  }

  // The point rows have 21 fields; 21 leads back to the free cover sheet as parent with a
  // read-only link.
  tClassInfo& mp = *dict.mp;
  EXPECT_EQ(mp.GetName(), QStringLiteral("Messpunkt"));
  EXPECT_EQ(mp.Added, 0);
  EXPECT_EQ(mp.Count(), 21);
  EXPECT_EQ(mp.FindFieldByID(MakeFieldID(kFormasMPClassID, 3))->DataType, dtInt32);
  EXPECT_EQ(mp.FindFieldByID(MakeFieldID(kFormasMPClassID, 19))->DataType, dtZeit10);
  EXPECT_EQ(mp.FindFieldByID(MakeFieldID(kFormasMPClassID, 20))->DataType, dtFliesstext);
  EXPECT_TRUE(mp.FindFieldByID(MakeFieldID(kFormasMPClassID, 18))->IsFixedReadOnly());
  auto* zurueck = dynamic_cast<tClassClassField*>(mp.FindFieldByID(MakeFieldID(kFormasMPClassID, 21)));
  ASSERT_NE(zurueck, nullptr);
  EXPECT_TRUE(zurueck->IsParentField());
  EXPECT_EQ(zurueck->SubClassID, kFD);
  EXPECT_EQ(zurueck->ReadOnlyLink, 1);

  // The sections have 40 fields, the last one being the parent field.
  tClassInfo& aa = *dict.aa;
  EXPECT_EQ(aa.GetName(), QStringLiteral("ZS-Ablaufabschnitt"));
  EXPECT_EQ(aa.Added, 0);
  EXPECT_EQ(aa.Count(), 40);
  EXPECT_EQ(aa.FindFieldByID(MakeFieldID(kFormasAAClassID, 30))->GetName(), QStringLiteral("EFG Text 6"));
  EXPECT_EQ(aa.FindFieldByID(MakeFieldID(kFormasAAClassID, 37))->GetName(), QStringLiteral("Stück/h"));
  EXPECT_TRUE(aa.FindFieldByID(MakeFieldID(kFormasAAClassID, 40))->IsParentField());
}

TEST_F(FreiesDeckblatt, TheRegistryMakesEmptyObjects) {
  for (uint16_t id : {kFormasMPClassID, kFormasAAClassID, kFD}) {
    // The registry finds each class by ID and builds an empty object from a null stream.
    const tStreamRegistration* r = FindStreamClass(id, true);
    ASSERT_NE(r, nullptr) << id;
    std::unique_ptr<tStreamable> o = r->Load(nullptr);
    ASSERT_TRUE(o) << id;
    EXPECT_EQ(o->GetClassID(), id);
  }
  // A loading instance has neither a study nor row collections until InitAfterLoad gives it a
  // study.
  tFreiesDeckblatt leer(kLoading);
  EXPECT_EQ(leer.GetStudie(), nullptr);
  EXPECT_EQ(leer.GetMPColl(), nullptr);
  leer.InitAfterLoad(studie.get());
  EXPECT_NE(leer.GetMPColl(), nullptr);
  EXPECT_NE(leer.GetAAColl(), nullptr);
}

TEST_F(FreiesDeckblatt, TheDateIsReadOnlyForDeviceStudies) {
  fd().SetText(5, QStringLiteral("01.02.2003"));
  auto pfad = Pfad(kFD, 5);
  // For capture types 3, 0 and 2 reading the date returns false and gives the text; DisplayFlag is
  // cleared to 0 only for type 0 and stays 1 for the others.
  for (uint8_t typ : {3, 0, 2}) {
    studie->SetErfassungstyp(typ);
    tDataValue v(dtShortString);
    v.DisplayFlag = 1;
    EXPECT_FALSE(fd().TransferFieldData(pfad.get(), &v, false, 0));
    EXPECT_EQ(v.GetText(), QStringLiteral("01.02.2003"));
    EXPECT_EQ(v.DisplayFlag, typ == 0 ? 0 : 1) << int(typ);
  }
  // Writing the date of a study entered by hand changes the free cover sheet.
  tDataValue neu(dtShortString);
  neu.Set(QStringLiteral("04.05.2006"));
  // The study still has type 2 from the loop; the write reports a change, stores the text and
  // marks the sheet modified.
  EXPECT_TRUE(fd().TransferFieldData(pfad.get(), &neu, true, 0));
  EXPECT_EQ(fd().GetText(5), QStringLiteral("04.05.2006"));
  EXPECT_TRUE(fd().IsModified());
}

TEST_F(FreiesDeckblatt, ListTransfersReportAChangeButTheStudyStaysUnchanged) {
  // Type 2 with the original protocol; both modified flags are cleared so any change shows.
  studie->SetErfassungstyp(2);
  studie->SetUrprotokollOriginal(true);
  studie->ClearModified();
  fd().ClearModified();
  ASSERT_TRUE(studie->HasUrprotokoll());
  int events = 0;
  fd().OnChange = [&](tFreiesDeckblatt* sender) {
    EXPECT_EQ(sender, &fd());
    ++events;
  };
  for (int i = 0; i < 3; ++i) {
    auto mp = std::make_unique<tFormasMP>(&fd());
    mp->AblaufNr = static_cast<uint16_t>(10 + i);
    fd().GetMPColl()->Add(std::move(mp));
  }
  tItemCountDataValue anzahl;
  // Reading the count of list 4170 returns true, marks the sheet modified and fires OnChange once,
  // while the study stays unmodified and keeps its protocol.
  EXPECT_TRUE(fd().TransferFieldData(Pfad(kFD, 4170).get(), &anzahl, false, 0));
  EXPECT_EQ(anzahl.GetCount(), 3);
  EXPECT_TRUE(fd().IsModified());
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(studie->IsModified());
  EXPECT_TRUE(studie->HasUrprotokoll());

  // A row's field through the list: "Ablauf-Nr." of the second point.
  auto pfad = MakeStreamable<tFieldPath>(kFD);
  // Element 2 of list 4170 is the second row added, whose AblaufNr is 11.
  pfad->AddField(MakeFieldID(kFD, 4170), true, true, 2);
  pfad->AddField(MakeFieldID(kFormasMPClassID, 2), false, true, -1);
  tListDataValue liste;
  // Prepares the element value as dtWord to receive the row's field 2.
  liste.GetSubValue(dtWord);
  EXPECT_TRUE(fd().TransferFieldData(pfad.get(), &liste, false, 0));
  EXPECT_EQ(liste.ElementValue->Get<uint16_t>(), 11);
  // ... and the study's fields from a row (the back-reference).
  fd().SetText(1, QStringLiteral("Ablage 9"));
  tDataValue text(dtShortString);
  // From a row, field 21 leads back to the free cover sheet and then to its field 1.
  auto zurueck = MakeStreamable<tFieldPath>(kFormasMPClassID);
  zurueck->AddField(MakeFieldID(kFormasMPClassID, 21), false, true, -1);
  zurueck->AddField(MakeFieldID(kFD, 1), false, true, -1);
  fd().GetMPColl()->GetMP(0)->TransferFieldData(zurueck.get(), &text, false, 0);
  EXPECT_EQ(text.GetText(), QStringLiteral("Ablage 9"));
}

TEST_F(FreiesDeckblatt, WritesThatChangeNothing) {
  fd().ClearModified();
  // One media item, so a write through 4168 could visibly change the count.
  studie->GetDeckblatt().GetMediaItems()->Add(QStringLiteral("a.png"), true);
  auto mp = std::make_unique<tFormasMP>(&fd());
  mp->Ergaenzung = QStringLiteral("alt");
  tFormasMP* row = fd().GetMPColl()->Add(std::move(mp));
  auto aa = std::make_unique<tFormasAA>(&fd());
  aa->Ergaenzung = QStringLiteral("alt");
  tFormasAA* section = fd().GetAAColl()->Add(std::move(aa));

  tDataValue fz(dtZeit10);
  fz.Set<long double>(999.0L);
  // None of these writes reports a change: 4179, 4168 and row fields 20, 39 and 38 leave their
  // values, the sheet unmodified and the media count at 1.
  EXPECT_FALSE(fd().TransferFieldData(Pfad(kFD, 4179).get(), &fz, true, 0));
  tDataValue medien(dtMediaItems);
  EXPECT_FALSE(fd().TransferFieldData(Pfad(kFD, 4168).get(), &medien, true, 0));
  tDataValue text(dtFliesstext);
  text.Set(QStringLiteral("neu"));
  EXPECT_FALSE(row->TransferFieldData(Pfad(kFormasMPClassID, 20).get(), &text, true, 0));
  EXPECT_FALSE(section->TransferFieldData(Pfad(kFormasAAClassID, 39).get(), &text, true, 0));
  EXPECT_FALSE(section->TransferFieldData(Pfad(kFormasAAClassID, 38).get(), &text, true, 0));
  EXPECT_EQ(row->Ergaenzung, QStringLiteral("alt"));
  EXPECT_EQ(section->Ergaenzung, QStringLiteral("alt"));
  EXPECT_FALSE(fd().IsModified());
  EXPECT_EQ(studie->GetDeckblatt().GetMediaItems()->Count(), 1);

  // Reading them gives the study's values.
  tDataValue gelesen(dtZeit10);
  // Reading 4179 gives the study's GetMaxFZ(true).
  fd().TransferFieldData(Pfad(kFD, 4179).get(), &gelesen, false, 0);
  EXPECT_EQ(static_cast<double>(gelesen.Get<long double>()),
            static_cast<double>(studie->GetAPlatzListe().GetMaxFZ(true)));
  fd().TransferFieldData(Pfad(kFD, 4168).get(), &medien, false, 0);
  // Reading 4168 gives the cover sheet's own media list.
  EXPECT_EQ(medien.Get<tMediaItems*>(), studie->GetDeckblatt().GetMediaItems());
  tDataValue erg(dtFliesstext);
  row->TransferFieldData(Pfad(kFormasMPClassID, 20).get(), &erg, false, 0);
  EXPECT_EQ(erg.GetText(), QStringLiteral("alt"));
}

TEST_F(FreiesDeckblatt, TheStudysPartsAndTheCostCentre) {
  // "Zuschläge" leads into the study's surcharge parameters (field Zrer, class 20000).
  auto zrer = MakeStreamable<tFieldPath>(kFD);
  zrer->AddField(MakeFieldID(kFD, 4169), false, true, -1);
  zrer->AddField(MakeFieldID(kParameter20000ClassID, 1), false, true, -1);
  tDataValue wert(dtExtended);
  wert.Set<long double>(12.5L);
  fd().TransferFieldData(zrer.get(), &wert, true, 0);
  EXPECT_EQ(static_cast<double>(studie->GetParameter().GetZrer()), 12.5);
  // "Deckblatt" into the cover sheet.
  auto feld3 = MakeStreamable<tFieldPath>(kFD);
  feld3->AddField(MakeFieldID(kFD, 4182), false, true, -1);
  feld3->AddField(MakeFieldID(kDeckblattClassID, 3), false, true, -1);
  tDataValue text(dtPShortString);
  text.Set(QStringLiteral("Dreherei"));
  fd().TransferFieldData(feld3.get(), &text, true, 0);
  EXPECT_EQ(studie->GetDeckblatt().GetFeld(3), QStringLiteral("Dreherei"));
  // The code goes to the study.
  tDataValue code(dtShortString);
  code.Set(QStringLiteral("KST-4"));
  // Writing code 4183 reports a change and stores the code in the study.
  EXPECT_TRUE(fd().TransferFieldData(Pfad(kFD, 4183).get(), &code, true, 0));
  EXPECT_EQ(studie->GetKostenstellenCode(), QStringLiteral("KST-4"));
  // Without the cost-centre hook the cost centre transfers nothing.
  tDataValue leer(dtShortString);
  // Reading 4184 returns false and leaves the value empty.
  EXPECT_FALSE(fd().TransferFieldData(Pfad(kFD, 4184).get(), &leer, false, 0));
  EXPECT_FALSE(leer.HasValue());
  // The text notice receives a non-blank code as entered.
  QStringList hinweise;
  studie->OnTextHinweis = [&](const QString& t) { hinweise << t; };
  tDataValue blank(dtShortString);
  blank.Set(QStringLiteral("   "));
  // CheckFieldData passes only a non-blank code to OnTextHinweis, untrimmed; the blank one
  // produces no notice.
  fd().CheckFieldData(Pfad(kFD, 4183).get(), &blank, 0);
  code.Set(QStringLiteral(" K1 "));
  fd().CheckFieldData(Pfad(kFD, 4183).get(), &code, 0);
  EXPECT_EQ(hinweise, QStringList{QStringLiteral(" K1 ")});

  // Without a study nothing is reached and nothing changes.
  tFreiesDeckblatt ohne(kLoading);
  tDataValue x(dtShortString);
  x.Set(QStringLiteral("Y"));
  // Without a study neither the code nor the surcharge path is written.
  EXPECT_FALSE(ohne.TransferFieldData(Pfad(kFD, 4183).get(), &x, true, 0));
  EXPECT_FALSE(ohne.TransferFieldData(zrer.get(), &wert, true, 0));
  EXPECT_EQ(ohne.GetDeckblatt(), nullptr);
  EXPECT_EQ(ohne.GetZuschlaege(), nullptr);
  EXPECT_EQ(ohne.GetMediaItems(), nullptr);
}

TEST_F(FreiesDeckblatt, ShareColumns) {
  tFormasAAColl& liste = *fd().GetAAColl();
  // Einzelzeit 30 and 90 make a total of 120, so shares 25 and 75.
  for (long double ez : {30.0L, 90.0L}) {
    auto aa = std::make_unique<tFormasAA>(&fd());
    aa->Einzelzeit = ez;
    aa->SollzeitProz = ez / 10;  // a share from earlier: the Sollzeit sum is 0
    aa->TeTr = -ez;
    aa->TeTrProz = 5;
    liste.Add(std::move(aa));
  }
  liste.CalcProzente();
  // SollzeitProz keeps its old 3 and 9, since the Sollzeit sum is 0; TeTrProz keeps 5, since the
  // TeTr sum is -120.
  EXPECT_EQ(static_cast<double>(liste.GetAA(0)->EinzelzeitProz), 25.0);
  EXPECT_EQ(static_cast<double>(liste.GetAA(1)->EinzelzeitProz), 75.0);
  EXPECT_EQ(static_cast<double>(liste.GetAA(0)->SollzeitProz), 3.0);
  EXPECT_EQ(static_cast<double>(liste.GetAA(1)->SollzeitProz), 9.0);
  EXPECT_EQ(static_cast<double>(liste.GetAA(1)->TeTrProz), 5.0);  // negative sum: kept
}

TEST_F(FreiesDeckblatt, SortingThePointRows) {
  tFormasMPColl& liste = *fd().GetMPColl();
  const struct {
    uint16_t aa;
    int32_t fz;
  } zeilen[] = {{2, 5}, {1, -3}, {2, 0}, {1, 70000}, {65535, -70000}};
  for (size_t i = 0; i < std::size(zeilen); ++i) {
    auto mp = std::make_unique<tFormasMP>(&fd());
    mp->MessPunktNr = static_cast<uint16_t>(i + 1);
    mp->AblaufNr = zeilen[i].aa;
    mp->Fortschrittszeit = zeilen[i].fz;
    liste.Add(std::move(mp));
  }
  const auto reihenfolge = [&] {
    std::vector<int> r;
    for (int i = 0; i < liste.Count(); ++i) r.push_back(liste.GetMP(i)->MessPunktNr);
    return r;
  };
  EXPECT_EQ(reihenfolge(), (std::vector<int>{1, 2, 3, 4, 5}));  // inserting keeps the order
  // Sortiert 1 orders by AblaufNr; rows with equal numbers keep their earlier order (1 before 3
  // although 5 > 0), and 65535 comes last.
  liste.Sortiert = 1;
  liste.Sort();
  EXPECT_EQ(reihenfolge(), (std::vector<int>{2, 4, 1, 3, 5}));
  // Sortiert 0 orders by signed Fortschrittszeit: -70000, -3, 0, 5, 70000.
  liste.Sortiert = 0;
  liste.Sort();
  EXPECT_EQ(reihenfolge(), (std::vector<int>{5, 2, 3, 1, 4}));
}

TEST_F(FreiesDeckblatt, CopiesAndTheirMessages) {
  fd().SetText(6, QStringLiteral("07:15"));
  fd().SetText(4181, QStringLiteral("Aufgabe 1"));
  fd().SetWert(70, 88);
  fd().UserData().SetFieldText(kUserID, QStringLiteral("P"));
  // Set on the source only; the copy reads 0, so the sort mode is not carried over.
  fd().GetMPColl()->Sortiert = 1;
  auto mp = std::make_unique<tFormasMP>(&fd());
  mp->Text = QStringLiteral("Greifen");
  mp->Sollzeit = 1.5L;
  fd().GetMPColl()->Add(std::move(mp));
  auto aa = std::make_unique<tFormasAA>(&fd());
  aa->EFGText[5] = QStringLiteral("E6");
  aa->EFGWert[5] = 6;
  fd().GetAAColl()->Add(std::move(aa));

  tZeitstudie andere(true);
  // Copies texts, values, user fields, point rows and sections into andere's own free cover sheet;
  // the copied rows point to the copy.
  andere.UebernehmeFreiesDeckblatt(studie.get());
  tFreiesDeckblatt& kopie = *andere.GetFreiesDeckblatt();
  EXPECT_EQ(kopie.GetStudie(), &andere);
  EXPECT_EQ(kopie.GetText(6), QStringLiteral("07:15"));
  EXPECT_EQ(kopie.GetText(4181), QStringLiteral("Aufgabe 1"));
  EXPECT_EQ(static_cast<double>(kopie.GetWert(70)), 88.0);
  EXPECT_EQ(UserText(kopie), QStringLiteral("P"));
  EXPECT_EQ(kopie.GetMPColl()->Sortiert, 0);
  ASSERT_EQ(kopie.GetMPColl()->Count(), 1);
  EXPECT_EQ(kopie.GetMPColl()->GetMP(0)->Text, QStringLiteral("Greifen"));
  EXPECT_EQ(kopie.GetMPColl()->GetMP(0)->GetDeckblatt(), &kopie);
  EXPECT_EQ(kopie.GetAAColl()->GetAA(0)->EFGText[5], QStringLiteral("E6"));
  EXPECT_EQ(static_cast<double>(kopie.GetAAColl()->GetAA(0)->EFGWert[5]), 6.0);

  const QString ungueltigeStudie = QStringLiteral("Ungültige Zeitstudieninstanz.");
  // Each call must raise an EDevException whose message starts with the given text.
  ExpectDevException([] { tFreiesDeckblatt x(nullptr); }, ungueltigeStudie, QStringLiteral("tFreiesDeckblatt.Create"));
  ExpectDevException([] { tFreiesDeckblatt(kLoading).InitAfterLoad(nullptr); }, ungueltigeStudie,
                     QStringLiteral("tFreiesDeckblatt.InitAfterLoad"));
  ExpectDevException([&] { fd().Assign(nullptr); }, QStringLiteral("Ungültige Deckblattobjektinstanz."),
                     QStringLiteral("tFreiesDeckblatt.Assign"));
  ExpectDevException([] { tFormasMP x(nullptr); }, QStringLiteral("Ungültige Deckblattinstanz."),
                     QStringLiteral("tFormasMP.Create"));
  ExpectDevException([] { tFormasAA x(nullptr); }, QStringLiteral("Ungültige Deckblattinstanz."),
                     QStringLiteral("tFormasAA.Create"));
  tFormasMP ziel(&fd());
  ExpectDevException([&] { ziel.Assign(nullptr); }, QStringLiteral("Ugültige Meßpunktobjektinstanz,"),
                     QStringLiteral("tFormasMP.Assign"));
  tFormasMP ausRegistry(kLoading);  // made by the registry: no free cover sheet
  // A row without a free cover sheet is refused with the same message as nullptr.
  ExpectDevException([&] { ziel.Assign(&ausRegistry); }, QStringLiteral("Ugültige Meßpunktobjektinstanz,"),
                     QStringLiteral("tFormasMP.Assign"));
  tFormasAA abschnitt(&fd());
  ExpectDevException([&] { abschnitt.Assign(nullptr); }, QStringLiteral("Ungültige Ablaufabschnittobjektinstanz."),
                     QStringLiteral("tFormasAA.Assign"));
}

TEST_F(FreiesDeckblatt, AStudyFileWithAFreeCoverSheetRoundTrips) {
  QTemporaryDir dir;
  auto quelle = samplestudies::KleineStudie();
  ASSERT_NE(quelle->GetFreiesDeckblatt(), nullptr);
  quelle->GetFreiesDeckblatt()->SetText(5, QStringLiteral("05.03.2004"));
  quelle->GetFreiesDeckblatt()->SetText(7, QStringLiteral("16:50"));
  quelle->GetFreiesDeckblatt()->UserData().SetFieldText(kUserID, QStringLiteral("Projekt Y"));
  const QString name = dir.filePath(QStringLiteral("frei.nvo"));
  // Speichern returns 0 when the file was written.
  ASSERT_EQ(quelle->Speichern(name), 0);
  bool ok = false;
  // LoadZeitstudie reports success through ok.
  auto geladen = LoadZeitstudie(name, false, ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(geladen);
  tFreiesDeckblatt* fd = geladen->GetFreiesDeckblatt();
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->GetStudie(), geladen.get());
  EXPECT_EQ(fd->GetText(5), QStringLiteral("05.03.2004"));
  EXPECT_EQ(fd->GetText(7), QStringLiteral("16:50"));
  EXPECT_EQ(UserText(*fd), QStringLiteral("Projekt Y"));
  EXPECT_EQ(geladen->GetKWSFile().Dateiname, quelle->GetKWSFile().Dateiname);
  // "VERSION2", text 5 with 10 bytes, the empty text 6 as length 0 with no bytes, then text 7.
  const QByteArray block = QByteArray("VERSION2") + u32(10) + "05.03.2004" + u32(0) + u32(5) + "16:50";
  EXPECT_TRUE(StoreBytes(*geladen).contains(block));

  // Read without a dictionary the free cover sheet is kept all the same.
  SetClassDictionaryAccess(nullptr);
  auto ohne = LoadZeitstudie(name, false, ok);
  SetClassDictionaryAccess(&dict);
  // The loaded study still has a free cover sheet, and its date text is intact.
  ASSERT_TRUE(ohne && ohne->GetFreiesDeckblatt());
  EXPECT_EQ(ohne->GetFreiesDeckblatt()->GetText(5), QStringLiteral("05.03.2004"));
  // Loading without a dictionary showed nothing through the presenter.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

}  // namespace

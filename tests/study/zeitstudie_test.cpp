// The study document and its file: the stored layout, the versions, the loader, the
// document operations and the transfers.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "base/stream/loadingfile.h"
#include "base/stream/cachedstream.h"
#include "base/stream/streamdirectory.h"
#include "common/testsupport.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "media/mediaitem.h"
#include "platform/safefile.h"
#include "samplestudies.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/agendaitem.h"
#include "study/aktdaten.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/freiesdeckblatt.h"
#include "study/kwsfile.h"
#include "study/protokollliste.h"
#include "study/studieninfo.h"
#include "study/zaanteil.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"
#include "studyfilewriter.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

// Serialises the whole study into a memory stream and returns the bytes, as a file would hold
// them.
QByteArray StudienBytes(const tZeitstudie& z) {
  tTVMemoryStream s;
  z.Store(s);
  return s.Data();
}

// Loads a data part; the stream status goes to status.
std::unique_ptr<tZeitstudie> LadeDaten(const QByteArray& daten, int16_t& status, uint16_t* detail = nullptr) {
  tTVMemoryStream s;
  s.SetData(daten);
  auto z = std::make_unique<tZeitstudie>(kLoading);
  z->Load(s);
  // The status is read after Load; 0 means success. ErrorInfo is copied out only when the caller
  // passes detail.
  status = s.GetStatus();
  if (detail) *detail = s.ErrorInfo;
  return z;
}

// Adds a test failure if the status is not 0, but still returns the study so the caller can go on
// checking.
std::unique_ptr<tZeitstudie> LadeOk(const QByteArray& daten) {
  int16_t status = 0;
  auto z = LadeDaten(daten, status);
  EXPECT_EQ(status, 0);
  return z;
}

class Zeitstudie : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
    // Replaces the loader that LoadZeitstudie passes unrecognised files to. It counts calls and
    // records the file name and quiet flag, then returns no study, so such a load fails. TearDown
    // removes it again.
    SetTextStudieLoader([this](std::unique_ptr<tZeitstudie> z, const QString& name, bool quiet) {
      ++textReaderCalls;
      EXPECT_TRUE(z && z->GetAblauftextListe());
      lastTextFile = name;
      lastQuiet = quiet;
      return std::unique_ptr<tZeitstudie>();
    });
  }
  void TearDown() override {
    SetTextStudieLoader(nullptr);
    testsupport::presenter().clear();
  }
  // Builds a path inside the per-test temporary directory.
  QString Datei(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  TestAccess access;
  QTemporaryDir dir;
  int textReaderCalls = 0;
  QString lastTextFile;
  bool lastQuiet = false;
};

TEST_F(Zeitstudie, NewStudyFileLayout) {
  // true creates the study with its own sequence-text list; the false case in the next test has
  // none.
  tZeitstudie z(true);
  ASSERT_TRUE(z.GetAktAPlatz());
  EXPECT_EQ(z.GetAktAPlatz()->GetNr(), 1);
  EXPECT_EQ(z.GetAktAPlatz()->GetName(), GetLanguageText(1022));
  EXPECT_FALSE(z.IsModified());
  const QByteArray b = StudienBytes(z);
  // The first byte 0x1F is the 31-character length of the version string that follows; the
  // subversion block and zeroed fields come after it.
  const QByteArray kopf = u8(0x1F) + QByteArray("BRELOX KWS 2.10 SUBVERSIONINFO ") + u8(1) +
                          testsupport::fromHex("81 00 00 00 00 00") + u8(0) + u32(0) + u16(1) + u32(0) + u32(0);
  EXPECT_EQ(testsupport::hex(b.left(kopf.size())), testsupport::hex(kopf));
  // A stored study ends with the 8-character directory marker.
  EXPECT_TRUE(b.endsWith("%KWSDIR%"));

  tTVMemoryStream s;
  s.SetData(b);
  tStreamDirectory d;
  d.Load(s);
  // There are four directory entries: study info, sequence texts, cover sheet and remarks page.
  // The study info starts right after the header.
  ASSERT_EQ(d.Count(), 4);
  ASSERT_TRUE(d.Find(QStringLiteral("STUDIENINFO")));
  EXPECT_EQ(d.Find(QStringLiteral("STUDIENINFO"))->Position, kopf.size());
  EXPECT_EQ(d.Find(QStringLiteral("STUDIENINFO"))->ClassID, kStudienInfoClassID);
  ASSERT_TRUE(d.Find(QStringLiteral("ABLAUFTEXTE")));
  EXPECT_EQ(d.Find(QStringLiteral("ABLAUFTEXTE"))->ClassID, kAblauftextListeClassID);
  ASSERT_TRUE(d.Find(QStringLiteral("DECKBLATT")));
  EXPECT_EQ(d.Find(QStringLiteral("DECKBLATT"))->ClassID, kDeckblattClassID);
  ASSERT_TRUE(d.Find(QStringLiteral("BEMERKUNGSSEITE")));
  // The file record with its class id right before the directory.
  const int dirStart = static_cast<int>(qFromLittleEndian<uint32_t>(b.constData() + b.size() - 12));
  // The 10 bytes are a 16-bit class id and two 32-bit zeros, 2 + 4 + 4.
  EXPECT_EQ(b.mid(dirStart - 10, 10), u16(20029) + u32(0) + u32(0));
}

TEST_F(Zeitstudie, WithoutOwnTextsTheHeaderIs211AndReadsBackAs210) {
  tZeitstudie z(false);
  EXPECT_FALSE(z.GetAblauftextListe());
  const QByteArray b = StudienBytes(z);
  // Without own texts the header says 2.11. Loading creates an empty own list, and storing that
  // study again writes 2.10.
  EXPECT_TRUE(b.mid(1, 15) == "BRELOX KWS 2.11");
  tTVMemoryStream s;
  s.SetData(b);
  tStreamDirectory d;
  d.Load(s);
  EXPECT_FALSE(d.Find(QStringLiteral("ABLAUFTEXTE")));
  auto back = LadeOk(b);
  // The loaded study still reports the version it was read from.
  EXPECT_EQ(back->GetVersion(), QStringLiteral("2.11"));
  ASSERT_TRUE(back->GetAblauftextListe());
  EXPECT_EQ(back->GetAblauftextListe()->Count(), 0);
  EXPECT_TRUE(StudienBytes(*back).mid(1, 15) == "BRELOX KWS 2.10");
}

TEST_F(Zeitstudie, AFullStudyRoundTrips) {
  auto z = samplestudies::KleineStudie();
  z->DateiWertA = 0x01020304;
  z->DateiWertB = 7;
  z->StudienDateiWort = 9;
  z->StudienDateiByte = 3;
  z->MitZusatzzeiten = 1;
  z->SetKostenstellenCode(QStringLiteral("KST-4100"));
  z->GetKWSFile().SetDateiname(QStringLiteral("/x/y/BEISPIEL.NVO"), QStringLiteral("/x"));
  z->GetAAHistory().Insert(std::make_unique<tAAHistoryItem>());
  z->GetDeckblatt().GetMediaItems()->Add(QStringLiteral("bild.png"), true);
  z->GetProtokoll().AddZeitartAenderung(3, 0, 2, 4);
  // Every field set above goes into the first serialisation; the block of checks below reads each
  // one back.
  const QByteArray first = StudienBytes(*z);

  auto back = LadeOk(first);
  // Object by object.
  EXPECT_EQ(back->GetVersion(), QStringLiteral("2.10"));
  EXPECT_EQ(back->DateiWertA, 0x01020304u);
  EXPECT_EQ(back->DateiWertB, 7u);
  EXPECT_EQ(back->StudienDateiWort, 9);
  EXPECT_EQ(back->StudienDateiByte, 3);
  EXPECT_EQ(back->MitZusatzzeiten, 1);
  EXPECT_EQ(back->GetKostenstellenCode(), QStringLiteral("KST-4100"));
  EXPECT_EQ(static_cast<double>(back->GetMenge()), static_cast<double>(samplestudies::kKleinMenge));
  EXPECT_EQ(back->GetErfassungstyp(), 5);
  EXPECT_EQ(back->GetAblauftextListe()->Count(), samplestudies::kKleinTexte);
  EXPECT_EQ(back->GetAblauftextText(4), QStringLiteral("Bohren"));
  ASSERT_EQ(back->GetAPlatzListe().Count(), 1);
  tAPlatz* ap = back->GetAktAPlatz();
  ASSERT_TRUE(ap);
  EXPECT_EQ(ap->GetName(), QStringLiteral("Bohrerei"));
  EXPECT_EQ(ap->GetMPListe()->Count(), samplestudies::kKleinPunkte);
  EXPECT_EQ(ap->GetMPListe()->GetMesspunkt(21)->GetUBKennung(), 2);
  EXPECT_EQ(ap->GetMPListe()->GetMesspunkt(7)->GetKennung(), 1);
  EXPECT_EQ(ap->GetMPListe()->GetMesspunkt(40)->GetBemerkungNr(), 2);
  EXPECT_TRUE(ap->HasAblaufabschnitte());
  EXPECT_TRUE(back->HasZyklus());
  ASSERT_TRUE(back->GetZyklusDefinition());
  EXPECT_EQ(back->GetZyklusDefinition()->GetName(), QStringLiteral("Arbeitstakt"));
  EXPECT_EQ(back->GetPerioden().Count(), 2);
  EXPECT_EQ(back->GetAAHistory().Count(), 1);
  EXPECT_EQ(back->GetProtokoll().Count(), 3);  // the sample's two changes and the one above
  EXPECT_EQ(back->GetDeckblatt().GetFeld(93), QStringLiteral("Säulenbohrmaschine"));
  EXPECT_EQ(back->GetDeckblatt().GetMediaItems()->Count(), 1);
  EXPECT_EQ(back->GetBeschreibung().GetLength(), z->GetBeschreibung().GetLength());
  EXPECT_EQ(back->GetBemerkungen()->GetBemerkung(2), QStringLiteral("Material nachgefüllt"));
  EXPECT_FLOAT_EQ(back->GetZusZeitenTrg().GetSumme(), 50.0f);
  EXPECT_FLOAT_EQ(back->GetZusZeitenTg().GetSumme(), 12.5f);
  EXPECT_EQ(back->GetStudienInfo().GetText(2), QStringLiteral("Werk Süd"));
  EXPECT_EQ(back->GetKWSFile().RelativerName, QStringLiteral("y/BEISPIEL.NVO"));
  EXPECT_FALSE(back->IsModified());
  // Loading fills the missing ratings; from then on the bytes are stable.
  const QByteArray second = StudienBytes(*back);
  // The check uses a second load and not the first bytes, because the first load adds ratings that
  // the first bytes did not hold.
  EXPECT_EQ(StudienBytes(*LadeOk(second)), second);
}

TEST_F(Zeitstudie, UnrecognisedHeadersAskTheTextReaders) {
  // These three headers are not recognised: one is a character too long, one has a changed letter
  // and one is a different format. Each fails with status -1 and detail 0, and LoadZeitstudie then
  // hands the file once to the text reader.
  for (const QByteArray& kopf : {QByteArray("BRELOX KWS 2.100"), QByteArray("BRELAX KWS 2.10"), QByteArray("TALU 6/a")}) {
    tTVMemoryStream s;
    s.WriteStr(QString::fromLatin1(kopf));
    s.WriteBytes(QByteArray(64, '\0'));
    int16_t status = 0;
    // detail starts at 9, so the check shows that ErrorInfo was written as 0.
    uint16_t detail = 9;
    LadeDaten(s.Data(), status, &detail);
    EXPECT_EQ(status, -1) << kopf.constData();
    EXPECT_EQ(detail, 0) << kopf.constData();

    const QString name = Datei("fremd.nvo");
    ASSERT_TRUE(WriteStudienDatei(name, s.Data()));
    textReaderCalls = 0;
    bool ok = true;
    // The quiet flag true reaches the text reader unchanged.
    EXPECT_FALSE(LoadZeitstudie(name, true, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(textReaderCalls, 1) << kopf.constData();
    EXPECT_EQ(lastTextFile, name);
    EXPECT_TRUE(lastQuiet);
  }
  // The header with the sub-version removed must be exactly 15 characters long.
  tTVMemoryStream s;
  // Removing " SUBVERSIONINFO " leaves "BRELOX KWS 2.1", only 14 characters, so this header is
  // refused too.
  s.WriteStr(QStringLiteral("BRELOX KWS 2.1 SUBVERSIONINFO "));
  s.WriteBytes(QByteArray(64, '\0'));
  int16_t status = 0;
  LadeDaten(s.Data(), status);
  EXPECT_EQ(status, -1);

  textReaderCalls = 0;
  bool ok = true;
  // A missing file reaches neither the text reader nor the presenter.
  EXPECT_FALSE(LoadZeitstudie(Datei("fehlt.nvo"), false, ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(textReaderCalls, 0);
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST_F(Zeitstudie, AChecksumMismatchRaises) {
  const QString name = Datei("STUDIE.NVO");
  tZeitstudie z(true);
  ASSERT_EQ(z.Speichern(name), 0);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray raw = f.readAll();
  // Flipping the lowest bit of one stored byte makes LoadZeitstudie throw EZeitstudieGeaendert
  // instead of returning false, and the text reader is never asked.
  raw[20] = static_cast<char>(raw[20] ^ 0x01);
  f.seek(0);
  f.write(raw);
  f.close();
  bool ok = true;
  try {
    LoadZeitstudie(name, false, ok);
    FAIL() << "no exception";
  } catch (const EZeitstudieGeaendert& e) {
    // The message puts the file name between two fixed texts and uses \r as the line break.
    EXPECT_EQ(e.Message(), QStringLiteral("Die Zeitstudie ") + name +
                               QStringLiteral(" wurde unzulässig geändert.\rDie Datei kann nicht mehr gelesen werden."));
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(textReaderCalls, 0);
}

TEST_F(Zeitstudie, FilesEndingAfterTheStudyFileByte) {
  struct Fall {
    const char* version;
    bool alteAPlaetze;
    uint8_t typ;
  };
  // Each case writes the sample in an older layout that ends right after the study-file byte: 2.10
  // and 2.00 with the subversion block, 1.11 with old work-place records. All parts after that
  // point must load empty, while the measurement points survive. The recording type is expected to
  // be 0 for the 2.x cases and 5 for 1.11.
  for (const Fall& fall : {Fall{"2.10", false, 0}, Fall{"2.00", false, 0}, Fall{"1.11", true, 5}}) {
    auto quelle = samplestudies::KleineStudie();
    tStudienDateiLayout layout;
    layout.Version = QString::fromLatin1(fall.version);
    // The versions are compared as strings, which orders them correctly here because all have the
    // form d.dd.
    layout.SubversionBlock = layout.Version >= QStringLiteral("2.00");
    layout.AlteAPlaetze = fall.alteAPlaetze;
    layout.EndeNachDateiByte = true;
    auto z = LadeOk(WriteStudienDaten(*quelle, layout));
    EXPECT_EQ(z->GetErfassungstyp(), fall.typ) << fall.version;
    // The cover sheet still has all kDeckblattFelder fields, only empty.
    EXPECT_EQ(z->GetDeckblatt().Count(), kDeckblattFelder);
    EXPECT_TRUE(z->GetDeckblatt().GetFeld(93).isEmpty());
    EXPECT_EQ(z->GetDeckblatt().GetMediaItems()->Count(), 0);
    EXPECT_FALSE(z->GetBeschreibung().HasText());
    EXPECT_EQ(z->GetBemerkungen()->Count(), 0);
    EXPECT_EQ(z->GetZusZeitenTrg().Count(), 0);
    EXPECT_EQ(z->GetZusZeitenTg().Count(), 0);
    EXPECT_TRUE(z->GetKWSFile().Dateiname.isEmpty());
    EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->Count(), samplestudies::kKleinPunkte);
  }
}

TEST_F(Zeitstudie, PositionQuantityAndThe200Layout) {
  auto quelle = samplestudies::KleineStudie();
  quelle->GetKWSFile().SetDateiname(QStringLiteral("/d/a.nvo"), QString());
  // Whether position 0, 1 or 9 is stored, the loaded study is on position 1 and has a current work
  // place.
  for (uint16_t pos : {0, 1, 9}) {
    tStudienDateiLayout layout;
    layout.AktPosition = pos;
    auto z = LadeOk(WriteStudienDaten(*quelle, layout));
    EXPECT_EQ(z->GetAktAPlatzPos(), 1) << pos;
    ASSERT_TRUE(z->GetAktAPlatz());
  }
  // "2.00": the old media record is read and dropped, and the file record follows directly.
  tStudienDateiLayout l200;
  l200.Version = QStringLiteral("2.00");
  auto z = LadeOk(WriteStudienDaten(*quelle, l200));
  EXPECT_EQ(z->GetKWSFile().Dateiname, QStringLiteral("/d/a.nvo"));
  EXPECT_EQ(z->GetDeckblatt().GetMediaItems()->Count(), 0);
  // The 2.00 layout still carries the cover-sheet fields and the recording type.
  EXPECT_EQ(z->GetDeckblatt().GetFeld(93), QStringLiteral("Säulenbohrmaschine"));
  EXPECT_EQ(z->GetErfassungstyp(), 5);
  // Without directory and file record the file record is empty.
  tStudienDateiLayout ohne;
  ohne.MitDateiRecord = false;
  EXPECT_TRUE(LadeOk(WriteStudienDaten(*quelle, ohne))->GetKWSFile().Dateiname.isEmpty());

  tZeitstudie leer(true);
  // A quantity of 0 is replaced by 1; any other value is kept as given.
  leer.SetMenge(0.0L);
  EXPECT_EQ(static_cast<double>(leer.GetMenge()), 1.0);
  leer.SetMenge(2.5L);
  EXPECT_EQ(static_cast<double>(leer.GetMenge()), 2.5);
}

TEST_F(Zeitstudie, AFreeCoverSheetIsReadBeforeTheFileRecord) {
  auto quelle = samplestudies::KleineStudie();
  // An empty list written as three 16-bit values.
  const QByteArray leereListe = u16(0) + u16(10) + u16(10);
  tStudienDateiLayout layout;
  // The free cover sheet is a tag followed by length-prefixed strings: "1.2" with length 3, an
  // empty one, "ab" with length 2, then the empty list. The two non-empty strings load as texts 5
  // and 7.
  layout.FreiesDeckblatt = QByteArray("VERSION2") + u32(3) + "1.2" + u32(0) + u32(2) + "ab" + leereListe;
  auto z = LadeOk(WriteStudienDaten(*quelle, layout));
  ASSERT_NE(z->GetFreiesDeckblatt(), nullptr);
  EXPECT_EQ(z->GetFreiesDeckblatt()->GetText(5), QStringLiteral("1.2"));
  EXPECT_EQ(z->GetFreiesDeckblatt()->GetText(7), QStringLiteral("ab"));
  // The loaded free cover sheet points back to the study that holds it.
  EXPECT_EQ(z->GetFreiesDeckblatt()->GetStudie(), z.get());
  EXPECT_EQ(z->GetKWSFile().Dateiname, quelle->GetKWSFile().Dateiname);
  // Without a file record behind it the record is empty.
  layout.MitDateiRecord = false;
  z = LadeOk(WriteStudienDaten(*quelle, layout));
  ASSERT_NE(z->GetFreiesDeckblatt(), nullptr);
  EXPECT_TRUE(z->GetKWSFile().Dateiname.isEmpty());
  // Stored again, the study keeps it where it was.
  EXPECT_TRUE(StudienBytes(*z).contains(QByteArray("VERSION2") + u32(3) + "1.2" + u32(0) + u32(2) + "ab"));

  // A damaged one is a read error; the file then goes to the text readers.
  layout.MitDateiRecord = true;
  // These bytes lack the tag and the layout above.
  layout.FreiesDeckblatt = u16(1) + u16(1) + u16(1) + u8(3) + "abc";
  int16_t status = 0;
  LadeDaten(WriteStudienDaten(*quelle, layout), status);
  EXPECT_NE(status, 0);
  const QString name = Datei("frei.nvo");
  ASSERT_TRUE(WriteStudienDatei(name, WriteStudienDaten(*quelle, layout)));
  bool ok = true;
  // The text reader returns no study, so the load fails and ok is false.
  EXPECT_FALSE(LoadZeitstudie(name, false, ok));
  EXPECT_FALSE(ok);
}

// An old study (below "2.00"): old work places with negative quantities, old protocol
// records, the old option word, factor and switch, and a cover sheet among the optional parts.
struct AlteStudie {
  // Each instance starts from a fresh sample and rewrites it in an old layout, without the
  // subversion block and with old work-place records.
  std::unique_ptr<tZeitstudie> quelle = samplestudies::KleineStudie();
  tStudienDateiLayout layout;
  AlteStudie(const char* version, int protokolle) {
    layout.Version = QString::fromLatin1(version);
    layout.SubversionBlock = false;
    layout.AlteAPlaetze = true;
    tParameter& p = quelle->GetParameter();
    // The stored option word 0x0005 is expected to load as 0x000A.
    p.Optionen = 0x0005;
    // The old factor of 2.5 is expected to load as the study's quantity.
    p.SetWert(zsAltFaktor, 2.5L);
    tMPListe* mp = quelle->GetAktAPlatz()->GetMPListe();
    // The negative BZM values make loading ask whether to take reciprocals. With yes, -4 becomes
    // 0.25 and -0.5 becomes 2; with no they become 4 and 0.5.
    mp->GetMesspunkt(2)->SetBZM(-4.0f);
    mp->GetMesspunkt(5)->SetBZM(-0.5f);
    quelle->GetPerioden().FreeAll();
    // tUhrzeitRec lists its parts from the smallest up, so {0, 9, 7, 14} is 14:07:09. This first
    // period has only a start and feeds cover fields 9 and 12.
    auto periode = std::make_unique<tAgendaItem>(tDatumRec{5, 3, 2004}, tUhrzeitRec{0, 9, 7, 14});
    quelle->GetPerioden().Insert(std::move(periode));
    auto zweite = std::make_unique<tAgendaItem>(tDatumRec{6, 3, 2004}, tUhrzeitRec{0, 0, 0, 8});
    // {50, 59, 30, 16} is 16:30:59; this end of the second period feeds cover field 14.
    zweite->SetEnde(tDatumRec{6, 3, 2004}, tUhrzeitRec{50, 59, 30, 16});
    quelle->GetPerioden().Insert(std::move(zweite));
    for (int i = 0; i < protokolle; ++i) {
      tProtokollRecordAlt r;
      r.APlatzNr = 1;
      // Old protocol records for place 1 at positions 100, 200, and so on, one per requested
      // record.
      r.FZ = 100 * (i + 1);
      r.Art = 3;
      layout.AltesProtokoll.push_back(r);
    }
    tDeckblatt d;
    d.SetFeld(3, QStringLiteral("alt"));
    d.SetFeld(20, QStringLiteral("wird geleert"));
    // A part with an unknown class id and no data comes before the cover sheet; loading still
    // succeeds, and the sheet after it is found.
    layout.OptionaleTeile.push_back({4711, QByteArray()});
    layout.OptionaleTeile.push_back({kDeckblattClassID, StoreBytes(d)});
  }
  QByteArray Daten() const { return WriteStudienDaten(*quelle, layout); }
};

TEST_F(Zeitstudie, OldFilesAreConverted) {
  struct Fall {
    int antwort;
    int protokolle;
    float bzm2, bzm5;
    int text47;
  };
  // Each case sets the queued answer to the BZM question, the number of old protocol records and
  // the expected BZM results. Text 47 is 1016 after yes and 1015 after no.
  for (const Fall& fall : {Fall{platform::mrYes, 2, 0.25f, 2.0f, 1016}, Fall{platform::mrNo, 0, 4.0f, 0.5f, 1015}}) {
    AlteStudie alt("1.11", fall.protokolle);
    testsupport::presenter().clear();
    testsupport::presenter().enqueue(fall.antwort);
    auto z = LadeOk(alt.Daten());
    // Exactly one question is shown, whatever answer is queued.
    ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
    EXPECT_EQ(testsupport::presenter().shown()[0].text,
              QStringLiteral("Einige oder alle Meßpunkte der Zeitstudie wurden mit aktivierter Einstellung \"1/BZM\" "
                             "aufgenommen.\r\rSoll in diesen Fällen wirklich der Kehrwert für BZM eingetragen werden?"));
    EXPECT_EQ(z->GetVersion(), QStringLiteral("1.11"));
    EXPECT_EQ(z->GetParameter().Optionen, 0x000A);
    EXPECT_EQ(static_cast<double>(z->GetMenge()), 2.5);
    EXPECT_EQ(z->MitZusatzzeiten, 1);
    EXPECT_EQ(z->GetParameter().Herkunft, kHerkunftIndividuell);
    EXPECT_EQ(z->GetErfassungstyp(), 5);
    // "1.11": the own list starts empty; connecting the sections adds blank texts.
    for (int i = 1; i <= z->GetAblauftextListe()->Count(); ++i)
      EXPECT_TRUE(z->GetAblauftextListe()->GetAblauftext(i)->IsLeer());
    tAPlatz* ap = z->GetAktAPlatz();
    ASSERT_TRUE(dynamic_cast<tTaluAPlatz*>(ap));
    EXPECT_FLOAT_EQ(ap->GetMPListe()->GetMesspunkt(2)->GetBZM(), fall.bzm2);
    EXPECT_FLOAT_EQ(ap->GetMPListe()->GetMesspunkt(5)->GetBZM(), fall.bzm5);
    EXPECT_EQ(z->GetProtokoll().Count(), fall.protokolle);
    if (fall.protokolle > 0) {
      // Old protocol records load as tProtokollItem entries.
      EXPECT_TRUE(dynamic_cast<tProtokollItem*>(z->GetProtokoll().GetEintrag(0)));
    }
    const tDeckblatt& d = z->GetDeckblatt();
    const QString bis = GetLanguageText(907);
    EXPECT_EQ(d.GetFeld(9), QStringLiteral("05.03.2004"));
    EXPECT_EQ(d.GetFeld(12), QStringLiteral("05.03.2004 ") + bis + QStringLiteral(" 14:07"));
    EXPECT_EQ(d.GetFeld(14), QStringLiteral("06.03.2004 ") + bis + QStringLiteral(" 16:30"));
    EXPECT_EQ(d.GetFeld(47), GetLanguageText(fall.text47));
    tDeckblatt erwartet;
    erwartet.SetLGInfo(z->GetLGEinstellung());
    EXPECT_EQ(d.GetFeld(48), erwartet.GetFeld(48));
    EXPECT_EQ(d.GetFeld(3), QStringLiteral("alt"));
    // Fields 16 to 42 are emptied, which clears the text "wird geleert" set in field 20.
    for (int nr = 16; nr <= 42; ++nr) EXPECT_TRUE(d.GetFeld(nr).isEmpty()) << nr;
    EXPECT_EQ(z->GetDeckblatt().GetMediaItems()->Count(), 0);
  }
}

TEST_F(Zeitstudie, OldFilesWithASequenceTextList) {
  AlteStudie alt("1.20", 0);
  alt.quelle->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->SetBZM(1.0f);
  alt.quelle->GetAktAPlatz()->GetMPListe()->GetMesspunkt(5)->SetBZM(1.0f);
  // Own texts 1..10 are in the file; the optional list adds 11 and fills the empty 3.
  alt.quelle->GetAblauftextListe()->FindNr(3)->SetCode(QString());
  alt.quelle->GetAblauftextListe()->FindNr(3)->SetText(QString());
  tAblauftextListe extra(5, 5);
  extra.Insert(std::make_unique<tAblauftext>(11, QStringLiteral("X"), QStringLiteral("Neu"), 0, tEFGCodes{}, 2, 2, 2, false));
  extra.Insert(std::make_unique<tAblauftext>(3, QStringLiteral("S"), QStringLiteral("Spannen neu"), 0, tEFGCodes{}, 19, 11, 4, false));
  // Only the text list is given as an optional part, so there is no stored cover sheet.
  alt.layout.OptionaleTeile = {{kAblauftextListeClassID, StoreBytes(extra)}};
  auto z = LadeOk(alt.Daten());
  // With both BZM values set to 1.0 nothing is negative, so no question is shown.
  EXPECT_TRUE(testsupport::presenter().shown().empty());
  EXPECT_EQ(z->GetAblauftextListe()->Count(), 11);
  EXPECT_EQ(z->GetAblauftextText(11), QStringLiteral("Neu"));
  EXPECT_EQ(z->GetAblauftextText(3), QStringLiteral("Spannen neu"));
  const auto kinds = alt.quelle->GetAblauftextListe()->FindNr(3)->GetZeitarten();
  EXPECT_EQ(z->GetAblauftext(3)->GetZeitarten()[0], kinds[0]);
  EXPECT_EQ(z->GetAblauftext(3)->GetZeitarten()[1], kinds[1]);
  // The first two time kinds stay those of the file's own text 3; the third is expected to be 4,
  // the value in the optional list's entry.
  EXPECT_EQ(z->GetAblauftext(3)->GetZeitarten()[2], 4);
  // No cover sheet among the optional parts: a new one, filled from the periods.
  EXPECT_TRUE(z->GetDeckblatt().GetFeld(3).isEmpty());
  EXPECT_EQ(z->GetDeckblatt().GetFeld(9), QStringLiteral("05.03.2004"));
}

TEST_F(Zeitstudie, Version100RenumbersTheTimeKindsAndEmptiesTheHistory) {
  AlteStudie alt("1.00", 0);
  alt.quelle->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->SetBZM(1.0f);
  alt.quelle->GetAktAPlatz()->GetMPListe()->GetMesspunkt(5)->SetBZM(1.0f);
  alt.quelle->GetAAHistory().Insert(std::make_unique<tAAHistoryItem>());
  tAblauftext* t = alt.quelle->GetAblauftextListe()->FindNr(2);
  // These are old numbers that ConvertZANrAlt maps on load: 15 to 3, 13 to 17 and 4 to 3.
  t->Zeitarten = {15, 13, 4};
  auto z = LadeOk(alt.Daten());
  // A 1.00 file loads with an empty history even though the source had an entry.
  EXPECT_EQ(z->GetAAHistory().Count(), 0);
  const auto kinds = z->GetAblauftext(2)->GetZeitarten();
  EXPECT_EQ(kinds[0], ConvertZANrAlt(15));
  EXPECT_EQ(kinds[1], ConvertZANrAlt(13));
  EXPECT_EQ(kinds[2], ConvertZANrAlt(4));
}

TEST_F(Zeitstudie, RecordingTypes) {
  // Index 0 has no fixed name and uses text 899 instead. Types 2 and 4 share a name, and so do 3
  // and 5.
  const char* const namen[] = {nullptr, "Vellumark", "TRAXPAD", "ZENTRALOG", "TRAXPAD",
                               "ZENTRALOG", "PAVENO", "TALU", "Video"};
  EXPECT_EQ(tZeitstudie::GetErfassungstypName(0), GetLanguageText(899));
  EXPECT_FALSE(GetLanguageText(899).isEmpty());
  for (int typ = 1; typ <= 8; ++typ) EXPECT_EQ(tZeitstudie::GetErfassungstypName(typ), QString::fromLatin1(namen[typ]));
  EXPECT_TRUE(tZeitstudie::GetErfassungstypName(9).isEmpty());

  struct Fall {
    uint8_t vorher;
    bool an;
    uint8_t nachher;
  };
  tZeitstudie z(true);
  // Switching the original raw protocol on maps 2 to 4 and 3 to 5, and switching it off maps 4
  // back to 2 and 5 to 3. Types 2 when switched off, 4 when switched on, 7 and 0 stay as they are.
  for (const Fall& f : {Fall{2, true, 4}, Fall{3, true, 5}, Fall{4, true, 4}, Fall{4, false, 2}, Fall{5, false, 3},
                        Fall{2, false, 2}, Fall{7, true, 7}, Fall{0, false, 0}}) {
    z.SetErfassungstyp(f.vorher);
    z.SetUrprotokollOriginal(f.an);
    EXPECT_EQ(z.GetErfassungstyp(), f.nachher) << int(f.vorher) << f.an;
  }
  z.SetErfassungstyp(5);
  z.ClearModified();
  // HasUrprotokoll needs type 5 and an unmodified study, so setting modified or type 3 turns it
  // off. With type 5 the text list points at the study's protocol; with type 0 it has none.
  EXPECT_TRUE(z.HasUrprotokoll());
  EXPECT_EQ(z.GetAblauftextListe()->GetProtokoll(), &z.GetProtokoll());
  z.SetModified(true);
  EXPECT_FALSE(z.HasUrprotokoll());
  z.SetErfassungstyp(3);
  z.ClearModified();
  EXPECT_FALSE(z.HasUrprotokoll());
  z.SetErfassungstyp(0);
  EXPECT_FALSE(z.GetAblauftextListe()->GetProtokoll());
}

TEST_F(Zeitstudie, WorkPlacesAndFileName) {
  tZeitstudie z(true);
  // Places 5 and 3 join the default place 1. The fill order 1, 3, 5 shows the list kept sorted by
  // number, so place 5 is at position 3.
  z.AddAPlatz(5, 1, 0, QStringLiteral("Lager"));
  z.AddAPlatz(3, 2, 0, QStringLiteral("Presse"));
  z.GetAPlatzListe().FindAPlatz(5)->AddMesspunkt(std::make_unique<tTaluMesspunkt>(1, 100, 100, 1.0f, 1.0f, 0), 1);
  QStringList alle, mitDaten;
  z.FillAPlatzListe(alle, false);
  z.FillAPlatzListe(mitDaten, true);
  const QString ap = GetLanguageText(1023);
  EXPECT_EQ(alle, QStringList({ap + "1: " + GetLanguageText(1022), ap + "3: Presse", ap + "5: Lager"}));
  EXPECT_EQ(mitDaten, QStringList({ap + "5: Lager"}));
  EXPECT_EQ(z.GetAktAPlatzDatenIndex(), 0);
  // Index 1 within the data-only view is place 5, the only place with a measurement point; index 2
  // there does not exist.
  EXPECT_TRUE(z.SelectAPlatzIndex(1, true));
  EXPECT_EQ(z.GetAktAPlatz()->GetNr(), 5);
  EXPECT_EQ(z.GetAktAPlatzPos(), 3);
  EXPECT_EQ(z.GetAktAPlatzDatenIndex(), 1);
  EXPECT_FALSE(z.SelectAPlatzIndex(2, true));
  EXPECT_TRUE(z.SelectAPlatzIndex(2, false));
  EXPECT_EQ(z.GetAktAPlatz()->GetNr(), 3);
  // Selecting a number that is not in the list adds place 8 and makes it current, giving four
  // places.
  z.SelectAPlatzNr(8);
  EXPECT_EQ(z.GetAktAPlatz()->GetNr(), 8);
  EXPECT_EQ(z.GetAPlatzListe().Count(), 4);
  EXPECT_TRUE(z.HasAblaufabschnitte());

  z.SetDateiname(QStringLiteral("/daten/studien/MONTAGE.NVO"));
  EXPECT_EQ(z.GetDateiname(), QStringLiteral("/daten/studien/MONTAGE.NVO"));
  EXPECT_EQ(z.GetDateinameKurz(), QStringLiteral("MONTAGE.NVO"));
  // Setting the file name also writes the short name into cover field 1.
  EXPECT_EQ(z.GetDeckblatt().GetFeld(1), QStringLiteral("MONTAGE.NVO"));

  int aenderungen = 0;
  z.OnAenderung = [&] { ++aenderungen; };
  z.ClearModified();
  // An empty code on a study whose code is still empty does not count as a change.
  z.SetKostenstellenCode(QString());
  EXPECT_FALSE(z.IsModified());
  z.SetKostenstellenCode(QStringLiteral("K1"));
  EXPECT_TRUE(z.IsModified());
  EXPECT_EQ(z.GetParameter().Herkunft, kHerkunftIndividuell);
  // Once the cost-centre hook is set, a new code replaces the parameters with the hook's result
  // and Herkunft becomes kHerkunftKostenstelle; without the hook it stayed individual.
  z.OnKostenstellenZuschlaege = [](const QString&) {
    auto p = std::make_unique<tParameter>();
    p->SetZer(7.0L);
    return p;
  };
  z.SetKostenstellenCode(QStringLiteral("K2"));
  EXPECT_EQ(z.GetParameter().Herkunft, kHerkunftKostenstelle);
  EXPECT_EQ(static_cast<double>(z.GetParameter().GetZer()), 7.0);
  // Two change callbacks, one for K1 and one for K2; the empty code fired none.
  EXPECT_EQ(aenderungen, 2);
}

TEST_F(Zeitstudie, TakingDataOver) {
  auto quelle = samplestudies::KleineStudie();
  tZeitstudie z(true);
  z.GetDeckblatt().SetFeld(2, QStringLiteral("eigen"));
  z.GetDeckblatt().SetFeld(20, QStringLiteral("Ergebnis"));
  quelle->GetDeckblatt().SetFeld(20, QStringLiteral("fremd"));
  quelle->GetDeckblatt().GetMediaItems()->Add(QStringLiteral("a.png"), true);
  // Field 2 keeps its own text and field 4 comes from the other study. Field 20 ends up empty
  // although both studies had text there.
  z.UebernehmeDeckblatt(*quelle);
  EXPECT_EQ(z.GetDeckblatt().GetFeld(2), QStringLiteral("eigen"));
  EXPECT_EQ(z.GetDeckblatt().GetFeld(4), QStringLiteral("Bohren von Flanschen"));
  EXPECT_TRUE(z.GetDeckblatt().GetFeld(20).isEmpty());
  EXPECT_EQ(z.GetBeschreibung().GetLength(), quelle->GetBeschreibung().GetLength());
  EXPECT_EQ(z.GetDeckblatt().GetMediaItems()->Count(), 1);
  // The media items are copied into this study's own list, not shared.
  EXPECT_NE(z.GetDeckblatt().GetMediaItems(), quelle->GetDeckblatt().GetMediaItems());
  // The other's dates and recording texts are not taken; without periods they stay empty,
  // with periods empty dates come from this study's own.
  ASSERT_FALSE(quelle->GetDeckblatt().GetFeld(9).isEmpty());
  ASSERT_FALSE(quelle->GetDeckblatt().GetFeld(48).isEmpty());
  quelle->GetDeckblatt().SetFeld(13, QStringLiteral("120 Stück"));
  quelle->GetDeckblatt().SetFeld(15, QStringLiteral("118 Stück"));
  quelle->GetDeckblatt().SetFeld(47, QStringLiteral("47 fremd"));
  for (int nr : {9, 12, 14, 47, 48}) EXPECT_EQ(z.GetDeckblatt().GetFeld(nr), QString()) << nr;
  auto periode = std::make_unique<tAgendaItem>(tDatumRec{1, 7, 2008}, tUhrzeitRec{0, 0, 0, 8});
  periode->SetEnde(tDatumRec{1, 7, 2008}, tUhrzeitRec{0, 0, 0, 9});
  z.GetPerioden().Insert(std::move(periode));
  z.GetDeckblatt().SetFeld(14, QStringLiteral("eigenes Ende"));
  // This second take-over runs after a period is added: the empty fields 9 and 12 are filled from
  // this study's own period, and field 14, set by hand, is kept.
  z.UebernehmeDeckblatt(*quelle);
  const QString bis = QLatin1Char(' ') + GetLanguageText(907) + QLatin1Char(' ');
  EXPECT_EQ(z.GetDeckblatt().GetFeld(9), QStringLiteral("01.07.2008"));
  EXPECT_EQ(z.GetDeckblatt().GetFeld(12), QStringLiteral("01.07.2008") + bis + QStringLiteral("08:00"));
  EXPECT_EQ(z.GetDeckblatt().GetFeld(14), QStringLiteral("eigenes Ende"));
  for (int nr : {47, 48}) EXPECT_EQ(z.GetDeckblatt().GetFeld(nr), QString()) << nr;
  // The start and end quantities are descriptive fields: both come over.
  EXPECT_EQ(z.GetDeckblatt().GetFeld(13), QStringLiteral("120 Stück"));
  EXPECT_EQ(z.GetDeckblatt().GetFeld(15), QStringLiteral("118 Stück"));

  z.GetBemerkungen()->Insert(QStringLiteral("erste"));
  // The other study's two remarks are appended after the one already present.
  z.UebernehmeBemerkungen(*quelle);
  ASSERT_EQ(z.GetBemerkungen()->Count(), 3);
  EXPECT_EQ(z.GetBemerkungen()->GetBemerkung(3), QStringLiteral("Material nachgefüllt"));

  // Own text 2 has an empty code and a blank text; own text 4 has code EIG and an empty text.
  z.GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(2, QString(), QStringLiteral(" "), 0, tEFGCodes{}, 3, 4, 5, false));
  z.GetAblauftextListe()->Insert(
      std::make_unique<tAblauftext>(4, QStringLiteral("EIG"), QString(), 0, tEFGCodes{}, 1, 1, 1, false));
  quelle->GetAblauftextListe()->FindNr(2)->Zeitarten = {19, 7, 10};
  z.UebernehmeAblauftexte(*quelle);
  EXPECT_EQ(z.GetAblauftextListe()->Count(), samplestudies::kKleinTexte);
  EXPECT_EQ(z.GetAblauftextText(2), QStringLiteral("Teil einlegen"));
  // Text 2 takes the other study's text. Its time kinds keep the own 3 and 5, and only the middle
  // kind, 7, comes from the other study.
  EXPECT_EQ(z.GetAblauftext(2)->GetZeitarten(), (std::array<uint8_t, 3>{3, 7, 5}));
  EXPECT_EQ(z.GetAblauftextCode(4), QStringLiteral("EIG"));  // not empty: kept
  EXPECT_EQ(z.GetMaxAblaufNr(), samplestudies::kKleinTexte);

  try {
    // A null source throws EDevException whose message starts with the invalid-instance text; a
    // real source is accepted.
    z.UebernehmeFreiesDeckblatt(nullptr);
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültige Studieninstanz.")));
  }
  EXPECT_NO_THROW(z.UebernehmeFreiesDeckblatt(quelle.get()));
}

TEST_F(Zeitstudie, TakingMeasurementsOver) {
  auto quelle = samplestudies::KleineStudie();
  quelle->SetErfassungstyp(5);
  quelle->GetLGEinstellung().StandardLG = 115;
  quelle->GetLGEinstellung().AuffuellModus = 4;
  quelle->GetDeckblatt().SetFeld(47, QStringLiteral("siebenundvierzig"));
  tZeitstudie z(true);
  z.GetDeckblatt().SetFeld(30, QStringLiteral("alt"));
  z.ClearModified();
  // The target has no sections yet, so place 1 receives the points. Periods, cover fields 5 and 47
  // and the settings come over, while field 30 is cleared and field 4 is not taken.
  z.UebernehmeMessdaten(*quelle);
  EXPECT_EQ(z.GetErfassungstyp(), 3);  // the raw-data protocol is no longer the original
  EXPECT_EQ(z.GetPerioden().Count(), 2);
  EXPECT_EQ(z.GetDeckblatt().GetFeld(5), QStringLiteral("4711-08"));
  EXPECT_EQ(z.GetDeckblatt().GetFeld(47), QStringLiteral("siebenundvierzig"));
  EXPECT_TRUE(z.GetDeckblatt().GetFeld(30).isEmpty());
  EXPECT_TRUE(z.GetDeckblatt().GetFeld(4).isEmpty());
  EXPECT_EQ(z.GetLGEinstellung().StandardLG, 115);
  EXPECT_EQ(z.GetLGEinstellung().AuffuellModus, 4);
  EXPECT_TRUE(z.IsModified());
  tAPlatz* ziel = z.GetAPlatzListe().FindAPlatz(1);
  ASSERT_EQ(ziel->GetMPListe()->Count(), samplestudies::kKleinPunkte);
  EXPECT_TRUE(ziel->HasAblaufabschnitte());
  EXPECT_TRUE(dynamic_cast<tTaluMesspunkt*>(ziel->GetMPListe()->GetMesspunkt(1)));

  // A second take-over: the study has sections now, so a new work place 2 is added and the
  // recording type becomes 0.
  z.UebernehmeMessdaten(*quelle);
  EXPECT_EQ(z.GetErfassungstyp(), 0);
  ASSERT_EQ(z.GetAPlatzListe().Count(), 2);
  tAPlatz* zweiter = z.GetAPlatzListe().FindAPlatz(2);
  ASSERT_TRUE(zweiter);
  EXPECT_EQ(zweiter->GetName(), GetLanguageText(1022));
  EXPECT_EQ(zweiter->GetMPListe()->Count(), samplestudies::kKleinPunkte);
  // The periods are replaced, not appended, so there are still two.
  EXPECT_EQ(z.GetPerioden().Count(), 2);
}

TEST_F(Zeitstudie, AFailedStoreKeepsTheOldFileAndTheModifiedFlag) {
  const QString name = Datei("STUDIE.NVO");
  auto z = samplestudies::KleineStudie();
  ASSERT_EQ(z->Speichern(name), 0);
  EXPECT_FALSE(z->IsModified());
  z->GetDeckblatt().SetFeld(2, QStringLiteral("geändert"));
  z->SetModified(true);
  // The callback reports whether the store failed, checks that a failure kept the modified flag,
  // and sets the flag again so each attempt starts modified.
  testsupport::expectFullDiskKeepsFile(
      name, [&] {
        const bool failed = z->Speichern(name) != 0;
        if (failed) {
          EXPECT_TRUE(z->IsModified());
        }
        z->SetModified(true);
        return failed;
      },
      512);
  // A folder that does not exist: reported, modified kept.
  EXPECT_NE(z->Speichern(dir.filePath(QStringLiteral("fehlt/STUDIE.NVO"))), 0);
  EXPECT_TRUE(z->IsModified());
  bool ok = false;
  auto back = LoadZeitstudie(name, false, ok);
  ASSERT_TRUE(ok);
  // The file on disk still holds the sample's field 2, "Zeitlohn"; neither failed store touched
  // it.
  EXPECT_EQ(back->GetDeckblatt().GetFeld(2), QStringLiteral("Zeitlohn"));
}

TEST_F(Zeitstudie, MessagesWhileLoadingNameTheFile) {
  // A measurement whose chain leads back to an earlier point: the sections report it while
  // ratings are filled, and the caller's loading-file-name hook names the study.
  auto z = samplestudies::KleineStudie();
  // Point 20 is chained back to point 3, which lies earlier.
  z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(20)->SetVerkettung(3);
  const QString name = Datei("KETTE.NVO");
  ASSERT_EQ(z->Speichern(name), 0);
  bool ok = false;
  {
    // The hook is active only while the scope lives. Messages shown during this load start with
    // "Zeitstudie: ", the file name and \r.
    tLoadingFileNameScope scope([&] { return name; });
    EXPECT_TRUE(LoadZeitstudie(name, false, ok));
  }
  EXPECT_TRUE(ok);
  ASSERT_FALSE(testsupport::presenter().shown().empty());
  EXPECT_TRUE(testsupport::presenter().shown()[0].text.startsWith(QStringLiteral("Zeitstudie: ") + name + u'\r'))
      << testsupport::presenter().shown()[0].text.toStdString();
}

// Raw data received with "Übernahme in Urdaten": the open study's sequence texts and cover
// sheet follow the device's directory, each as class id and fields.
TEST_F(Zeitstudie, TextsAndCoverSheetAfterTheDirectoryAreRead) {
  auto offen = samplestudies::KleineStudie();
  const QByteArray texte = PutBytes(*offen->GetAblauftextListe());
  const QByteArray blatt = PutBytes(offen->GetDeckblatt());
  auto roh = samplestudies::Rohdaten();
  roh->GetDeckblatt().SetFeld(9, QStringLiteral("01.07.2008"));
  roh->GetDeckblatt().GetMediaItems()->Add(QStringLiteral("bild.png"), true);
  const QByteArray rohBytes = StudienBytes(*roh);
  // The open study's highest text number must be missing from the raw data, so that its text shows
  // whether the appended texts were read.
  ASSERT_GT(offen->GetMaxAblaufNr(), roh->GetMaxAblaufNr());
  // Kept as a number because both studies are then loaded and compared through it.
  const uint16_t neuerText = offen->GetMaxAblaufNr();

  struct Fall {
    const char* name;
    QByteArray anhang;
    bool mitTexten;
    bool mitBlatt;
  };
  const Fall faelle[] = {{"texts and cover sheet", texte + blatt, true, true},
                         {"cover sheet and texts", blatt + texte, true, true},
                         {"texts", texte, true, false},
                         {"cover sheet", blatt, false, true}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The appended parts are read in either order, and a missing part simply stays empty.
    auto z = LadeOk(rohBytes + f.anhang);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->GetErfassungstyp(), 5);
    EXPECT_EQ(z->GetAPlatzListe().GetAPlatz(1)->GetMPListe()->Count(), samplestudies::kRohPunkte);
    EXPECT_EQ(z->GetAblauftextText(neuerText), f.mitTexten ? offen->GetAblauftextText(neuerText) : QString());
    EXPECT_EQ(z->GetAblauftextText(1), roh->GetAblauftextText(1));  // the device's own text stays
    EXPECT_EQ(z->GetDeckblatt().GetFeld(4), f.mitBlatt ? offen->GetDeckblatt().GetFeld(4) : QString());
    // The raw data keep their own date; the other study's is not taken over.
    EXPECT_EQ(z->GetDeckblatt().GetFeld(9), QStringLiteral("01.07.2008"));
    // The raw data's media items stay with the cover sheet.
    ASSERT_EQ(z->GetDeckblatt().GetMediaItems()->Count(), 1);
  }

  // What the directory refuses stays refused: a damaged trailer before the parts, bytes
  // between the file record and the directory, parts cut short.
  const int start = static_cast<int>(qFromLittleEndian<uint32_t>(rohBytes.constData() + rohBytes.size() - 12));
  QByteArray marke = rohBytes;
  // Replacing the last marker character breaks the trailer.
  marke[marke.size() - 1] = '#';
  QByteArray davor = rohBytes;
  // Two zero bytes inserted at the stored offset move the directory away from where the trailer
  // points.
  davor.insert(start, QByteArray(2, '\0'));
  // There are three damaged inputs: a bad marker, inserted bytes, and texts missing their last 3
  // bytes. Each must end with ReadError.
  const QByteArray damaged[] = {marke + texte, davor + texte, rohBytes + texte.left(texte.size() - 3)};
  for (const QByteArray& d : damaged) {
    // Traces the case by its index in the array.
    SCOPED_TRACE(&d - damaged);
    int16_t status = 0;
    LadeDaten(d, status);
    EXPECT_EQ(status, streamstatus::ReadError);
  }
}

TEST_F(Zeitstudie, TheSamplesLoadCleanly) {
  struct Fall {
    const char* datei;
    int aplaetze;
    int punkte;
    int texte;
    uint8_t typ;
  };
  // The samples folder comes from a build-time define.
  const QString ordner = QStringLiteral(TALU_BIN_DIR "/Daten/");
  for (const Fall& f : {Fall{samplestudies::kKleineStudie, 1, samplestudies::kKleinPunkte, samplestudies::kKleinTexte, 5},
                        Fall{samplestudies::kGrosseStudie, samplestudies::kGrossAPlaetze,
                             samplestudies::kGrossAPlaetze * samplestudies::kGrossPunkteJeAPlatz,
                             samplestudies::kGrossTexte, 7},
                        Fall{samplestudies::kRohdaten, 1, samplestudies::kRohPunkte, 8, 5}}) {
    bool ok = false;
    auto z = LoadZeitstudie(ordner + QString::fromLatin1(f.datei), false, ok);
    ASSERT_TRUE(ok) << f.datei;
    ASSERT_TRUE(z);
    EXPECT_TRUE(testsupport::presenter().shown().empty()) << f.datei;
    EXPECT_EQ(z->GetAPlatzListe().Count(), f.aplaetze);
    int punkte = 0;
    for (int i = 1; i <= z->GetAPlatzListe().Count(); ++i) {
      tAPlatz* ap = z->GetAPlatzListe().GetAPlatz(i);
      punkte += ap->GetMPListe()->Count();
      EXPECT_TRUE(ap->HasAblaufabschnitte());
    }
    EXPECT_EQ(punkte, f.punkte) << f.datei;
    EXPECT_EQ(z->GetAblauftextListe()->Count(), f.texte);
    EXPECT_EQ(z->GetErfassungstyp(), f.typ);
    // Only the samples of type 5 are expected to report an original raw protocol.
    EXPECT_EQ(z->HasUrprotokoll(), f.typ == 5);
    EXPECT_EQ(textReaderCalls, 0);
  }
}

}  // namespace

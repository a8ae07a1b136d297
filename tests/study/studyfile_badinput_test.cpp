// Damaged and foreign study files: every case gives no study, with the stream status or the
// checksum message, and nothing is left half-read. Run them under the sanitizers too.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "base/lang/languagetexts.h"
#include "base/stream/cachedstream.h"
#include "base/stream/streamdirectory.h"
#include "masterdata/grundwerte.h"
#include "masterdata/loadingscopes.h"
#include "masterdata/parameter.h"
#include "common/testsupport.h"
#include "samplestudies.h"
#include "study/ablaufabschnitt.h"
#include "study/aktdaten.h"
#include "study/aplatz.h"
#include "study/protokollitem.h"
#include "study/protokollliste.h"
#include "study/zuszeiten.h"
#include "study/messpunkt.h"
#include "study/mpliste.h"
#include "study/zeitstudie.h"
#include "studyfilewriter.h"
#include "studysupport.h"

using namespace studysupport;

namespace {

class StudienDateiDefekt : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
    SetTextStudieLoader([this](std::unique_ptr<tZeitstudie>, const QString&, bool) {
      ++textReaderCalls;
      return std::unique_ptr<tZeitstudie>();
    });
    tTVMemoryStream s;
    samplestudies::KleineStudie()->Store(s);
    daten = s.Data();
  }
  void TearDown() override {
    SetTextStudieLoader(nullptr);
    testsupport::presenter().clear();
  }

  // Writes the data with a correct checksum and loads the file.
  std::unique_ptr<tZeitstudie> Lade(const QByteArray& d, bool& ok) {
    const QString name = dir.filePath(QStringLiteral("defekt.nvo"));
    EXPECT_TRUE(WriteStudienDatei(name, d));
    return LoadZeitstudie(name, true, ok);
  }
  int16_t Status(const QByteArray& d) {
    tTVMemoryStream s;
    s.SetData(d);
    tZeitstudie z(kLoading);
    z.Load(s);
    return s.GetStatus();
  }
  int Position(const char* name) {
    tTVMemoryStream s;
    s.SetData(daten);
    tStreamDirectory dir;
    dir.Load(s);
    return dir.Find(QString::fromLatin1(name))->Position;
  }

  TestAccess access;
  QTemporaryDir dir;
  QByteArray daten;
  int textReaderCalls = 0;
};

TEST_F(StudienDateiDefekt, CutFiles) {
  std::vector<int> schnitte;
  for (int n = 1024; n < daten.size(); n += 1024) schnitte.push_back(n);
  for (int n = 37; n < daten.size(); n += 97) schnitte.push_back(n);
  schnitte.push_back(daten.size() - 1);
  for (int n : schnitte) {
    bool ok = true;
    auto z = Lade(daten.left(n), ok);
    EXPECT_FALSE(z) << n;
    EXPECT_FALSE(ok) << n;
  }
  // A cut file without its recomputed checksum: the checksum message.
  const QString name = dir.filePath(QStringLiteral("kurz.nvo"));
  ASSERT_TRUE(WriteStudienDatei(name, daten));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.resize(f.size() - 1024));
  f.close();
  bool ok = true;
  EXPECT_THROW(LoadZeitstudie(name, true, ok), EZeitstudieGeaendert);
}

TEST_F(StudienDateiDefekt, FlippedBytesUnderARecomputedChecksum) {
  int geladen = 0;
  for (int i = 0; i < daten.size(); i += 5) {
    QByteArray d = daten;
    d[i] = static_cast<char>(d[i] ^ 0x5A);
    bool ok = false;
    auto z = Lade(d, ok);
    EXPECT_EQ(static_cast<bool>(z), ok) << i;
    if (z) ++geladen;
  }
  // Texts and ratings may change without harm; the structure may not.
  EXPECT_LT(geladen, daten.size() / 5);
}

TEST_F(StudienDateiDefekt, DamagedStructures) {
  struct Fall {
    const char* name;
    int position;
    QByteArray bytes;
    int16_t status;
  };
  const int deckblatt = Position("DECKBLATT");
  const Fall faelle[] = {
      {"unregistered class id", deckblatt + 6, u16(0x7FFE), streamstatus::UnregisteredClass},
      {"count beyond 16380", deckblatt, u16(16381), streamstatus::ReadError},
      {"trailer outside the file", static_cast<int>(daten.size()) - 12, u32(daten.size() + 100), streamstatus::ReadError},
      {"trailer before the data", static_cast<int>(daten.size()) - 12, u32(3), streamstatus::ReadError},
      {"header", 1, QByteArray("BRELIX"), streamstatus::OpenError},
  };
  for (const Fall& f : faelle) {
    QByteArray d = daten;
    d.replace(f.position, f.bytes.size(), f.bytes);
    EXPECT_EQ(Status(d), f.status) << f.name;
    bool ok = true;
    EXPECT_FALSE(Lade(d, ok)) << f.name;
    EXPECT_FALSE(ok) << f.name;
  }
  // Bytes between the file record and the directory.
  QByteArray d = daten;
  const int start = static_cast<int>(qFromLittleEndian<uint32_t>(d.constData() + d.size() - 12));
  d.insert(start, QByteArray(4, '\0'));
  d.replace(d.size() - 12, 4, u32(start + 4));
  EXPECT_EQ(Status(d), streamstatus::ReadError);
}

TEST_F(StudienDateiDefekt, ForeignFiles) {
  struct Fall {
    const char* name;
    QByteArray inhalt;
    bool gerahmt;
  };
  const Fall faelle[] = {
      {"fault texts", u16(1) + u16(1) + u16(5) + u8(5) + "Pause", true},
      {"empty", QByteArray(), true},
      {"plain text", QByteArray("TALU 6/a\r\n1 2 3\r\n"), false},
      {"plain zeros", QByteArray(100, '\0'), false},
  };
  for (const Fall& f : faelle) {
    const QString name = dir.filePath(QStringLiteral("fremd.dat"));
    if (f.gerahmt) {
      ASSERT_TRUE(WriteStudienDatei(name, f.inhalt));
    } else {
      QFile out(name);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(f.inhalt);
    }
    textReaderCalls = 0;
    bool ok = true;
    EXPECT_FALSE(LoadZeitstudie(name, true, ok)) << f.name;
    EXPECT_FALSE(ok) << f.name;
    EXPECT_EQ(textReaderCalls, 1) << f.name;
  }
}

TEST_F(StudienDateiDefekt, APointWhoseBZMIsNoNumberIsRefusedWithTheBox) {
  // The BZM of one point as the writer stores it: 1.5 loads; NaN and the infinities are
  // refused with the text readers' box for an invalid number (none when quiet), and the
  // file is not handed to the text readers.
  const QString box = GetLanguageText(1227) + QLatin1Char('\r') + GetLanguageText(1228);
  ASSERT_EQ(box, QStringLiteral("Eine Zahl der Datei ist ungültig.\rDie Meßpunkte können nicht gelesen werden."));
  const float werte[] = {1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float bzm : werte) {
    SCOPED_TRACE(bzm);
    auto z = samplestudies::KleineStudie();
    z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(3)->SetBZM(bzm);
    const QString name = dir.filePath(QStringLiteral("bzm.nvo"));
    ASSERT_TRUE(WriteStudienDatei(name, StoreBytes(*z)));
    for (bool quiet : {false, true}) {
      testsupport::presenter().clear();
      textReaderCalls = 0;
      bool ok = false;
      auto geladen = LoadZeitstudie(name, quiet, ok);
      EXPECT_EQ(textReaderCalls, 0);
      if (std::isfinite(bzm)) {
        ASSERT_TRUE(ok && geladen);
        EXPECT_EQ(geladen->GetAktAPlatz()->GetMPListe()->GetMesspunkt(3)->GetBZM(), bzm);
        EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
        continue;
      }
      EXPECT_FALSE(geladen);
      EXPECT_FALSE(ok);
      EXPECT_EQ(testsupport::presenter().texts(),
                quiet ? QStringList() : QStringList{box + QStringLiteral("\r\"%1\"").arg(name)});
    }
  }
}

TEST_F(StudienDateiDefekt, EveryFloatOfAStudyThatIsNoNumberIsRefusedWithTheBox) {
  // AKs and BZMs of the point, the section, the current data and a protocol item, a surcharge
  // time, the basic quantity of the basic values and the limit and surcharge of a surcharge range:
  // stored as NaN or an infinity, the study is refused with the box for an invalid number, which
  // names the file and the part that could not be read, and nothing of it is handed on.
  const QString points = GetLanguageText(1228);
  const QString sections = QStringLiteral("Die Ablaufabschnitte können nicht gelesen werden.");
  const QString current =
      QStringLiteral("Die aktuellen Erfassungsdaten eines Arbeitsplatzes können nicht gelesen werden.");
  const QString ranges = QStringLiteral("Die Zuschlagsbereiche der Zeitstudie können nicht gelesen werden.");
  struct Fall {
    const char* name;
    QString teil;
    std::function<void(tZeitstudie&, float)> set;
  } faelle[] = {
      {"point AK", points, [](tZeitstudie& z, float v) { z.GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->SetAK(v); }},
      {"section AK", sections, [](tZeitstudie& z, float v) { z.GetAktAPlatz()->GetAblaufabschnitt(1)->AK = v; }},
      {"section BZM", sections, [](tZeitstudie& z, float v) { z.GetAktAPlatz()->GetAblaufabschnitt(1)->BZM = v; }},
      {"current AK", current, [](tZeitstudie& z, float v) { z.GetAktAPlatz()->GetAktDaten().AK = v; }},
      {"current BZM", current, [](tZeitstudie& z, float v) { z.GetAktAPlatz()->GetAktDaten().BZM = v; }},
      {"protocol AK", QStringLiteral("Das Änderungsprotokoll kann nicht gelesen werden."),
       [](tZeitstudie& z, float v) {
         tAAKey alt{}, neu{};
         alt.AANr = neu.AANr = 1;
         alt.AK = neu.BZM = alt.BZM = 1.0f;
         neu.AK = v;
         z.GetProtokoll().Add(std::make_unique<tProtokollItemAA>(1, 100, 0, alt, neu));
       }},
      {"surcharge time", QStringLiteral("Die Zusatzzeiten können nicht gelesen werden."),
       [](tZeitstudie& z, float v) {
         z.GetZusZeitenTg().Insert(std::make_unique<tZusZeiten>(QStringLiteral("Zuschlag"), v, QString()));
       }},
      {"basic quantity", QStringLiteral("Die Grundwerte der Zeitstudie können nicht gelesen werden."), [](tZeitstudie& z, float v) { z.GetGrundwerte().MengeVorgabe = v; }},
      {"range limit", ranges,
       [](tZeitstudie& z, float v) {
         EXPECT_TRUE(z.GetParameter().Bereiche->Add(tLoadingScope::CreateGrenze(v, 5.0L)));
       }},
      {"range surcharge", ranges,
       [](tZeitstudie& z, float v) {
         EXPECT_TRUE(z.GetParameter().Bereiche->Add(tLoadingScope::CreateGrenze(100.0L, v)));
       }},
  };
  const float werte[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 2.5f};
  for (const Fall& f : faelle)
    for (float wert : werte) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(wert));
      auto z = samplestudies::KleineStudie();
      f.set(*z, wert);
      const QString name = dir.filePath(QStringLiteral("zahl.nvo"));
      ASSERT_TRUE(WriteStudienDatei(name, StoreBytes(*z)));
      testsupport::presenter().clear();
      textReaderCalls = 0;
      bool ok = false;
      auto geladen = LoadZeitstudie(name, false, ok);
      EXPECT_EQ(textReaderCalls, 0);
      if (std::isfinite(wert)) {
        EXPECT_TRUE(ok && geladen);
        EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
        continue;
      }
      EXPECT_FALSE(geladen);
      EXPECT_FALSE(ok);
      EXPECT_EQ(testsupport::presenter().texts(),
                QStringList{GetLanguageText(1227) + QLatin1Char('\r') + f.teil + QStringLiteral("\r\"%1\"").arg(name)});
    }
}

// Mutated studies, from a fixed seed and bounded in time (TALU_FUZZ_ITERATIONS runs that many
// without the bound): bytes flipped and floats put in as NaN or infinities anywhere. Each load
// ends with a study or with none, and a study that loaded holds no float that is no number
// where the points' times come from.
TEST_F(StudienDateiDefekt, MutatedStudiesLoadOrAreRefused) {
  int iterations = 400;
  const bool bounded = !qEnvironmentVariableIsSet("TALU_FUZZ_ITERATIONS");
  if (!bounded) iterations = qEnvironmentVariableIntValue("TALU_FUZZ_ITERATIONS");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  std::mt19937 rng(20261214);
  const auto pick = [&](qsizetype n) { return static_cast<qsizetype>(rng() % static_cast<uint32_t>(n)); };
  const float besondere[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
  int geladen = 0;
  for (int run = 0; run < iterations; ++run) {
    if (bounded && std::chrono::steady_clock::now() > deadline) break;
    QByteArray d = daten;
    for (int k = 1 + static_cast<int>(pick(3)); k > 0; --k) {
      if (pick(2) == 0) {
        d[pick(d.size())] = static_cast<char>(rng());
      } else {
        const float f = besondere[pick(3)];
        std::memcpy(d.data() + pick(d.size() - 4), &f, 4);
      }
    }
    bool ok = true;
    auto z = Lade(d, ok);
    EXPECT_EQ(ok, z != nullptr) << run;
    if (!z) continue;
    ++geladen;
    tMPListe* punkte = z->GetAktAPlatz() ? z->GetAktAPlatz()->GetMPListe() : nullptr;
    for (int i = 1; punkte && i <= punkte->Count(); ++i) {
      EXPECT_TRUE(std::isfinite(punkte->GetMesspunkt(i)->GetAK())) << run;
      EXPECT_TRUE(std::isfinite(punkte->GetMesspunkt(i)->GetBZM())) << run;
    }
  }
  EXPECT_GT(geladen, 0);
}

}  // namespace

// The reader of the oldest text formats ("NIVO").
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "alttextwriter.h"
#include "base/fields/beschreibung.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "common/zahlentexte.h"
#include "masterdata/grundwerte.h"
#include "masterdata/lgeinstellung.h"
#include "masterdata/parameter.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "studysupport.h"

using namespace studysupport;
using alttext::tNivo;

namespace {

// Shorthand for language text number nr, so expected messages follow the texts the reader shows.
QString T(int nr) { return GetLanguageText(nr); }

// Four points over sequence numbers 1, 2, 1, 3 (four sections), two texts, one remark.
tNivo KleineDatei() {
  tNivo d;
  d.Block1[0] = "Alte Studie";
  d.Block1[2] = "  dritte Zeile \xFA";
  d.Deckblatt[0] = "Ablage 1";
  // Point times -20.7 and 200.9 test truncation. The second point's 10 sets fault bits 1 and 3 (2
  // + 8), and its 288 sets input bits 5 and 8 (32 + 256).
  d.Punkte = {{"-20.7", "4", "110", "0", "1", "1", "0", "0", "1"},
              {"120", "4", "0", "0", "0", "2", "10", "288", "2"},
              {"170", "4", "95", "0", "0", "1", "0", "0", "1"},
              {"200.9", "4", "100", "0", "0", "3", "0", "0", "1"}};
  tNivo::tText t;
  t.Kurz1 = "X";
  t.Zeitart = "thb";
  t.Text = "Greifen";
  // The same text twice: both are kept as separate sequence texts.
  d.Texte = {t, t};
  d.Bemerkungen = {"Kran", ""};
  // EFG values only for sequence number 2, sixth value 6.5. Sections with other numbers keep 0.
  d.EFGWerte = {{"2", "1 2 3 4 5 6.5"}};
  // One line per section. The second number is the workers: "7 2" gives 2 and "0 3" gives 3. A
  // line with one number, "1" or "5", leaves 1.0.
  d.AKZeilen = {"7 2", "1", "0 3", "5"};
  d.Schalter = "xx101";
  // The first number is Zrer, the seventh is Zsonst (7), and the last is the quantity (4).
  d.Zuschlaege = "1 2 3 4 5 6 7 4";
  d.Zusatzzeiten = {{"R\x81sten", "12.5", "je Los"}};
  d.Zflex = "9";
  d.FlexSchalter = "10101";
  return d;
}

// Each read overwrites the same nivo.txt, so Meldungen can always strip that one path.
class NivoStudie : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }
  // Writes the file built by the writer and reads it through the bytes overload.
  std::unique_ptr<tZeitstudie> Lies(const tNivo& d, bool quiet = false) { return Lies(alttext::Bytes(d), quiet); }
  std::unique_ptr<tZeitstudie> Lies(const QByteArray& bytes, bool quiet = false) {
    const QString path = dir.filePath(QStringLiteral("nivo.txt"));
    EXPECT_TRUE(alttext::Schreibe(path, bytes));
    return LoadTextStudie(nullptr, path, quiet);
  }
  // The messages without the line that names the file read, which each of them must end with
  // (or name the file in its own words).
  QStringList Meldungen() const {
    const QString path = dir.filePath(QStringLiteral("nivo.txt"));
    QStringList texte;
    for (const QString& t : testsupport::presenter().texts()) {
      const QString zeile = QStringLiteral("\r\"%1\"").arg(path);
      EXPECT_TRUE(t.endsWith(zeile) || t.contains(path)) << t.toStdString();
      texte << (t.endsWith(zeile) ? t.left(t.size() - zeile.size()) : t);
    }
    return texte;
  }

  QTemporaryDir dir;
  TestAccess access;
};

TEST_F(NivoStudie, AFileReadWhole) {
  auto z = Lies(KleineDatei());
  ASSERT_TRUE(z);
  EXPECT_TRUE(Meldungen().isEmpty()) << Meldungen().join(QStringLiteral("|")).toStdString();
  EXPECT_FALSE(z->IsModified());
  EXPECT_EQ(z->GetErfassungstyp(), 0);
  // The empty second line stays as an empty line and the leading blanks of the third are kept.
  // Trailing blanks and the \xFA byte are dropped, and one 0 byte ends the block.
  EXPECT_EQ(z->GetBeschreibung().Bytes(), QByteArray("Alte Studie\r\n\r\n  dritte Zeile\r\n") + '\0');
  EXPECT_EQ(z->GetGrundwerte().Modus, 2);
  EXPECT_EQ(z->GetDeckblatt().GetFeld(1), QStringLiteral("Ablage 1"));
  tAPlatz* ap = z->GetAktAPlatz();
  tMPListe& mp = *ap->GetMPListe();
  ASSERT_EQ(mp.Count(), 4);
  // -20.7 becomes -20, not -21: truncation, not floor.
  EXPECT_EQ(mp.GetMesspunkt(1)->FZ, -20);  // truncated toward zero
  EXPECT_EQ(mp.GetMesspunkt(4)->FZ, 200);
  EXPECT_EQ(mp.GetMesspunkt(1)->GetBemerkungNr(), 1);
  EXPECT_EQ(mp.GetMesspunkt(2)->GetKennung(), 4);                // bits 1 and 3
  EXPECT_EQ(mp.GetMesspunkt(2)->GetHandeingabeKennung(), 8);     // recording type 0
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(2)->GetBZM(), 2.0f);
  // Sequence numbers 1, 2, 1, 3 change at every point, so there are four sections.
  EXPECT_EQ(ap->GetAnzahlAblaufabschnitte(), 4);
  // Workers: "7 2" gives 2, "0 3" gives 3, a single number leaves 1.0.
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(1)->GetAK(), 2.0f);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(2)->GetAK(), 1.0f);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(3)->GetAK(), 3.0f);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(4)->GetAK(), 1.0f);
  EXPECT_EQ(z->GetAblauftext(1)->GetCode(), QStringLiteral("X  thb   "));
  EXPECT_EQ(z->GetAblauftext(2)->GetText(), QStringLiteral("Greifen"));
  EXPECT_EQ(z->GetBemerkungen()->GetBemerkung(2), QStringLiteral("(  2)"));
  for (int k = 1; k <= ap->GetAnzahlAblaufabschnitte(); ++k) {
    tAblaufabschnitt* a = ap->GetAblaufabschnitt(k);
    EXPECT_FLOAT_EQ(a->GetEFGWert(6), a->GetAANr() == 2 ? 6.5f : 0.0f);
  }
  const tParameter& p = z->GetParameter();
  EXPECT_EQ(z->MitZusatzzeiten, 1);
  EXPECT_TRUE(p.GetZunbeVerzuschlagt());
  EXPECT_DOUBLE_EQ(static_cast<double>(p.GetZsonst()), 7.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(z->GetMenge()), 4.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.GetZflex()), 9.0);
  EXPECT_TRUE(p.GetFlexSchalter(0));
  EXPECT_FALSE(p.GetFlexSchalter(1));
  EXPECT_TRUE(p.GetFlexSchalter(2));
  EXPECT_FALSE(p.GetFlexSchalter(3));
  EXPECT_TRUE(p.GetFlexSchalter(5));
  ASSERT_EQ(z->GetZusZeitenTrg().Count(), 1);
  EXPECT_EQ(z->GetZusZeitenTrg().GetZusZeit(1)->Text1, QStringLiteral("Rüsten"));
  EXPECT_FLOAT_EQ(z->GetZusZeitenTrg().GetZusZeit(1)->Zeit, 12.5f);
}

// Every number field follows the one rule of number texts read from files: a point's BZM,
// the workers of a section, an EFG value, a surcharge, an additional time and the flexible
// surcharge. A text that is no number is an input error of its part.
TEST_F(NivoStudie, NumbersFollowTheOneRule) {
  struct Stelle {
    const char* name;
    void (*setze)(tNivo&, const QByteArray&);
    double (*lies)(tZeitstudie&);
  };
  const Stelle stellen[] = {
      {"BZM", [](tNivo& d, const QByteArray& t) { d.Punkte[1].BZM = t; },
       [](tZeitstudie& z) { return double(z.GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->GetBZM()); }},
      {"workers", [](tNivo& d, const QByteArray& t) { d.AKZeilen[0] = "7 " + t; },
       [](tZeitstudie& z) { return double(z.GetAktAPlatz()->GetMPListe()->GetMesspunkt(1)->GetAK()); }},
      {"EFG value", [](tNivo& d, const QByteArray& t) { d.EFGWerte[0].Werte = "1 2 3 4 5 " + t; },
       [](tZeitstudie& z) {
         tAPlatz* ap = z.GetAktAPlatz();
         for (int k = 1; k <= ap->GetAnzahlAblaufabschnitte(); ++k)
           if (ap->GetAblaufabschnitt(k)->GetAANr() == 2) return double(ap->GetAblaufabschnitt(k)->GetEFGWert(6));
         // -1 marks that no section with sequence number 2 was found.
         return -1.0;
       }},
      {"surcharge", [](tNivo& d, const QByteArray& t) { d.Zuschlaege = t + " 2 3 4 5 6 7 4"; },
       [](tZeitstudie& z) { return double(z.GetParameter().GetZrer()); }},
      {"additional time", [](tNivo& d, const QByteArray& t) { d.Zusatzzeiten[0].Zeit = t; },
       [](tZeitstudie& z) { return double(z.GetZusZeitenTrg().GetZusZeit(1)->Zeit); }},
      {"flexible surcharge", [](tNivo& d, const QByteArray& t) { d.Zflex = t; },
       [](tZeitstudie& z) { return double(z.GetParameter().GetZflex()); }},
  };
  for (const Stelle& stelle : stellen) {
    for (const testsupport::ZahlenText& zahl : testsupport::ZahlenTexte()) {
      SCOPED_TRACE(testing::Message() << stelle.name << " \"" << zahl.text << "\"");
      tNivo d = KleineDatei();
      stelle.setze(d, QByteArray(zahl.text));
      testsupport::presenter().clear();
      auto studie = Lies(d);
      EXPECT_EQ(Meldungen().isEmpty(), zahl.ok) << Meldungen().join(u'|').toStdString();
      if (zahl.ok) {
        ASSERT_TRUE(studie);
        EXPECT_FLOAT_EQ(float(stelle.lies(*studie)), float(zahl.value));
      }
    }
  }
}

TEST_F(NivoStudie, FirstLines) {
  tNivo d = KleineDatei();
  // The marker is accepted in lower case and with text after it; a TALU marker is refused with
  // texts 1222 and 1223.
  d.Kennung = "nivo";
  EXPECT_TRUE(Lies(d));
  d.Kennung = "NIVO 2.";
  EXPECT_TRUE(Lies(d));
  d.Kennung = "TALU 3.0";
  EXPECT_FALSE(Lies(d));
  EXPECT_EQ(Meldungen(), QStringList{T(1222) + QLatin1Char('\r') + T(1223)});
  testsupport::presenter().clear();
  d.Kennung = "NIVO";
  // This source is refused with an Error message, text 1220, and quietly without one.
  d.Quelle = "Vellumark";
  EXPECT_FALSE(Lies(d));
  EXPECT_EQ(Meldungen(), QStringList{T(1220)});
  EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Error);
  testsupport::presenter().clear();
  EXPECT_FALSE(Lies(d, true));
  EXPECT_TRUE(Meldungen().isEmpty());
  // Recording types from columns 10-20; bits 5 and 8 of the input give kind 3.
  for (const auto& [quelle, typ] :
       std::initializer_list<std::pair<const char*, int>>{{"Traxpad", 2}, {"Zentralog", 3}, {"Sonstwas", 0}}) {
    d.Quelle = quelle;
    auto z = Lies(d);
    ASSERT_TRUE(z) << quelle;
    EXPECT_EQ(z->GetErfassungstyp(), typ);
    EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->GetHandeingabeKennung(), typ == 0 ? 8 : 3);
  }
  // No description block for other dates; two for "8.05.90".
  d.Quelle = "Manuell";
  // With this date no description block is read, even though Block1 has text.
  d.Datum = "3.04.88";
  EXPECT_FALSE(Lies(d)->GetBeschreibung().HasText());
  d.Datum = "8.05.90";
  d.Block2[20] = "zweiter Block";
  // This mode text gives Modus 0.
  d.Modus = "xx1";
  auto z = Lies(d);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->GetBeschreibung().Bytes(),
            QByteArray("Alte Studie\r\n\r\n  dritte Zeile\r\n") + '\0' + QByteArray("\r\n").repeated(20) + "zweiter Block\r\n" + '\0');
  EXPECT_EQ(z->GetGrundwerte().Modus, 0);
}

TEST_F(NivoStudie, BlankDescriptionAndCoverSheetLines) {
  tNivo d = KleineDatei();
  d.Block1 = {};
  // The one line holds only blanks and the \xFA byte. It counts as empty, so the description stays
  // length 0.
  d.Block1[5] = "   \xFA  ";
  // Lines numbered 1 to 129 show where each line of the cover sheet ends up.
  for (int i = 0; i < 129; ++i) d.Deckblatt[static_cast<size_t>(i)] = "Zeile " + QByteArray::number(i + 1);
  d.Deckblatt[47] = "Traxpad: 12.03.1994 Nr. 4711";
  d.Deckblatt[46] = "LG-RW und LG-ZY";
  auto z = Lies(d);
  ASSERT_TRUE(z);
  EXPECT_FALSE(z->GetBeschreibung().HasText());  // no 0 byte either
  EXPECT_EQ(z->GetBeschreibung().GetLength(), 0);
  const tDeckblatt& db = z->GetDeckblatt();
  for (const auto& [zeile, feld] : std::initializer_list<std::pair<int, int>>{
           {33, 34}, {34, 33}, {37, 38}, {38, 37}, {40, 41}, {41, 40}, {32, 32}, {129, 129}})
    EXPECT_EQ(db.GetFeld(feld), QStringLiteral("Zeile %1").arg(zeile)) << zeile;
  EXPECT_EQ(db.GetFeld(48), QStringLiteral("Traxpad: 12.03.1994 Nr. 4711"));  // not "TRAXPAD:"
  EXPECT_EQ(z->GetLGEinstellung().AuffuellModus, 4);  // the second wins
  EXPECT_EQ(z->GetLGEinstellung().AuffuellVariante, 2);

  d.Deckblatt[47] = "TRAXPAD: 12.03.1994  Ger\x84t 7";
  d.Deckblatt[46] = "mit LG-RW";
  z = Lies(d);
  // (The cover sheet keeps its fields without trailing blanks.)
  EXPECT_EQ(z->GetDeckblatt().GetFeld(48), (T(1023) + QStringLiteral("Gerät 7 ")).trimmed());
  // Naming only the first setting gives fill mode 1.
  EXPECT_EQ(z->GetLGEinstellung().AuffuellModus, 1);
  d.Deckblatt[47] = "TRAXPAD: 12.03.1994  Ger\x84t 8 ";
  // A trailing blank in the line changes nothing after trimming.
  EXPECT_EQ(Lies(d)->GetDeckblatt().GetFeld(48), (T(1023) + QStringLiteral("Gerät 8 ")).trimmed());
}

TEST_F(NivoStudie, PointsSection) {
  tNivo d = KleineDatei();
  // Sequence number 0 and fault bit 8 give one message, text 1206 plus the point number in five
  // places ("    2") plus 1207. The point keeps sequence number 999 and gets mark 9.
  d.Punkte[1].AA = "0";
  d.Punkte[1].FehlerBits = "256";
  auto z = Lies(d);
  ASSERT_TRUE(z);
  EXPECT_EQ(Meldungen(), QStringList{T(1206) + QStringLiteral("    2") + T(1207)});
  EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->GetAANr(), 999);
  EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->GetKennung(), 9);

  // Ending with the points, also after the last one.
  testsupport::presenter().clear();
  d = KleineDatei();
  // A file that ends right after its points is refused with text 1208.
  d.EndeNachPunkten = true;
  EXPECT_FALSE(Lies(d));
  EXPECT_TRUE(Meldungen().contains(T(1208)));
  // Three points while the count still says 4: the file ends where the fourth point would start,
  // and this is still 1208.
  d.Punkte.removeLast();
  d.PunktAnzahl = "4";
  testsupport::presenter().clear();
  EXPECT_FALSE(Lies(d));
  EXPECT_TRUE(Meldungen().contains(T(1208)));
}

TEST_F(NivoStudie, MessagesOfTheParts) {
  struct Fall {
    const char* name;
    std::function<void(tNivo&)> aendern;
    int meldung;
  };
  // Each part reports its own text: 1218 for the points, 1211 for EFG, 1209 for the sections and
  // workers, 1210 for the surcharges.
  const Fall faelle[] = {
      {"LG byte", [](tNivo& d) { d.Punkte[0].LG = "256"; }, 1218},
      {"AA word", [](tNivo& d) { d.Punkte[0].AA = "70000"; }, 1218},
      {"remark word", [](tNivo& d) { d.Punkte[0].Bemerkung = "65536"; }, 1218},
      {"FZ", [](tNivo& d) { d.Punkte[0].FZ = "3e12"; }, 1218},
      {"points count", [](tNivo& d) { d.PunktAnzahl = "4294967296"; }, 1218},
      {"EFG", [](tNivo& d) { d.EFGWerte[0].Werte = "1 2 x"; }, 1211},
      // More sections than the points made: the part's read error.
      {"sections", [](tNivo& d) { d.AKZeilen.append("2"); }, 1209},
      {"workers", [](tNivo& d) { d.AKZeilen[0] = "zwei"; }, 1209},
      {"surcharges", [](tNivo& d) { d.Zuschlaege = "1 x"; }, 1210},
  };
  for (const Fall& f : faelle) {
    testsupport::presenter().clear();
    tNivo d = KleineDatei();
    f.aendern(d);
    EXPECT_FALSE(Lies(d)) << f.name;
    EXPECT_TRUE(Meldungen().contains(T(f.meldung))) << f.name << ": " << Meldungen().join(QStringLiteral("|")).toStdString();
    testsupport::presenter().clear();
    EXPECT_FALSE(Lies(d, true)) << f.name;
    EXPECT_TRUE(Meldungen().isEmpty()) << f.name;
  }
  // A file may end after the workers or after the surcharges.
  tNivo d = KleineDatei();
  // Ending after the surcharges is allowed; Zflex then stays 0.
  d.EndeNachZuschlaegen = true;
  auto z = Lies(d);
  ASSERT_TRUE(z);
  EXPECT_DOUBLE_EQ(static_cast<double>(z->GetParameter().GetZflex()), 0.0);
  d.EndeNachAbschnitten = true;
  EXPECT_TRUE(Lies(d));
  EXPECT_TRUE(Meldungen().isEmpty());
}

TEST_F(NivoStudie, TheFileEndsAtItsEndOfFileByte) {
  // Files of the earlier system often end in the byte 26: a file that ends after the
  // surcharges is whole, whatever follows that byte.
  tNivo d = KleineDatei();
  d.EndeNachZuschlaegen = true;
  // The bytes after byte 26 would set Zflex 9 and the flexible switches. None of them may be read.
  auto z = Lies(alttext::Bytes(d) + "\x1a" "9\r\n10101\r\n");
  ASSERT_TRUE(z);
  EXPECT_TRUE(Meldungen().isEmpty()) << Meldungen().join(QStringLiteral("|")).toStdString();
  EXPECT_DOUBLE_EQ(static_cast<double>(z->GetParameter().GetZflex()), 0.0);
  EXPECT_EQ(z->GetZusZeitenTrg().Count() + z->GetZusZeitenTg().Count(), 0);
}

TEST_F(NivoStudie, DamagedFilesEndInBoundedTime) {
  // More points than a point list holds: refused with the points' message, nothing reserved
  // from the count beforehand.
  tNivo viele = KleineDatei();
  viele.Punkte.clear();
  // 16381 points are refused with the points' message alone.
  for (int i = 0; i < 16381; ++i) viele.Punkte.append({QByteArray::number(i), "4", "100", "0", "0", "1", "0", "0", "1"});
  EXPECT_FALSE(Lies(viele));
  EXPECT_EQ(Meldungen(), QStringList{T(1218)});
  testsupport::presenter().clear();
  // The first 60 bytes of a valid file, then three million bytes with no line break.
  QByteArray endlos = alttext::Bytes(KleineDatei()).left(60);
  endlos += QByteArray(3'000'000, 'y');
  tNivo riesig = KleineDatei();
  riesig.PunktAnzahl = "2147483647";
  tNivo nul = KleineDatei();
  // A rating with two 0 bytes inside it.
  nul.Punkte[1].LG = QByteArray("1\0\0", 3);
  for (const QByteArray& b : {endlos, alttext::Bytes(riesig), alttext::Bytes(nul), QByteArray("NIVO\0\0\r\n")})
    EXPECT_FALSE(Lies(b, true));
  // Changed bytes anywhere: a study or none, never a crash, never a message.
  const QByteArray ganz = alttext::Bytes(KleineDatei());
  // A fixed seed and the same generator as the TALU test, so every run damages the same bytes.
  uint32_t x = 4711;
  for (int i = 0; i < 200; ++i) {
    QByteArray b = ganz;
    for (int k = 0; k < 1 + i % 4; ++k) {
      x = x * 1103515245u + 12345u;
      b[static_cast<int>((x >> 8) % static_cast<uint32_t>(b.size()))] = static_cast<char>(x >> 24);
    }
    // The result is ignored; only the absence of crashes and of messages counts.
    Lies(b, true);
  }
  EXPECT_TRUE(Meldungen().isEmpty());
}

TEST_F(NivoStudie, LoadZeitstudieOpensThem) {
  const QString path = dir.filePath(QStringLiteral("ALT.NIV"));
  ASSERT_TRUE(alttext::Schreibe(path, alttext::Bytes(KleineDatei())));
  bool ok = true;
  // The upper-case .NIV name is opened by LoadZeitstudie quietly, with all four points.
  auto z = LoadZeitstudie(path, true, ok);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->Count(), 4);
  EXPECT_TRUE(Meldungen().isEmpty());
}

TEST_F(NivoStudie, CutFilesAreRefused) {
  const QByteArray ganz = alttext::Bytes(KleineDatei());
  // Every cut inside the points or the parts that must follow them.
  tNivo bisPunkte = KleineDatei();
  bisPunkte.EndeNachAbschnitten = true;
  // Length of a file that ends after its sections. Every fifth prefix, up to 20 bytes short of
  // that length, must be refused quietly.
  const int pflicht = static_cast<int>(alttext::Bytes(bisPunkte).size());
  for (int n = 0; n < pflicht - 20; n += 5) EXPECT_FALSE(Lies(ganz.left(n), true)) << n;
  EXPECT_TRUE(Meldungen().isEmpty());
}

}  // namespace

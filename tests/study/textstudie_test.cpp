// The reader of the "TALU 6/a" text format: detection, the sections, V files with their check
// number, and damaged files.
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
#include "study/textstudie.h"
#include "study/zeitstudie.h"
#include "study/zuszeiten.h"
#include "study/zyklusdefinition.h"
#include "studysupport.h"

using namespace studysupport;
using alttext::tTalu6a;

namespace {

// Shorthand for language text number nr. Expected messages are built from the same texts the
// reader shows, so they still match if the wording changes.
QString T(int nr) { return GetLanguageText(nr); }

// Three points over two sequence numbers: 1 (own rating 110), 2 (no own rating), 1 again.
tTalu6a KleineDatei() {
  // Each test starts from this file and changes only the field it tests, so any difference in the
  // result comes from that one change.
  tTalu6a d;
  d.Beschreibung = {"Erste Zeile  \xFA\xFA", "Zweite \x81"};
  d.Modi = "21";
  d.Deckblatt[0] = "AB-17";
  d.Deckblatt[4] = "Dreherei \x94";
  d.FuellModus = "2";
  d.StandardLG = "95";
  d.Variante = "1";
  // The second point's own-rating flag is 0, so its 90 is not kept (see the checks on point 2).
  // Its last field, 2.5, is the BZM the number tests overwrite.
  d.Punkte = {{"50", "110", "0", "1", "1", "4 0 0", "0", "1", "2", "1"},
              {"120", "90", "0", "2", "0", "4 0 0", "2", "1", "0", "2.5"},
              {"170", "105", "0", "1", "0", "4 0 0", "0", "1", "2", "1"}};
  // The points' sequence numbers 1, 2, 1 change at every point, which makes three sections. Their
  // worker counts 2, 1 and 3 reach points 1, 2 and 3 in that order. The 18 of the second section
  // becomes the time kind of text 2.
  d.Abschnitte = {{"4 0 0", "2"}, {"18 0 0", "1"}, {"4 0 0", "3"}};
  // The second remark holds only blanks; it is read back as "(  2)", its number in place of the
  // text.
  d.Bemerkungen = {"Werkzeug", "   "};
  tTalu6a::tText t1;
  t1.Kurz1 = "A";
  t1.Zeitart = "thb";
  t1.Kurz2 = "B";
  t1.Text = "  Greifen \x81";
  t1.EFG = {"E1", "E2", "", "", "", "E6"};
  t1.Werte = "1.5 2 3 4 5 6";
  tTalu6a::tText t2;
  t2.Zeitart = "xyz";
  t2.Text = "Ablegen";
  tTalu6a::tText t3;
  t3.Zeitart = "tw";
  t3.Text = "Warten";
  d.Texte = {t1, t2, t3};
  d.Schalter = "xx111";
  d.Zuschlaege = "1 2 3 4 5 6 7 8 2.5";
  d.Flex = "11001";
  // The second entry starts with a marker byte; the reader moves it to the second additional-time
  // list and drops the marker.
  d.Zusatzzeiten = {{"R\x81sten", "je Los", "12.5"}, {"\xFBWarten", "Kran", "3"}};
  return d;
}

// Each test writes bytes into a temporary directory and reads them back through LoadTextStudie.
// Messages go to the shared test presenter, which is cleared before and after every test so none
// carry over into the next.
class TextStudie : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareOnce();
    testsupport::presenter().clear();
  }
  void TearDown() override { testsupport::presenter().clear(); }

  // Also records the path in gelesen, so Meldungen can strip the line that names this file. A
  // failed write is reported but does not stop the test.
  QString Datei(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(alttext::Schreibe(path, bytes));
    gelesen = path;
    return path;
  }
  std::unique_ptr<tZeitstudie> Lies(const QByteArray& bytes, const QString& name = QStringLiteral("studie.txt"),
                                    bool quiet = false) {
    // The null first argument and quiet are passed straight through. The quiet reads below must
    // leave the presenter empty.
    return LoadTextStudie(nullptr, Datei(name, bytes), quiet);
  }
  // The messages without the line that names the file last written, which each of them must end with
  // (or name the file in its own words).
  QStringList Meldungen() const {
    QStringList texte;
    for (const QString& t : testsupport::presenter().texts()) {
      // For a path /t/studie.txt this is CR followed by "/t/studie.txt" in quotes. A message that
      // names the file elsewhere in its text is kept whole.
      const QString zeile = QStringLiteral("\r\"%1\"").arg(gelesen);
      EXPECT_TRUE(t.endsWith(zeile) || t.contains(gelesen)) << t.toStdString();
      texte << (t.endsWith(zeile) ? t.left(t.size() - zeile.size()) : t);
    }
    return texte;
  }
  // Path of the file written last. Every collected message is checked against it, so messages left
  // over from a read under another name fail the check unless the presenter was cleared.
  QString gelesen;

  QTemporaryDir dir;
  // Gives the tests the own time-kind list (ownList), which the code lookups use.
  TestAccess access;
};

TEST_F(TextStudie, AFileReadWhole) {
  auto z = Lies(alttext::Bytes(KleineDatei()));
  ASSERT_TRUE(z);
  // A whole file must read without a single message; the joined messages are printed if any
  // appear.
  EXPECT_TRUE(Meldungen().isEmpty()) << Meldungen().join(QStringLiteral("|")).toStdString();
  // A study that was just read is not marked as modified.
  EXPECT_FALSE(z->IsModified());
  EXPECT_EQ(z->GetErfassungstyp(), 0);
  // Section 1.
  EXPECT_EQ(z->GetBeschreibung().Bytes(), QByteArray("Erste Zeile\r\nZweite \xFC\r\n") + '\0');
  EXPECT_EQ(z->GetGrundwerte().Modus, 1);
  EXPECT_EQ(z->GetGrundwerte().Byte0, 0);
  EXPECT_EQ(z->GetDeckblatt().GetFeld(1), QStringLiteral("AB-17"));
  EXPECT_EQ(z->GetDeckblatt().GetFeld(5), QStringLiteral("Dreherei ö"));
  EXPECT_EQ(z->GetLGEinstellung().AuffuellModus, 2);
  EXPECT_EQ(z->GetLGEinstellung().StandardLG, 95);
  EXPECT_EQ(z->GetLGEinstellung().AuffuellVariante, 1);
  // The file sets no cycle fields, so no cycle definition is made.
  EXPECT_EQ(z->GetZyklusDefinitionen().Count(), 0);
  // Section 2: the points of work place 1 with their own ratings; the rest was filled.
  tAPlatz* ap = z->GetAktAPlatz();
  ASSERT_TRUE(ap);
  EXPECT_EQ(ap->GetNr(), 1);
  tMPListe& mp = *ap->GetMPListe();
  ASSERT_EQ(mp.Count(), 3);
  EXPECT_EQ(mp.GetMesspunkt(1)->GetAANr(), 1);
  EXPECT_EQ(mp.GetMesspunkt(2)->FZ, 120);
  EXPECT_TRUE(mp.GetMesspunkt(1)->IsLGGesetzt());
  EXPECT_EQ(mp.GetMesspunkt(1)->LG, 110);
  EXPECT_FALSE(mp.GetMesspunkt(2)->IsLGGesetzt());  // flag bit 1 clear: not its own
  EXPECT_NE(mp.GetMesspunkt(2)->LG, 90);
  // The rating was filled in by the reader instead of coming from the file: it is neither the 90
  // in the file nor 0.
  EXPECT_NE(mp.GetMesspunkt(2)->LG, 0);  // filled
  EXPECT_EQ(mp.GetMesspunkt(2)->GetKennung(), 2);
  EXPECT_EQ(mp.GetMesspunkt(1)->GetBemerkungNr(), 1);
  // The first line names recording type 1, which the reader turns into type 0; hand-input mark 8
  // goes with it. The other types give 1, as the first-line test shows.
  EXPECT_EQ(mp.GetMesspunkt(1)->GetHandeingabeKennung(), 8);  // recording type 0
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(2)->GetBZM(), 2.5f);
  // Sections rebuilt; section 3 gave each section's points their workers.
  EXPECT_EQ(ap->GetAnzahlAblaufabschnitte(), 3);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(1)->GetAK(), 2.0f);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(2)->GetAK(), 1.0f);
  EXPECT_FLOAT_EQ(mp.GetMesspunkt(3)->GetAK(), 3.0f);
  // Section 4.
  ASSERT_EQ(z->GetBemerkungen()->Count(), 2);
  EXPECT_EQ(z->GetBemerkungen()->GetBemerkung(1), QStringLiteral("Werkzeug"));
  EXPECT_EQ(z->GetBemerkungen()->GetBemerkung(2), QStringLiteral("(  2)"));
  // Section 5: code of 9 characters, trimmed text, EFG codes, time kind from the list.
  const tAblauftext* t1 = z->GetAblauftext(1);
  ASSERT_TRUE(t1);
  // Worked example: Kurz1 "A", two blanks, "thb", a blank, Kurz2 "B" and a blank make the nine
  // characters "A  thb B ".
  EXPECT_EQ(t1->GetCode(), QStringLiteral("A  thb B "));
  EXPECT_EQ(t1->GetText(), QStringLiteral("Greifen ü"));
  EXPECT_EQ(t1->GetEFGCode(1), QStringLiteral("E1"));
  EXPECT_EQ(t1->GetEFGCode(6), QStringLiteral("E6"));
  // Texts 1 and 2 came with the points (their time kinds stay); text 3 is new, its human
  // time kind found by its code, the other groups not set.
  EXPECT_EQ(z->GetAblauftext(2)->GetZeitart(0), 18);  // from section 3
  const tAblauftext* t3 = z->GetAblauftext(3);
  ASSERT_TRUE(t3);
  EXPECT_EQ(t3->GetCode(), QStringLiteral("A  tw    "));
  // The code "tw" of the new text is looked up in the own list for group 0. Groups 1 and 2 stay at
  // 19 (not set).
  EXPECT_EQ(t3->GetZeitart(0), access.ownList.FindCode(0, QStringLiteral("tw")));
  EXPECT_NE(t3->GetZeitart(0), 19);
  EXPECT_EQ(t3->GetZeitart(1), 19);
  EXPECT_EQ(t3->GetZeitart(2), 19);
  // EFG values belong to the sections with sequence number 1. The flag makes sure at least one
  // such section was checked, so the loop cannot pass without testing anything.
  bool efg = false;
  for (int k = 1; k <= ap->GetAnzahlAblaufabschnitte(); ++k) {
    tAblaufabschnitt* a = ap->GetAblaufabschnitt(k);
    if (a->GetAANr() != 1) continue;
    efg = true;
    EXPECT_FLOAT_EQ(a->GetEFGWert(1), 1.5f);
    EXPECT_FLOAT_EQ(a->GetEFGWert(6), 6.0f);
  }
  EXPECT_TRUE(efg);
  // Section 6.
  const tParameter& p = z->GetParameter();
  EXPECT_EQ(z->MitZusatzzeiten, 1);
  EXPECT_TRUE(p.GetZunbeVerzuschlagt());
  EXPECT_DOUBLE_EQ(static_cast<double>(p.GetZrer()), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p.GetZflex()), 8.0);
  // The last surcharge number, 2.5, is the quantity, not a surcharge.
  EXPECT_DOUBLE_EQ(static_cast<double>(z->GetMenge()), 2.5);
  EXPECT_TRUE(p.GetFlexSchalter(0));
  EXPECT_TRUE(p.GetFlexSchalter(1));
  EXPECT_FALSE(p.GetFlexSchalter(2));
  EXPECT_FALSE(p.GetFlexSchalter(3));
  EXPECT_TRUE(p.GetFlexSchalter(5));
  // Section 7: the marked entry goes to the second list without its marker.
  ASSERT_EQ(z->GetZusZeitenTrg().Count(), 1);
  ASSERT_EQ(z->GetZusZeitenTg().Count(), 1);
  EXPECT_EQ(z->GetZusZeitenTrg().GetZusZeit(1)->Text1, QStringLiteral("Rüsten"));
  EXPECT_EQ(z->GetZusZeitenTg().GetZusZeit(1)->Text1, QStringLiteral("Warten"));
  EXPECT_EQ(z->GetZusZeitenTg().GetZusZeit(1)->Text2, QStringLiteral("Kran"));
  EXPECT_FLOAT_EQ(z->GetZusZeitenTrg().GetZusZeit(1)->Zeit, 12.5f);
}

// A point's BZM (a line of its own) and an additional time (a number among others) follow
// the one rule of number texts read from files: a text that is no number is an input error.
TEST_F(TextStudie, NumbersFollowTheOneRule) {
  // One number field per entry: a name for the trace, a setter that writes the text into the file,
  // and a reader that fetches the value parsed from it.
  struct Stelle {
    const char* name;
    void (*setze)(tTalu6a&, const char*);
    float (*lies)(tZeitstudie&);
  };
  const Stelle stellen[] = {
      {"BZM", [](tTalu6a& d, const char* t) { d.Punkte[1].BZM = t; },
       [](tZeitstudie& z) { return z.GetAktAPlatz()->GetMPListe()->GetMesspunkt(2)->GetBZM(); }},
      {"additional time", [](tTalu6a& d, const char* t) { d.Zusatzzeiten[0].Zeit = t; },
       [](tZeitstudie& z) { return z.GetZusZeitenTrg().GetZusZeit(1)->Zeit; }},
  };
  for (const Stelle& stelle : stellen) {
    // Each number text comes with ok and its value. Exactly the ok texts must read with no message
    // and give that value; every other text must produce a message.
    for (const testsupport::ZahlenText& z : testsupport::ZahlenTexte()) {
      SCOPED_TRACE(testing::Message() << stelle.name << " " << z.text);
      tTalu6a d = KleineDatei();
      stelle.setze(d, z.text);
      // Cleared for each case, so Meldungen sees only the messages of this read.
      testsupport::presenter().clear();
      auto studie = Lies(alttext::Bytes(d));
      EXPECT_EQ(Meldungen().isEmpty(), z.ok) << Meldungen().join(u'|').toStdString();
      if (z.ok) {
        ASSERT_TRUE(studie);
        EXPECT_FLOAT_EQ(stelle.lies(*studie), float(z.value));
      }
    }
  }
}

TEST_F(TextStudie, FirstLineAndRecordingType) {
  // An empty file, and a file whose first line is empty, are both refused with text 1239.
  EXPECT_FALSE(Lies(QByteArray()));
  EXPECT_EQ(Meldungen(), QStringList{T(1239)});
  testsupport::presenter().clear();
  EXPECT_FALSE(Lies("\r\nTALU 6/a 1\r\n"));
  EXPECT_EQ(Meldungen(), QStringList{T(1239)});

  tTalu6a d = KleineDatei();
  // The digit after "TALU 6/a " picks the recording type: 1 gives 0, 3 gives 2 and 4 gives 3.
  for (const auto& [spalte, typ] : std::initializer_list<std::pair<const char*, int>>{{"1", 0}, {"3", 2}, {"4", 3}}) {
    d.ErsteZeile = QByteArray("TALU 6/a ") + spalte;
    auto z = Lies(alttext::Bytes(d));
    ASSERT_TRUE(z) << spalte;
    EXPECT_EQ(z->GetErfassungstyp(), typ);
    EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(1)->GetHandeingabeKennung(), typ == 0 ? 8 : 1);
  }
  testsupport::presenter().clear();
  d.ErsteZeile = "TALU 6/a 2";
  // Digit 2 is refused with exactly one message, an Information. It joins two texts with CR.
  EXPECT_FALSE(Lies(alttext::Bytes(d)));
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(Meldungen(), QStringList{T(1235) + QLatin1Char('\r') + T(1236)});
  testsupport::presenter().clear();
  // The same file read quietly is still refused but shows nothing.
  EXPECT_FALSE(Lies(alttext::Bytes(d), QStringLiteral("leise.txt"), true));
  EXPECT_TRUE(Meldungen().isEmpty());
}

TEST_F(TextStudie, CycleDefinitions) {
  // Cases: cycle flag, from, to, and whether a definition is expected. With flag 0, the range 1 to
  // 0 and the range 1 to 1 make none, while 3 to 5 makes one. With flag 1, even 1 to 1 makes one.
  const struct {
    const char* zyklus;
    const char* von;
    const char* bis;
    bool definition;
  } faelle[] = {{"0", "1", "0", false}, {"0", "1", "1", false}, {"0", "3", "5", true}, {"1", "1", "1", true}};
  for (const auto& f : faelle) {
    tTalu6a d = KleineDatei();
    d.Zyklus = f.zyklus;
    d.Von = f.von;
    d.Bis = f.bis;
    auto z = Lies(alttext::Bytes(d));
    ASSERT_TRUE(z);
    ASSERT_EQ(z->GetZyklusDefinitionen().Count(), f.definition ? 1 : 0) << f.von << f.bis;
    if (!f.definition) continue;
    auto* def = z->GetZyklusDefinitionen().AtAs<tZyklusDefinition>(0);
    // The definition is named with text 1214, and its range holds the numbers from the file.
    EXPECT_EQ(def->GetName(), T(1214));
    EXPECT_EQ(def->GetVon(0), QByteArray(f.von).toInt());
    EXPECT_EQ(def->GetBis(0), QByteArray(f.bis).toInt());
    // With the cycle flag the definition belongs to the current work place.
    EXPECT_EQ(z->GetAktAPlatz()->GetZyklusDefinition() == def, f.zyklus[0] == '1');
  }
}

TEST_F(TextStudie, VFiles) {
  tTalu6a d = KleineDatei();
  d.V = true;
  // With V set, the writer scrambles the numbers and adds a check number.
  const QByteArray v = alttext::Bytes(d);
  // Scrambled: the plain numbers are not in the file.
  EXPECT_FALSE(v.contains("\r\n170\r\n"));
  // Both spellings of the V extension are read as V files.
  for (const char* name : {"roh.txV", "roh.txv"}) {
    auto z = Lies(v, QString::fromLatin1(name));
    ASSERT_TRUE(z) << name << Meldungen().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->GetMesspunkt(3)->FZ, 170);
    EXPECT_FALSE(z->IsModified());
  }
  // The same content under a plain name reads its numbers as they stand: they are no numbers.
  auto falsch = Lies(v, QStringLiteral("roh.txt"));
  EXPECT_FALSE(falsch);
  EXPECT_EQ(Meldungen().value(0), T(1227) + QLatin1Char('\r') + T(1228));
  // And the plain file under a V name is read scrambled: no numbers either.
  testsupport::presenter().clear();
  d.V = false;
  // A plain file under a .V name is unscrambled first, which spoils its numbers. It gives texts
  // 1225 and 1226.
  EXPECT_FALSE(Lies(alttext::Bytes(d), QStringLiteral("plain.V")));
  EXPECT_EQ(Meldungen().value(0), T(1225) + QLatin1Char('\r') + T(1226));

  // A wrong check number, a missing marker, an unreadable number.
  d.V = true;
  const QString name = dir.filePath(QStringLiteral("pruef.V"));
  // Both messages name the file between their first two texts, so Meldungen keeps them whole.
  const QString differ = T(1240) + name + T(1241) + QLatin1Char('\r') + T(1242) + QLatin1Char('\r') + T(1243);
  const QString unreadable = T(1240) + name + T(1244) + QLatin1Char('\r') + T(1245) + QLatin1Char('\r') + T(1246);
  const struct {
    std::optional<QByteArray> pruefzahl;
    bool ohneMarke;
    QString meldung;
  } faelle[] = {{QByteArray("12"), false, differ}, {std::nullopt, true, unreadable}, {QByteArray("1x"), false, unreadable}};
  for (const auto& f : faelle) {
    testsupport::presenter().clear();
    d.Pruefzahl = f.pruefzahl;
    d.OhneMarke = f.ohneMarke;
    EXPECT_FALSE(Lies(alttext::Bytes(d), QStringLiteral("pruef.V")));
    ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
    EXPECT_EQ(testsupport::presenter().shown()[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(Meldungen().value(0), f.meldung);
  }
  // The check itself.
  d.Pruefzahl.reset();
  d.OhneMarke = false;
  const QString ok = Datei(QStringLiteral("ok.V"), alttext::Bytes(d));
  uint32_t summe = 0;
  int64_t gespeichert = -1;
  bool gut = false;
  // Returns the computed sum, the stored check number and whether they agree. gespeichert starts
  // at -1, so the equality check shows that it was really set.
  PruefeVDatei(ok, summe, gespeichert, gut);
  EXPECT_TRUE(gut);
  EXPECT_EQ(static_cast<int64_t>(summe), gespeichert);
  // A non-zero sum rules out a match between two empty values.
  EXPECT_GT(summe, 0u);
}

TEST_F(TextStudie, MessagesOfTheSections) {
  // This message is expected as fixed German text that names the file, not as a language text.
  const QString kopf = QStringLiteral("Die Datei ") + dir.filePath(QStringLiteral("studie.txt")) +
                       QStringLiteral(" hat möglicherweise kein TALU-Format oder wurde unzulässig verändert");
  struct Fall {
    const char* name;
    std::function<void(tTalu6a&)> aendern;
    QString meldung;
  };
  // Each case breaks one field. Bytes over 255, words over 65535 or negative, numbers beyond a
  // float, and counts beyond int range, for example 2147483648, which is INT_MAX plus 1.
  const Fall faelle[] = {
      {"header cut", [](tTalu6a& d) { d.AbschneidenNach = 40; }, kopf},
      {"header number", [](tTalu6a& d) { d.StandardLG = "viel"; }, kopf},
      {"LG byte", [](tTalu6a& d) { d.Punkte[1].LG = "256"; }, T(1227) + QLatin1Char('\r') + T(1228)},
      {"AA word", [](tTalu6a& d) { d.Punkte[0].AA = "65536"; }, T(1227) + QLatin1Char('\r') + T(1228)},
      {"remark word", [](tTalu6a& d) { d.Punkte[0].Bemerkung = "-1"; }, T(1227) + QLatin1Char('\r') + T(1228)},
      {"fault byte", [](tTalu6a& d) { d.Punkte[0].Kennung = "300"; }, T(1227) + QLatin1Char('\r') + T(1228)},
      {"time kind", [](tTalu6a& d) { d.Punkte[0].Zeitarten = "x 0 0"; }, T(1229)},
      {"workers", [](tTalu6a& d) { d.Abschnitte[0].AK = "zwei"; }, T(1227) + QLatin1Char('\r') + T(1230)},
      // A number beyond the study's floats would be stored as an infinity: no number either.
      {"BZM beyond a float", [](tTalu6a& d) { d.Punkte[0].BZM = "1E39"; }, T(1227) + QLatin1Char('\r') + T(1228)},
      {"workers beyond a float", [](tTalu6a& d) { d.Abschnitte[0].AK = "-1E300"; }, T(1227) + QLatin1Char('\r') + T(1230)},
      // More sections than the points made: the section's read error, no missing section used.
      {"sections", [](tTalu6a& d) { d.Abschnitte.append(tTalu6a::tAbschnitt{"4 0 0", "3"}); }, T(1231)},
      {"section count", [](tTalu6a& d) { d.AbschnittAnzahl = "2147483648"; }, T(1231)},
      {"points count", [](tTalu6a& d) { d.PunktAnzahl = "-3"; }, T(1229)},
      {"surcharges", [](tTalu6a& d) { d.Zuschlaege = "1 2 x"; }, T(1233)},
      {"texts", [](tTalu6a& d) { d.Texte[0].Werte = "1 2"; }, T(1232)},
  };
  for (const Fall& f : faelle) {
    testsupport::presenter().clear();
    tTalu6a d = KleineDatei();
    f.aendern(d);
    // Read normally, the message must be among those shown. Read quietly, nothing may be shown.
    EXPECT_FALSE(Lies(alttext::Bytes(d))) << f.name;
    EXPECT_TRUE(Meldungen().contains(f.meldung)) << f.name << ": " << Meldungen().join(QStringLiteral("|")).toStdString();
    testsupport::presenter().clear();
    EXPECT_FALSE(Lies(alttext::Bytes(d), QStringLiteral("leise.txt"), true)) << f.name;
    EXPECT_TRUE(Meldungen().isEmpty()) << f.name;
  }
}

TEST_F(TextStudie, DamagedFilesEndInBoundedTime) {
  // A valid first line followed by three million bytes with no line break.
  QByteArray endlos("TALU 6/a 1\r\n");
  endlos += QByteArray(3'000'000, 'x');
  QByteArray zufall;
  // A fixed-seed linear congruential generator (multiplier 1103515245, increment 12345) whose top
  // byte is used. The noise is the same on every run, so a failure can be repeated.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    zufall += static_cast<char>(x >> 24);
  }
  tTalu6a riesig = KleineDatei();
  // INT_MAX points announced; the reader must not trust the count before it reads the points.
  riesig.PunktAnzahl = "2147483647";
  tTalu6a nul = KleineDatei();
  // A point time with a 0 byte inside it.
  nul.Punkte[0].FZ = QByteArray("5\0", 2) + "0";
  tTalu6a bemerkungen = KleineDatei();
  tTalu6a v = KleineDatei();
  v.V = true;
  v.OhneMarke = true;
  const QByteArray faelle[] = {endlos, zufall, QByteArray("TALU 6/a 1") + QByteArray(1000, '\0'),
                               alttext::Bytes(riesig), alttext::Bytes(nul), QByteArray(100, '\0')};
  for (const QByteArray& b : faelle) {
    // Every damaged input is read under a plain name and a V name, quietly and refused both times.
    EXPECT_FALSE(Lies(b, QStringLiteral("kaputt.txt"), true));
    EXPECT_FALSE(Lies(b, QStringLiteral("kaputt.v"), true));
  }
  EXPECT_TRUE(Meldungen().isEmpty());
  // Every cut of a file is refused (or, cut after its last section, read).
  const QByteArray ganz = alttext::Bytes(KleineDatei());
  // Every seventh prefix, up to 12 bytes short of the whole file, is refused.
  for (int n = 0; n < ganz.size() - 12; n += 7) EXPECT_FALSE(Lies(ganz.left(n), QStringLiteral("cut.txt"), true)) << n;
  EXPECT_FALSE(Lies(alttext::Bytes(v), QStringLiteral("ohne.V"), true));

  // Changed bytes anywhere: a study or none, never a crash, never a message.
  tTalu6a vDatei = KleineDatei();
  vDatei.V = true;
  for (const QByteArray& basis : {ganz, alttext::Bytes(vDatei)}) {
    for (int i = 0; i < 120; ++i) {
      QByteArray b = basis;
      // Each copy gets 1 to 4 bytes changed (i % 4). The position comes from the middle bits, the
      // value from the top byte.
      for (int k = 0; k < 1 + i % 4; ++k) {
        x = x * 1103515245u + 12345u;
        b[static_cast<int>((x >> 8) % static_cast<uint32_t>(b.size()))] = static_cast<char>(x >> 24);
      }
      // The results are ignored on purpose: only the absence of crashes and of messages is checked
      // afterwards.
      Lies(b, QStringLiteral("mut.v"), true);
      Lies(b, QStringLiteral("mut.txt"), true);
    }
  }
  EXPECT_TRUE(Meldungen().isEmpty());
}

TEST_F(TextStudie, LoadZeitstudieOpensTextFiles) {
  bool ok = true;
  // LoadZeitstudie hands the .txt file to the text reader. The result must contain the points and
  // a list of sequence texts.
  auto z = LoadZeitstudie(Datei(QStringLiteral("alt.txt"), alttext::Bytes(KleineDatei())), false, ok);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->GetAktAPlatz()->GetMPListe()->Count(), 3);
  ASSERT_TRUE(z->GetAblauftextListe());
  // Any other text file: no study; quiet: no message at all.
  EXPECT_FALSE(LoadZeitstudie(Datei(QStringLiteral("brief.txt"), "Sehr geehrte Damen und Herren,\r\n"), false, ok));
  EXPECT_EQ(Meldungen(), QStringList{T(1222) + QLatin1Char('\r') + T(1223)});
  testsupport::presenter().clear();
  EXPECT_FALSE(LoadZeitstudie(Datei(QStringLiteral("brief2.txt"), "Sehr geehrte Damen und Herren,\r\n"), true, ok));
  // In quiet mode, an unrelated file and an empty file are both refused without a message.
  EXPECT_FALSE(LoadZeitstudie(Datei(QStringLiteral("leer.txt"), QByteArray()), true, ok));
  EXPECT_TRUE(Meldungen().isEmpty());
}

}  // namespace

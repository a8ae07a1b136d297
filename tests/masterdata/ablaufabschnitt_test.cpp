// Calculation sections: the single time from a formula or a hand entry, booking by the class
// of the time kind, messages and their colours, codes, the stored form, the version-6.0
// builder, and influence-factor groups over real sections.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/abschnittsupport.h"
#include "masterdata/kalk/berechnungsfehler.h"
#include "masterdata/kalk/efgwert.h"

using namespace abschnitttest;
using calc::tAblaufabschnitt;

namespace {

class Abschnitte : public Fixture {};

// The bytes Put writes for the object. The stored-form test compares them byte by byte, including
// what the stream puts before the object's own data.
QByteArray Bytes(const tStreamable& o) {
  tTVMemoryStream s;
  s.Put(&o);
  return s.Data();
}

// Reads one object and expects stream status 0. Ownership moves to the result only when the object
// is a section; otherwise o deletes it on return and null comes back.
std::unique_ptr<tAblaufabschnitt> Laden(const QByteArray& data) {
  tTVMemoryStream s;
  s.SetData(data);
  std::unique_ptr<tStreamable> o = s.Get();
  EXPECT_EQ(s.GetStatus(), 0);
  auto* a = dynamic_cast<tAblaufabschnitt*>(o.get());
  if (a) o.release();
  return std::unique_ptr<tAblaufabschnitt>(a);
}

// The eight raw bytes of a double in host byte order, as the stored form holds times and factors.
QByteArray Double(double x) { return QByteArray(reinterpret_cast<const char*>(&x), 8); }

}  // namespace

TEST_F(Abschnitte, TheClassOfTheTimeKindBooksSetupOrBasicTime) {
  // For each class in 0..16, EZ 10 times quantity 2 gives 20. Class 1 books it to setup time
  // (Trg), the classes listed here book it to basic time (Tg), and every other class books
  // neither.
  const QSet<int> grund{4, 5, 9, 10, 14};
  for (int klasse = 0; klasse <= 16; ++klasse) {
    SCOPED_TRACE(klasse);
    // The provider's class table maps time kind 3 to the class under test.
    prov->klassen = {{3, klasse}};
    auto a = Abschnitt();
    a->SetZeitart(3);
    a->SetEinzelzeit(10);
    a->SetStueckzahl(2);
    EXPECT_EQ(a->GetZAKlasse(), klasse);
    EXPECT_EQ(static_cast<double>(a->GetTrg()), klasse == 1 ? 20.0 : 0.0);
    EXPECT_EQ(static_cast<double>(a->GetTg()), grund.contains(klasse) ? 20.0 : 0.0);
    EXPECT_EQ(a->HasTrg(), klasse == 1);
    EXPECT_EQ(a->HasTg(), grund.contains(klasse));
  }
}

TEST_F(Abschnitte, FactorQuantityAndInactiveSections) {
  // Time kind 4 maps to class 4, a basic-time class, so all times go to Tg.
  prov->klassen = {{4, 4}};
  auto a = Abschnitt();
  a->SetZeitart(4);
  a->SetEinzelzeit(30);
  a->SetStueckzahl(3);
  // 30 × 3 = 90, and the same result is kept in TgCache.
  EXPECT_EQ(static_cast<double>(a->GetTg()), 90.0);
  EXPECT_EQ(a->TgCache, 90.0);
  // A factor of 50 scales by 50/100: 90 × 0.5 = 45.
  a->SetEZFaktor(50);
  EXPECT_EQ(static_cast<double>(a->GetTg()), 45.0);
  a->SetStueckzahl(0);
  EXPECT_EQ(static_cast<double>(a->GetTg()), 0.0);
  // The quantity is in tg already: the order time only divides by the te divisor.
  a->SetStueckzahl(2);
  a->SetTeTeiler(3);
  EXPECT_DOUBLE_EQ(static_cast<double>(a->GetTgAuftrag()), 10.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(a->GetTa()), static_cast<double>(a->GetTe()) / 3);

  // A standard text without formula and EZ 0 is an error, but not while inactive.
  AddText(QStringLiteral("S1"), {1});
  auto b = Abschnitt(QStringLiteral("S1"));
  EXPECT_FALSE(b->IsZeitberechnungOK());
  // An inactive section reports no errors, no notes and status OK. Even with EZ 5 it books
  // nothing.
  b->SetAktiv(false);
  EXPECT_TRUE(b->IsZeitberechnungOK());
  EXPECT_EQ(b->GetFehlerAnzahl(), 0);
  EXPECT_EQ(b->GetHinweisAnzahl(), 0);
  EXPECT_EQ(b->GetStatus(), calc::kStatusOK);
  b->SetEinzelzeit(5);
  EXPECT_EQ(static_cast<double>(b->GetTrg()), 0.0);
  EXPECT_EQ(static_cast<double>(b->GetTg()), 0.0);
}

TEST_F(Abschnitte, AStandardTextWithoutFormulaNeedsAHandEntry) {
  AddText(QStringLiteral("S1"), {1, 3});
  calc::tVorgang h;
  // Six plain sections come first, so the text section is number 7, which appears in the error
  // text as "AA 7".
  for (int i = 0; i < 6; ++i) Add(h, Abschnitt());
  tAblaufabschnitt* a = Add(h, Abschnitt(QStringLiteral("S1")));
  ASSERT_EQ(a->GetNummer(), 7);
  // One value for each factor of the text (1 and 3).
  EXPECT_EQ(a->GetEFGWertAnzahl(), 2);
  EXPECT_EQ(a->GetCode(), a->GetStandardtext()->GetCode());
  EXPECT_EQ(a->GetText(), QStringLiteral("Text S1"));
  EXPECT_FALSE(a->IsZeitberechnungOK());
  EXPECT_EQ(a->GetFehlerAnzahl(), 1);
  EXPECT_EQ(a->GetStatus(), calc::kStatusFehler);
  EXPECT_EQ(a->GetEFGStatus(0), 1);
  QString text;
  a->GetFehlerText(1, text);
  // The error text is "AA", the section number, two spaces and a tab, then the text of the list
  // item.
  EXPECT_EQ(text, QStringLiteral("AA 7  \t") + a->GetFehlerListe()->GetItem(1)->GetText());
  EXPECT_TRUE(text.contains(QStringLiteral("Keine Formel vorhanden")));
  // Kept to show that the hand entry below triggers a new calculation.
  const int nr = a->GetBerechnungsNr();

  // The hand entry clears the error but leaves one note, so the status drops to notes and the
  // value state at 0 goes from 1 to 2.
  a->SetEinzelzeit(12);
  EXPECT_TRUE(a->IsZeitberechnungOK());
  EXPECT_EQ(a->GetFehlerAnzahl(), 0);
  EXPECT_EQ(a->GetHinweisAnzahl(), 1);
  EXPECT_EQ(a->GetStatus(), calc::kStatusHinweise);
  EXPECT_EQ(a->GetEFGStatus(0), 2);
  EXPECT_NE(a->GetBerechnungsNr(), nr);
  // Text and time kind come from the standard text and cannot be set.
  a->SetText(QStringLiteral("anders"));
  EXPECT_EQ(a->GetText(), QStringLiteral("Text S1"));
  a->SetZeitart(9);
  // The time kind stays 4, the ZAMensch that AddText gives the text by default.
  EXPECT_EQ(a->GetZeitart(), 4);
}

TEST_F(Abschnitte, TheFormulaGivesTheSingleTimeAndColoursTheValues) {
  AddText(QStringLiteral("S1"), {1, 3});
  // Basis 100, factor 1 bounded to 1..5, factor 3 bounded to 0..10.
  prov->formelFuer[QStringLiteral("S1")] = {100, {{1, 1, 5}, {3, 0, 10}}};
  auto a = Abschnitt(QStringLiteral("S1"));
  ASSERT_NE(a->GetZeitformel(), nullptr);
  // With a formula the section holds no text index entry of its own, yet still reaches its
  // standard text.
  EXPECT_EQ(a->GetSTDTextIdx(), nullptr);
  EXPECT_EQ(a->GetStandardtext()->Code, QStringLiteral("S1"));
  a->GetEFGWert(1)->Set<long double>(2);
  a->GetEFGWert(2)->Set<long double>(20);  // outside 0..10: a note
  a->Invalidate(false);
  // The summing formula gives 100 + 2 + 20 = 122.
  EXPECT_EQ(static_cast<double>(a->GetEinzelzeit()), 122.0);
  // Factor 3, which lies out of range, gets state 2 and factor 1 gets 0.
  EXPECT_EQ(a->GetEFGStatus(3), 2);
  EXPECT_EQ(a->GetEFGStatus(1), 0);
  // A hand entry does not touch a computed time.
  tFieldPath ez(calc::kAblaufabschnittClassID);
  ez.AddField(MakeFieldID(calc::kAblaufabschnittClassID, 4), false, false, -1);
  tDataValue v(dtZeit8);
  v.Set(5.0);
  // With a formula the write is refused (false) and EZ keeps 122. Reading it back gives 122 with
  // display flag 0.
  EXPECT_FALSE(a->TransferFieldData(&ez, &v, true, 0));
  EXPECT_EQ(a->EZ, 122.0);
  a->TransferFieldData(&ez, &v, false, 0);
  EXPECT_EQ(v.Get<double>(), 122.0);
  EXPECT_EQ(v.DisplayFlag, 0);

  // Reading a value through the form shows its message state.
  auto lese = [&](int16_t nr) {
    tFieldPath p(calc::kAblaufabschnittClassID);
    p.AddField(MakeFieldID(calc::kAblaufabschnittClassID, 2), true, false, nr);
    p.AddField(MakeFieldID(kEFGWertClassID, 2), false, false, -1);
    tEFGWertListeDataValue lv;
    lv.GetSubValue(dtExtended);
    a->TransferFieldData(&p, &lv, false, 0);
    return std::move(lv.ElementValue);
  };
  std::unique_ptr<tDataValue> hinweis = lese(3);
  ASSERT_TRUE(hinweis && hinweis->Attributes);
  EXPECT_EQ(hinweis->Attributes->Color, 0x808000u);
  EXPECT_EQ(hinweis->Attributes->FontColor, 0xFFFFFFu);
  EXPECT_EQ(hinweis->GetAsExtended(), 20.0L);
  // A value inside its bounds carries no attributes, or attributes with no flags.
  std::unique_ptr<tDataValue> ok = lese(1);
  EXPECT_TRUE(!ok->Attributes || ok->Attributes->Flags == 0);
  // An undefined required value is an error.
  a->GetEFGWert(1)->Set<long double>(GetUndefinedValue());
  a->Invalidate(false);
  std::unique_ptr<tDataValue> fehler = lese(1);
  ASSERT_TRUE(fehler->Attributes);
  EXPECT_EQ(fehler->Attributes->Color, 255u);
  EXPECT_EQ(fehler->Attributes->FontColor, 0xFFFFFFu);
  EXPECT_FALSE(a->IsZeitberechnungOK());
}

TEST_F(Abschnitte, CodesOfSectionsWithoutStandardText) {
  AddText(QStringLiteral("S2"), {2});
  auto a = Abschnitt();
  // Without a standard text the code is empty and the EMV code is 'H'.
  EXPECT_EQ(a->GetCode(), QString());
  EXPECT_EQ(a->GetEMVCode(), 'H');
  a->SetText(QStringLiteral("Eigener Text"));
  EXPECT_EQ(a->GetText(), QStringLiteral("Eigener Text"));
  // An unknown code finds no standard text, leaves the code empty and adds no values.
  a->SetCode(QStringLiteral("XX99"));
  EXPECT_EQ(a->GetStandardtext(), nullptr);
  EXPECT_EQ(a->GetCode(), QString());
  EXPECT_EQ(a->GetEFGWertAnzahl(), 0);

  // Cleared so that the check below shows SetCode alone marks the section modified.
  a->ClearModified();
  // The spaces around the code are trimmed, so S2 is found and its one factor (number 2) gets a
  // value.
  a->SetCode(QStringLiteral("  S2 "));
  ASSERT_NE(a->GetStandardtext(), nullptr);
  EXPECT_EQ(a->GetStandardtext()->GetEMVCode(), 255);
  EXPECT_EQ(a->GetEFGWertAnzahl(), 1);
  EXPECT_EQ(a->GetEFGWert(1)->EFGNummer, 2);
  EXPECT_TRUE(a->IsModified());
}

TEST_F(Abschnitte, StoredFormAndTheOlderLayout) {
  // Time kind 5 maps to basic-time class 4.
  prov->klassen = {{5, 4}};
  auto a = Abschnitt();
  a->SetZeitart(5);
  a->SetEinzelzeit(7.5);
  a->SetEZFaktor(80);
  // Computes the cached Tg, 7.5 × 80/100 = 6.0, which the stored form holds after EZ.
  a->GetTg();
  tTVMemoryStream base;
  // The stored form begins with the base-class part.
  a->tKalkObject::Store(base);
  tTVMemoryStream werte;
  werte.Put(a->GetEFGWerte());
  // The time-kind block: two bytes, the time kind 5, and eight zero bytes.
  const QByteArray aadata = QByteArray::fromHex("b975") + QByteArray::fromHex("05") + QByteArray(8, '\0');
  // Layout after the base part: four zero bytes, the time-kind block, the value list as the stream
  // writes it, EZ 7.5, cached Tg 6.0, a zero double, factor 80 and two final bytes.
  const QByteArray tail = QByteArray(4, '\0') + aadata + werte.Data() + Double(7.5) + Double(6.0) + Double(0.0) +
                          Double(80.0) + QByteArray::fromHex("0001");
  const QByteArray all = Bytes(*a);
  EXPECT_EQ(all, QByteArray::fromHex("9e75") + base.Data() + tail);

  std::unique_ptr<tAblaufabschnitt> b = Laden(all);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetZeitart(), 5);
  EXPECT_EQ(b->EZ, 7.5);
  EXPECT_EQ(b->EZFaktor, 80.0);
  // The loaded section computes Tg 6.0 again from EZ and factor.
  EXPECT_DOUBLE_EQ(static_cast<double>(b->GetTg()), 6.0);

  // Without the time-kind data the section has time kind 1.
  QByteArray old = all;
  old.remove(old.indexOf(aadata), aadata.size());
  std::unique_ptr<tAblaufabschnitt> c = Laden(old);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetZeitart(), 1);
  EXPECT_EQ(c->EZ, 7.5);
}

TEST_F(Abschnitte, LoadingLinksTheValuesAndRecomputesAnOpenState) {
  AddText(QStringLiteral("S1"), {1, 3});
  auto a = Abschnitt(QStringLiteral("S1"));
  a->GetEFGWert(2)->Set<long double>(4);
  // The stored status is set to error to show that loading does not just keep it. After loading,
  // the section has been recomputed and reports the missing-formula error.
  a->Status = calc::kStatusFehler;
  std::unique_ptr<tAblaufabschnitt> b = Laden(Bytes(*a));
  ASSERT_TRUE(b);
  ASSERT_EQ(b->GetEFGWertAnzahl(), 2);
  // After loading, each value is linked to the text's factor and back to its own section.
  EXPECT_EQ(b->GetEFGWert(2)->GetEFG(), b->GetStandardtext()->GetEFG(3));
  EXPECT_EQ(b->GetEFGWert(2)->Abschnitt, b.get());
  EXPECT_EQ(b->GetEFGWert(2)->GetAsExtended(), 4.0L);
  EXPECT_FALSE(b->MussNeuberechnen());
  EXPECT_EQ(b->GetFehlerAnzahl(), 1);

  // A copy holds copies of entry and values, bound to itself.
  auto c = Abschnitt();
  // Assign gives c its own copy of the index entry and values bound to c, not to b.
  c->Assign(b.get());
  EXPECT_NE(c->GetSTDTextIdx(), b->GetSTDTextIdx());
  EXPECT_EQ(c->GetEFGWert(1)->Abschnitt, c.get());
  EXPECT_EQ(c->GetCode(), b->GetCode());
}

TEST_F(Abschnitte, UpdateStammdatenTakesANewFormulaAndAlignsTheValues) {
  AddText(QStringLiteral("S1"), {1, 3});
  auto a = Abschnitt(QStringLiteral("S1"));
  // Value 2 together with a hand entry of 9, before any formula exists.
  a->GetEFGWert(1)->Set<long double>(2);
  a->SetEinzelzeit(9);
  EXPECT_TRUE(a->IsReferenzAktuell());
  // A formula appearing for S1 makes the section's reference stale until UpdateStammdaten.
  prov->formelFuer[QStringLiteral("S1")] = {1, {}};
  EXPECT_FALSE(a->IsReferenzAktuell());
  // Cleared so that the check below shows UpdateStammdaten marks the section modified.
  a->ClearModified();
  a->UpdateStammdaten();
  ASSERT_NE(a->GetZeitformel(), nullptr);
  EXPECT_EQ(a->GetSTDTextIdx(), nullptr);
  EXPECT_EQ(static_cast<double>(a->GetEinzelzeit()), 3.0);  // 1 + the value 2
  EXPECT_EQ(a->GetEFGWert(1)->Zeitformel, a->GetZeitformel());
  EXPECT_TRUE(a->IsModified());
  EXPECT_TRUE(a->IsReferenzAktuell());
}

TEST_F(Abschnitte, AVersion60RecordWithStandardText) {
  AddText(QStringLiteral("AB1201"), {1, 3});
  Satz60 s;
  // The creator name at 52, then the catalogue, group and number parts at 117, 120 and 124 that
  // make the code AB1201.
  s.Str(52, "MEIER").Str(117, "AB").Str(120, "12").Str(124, "01");
  // Factor n has its value at 170 + 20n and its group word at 176 + 20n. Here factor 1 gets 2.5 in
  // group 4 and factor 3 gets 7.25 in group 0.
  s.Real(170 + 20, 2.5).Word(176 + 20, 4).Real(170 + 60, 7.25).Word(176 + 60, 0);
  // Quantity 3 at 303, factor 50 at 309, EZ 40 at 329 and an alternative time of 44 at 335.
  s.Real(303, 3).Real(309, 50).Real(329, 40).Real(335, 44);
  std::unique_ptr<tAblaufabschnitt> a = tAblaufabschnitt::CreateFromSatz60(s.R);
  ASSERT_NE(a->GetStandardtext(), nullptr);
  EXPECT_EQ(a->GetStandardtext()->Code, QStringLiteral("AB1201"));
  EXPECT_EQ(a->Stueckzahl, 3.0);
  EXPECT_EQ(a->EZFaktor, 50.0);
  EXPECT_EQ(a->EZ, 40.0);  // the alternative time is not flagged
  EXPECT_EQ(a->GetEFGWert(1)->GetAsExtended(), 2.5L);
  EXPECT_EQ(a->GetEFGWert(1)->Gruppe, 4);
  EXPECT_EQ(a->GetEFGWert(2)->GetAsExtended(), 7.25L);
  EXPECT_EQ(a->GetEFGWert(2)->Gruppe, 0);
  EXPECT_EQ(a->GetStatus(), calc::kStatusOK);
  EXPECT_FALSE(a->MussNeuberechnen());
  // The creator stamp is length-prefixed: byte 0 holds the length and the characters follow.
  EXPECT_EQ(QString::fromLatin1(reinterpret_cast<const char*>(a->CreatorStamp() + 1), a->CreatorStamp()[0]),
            QStringLiteral("MEIER"));

  // Setting byte 341 makes the alternative time the single time, but only while that time is
  // non-zero.
  s.Byte(341, 1);
  EXPECT_EQ(tAblaufabschnitt::CreateFromSatz60(s.R)->EZ, 44.0);
  s.Real(335, 0);
  EXPECT_EQ(tAblaufabschnitt::CreateFromSatz60(s.R)->EZ, 40.0);
}

TEST_F(Abschnitte, AVersion60RecordOfACatalogueWithoutTheText) {
  Satz60 s;
  // No standard text AB7702 exists, but the record still yields a standard text that carries its
  // own text and the factor named at 159 + 40.
  s.Str(117, "CD").Str(120, "77").Str(124, "02").Str(127, "Nicht im Katalog");
  s.Str(159 + 20 * 2, "F2").Real(170 + 40, 6).Real(329, 11);
  std::unique_ptr<tAblaufabschnitt> a = tAblaufabschnitt::CreateFromSatz60(s.R);
  ASSERT_NE(a->GetStandardtext(), nullptr);
  EXPECT_EQ(a->GetText(), QStringLiteral("Nicht im Katalog"));
  ASSERT_EQ(a->GetEFGWertAnzahl(), 1);
  EXPECT_EQ(a->GetEFGWert(1)->EFGNummer, 2);
  EXPECT_EQ(a->GetEFGWert(1)->GetAsExtended(), 6.0L);
  EXPECT_EQ(a->EZ, 11.0);
}

TEST_F(Abschnitte, AVersion60RecordWithoutStandardText) {
  // Both catalogue markers stand for a section without a standard text.
  for (const QByteArray& katalog : {QByteArrayLiteral("**"), QByteArrayLiteral("\xFA\xFA")}) {
    Satz60 s;
    // A length byte larger than the field is cut to the field.
    s.Str(117, katalog).Str(120, "001").Byte(127, 200);
    // 51 letters from 128 up to 178 fill the whole text field, which is where the length of 200
    // gets cut.
    for (int i = 0; i < 51; ++i) s.Byte(128 + i, static_cast<uint8_t>('a' + i % 26));
    s.Real(329, 8);
    std::unique_ptr<tAblaufabschnitt> a = tAblaufabschnitt::CreateFromSatz60(s.R);
    EXPECT_EQ(a->GetStandardtext(), nullptr);
    EXPECT_EQ(a->GetZeitart(), 4);  // code "001" in the test time kinds
    EXPECT_EQ(a->GetText().size(), 51);
    EXPECT_EQ(a->GetCode(), QString());
    EXPECT_EQ(a->EZ, 8.0);
  }
}

TEST_F(Abschnitte, AVersion60RecordOutsideItsRangesFails) {
  // AB1201 here has factor 7, and the record read fails with a range error.
  AddText(QStringLiteral("AB1201"), {1, 7});
  Satz60 s;
  s.Str(117, "AB").Str(120, "12").Str(124, "01");
  EXPECT_THROW(tAblaufabschnitt::CreateFromSatz60(s.R), ERangeError);
  Satz60 t;
  // A stamp word of 300 in place of the 17 the builder sets is outside its range.
  t.Str(117, "**").Word(77, 300);
  EXPECT_THROW(tAblaufabschnitt::CreateFromSatz60(t.R), ERangeError);
}

TEST_F(Abschnitte, ClassInfoOfTheSection) {
  auto a = Abschnitt();
  std::unique_ptr<tClassInfo> ci = a->CreateClassInfo();
  ASSERT_TRUE(ci);
  EXPECT_EQ(ci->Added, 1);
  tBasicClassField* f = ci->FindFieldByName(QStringLiteral("Zeitart"));
  ASSERT_NE(f, nullptr);
  // "Zeitart" is field 7 of the section class.
  EXPECT_EQ(f->GetFieldID(), MakeFieldID(calc::kAblaufabschnittClassID, 7));
  tFieldPath p(calc::kAblaufabschnittClassID);
  p.AddField(MakeFieldID(calc::kAblaufabschnittClassID, 7), false, false, -1);
  tDataValue z(dtZeitart);
  z.Set(uint8_t{9});
  // Without a standard text the time kind can be written. The section takes 9, is marked modified,
  // and reads back with display flag 2.
  EXPECT_TRUE(a->TransferFieldData(&p, &z, true, 0));
  EXPECT_EQ(a->GetZeitart(), 9);
  EXPECT_TRUE(a->IsModified());
  a->TransferFieldData(&p, &z, false, 0);
  EXPECT_EQ(z.DisplayFlag, 2);
}

// ---- groups over real sections ----------------------------------------------------------

class Gruppen : public Fixture {
 protected:
  // S1 has factors 1 and 3, and S2 has factor 1 only.
  void SetUp() override {
    Fixture::SetUp();
    AddText(QStringLiteral("S1"), {1, 3});
    AddText(QStringLiteral("S2"), {1});
  }
  calc::tVorgang h;
};

TEST_F(Gruppen, AChangedMemberChangesTheOthers) {
  for (int i = 0; i < 3; ++i) {
    tAblaufabschnitt* a = Add(h, Abschnitt(QStringLiteral("S1")));
    // Value 1 of each of the three sections joins group 5.
    a->GetEFGWert(1)->Gruppe = 5;
    a->RegisterEFGGruppen();
  }
  ASSERT_EQ(h.GetEigeneEFGGruppen()->Count(), 1);
  EXPECT_EQ(h.GetEigeneEFGGruppen()->GetGruppe(0)->Count(), 3);
  tDataValue neu(dtExtended);
  neu.Set(6.5L);
  // Setting section 2's value passes it to the other members (1 and 3), marks them in
  // GeaenderteKinder and sets the group's own value. Section 1 then needs a recalculation.
  At(h, 2)->GetEFGWert(1)->SetWert(neu, true);
  EXPECT_EQ(Geaendert(h), (QSet<int>{1, 3}));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(At(h, i)->GetEFGWert(1)->GetAsExtended(), 6.5L);
  EXPECT_EQ(h.GetEigeneEFGGruppen()->GetGruppe(0)->Wert->GetAsExtended(), 6.5L);
  EXPECT_TRUE(At(h, 1)->MussNeuberechnen());
}

TEST_F(Gruppen, DeletingTheOnlyMemberRemovesTheGroup) {
  for (int i = 1; i <= 4; ++i) {
    tAblaufabschnitt* a = Add(h, Abschnitt(QStringLiteral("S1")));
    // Section 2 is alone in group 1, and sections 1, 3 and 4 share group 2.
    a->GetEFGWert(1)->Gruppe = static_cast<int16_t>(i == 2 ? 1 : 2);
    a->RegisterEFGGruppen();
  }
  ASSERT_EQ(h.GetEigeneEFGGruppen()->Count(), 2);
  // Deleting section 2 removes group 1. The remaining members, numbered 1, 3 and 4 before, are
  // renumbered 1, 2 and 3.
  h.DeleteChild(2);
  ASSERT_EQ(h.GetChildCount(), 3);
  ASSERT_EQ(h.GetEigeneEFGGruppen()->Count(), 1);
  tEFGGruppe* g = h.GetEigeneEFGGruppen()->GetGruppe(0);
  EXPECT_EQ(g->Gruppennummer, 2);
  ASSERT_EQ(g->Count(), 3);
  EXPECT_EQ(g->GetEintrag(0)->Abschnitt, 1);
  EXPECT_EQ(g->GetEintrag(1)->Abschnitt, 2);
  EXPECT_EQ(g->GetEintrag(2)->Abschnitt, 3);
}

TEST_F(Gruppen, TheRangeIsTheOverlapOfTheMembersFormulas) {
  // Factor 1 is bounded to 1..10 in S1 and to 2..8 in S2, so the group range is 2..8.
  prov->formelFuer[QStringLiteral("S1")] = {0, {{1, 1, 10}}};
  prov->formelFuer[QStringLiteral("S2")] = {0, {{1, 2, 8}}};
  for (const char* code : {"S1", "S2"}) {
    tAblaufabschnitt* a = Add(h, Abschnitt(QString::fromLatin1(code)));
    ASSERT_NE(a->GetZeitformel(), nullptr);
    a->GetEFGWert(1)->Gruppe = 3;
    a->RegisterEFGGruppen();
  }
  tEFGGruppe* g = h.GetEigeneEFGGruppen()->FindGruppeNr(3);
  ASSERT_NE(g, nullptr);
  // Forces the range to be worked out again from the members' formulas.
  g->MinMaxUngueltig = true;
  EXPECT_EQ(g->GetMinimum()->GetAsExtended(), 2.0L);
  EXPECT_EQ(g->GetMaximum()->GetAsExtended(), 8.0L);
  // A member that is not a section is refused.
  g->AddEintrag(9, 1);
  try {
    g->UpdateMinMax(&h);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Ablaufabschnittsinstanz."));
  }
}

TEST_F(Gruppen, ASectionInsertedJoinsItsGroups) {
  tAblaufabschnitt* a = Add(h, Abschnitt(QStringLiteral("S1")));
  a->GetEFGWert(2)->Gruppe = 4;
  // The entry is made for section 1 and factor 3, the factor behind value 2.
  h.GetEigeneEFGGruppen()->RegisterAbschnitt(1, a);
  tEFGGruppe* g = h.GetEigeneEFGGruppen()->FindGruppeNr(4);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->HasEintrag(1, 3));
  // A section without standard text, or none at all, is skipped without complaint.
  tAblaufabschnitt* b = Add(h, Abschnitt());
  h.GetEigeneEFGGruppen()->RegisterAbschnitt(2, b);
  h.GetEigeneEFGGruppen()->RegisterAbschnitt(3, nullptr);
  EXPECT_EQ(h.GetEigeneEFGGruppen()->Count(), 1);
}

TEST_F(Abschnitte, DamagedVersion60RecordsGiveASectionOrARangeError) {
  AddText(QStringLiteral("AB1201"), {1, 3});
  // A fixed seed makes every run read the same records.
  QRandomGenerator rnd(4711);
  for (int i = 0; i < 300; ++i) {
    Satz60 s;
    for (int k = 0; k < s.R.size(); ++k)
      if (k < 73 || k > 99 || rnd.bounded(4) == 0) s.R[k] = static_cast<char>(rnd.bounded(256));
    // Every third record names an existing standard text, so that the path through the text's
    // factors is exercised as well.
    if (i % 3 == 0) s.Str(117, "AB").Str(120, "12").Str(124, "01");
    // Cut records read as zero-filled.
    const QByteArray r = s.R.left(rnd.bounded(calc::kAbschnitt60Size + 1));
    try {
      std::unique_ptr<tAblaufabschnitt> a = tAblaufabschnitt::CreateFromSatz60(r);
      ASSERT_TRUE(a);
      // A record that gives a section must compute a time and keep its text within 255 characters.
      // Any exception other than ERangeError fails the test.
      a->GetTg();
      EXPECT_LE(a->GetText().size(), 255);
    } catch (const ERangeError&) {
    }
  }
}

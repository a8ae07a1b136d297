// Calculation errors, the time-formula base with its value check, and the influence-factor
// values of a calculation section.
#include <gtest/gtest.h>

#include "base/fields/fieldpath.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/kalk/berechnungsfehler.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/zeitformel.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stdtextsupport.h"

using namespace kalktest;
using namespace stdtexttest;

namespace {

// Fixture for the formula tests. `SetUp` registers the standard text with the provider before it
// builds `formel`, and `Werte` creates its values through that formula's text.
class Zeitformel : public Fixture {
 protected:
  // A standard text "S1" with extended factors 1 and 3 and a text factor 5 (values "A", "B")
  // known to the provider, and a formula over it: 1 in [1..5], 3 in [0..10].
  void SetUp() override {
    Fixture::SetUp();
    auto text = MakeStreamable<tSTDText>(uint8_t{1});
    text->SetCode(QStringLiteral("S1"));
    text->SetEFG(1, MakeEFG("E1"));
    text->SetEFG(3, MakeEFG("E3"));
    auto e5 = MakeEFG("E5", dtPChar);
    for (const char* v : {"A", "B"}) {
      auto d = MakeStreamable<tDataValue>(dtPChar);
      d->Set(QString::fromLatin1(v));
      // The value is released into a `tStreamable` pointer because the list takes ownership of the
      // base type.
      e5->DiskreteWerte->Insert(std::unique_ptr<tStreamable>(MakeStreamable<tDiskretWert>(std::move(d), 1).release()));
    }
    text->SetEFG(5, std::move(e5));
    // The text must be known to the provider before the formula is built, because the formula
    // finds "S1" through the provider; an unknown code leaves it without a text.
    provider->AddText(std::move(text));
    formel = MakeStreamable<tZeitformel>(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S1")));
    // `SetGrenzen` takes the factor number, while `GetUntergrenze` and `GetObergrenze` take the
    // position in the formula: factor 3 is read back as position 2.
    formel->SetGrenzen(1, 1.0, 5.0);
    formel->SetGrenzen(3, 0.0, 10.0);
  }
  void TearDown() override {
    // The formula is released before the base fixture tears down.
    formel.reset();
    Fixture::TearDown();
  }

  // A value list with the extended values (undefined for NaN).
  std::unique_ptr<tEFGWertListe> Werte(std::initializer_list<std::pair<int16_t, long double>> values) {
    auto list = MakeStreamable<tEFGWertListe>();
    for (auto [nr, x] : values) {
      // The text creates a value of the factor's own type.
      std::unique_ptr<tEFGWert> w = formel->GetStdText()->CreateEFGWert(nr);
      if (!IsUndefinedValue(x)) w->Set(x);
      list->Insert(std::unique_ptr<tStreamable>(w.release()));
    }
    return list;
  }

  std::unique_ptr<tZeitformel> formel;
  // The tests set its edition flags `variant2` and `variant3`, which `Calculate` reads.
  masterdatasupport::TestApp app;
};

QStringList Texts(const tBerechnungsFehlerListe& l) {
  QStringList out;
  // The list is read from index 1 to `GetCount`.
  for (int i = 1; i <= l.GetCount(); ++i) out << l.GetItem(i)->GetText();
  return out;
}

}  // namespace

TEST_F(Zeitformel, ErrorTextsHaveTheirFixedLayout) {
  // Code, factor number and a hint flag. The flag picks "[Hinweis]" or "[Fehler]", and factor 0
  // leaves the "EFG-Nr" part empty.
  tBerechnungsfehler missing(100, 3, false);
  EXPECT_EQ(missing.GetText(), QStringLiteral("[Fehler]\tZeitformel:\tEFG-Nr 3: \tKein Wert für Einflußgröße"));
  tBerechnungsfehler general(102, 0, true);
  EXPECT_EQ(general.GetText(), QStringLiteral("[Hinweis]\tZeitformel:\t\tKeine Formel vorhanden"));
  const std::pair<int, const char*> messages[] = {
      {39, "Division durch Null"},
      {41, "Wurzel aus einer negativen Zahl"},
      {42, "Logarithmus aus einer negativen Zahl oder Null"},
      {101, "Wert außerhalb des gültigen Bereichs"},
      {103, "Es liegt eine Extrapolation vor"},
      {7, "Unbekannter Fehler"},
  };
  // Code 7 is not among the known codes and gives "Unbekannter Fehler".
  for (auto [code, text] : messages)
    EXPECT_EQ(tBerechnungsfehler(static_cast<uint16_t>(code), 1, false).GetMessage(), QString::fromUtf8(text));
  tDataValue min(dtExtended), max(dtExtended);
  min.Set(1.0L);
  max.Set(12.5L);
  // Bounds are written with two decimals; the range message has two spaces before the bracket, the
  // extrapolation message one.
  EXPECT_EQ(tBereichsFehler(2, &min, &max).GetMessage(),
            QStringLiteral("Wert außerhalb des gültigen Bereichs  [1.00..12.50]"));
  EXPECT_EQ(tExtrapolationsFehler(2, &min, &max).GetMessage(),
            QStringLiteral("Es liegt eine Extrapolation vor [1.00..12.50]"));
  // A missing bound or one of another type is written as the undefined value.
  tDataValue word(dtWord);
  word.Set(uint16_t{3});
  const QString undef = BerechnungsfehlerGrenzeText(nullptr);
  EXPECT_FALSE(undef.isEmpty());
  EXPECT_EQ(BerechnungsfehlerGrenzeText(&word), undef);
  EXPECT_EQ(tBereichsFehler(2, nullptr, &max).GetMessage(),
            QStringLiteral("Wert außerhalb des gültigen Bereichs  [") + undef + QStringLiteral("..12.50]"));
  // The error keeps copies of the bounds.
  auto copy = std::make_unique<tBereichsFehler>(2, &min, &max);
  min.Set(0.0L);
  EXPECT_EQ(copy->Min->GetAsExtended(), 1.0L);
}

TEST_F(Zeitformel, TheErrorListCountsErrorsAndHints) {
  // A new list starts with calculation number 1.
  tBerechnungsFehlerListe l;
  EXPECT_EQ(l.GetCalcNr(), 1);
  // A null entry is not added, so three entries are counted.
  l.Add(nullptr);
  l.Add(std::make_unique<tBerechnungsfehler>(101, 4, true));
  l.Add(std::make_unique<tBerechnungsfehler>(100, 2, false));
  l.Add(std::make_unique<tBerechnungsfehler>(101, 2, true));
  EXPECT_EQ(l.GetCount(), 3);
  // Only the entry without the hint flag counts as an error.
  EXPECT_EQ(l.GetErrorCount(), 1);
  EXPECT_EQ(l.FindEFG(4), 2);
  EXPECT_EQ(l.FindEFG(2), 2);  // the later one of number 2 comes first
  EXPECT_EQ(l.FindEFG(9), 0);
  EXPECT_EQ(l.GetItem(3)->EfgNr, 4);
  // Items are numbered from 1; 0 and anything past the count give nullptr.
  EXPECT_EQ(l.GetItem(0), nullptr);
  EXPECT_EQ(l.GetItem(4), nullptr);
  // `Clear` empties the list and advances the calculation number.
  l.Clear();
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(l.GetErrorCount(), 0);
  EXPECT_EQ(l.GetCalcNr(), 2);
  // At 32767, clearing wraps the calculation number back to 1.
  l.CalcNr = 32767;
  l.Clear();
  EXPECT_EQ(l.GetCalcNr(), 1);
}

TEST_F(Zeitformel, TheBaseChecksTheValuesAgainstTheRanges) {
  EXPECT_EQ(formel->GetCode(), formel->GetStdText()->GetCode());
  // The text has factors 1, 3 and 5, so there are three positions, and position 3 maps to factor
  // 5.
  ASSERT_EQ(formel->GetEFGCount(), 3);
  EXPECT_EQ(formel->GetEFGNummer(3), 5);
  // A position past the count maps to factor 0.
  EXPECT_EQ(formel->GetEFGNummer(4), 0);
  EXPECT_EQ(formel->GetEFG(2)->GetCode(), QStringLiteral("E3"));
  EXPECT_TRUE(IsUndefinedValue(formel->GetUntergrenze(3)));
  EXPECT_EQ(formel->GetObergrenze(2), 10.0L);

  tBerechnungsFehlerListe errors;
  auto ok = Werte({{1, 3.0L}, {3, 10.0L}});
  // With every value inside its range, the base calculation returns 0 and records nothing.
  EXPECT_EQ(formel->Calculate(ok.get(), &errors), 0.0L);
  EXPECT_EQ(errors.GetCount(), 0);

  // Below its minimum: a hint, and the check goes on to the missing value.
  auto low = Werte({{1, 0.5L}, {3, GetUndefinedValue()}});
  formel->Calculate(low.get(), &errors);
  EXPECT_EQ(Texts(errors),
            (QStringList{QStringLiteral("[Hinweis]\tZeitformel:\tEFG-Nr 1: \tWert außerhalb des gültigen Bereichs  "
                                        "[1.00..5.00]"),
                         QStringLiteral("[Fehler]\tZeitformel:\tEFG-Nr 3: \tKein Wert für Einflußgröße")}));
  // Only the missing value is an error; the range message is a hint.
  EXPECT_EQ(errors.GetErrorCount(), 1);

  // Edition variants 2 and 3: an extrapolation error, and later values are not examined.
  for (int variant : {2, 3}) {
    app.variant2 = variant == 2;
    app.variant3 = variant == 3;
    // Each pass starts from a cleared list, so it holds only that edition's result.
    errors.Clear();
    // In these editions the value below its range is an error of code 103, and checking stops
    // there, so the missing factor 3 is not reported.
    formel->Calculate(low.get(), &errors);
    EXPECT_EQ(Texts(errors), QStringList{QStringLiteral("[Fehler]\tZeitformel:\tEFG-Nr 1: \tEs liegt eine "
                                                        "Extrapolation vor [1.00..5.00]")});
  }
  // Above the maximum of factor 3 in variant 2: the first value is fine, the second stops.
  errors.Clear();
  auto high = Werte({{1, 2.0L}, {3, 11.0L}});
  formel->Calculate(high.get(), &errors);
  // Factor 1 at 2.0 lies within [1..5], and factor 3 at 11.0 lies above 10, which gives the one
  // error.
  EXPECT_EQ(errors.GetErrorCount(), 1);
  EXPECT_EQ(errors.GetItem(1)->Code, 103);
}

TEST_F(Zeitformel, AFormulaWithoutItsTextAcceptsEverything) {
  // "S9" is not known to the provider, so the formula has no text.
  tZeitformel lost(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S9")));
  EXPECT_EQ(lost.GetCode(), QString());
  EXPECT_EQ(lost.GetStdText(), nullptr);
  EXPECT_EQ(lost.GetEFG(1), nullptr);
  EXPECT_EQ(lost.GetEFGWert(1), nullptr);
  EXPECT_EQ(lost.GetEFGCount(), 0);
  QString any = QStringLiteral("Z");
  // Without a text, any value counts as valid.
  EXPECT_TRUE(lost.IsEFGWertGueltig(1, &any));
  lost.SetCode(QStringLiteral("X"));
  // The code comes from the text, so setting it has no effect here.
  EXPECT_EQ(lost.GetCode(), QString());
  EXPECT_FALSE(lost.IsVeraltet());
}

TEST_F(Zeitformel, TheRangesAreBuiltFromTheTextAndCleared) {
  tZeitformel f(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S1")));
  // A new formula gets one range entry for each factor of its text, with both bounds undefined.
  ASSERT_EQ(f.EFGInfos->Count(), 3);
  EXPECT_TRUE(IsUndefinedValue(f.GetUntergrenze(1)));
  EXPECT_TRUE(IsUndefinedValue(f.GetObergrenze(3)));
  f.ClearModified();
  f.ClearEFGInfos();
  EXPECT_EQ(f.EFGInfos->Count(), 0);
  // Clearing a filled range list marks the formula modified; clearing it again when it is empty
  // does not.
  EXPECT_TRUE(f.IsModified());
  f.ClearModified();
  f.ClearEFGInfos();
  EXPECT_FALSE(f.IsModified());
}

TEST_F(Zeitformel, FormulasCompareTheirBounds) {
  tZeitformel a(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S1")));
  tZeitformel b(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S1")));
  // Two formulas built on the same text compare equal until their bounds differ.
  EXPECT_TRUE(a.IsEqual(&b));
  a.SetGrenzen(3, 1.0, 2.0);
  EXPECT_FALSE(a.IsEqual(&b));
  b.SetGrenzen(3, 1.0, 2.0);
  EXPECT_TRUE(a.IsEqual(&b));
  // The release state is compared as well.
  b.FreigabeInfo->Freigabe = 1;
  EXPECT_FALSE(a.IsEqual(&b));
}

TEST_F(Zeitformel, StoresByteForByteAndReadsTheOlderLayout) {
  formel->ClearModified();
  const QByteArray infos = Image(*formel->EFGInfos);
  // Class id, master data part, release info, text index (class id, a byte, the code "S1" and a
  // 32-bit value) and then the ranges.
  const QByteArray expected = B()
                                  .u16(kZeitformelClassID)
                                  .raw(StammdatenPart(*formel))
                                  .raw(Image(*formel->FreigabeInfo))
                                  .u16(kSTDTextIdxClassID).u8(0).str("S1").u32(0)
                                  .raw(infos)
                                  .b;
  // The text's code as the entry keeps it, once loaded: "S1" resolved and keyed again.
  EXPECT_EQ(Image(*formel).toHex(' '), B()
                                           .u16(kZeitformelClassID)
                                           .raw(StammdatenPart(*formel))
                                           .raw(Image(*formel->FreigabeInfo))
                                           .u16(kSTDTextIdxClassID).u8(0)
                                           .str(formel->GetStdText()->GetCode().toLatin1()).u32(0)
                                           .raw(infos)
                                           .b.toHex(' '));
  // Starts at -1, so a successful load shows as status 0.
  int16_t status = -1;
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* bf = dynamic_cast<tZeitformel*>(back.get());
  ASSERT_NE(bf, nullptr);
  EXPECT_EQ(bf->GetEFGCount(), 3);
  EXPECT_EQ(bf->GetObergrenze(1), 5.0L);
  ASSERT_NE(bf->GetStdText(), nullptr);

  tTVMemoryStream old;
  old.ConvertOem = false;
  // The older layout has its own class id in front of the same base part.
  old.WriteU16(kZeitformelOldClassID);
  formel->tStammKalkObject::Store(old);
  // Skips the 2-byte class id and the master data part of the new image, which leaves the release
  // info, the text index and the ranges.
  const QByteArray tail = expected.mid(2 + StammdatenPart(*formel).size());
  old.Write(tail.constData(), static_cast<int32_t>(tail.size()));
  back = FromImage(old.Data(), &status);
  EXPECT_EQ(status, 0);
  bf = dynamic_cast<tZeitformel*>(back.get());
  ASSERT_NE(bf, nullptr);
  EXPECT_EQ(bf->GetObergrenze(2), 10.0L);
  // A formula loaded from the older layout is stored again with the current class id.
  EXPECT_EQ(Image(*bf).left(2), B().u16(kZeitformelClassID).b);
  // Something other than the ranges at their place is a damaged record.
  QByteArray bad = expected;
  // The range list is replaced by a single range record at its place, and loading reports a
  // nonzero status.
  bad.chop(infos.size());
  bad.append(B().u16(kEFGInfoClassID).u16(1).u16(0).u16(0).u16(0).b);
  FromImage(bad, &status);
  EXPECT_NE(status, 0);
}

TEST_F(Zeitformel, AnEntryLoadsItsFormulaThroughTheProvider) {
  auto stored = MakeStreamable<tZeitformel>(MakeStreamable<tSTDTextIdx>(uint8_t{0}, 0, QStringLiteral("S1")));
  stored->Code = QStringLiteral("F1");
  provider->AddFormel(std::move(stored));
  auto owner = MakeStreamable<tSTDText>(uint8_t{0});
  tZeitFormelIdx e(0, 0, QStringLiteral("F1"));
  // The entry passes its owner on to the formula it loads.
  e.Besitzer = owner.get();
  tZeitformel* f = e.GetZeitformel();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Besitzer, owner.get());
  EXPECT_FALSE(e.IsObjectVeraltet());
  tZeitFormelIdx none(0, 0, QStringLiteral("F2"));
  // A code the provider does not hold gives no formula, and such an entry does not count as
  // outdated.
  EXPECT_EQ(none.GetZeitformel(), nullptr);
  EXPECT_FALSE(none.IsObjectVeraltet());
  // The formula makes an index entry of its own kind.
  std::unique_ptr<tStammdatenIdx> idx = f->CreateIdx(1);
  EXPECT_NE(dynamic_cast<tZeitFormelIdx*>(idx.get()), nullptr);
}

// ---------------------------------------------------------------------- values

TEST_F(Zeitformel, AValueTellsItsSectionOfAChange) {
  // The section counts its change notices and invalidations and keeps the last value and flag it
  // was told.
  TestAbschnitt section;
  tEFG* e1 = formel->GetEFG(1);
  auto w = MakeStreamable<tEFGWert>(e1, int16_t{0}, &section, formel.get(), int16_t{1});
  EXPECT_TRUE(w->IsUndefined());
  EXPECT_TRUE(IsUndefinedValue(w->GetWertAlsZahl()));
  tDataValue v(dtExtended);
  v.Set(2.0L);
  // A real change returns true, notifies the section once with its flag false and invalidates
  // once.
  EXPECT_TRUE(w->SetWert(v, true));
  EXPECT_EQ(section.geaendert, 1);
  EXPECT_EQ(section.lastValue, w.get());
  EXPECT_FALSE(section.lastFlag);
  EXPECT_EQ(section.invalidated, 1);
  // Setting the same value again returns false and sends nothing.
  EXPECT_FALSE(w->SetWert(v, true));
  EXPECT_EQ(section.geaendert, 1);
  EXPECT_EQ(section.invalidated, 1);
  v.Set(3.0L);
  // With false the change is made and invalidates, but no change notice is sent.
  EXPECT_TRUE(w->SetWert(v, false));
  EXPECT_EQ(section.geaendert, 1);
  EXPECT_EQ(section.invalidated, 2);
  EXPECT_EQ(w->GetWertAlsZahl(), 3.0L);

  w->ClearModified();
  // Group 0 is the current group, so nothing changes and the value stays unmodified.
  EXPECT_FALSE(w->SetGruppe(0, true));
  EXPECT_FALSE(w->IsModified());
  // A new group is reported with the flag set and marks the value modified.
  EXPECT_TRUE(w->SetGruppe(2, true));
  EXPECT_TRUE(section.lastFlag);
  EXPECT_EQ(section.geaendert, 2);
  EXPECT_TRUE(w->IsModified());
  // A value of another type is refused.
  tDataValue text(dtPChar);
  text.Set(QStringLiteral("x"));
  EXPECT_THROW(w->SetWert(text, true), EDevException);
}

TEST_F(Zeitformel, ValuesGiveTheirNumberByType) {
  auto i = MakeEFG("I", dtInt32);
  auto b = MakeEFG("B", dtBoolean);
  tEFGWert wi(i.get(), 0, nullptr, nullptr, 1), wb(b.get(), 0, nullptr, nullptr, 2);
  // An unset integer value reads as 0, not as the undefined value.
  EXPECT_EQ(wi.GetWertAlsZahl(), 0);
  wi.Set(int32_t{-4});
  wb.Set(uint8_t{1});
  EXPECT_EQ(wi.GetWertAlsZahl(), -4);
  EXPECT_EQ(wb.GetWertAlsZahl(), 1);
  EXPECT_FALSE(wi.IsUndefined());
  tEFG* e5 = formel->GetStdText()->GetEFG(5);
  tEFGWert wt(e5, 0, nullptr, nullptr, 5);
  EXPECT_EQ(wt.DataType, dtPChar);
  // The text value "B" of the factor with discrete values reads as the number 1.
  wt.Set(QStringLiteral("B"));
  EXPECT_EQ(wt.GetWertAlsZahl(), 1);
  // Without a factor the value defaults to the extended type.
  tEFGWert orphan(nullptr, 0, nullptr, nullptr, 5);
  EXPECT_EQ(orphan.DataType, dtExtended);
}

TEST_F(Zeitformel, ARejectedValueRaisesForTheFactorsOwnRange) {
  // Factor 5 is the third entry of the formula's ranges: its own discrete values decide.
  tEFGWert w(formel->GetStdText()->GetEFG(5), 0, nullptr, formel.get(), 5);
  w.Set(QStringLiteral("B"));
  EXPECT_EQ(w.GetText(), QStringLiteral("B"));
  try {
    w.Set(QStringLiteral("C"));
    // Reaching this line means the invalid value was accepted.
    ADD_FAILURE();
  } catch (const EDevException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ungültiger Wert für Einflußgröße")));
  }
  // The rejected value leaves the value as it was.
  EXPECT_EQ(w.GetText(), QStringLiteral("B"));
  // Without formula the factor itself tests the value.
  tEFGWert plain(formel->GetStdText()->GetEFG(5), 0, nullptr, nullptr, 5);
  EXPECT_THROW(plain.Set(QStringLiteral("C")), EDevException);
  plain.Set(QStringLiteral("A"));
}

TEST_F(Zeitformel, AValueStoresItsTypedValueNumberAndGroup) {
  // Factor 1, group 3, no section, no formula, number 1.
  tEFGWert w(formel->GetEFG(1), 3, nullptr, nullptr, 1);
  w.Set(2.5L);
  tDataValue plain(dtExtended);
  plain.Set(2.5L);
  tTVMemoryStream typed;
  plain.Store(typed);
  // Class id, then the typed value as a plain data value stores it, then the factor number and
  // then the group.
  const QByteArray expected = B().u16(kEFGWertClassID).raw(typed.Data()).u16(1).u16(3).b;
  EXPECT_EQ(Image(w).toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  auto back = FromImage(expected, &status);
  EXPECT_EQ(status, 0);
  auto* bw = dynamic_cast<tEFGWert*>(back.get());
  ASSERT_NE(bw, nullptr);
  EXPECT_EQ(bw->EFGNummer, 1);
  EXPECT_EQ(bw->Gruppe, 3);
  EXPECT_EQ(bw->GetAsExtended(), 2.5L);
}

TEST_F(Zeitformel, TheValueListFindsValuesByNumberAndCode) {
  // Values given for 3 and then 1 are held in factor order: position 1 is factor 1 and position 2
  // is factor 3, so `GetWert`, which counts positions, has nothing at 3.
  auto list = Werte({{3, 1.0L}, {1, 2.0L}});
  EXPECT_EQ(list->GetWert(1)->EFGNummer, 1);
  // `FindWert` looks up by factor number, so there is nothing for factor 2.
  EXPECT_EQ(list->FindWert(3)->GetAsExtended(), 1.0L);
  EXPECT_EQ(list->FindWert(2), nullptr);
  EXPECT_EQ(list->GetWert(3), nullptr);
  // The code is looked up through the values' factors; an unknown code gives 0.
  EXPECT_EQ(list->FindNummerByCode(QStringLiteral("E3")), 3);
  EXPECT_EQ(list->FindNummerByCode(QStringLiteral("E9")), 0);
  TestAbschnitt section;
  // Every value of the list gets the section.
  list->SetAbschnitt(&section);
  EXPECT_EQ(list->GetWert(2)->Abschnitt, &section);

  // The list field addresses a value by its number, in both directions.
  tFieldPath p(kAbschnittClassInfo);
  // The section's list field, with 3 as the factor number that picks the value, followed by the
  // value's field 2, the value itself.
  p.AddField(MakeFieldID(kAbschnittClassInfo, 1), true, false, 3);
  p.AddField(MakeFieldID(kEFGWertClassID, 2), false, false, -1);
  tEFGWertListeDataValue lv;
  tCollection* c = list.get();
  lv.SetDataValue(&c, 1);
  tDataValue* element = lv.GetSubValue(dtExtended);
  // Reading fills the element with factor 3's value 1.0; writing stores 4.0 back and sends one
  // change notice.
  lv.TransferSubData(&p, false);
  EXPECT_EQ(element->GetAsExtended(), 1.0L);
  element->Set(4.0L);
  lv.TransferSubData(&p, true);
  EXPECT_EQ(list->FindWert(3)->GetAsExtended(), 4.0L);
  EXPECT_EQ(section.geaendert, 1);
  // Group number through field 3, the number read-only through field 1.
  tFieldPath g(kEFGWertClassID);
  g.AddField(MakeFieldID(kEFGWertClassID, 3), false, false, -1);
  tDataValue word(dtWord);
  word.Set(uint16_t{5});
  EXPECT_TRUE(list->GetWert(1)->TransferFieldData(&g, &word, true, 0));
  EXPECT_EQ(list->GetWert(1)->Gruppe, 5);
  tFieldPath n(kEFGWertClassID);
  n.AddField(MakeFieldID(kEFGWertClassID, 1), false, false, -1);
  list->GetWert(1)->TransferFieldData(&n, &word, false, 0);
  EXPECT_EQ(word.Get<uint16_t>(), 1);
  // Field 1 gives the factor number when read, but it refuses to be written.
  EXPECT_FALSE(list->GetWert(1)->TransferFieldData(&n, &word, true, 0));
}

TEST_F(Zeitformel, TheRangesAreAListFieldOfTheFormula) {
  tFieldPath p(kZeitformelOldClassID);
  p.AddField(MakeFieldID(kZeitformelOldClassID, 2), false, false, -1);
  tItemCountDataValue count;
  // A path that ends at the list field fills the count of range entries, and the call returns
  // false.
  EXPECT_FALSE(formel->TransferFieldData(&p, &count, false, 0));
  EXPECT_EQ(count.GetCount(), 3);
  // Element 2 (factor 3), its upper bound, read and written back.
  tFieldPath q(kZeitformelOldClassID);
  // Index 2 picks the second range entry, factor 3, and field 2 of that entry is its upper bound.
  q.AddField(MakeFieldID(kZeitformelOldClassID, 2), true, false, 2);
  q.AddField(MakeFieldID(kEFGInfoClassID, 2), false, false, -1);
  ASSERT_TRUE(q.InList(false));
  tListClassField field(kZeitformelOldClassID, 2, QStringLiteral("EFG Info"), kEFGInfoClassID, true);
  std::unique_ptr<tDataValue> v = field.CreateDataValue();
  auto* lv = dynamic_cast<tListDataValue*>(v.get());
  ASSERT_NE(lv, nullptr);
  tDataValue* element = lv->GetSubValue(dtExtended);
  formel->TransferFieldData(&q, lv, false, 0);
  EXPECT_EQ(element->GetAsExtended(), 10.0L);
  element->Set(12.0L);
  // Writing 12.0 back changes the bound and marks the formula modified.
  formel->TransferFieldData(&q, lv, true, 0);
  EXPECT_EQ(formel->GetObergrenze(2), 12.0L);
  EXPECT_TRUE(formel->IsModified());
}

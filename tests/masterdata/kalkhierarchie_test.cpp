// The calculation hierarchy: what each kind accepts, levels and kind bits, the work-plan
// rounding, new sections through the standard-text choice or the Ctrl key, the version-6.0
// operation and work-plan builders, and the container's sums, stored form and store hooks
// with real operations and sections.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QThread>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "masterdata/abschnittsupport.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/fieldddf60.h"
#include "masterdata/kalk/kalkhierarchie.h"
#include "masterdata/kalk/kalkobjectliste.h"
#include "masterdata/kalk/stdtextauswahl.h"
#include "masterdata/kalk/userinfo.h"
#include "masterdata/masterdatasupport.h"

using namespace abschnitttest;
using namespace calc;

namespace {

// Fixture for the hierarchy tests. SetUp registers the operation's class info with extra tool user
// fields and the work plan's class info in stddict, and sets the provider's klassen table to
// {1,1},{4,4}. TearDown resets every global hook and switch the tests change.
class Hierarchie : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Drains messages left over from earlier tests, so the message checks in later tests see only
    // the messages that test produced.
    masterdatasupport::TakeMessages();
    // The operation's class info names the tool fields as user fields.
    std::unique_ptr<tClassInfo> vorgang = tVorgang().CreateClassInfo();
    // Adds eleven fields, numbered 202 to 212 and named "Werkzeug 2" to "Werkzeug 12". The
    // version-6.0 import maps tool 1 to field 202 and tool 11 to field 212.
    for (uint16_t i = 2; i <= 12; ++i) {
      auto f = MakeStreamable<tClassField>(kVorgangClassID, static_cast<uint16_t>(200 + i),
                                           QStringLiteral("Werkzeug %1").arg(i), dtPChar, 0, false);
      f->SetUserField(true);
      vorgang->AddField(std::move(f));
    }
    // Registering here lets stddict.FindClassInfo(kVorgangClassID) and the import's UserData
    // lookups find these user fields later.
    stddict.infos.insert(kVorgangClassID, std::shared_ptr<tClassInfo>(std::move(vorgang)));
    stddict.infos.insert(kArbeitsplanClassID, std::shared_ptr<tClassInfo>(tArbeitsplan().CreateClassInfo()));
    // Only keys 1 and 4 are in the table. Sections of any other time kind, such as 7, add to
    // neither sum in the sum tests.
    prov->klassen = {{1, 1}, {4, 4}};
  }
  // The standard-text hook, the Ctrl hook and the work-plan rounding are global. Without this
  // reset, a hook or switch set in one test would carry into the next.
  void TearDown() override {
    SetStdTextAuswahlHook({});
    SetCtrlTasteHook({});
    SetArbeitsplanRundung(false);
    masterdatasupport::TakeMessages();
    Fixture::TearDown();
  }
  // A hand-entered section of time kind z (class = z in the fixture's table for 1 and 4).
  static std::unique_ptr<tAblaufabschnitt> Hand(double ez, int z) {
    // A null standard-text index makes this a hand-entered section whose time comes only from ez.
    auto a = MakeStreamable<tAblaufabschnitt>(std::unique_ptr<tSTDTextIdx>());
    a->SetZeitart(z);
    a->SetEinzelzeit(ez);
    return a;
  }
  // Each (ez, z) pair becomes one hand section, appended in list order. An empty list gives an
  // operation with no children.
  static std::unique_ptr<tVorgang> Vorgang(std::initializer_list<std::pair<double, int>> abschnitte) {
    auto v = MakeStreamable<tVorgang>();
    for (auto [ez, z] : abschnitte) v->AddChildObject(Hand(ez, z));
    return v;
  }
};

// Put writes the object with the stream's own header, so the bytes can be read back through Get or
// compared with a direct Store.
QByteArray Bytes(const tStreamable& o) {
  tTVMemoryStream s;
  s.Put(&o);
  return s.Data();
}

}  // namespace

TEST_F(Hierarchie, EachKindAcceptsOnlyItsChildKind) {
  tArtikel artikel;
  tBauteil bauteil;
  tArbeitsplan plan;
  tVorgang vorgang;
  auto abschnitt = Hand(1, 4);
  EXPECT_TRUE(plan.AcceptsChild(&vorgang));
  EXPECT_FALSE(plan.AcceptsChild(abschnitt.get()));
  EXPECT_FALSE(plan.AcceptsChild(&bauteil));
  // A section is not a valid child of a work plan, so AddChild returns false and the plan's child
  // count stays 0.
  EXPECT_FALSE(plan.AddChild(std::unique_ptr<tStammKalkObject>(Hand(1, 4).release())));
  EXPECT_EQ(plan.GetChildCount(), 0);
  EXPECT_TRUE(vorgang.AcceptsChild(abschnitt.get()));
  EXPECT_TRUE(bauteil.AcceptsChild(&plan));
  EXPECT_TRUE(artikel.AcceptsChild(&bauteil));
  EXPECT_FALSE(artikel.AcceptsChild(&plan));

  // The expected values for one level of the hierarchy. The mask bits in the table drop by one
  // place per level: level 1 is 0x80000000 and level 4 is 0x10000000. kind is the class ID of the
  // object CreateChild returns.
  struct Fall {
    tKalkEbene* k;
    int16_t ebene;
    uint32_t maske;
    uint16_t kind;
    const char* caption;
  };
  for (const Fall& f : {Fall{&vorgang, 1, 0x80000000u, 30110, "Arbeitsvorgang"},
                        Fall{&plan, 2, 0x40000000u, 30109, "Arbeitsplan"},
                        Fall{&bauteil, 3, 0x20000000u, 30108, "Bauteil"},
                        Fall{&artikel, 4, 0x10000000u, 30134, "Artikel"}}) {
    SCOPED_TRACE(f.caption);
    EXPECT_EQ(f.k->GetEbene(), f.ebene);
    EXPECT_EQ(f.k->GetTypMaske(), f.maske);
    EXPECT_EQ(f.k->GetClassCaption(), QString::fromUtf8(f.caption));
    std::unique_ptr<tStammKalkObject> neu = f.k->CreateChild();
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->GetClassID(), f.kind);
    // A nil child is made new (the operation only with Ctrl held).
    SetCtrlTasteHook([] { return true; });
    // A null child makes the level create a new one. With Ctrl reported as held, the operation
    // adds an empty section without asking for a choice. Positions are 1-based, so InsertChild(1,
    // …) puts the second new child first, and the count becomes 2.
    EXPECT_TRUE(f.k->AddChild(nullptr));
    EXPECT_TRUE(f.k->InsertChild(1, nullptr));
    EXPECT_EQ(f.k->GetChildCount(), 2);
    // Levels survive storing.
    tTVMemoryStream s;
    // Reading the stream back goes through Get, which rebuilds the object from its stored class.
    // The level must come out as it was stored.
    s.SetData(Bytes(*f.k));
    std::unique_ptr<tStreamable> back = s.Get();
    auto* k = dynamic_cast<tKalkEbene*>(back.get());
    ASSERT_TRUE(k);
    EXPECT_EQ(k->GetEbene(), f.ebene);
  }
}

TEST_F(Hierarchie, TheWorkPlanRoundsTeToWholeHoursWhenSwitchedOn) {
  struct Fall {
    double te, gerundet;
  };
  // Rounding goes to whole hours, and a tie goes to the even hour. 89 → 60 and 61 → 60. 90 (1.5 h)
  // → 120, 150 (2.5 h) → 120, 210 (3.5 h) → 240, and 30 (0.5 h) → 0.
  for (const Fall& f : {Fall{89, 60}, Fall{90, 120}, Fall{150, 120}, Fall{30, 0}, Fall{210, 240}, Fall{61, 60}}) {
    SCOPED_TRACE(f.te);
    tArbeitsplan plan;
    plan.AddChildObject(Vorgang({{f.te, 4}}));
    SetArbeitsplanRundung(false);
    EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTe()), f.te);
    // The same plan object gives both results, so the switch takes effect when the time is asked
    // for, not when the plan is built.
    SetArbeitsplanRundung(true);
    EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTe()), f.gerundet);
    EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTa()), f.gerundet);
  }
}

TEST_F(Hierarchie, SumsRunUpFromSectionsToTheArticle) {
  tArtikel artikel;
  auto bauteil = MakeStreamable<tBauteil>();
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->AddChildObject(Vorgang({{10, 1}, {20, 4}, {5, 7}}));
  auto zweiter = Vorgang({{3, 4}});
  zweiter->SetStueckzahl(2);
  plan->AddChildObject(std::move(zweiter));
  bauteil->AddChildObject(std::move(plan));
  artikel.AddChildObject(std::move(bauteil));
  // Only time kind 1 adds to Trg, so Trg is 10. Tg adds the kind-4 times multiplied by the
  // operation's quantity: 20 + 3·2 = 26. The kind-7 section (5) counts in neither sum.
  EXPECT_DOUBLE_EQ(static_cast<double>(artikel.GetTrg()), 10.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(artikel.GetTg()), 26.0);
  EXPECT_TRUE(artikel.IsZeitberechnungOK());

  // A change deep down reaches the article.
  auto* b = dynamic_cast<tBauteil*>(artikel.GetChildObject(1));
  auto* p = dynamic_cast<tArbeitsplan*>(b->GetChildObject(1));
  auto* o = dynamic_cast<tVorgang*>(p->GetChildObject(1));
  auto* a = dynamic_cast<tAblaufabschnitt*>(o->GetChildObject(2));
  ASSERT_TRUE(a);
  // Section 2 of operation 1 goes from 20 to 40, so Tg becomes 40 + 3·2 = 46 with no explicit
  // invalidate.
  a->SetEinzelzeit(40);
  EXPECT_DOUBLE_EQ(static_cast<double>(artikel.GetTg()), 46.0);
  // A section without hand entry and with a standard text makes the article's calculation fail.
  AddText(QStringLiteral("S1"), {1});
  o->AddChildObject(Abschnitt(QStringLiteral("S1")));
  EXPECT_FALSE(artikel.IsZeitberechnungOK());
  // The section from standard text S1 has no hand time, so the article's calculation fails. The
  // one error it adds is counted at the article.
  EXPECT_EQ(artikel.GetFehlerAnzahl(), 1);
  QString text;
  o->GetFehlerText(1, text);
  // The error text names the new section by its position, 4, inside the operation.
  EXPECT_TRUE(text.startsWith(QStringLiteral("AA 4  \t"))) << text.toStdString();
}

TEST_F(Hierarchie, StoredFormOfTheOperation) {
  auto v = Vorgang({{12, 4}});
  v->Beschreibung = QStringLiteral("Beschr");
  v->Zusatztext1 = QStringLiteral("Z1");
  v->Zusatztext3 = QStringLiteral("Z3");
  v->Zusatzwort = 0x0102;
  tTVMemoryStream base;
  // Store on the container base writes only the inherited part, which is compared against the
  // middle of the full stored form.
  v->tKalkObjectContainer::Store(base);
  // Each text has a one-byte length in front of it. An empty text (00) lies between the
  // description and Z1. The word 0x0102 is stored low byte first, as 02 01.
  const QByteArray tail = QByteArray::fromHex("06") + "Beschr" + QByteArray::fromHex("00") +
                          QByteArray::fromHex("02") + "Z1" + QByteArray::fromHex("02") + "Z3" +
                          QByteArray::fromHex("0201");
  const QByteArray all = Bytes(*v);
  // The full form is two header bytes written by Put, then the container's part, then the
  // operation's own tail.
  EXPECT_EQ(all, QByteArray::fromHex("9d75") + base.Data() + tail);

  tTVMemoryStream s;
  s.SetData(all);
  std::unique_ptr<tStreamable> o = s.Get();
  auto* w = dynamic_cast<tVorgang*>(o.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Beschreibung, QStringLiteral("Beschr"));
  EXPECT_EQ(w->Zusatztext1, QStringLiteral("Z1"));
  EXPECT_EQ(w->Zusatztext2, QString());
  EXPECT_EQ(w->Zusatztext3, QStringLiteral("Z3"));
  EXPECT_EQ(w->Zusatzwort, 0x0102);
  EXPECT_EQ(w->GetChildCount(), 1);

  // A copy takes the texts and the word.
  tVorgang kopie;
  // Assign copies the operation's own texts and word from w. Code and Text are set by hand before
  // the list text is built.
  kopie.Assign(w);
  EXPECT_EQ(kopie.Beschreibung, QStringLiteral("Beschr"));
  EXPECT_EQ(kopie.Zusatzwort, 0x0102);
  QString liste;
  kopie.Code = QStringLiteral("V1");
  kopie.Text = QStringLiteral("Bohren");
  // The list text joins Code and Text with two spaces between them.
  kopie.GetListText(liste);
  EXPECT_EQ(liste, QStringLiteral("V1  Bohren"));
}

TEST_F(Hierarchie, StoringAWorkPlanStoresOperationsAndSectionsAsRecords) {
  auto db = OpenDb();
  auto plan = MakeStreamable<tArbeitsplan>();
  plan->AddChildObject(Vorgang({{10, 1}, {20, 4}}));
  plan->AddChildObject(Vorgang({{7, 4}}));
  // Inserting the plan writes its operations and sections as records and gives the plan a positive
  // record number.
  db->InsertObject(plan.get(), true);
  const int32_t nr = plan->GetRecordNo();
  ASSERT_GT(nr, 0);
  std::unique_ptr<tDbObject> back = db->GetObject(nr, false);
  auto* p = dynamic_cast<tArbeitsplan*>(back.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetEbene(), 2);
  ASSERT_EQ(p->GetChildCount(), 2);
  // Invalidate(true) is called on the loaded plan before its sums are read, so they come from the
  // loaded sections. Trg is 10; Tg is 20 + 7 = 27.
  p->Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTrg()), 10.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTg()), 27.0);
  auto* v = dynamic_cast<tVorgang*>(p->GetChildObject(1));
  ASSERT_TRUE(v);
  auto* a = dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(2));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->EZ, 20.0);
  // GetNummer gives the section's 1-based position inside its operation.
  EXPECT_EQ(a->GetNummer(), 2);

  // A changed section is written back with its operation.
  a->SetEinzelzeit(25);
  // The section is marked modified so UpdateObject writes it back with its plan. After reloading,
  // Tg is 25 + 7 = 32.
  a->SetModified(true);
  ASSERT_TRUE(db->UpdateObject(p, true, false));
  std::unique_ptr<tDbObject> again = db->GetObject(nr, false);
  auto* q = dynamic_cast<tArbeitsplan*>(again.get());
  ASSERT_TRUE(q);
  q->Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(q->GetTg()), 32.0);
}

TEST_F(Hierarchie, ChildListsInTheForm) {
  auto plan = MakeStreamable<tArbeitsplan>();
  auto v = Vorgang({{10, 1}, {20, 4}});
  v->Text = QStringLiteral("Sägen");
  plan->AddChildObject(std::move(v));
  // The count, then the text of operation 1 through the list.
  tFieldPath anzahl(kArbeitsplanClassID);
  // Field 1 of the work plan gives its child count as a word.
  anzahl.AddField(MakeFieldID(kArbeitsplanClassID, 1), false, false, -1);
  tDataValue w(dtWord);
  plan->TransferFieldData(&anzahl, &w, false, 0);
  EXPECT_EQ(w.Get<uint16_t>(), 1);
  tFieldPath text(kArbeitsplanClassID);
  // Field 2 is the operation list. Index 1 selects operation 1, and the next field (1 of the base
  // calc class) reads that operation's text.
  text.AddField(MakeFieldID(kArbeitsplanClassID, 2), true, false, 1);
  text.AddField(MakeFieldID(kStammKalkObjectClassInfoID, 1), false, false, -1);
  std::unique_ptr<tDataValue> lv = tKalkObjectListClassField(kArbeitsplanClassID, 2, QStringLiteral("Vorgänge"),
                                                             kVorgangClassID, false)
                                       .CreateDataValue();
  auto* list = dynamic_cast<tKalkObjectListDataValue*>(lv.get());
  ASSERT_TRUE(list);
  // The list value needs its element value prepared as a short string before the transfer can fill
  // it.
  list->GetSubValue(dtPShortString);
  plan->TransferFieldData(&text, list, false, 0);
  ASSERT_TRUE(list->ElementValue);
  EXPECT_EQ(list->ElementValue->GetText(), QStringLiteral("Sägen"));
  // An item-count value gives the number of children.
  tItemCountDataValue count;
  tFieldPath liste(kArbeitsplanClassID);
  liste.AddField(MakeFieldID(kArbeitsplanClassID, 2), false, false, -1);
  // An item-count value on the list field receives the number of children rather than an element.
  plan->TransferFieldData(&liste, &count, false, 0);
  EXPECT_EQ(count.GetCount(), 1);
  // The operation's description.
  tVorgang* o = dynamic_cast<tVorgang*>(plan->GetChildObject(1));
  tFieldPath beschr(kVorgangClassID);
  beschr.AddField(MakeFieldID(kVorgangClassID, 3), false, false, -1);
  tDataValue s(dtPShortString);
  s.Set(QStringLiteral("neu"));
  // true as the third argument writes the value into the field. The operation takes the new
  // description and marks itself modified.
  EXPECT_TRUE(o->TransferFieldData(&beschr, &s, true, 0));
  EXPECT_EQ(o->Beschreibung, QStringLiteral("neu"));
  EXPECT_TRUE(o->IsModified());
}

TEST_F(Hierarchie, NewSectionsFromTheStandardTextChoice) {
  AddText(QStringLiteral("031201"), {1});
  AddText(QStringLiteral("031302"), {});
  auto v = Vorgang({{1, 4}, {2, 4}, {3, 4}});
  int gefragt = 0;
  SetStdTextAuswahlHook([&]() -> std::optional<std::vector<tStdTextWahl>> {
    ++gefragt;
    // Each choice is three parts, joined into the standard-text code: "03","12","01" gives
    // "031201".
    return std::vector<tStdTextWahl>{{"03", "12", "01"}, {"03", "13", "02"}};
  });
  SetCtrlTasteHook([] { return false; });
  // Position 5 lies beyond the three sections: both are appended.
  EXPECT_TRUE(v->InsertChild(5, nullptr));
  ASSERT_EQ(v->GetChildCount(), 5);
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(4))->GetStandardtext()->Code, QStringLiteral("031201"));
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(5))->GetStandardtext()->Code, QStringLiteral("031302"));
  // Inside the list they go in at the position, one after the other.
  EXPECT_TRUE(v->InsertChild(2, nullptr));
  ASSERT_EQ(v->GetChildCount(), 7);
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(2))->GetStandardtext()->Code, QStringLiteral("031201"));
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(3))->GetStandardtext()->Code, QStringLiteral("031302"));
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(4))->EZ, 2.0);
  EXPECT_EQ(gefragt, 2);

  // With Ctrl held an empty section comes without asking.
  SetCtrlTasteHook([] { return true; });
  // With Ctrl held, the choice hook is skipped (gefragt stays 2) and an empty section without a
  // standard text is appended.
  EXPECT_TRUE(v->AddChild(nullptr));
  EXPECT_EQ(gefragt, 2);
  ASSERT_EQ(v->GetChildCount(), 8);
  EXPECT_EQ(dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(8))->GetStandardtext(), nullptr);

  // A cancelled choice adds nothing.
  SetCtrlTasteHook([] { return false; });
  SetStdTextAuswahlHook([]() -> std::optional<std::vector<tStdTextWahl>> { return std::nullopt; });
  // A cancelled choice (nullopt) returns false, adds no section and posts no message.
  EXPECT_FALSE(v->AddChild(nullptr));
  EXPECT_EQ(v->GetChildCount(), 8);
  EXPECT_TRUE(masterdatasupport::TakeMessages().isEmpty());
}

TEST_F(Hierarchie, AFailingChoiceIsShownAndAddsNothing) {
  auto v = Vorgang({});
  SetCtrlTasteHook([] { return false; });
  SetStdTextAuswahlHook([]() -> std::optional<std::vector<tStdTextWahl>> {
    throw Exception(QStringLiteral("Keine Arbeitsverfahren"));
  });
  // When the hook throws, the insert returns false, adds nothing, and posts one message: a fixed
  // prefix, a \r, then the exception's text.
  EXPECT_FALSE(v->InsertChild(1, nullptr));
  EXPECT_EQ(v->GetChildCount(), 0);
  EXPECT_EQ(masterdatasupport::TakeMessages(),
            QStringList{QStringLiteral("Fehler beim Anzeigen des Dialogs (Auswahl Standardtext). \rKeine Arbeitsverfahren")});
}

TEST_F(Hierarchie, InsertedSectionsMoveAndJoinTheGroups) {
  AddText(QStringLiteral("S1"), {1});
  auto v = Vorgang({});
  for (int i = 0; i < 2; ++i) {
    auto a = Abschnitt(QStringLiteral("S1"));
    a->GetEFGWert(1)->Gruppe = 3;
    v->AddChildObject(std::move(a));
  }
  // Registering builds the operation's own groups from the sections' EFG values. Both sections
  // share group 3.
  v->RegisterEFGGruppen();
  tEFGGruppe* g = v->GetEigeneEFGGruppen()->FindGruppeNr(3);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->Count(), 2);
  auto neu = Abschnitt(QStringLiteral("S1"));
  neu->GetEFGWert(1)->Gruppe = 3;
  // Inserting at position 1 shifts the two existing sections to 2 and 3. The new section joins
  // group 3, which then lists sections 1, 2 and 3 in order.
  EXPECT_TRUE(v->InsertChild(1, std::unique_ptr<tStammKalkObject>(neu.release())));
  ASSERT_EQ(g->Count(), 3);
  EXPECT_EQ(g->GetEintrag(0)->Abschnitt, 1);
  EXPECT_EQ(g->GetEintrag(1)->Abschnitt, 2);
  EXPECT_EQ(g->GetEintrag(2)->Abschnitt, 3);
}

// ---- version-6.0 records -------------------------------------------------------------------

namespace {

// A 1000-byte version-6.0 operation record with valid stamps.
Satz60 Vorgang60() {
  Satz60 r;
  r.R = QByteArray(kVorgang60Size, '\0');
  // Words at 73, 75 and 77 hold year, month and day, as the work-plan import's stamp date shows:
  // 2022, 1, 2 becomes {2,1,2022}. Words 87 to 91 hold a second date.
  r.Word(73, 2023).Word(75, 3).Word(77, 9).Word(79, 7).Word(81, 15).Word(83, 0).Word(85, 0);
  r.Word(87, 2023).Word(89, 4).Word(91, 2);
  // The real at 267 becomes the operation's quantity: 4 in the import test, 1 here.
  r.Str(52, "SCHULZ").Byte(290, 1).Real(267, 1);
  return r;
}

}  // namespace

TEST_F(Hierarchie, AnOperationFromAVersion60Record) {
  AddText(QStringLiteral("AB1201"), {1});
  Satz60 r = Vorgang60();
  // The word at 116 becomes Zusatzwort (77). The code at 204 is read with its surrounding blanks
  // removed (" V-100 " → "V-100"). The text at 241 becomes Zusatztext1.
  r.Word(116, 77).Str(123, "Fr\x84sen").Str(204, " V-100 ").Str(241, "Zusatz");
  r.Real(252, 15).Real(267, 4).Real(273, 25).Byte(290, 1).Str(301, "Beschreibung");
  // Tool slots start at 698 and are 16 bytes apart. Slot 1 fills field 202 and slot 11 (698 + 160)
  // fills field 212, while the empty slot 2 leaves field 203 empty.
  r.Str(682, "Drei").Str(698, "Bohrer").Str(698 + 16 * 10, "Senker");
  r.Real(936, 0);
  tImportVorgang60 quelle;
  quelle.Record = r.R;
  // A section without hand time and one whose creation date is not valid.
  Satz60 s1;
  // Parts at 117, 120 and 124 form the standard-text code AB1201. The real at 329 becomes the
  // section's EZ (30).
  s1.Str(117, "AB").Str(120, "12").Str(124, "01").Real(170 + 20, 3).Word(176 + 20, 2).Real(303, 1).Real(309, 100);
  s1.Real(329, 30);
  Satz60 s2;
  // The code "**" marks a hand section, whose text is read from 127. Its month word of 13 makes
  // the creation date invalid.
  s2.Str(117, "**").Str(120, "001").Str(127, "Hand").Real(303, 1).Real(309, 100).Real(329, 12);
  s2.Word(75, 13);  // month 13
  quelle.Abschnitte.Add(s1.R);
  quelle.Abschnitte.Add(s2.R);

  // The null second argument is accepted. The sections' times give Tg = 30 + 12 = 42, which
  // replaces the record's own entered times.
  std::unique_ptr<tVorgang> v = tVorgang::CreateFromSatz60(quelle, nullptr);
  EXPECT_EQ(v->Text, QStringLiteral("Fräsen"));
  EXPECT_EQ(v->Code, QStringLiteral("V-100"));
  EXPECT_EQ(v->Beschreibung, QStringLiteral("Beschreibung"));
  EXPECT_EQ(v->Zusatztext1, QStringLiteral("Zusatz"));
  EXPECT_EQ(v->Zusatztext3, QStringLiteral("Drei"));
  EXPECT_EQ(v->Zusatzwort, 77);
  EXPECT_EQ(v->Stueckzahl, 4.0);
  EXPECT_EQ(v->TeTeiler, 1.0);
  EXPECT_TRUE(v->IsAktiv());
  EXPECT_EQ(v->GetEbene(), 1);
  ASSERT_NE(v->GetEigeneParameter(), nullptr);
  EXPECT_EQ(v->GetEigeneParameter()->Herkunft, kHerkunftGrundeinstellungen);  // equal to the defaults
  // Tool 1 is "Werkzeug 2", tool 11 "Werkzeug 12".
  tClassInfo* ci = stddict.FindClassInfo(kVorgangClassID);
  ASSERT_TRUE(ci);
  // The user data resolves the tool fields by the IDs registered in SetUp.
  EXPECT_EQ(v->UserData().FindField(MakeFieldID(kVorgangClassID, 202))->Value->GetText(), QStringLiteral("Bohrer"));
  EXPECT_EQ(v->UserData().FindField(MakeFieldID(kVorgangClassID, 212))->Value->GetText(), QStringLiteral("Senker"));
  EXPECT_EQ(v->UserData().FindField(MakeFieldID(kVorgangClassID, 203))->Value->GetText(), QString());

  ASSERT_EQ(v->GetChildCount(), 2);
  auto* a1 = dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(1));
  auto* a2 = dynamic_cast<tAblaufabschnitt*>(v->GetChildObject(2));
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(a1->EZ, 30.0);
  EXPECT_EQ(a2->GetText(), QStringLiteral("Hand"));
  // The section with the invalid date took the operation's stamps.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a2->CreatorStamp()), 21),
            QByteArray(reinterpret_cast<const char*>(v->CreatorStamp()), 21));
  // The section with the bad date copies the operation's 21-byte creation stamp, while the valid
  // section keeps its own date.
  EXPECT_EQ(dbimage::StampDatum(a2->CreatorStamp()), dbimage::StampDatum(v->CreatorStamp()));
  EXPECT_NE(dbimage::StampDatum(a1->CreatorStamp()), dbimage::StampDatum(v->CreatorStamp()));
  // Groups registered, recompute flags cleared.
  EXPECT_NE(v->GetEigeneEFGGruppen()->FindGruppeNr(2), nullptr);
  EXPECT_FALSE(a1->MussNeuberechnen());
  // The sections' times win over the record's entered ones.
  EXPECT_DOUBLE_EQ(static_cast<double>(v->GetTg()), 42.0);

  // Word 118 not 0: the entered times are not taken.
  quelle.Abschnitte = tAblaufListe60();
  // Without sections, the record's entered times at 252 (15) and 273 (25) give Trg and Tg.
  std::unique_ptr<tVorgang> mit = tVorgang::CreateFromSatz60(quelle, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(mit->GetTrg()), 15.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(mit->GetTg()), 25.0);
  // A nonzero word at 118 makes the import ignore the entered times, so both sums are 0.
  r.Word(118, 1);
  quelle.Record = r.R;
  std::unique_ptr<tVorgang> ohne = tVorgang::CreateFromSatz60(quelle, nullptr);
  EXPECT_EQ(static_cast<double>(ohne->GetTrg()), 0.0);
  EXPECT_EQ(static_cast<double>(ohne->GetTg()), 0.0);
}

TEST_F(Hierarchie, TheOriginOfImportedSurcharges) {
  Satz60 r = Vorgang60();
  // Any surcharge value that differs from the defaults makes the surcharges individual.
  r.Real(874 + 2, 5);  // a surcharge the defaults do not have
  tImportVorgang60 quelle;
  quelle.Record = r.R;
  EXPECT_EQ(tVorgang::CreateFromSatz60(quelle, nullptr)->GetEigeneParameter()->Herkunft, kHerkunftIndividuell);
  // The cost centre of the code has these surcharges: they are the cost centre's.
  prov->AddKostenstelle(QStringLiteral("K1"), 60, 30);
  // The cost centre's surcharges are read from the same 44 bytes at 874, and the record names K1
  // at 225. Equal surcharges are then attributed to the cost centre.
  prov->kostenstellen[QStringLiteral("K1")]->Zuschlaege = tParameter::CreateFromRecord60(r.R.mid(874, 44));
  r.Str(225, "K1");
  quelle.Record = r.R;
  std::unique_ptr<tVorgang> v = tVorgang::CreateFromSatz60(quelle, nullptr);
  EXPECT_EQ(v->KostenstellenCode, QStringLiteral("K1"));
  EXPECT_EQ(v->GetEigeneParameter()->Herkunft, kHerkunftKostenstelle);
  // Once the cost centre's surcharges differ from the record's, the origin falls back to
  // individual.
  prov->kostenstellen[QStringLiteral("K1")]->Zuschlaege = MakeStreamable<tParameter>();
  EXPECT_EQ(tVorgang::CreateFromSatz60(quelle, nullptr)->GetEigeneParameter()->Herkunft, kHerkunftIndividuell);
}

TEST_F(Hierarchie, AVersion60OperationWithABadSectionFails) {
  AddText(QStringLiteral("AB1201"), {7});
  tImportVorgang60 quelle;
  quelle.Record = Vorgang60().R;
  Satz60 s;
  s.Str(117, "AB").Str(120, "12").Str(124, "01");
  quelle.Abschnitte.Add(s.R);
  // The standard text's list holds only 7, which the fixture's table (1 and 4) does not have. With
  // {1}, as in the earlier import test, the import succeeds; here it throws ERangeError.
  EXPECT_THROW(tVorgang::CreateFromSatz60(quelle, nullptr), ERangeError);
}

TEST_F(Hierarchie, AWorkPlanFromAVersion60Record) {
  QByteArray r(kArbeitsplan60Size, '\0');
  Satz60 kopf;
  kopf.R = r;
  kopf.Word(73, 2022).Word(75, 1).Word(77, 2).Word(87, 2022).Word(89, 1).Word(91, 3);
  // The real at 2324 becomes the plan's quantity (6). The byte at 2344 being 1 makes the plan
  // released.
  kopf.Real(2324, 6).Byte(2344, 1);
  tVorgangsListe60 vorgaenge;
  for (int i = 0; i < 2; ++i) {
    auto v = std::make_unique<tImportVorgang60>();
    Satz60 rv = Vorgang60();
    rv.Str(204, i == 0 ? "A" : "B");
    v->Record = rv.R;
    Satz60 s;
    s.Str(117, "**").Str(120, "001").Real(303, 1).Real(309, 100).Real(329, 10 * (i + 1));
    v->Abschnitte.Add(s.R);
    vorgaenge.Add(std::move(v));
  }
  // Each imported operation gets one hand section, with EZ 10 and then 20, so the plan's Tg is 30.
  // The operations' codes A and B keep their order.
  std::unique_ptr<tArbeitsplan> p = tArbeitsplan::CreateFromSatz60(kopf.R, nullptr, vorgaenge);
  EXPECT_EQ(p->GetEbene(), 2);
  EXPECT_EQ(p->Stueckzahl, 6.0);
  EXPECT_TRUE(p->GetFreigabeInfo()->IsFreigegeben());
  EXPECT_EQ(p->Code, QString());
  EXPECT_EQ(p->Text, QString());
  ASSERT_EQ(p->GetChildCount(), 2);
  EXPECT_EQ(p->GetChildObject(2)->GetCode(), QStringLiteral("B"));
  EXPECT_DOUBLE_EQ(static_cast<double>(p->GetTg()), 30.0);
  EXPECT_EQ(dbimage::StampDatum(p->CreatorStamp()), (tDatumRec{2, 1, 2022}));
}

// ---- costs and references ------------------------------------------------------------------

TEST_F(Hierarchie, CostsRunUpFromTheSections) {
  // K1's two rates, 60 and 30, add up to the 90 used in the operation's costs below.
  prov->AddKostenstelle(QStringLiteral("K1"), 60, 30);
  tArbeitsplan plan;
  auto v = Vorgang({{10, 1}, {20, 4}});
  v->KostenstellenCode = QStringLiteral("K1");
  v->SetStueckzahl(2);
  tVorgang* o = v.get();
  plan.AddChildObject(std::move(v));
  auto* a1 = dynamic_cast<tAblaufabschnitt*>(o->GetChildObject(1));
  auto* a2 = dynamic_cast<tAblaufabschnitt*>(o->GetChildObject(2));
  ASSERT_TRUE(a1 && a2);
  // The sections take the operation's cost centre; no surcharges apply.
  EXPECT_EQ(a1->GetKostenstellenCode(), QStringLiteral("K1"));
  EXPECT_DOUBLE_EQ(static_cast<double>(a1->GetTr()), 10.0);
  // Cost is time × rate / 6000: 10·60/6000 = 0.1 for the first section, and 20·30/6000 = 0.1 for
  // the second.
  EXPECT_DOUBLE_EQ(a1->GetKosten(1), 10.0 * 60 / 6000);
  EXPECT_DOUBLE_EQ(a2->GetKosten(5), 20.0 * 30 / 6000);
  EXPECT_TRUE(a2->IsKostenberechnungOK());
  // The operation: fixed costs once, variable costs per unit times its quantity.
  EXPECT_DOUBLE_EQ(o->GetKosten(7), 10.0 * 90 / 6000);
  // The fixed part is counted once: 10·90/6000 = 0.15. The variable part is multiplied by the
  // quantity: 2·20·90/6000 = 0.6. Together they give 0.75.
  EXPECT_DOUBLE_EQ(o->GetKosten(8), 2 * 20.0 * 90 / 6000);
  EXPECT_DOUBLE_EQ(o->GetKosten(9), 0.15 + 0.6);
  EXPECT_DOUBLE_EQ(plan.GetKosten(9), 0.75);
  EXPECT_TRUE(plan.IsKostenberechnungOK());
  a2->SetEinzelzeit(40);
  // Raising the second section to 40 doubles the variable part to 2·40·90/6000 = 1.2, and the plan
  // picks up the new total of 1.35.
  EXPECT_DOUBLE_EQ(plan.GetKosten(9), 0.15 + 1.2);
  // Without cost centre there are no costs and the calculation is not OK.
  o->SetKostenstellenCode(QString());
  // With no cost centre, no rate applies, so costs are 0 and the calculation is reported as not
  // OK.
  EXPECT_EQ(plan.GetKosten(9), 0.0);
  EXPECT_FALSE(plan.IsKostenberechnungOK());
}

TEST_F(Hierarchie, AnOperationReferringToAStoredOperation) {
  std::unique_ptr<kalktest::tTestKalkDb> db = OpenDb();
  kalktest::tTestKalkDb* vorgaenge = db.get();
  // The provider takes ownership of the database. The raw pointer stays valid for inserts and
  // reads because the provider keeps the database alive.
  prov->VorgangDB = std::move(db);
  auto master = Vorgang({{10, 1}, {20, 4}});
  master->Code = QStringLiteral("V1");
  vorgaenge->InsertObject(master.get(), true);
  ASSERT_GT(master->GetRecordNo(), 0);
  // With the plan's class ID in CodeKlassen, setting a code on an operation loads the stored
  // operation with that code, as the following lines show.
  prov->CodeKlassen.InsertValue(kArbeitsplanClassID);

  tArbeitsplan plan;
  plan.AddChildObject(MakeStreamable<tVorgang>());
  auto* v = dynamic_cast<tVorgang*>(plan.GetChildObject(1));
  v->SetStueckzahl(3);
  // The reference brings in the stored operation's two sections but keeps its own quantity of 3.
  // Trg is 10 (kind 1 is not multiplied), and Tg is 3·20 = 60.
  v->SetCode(QStringLiteral("V1"));
  ASSERT_TRUE(v->IsReferenz());
  EXPECT_EQ(v->GetChildCount(), 2);
  EXPECT_EQ(v->Stueckzahl, 3.0);  // the own factors stay
  plan.Invalidate(true);
  EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTrg()), 10.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(plan.GetTg()), 60.0);
  EXPECT_TRUE(v->IsReferenzAktuell());

  // The stored operation changes: the reference is no longer current.
  std::unique_ptr<tDbObject> stored = vorgaenge->GetObject(master->GetRecordNo(), false);
  auto* m = dynamic_cast<tVorgang*>(stored.get());
  ASSERT_TRUE(m);
  // The change stamp counts hundredths of a second. The pause makes the rewritten master's stamp
  // differ from the one the reference saw, so IsReferenzAktuell turns false.
  QThread::msleep(30);  // the change stamp counts hundredths of a second
  m->Beschreibung = QStringLiteral("geändert");
  m->SetModified(true);
  ASSERT_TRUE(vorgaenge->UpdateObject(m, true, false));
  EXPECT_FALSE(v->IsReferenzAktuell());
}

TEST_F(Hierarchie, DamagedVersion60OperationsGiveAnOperationOrARangeError) {
  // A fixed seed makes every run corrupt the records the same way.
  QRandomGenerator rnd(815);
  for (int i = 0; i < 100; ++i) {
    tImportVorgang60 quelle;
    Satz60 r = Vorgang60();
    for (int k = 0; k < r.R.size(); ++k)
      if (k < 73 || k > 99 || rnd.bounded(8) == 0) r.R[k] = static_cast<char>(rnd.bounded(256));
    // The record is cut to a random length from 0 up to its full size, so short records are tested
    // too.
    quelle.Record = r.R.left(rnd.bounded(kVorgang60Size + 1));
    if (i % 2 == 0) quelle.SetBemerkung(QByteArray(100, 'x'));
    Satz60 s;
    s.Str(117, "**").Real(329, 5);
    quelle.Abschnitte.Add(s.R);
    // Each damaged record must either give an operation with its one section, whose GetTa can be
    // read, or throw ERangeError. Any other exception fails the test.
    try {
      std::unique_ptr<tVorgang> v = tVorgang::CreateFromSatz60(quelle, nullptr);
      ASSERT_TRUE(v);
      EXPECT_EQ(v->GetChildCount(), 1);
      v->GetTa();
    } catch (const ERangeError&) {
    }
  }
}

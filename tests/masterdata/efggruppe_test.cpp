// Influence-factor groups: joining and leaving through a value's group number, renumbering
// of sections, the guards and the stored forms byte for byte.
#include <gtest/gtest.h>

#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/realformats.h"
#include "masterdata/kalk/efggruppe.h"
#include "masterdata/kalk/efgwert.h"
#include "masterdata/kalk/kalkobject.h"
#include "masterdata/kalksupport.h"
#include "media/mediaitem.h"

using namespace kalktest;

namespace {

// Tests the influence-factor group list: UpdateGruppe adds a value's factor and section to the
// group named by the value's group number. It creates a group named "Gruppe n" when none exists,
// keeps members and the group's value in step, and takes a member out on number 0.
// RemoveAbschnitt, ShiftAbschnitte and MoveAbschnitt renumber members when sections change.
// Constructors and accessors throw when their owner is null or not yet set. tGruppenHalter is a
// minimal tKalkObject with neutral time methods, used as the container. Stored images are compared
// byte for byte and read back.
class tGruppenHalter : public tKalkObject {
 public:
  uint16_t GetClassID() const override { return 30982; }
  long double GetTrg() override { return 0; }
  void SetTrg(long double) override {}
  long double GetTg() override { return 0; }
  void SetTg(long double) override {}
  void SetTr(long double) override {}
  void SetTe(long double) override {}
  bool IsZeitberechnungOK() override { return true; }
  bool HasTrg() override { return false; }
  bool HasTg() override { return false; }
};

class EFGGruppen : public KalkFixture {
 protected:
  // A value of factor n in group g holding x.
  static std::unique_ptr<tEFGWert> Wert(int16_t n, int16_t g, long double x) {
    // The other constructor arguments are null or 0, so only the factor number, the number and the
    // group number take part.
    auto w = MakeStreamable<tEFGWert>(nullptr, int16_t{0}, nullptr, nullptr, n);
    w->Set<long double>(x);
    w->Gruppe = g;
    return w;
  }
  // Members of the group as (section, factor) pairs in list order.
  static std::vector<std::pair<int, int>> Mitglieder(const tEFGGruppe& g) {
    std::vector<std::pair<int, int>> m;
    // Pairs are read in list order, so the expected vectors also check that members stay sorted by
    // section, then by factor.
    for (int i = 0; i < g.Count(); ++i) m.emplace_back(g.GetEintrag(i)->Abschnitt, g.GetEintrag(i)->EFGNummer);
    return m;
  }
  tGruppenHalter halter;
};

// Returns the message of the Exception thrown by f, or an empty string, so a guard that does not
// throw fails its comparison.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace

TEST_F(EFGGruppen, GroupNumberCreatesAndJoinsGroups) {
  tEFGGruppenListe liste(&halter);
  auto w = Wert(1, 2, 7.5L);
  // Section 3, factor 1, group 2 with a value of 7.5 creates the group, and FindGruppe looks it up
  // by section and factor.
  liste.UpdateGruppe(3, w.get(), &halter, true);
  ASSERT_EQ(liste.Count(), 1);
  tEFGGruppe* g = liste.GetGruppe(0);
  EXPECT_EQ(g->Name, QStringLiteral("Gruppe 2"));
  EXPECT_EQ(g->Gruppennummer, 2);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(g->Wert->Get<long double>(), 7.5L);
  EXPECT_EQ(liste.FindGruppe(3, 1), g);
  EXPECT_EQ(liste.FindGruppe(3, 2), nullptr);

  // A second member takes the group's value.
  auto v = Wert(1, 2, 1.0L);
  // The joining member's own 1.0 is overwritten with the group's 7.5, and (1,1) sorts before
  // (3,1).
  liste.UpdateGruppe(1, v.get(), &halter, true);
  EXPECT_EQ(v->Get<long double>(), 7.5L);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}}));

  // A changed value of a member becomes the group's value.
  w->Set<long double>(9.0L);
  // With the last argument false, the member's changed 9.0 is copied into the group.
  liste.UpdateGruppe(3, w.get(), &halter, false);
  EXPECT_EQ(g->Wert->Get<long double>(), 9.0L);

  // Leaving: group number 0 takes the member out; the last one out removes the group.
  v->Gruppe = 0;
  liste.UpdateGruppe(1, v.get(), &halter, true);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{3, 1}}));
  w->Gruppe = 0;
  liste.UpdateGruppe(3, w.get(), &halter, true);
  EXPECT_EQ(liste.Count(), 0);
}

TEST_F(EFGGruppen, RemovingShiftingAndMovingSections) {
  tEFGGruppenListe liste(&halter);
  auto a = Wert(1, 1, 1);
  auto b = Wert(1, 2, 1);
  auto c = Wert(2, 2, 1);
  auto d = Wert(1, 2, 1);
  // The four values end up as group 1 holding (2,1), and group 2 holding (1,1), (3,1) and (4,2).
  liste.UpdateGruppe(2, a.get(), &halter, true);  // group 1: (2,1) only
  liste.UpdateGruppe(3, b.get(), &halter, true);  // group 2: (3,1), (4,2), (1,1)
  liste.UpdateGruppe(4, c.get(), &halter, true);
  liste.UpdateGruppe(1, d.get(), &halter, true);
  ASSERT_EQ(liste.Count(), 2);

  // Deleting section 2: group 1 is left empty and goes; later members move down by one.
  liste.RemoveAbschnitt(2);
  liste.ShiftAbschnitte(2, -1);
  ASSERT_EQ(liste.Count(), 1);
  tEFGGruppe* g = liste.GetGruppe(0);
  EXPECT_EQ(g->Gruppennummer, 2);
  EXPECT_TRUE(g->MinMaxUngueltig);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}}));

  // Moving section 1 to 3: 1→3, 2→1, 3→2, each taken from the old number.
  g->MinMaxUngueltig = false;
  liste.MoveAbschnitt(1, 3);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 1}}));
  EXPECT_FALSE(g->MinMaxUngueltig);
  // And back.
  liste.MoveAbschnitt(3, 1);
  EXPECT_EQ(Mitglieder(*g), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}}));
}

TEST_F(EFGGruppen, Guards) {
  // Messages are compared verbatim, including their differing spellings.
  EXPECT_EQ(MessageOf([] { tEFGGruppe g(nullptr, dtExtended, QString(), 1); }), QStringLiteral("Ungültige Gruppenliste."));
  EXPECT_EQ(MessageOf([] { tEFGGruppenListe l(nullptr); }), QStringLiteral("Ungültige Kontainerinstanz."));
  tEFGGruppenListe liste(&halter);
  tEFGGruppe g(&liste, dtExtended, QStringLiteral("G"), 1);
  EXPECT_EQ(MessageOf([&] { g.InitAfterLoad(nullptr); }), QStringLiteral("Ungültige Gruppenliste."));
  EXPECT_EQ(MessageOf([&] { g.UpdateMinMax(nullptr); }), QStringLiteral("Ungültige Containerobjektinstanz."));
  EXPECT_EQ(MessageOf([&] { liste.InitAfterLoad(nullptr); }), QStringLiteral("Ungültige Kontainerinstanz."));
  // An object built for loading has no owner until InitAfterLoad, so its accessor throws.
  tEFGGruppe lose(kLoading);
  EXPECT_EQ(MessageOf([&] { lose.GetGruppenListe(); }), QStringLiteral("Ungültige Gruppenlisteninstanz."));
  tEFGGruppenListe loseListe(kLoading);
  EXPECT_EQ(MessageOf([&] { loseListe.GetContainer(); }), QStringLiteral("Ungültige Kontainerinstanz."));
  // A new group holds undefined numbers.
  EXPECT_TRUE(IsUndefinedValue(g.Wert->Get<long double>()));
  EXPECT_TRUE(IsUndefinedValue(g.Minimum->Get<long double>()));
}

TEST_F(EFGGruppen, StoredFormsByteForByte) {
  tEFGGruppenEintrag e(3, 1);
  // An entry's image is class ID 30128, then its section and its factor number.
  EXPECT_EQ(Image(e).toHex(' '), B().u16(30128).u16(3).u16(1).b.toHex(' '));

  tEFGGruppenListe liste(&halter);
  tEFGGruppe g(&liste, dtExtended, QStringLiteral("Gruppe 2"), 2);
  g.AddEintrag(3, 1);
  g.Reserve = 0x01020304;
  const QByteArray wert = Image(*g.Wert);
  // The group image is the class ID, the entry collection (count 1), a zero byte, the name, the
  // images of Wert, Minimum and Maximum, then group number 2 and Reserve.
  const QByteArray expected = B().u16(30129).u16(1).u16(5).u16(5).raw(Image(e)).u8(0).str("Gruppe 2").b + wert +
                              Image(*g.Minimum) + Image(*g.Maximum) + B().u16(2).u32(0x01020304).b;
  const QByteArray image = Image(g);
  EXPECT_EQ(image.toHex(' '), expected.toHex(' '));
  int16_t status = -1;
  auto back = FromImage(image, &status);
  EXPECT_EQ(status, 0);
  auto* bg = dynamic_cast<tEFGGruppe*>(back.get());
  ASSERT_TRUE(bg);
  EXPECT_EQ(Image(*bg), image);

  // Without Minimum and Maximum: empty values of Wert's type.
  QByteArray ohne = B().u16(30129).u16(0).u16(5).u16(5).u8(0).str("G").b + wert + B().u16(0).u16(0).u16(7).u32(0).b;
  auto o = FromImage(ohne, &status);
  EXPECT_EQ(status, 0);
  auto* og = dynamic_cast<tEFGGruppe*>(o.get());
  ASSERT_TRUE(og);
  ASSERT_TRUE(og->Minimum && og->Maximum);
  EXPECT_EQ(og->Minimum->DataType, dtExtended);
  EXPECT_FALSE(og->Minimum->HasValue());
  EXPECT_EQ(og->Gruppennummer, 7);

  // The list: the sorted collection, name, remark, media, no attachment, the user data.
  auto w = Wert(1, 2, 3);
  liste.UpdateGruppe(3, w.get(), &halter, true);
  liste.Name = QStringLiteral("L");
  const QByteArray li = Image(liste);
  tTVMemoryStream ud;
  ud.ConvertOem = false;
  liste.UserData->Store(ud);
  // The list image is the class ID, the collection holding the group's image, a zero byte, the
  // name L, the images of Bemerkung and Medien, a zero word for no attachment, and the user data
  // as its own Store writes it.
  const QByteArray head = B().u16(30130).u16(1).u16(5).u16(5).raw(Image(*liste.GetGruppe(0))).u8(0).str("L").b +
                          Image(*liste.Bemerkung) + Image(*liste.Medien) + B().u16(0).b + ud.Data();
  EXPECT_EQ(li.toHex(' '), head.toHex(' '));
  auto lb = FromImage(li, &status);
  EXPECT_EQ(status, 0);
  auto* bl = dynamic_cast<tEFGGruppenListe*>(lb.get());
  ASSERT_TRUE(bl);
  // A loaded list has no container until InitAfterLoad. After it, each group reports the loaded
  // list as its owner.
  bl->InitAfterLoad(&halter);
  EXPECT_EQ(bl->GetGruppe(0)->GetGruppenListe(), bl);
  EXPECT_EQ(Image(*bl), li);
}

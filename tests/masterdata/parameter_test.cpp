/*
 * Checks tParameter, the surcharge parameter set, and its tariff range list tLoadingScopes with
 * tLoadingScope items. It covers the bytes PutBytes writes and LoadParameter or LoadParameterFile
 * read back, older layouts, the surcharge arithmetic of AddZuschlaege and GetZunbe, switch and
 * option bits, IsEqual masks, Assign and Clear, and the application presets. Each test gets a
 * fresh TestApp whose stammPfad points into a temporary directory, so the default file
 * Zuschlag.glo that SaveDefaultParameters writes stays inside it. Errors are checked by their
 * exact message text, caught through MessageOf, including the stream status number and the file
 * name.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <limits>

#include "base/stream/exceptions.h"
#include "common/testsupport.h"
#include "masterdata/parameter.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;
using testsupport::fromHex;
using testsupport::hex;

namespace {
// Reason text appended to read errors when a stream ends before its stored content is complete;
// the tests compare whole messages, so it must match word for word.
const QString kCutShort = QStringLiteral("Die Datei ist unvollständig: sie endet mitten in ihrem Inhalt.");

struct Parameter : ::testing::Test {
  void SetUp() override {
    // TakeMessages drains messages left by earlier tests, so the final isEmpty check in the
    // Zuschlag.glo test sees only its own.
    PrepareOnce();
    TakeMessages();
    // The trailing slash lets glo() and the other file names be formed by plain concatenation.
    app.stammPfad = tmp.path() + u'/';
  }
  QString glo() const { return app.stammPfad + QStringLiteral("Zuschlag.glo"); }
  // Declared before app, so the directory exists for app's whole life and is removed only after
  // app has been destroyed.
  QTemporaryDir tmp;
  TestApp app;
};

// Appends one range with the given upper limit and surcharge; the lower limit is not given, since
// GetUntereGrenze takes it from the range before.
void AddRange(tParameter& p, long double grenze, long double zuschlag) {
  p.Bereiche->Add(tLoadingScope::CreateGrenze(grenze, zuschlag));
}

// Builds n zero bytes in the spaced hex notation that hex() produces, e.g. Zeros(3) gives "00 00
// 00".
QString Zeros(int n) {
  QStringList z;
  for (int i = 0; i < n; ++i) z << QStringLiteral("00");
  return z.join(u' ');
}

// Runs f and returns the message of a thrown Exception, or the sentinel text when nothing was
// thrown, so a missing exception fails the equality check instead of passing. Exceptions of other
// types are not caught here.
template <class F>
QString MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

}  // namespace

// Pins the current layout byte for byte, then reads it back: the position must end at the last
// byte, storing again must give the same bytes, and IsEqual over all thirteen mask bits must hold.
TEST_F(Parameter, Layout21052ByteExactAndRoundTrip) {
  tParameter p;
  p.Optionen = 6;
  p.FlexSchalter = 0x21;
  p.SetZrer(1.0L);
  p.Herkunft = 2;
  p.Datum = {12, 3, 2024};
  p.Zeit = {0, 30, 45, 10};
  p.TuVereinbart = true;
  AddRange(p, 50, 20);
  p.TarifBasis = 7;  // working values are not stored

  const QString expected = QStringLiteral("3C 52 01 06 00 21 00 81 00 00 00 00 00 ") + Zeros(114) +
                           QStringLiteral(" 02 0C 03 E8 07 00 1E 2D 0A 01 3B 52 01 32 00 01 00 0A 00 05 00 "
                                          "3A 52 01 00 00 00 00 00 00 00 C8 04 40 00 00 00 00 00 00 00 A0 03 40");
  const QByteArray stored = PutBytes(p);
  EXPECT_EQ(hex(stored), expected);

  tTVMemoryStream s;
  s.SetData(stored);
  auto back = LoadParameter(&s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(s.GetPosition(), stored.size());
  EXPECT_EQ(PutBytes(*back), stored);
  EXPECT_TRUE(back->IsEqual(&p, 0x1FFF));
  // TarifBasis was 7 before storing; the loaded copy has the default 0.
  EXPECT_EQ(back->TarifBasis, 0.0f);
  ASSERT_EQ(back->Bereiche->GetCount(), 1);
  EXPECT_EQ(back->Bereiche->First()->ObereGrenze, 50.0L);

  // Flag byte 0: nothing follows, empty ranges.
  tTVMemoryStream empty;
  empty.SetData(fromHex("3C 52 00"));
  auto e = LoadParameter(&empty);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Bereiche->GetCount(), 0);
  // The position stops after the three bytes given, so nothing past the flag byte is read.
  EXPECT_EQ(empty.GetPosition(), 3);
  // A ranges object id 0 gives an empty list.
  QByteArray nilRanges = stored.left(stored.size() - 34) + fromHex("00 00");
  // nilRanges cuts the stored ranges object off the end and puts a zero object id in its place;
  // loading must still end with status 0 and keep fields read before it, such as TuVereinbart.
  tTVMemoryStream n;
  n.SetData(nilRanges);
  auto nr = LoadParameter(&n);
  ASSERT_NE(nr, nullptr);
  EXPECT_EQ(n.Status, 0);
  EXPECT_EQ(nr->Bereiche->GetCount(), 0);
  EXPECT_TRUE(nr->TuVereinbart);
}

// Checks that a range list keeps the capacity limit and growth step it was stored with, instead of
// the defaults of a new list, both through a parameter file and through the object stream.
TEST_F(Parameter, StoredRangeListKeepsItsLimitAndDelta) {
  tParameter p;
  p.TuVereinbart = true;
  AddRange(p, 10, 5);
  AddRange(p, 50, 20);
  AddRange(p, 100, 25);
  // Three ranges in a list stored with limit 3 and growth step 1 (not the 10 and 5 of a new list).
  QByteArray stored = PutBytes(p);
  const QByteArray created = fromHex("3B 52 01 32 00 03 00 0A 00 05 00");
  const QByteArray kept = fromHex("3B 52 01 32 00 03 00 03 00 01 00");
  // The header of the created list occurs exactly once, so replace() patches only that spot.
  ASSERT_EQ(stored.count(created), 1);
  stored.replace(created, kept);

  // In a parameter file: loaded and saved again byte for byte.
  WriteFile(glo(), stored);
  std::unique_ptr<tParameter> fromFile = LoadParameterFile(glo());
  ASSERT_NE(fromFile, nullptr);
  ASSERT_EQ(fromFile->Bereiche->GetCount(), 3);
  EXPECT_EQ(fromFile->Bereiche->Bereiche->Limit(), 3);
  EXPECT_EQ(fromFile->Bereiche->Bereiche->Delta(), 1);
  EXPECT_EQ(fromFile->Bereiche->GetBereich(1)->GetUntereGrenze(), 10.0L);
  const QString again = app.stammPfad + QStringLiteral("again.glo");
  // Saving the loaded file must give the patched bytes again, which shows that limit and step were
  // kept and not reset.
  SaveParameter(again, fromFile.get());
  QFile f(again);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(hex(f.readAll()), hex(stored));

  // Inside a study's data: the same through the object stream.
  tTVMemoryStream s;
  s.SetData(stored);
  auto inStudy = LoadParameter(&s);
  ASSERT_NE(inStudy, nullptr);
  EXPECT_EQ(hex(PutBytes(*inStudy)), hex(stored));
  // A fourth range grows the list by its own step.
  AddRange(*inStudy, 200, 30);
  // With growth step 1 the limit rises from 3 to 4, one step, rather than by the default step of a
  // new list.
  EXPECT_EQ(hex(PutBytes(*inStudy)).count(QStringLiteral("3B 52 01 32 00 04 00 04 00 01 00")), 1);
}

// Reads the three older layouts and checks where each stops in the stream, which fields it fills
// and which it leaves at defaults.
TEST_F(Parameter, OlderLayouts) {
  // The oldest layout without class id: 124 bytes, read from a file (date from the file).
  QByteArray old = fromHex("05 00 03 00");
  // Appends the six Real48 bytes of 10.0; the 114 zero bytes then pad the record to 4 + 6 + 114 =
  // 124.
  old += PackReal48(10.0L)[0] ? QByteArray(reinterpret_cast<const char*>(PackReal48(10.0L).data()), 6) : QByteArray();
  old += QByteArray(114, '\0');
  ASSERT_EQ(old.size(), 124);
  // One extra byte after the record checks that reading stops at 124 and leaves it unread.
  WriteFile(glo(), old + fromHex("EE"));
  {
    tTVFileStream f(glo(), tTVFileStream::ModeRead);
    auto p = LoadParameter(&f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(f.Status, 0);
    EXPECT_EQ(f.GetPosition(), 124);
    EXPECT_EQ(p->Optionen, 5);
    EXPECT_EQ(p->FlexSchalter, 3);
    EXPECT_EQ(p->GetZrer(), 10.0L);
    EXPECT_EQ(p->Bereiche->GetCount(), 0);
    tDatumRec d;
    tUhrzeitRec z;
    // This layout holds no date or time; they come from the file's own timestamp, which is why a
    // file stream is used here.
    f.GetFileDateTime(d, z);
    EXPECT_EQ(p->Datum, d);
    EXPECT_EQ(p->Zeit, z);
    EXPECT_NE(p->Datum.Jahr, 0);
  }
  // Layout 20000 with its class id.
  tTVMemoryStream s20;
  // The same record after the two-byte class id: 126 bytes are read, and with no file behind the
  // stream the date stays zero.
  s20.SetData(fromHex("20 4E") + old);
  auto p20 = LoadParameter(&s20);
  ASSERT_NE(p20, nullptr);
  EXPECT_EQ(p20->Optionen, 5);
  EXPECT_EQ(s20.GetPosition(), 126);
  EXPECT_EQ(p20->Datum, tDatumRec{});

  // Layout 30218: origin, date and time follow.
  tTVMemoryStream s30;
  // Origin, date and time take the nine bytes after the record, so the stream stops at 2 + 124 + 9
  // = 135.
  s30.SetData(fromHex("0A 76") + old + fromHex("01 0C 03 E8 07 00 1E 2D 0A"));
  auto p30 = LoadParameter(&s30);
  ASSERT_NE(p30, nullptr);
  EXPECT_EQ(s30.GetPosition(), 135);
  EXPECT_EQ(p30->Herkunft, 1);
  EXPECT_EQ(p30->Datum, (tDatumRec{12, 3, 2024}));
  EXPECT_EQ(p30->Zeit, (tUhrzeitRec{0, 30, 45, 10}));
  EXPECT_EQ(p30->GetZrer(), 10.0L);
  // Storing always writes the current layout.
  EXPECT_EQ(PutBytes(*p30).left(3), fromHex("3C 52 01"));

  tTVMemoryStream bad;
  // Origin byte 3 lies outside the known values 0 to 2 and aborts the load.
  bad.SetData(fromHex("0A 76") + old + fromHex("03 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(MessageOf([&] { LoadParameter(&bad); }), QStringLiteral("Unbekannte Parameterherkunft (3)."));
  EXPECT_EQ(MessageOf([] { LoadParameter(nullptr); }), QStringLiteral("Ungültige Dateistreaminstanz."));
}

TEST_F(Parameter, FindZuschlagAndGetZunbe) {
  tLoadingScopes scopes;
  // An empty list yields surcharge 0 for any value.
  EXPECT_EQ(scopes.FindZuschlag(10), 0.0L);
  scopes.Add(tLoadingScope::CreateGrenze(50, 20));
  scopes.Add(tLoadingScope::CreateGrenze(100, 25));
  // A value up to and including a range's upper limit takes that range's surcharge: 50 still gives
  // 20, 50.01 gives 25, and values past the last limit, such as 250, keep the last surcharge 25.
  for (auto [p, z] : {std::pair{0.0L, 20.0L}, {50.0L, 20.0L}, {50.01L, 25.0L}, {100.0L, 25.0L}, {250.0L, 25.0L}})
    EXPECT_EQ(scopes.FindZuschlag(p), z) << static_cast<double>(p);
  // A range's lower limit is the upper limit of the range before it, 0 for the first; indices
  // outside 0 to count - 1 give null.
  EXPECT_EQ(scopes.GetBereich(1)->GetUntereGrenze(), 50.0L);
  EXPECT_EQ(scopes.First()->GetUntereGrenze(), 0.0L);
  EXPECT_EQ(scopes.GetBereich(2), nullptr);
  EXPECT_EQ(scopes.GetBereich(-1), nullptr);

  tParameter p;
  p.SetZunbe(12);
  EXPECT_EQ(p.GetZunbe(), 12.0L);
  p.TuVereinbart = true;
  EXPECT_EQ(p.GetZunbe(), 0.0L);  // no ranges
  p.Bereiche->Assign(&scopes);
  EXPECT_EQ(p.GetZunbe(), 20.0L);  // TarifBasis 0: the first range
  // With TarifBasis set, the share TarifAnteil / TarifBasis in percent is looked up: 150 of 200 is
  // 75, past limit 50, giving 25; 60 of 200 is 30, giving 20.
  p.TarifBasis = 200;
  p.TarifAnteil = 150;  // 75 %
  EXPECT_EQ(p.GetZunbe(), 25.0L);
  p.TarifAnteil = 60;  // 30 %
  EXPECT_EQ(p.GetZunbe(), 20.0L);
  // Preset 1 ignores the ranges and returns the stored 12 even with TuVereinbart set.
  app.variant1 = true;
  EXPECT_EQ(p.GetZunbe(), 12.0L);
}

TEST_F(Parameter, AddZuschlaege) {
  tParameter r;
  r.SetZrer(5);
  r.SetZrv(3);
  r.SetZflex(2);
  // Class 1 adds Zrer and Zrv as a plain sum, 100 + 5 + 3 = 108; switch 6 then adds Zflex 2 for
  // 110.
  EXPECT_EQ(r.AddZuschlaege(1, 100), 108.0L);
  r.SetFlexSchalter(6, true);
  EXPECT_EQ(r.AddZuschlaege(1, 100), 110.0L);
  // These classes get none of the surcharges set on r.
  for (uint8_t k : {0, 2, 3, 6, 7, 8, 11, 12, 13})
    EXPECT_EQ(r.AddZuschlaege(k, 100), 100.0L) << int(k);

  tParameter u;
  u.SetZer(10);
  u.SetZunbe(20);
  u.SetZunbeVerzuschlagt(true);
  // With Zunbe marked verzuschlagt the two compound: 100 · 1.10 · 1.20 = 132, for classes 9 and
  // 10.
  EXPECT_EQ(u.AddZuschlaege(9, 100), 132.0L);
  EXPECT_EQ(u.AddZuschlaege(10, 100), 132.0L);
  EXPECT_EQ(u.AddZuschlaege(4, 100), 110.0L);   // no Zunbe on class 4
  EXPECT_EQ(u.AddZuschlaege(14, 100), 110.0L);  // class 14 only with option bit 3
  u.Optionen |= 8;
  EXPECT_EQ(u.AddZuschlaege(14, 100), 132.0L);
  u.SetZunbeVerzuschlagt(false);
  // Without the mark they add: 100 + 10 + 20 = 130; class 2 takes neither.
  EXPECT_EQ(u.AddZuschlaege(9, 100), 130.0L);
  EXPECT_EQ(u.AddZuschlaege(2, 100), 100.0L);

  // The flexible surcharge by class and switch.
  struct Case {
    uint8_t klasse;
    int schalter;
    long double expected;
  };
  // Zer 10 and Zflex 10 on 100: 120 means Zflex joins the sum, 110 that the switch does not cover
  // the class, and 121 that Zflex is applied on top of 110.
  for (const Case& c : {Case{4, 0, 120}, Case{4, 1, 110}, Case{5, 1, 120}, Case{9, 2, 120}, Case{10, 3, 120},
                        Case{14, 7, 120}, Case{14, 4, 110}, Case{9, 4, 120}, Case{4, 5, 121}, Case{14, 5, 121},
                        Case{1, 5, 100}}) {
    tParameter f;
    f.SetZer(10);
    f.SetZflex(10);
    f.SetFlexSchalter(c.schalter, true);
    EXPECT_EQ(f.AddZuschlaege(c.klasse, 100), c.expected) << int(c.klasse) << "/" << c.schalter;
  }
  // Zflex 0: the switches do nothing.
  tParameter z;
  z.SetZer(10);
  // Switch 4 sets all four low switches, yet with Zflex 0 class 4 keeps only Zer.
  z.SetFlexSchalter(4, true);
  EXPECT_EQ(z.AddZuschlaege(4, 100), 110.0L);

  // Preset 1: the personal allowance on the time with the factual one.
  tParameter v;
  v.SetZvs(10);
  v.SetZvp(10);
  v.SetZer(5);
  // Without the preset, Zvs, Zvp and Zer simply add: 100 + 10 + 10 + 5 = 125.
  EXPECT_EQ(v.AddZuschlaege(5, 100), 125.0L);
  app.variant1 = true;
  EXPECT_EQ(v.AddZuschlaege(5, 100), 126.0L);
}

TEST_F(Parameter, FlexSchalterAndOptions) {
  tParameter p;
  // Switch 4 sets bits 0 to 3 together, giving 0x0F, and clears them together.
  p.SetFlexSchalter(4, true);
  EXPECT_EQ(p.FlexSchalter, 0x0F);
  p.SetFlexSchalter(4, false);
  EXPECT_EQ(p.FlexSchalter, 0);
  // Each of switches 0 to 3 owns one bit, and GetFlexSchalter(4) is true when any of those bits is
  // set.
  for (int s = 0; s <= 3; ++s) {
    p.FlexSchalter = 0;
    p.SetFlexSchalter(s, true);
    EXPECT_EQ(p.FlexSchalter, 1 << s);
    EXPECT_TRUE(p.GetFlexSchalter(4)) << s;
    EXPECT_TRUE(p.GetFlexSchalter(s));
  }
  p.FlexSchalter = 0;
  // Switches 5 to 7 own bits 0x10 to 0x40 and do not count for switch 4.
  for (auto [s, bit] : {std::pair{5, 0x10}, {6, 0x20}, {7, 0x40}}) {
    p.SetFlexSchalter(s, true);
    EXPECT_TRUE(p.FlexSchalter & bit);
  }
  EXPECT_FALSE(p.GetFlexSchalter(4));
  // Switch numbers outside 0 to 7 throw, on setting as well as on reading.
  EXPECT_EQ(MessageOf([&] { p.SetFlexSchalter(8, true); }), QStringLiteral("Ungültiger Zuschlagsschalter (8)."));
  EXPECT_EQ(MessageOf([&] { p.GetFlexSchalter(-1); }), QStringLiteral("Ungültiger Zuschlagsschalter (-1)."));

  // The waiting-time option is bit 1, value 2; ShiftOptionenAlt moves it one place up to bit 2,
  // the bit read as ZunbeVerzuschlagt.
  p.SetWartezeitAnrechnung(true);
  EXPECT_TRUE(p.GetWartezeitAnrechnung());
  EXPECT_EQ(p.Optionen, 2);
  p.ShiftOptionenAlt();
  EXPECT_EQ(p.Optionen, 4);
  EXPECT_TRUE(p.GetZunbeVerzuschlagt());
  EXPECT_FALSE(p.GetAltSchalter());
  EXPECT_EQ(p.GetAltFaktor(), 1.0L);
  // SetWert with zsAltFaktor writes the value GetAltFaktor returns, replacing its default 1.
  p.SetWert(zsAltFaktor, 1.5L);
  EXPECT_EQ(p.GetAltFaktor(), 1.5L);

  // Preset 2 hides the waiting-time bit on reading and ignores writes to it.
  app.variant2 = true;
  p.Optionen = 2;
  EXPECT_FALSE(p.GetWartezeitAnrechnung());
  p.SetWartezeitAnrechnung(false);
  EXPECT_EQ(p.Optionen, 2);  // ignored
}

TEST_F(Parameter, IsEqualMasks) {
  struct Case {
    uint16_t bit;
    std::function<void(tParameter&)> change;
  };
  // Each case changes one field of a default parameter and names the mask bit that covers it; date
  // and time share 0x0800.
  const std::vector<Case> cases = {
      {0x0001, [](tParameter& p) { p.Optionen = 4; }},
      {0x0002, [](tParameter& p) { p.FlexSchalter = 1; }},
      {0x0004, [](tParameter& p) { p.SetZrer(1); }},
      {0x0008, [](tParameter& p) { p.SetZrv(1); }},
      {0x0010, [](tParameter& p) { p.SetZvp(1); }},
      {0x0020, [](tParameter& p) { p.SetZvs(1); }},
      {0x0040, [](tParameter& p) { p.SetZer(1); }},
      {0x0080, [](tParameter& p) { p.SetZunbe(1); }},
      {0x0100, [](tParameter& p) { p.SetZsonst(1); }},
      {0x0200, [](tParameter& p) { p.SetZflex(1); }},
      {0x0400, [](tParameter& p) { p.Herkunft = 1; }},
      {0x0800, [](tParameter& p) { p.Datum.Tag = 1; }},
      {0x0800, [](tParameter& p) { p.Zeit.Minute = 1; }},
      {0x1000, [](tParameter& p) { p.TuVereinbart = true; }},
  };
  const tParameter base;
  for (const Case& c : cases) {
    tParameter other;
    c.change(other);
    // The case's bit alone, or all bits, must see the difference; a mask of all other bits, or of
    // none, must not.
    EXPECT_FALSE(base.IsEqual(&other, c.bit)) << c.bit;
    EXPECT_FALSE(base.IsEqual(&other, 0xFFFF)) << c.bit;
    EXPECT_TRUE(base.IsEqual(&other, static_cast<uint16_t>(0x1FFF & ~c.bit))) << c.bit;
    EXPECT_TRUE(base.IsEqual(&other, 0)) << c.bit;
  }
  // The ranges count only while "tu vereinbart" is set.
  tParameter a, b;
  AddRange(b, 50, 20);
  // With TuVereinbart unset on both, b's extra range is ignored; once both are set it counts until
  // a gets an equal range.
  EXPECT_TRUE(a.IsEqual(&b, 0x1000));
  a.TuVereinbart = b.TuVereinbart = true;
  EXPECT_FALSE(a.IsEqual(&b, 0x1000));
  AddRange(a, 50, 20);
  EXPECT_TRUE(a.IsEqual(&b, 0x1000));
  EXPECT_EQ(MessageOf([&] { a.IsEqual(nullptr, 0); }), QStringLiteral("Ungültige Zuschlagsparameterinstanz."));
}

TEST_F(Parameter, AssignClearAndGuards) {
  tParameter src;
  src.Optionen = 6;
  src.FlexSchalter = 3;
  src.SetZunbe(7);
  src.SetZsonst(4);
  src.Herkunft = 1;
  src.Datum = {1, 2, 2003};
  src.TuVereinbart = true;
  AddRange(src, 50, 20);
  AddRange(src, 80, 22);
  src.TarifBasis = 5;
  tParameter dst;
  dst.Assign(&src);
  // Assign copies everything IsEqual checks but not TarifBasis, and copies the ranges as new
  // objects instead of sharing pointers.
  EXPECT_TRUE(dst.IsEqual(&src, 0x1FFF));
  EXPECT_EQ(dst.TarifBasis, 0.0f);
  EXPECT_EQ(dst.Bereiche->GetBereich(1)->GetUntereGrenze(), 50.0L);
  EXPECT_NE(dst.Bereiche->GetBereich(0), src.Bereiche->GetBereich(0));

  // Clear resets surcharges, options, TuVereinbart and ranges but leaves origin and date as they
  // were.
  dst.Clear();
  EXPECT_EQ(dst.Optionen, 0);
  EXPECT_EQ(dst.GetZsonst(), 0.0L);
  EXPECT_FALSE(dst.TuVereinbart);
  EXPECT_EQ(dst.Bereiche->GetCount(), 0);
  EXPECT_EQ(dst.Herkunft, 1);  // kept
  EXPECT_EQ(dst.Datum, (tDatumRec{1, 2, 2003}));

  // Preset 1 on assigning: options, switches and the stored Zunbe become 0.
  app.variant1 = true;
  dst.Assign(&src);
  EXPECT_EQ(dst.Optionen, 0);
  EXPECT_EQ(dst.FlexSchalter, 0);
  EXPECT_EQ(dst.GetZunbeGespeichert(), 0.0L);
  // Other surcharges such as Zsonst are still copied under the preset.
  EXPECT_EQ(dst.GetZsonst(), 4.0L);
  // Reset so that the null guards below run without the preset.
  app.variant1 = false;

  // Each null argument raises its own message text; the texts differ in small ways and are
  // compared exactly.
  EXPECT_EQ(MessageOf([&] { dst.Assign(nullptr); }), QStringLiteral("Ungültige Zuschlagsparameterinstanz."));
  EXPECT_EQ(MessageOf([&] { tLoadingScope x(nullptr); }), QStringLiteral("Ungültige Tarifbereichsinstanz."));
  EXPECT_EQ(MessageOf([&] { src.Bereiche->First()->Assign(nullptr); }),
            QStringLiteral("Ungültiger Tarifbereichinstanz."));
  EXPECT_EQ(MessageOf([&] { src.Bereiche->Assign(nullptr); }), QStringLiteral("Ungültige Tarifbereicheinstanz."));
  EXPECT_EQ(MessageOf([&] { SaveParameter(glo(), nullptr); }), QStringLiteral("Ungültige Parameterinstanz."));
  EXPECT_EQ(MessageOf([] { LoadDefaultParameters(nullptr); }), QStringLiteral("Ungültige Parameterinstanz."));
  EXPECT_EQ(MessageOf([] { SaveDefaultParameters(nullptr); }), QStringLiteral("Ungültige Parameterinstanz."));
}

TEST_F(Parameter, Presets) {
  // Preset 3 must be on before construction, since the constructor fills TuVereinbart and the two
  // ranges 50/20 and 100/25.
  app.variant3 = true;
  tParameter p;
  EXPECT_TRUE(p.TuVereinbart);
  ASSERT_EQ(p.Bereiche->GetCount(), 2);
  EXPECT_EQ(p.Bereiche->GetBereich(0)->ObereGrenze, 50.0L);
  EXPECT_EQ(p.Bereiche->GetBereich(0)->Zuschlag, 20.0L);
  EXPECT_EQ(p.Bereiche->GetBereich(1)->ObereGrenze, 100.0L);
  EXPECT_EQ(p.Bereiche->GetBereich(1)->Zuschlag, 25.0L);
  EXPECT_EQ(p.Bereiche->GetBereich(1)->GetUntereGrenze(), 50.0L);
  // Under preset 3 the list refuses further ranges, and Add returns false.
  EXPECT_FALSE(p.Bereiche->Add(tLoadingScope::CreateGrenze(200, 30)));
  EXPECT_EQ(p.Bereiche->GetCount(), 2);
  // SetZunbe does not reach the stored value under this preset.
  p.SetZunbe(9);
  EXPECT_EQ(p.GetZunbeGespeichert(), 0.0L);
  // Clear leaves the preset ranges and TuVereinbart in place.
  p.Clear();
  EXPECT_EQ(p.Bereiche->GetCount(), 2);
  EXPECT_TRUE(p.TuVereinbart);
  p.SetWartezeitAnrechnung(true);
  EXPECT_FALSE(p.GetWartezeitAnrechnung());
  app.variant3 = false;

  // Loading under presets 1 and 2.
  tParameter q;
  q.Optionen = 0x0E;
  q.FlexSchalter = 5;
  q.SetZunbe(8);
  // Stored without presets, then loaded under each preset to show what loading changes.
  const QByteArray stored = PutBytes(q);
  app.variant2 = true;
  {
    tTVMemoryStream s;
    s.SetData(stored);
    auto l = LoadParameter(&s);
    EXPECT_EQ(l->Optionen, 0x0C);  // waiting-time deduction off
    EXPECT_EQ(l->GetZunbeGespeichert(), 8.0L);
  }
  app.variant2 = false;
  app.variant1 = true;
  {
    tTVMemoryStream s;
    s.SetData(stored);
    auto l = LoadParameter(&s);
    // Preset 1 clears all options, all switches and the stored Zunbe on load.
    EXPECT_EQ(l->Optionen, 0);
    EXPECT_EQ(l->FlexSchalter, 0);
    EXPECT_EQ(l->GetZunbeGespeichert(), 0.0L);
  }
}

TEST_F(Parameter, ZuschlagGloMissingPresentAndDamaged) {
  // Missing: cleared, silently.
  tParameter p;
  p.SetZer(3);
  // The fresh directory holds no Zuschlag.glo, so the parameters are cleared and no message is
  // raised.
  LoadDefaultParameters(&p);
  EXPECT_EQ(p.GetZer(), 0.0L);

  tParameter out;
  out.SetZer(12.5L);
  out.Herkunft = 2;
  out.TuVereinbart = true;
  AddRange(out, 40, 15);
  SaveDefaultParameters(&out);
  EXPECT_TRUE(QFile::exists(glo()));
  // Loading the saved default file restores every compared field.
  LoadDefaultParameters(&p);
  EXPECT_TRUE(p.IsEqual(&out, 0x1FFF));
  // Saving again replaces the file whole.
  out.Bereiche->Clear();
  SaveDefaultParameters(&out);
  // After emptying the ranges the file is exactly as long as the new bytes, so no tail of the
  // longer old file remains.
  EXPECT_EQ(QFileInfo(glo()).size(), PutBytes(out).size());

  // Damaged: the read error with status and file name.
  WriteFile(glo(), PutBytes(out).left(20));
  EXPECT_EQ(MessageOf([&] { LoadDefaultParameters(&p); }),
            QStringLiteral("Fehler (-3) beim Lesen der Zuschlagsparameterdatei \"%1\". %2").arg(glo(), kCutShort));
  // An empty file gets its own reason text.
  WriteFile(glo(), QByteArray());
  EXPECT_EQ(MessageOf([&] { LoadParameterFile(glo()); }),
            QStringLiteral("Fehler (-3) beim Lesen der Zuschlagsparameterdatei \"%1\". Die Datei ist leer.").arg(glo()));
  const QString missing = app.stammPfad + QStringLiteral("fehlt.glo");
  // A missing file fails on opening, with status -1.
  EXPECT_EQ(MessageOf([&] { LoadParameterFile(missing); }),
            QStringLiteral("Fehler (-1) beim Öffnen der Zuschlagsparameterdatei \"%1\". Die Datei oder der Ordner "
                           "existiert nicht.").arg(missing));
  const QString noFolder = app.stammPfad + QStringLiteral("kein/Ordner.glo");
  // A missing folder fails on creating the file, and no reason text is appended.
  EXPECT_EQ(MessageOf([&] { SaveParameter(noFolder, &out); }),
            QStringLiteral("Fehler (-1) beim Anlegen der Zuschlagsparameterdatei \"%1\".").arg(noFolder));
  // None of these errors, nor the silent clear, leave messages behind.
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(Parameter, SourceTextsAndOlderRecords) {
  QString t;
  // Origins 0 to 2 map to the three texts; 3 throws.
  for (auto [h, text] : {std::pair{0, "Grundeinstellungen"}, {1, "Kostenstelle"}, {2, "individuell"}}) {
    GetParametersSourceStr(static_cast<uint8_t>(h), t);
    EXPECT_EQ(t, QString::fromLatin1(text));
  }
  EXPECT_EQ(MessageOf([&] { GetParametersSourceStr(3, t); }), QStringLiteral("Unbekannte Zuschlagsherkunft (3)."));

  // An older fixed record: bytes 0 and 1 set the waiting-time and Zunbe-verzuschlagt options, then
  // seven six-byte Real48 values start at offset 2 in the order of the comment below.
  QByteArray rec(kRecord60Size, '\0');
  rec[0] = 1;
  rec[1] = 1;
  const long double values[] = {1, 2, 3, 4, 5, 6, 7};  // Zer, Zvp, Zvs, Zunbe, Zsonst, Zrer, Zrv
  for (int i = 0; i < 7; ++i) {
    const tReal48Bytes b = PackReal48(values[i]);
    rec.replace(2 + 6 * i, 6, QByteArray(reinterpret_cast<const char*>(b.data()), 6));
  }
  auto p = tParameter::CreateFromRecord60(rec);
  EXPECT_TRUE(p->GetWartezeitAnrechnung());
  EXPECT_TRUE(p->GetZunbeVerzuschlagt());
  EXPECT_EQ(p->GetZer(), 1.0L);
  EXPECT_EQ(p->GetZvp(), 2.0L);
  EXPECT_EQ(p->GetZvs(), 3.0L);
  EXPECT_EQ(p->GetZunbeGespeichert(), 4.0L);
  EXPECT_EQ(p->GetZsonst(), 5.0L);
  EXPECT_EQ(p->GetZrer(), 6.0L);
  EXPECT_EQ(p->GetZrv(), 7.0L);
  // The last value ends at 2 + 6 · 7 = 44, so 43 bytes are one short and must throw.
  EXPECT_THROW(tParameter::CreateFromRecord60(rec.left(43)), EDevException);
  // Fixes the Real48 encoding of 1.0 that the older layouts above are built from.
  EXPECT_EQ(hex(QByteArray(reinterpret_cast<const char*>(PackReal48(1.0L).data()), 6)),
            QStringLiteral("81 00 00 00 00 00"));
}

TEST_F(Parameter, EveryCutOfAParameterFileIsAReadError) {
  tParameter out;
  out.SetZer(3);
  out.TuVereinbart = true;
  AddRange(out, 50, 20);
  AddRange(out, 100, 25);
  const QByteArray whole = PutBytes(out);
  // Every prefix from 0 bytes up to one byte short is tried; length 0 reports an empty file, all
  // others a file cut short.
  for (int n = 0; n < whole.size(); ++n) {
    WriteFile(glo(), whole.left(n));
    EXPECT_EQ(MessageOf([&] { LoadParameterFile(glo()); }),
              QStringLiteral("Fehler (-3) beim Lesen der Zuschlagsparameterdatei \"%1\". %2")
                  .arg(glo(), n == 0 ? QStringLiteral("Die Datei ist leer.") : kCutShort))
        << n;
  }
  // The whole file still loads, so the errors come from the cuts alone.
  WriteFile(glo(), whole);
  EXPECT_TRUE(LoadParameterFile(glo())->IsEqual(&out, 0x1FFF));
}

TEST_F(Parameter, AFullDiskAtAnyWriteKeepsTheOldParameterFileAndSaysSo) {
  tParameter out;
  out.SetZer(12.5L);
  AddRange(out, 40, 15);
  // Writes a first file whose bytes must survive every failed save.
  SaveDefaultParameters(&out);
  const QByteArray old = PutBytes(out);
  // The callback adds a range so that each save has new content; it returns false when the save
  // went through, and true after checking the write error text with status -4.
  testsupport::expectFullDiskKeepsFile(glo(), [&] {
    AddRange(out, 50, 20);
    const QString message = MessageOf([&] { SaveDefaultParameters(&out); });
    if (message == QStringLiteral("<no exception>")) return false;
    EXPECT_EQ(message, QStringLiteral("Fehler (-4) beim Schreiben der Zuschlagsparameterdatei \"%1\".").arg(glo()));
    return true;
  });
  // Loading afterwards must give exactly the old bytes.
  tParameter back;
  LoadDefaultParameters(&back);
  EXPECT_EQ(PutBytes(back), old);
}

TEST_F(Parameter, ARangeWhoseLimitOrSurchargeIsNoNumberIsAReadError) {
  // The limit 50 or the surcharge 20 of a stored range replaced by an infinity, a NaN or an
  // unnormal (an exponent without the integer bit, which arithmetic takes for a NaN): the file is
  // refused as damaged, never read into surcharges that are no number.
  const auto bytesOf = [](long double v) {
    QByteArray b(10, '\0');
    std::memcpy(b.data(), &v, 10);
    return b;
  };
  QByteArray unnormal = bytesOf(50.0L);
  // Byte 7 is the top mantissa byte; clearing its high bit removes the explicit integer bit while
  // the exponent stays non-zero.
  unnormal[7] = static_cast<char>(unnormal[7] & 0x7F);
  const QByteArray wrong[] = {bytesOf(std::numeric_limits<long double>::infinity()),
                              bytesOf(-std::numeric_limits<long double>::infinity()),
                              bytesOf(std::numeric_limits<long double>::quiet_NaN()), unnormal};
  tParameter out;
  AddRange(out, 50, 20);
  const QByteArray whole = PutBytes(out);
  for (long double stored : {50.0L, 20.0L}) {
    // Finds where 50 or 20 sits in the stored bytes; each bad value is written over exactly those
    // ten bytes.
    const qsizetype at = whole.indexOf(bytesOf(stored));
    ASSERT_GE(at, 0);
    for (const QByteArray& w : wrong) {
      SCOPED_TRACE(hex(w).toStdString());
      QByteArray file = whole;
      file.replace(at, 10, w);
      WriteFile(glo(), file);
      // Each bad value must be refused as damaged content, not as a file cut short.
      EXPECT_EQ(MessageOf([&] { LoadParameterFile(glo()); }),
                QStringLiteral("Fehler (-3) beim Lesen der Zuschlagsparameterdatei \"%1\". Der Inhalt der Datei ist "
                               "beschädigt.").arg(glo()));
    }
  }
  // The smallest and largest finite values read back.
  for (long double v : {std::numeric_limits<long double>::denorm_min(), std::numeric_limits<long double>::max()}) {
    tParameter p;
    p.TuVereinbart = true;
    AddRange(p, v, -v);
    WriteFile(glo(), PutBytes(p));
    const auto back = LoadParameterFile(glo());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsEqual(&p, 0x1FFF));
  }
}

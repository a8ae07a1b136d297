/*
 * Checks the field descriptions that tParameter, tLoadingScope and tLoadingScopes publish through
 * CreateClassInfo, and the values they hand out and take through TransferFieldData. Read and Write
 * build a one-step field path that starts at the object's own class id and names one field by
 * class number and field number, then move a dtExtended value through it. Besides names and types,
 * the tests show which fields are computed or read-only, that writes to them report success yet
 * change nothing, and how preset 1 marks five surcharge fields read-only.
 */
#include <gtest/gtest.h>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "masterdata/parameter.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;

namespace {

struct ParameterFields : ::testing::Test {
  void SetUp() override { PrepareOnce(); }
  TestApp app;
};

// Starts the path at the object's class id and adds the single field made from cls and nr.
std::unique_ptr<tFieldPath> PathTo(uint16_t first, uint16_t cls, uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(first);
  p->AddField(MakeFieldID(cls, nr), false, true, -1);
  return p;
}

// Reads one field as dtExtended; the EXPECT inside names the field that failed, and the optional
// displayFlag receives the flag the object set on the value.
long double Read(tStreamable& obj, uint16_t cls, uint16_t nr, uint8_t* displayFlag = nullptr) {
  tDataValue v(dtExtended);
  auto path = PathTo(obj.GetClassID(), cls, nr);
  EXPECT_TRUE(obj.TransferFieldData(path.get(), &v, false, 0)) << cls << "/" << nr;
  if (displayFlag) *displayFlag = v.DisplayFlag;
  return v.Get<long double>();
}

// Returns what TransferFieldData returns on writing, which is true even for read-only fields that
// ignore the value.
bool Write(tStreamable& obj, uint16_t cls, uint16_t nr, long double x) {
  tDataValue v(dtExtended);
  v.Set(x);
  auto path = PathTo(obj.GetClassID(), cls, nr);
  return obj.TransferFieldData(path.get(), &v, true, 0);
}

}  // namespace

TEST_F(ParameterFields, Descriptions) {
  const tParameter p;
  std::unique_ptr<tClassInfo> ci = p.CreateClassInfo();
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->ClassID, kParameterClassID);
  EXPECT_EQ(ci->GetName(), QStringLiteral("Zuschläge"));
  // Fourteen fields in all; number 9 under 20000 is left out, as checked below.
  EXPECT_EQ(ci->Count(), 14);
  struct Field {
    uint16_t cls, nr;
    const char* name;
    tDataType type;
    bool readOnly;
  };
  for (const Field& f : {Field{20000, 1, "Zrer", dtExtended, false}, Field{20000, 2, "Zrv", dtExtended, false},
                         Field{20000, 3, "Zer", dtExtended, false}, Field{20000, 4, "Zvp", dtExtended, false},
                         Field{20000, 5, "Zvs", dtExtended, false}, Field{20000, 6, "Zunbe", dtExtended, false},
                         Field{20000, 7, "Zsonst", dtExtended, false}, Field{20000, 8, "Zflex", dtExtended, false},
                         Field{20000, 10, "Zv", dtExtended, true}, Field{20000, 11, "Zv+Zer+ZSonst", dtExtended, true},
                         Field{21052, 12, "tu vereinbart", dtBoolean, true},
                         Field{21052, 13, "Anzahl Zuschlagsbereiche", dtInt16, true},
                         Field{21052, 14, "Zuschlagsbereiche", dtList, true},
                         Field{21052, 15, "Herkunft", dtShortString, true}}) {
    tBasicClassField* cf = ci->FindFieldByID(MakeFieldID(f.cls, f.nr));
    ASSERT_NE(cf, nullptr) << f.name;
    EXPECT_EQ(cf->GetName(), QString::fromUtf8(f.name));
    EXPECT_EQ(cf->DataType, f.type) << f.name;
    // A list field is read-only through its link flag.
    if (f.type != dtList) {
      EXPECT_EQ(cf->IsFixedReadOnly(), f.readOnly) << f.name;
    }
  }
  EXPECT_EQ(ci->FindFieldByID(MakeFieldID(20000, 9)), nullptr);
  auto* list = dynamic_cast<tListClassField*>(ci->FindFieldByID(MakeFieldID(21052, 14)));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->SubClassID, kLoadingScopeClassID);
  // The list holds tLoadingScope items and carries link flag 1.
  EXPECT_EQ(list->ReadOnlyLink, 1);

  std::unique_ptr<tClassInfo> range = tLoadingScope().CreateClassInfo();
  EXPECT_EQ(range->GetName(), QStringLiteral("Tarifzuschlagsbereich"));
  EXPECT_EQ(range->Count(), 3);
  EXPECT_EQ(range->FindFieldByID(MakeFieldID(21050, 1))->GetName(), QStringLiteral("Untere Grenze"));
  std::unique_ptr<tClassInfo> ranges = tLoadingScopes().CreateClassInfo();
  EXPECT_EQ(ranges->GetName(), QStringLiteral("Tarifzuschlagsbereiche"));
  EXPECT_EQ(ranges->FindFieldByID(MakeFieldID(21051, 1))->GetName(), QStringLiteral("Anzahl"));
  EXPECT_EQ(ranges->FindFieldByID(MakeFieldID(21051, 2))->DataType, dtList);
}

TEST_F(ParameterFields, TransferOfTheSurcharges) {
  tParameter p;
  p.SetZrer(1);
  p.SetZrv(2);
  p.SetZer(3);
  p.SetZvp(4);
  p.SetZvs(5);
  p.SetZunbe(6);
  p.SetZsonst(7);
  p.SetZflex(8);
  const long double expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  // Fields 1 to 8 return the eight surcharges in the order set above; expected[0] only pads, so
  // the index equals the field number.
  for (uint16_t nr = 1; nr <= 8; ++nr) EXPECT_EQ(Read(p, 20000, nr), expected[nr]) << nr;
  EXPECT_EQ(Read(p, 20000, 10), 9.0L);   // Zvp + Zvs
  EXPECT_EQ(Read(p, 20000, 11), 19.0L);  // + Zer + Zsonst

  // The modified flag is cleared so the next writes show whether they mark a change.
  p.ClearModified();
  EXPECT_TRUE(Write(p, 20000, 2, 2));  // unchanged: not modified
  EXPECT_FALSE(p.IsModified());
  EXPECT_TRUE(Write(p, 20000, 4, 12.5L));
  EXPECT_EQ(p.GetZvp(), 12.5L);
  EXPECT_TRUE(p.IsModified());
  EXPECT_TRUE(Write(p, 20000, 6, 9));
  // Field 6 writes the stored Zunbe, not the value GetZunbe computes.
  EXPECT_EQ(p.GetZunbeGespeichert(), 9.0L);
  // The computed fields take nothing.
  EXPECT_TRUE(Write(p, 20000, 10, 99));
  // Field 10 stays Zvp + Zvs = 12.5 + 5 = 17.5 after the ignored write of 99.
  EXPECT_EQ(Read(p, 20000, 10), 17.5L);

  // Zunbe from the tariff ranges when "tu vereinbart".
  p.TuVereinbart = true;
  p.Bereiche->Add(tLoadingScope::CreateGrenze(50, 20));
  // Field 6 now reads the first range's 20 instead of the stored 9.
  EXPECT_EQ(Read(p, 20000, 6), 20.0L);

  // Preset 1: five fields are handed out read-only and keep their values.
  app.variant1 = true;
  p.TuVereinbart = false;
  // With TuVereinbart cleared, field 6 reads the stored value again; each of the five fields comes
  // with display flag 1, and a write of 55 returns true but neither changes it nor marks the
  // object modified.
  for (uint16_t nr : {1, 3, 6, 7, 8}) {
    uint8_t flag = 0;
    const long double before = Read(p, 20000, nr, &flag);
    EXPECT_EQ(flag, 1) << nr;
    p.ClearModified();
    EXPECT_TRUE(Write(p, 20000, nr, 55));
    EXPECT_EQ(Read(p, 20000, nr), before) << nr;
    EXPECT_FALSE(p.IsModified()) << nr;
  }
  // The flag starts at 9 so the read must really set it to 0; Zrv stays writable under the preset.
  uint8_t flag = 9;
  Read(p, 20000, 2, &flag);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(Write(p, 20000, 2, 55));
  EXPECT_EQ(p.GetZrv(), 55.0L);
}

TEST_F(ParameterFields, TransferOfTheRangeFields) {
  tParameter p;
  p.TuVereinbart = true;
  p.Herkunft = 1;
  p.Bereiche->Add(tLoadingScope::CreateGrenze(50, 20));
  p.Bereiche->Add(tLoadingScope::CreateGrenze(100, 25));

  // Boolean field 12 reads TuVereinbart as 1, field 13 the range count, and field 15 the origin
  // text for Herkunft 1.
  tDataValue b(dtBoolean);
  auto path = PathTo(kParameterClassID, 21052, 12);
  EXPECT_TRUE(p.TransferFieldData(path.get(), &b, false, 0));
  EXPECT_EQ(b.Get<uint8_t>(), 1);
  tDataValue n(dtInt16);
  path = PathTo(kParameterClassID, 21052, 13);
  EXPECT_TRUE(p.TransferFieldData(path.get(), &n, false, 0));
  EXPECT_EQ(n.Get<int16_t>(), 2);
  tDataValue h(dtShortString);
  path = PathTo(kParameterClassID, 21052, 15);
  EXPECT_TRUE(p.TransferFieldData(path.get(), &h, false, 0));
  EXPECT_EQ(h.GetText(), QStringLiteral("Kostenstelle"));
  // Read-only: a write changes nothing.
  b.Set<uint8_t>(0);
  path = PathTo(kParameterClassID, 21052, 12);
  EXPECT_TRUE(p.TransferFieldData(path.get(), &b, true, 0));
  EXPECT_TRUE(p.TuVereinbart);

  // The list field hands out the range list itself, not a copy, and with a count value only its
  // size.
  path = PathTo(kParameterClassID, 21052, 14);
  tListDataValue list;
  EXPECT_TRUE(p.TransferFieldData(path.get(), &list, false, 0));
  EXPECT_EQ(list.List(), p.Bereiche->Bereiche.get());
  tItemCountDataValue count;
  EXPECT_TRUE(p.TransferFieldData(path.get(), &count, false, 0));
  EXPECT_EQ(count.GetCount(), 2);

  // On a range, field 1 is the lower limit taken from the range before it, 2 the upper limit and 3
  // the surcharge; writing field 3 leaves 25.
  tLoadingScope& second = *p.Bereiche->GetBereich(1);
  EXPECT_EQ(Read(second, 21050, 1), 50.0L);
  EXPECT_EQ(Read(second, 21050, 2), 100.0L);
  EXPECT_EQ(Read(second, 21050, 3), 25.0L);
  EXPECT_TRUE(Write(second, 21050, 3, 1));
  EXPECT_EQ(second.Zuschlag, 25.0L);
  tDataValue anzahl(dtInt16);
  path = PathTo(kLoadingScopesClassID, 21051, 1);
  // The list object has its own count field under 21051.
  EXPECT_TRUE(p.Bereiche->TransferFieldData(path.get(), &anzahl, false, 0));
  EXPECT_EQ(anzahl.Get<int16_t>(), 2);

  // Other field ids go to the inherited transfer.
  tDataValue other(dtExtended);
  // Unknown field 16 and the left-out 20000/9 both return false.
  path = PathTo(kParameterClassID, 21052, 16);
  EXPECT_FALSE(p.TransferFieldData(path.get(), &other, false, 0));
  path = PathTo(kParameterClassID, 20000, 9);
  EXPECT_FALSE(p.TransferFieldData(path.get(), &other, false, 0));
}

// The form-definition tree: class list, classes, types and the three layout kinds.
#include <gtest/gtest.h>

#include "base/fields/fieldtestsupport.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/forms/screentableversion.h"
#include "formtestsupport.h"

using namespace fieldtest;
using namespace formtest;
using platform::tRect;

namespace {

struct FormularTree : ::testing::Test {
  Registry registry;
  // Each test registers the form classes and the test object into its own Registry.
  FormularTree() {
    RegisterFormularClasses();
    RegisterTestObject();
  }
};

// A test object as stored: class id and bounds, no path.
Bytes& Obj(Bytes& b, int l, int t, int r, int bo) {
  // The trailing u16 0 stands where Store puts the path object, so this object is stored without a
  // path.
  return b.u16(kTestObjectID).u32(l).u32(t).u32(r).u32(bo).u16(0);
}

// The stored tree: class 30000 "Auftrag" with the types "Druck" (kind 2, A4 portrait, one
// print layout "Liste" no. 1) and "Maske" (kind 0, one screen mask "Eingabe" no. 3).
QByteArray StoredTree() {
  Bytes b;
  // Class list 26000 with one class. Each collection count is followed by two u16 5s.
  b.u16(26000).u16(1).u16(5).u16(5);
  // Class kAuftrag "Auftrag" with two types.
  b.u16(26001).u16(kAuftrag).str("Auftrag").u16(2).u16(5).u16(5);
  // "Druck": name, kind, page size, versions.
  b.u16(26002).str("Druck").u8(2).u16(2100).u16(2970).u16(1).u16(5).u16(5);
  // Print layout 26020 with one object.
  b.u16(26020).u8(0).u16(1).u16(10).u16(5);
  Obj(b, 100, 200, 300, 400);
  // Version 1, "Liste", flags 7, which the round-trip test reads back as Flags.
  b.u16(1).str("Liste").u8(7);
  // Margins: left 200, then 150, then 100, and bottom 250. These are followed by ShowHeader 1 and
  // the header heading and title.
  b.u32(200).u32(150).u32(100).u32(250).u8(1).str("Kopf").str("Titel");
  b.u8(0);  // type duplicates
  // Type "Maske": kind 0, page 0 x 0, one version.
  b.u16(26002).str("Maske").u8(0).u16(0).u16(0).u16(1).u16(5).u16(5);
  // Screen mask 26003 with no objects: version 3, "Eingabe", flags 0.
  b.u16(26003).u8(0).u16(0).u16(10).u16(5).u16(3).str("Eingabe").u8(0);
  b.u8(0);
  b.u8(0);  // class duplicates
  b.u8(0);  // list duplicates
  return b.b;
}

std::unique_ptr<tFormularClassList> LoadedTree() {
  // Null when the bytes do not load as a class list. InitAfterLoad links each version to its type
  // and each type to its class.
  auto list = LoadedAs<tFormularClassList>(StoredTree());
  if (list) list->InitAfterLoad();
  return list;
}

QStringList Texts(const tFormularVersionLines& lines) {
  QStringList r;
  for (const auto& l : lines) r << l.first;
  return r;
}

}  // namespace

TEST_F(FormularTree, RoundTripsByteForByteAndLinks) {
  auto list = LoadedTree();
  ASSERT_TRUE(list);
  // Storing the loaded tree must give exactly the input bytes.
  EXPECT_EQ(Stored(list.get()), StoredTree());

  tFormularVersion* v = list->FindVersion(kAuftrag, QStringLiteral("Druck"), 1);
  auto* print = dynamic_cast<tPrintingVersion*>(v);
  ASSERT_TRUE(print);
  EXPECT_EQ(print->Flags, 7);
  EXPECT_EQ(print->MarginLeft, 200);
  EXPECT_EQ(print->MarginBottom, 250);
  EXPECT_EQ(print->ShowHeader, 1);
  EXPECT_EQ(print->HeaderHeading, QStringLiteral("Kopf"));
  EXPECT_EQ(print->HeaderTitle, QStringLiteral("Titel"));
  // Linked depth first: object -> version -> type -> class.
  ASSERT_EQ(print->Count(), 1);
  EXPECT_EQ(print->ObjectAtIndex(0)->Version, print);
  ASSERT_TRUE(print->Owner);
  EXPECT_EQ(print->Owner->Name, QStringLiteral("Druck"));
  EXPECT_EQ(print->Owner->Owner, list->FindClass(kAuftrag));
  // Print layouts use the factor 10 with millimetres as the unit, and screen masks use the factor
  // 1 with pixels.
  EXPECT_EQ(print->GetCoordFactor(), 10);
  EXPECT_EQ(print->GetCoordUnitName(), QStringLiteral("mm"));
  auto* mask = list->FindVersion(kAuftrag, QStringLiteral("Maske"), 3);
  ASSERT_TRUE(dynamic_cast<tScreenMaskVersion*>(mask));
  EXPECT_EQ(mask->GetCoordFactor(), 1);
  EXPECT_EQ(mask->GetCoordUnitName(), QStringLiteral("Pixel"));
}

TEST_F(FormularTree, FindVersionIgnoresCaseAndMissingStepsGiveNil) {
  auto list = LoadedTree();
  ASSERT_TRUE(list);
  tFormularVersion* v = list->FindVersion(kAuftrag, QStringLiteral("Druck"), 1);
  ASSERT_TRUE(v);
  for (const char* name : {"druck", "DRUCK", "dRuCk"})
    EXPECT_EQ(list->FindVersion(kAuftrag, QString::fromLatin1(name), 1), v) << name;
  // An unknown class, type name or version number each gives nullptr instead of raising.
  EXPECT_EQ(list->FindVersion(kKunde, QStringLiteral("Druck"), 1), nullptr);
  EXPECT_EQ(list->FindVersion(kAuftrag, QStringLiteral("Drucke"), 1), nullptr);
  EXPECT_EQ(list->FindVersion(kAuftrag, QStringLiteral("Druck"), 2), nullptr);
}

TEST_F(FormularTree, TypeNamesCompareAfterAnsiUpperCasing) {
  EXPECT_EQ(CompareFormularTypeNames(QStringLiteral("élan"), QStringLiteral("ÉLAN")), 0);
  // ß is not expanded to SS, so at the fifth letter ß sorts after S and the result is 1.
  EXPECT_EQ(CompareFormularTypeNames(QStringLiteral("straße"), QStringLiteral("STRASSE")), 1);
  EXPECT_EQ(CompareFormularTypeNames(QStringLiteral("abc"), QStringLiteral("ABD")), -1);
}

TEST_F(FormularTree, VersionsSortAsUnsignedNumbers) {
  tFormularType type(QStringLiteral("T"), 0, 0, 0);
  // 65535 sorts last, so version numbers compare unsigned; a signed 16-bit order would read it as
  // -1 and put it first.
  for (uint16_t no : {65535, 2, 300}) {
    auto v = MakeStreamable<tScreenMaskVersion>();
    v->VersionNo = no;
    type.Insert(std::move(v));
  }
  ASSERT_EQ(type.Count(), 3);
  EXPECT_EQ(type.VersionAt(0)->VersionNo, 2);
  EXPECT_EQ(type.VersionAt(2)->VersionNo, 65535);
  EXPECT_EQ(type.FindVersion(65535), type.VersionAt(2));
}

TEST_F(FormularTree, FillVersionListLines) {
  auto list = LoadedTree();
  ASSERT_TRUE(list);
  // A print layout with its page format; a screen mask under a print kind shows a blank.
  auto* maske = list->FindClass(kAuftrag)->FindType(QStringLiteral("maske"));
  // Turning the mask's type into kind 2 lists it among the print layouts. A mask has no page
  // format, so its format column shows a single blank.
  maske->Kind = 2;
  tFormularVersionLines lines;
  list->FillVersionList(&lines, kAuftrag, 2, true, true);
  EXPECT_EQ(Texts(lines), QStringList({QStringLiteral("Auftrag\tA4 (Hochformat)\tListe"),
                                       QStringLiteral("Auftrag\t \tEingabe")}));
  EXPECT_EQ(lines[0].second, list->FindVersion(kAuftrag, QStringLiteral("Druck"), 1));
  lines.clear();
  // With the second flag off, the page-format column is left out.
  list->FillVersionList(&lines, kAuftrag, 2, true, false);
  EXPECT_EQ(Texts(lines).first(), QStringLiteral("Auftrag\tListe"));
  lines.clear();
  // With the first flag off, only the version names remain, even though the second flag is set.
  list->FillVersionList(&lines, kAuftrag, 2, false, true);
  EXPECT_EQ(Texts(lines), QStringList({QStringLiteral("Liste"), QStringLiteral("Eingabe")}));

  // Unknown class or kind: the list stays as it was.
  list->FillVersionList(&lines, kKunde, 2, true, true);
  list->FillVersionList(&lines, kAuftrag, 9, true, true);
  list->FillVersionList(nullptr, kAuftrag, 2, true, true);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(FormularTree, HasTypeKind) {
  auto list = LoadedTree();
  ASSERT_TRUE(list);
  // The tree holds a kind 2 type and a kind 0 type; any other kind, or any other class, gives
  // false.
  EXPECT_TRUE(list->HasTypeKind(kAuftrag, 2));
  EXPECT_TRUE(list->HasTypeKind(kAuftrag, 0));
  EXPECT_FALSE(list->HasTypeKind(kAuftrag, 7));
  EXPECT_FALSE(list->HasTypeKind(kKunde, 0));
}

TEST_F(FormularTree, BrokenLinksRaise) {
  tFormularType type(QStringLiteral("T"), 0, 0, 0);
  // Linking a type without its class, or a version without its type, raises.
  EXPECT_EQ(MessageOf([&] { type.InitAfterLoad(nullptr); }),
            QStringLiteral("Ungültige Formularklasse."));
  tPrintingVersion v;
  EXPECT_EQ(MessageOf([&] { v.InitAfterLoad(nullptr); }),
            QStringLiteral("Ungültiger Formulartyp."));
  EXPECT_EQ(MessageOf([] { GetFormularOrientation(static_cast<const tFormularType*>(nullptr)); }),
            QStringLiteral("Ungültige Formulartyp-Instanz."));
  // 2970 wide and 2100 high is A4 landscape: orientation 2, paper size 2.
  tFormularType a4(QStringLiteral("A4"), 2, 2970, 2100);
  EXPECT_EQ(GetFormularOrientation(&a4), 2);
  EXPECT_EQ(GetFormularPaperSize(&a4), 2);
}

TEST_F(FormularTree, DamagedTreesEndWithTheStreamStatus) {
  const QByteArray good = StoredTree();
  // Every cut, and every byte changed, loads without a crash; linking raises at most.
  auto load = [](const QByteArray& bytes) {
    tTVMemoryStream s;
    s.SetData(bytes);
    std::unique_ptr<tStreamable> o = s.Get();
    if (auto* list = dynamic_cast<tFormularClassList*>(o.get())) {
      try {
        list->InitAfterLoad();
        list->FindVersion(kAuftrag, QStringLiteral("Druck"), 1);
      } catch (const Exception&) {
      }
    }
  };
  // Every prefix of the stored tree is loaded, and so is every single byte replaced by 0x00, 0x7F
  // or 0xFF.
  for (int n = 0; n < good.size(); ++n) {
    load(good.left(n));
    for (int v : {0x00, 0x7F, 0xFF}) {
      QByteArray bad = good;
      bad[n] = static_cast<char>(v);
      load(bad);
    }
  }
  // A count beyond the collection limit.
  Bytes b;
  // A type whose version count is 20000 must fail with the stream's ReadError status.
  b.u16(26002).str("T").u8(0).u16(0).u16(0).u16(20000).u16(5).u16(5);
  tTVMemoryStream s;
  s.SetData(b.b);
  s.Get();
  EXPECT_EQ(s.GetStatus(), streamstatus::ReadError);
}

// ---- The three layout kinds ----------------------------------------------------------------

TEST_F(FormularTree, ScreenTableKeepsItsFieldsInStoredOrder) {
  Bytes b;
  b.u16(26014).u8(1).u8(2).u8(3).str("D").u16(5).str("F").u16(7).u8(8).u16(9);
  // Version number 12, name "Tabelle".
  b.u8(0).u16(0).u16(4).u16(2).u16(12).str("Tabelle").u8(0);
  auto t = LoadedAs<tScreenTableVersion>(b.b);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->A, 1);
  EXPECT_EQ(t->B, 2);
  EXPECT_EQ(t->C, 3);
  EXPECT_EQ(t->D, QStringLiteral("D"));
  EXPECT_EQ(t->E, 5);
  EXPECT_EQ(t->F, QStringLiteral("F"));
  EXPECT_EQ(t->G, 7);
  EXPECT_EQ(t->H, 8);
  EXPECT_EQ(t->I, 9);
  EXPECT_EQ(t->VersionNo, 12);
  EXPECT_EQ(Stored(t.get()), b.b);
}

TEST_F(FormularTree, ScreenMaskSortsByTopThenLeftAfterLoading) {
  Bytes b;
  b.u16(26003).u8(0).u16(4).u16(4).u16(5);
  Obj(b, 50, 20, 60, 30);
  Obj(b, 10, 20, 20, 30);
  Obj(b, 90, -5, 99, 0);
  // The sort uses the stored Top 40 even though Bottom 10 lies above it.
  Obj(b, 0, 40, 5, 10);  // stored upside down: its stored Top counts
  b.u16(1).str("M").u8(0);
  auto m = LoadedAs<tScreenMaskVersion>(b.b);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->IndexNr(), 1);
  std::vector<std::pair<int, int>> order;
  for (int i = 0; i < m->Count(); ++i) {
    auto* o = dynamic_cast<tTestObject*>(m->At(i));
    order.emplace_back(o->Bounds.Top, o->Bounds.Left);
  }
  // The order is by Top first, then by Left.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{-5, 90}, {20, 10}, {20, 50}, {40, 0}}));
  // Objects inserted later take their place, also at a position already taken.
  auto again = std::make_unique<tTestObject>(m.get(), tRect{10, 20, 15, 25});
  tTestObject* raw = again.get();
  // An object whose Top and Left equal an existing object's goes after it. Here the old (20, 10)
  // stays at index 2 and the new one lands at 3, once (0, 0) has been inserted at index 1.
  EXPECT_TRUE(m->Insert(std::move(again)));
  EXPECT_TRUE(m->Insert(std::make_unique<tTestObject>(m.get(), tRect{0, 0, 1, 1})));
  ASSERT_EQ(m->Count(), 6);
  EXPECT_EQ(m->At(3), raw);
  EXPECT_EQ(dynamic_cast<tTestObject*>(m->At(1))->Bounds.Top, 0);
}

TEST_F(FormularTree, PrintingVersionPageFormat) {
  struct Case {
    uint16_t w, h;
    int format;
    const char* text;
  } cases[] = {{2100, 2970, 3, "A4 (Hochformat)"},
               {2105, 2975, 3, "A4 (Hochformat)"},
               {2000, 2970, 0, "(unbekannt)"},
               {4200, 2970, 6, "A3 (Querformat)"}};
  for (const Case& c : cases) {
    tFormularType type(QStringLiteral("T"), 2, c.w, c.h);
    tPrintingVersion v;
    v.InitAfterLoad(&type);
    EXPECT_EQ(v.GetPageFormat(), c.format) << c.w << "x" << c.h;
    QString s;
    v.GetPageFormatStr(s);
    EXPECT_EQ(s, QString::fromUtf8(c.text));
  }
}

TEST_F(FormularTree, PrintingObjectList) {
  tPrintingVersion v;
  IPrintingObjectList& list = v;
  list.ListInsert(std::make_unique<tTestObject>(&v, tRect{0, 0, 100, 100}));
  list.ListInsert(std::make_unique<tTestObject>(&v, tRect{50, 50, 150, 150}));
  EXPECT_EQ(list.GetCount(), 2);
  // Out-of-range indexes give nullptr from GetObject, but ListAt raises ECollectionIndex.
  EXPECT_EQ(list.GetObject(-1), nullptr);
  EXPECT_EQ(list.GetObject(2), nullptr);
  EXPECT_EQ(list.GetObject(1), v.At(1));
  EXPECT_THROW(list.ListAt(2), ECollectionIndex);
  // Overlapping objects: the one stored last.
  EXPECT_EQ(list.ObjectAt(QPoint(75, 75)), v.At(1));
  EXPECT_EQ(list.ObjectAt(QPoint(5, 5)), v.At(0));
  EXPECT_EQ(list.ObjectAt(QPoint(400, 400)), nullptr);
  int index = 0;
  EXPECT_TRUE(list.ListIndexOfObject(v.At(1), index));
  EXPECT_EQ(index, 1);
  // ListDelete hands the object back to the caller. A lookup for it afterwards fails and sets
  // index to -1.
  std::unique_ptr<tStreamable> taken = list.ListDelete(v.At(0));
  ASSERT_TRUE(taken);
  EXPECT_FALSE(list.ListIndexOfObject(taken.get(), index));
  EXPECT_EQ(index, -1);
  // With no table among the objects, FindTable gives nullptr.
  EXPECT_EQ(v.FindTable(), nullptr);
}

namespace {
// A print object that answers the table search: a table, or a container of children.
class tSearchObject : public tTestObject, public IPrintingTableSearch {
 public:
  // table decides the IsPrintingTable answer. Children stays null until a test sets it, and it is
  // what the search descends into.
  tSearchObject(tFormularVersion* v, bool table) : tTestObject(v, {}), Table(table) {}
  bool IsPrintingTable() const override { return Table; }
  IPrintingObjectList* GetChildObjects() override { return Children.get(); }
  bool Table;
  std::unique_ptr<tPrintingVersion> Children;  // any object list will do
};
}  // namespace

TEST_F(FormularTree, FindTableSearchesContainersDepthFirst) {
  tPrintingVersion v;
  v.Insert(std::make_unique<tTestObject>(&v, tRect{}));
  auto group = std::make_unique<tSearchObject>(&v, false);
  group->Children = std::make_unique<tPrintingVersion>();
  auto inner = std::make_unique<tSearchObject>(&v, true);
  tSearchObject* innerRaw = inner.get();
  group->Children->Insert(std::move(inner));
  v.Insert(std::move(group));
  v.Insert(std::make_unique<tSearchObject>(&v, true));
  // The table inside the group, stored second, is found before the top-level table stored third,
  // so the search goes depth first in stored order.
  EXPECT_EQ(v.FindTable(), innerRaw);
}

TEST_F(FormularTree, ReplaceFieldIDChangesEveryUser) {
  Dictionary dictionary;
  for (bool mask : {false, true}) {
    std::unique_ptr<tFormularVersion> v;
    if (mask)
      v = std::make_unique<tScreenMaskVersion>();
    else
      v = std::make_unique<tPrintingVersion>();
    for (int i = 0; i < 3; ++i) {
      auto o = std::make_unique<tTestObject>(v.get(), tRect{i, i, i + 5, i + 5});
      o->Path = Path(kAuftrag, {Fid(kAuftrag, i < 2 ? 1 : 2)});
      v->Insert(std::move(o));
    }
    // Each path using the old id is changed, and the call reports true; a path using another id is
    // left alone.
    EXPECT_TRUE(v->ReplaceFieldID(Fid(kAuftrag, 1), Fid(kAuftrag, 5)));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(dynamic_cast<tTestObject*>(v->At(i))->Path->GetFieldID(0),
                Fid(kAuftrag, i < 2 ? 5 : 2));
    // With no path left using the old id, the call reports false.
    EXPECT_FALSE(v->ReplaceFieldID(Fid(kAuftrag, 1), Fid(kAuftrag, 5)));
  }
}

TEST_F(FormularTree, UnhookedCallsRaiseWithTheirMethodNames) {
  // With this debug setting, calls that have no hook raise "Ereignis nicht zugeordnet." with the
  // method name added.
  SetDebugSettingSource([] { return true; });
  tPrintingVersion p;
  tScreenMaskVersion m;
  struct Case {
    std::function<void()> call;
    const char* method;
  } cases[] = {
      {[&] { p.ExecuteObjectDlg(nullptr, 0); }, "tPrintingVerion.DoExecuteObjectDlg"},
      {[&] { p.SetFieldAttributes(nullptr, 0); }, "tPrintingVerion.DoSetFieldAttributes"},
      {[&] { p.SelectField(nullptr); }, "tPrintingVersion.DoSelectField"},
      {[&] { p.GetCanvas(); }, "tPrintingVersion.DoGetCanvas"},
      {[&] { p.InvalidateRange({}); }, "tPrintingVersion.DoInvalidateRange"},
      {[&] { p.SetMapMode(); }, "tPrintingVersion.DoSetMapMode"},
      {[&] { p.ExecuteTableDlg(nullptr); }, "tPrintingVersion.DoExecuteTableDlg"},
      {[&] { p.SelectTableClass(nullptr, 0); }, "tPrintingVersion.DoSelectTableClass"},
      {[&] { m.ExecuteObjectDlg(nullptr, 0); }, "tScreenMaskVersion.DoExecuteObjectDlg"},
      {[&] { m.SetFieldAttributes(nullptr, 0); }, "tScreenMaskVersion.DoSetFieldAttributes"},
      {[&] { m.SelectField(nullptr); }, "tScreenMaskVersion.DoSelectField."},
      {[&] { m.GetCanvas(); }, "tScreenMaskVersion.DoGetCanvas"},
      {[&] { m.InvalidateRange({}); }, "tScreenMaskVersion.DoInvalidateRange"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.call),
              AddMethodNameToMessage(QStringLiteral("Ereignis nicht zugeordnet."),
                                     QString::fromLatin1(c.method)));
  // GetDesigner without a hook gives nullptr instead of raising.
  EXPECT_EQ(p.GetDesigner(), nullptr);
  // A hook that gives no canvas.
  p.OnGetCanvas = [](tPrintingVersion&) { return nullptr; };
  EXPECT_EQ(MessageOf([&] { p.GetCanvas(); }),
            AddMethodNameToMessage(QStringLiteral("Ungültige Zeichenfläche."),
                                   QStringLiteral("tPrintingVersion.GetCanvas")));
  // Hooks receive their arguments unchanged.
  tTestObject obj(&p, {});
  tFormularObject* seen = nullptr;
  int kind = -1;
  p.OnExecuteObjectDlg = [&](tPrintingVersion&, tFormularObject* o, int k) {
    seen = o;
    kind = k;
    return true;
  };
  // The object passes itself and its dialog kind, which is 0 here, through the version to the
  // hook.
  EXPECT_TRUE(obj.ExecuteObjectDlg());
  EXPECT_EQ(seen, &obj);
  EXPECT_EQ(kind, 0);
  // Resets the debug source so later tests start without it.
  SetDebugSettingSource(nullptr);
}

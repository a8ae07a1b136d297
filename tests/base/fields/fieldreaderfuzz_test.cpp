// Damaged dictionary data: mutations of stored class information with every kind of field
// description, links and paths must load into something usable or stop with a status,
// never crash, loop or leave a list that cannot be searched.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "common/testsupport.h"
#include "base/fields/fieldtestsupport.h"

using namespace fieldtest;

namespace {

// Builds an Auftrag with a link field to the user class 31000 (key and field links made of paths)
// and a formula field. It then adds that user class and Position, and returns the stored list
// bytes as the mutation source.
QByteArray ValidDictionaryData() {
  tClassInfoList list;
  auto auftrag = AuftragInfo();
  auto link = MakeStreamable<tLinkClassField>(kAuftrag, 10, QStringLiteral("Lieferant"), 31000, false);
  link->GetDataLink()->Keys->Insert(MakeStreamable<tFieldLink>(
      Path(kAuftrag, {Fid(kAuftrag, 1)}), Path(kAuftrag, {Fid(kAuftrag, 10), Fid(31000, 1)}), 1));
  link->GetFieldLinks()->Insert(MakeStreamable<tFieldLink>(
      Path(kAuftrag, {Fid(kAuftrag, 10), Fid(31000, 2)}), Path(kAuftrag, {Fid(kAuftrag, 2)}), 2));
  auftrag->AddField(std::move(link));
  auto formula = MakeStreamable<tFormulaClassField>(kAuftrag, 40000, QStringLiteral("Summe"), dtExtended, 0, false);
  formula->SetFormula(QStringLiteral("Nummer*2"));
  auftrag->AddField(std::move(formula));
  list.Insert(std::unique_ptr<tStreamable>(std::move(auftrag)));
  auto user = std::make_unique<tUserClassInfo>(31000, QStringLiteral("Lieferant"), true);
  user->AddField(MakeStreamable<tDBClassField>(31000, 1, QStringLiteral("LNR"), dtInt32, 0, false));
  user->AddField(MakeStreamable<tDBClassField>(31000, 2, QStringLiteral("Firma"), dtShortString, 0, false));
  list.Insert(std::unique_ptr<tStreamable>(std::move(user)));
  list.Insert(std::unique_ptr<tStreamable>(PositionInfo()));
  return Stored(&list);
}

// Exercises a loaded object as program code would: clone it, then do name and prefix lookups, link
// dependencies and path queries on the first path of each link key. Finally it merges the list
// into program, so damaged data also meets the merge.
void Use(tStreamable* obj, tClassInfoList& program) {
  if (!obj) return;
  obj->Clone();
  auto* list = dynamic_cast<tClassInfoList*>(obj);
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    tClassInfo* ci = list->InfoAt(i);
    if (!ci) continue;
    ci->FindFieldByName(QStringLiteral("NUMMER"));
    ci->HasFieldWithPrefix(QStringLiteral("Lie"));
    ci->GetMaxFieldNr();
    for (int k = 0; k < ci->LinkFields().Count(); ++k) {
      auto* link = dynamic_cast<tLinkClassField*>(ci->LinkFields().At(k));
      auto path = Path(kAuftrag, {Fid(kAuftrag, 1)});
      link->DependsOnEx(ci, path.get());
      QString text;
      if (tFieldLinkList* keys = link->GetLinkKeys())
        for (int j = 0; j < keys->Count(); ++j)
          if (tFieldLink* l = keys->LinkAt(j); l && l->First) {
            l->First->GetPathText(QStringLiteral("."), true, text);
            l->First->InList(false);
            l->First->GetListFieldCount();
            l->First->IsReadOnlyPath();
          }
    }
  }
  program.Merge(*list);
}

}  // namespace

TEST(FieldReaderFuzz, DamagedDictionaryDataLoadsOrStops) {
  Registry registry;
  RegisterClassInfoListClass();
  Dictionary dictionary;
  const QByteArray valid = ValidDictionaryData();
  // A size floor so the random offsets and truncation points spread over a real layout, not a few
  // bytes.
  ASSERT_GT(valid.size(), 200);
  {
    tClassInfoList program;
    // The undamaged data must round-trip byte for byte and pass Use before any mutation is tried.
    auto back = Loaded(valid);
    ASSERT_TRUE(back);
    EXPECT_EQ(Stored(back.get()), valid);
    Use(back.get(), program);
  }

  // The fixed seed makes every run, and so any failing mutation, repeat identically.
  std::mt19937 rng(20261212);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Runs stop at 3000 or after three seconds, whichever comes first. The check at the end still
  // demands more than 100 runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int run = 0;
  for (; run < 3000 && std::chrono::steady_clock::now() < deadline; ++run) {
    QByteArray data = valid;
    // One mutation in three truncates the data at a random length. The others overwrite one to
    // four random bytes.
    if (pick(3) == 0) {
      data.truncate(pick(data.size()));
    } else {
      for (int k = 1 + pick(4); k > 0; --k) data[pick(data.size())] = static_cast<char>(rng());
    }
    tTVMemoryStream s;
    s.SetData(data);
    std::unique_ptr<tStreamable> obj;
    try {
      obj = s.Get();
    } catch (const Exception&) {
      continue;  // a guard of the collections: a clear error, not a crash
    }
    tClassInfoList program;
    // The target already holds an Auftrag, so merging meets an existing class id rather than an
    // empty list.
    program.Insert(std::unique_ptr<tStreamable>(AuftragInfo()));
    try {
      Use(obj.get(), program);
    } catch (const Exception&) {
    }
  }
  EXPECT_GT(run, 100);
  // Clears what the test presenter gathered during the runs, so it does not carry over into later
  // tests.
  testsupport::presenter().clear();
}

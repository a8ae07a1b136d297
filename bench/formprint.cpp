// Speed of the form print engine in data-row mode: 10,000 data objects through a table of 30
// rows a page with 8 fields a row. Held against one second for the layout of all pages and
// 20 ms for recording one page.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formprint/formularprinting.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingtable.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace {

// With 30 rows a page, 10,000 objects must give (10000 + 29) / 30 = 334 pages, which the layout
// benchmark checks.
constexpr int kObjects = 10000;
constexpr uint16_t kClass = 30200;
// Field i + 1 has type kTypes[i]; the same table defines the class fields in Setup and picks the
// value kind in tRow.
const tDataType kTypes[8] = {dtShortString, dtInt32, dtDouble, dtShortString,
                             dtInt32, dtDouble, dtShortString, dtShortString};

// A data object that only hands out values: writes into it are refused, and every value is
// computed from its number.
class tRow : public tStreamable {
 public:
  explicit tRow(int no) : No(no) {}
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    if (toObject) return false;
    // The field number, 1 to 8, is read from the upper 16 bits of the path's last field ID. It
    // chooses the type and scales the value: row 3, field 2 (dtInt32) gives 6.
    const int nr = static_cast<int>(path->GetFieldID(path->Count() - 1) >> 16);
    switch (kTypes[nr - 1]) {
      case dtInt32: value->Set<int32_t>(No * nr); break;
      // Row 4, field 3 gives 4 * 0.25 + 3 = 4.0.
      case dtDouble: value->Set<double>(No * 0.25 + nr); break;
      default: value->Set<QString>(QStringLiteral("Zeile %1 Feld %2").arg(No).arg(nr)); break;
    }
    return true;
  }
  int No;
};

// The tag handed between supply calls; Index is the position in Setup::rows.
struct Tag : tInstanceInfo {
  int Index = 0;
};

// Registry, dictionary, printer and a layout of one table.
struct Setup {
  QTemporaryDir dir;
  std::unique_ptr<tExtendedPrinter> printer;
  tFormularClass formClass{QStringLiteral("Zeile"), kClass};
  tFormularType formType{QStringLiteral("Liste"), kFormularKindPrinting, 2100, 2970};
  tPrintingVersion version;
  std::vector<std::unique_ptr<tRow>> rows;

  Setup() {
    RegisterBaseClasses();
    RegisterFormularClasses();
    // An empty dictionary file in the temporary folder; the class description of kClass is then
    // inserted by hand.
    QFile ddd(dir.filePath(QStringLiteral("brelox.ddd")));
    ddd.open(QIODevice::WriteOnly);
    ddd.close();
    SetClassDictionary(std::make_unique<tClassDictionary>(dir.path(), false));
    auto ci = std::make_unique<tClassInfo>(kClass, QStringLiteral("Zeile"), false);
    for (uint16_t i = 0; i < 8; ++i) {
      // Fields are numbered 1 to 8, matching kTypes[i] and the field IDs the table's paths refer
      // to.
      auto f = MakeStreamable<tClassField>(kClass, i + 1, QStringLiteral("F%1").arg(i + 1), kTypes[i], 20, false);
      f->SetVisible(true);
      ci->AddField(std::move(f));
    }
    ClassDictionary->ClassInfos->Insert(std::unique_ptr<tStreamable>(std::move(ci)));
    printer = std::make_unique<tExtendedPrinter>(std::make_unique<platform::tLoggingPrinterDevice>());
    SetApplicationPrinter(printer.get());
    // Links the version to its type and the type to its form class.
    formType.Owner = &formClass;
    version.Owner = &formType;

    auto t = std::make_unique<tPrintingTableObject>(&version);
    t->Bounds = t->DragRect = {100, 300, 2000, 2700};
    t->Header->Visible = 0;
    t->Footer->Visible = 0;
    // The row band is 80 high and the table 2700 - 300 = 2400, so 30 rows fit a page.
    t->Row->Bounds = {100, 300, 2000, 380};  // 30 rows of 80 in 2400
    for (uint16_t i = 1; i <= 8; ++i) {
      auto f = std::make_unique<tPrintingField>(&version);
      // Eight fields 237 wide side by side: the last ends at 100 + 8 * 237 = 1996, inside the
      // row's 2000.
      f->Bounds = f->DragRect = {100 + (i - 1) * 237, 300, 100 + i * 237, 380};
      f->FontName = QStringLiteral("Arial");
      f->FontSize = 9;
      auto path = MakeStreamable<tFieldPath>(kClass);
      // The path names field i of kClass; tRow decodes that number again when it is printed.
      path->AddField(MakeFieldID(kClass, i), false, true, -1);
      tFormularObjectAttributesRec rec;
      rec.FieldPath = path.get();
      f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
      t->Row->AddChild(std::move(f));
    }
    // The table is initialised against the version before the version takes ownership of it.
    t->InitAfterLoad(&version);
    version.ListInsert(std::unique_ptr<tStreamable>(std::move(t)));
    for (int i = 0; i < kObjects; ++i) rows.push_back(std::make_unique<tRow>(i + 1));
  }

  std::unique_ptr<tFormularPrinting> Job() {
    // Supplies the objects in order. With next false it returns the object of the current tag, or
    // null without a tag. With next true it moves on: no tag starts at index 0, a new Tag goes out
    // in newTag, and null ends the data after index 9,999.
    auto supply = [this](tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) -> tStreamable* {
      auto* t = static_cast<Tag*>(tag);
      if (!next) return t ? rows[static_cast<size_t>(t->Index)].get() : nullptr;
      const int i = t ? t->Index + 1 : 0;
      if (i >= kObjects) return nullptr;
      auto made = std::make_unique<Tag>();
      made->Index = i;
      made->ClassNo = kClass;
      newTag = std::move(made);
      return rows[static_cast<size_t>(i)].get();
    };
    return tFormularPrinting::CreateEx(0, &version, supply, false, nullptr, 1, false, true);
  }
};

// Built once on first use, after main has created the application object.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_LayoutDataRows10000(benchmark::State& state) {
  for (auto _ : state) {
    auto job = setup().Job();
    if (job->GetPageCount() != (kObjects + 29) / 30) state.SkipWithError("wrong page count");
    benchmark::DoNotOptimize(job.get());
  }
}
BENCHMARK(BM_LayoutDataRows10000)->Unit(benchmark::kMillisecond);

void BM_RecordOnePage(benchmark::State& state) {
  // The job is laid out before the loop, so only the recording of one page is timed; page 100
  // exists among the 334.
  auto job = setup().Job();
  for (auto _ : state) {
    job->WritePage(100);
    benchmark::DoNotOptimize(job->Recorder->FindPage(100));
  }
}
BENCHMARK(BM_RecordOnePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

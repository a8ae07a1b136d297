// Speed of the text export and import definitions: 100,000 records through a container of
// eight delimited columns (separator ";", line break CR+LF), written to a file and read back
// from it through the buffered (cached) file stream. Held against two seconds for each.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/datavalue.h"
#include "base/fields/fieldpath.h"
#include "base/registerclasses.h"
#include "base/stream/cachedstream.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/importexport/registerimportexport.h"
#include "dataengine/importexport/txtexport.h"
#include "dataengine/importexport/txtimport.h"

namespace {

// Each index i of kTypes gives the type of field number i+1, which is also the column order of the
// delimited line.
constexpr int kRecords = 100000;
constexpr uint16_t kClass = 30100;
const tDataType kTypes[8] = {dtShortString, dtInt32, dtDouble, dtShortString,
                             dtInt32, dtDouble, dtShortString, dtShortString};

// The constructor builds one class with fields F1 to F8, each visible, and registers itself as the
// class dictionary. As a member of the static Setup, it stays registered until the process ends.
struct Dictionary : tClassDictionaryAccess {
  tClassInfoList List;
  Dictionary() {
    auto ci = std::make_unique<tClassInfo>(kClass, QStringLiteral("Satz"), false);
    for (uint16_t i = 0; i < 8; ++i) {
      auto f = MakeStreamable<tClassField>(kClass, i + 1, QStringLiteral("F%1").arg(i + 1), kTypes[i], 20, false);
      f->SetVisible(true);
      ci->AddField(std::move(f));
    }
    List.Insert(std::unique_ptr<tStreamable>(std::move(ci)));
    SetClassDictionaryAccess(this);
  }
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }
};

// The record: its values by field id.
class tRecord : public tStreamable {
 public:
  // Only the last field ID of the path is used as the key. When storing, an empty slot is first
  // created with the incoming value's type. When reading, an empty slot leaves the value as it
  // was. The operator[] lookup adds a null entry for an unknown ID even on a read.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    const uint32_t id = path->GetFieldID(path->Count() - 1);
    auto& slot = Values[id];
    if (toObject) {
      if (!slot) slot = MakeStreamable<tDataValue>(value->DataType);
      slot->Assign(*value);
    } else if (slot) {
      value->Assign(*slot);
    }
    return true;
  }
  std::map<uint32_t, std::unique_ptr<tDataValue>> Values;
};

std::unique_ptr<tFieldPath> PathTo(uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kClass);
  p->AddField(MakeFieldID(kClass, nr), false, true, -1);
  return p;
}

// The version takes ownership of the container through Insert. The returned raw pointer is valid
// only as long as the version passed in.
template <class Version, class Container, class Field>
Container* Build(Version& v) {
  v.Separator = QStringLiteral(";");
  v.LineBreak = QStringLiteral("\r\n");
  v.FileName = QStringLiteral("satz.txt");
  auto c = std::make_unique<Container>(&v, nullptr);
  Container* raw = c.get();
  // Column i is bound to field i, so the columns follow the field numbers 1 to 8.
  for (uint16_t i = 1; i <= 8; ++i) {
    auto f = std::make_unique<Field>(&v);
    tFormularObjectAttributesRec rec;
    auto path = PathTo(i);
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    raw->Columns->Insert(std::unique_ptr<tStreamable>(std::move(f)));
  }
  v.Insert(std::unique_ptr<tStreamable>(std::move(c)));
  return raw;
}

struct Setup {
  Dictionary dictionary;
  QTemporaryDir dir;
  QString file;
  tRecord record;
  // The registration calls run after all members have been constructed, so the dictionary is
  // already installed by then.
  Setup() {
    RegisterBaseClasses();
    RegisterFormularClasses();
    RegisterImportExportClasses();
    file = dir.filePath(QStringLiteral("satz.txt"));
    // Sample values: int fields hold 4711·i, so field 2 holds 9422. Double fields hold 1234.5+i,
    // so field 3 holds 1237.5. Text fields hold "Text i mit Inhalt".
    for (uint16_t i = 1; i <= 8; ++i) {
      auto v = MakeStreamable<tDataValue>(kTypes[i - 1]);
      if (kTypes[i - 1] == dtInt32) v->Set<int32_t>(4711 * i);
      else if (kTypes[i - 1] == dtDouble) v->Set<double>(1234.5 + i);
      else v->Set<QString>(QStringLiteral("Text %1 mit Inhalt").arg(i));
      record.Values[MakeFieldID(kClass, i)] = std::move(v);
    }
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

// Each call builds a fresh definition and recreates the file with ModeCreate, so every pass writes
// the same 100,000 copies of the one record.
void Export(Setup& s) {
  tTxtExportVersion version;
  auto* c = Build<tTxtExportVersion, tTxtExportContainer, tTxtExportField>(version);
  tCachedStream out(s.file, tTVFileStream::ModeCreate, false, true);
  // The memory stream grows in fixed steps; room for the whole file is made once.
  out.SetCapacity(16 * 1024 * 1024);
  for (int i = 0; i < kRecords; ++i) c->Export(&s.record, &out, 0);
  out.Close();
}

void BM_TextExport100k(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) Export(s);
}
BENCHMARK(BM_TextExport100k)->Unit(benchmark::kMillisecond);

void BM_TextImport100k(benchmark::State& state) {
  Setup& s = Shared();
  // The file is written once before timing, so the import does not depend on whether the export
  // benchmark ran first. The definition and the target record are built once and reused across all
  // reads.
  Export(s);
  tTxtImportVersion version;
  auto* c = Build<tTxtImportVersion, tTxtImportContainer, tTxtImportField>(version);
  tRecord read;
  for (auto _ : state) {
    tCachedStream in(s.file, tTVFileStream::ModeRead, false, false);
    for (int i = 0; i < kRecords; ++i) c->Import(&read, &in, 0);
    // Reading exactly kRecords lines must consume the whole file. If any bytes are left, the
    // parsing went astray.
    if (in.GetPosition() != in.GetSize()) state.SkipWithError("the file was not read to its end");
  }
}
BENCHMARK(BM_TextImport100k)->Unit(benchmark::kMillisecond);

}  // namespace

// No Qt application object is created here, because this benchmark uses only files and data
// classes.
BENCHMARK_MAIN();

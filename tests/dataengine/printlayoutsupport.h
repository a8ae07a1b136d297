#pragma once
// The fixture of the print-layout tests: a print layout with its designer hooks on a recording
// canvas, a test page over a page recorder that logs what was drawn, a data object whose
// fields the tests fill, and a data class with one field of every kind the fields print.
//
//   Druck (30010): 1 Text dtShortString, 2 Zahl dtInt32, 3 Fertig dtBoolean, 4 Notiz dtFliesstext,
//                  5 Medien dtMediaItems, 6 Menge dtDouble, 7 Kennung dtPShortString,
//                  8 Datum dtDateTime, 9 Zeichen dtChar
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/fields/fieldtestsupport.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingobject.h"
#include "media/mediaitem.h"
#include "printing/metafilerecorder.h"

namespace printtest {

using platform::tRect;

inline constexpr uint16_t kDruck = 30010;

// Little-endian layout bytes with the print-layout pieces.
struct Layout {
  QByteArray b;
  Layout& u8(int v) { b.append(static_cast<char>(v)); return *this; }
  Layout& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Layout& i16(int v) { return u16(v & 0xFFFF); }
  Layout& u32(uint32_t v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
  Layout& s(const char* latin) {
    const QByteArray t(latin);
    u8(static_cast<int>(t.size()));
    b.append(t);
    return *this;
  }
  Layout& raw(const QByteArray& r) { b.append(r); return *this; }
  Layout& rect(int32_t l, int32_t t, int32_t r, int32_t bottom) {
    return u32(static_cast<uint32_t>(l)).u32(static_cast<uint32_t>(t))
        .u32(static_cast<uint32_t>(r)).u32(static_cast<uint32_t>(bottom));
  }
  Layout& set(std::initializer_list<int> numbers) {
    uint8_t bytes[8] = {};
    for (int n : numbers) bytes[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    u8(8);
    for (uint8_t x : bytes) u8(x);
    return *this;
  }
};

// The data object of a test: every field path is answered by Fill.
class tTestData : public tStreamable {
 public:
  std::function<void(tFieldPath*, tDataValue*)> Fill;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    if (toObject || !Fill) return false;
    Fill(path, value);
    return true;
  }
};

// The value a transfer fills: the list's element value for a path through a list.
inline tDataValue* Target(tFieldPath* path, tDataValue* value) {
  if (auto* list = dynamic_cast<tListDataValue*>(value)) return list->GetSubValue(path->GetDataType());
  return value;
}

// One page of a test print job: records into a page recorder and answers the job's services.
struct TestPage : IFormularPrintPage {
  tMetaFileRecorder Recorder;
  int32_t PageNo = 1;
  tStreamable* Data = nullptr;
  std::function<bool(QString&, QString&)> Veto;  // false vetoes the value
  QString SystemText;                             // the text of every system field
  std::function<void(QString&)> SystemFieldHook;  // the job's last word
  std::map<int32_t, tExtTextPageInfo> ExtPages;   // pages of the continued text
  std::vector<std::unique_ptr<tMediaItem>> Kept;
  std::map<QString, int> PictureErrors;

  explicit TestPage(int mapMode = platform::MM_TEXT) {
    Recorder.MapMode = mapMode;
    Recorder.StartPage(PageNo);
  }
  ~TestPage() override {
    if (Recorder.CurrentPage()) Recorder.EndPage();
  }
  const platform::tPageRecording& Recording() { return Recorder.CurrentPage()->Metafile; }

  tMetaFileRecorder* GetRecorder() override { return &Recorder; }
  int32_t GetPageNo() const override { return PageNo; }
  tStreamable* GetDataObject(tInstanceInfo*) override { return Data; }
  bool CheckFieldValue(tFieldPath*, tDataFieldAttributes*, QString& text, QString& code) override {
    return Veto ? Veto(text, code) : true;
  }
  void SystemFieldText(uint8_t, QString& text) override {
    if (SystemFieldHook) SystemFieldHook(text);
  }
  void GetSystemFieldText(const tFormularPrintingPart&, tPrintingSystemField*, QString& text) override {
    text = SystemText;
  }
  tExtTextPageInfo* FindExtTextPage(tPrintingField*, int32_t pageNo) override {
    auto it = ExtPages.find(pageNo);
    return it == ExtPages.end() ? nullptr : &it->second;
  }
  void KeepMediaItem(std::unique_ptr<tMediaItem> item) override { Kept.push_back(std::move(item)); }
  bool FirstPictureError(const QString& fileName) override { return PictureErrors[fileName]++ == 0; }
};

// A print layout whose designer hooks draw on a recording canvas and note invalidations.
struct TestVersion {
  tPrintingVersion Version;
  platform::tCanvasLog CanvasLog;
  platform::tRecordingCanvas Canvas{CanvasLog, platform::MM_TEXT};
  std::vector<tRect> Invalidated;
  TestVersion() {
    Version.OnGetCanvas = [this](tPrintingVersion&) { return &Canvas; };
    Version.OnInvalidateRange = [this](tPrintingVersion&, tRect r) { Invalidated.push_back(r); };
    Version.OnSetMapMode = [](tPrintingVersion&) {};
  }
};

inline std::unique_ptr<tClassInfo> DruckInfo() {
  auto ci = std::make_unique<tClassInfo>(kDruck, QStringLiteral("Druck"), false);
  auto add = [&](uint16_t nr, const char* name, tDataType type) {
    auto f = MakeStreamable<tClassField>(kDruck, nr, QString::fromUtf8(name), type, 0, false);
    f->SetVisible(true);
    ci->AddField(std::move(f));
  };
  add(1, "Text", dtShortString);
  add(2, "Zahl", dtInt32);
  add(3, "Fertig", dtBoolean);
  add(4, "Notiz", dtFliesstext);
  add(5, "Medien", dtMediaItems);
  add(6, "Menge", dtDouble);
  add(7, "Kennung", 11);
  add(8, "Datum", dtDateTime);
  add(9, "Zeichen", dtChar);
  return ci;
}

// Registry, dictionary (the test graph plus Druck) and form classes for one test.
struct PrintFixture {
  fieldtest::Registry registry;
  fieldtest::Dictionary dictionary;
  PrintFixture() {
    RegisterFormularClasses();
    dictionary.Add(DruckInfo());
  }
};

inline std::unique_ptr<tFieldPath> DruckPath(uint16_t nr) {
  return fieldtest::Path(kDruck, {fieldtest::Fid(kDruck, nr)});
}

// A data field on a Druck path, made through its attributes as a designer would.
inline std::unique_ptr<tPrintingField> MakeField(tPrintingVersion& v, uint16_t nr, tRect bounds) {
  auto f = std::make_unique<tPrintingField>(&v);
  f->Bounds = bounds;
  f->DragRect = bounds;
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  auto path = DruckPath(nr);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
  return f;
}

}  // namespace printtest

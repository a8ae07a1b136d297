// libFuzzer target for the readers of stored files: the stream directory and the
// checksummed cached file, with the objects of the base classes read through them; the
// objects of the form engine (print layouts, screen masks, database-bound classes); and the
// data-description dictionary loader, which either loads an input whole or refuses it and
// keeps the dictionary it held.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <cstddef>
#include <cstdint>

#include "base/registerclasses.h"
#include "base/stream/exceptions.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingobject.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/sheets/erfassbogen.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "dataengine/sheets/erfbgprintingobject.h"
#include "media/mediaitem.h"
#include "printing/metafilerecorder.h"
#include "dataengine/importexport/registerimportexport.h"
#include "dataengine/dbsettings.h"
#include "dataengine/classdictionary.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/screenmask/screenmaskobject.h"
#include "sampledictionary.h"
#include <QFile>
#include <cstdlib>
#include "platform/messagepresenter.h"
#include "tests/base/stream/readerexercise.h"

namespace {

// Messages of the readers (an unregistered class id) are answered silently.
class tSilentPresenter : public platform::MessagePresenter {
 public:
  int present(platform::MessageRequest& request) override { return request.defaultAnswer; }
  void showInfoWindow(const QString&, const QString&) override {}
  void closeInfoWindow() override {}
  bool infoWindowShown() const override { return false; }
};

// A page that answers every service of a print job emptily: a loaded layout object prints onto
// it and draws on a recording canvas.
class tFuzzPage : public IFormularPrintPage {
 public:
  tFuzzPage() { recorder_.StartPage(1); }
  ~tFuzzPage() override { recorder_.EndPage(); }
  tMetaFileRecorder* GetRecorder() override { return &recorder_; }
  int32_t GetPageNo() const override { return 1; }
  tStreamable* GetDataObject(tInstanceInfo*) override { return nullptr; }
  bool CheckFieldValue(tFieldPath*, tDataFieldAttributes*, QString&, QString&) override { return true; }
  void SystemFieldText(uint8_t, QString&) override {}
  void GetSystemFieldText(const tFormularPrintingPart&, tPrintingSystemField*, QString& t) override {
    t = QStringLiteral("1");
  }
  tExtTextPageInfo* FindExtTextPage(tPrintingField*, int32_t) override { return &entry_; }
  void KeepMediaItem(std::unique_ptr<tMediaItem>) override {}
  bool FirstPictureError(const QString&) override { return false; }

 private:
  tMetaFileRecorder recorder_;
  tExtTextPageInfo entry_{1};
};

void PrintLayoutObject(tPrintingObject& obj) {
  tPrintingVersion version;
  platform::tCanvasLog log;
  // Text is measured with fixed metrics, on the designer's canvas and on the recorded page
  // alike: the fuzzer has no GUI application and so no font database.
  log.Metrics = {6, 13};
  platform::tCanvasLogScope scope(log);
  platform::tRecordingCanvas canvas(log);
  version.OnGetCanvas = [&canvas](tPrintingVersion&) { return &canvas; };
  version.OnSetMapMode = [](tPrintingVersion&) {};
  version.OnInvalidateRange = [](tPrintingVersion&, platform::tRect) {};
  try {
    obj.InitAfterLoad(&version);
    tFuzzPage page;
    tFormularPrintingPart part(&page, &obj, nullptr, 0, 0, 1, -1);
    part.CheckSpace(true);
    part.Print();
    obj.Paint(&canvas);
  } catch (const Exception&) {
  }
}

// A data-entry sheet layout object (or a whole sheet layout) loads, draws on a designer canvas
// and prints page 1 of a job over an empty sheet.
void PrintSheetLayout(std::unique_ptr<tStreamable> loaded) {
  tFormularType type(QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970);
  std::unique_ptr<tErfbgPrintingVersion> version(dynamic_cast<tErfbgPrintingVersion*>(loaded.get()));
  if (version) {
    loaded.release();
  } else if (auto* obj = dynamic_cast<tErfbgPrintingObject*>(loaded.get())) {
    version = std::make_unique<tErfbgPrintingVersion>();
    loaded.release();
    version->AddObject(std::unique_ptr<tErfbgPrintingObject>(obj));
  } else {
    return;
  }
  platform::tCanvasLog log;
  platform::tRecordingCanvas canvas(log);
  version->DoGetCanvas = [&canvas] { return &canvas; };
  version->DoSetMapMode = [] {};
  version->DoInvalidateRange = [](const platform::tRect&) {};
  tErfassbogen sheet;
  try {
    version->InitAfterLoad(&type);
    for (int i = 0; i < version->Count(); ++i)
      if (tErfbgPrintingObject* o = version->ObjectAt(i)) o->Draw(&canvas);
    auto job = MakePrinting<tFormularErfbgPrinting>(version.get(), &sheet, 1);
    job->WritePage(1);
  } catch (const Exception&) {
  }
}

// A screen-mask object links to a mask whose designer hooks draw on a recording canvas, then
// draws, is dragged and resized, and hands out its attributes.
void DrawScreenMaskObject(tScreenMaskObject& obj) {
  tScreenMaskVersion version;
  platform::tCanvasLog log;
  log.Metrics = {6, 13};  // text measures without a font database (no GUI application here)
  platform::tRecordingCanvas canvas(log, platform::MM_TEXT);
  version.OnGetCanvas = [&canvas](tScreenMaskVersion&) { return &canvas; };
  version.OnInvalidateRange = [](tScreenMaskVersion&, platform::tRect) {};
  try {
    obj.InitAfterLoad(&version);
    obj.Paint(&canvas);
    QString s;
    obj.GetObjectTypeName(s);
    for (int kind = 1; kind <= 4; ++kind) obj.GetPositionText(kind, s);
    obj.MoveBy(3, 4, kDragStart);
    obj.MoveBy(3, 4, kDragMove);
    obj.MoveBy(3, 4, kDragEnd);
    obj.ResizeBy(5, 6, 4, kDragStart);
    obj.ResizeBy(5, 6, 4, kDragMove);
    obj.ResizeBy(5, 6, 4, kDragEnd);
    tAttributeSet all;
    for (int n = 0; n < 64; ++n) all.Include(n);
    tFormularObjectAttributesRec rec;
    obj.GetAttributes(all, rec);
  } catch (const Exception&) {
  }
}

// The dictionary of the run, loaded from the sample; every input is offered to it as the
// dictionary file of another master-data folder.
tClassDictionary* gDictionary = nullptr;
QString gSampleFolder;
QString gInputFolder;

void LoadDictionaryFrom(const QByteArray& input) {
  {
    QFile f(gInputFolder + QStringLiteral("/brelox.ddd"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(input);
  }
  const auto* forms = gDictionary->FormularClasses.get();
  const auto* infos = gDictionary->ClassInfos.get();
  const QString directory = gDictionary->GetDirectory();
  try {
    gDictionary->ReadDictionaryFile(gInputFolder);
  } catch (const Exception&) {
    // Refused: the dictionary it held must still be there, whole.
    if (gDictionary->FormularClasses.get() != forms || gDictionary->ClassInfos.get() != infos ||
        gDictionary->GetDirectory() != directory)
      std::abort();
    return;
  }
  gDictionary->ReadDictionaryFile(gSampleFolder);
}

QString ScratchFile() {
  const QString shm = QStringLiteral("/dev/shm");
  const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
  return QStringLiteral("%1/talu_fuzz_readers_%2.bin").arg(base).arg(QCoreApplication::applicationPid());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Printed layout objects measure texts with fonts: they need a GUI application (offscreen).
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "fuzz_readers";
  static char* argv[] = {arg0, nullptr};
  static QGuiApplication app(argc, argv);
  static tSilentPresenter presenter;
  platform::setMessagePresenter(&presenter);
  RegisterBaseClasses();
  // The form-definition tree of the data-description dictionary.
  RegisterFormularClasses();
  // The export and import definitions among its versions.
  RegisterDBSettingsClasses();
  RegisterDBUserClassInfoClasses();
  RegisterImportExportClasses();
  // The data-entry sheets and their layouts.
  RegisterErfassbogenClasses();
  // The sample dictionary in one scratch folder, the inputs in another.
  const QString base = QFileInfo(ScratchFile()).absolutePath();
  gSampleFolder = QStringLiteral("%1/talu_fuzz_dict_%2").arg(base).arg(QCoreApplication::applicationPid());
  gInputFolder = gSampleFolder + QStringLiteral("_input");
  QDir().mkpath(gSampleFolder);
  QDir().mkpath(gInputFolder);
  sampledictionary::WriteDictionaryFile(gSampleFolder, sampledictionary::BuildSampleDictionary());
  gDictionary = new tClassDictionary(gSampleFolder, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString scratch = ScratchFile();
  readerexercise::Exercise(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                           scratch);
  // A loaded form tree is linked as the dictionary does; broken links raise, never crash.
  tTVMemoryStream s;
  s.SetData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  std::unique_ptr<tStreamable> o;
  try {
    o = s.Get();
  } catch (const Exception&) {
    // A reader refused its data with the system's exception (an unknown data type ...).
  }
  if (auto* forms = dynamic_cast<tFormularClassList*>(o.get())) {
    try {
      forms->InitAfterLoad();
    } catch (const Exception&) {
    }
  }
  // A print-layout object (rectangle, text, field, table, group ...) loads, prints and draws.
  if (auto* printing = dynamic_cast<tPrintingObject*>(o.get()); printing && s.GetStatus() == 0)
    PrintLayoutObject(*printing);
  if (s.GetStatus() == 0) PrintSheetLayout(std::move(o));
  // A screen-mask object (group, frame, line, text, picture, field) loads, draws and drags.
  if (auto* mask = dynamic_cast<tScreenMaskObject*>(o.get()); mask && s.GetStatus() == 0)
    DrawScreenMaskObject(*mask);
  LoadDictionaryFrom(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}

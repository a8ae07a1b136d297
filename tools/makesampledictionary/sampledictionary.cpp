#include "sampledictionary.h"

#include <memory>

#include "base/fields/classfield.h"
#include "base/fields/classinfo.h"
#include "base/fields/fieldpath.h"
#include "base/stream/streamregistry.h"
#include "base/stream/tvstream.h"
#include "dataengine/classdictionary.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/forms/screentableversion.h"
#include "dataengine/formularclasslist.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "dataengine/screenmask/screenmaskshapes.h"
#include "dataengine/screenmask/screentableobject.h"
#include "platform/safefile.h"

namespace sampledictionary {

namespace {

using platform::tRect;

// The fields of the study class that the print layout shows. The program describes the study
// class elsewhere; while the sample is built this description lets the objects take their
// paths as a designer would set them.
std::unique_ptr<tClassInfo> ZeitstudieInfo() {
  auto ci = std::make_unique<tClassInfo>(kZeitstudieClassNo, QStringLiteral("Zeitstudie"), false);
  auto add = [&](uint16_t nr, const char* name, tDataType type) {
    auto f = MakeStreamable<tClassField>(kZeitstudieClassNo, nr, QString::fromUtf8(name), type, 0, false);
    f->SetVisible(true);
    ci->AddField(std::move(f));
  };
  add(1, "Bezeichnung", dtShortString);
  add(2, "Anzahl", dtInt32);
  add(3, "Bemerkung", dtFliesstext);
  add(4, "Datum", dtDateTime);
  return ci;
}

std::unique_ptr<tDBUserClassInfo> ArtikelInfo() {
  auto ci = std::make_unique<tDBUserClassInfo>(kArtikelClassNo, QStringLiteral("Artikel"));
  auto add = [&](uint16_t nr, const char* name, tDataType type) {
    auto f = MakeStreamable<tClassField>(kArtikelClassNo, nr, QString::fromUtf8(name), type, 0, false);
    f->SetVisible(true);
    f->SetUserField(true);
    ci->AddField(std::move(f));
  };
  add(1, "Nummer", dtInt32);
  add(2, "Benennung", dtShortString);
  add(3, "Vorrat", dtBoolean);
  ci->Settings->ConnectionString = QStringLiteral("Driver=SQLite3;Database=lager.db");
  ci->Settings->NameStartChars = QStringLiteral("\"");
  ci->Settings->NameEndChars = QStringLiteral("\"");
  ci->Settings->LiteralStartChars = QStringLiteral("'");
  ci->Settings->LiteralEndChars = QStringLiteral("'");
  ci->Settings->TableName = QStringLiteral("ARTIKEL");
  return ci;
}

// The class dictionary while the sample is built: the two classes above.
struct Access : tClassDictionaryAccess {
  tClassInfoList List;
  tClassDictionaryAccess* previous = ClassDictionaryAccess();
  Access() {
    List.Insert(ZeitstudieInfo());
    List.Insert(ArtikelInfo());
    SetClassDictionaryAccess(this);
  }
  ~Access() override { SetClassDictionaryAccess(previous); }
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }
};

std::unique_ptr<tFieldPath> PathTo(uint16_t classNo, uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(classNo);
  p->AddField(MakeFieldID(classNo, nr), false, true, -1);
  return p;
}

template <class T, class V>
std::unique_ptr<T> Placed(V* version, tRect r) {
  auto o = std::make_unique<T>(version);
  o->Bounds = r;
  o->DragRect = r;
  return o;
}

template <class T>
void SetPath(T& obj, uint16_t classNo, uint16_t nr) {
  auto path = PathTo(classNo, nr);
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  obj.SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
}

// ---- print layout ---------------------------------------------------------------------------

std::unique_ptr<tPrintingText> PrintText(tPrintingVersion* v, tRect r, const char* text) {
  auto t = Placed<tPrintingText>(v, r);
  t->Text = QString::fromUtf8(text);
  t->FontName = QStringLiteral("Arial");
  t->FontSize = 10;
  return t;
}

std::unique_ptr<tPrintingField> PrintField(tPrintingVersion* v, tRect r, uint16_t nr) {
  auto f = Placed<tPrintingField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  SetPath(*f, kZeitstudieClassNo, nr);
  return f;
}

std::unique_ptr<tPrintingSystemField> SystemField(tPrintingVersion* v, tRect r, uint8_t no) {
  auto f = Placed<tPrintingSystemField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 8;
  f->SystemFieldNo = no;
  return f;
}

void AddPrintObjects(tPrintingVersion* v, int32_t top) {
  auto group = Placed<tPrintingGroup>(v, {});
  group->AddChild(Placed<tPrintingRect>(v, {100, top + 100, 1000, top + 300}));
  group->AddChild(PrintText(v, {120, top + 120, 900, top + 180}, "Zeitaufnahme"));
  group->RecalcBounds();
  v->Insert(std::move(group));
  auto rect = Placed<tPrintingRect>(v, {1100, top + 100, 2000, top + 300});
  rect->LineWidth = 3;
  rect->Transparent = 0;
  rect->FillColor = 0xC0C0C0;
  v->Insert(std::move(rect));
  auto line = Placed<tPrintingLine>(v, {100, top + 320, 2000, top + 320});
  line->LineWidth = 2;
  v->Insert(std::move(line));
  auto text = PrintText(v, {100, top + 340, 1000, top + 400}, "Bezeichnung:");
  text->FrameOn = 1;
  text->FrameWidth = 1;
  v->Insert(std::move(text));
  auto image = Placed<tPrintingImage>(v, {1500, top + 340, 2000, top + 600});
  image->FileName = QStringLiteral("logo.png");
  image->NaturalSize = 1;
  v->Insert(std::move(image));
  v->Insert(PrintField(v, {1000, top + 340, 1450, top + 400}, 1));
  v->Insert(PrintField(v, {1000, top + 420, 1450, top + 480}, 2));
}

std::unique_ptr<tPrintingVersion> PrintLayout(int extraBlocks) {
  auto v = std::make_unique<tPrintingVersion>();
  v->VersionNo = 1;
  v->SetName(QStringLiteral("Standard"));
  v->MarginLeft = 200;
  v->MarginTop = 200;
  v->MarginRight = 100;
  v->MarginBottom = 200;
  v->ShowHeader = 1;
  v->HeaderHeading = QStringLiteral("Zeitstudie");
  v->HeaderTitle = QStringLiteral("Übersicht");
  AddPrintObjects(v.get(), 0);

  // The continued long text.
  auto notes = PrintField(v.get(), {100, 650, 2000, 1200}, 3);
  notes->WordWrap = 1;
  notes->ContinueText = 1;
  v->Insert(std::move(notes));

  // System fields 13 and 14.
  v->Insert(SystemField(v.get(), {100, 2800, 600, 2850}, 13));
  v->Insert(SystemField(v.get(), {1500, 2800, 2000, 2850}, 14));

  // A table with a header text, a data field in the row and a footer text.
  auto table = Placed<tPrintingTableObject>(v.get(), {100, 1300, 2000, 2700});
  table->Header->Bounds = table->Header->DragRect = {100, 1300, 2000, 1400};
  table->Header->AddChild(PrintText(v.get(), {120, 1310, 900, 1390}, "Anzahl"));
  table->Row->Bounds = table->Row->DragRect = {100, 1420, 2000, 1500};
  table->Row->Spacing = 10;
  table->Row->AddChild(PrintField(v.get(), {120, 1430, 900, 1490}, 2));
  table->Footer->Bounds = table->Footer->DragRect = {100, 2600, 2000, 2680};
  table->Footer->AddChild(PrintText(v.get(), {120, 2610, 900, 2670}, "Ende"));
  table->FrameOn = 1;
  table->FrameWidth = 1;
  table->InitAfterLoad(v.get());
  v->Insert(std::move(table));

  for (int i = 0; i < extraBlocks; ++i) AddPrintObjects(v.get(), 3000 + i * 700);
  return v;
}

// ---- screen mask ----------------------------------------------------------------------------

std::unique_ptr<tScreenMaskText> MaskText(tScreenMaskVersion* v, tRect r, const char* text) {
  auto t = Placed<tScreenMaskText>(v, r);
  t->Text = QString::fromUtf8(text);
  t->FontName = QStringLiteral("MS Sans Serif");
  t->FontSize = 8;
  return t;
}

std::unique_ptr<tScreenMaskField> MaskField(tScreenMaskVersion* v, tRect r, uint16_t nr) {
  auto f = Placed<tScreenMaskField>(v, r);
  f->FontName = QStringLiteral("MS Sans Serif");
  f->FontSize = 8;
  SetPath(*f, kArtikelClassNo, nr);
  return f;
}

std::unique_ptr<tScreenMaskVersion> ScreenMask(uint16_t versionNo) {
  auto v = std::make_unique<tScreenMaskVersion>();
  v->VersionNo = versionNo;
  v->SetName(QStringLiteral("Erfassung %1").arg(versionNo));
  auto group = Placed<tScreenMaskGroup>(v.get(), {});
  group->AddMember(Placed<tScreenMaskRect>(v.get(), {8, 8, 400, 120}));
  group->AddMember(MaskText(v.get(), {16, 12, 200, 28}, "Artikel"));
  v->Insert(std::move(group));
  v->Insert(MaskText(v.get(), {16, 40, 120, 56}, "Nummer:"));
  v->Insert(MaskField(v.get(), {130, 40, 230, 60}, 1));
  v->Insert(MaskText(v.get(), {16, 70, 120, 86}, "Benennung:"));
  v->Insert(MaskField(v.get(), {130, 70, 390, 90}, 2));
  v->Insert(MaskField(v.get(), {130, 96, 150, 112}, 3));
  v->Insert(Placed<tScreenMaskLine>(v.get(), {8, 130, 400, 130}));
  v->Insert(Placed<tScreenMaskRect>(v.get(), {8, 140, 400, 200}));
  auto image = Placed<tScreenMaskImage>(v.get(), {300, 144, 396, 196});
  image->FileName = QStringLiteral("artikel.png");
  image->NaturalSize = 0;
  v->Insert(std::move(image));
  return v;
}

std::unique_ptr<tScreenTableVersion> ScreenTable() {
  auto v = std::make_unique<tScreenTableVersion>();
  v->VersionNo = 1;
  v->SetName(QStringLiteral("Liste"));
  tClassInfo* info = ClassDictionaryAccess()->FindClassInfo(kArtikelClassNo);
  for (uint16_t nr : {1, 2}) {
    auto c = std::make_unique<tScreenTableObject>(v.get());
    c->FieldPath = PathTo(kArtikelClassNo, nr);
    c->Caption = info->FindFieldByID(MakeFieldID(kArtikelClassNo, nr))->GetCaption();
    c->ColumnValue = static_cast<uint16_t>(80 * nr);
    c->Attributes = MakeStreamable<tDataFieldAttributes>(c->FieldPath->GetClassField(), nullptr);
    v->Insert(std::move(c));
  }
  return v;
}

QByteArray Build(int printLayouts, int extraBlocks, int screenMasks) {
  Access access;
  tTVMemoryStream s(1 << 20);

  tClassInfoList infos;
  infos.Insert(ArtikelInfo());
  infos.Store(s);

  tFormularClassList forms;
  auto studie = std::make_unique<tFormularClass>(QStringLiteral("Zeitstudie"), kZeitstudieClassNo);
  auto print = std::make_unique<tFormularType>(QStringLiteral("Zeitstudie"), kFormularKindPrinting, 2100, 2970);
  for (int i = 0; i < printLayouts; ++i) {
    auto v = PrintLayout(extraBlocks);
    v->VersionNo = static_cast<uint16_t>(i + 1);
    print->Insert(std::move(v));
  }
  studie->Insert(std::move(print));
  // A screen-form type of the study class (kind 0, no version yet): with it the main window
  // offers "Drucken > Formulare".
  studie->Insert(std::make_unique<tFormularType>(QStringLiteral("Erfassung"), 0, 0, 0));
  forms.Insert(std::move(studie));

  auto artikel = std::make_unique<tFormularClass>(QStringLiteral("Artikel"), kArtikelClassNo);
  auto mask = std::make_unique<tFormularType>(QStringLiteral("Erfassung"), 0, 0, 0);
  for (int i = 0; i < screenMasks; ++i) mask->Insert(ScreenMask(static_cast<uint16_t>(i + 1)));
  artikel->Insert(std::move(mask));
  auto list = std::make_unique<tFormularType>(QStringLiteral("Liste"), 1, 0, 0);
  list->Insert(ScreenTable());
  artikel->Insert(std::move(list));
  forms.Insert(std::move(artikel));
  forms.Store(s);
  return s.Data();
}

}  // namespace

std::set<uint16_t> ProgramClassNumbers() {
  std::set<uint16_t> numbers;
  for (const tStreamRegistration& rec : StreamRegistryEntries()) {
    if (!rec.Load) continue;
    std::unique_ptr<tStreamable> instance = rec.Load(nullptr);
    if (!instance) continue;
    std::unique_ptr<tClassInfo> info = instance->CreateClassInfo();
    if (info && info->Count() > 0) numbers.insert(info->ClassID);
  }
  return numbers;
}

void StoreDictionaryContents(const tClassDictionary& d, const std::set<uint16_t>& programClasses,
                             tTVStream& s) {
  // The program's own class informations (also those whose flag stays set, such as the
  // data-entry sheet's) are not part of the file.
  tClassInfoList fromFile;
  for (int i = 0; i < d.ClassInfos->Count(); ++i)
    if (tClassInfo* ci = d.ClassInfos->InfoAt(i); ci && ci->Added && !programClasses.count(ci->ClassID))
      fromFile.Insert(ci->Clone());
  fromFile.Store(s);
  d.FormularClasses->Store(s);
}

QByteArray BuildSampleDictionary() { return Build(1, 0, 1); }

QByteArray BuildLargeDictionary(int printLayouts, int objectsPerLayout, int screenMasks) {
  // One block adds 8 objects; the base layout holds about 20.
  const int blocks = objectsPerLayout > 20 ? (objectsPerLayout - 20) / 8 : 0;
  return Build(printLayouts, blocks, screenMasks);
}

bool WriteDictionaryFile(const QString& folder, const QByteArray& bytes) {
  return platform::WriteFileSafely(folder + QStringLiteral("/brelox.ddd"), bytes) == 0;
}

}  // namespace sampledictionary

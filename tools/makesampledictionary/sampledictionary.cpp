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
#include "dataengine/forms/datafieldattributes.h"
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
#include "study/formasaa.h"
#include "study/freiesdeckblatt.h"

namespace sampledictionary {

namespace {

using platform::tRect;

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

// The class dictionary while the sample is built: the study's free cover sheet and its list of
// sequence sections as the program describes them (the layout's paths are the program's
// fields), and the database class above.
struct Access : tClassDictionaryAccess {
  tClassInfoList List;
  tClassDictionaryAccess* previous = ClassDictionaryAccess();
  Access() {
    List.Insert(tFreiesDeckblatt(LoadingTag{}).CreateClassInfo());
    List.Insert(tFormasAA(LoadingTag{}).CreateClassInfo());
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

// Field nr of the rows of the free cover sheet's sequence-section list.
std::unique_ptr<tFieldPath> AbschnittPath(uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kZeitstudieClassNo);
  p->AddField(MakeFieldID(kZeitstudieClassNo, tFreiesDeckblatt::kFeldAblaufabschnitte), true, false, -1);
  p->AddField(MakeFieldID(kFormasAAClassID, nr), false, true, -1);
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
void SetPath(T& obj, std::unique_ptr<tFieldPath> path) {
  tFormularObjectAttributesRec rec;
  rec.FieldPath = path.get();
  obj.SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
}

template <class T>
void SetPath(T& obj, uint16_t classNo, uint16_t nr) {
  SetPath(obj, PathTo(classNo, nr));
}

// ---- print layout ---------------------------------------------------------------------------
//
// One A4 page in tenths of a millimetre, drawn from the layout's own heading (the page header
// of the printout is off): everything lies at least 20 mm inside the paper and above the foot
// of a Letter sheet (279.4 mm), and no shape covers a text, a value or another shape's text.

constexpr int32_t kLinks = 200, kRechts = 1900;
constexpr int32_t kWertLinks = 720, kWertRechts = 1380;

std::unique_ptr<tPrintingText> PrintText(tPrintingVersion* v, tRect r, const char* text, int size = 10) {
  auto t = Placed<tPrintingText>(v, r);
  t->Text = QString::fromUtf8(text);
  t->FontName = QStringLiteral("Arial");
  t->FontSize = static_cast<uint8_t>(size);
  return t;
}

std::unique_ptr<tPrintingField> PrintField(tPrintingVersion* v, tRect r, std::unique_ptr<tFieldPath> path) {
  auto f = Placed<tPrintingField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  SetPath(*f, std::move(path));
  return f;
}

std::unique_ptr<tPrintingField> PrintField(tPrintingVersion* v, tRect r, uint16_t nr) {
  return PrintField(v, r, PathTo(kZeitstudieClassNo, nr));
}

std::unique_ptr<tPrintingSystemField> SystemField(tPrintingVersion* v, tRect r, uint8_t no) {
  auto f = Placed<tPrintingSystemField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  f->SystemFieldNo = no;
  return f;
}

// The heading block at top: a framed group with the title, the date and "Seite n/m"; a grey bar
// and a rule below it.
void AddHeading(tPrintingVersion* v, int32_t top) {
  auto group = Placed<tPrintingGroup>(v, {});
  group->AddChild(Placed<tPrintingRect>(v, {kLinks, top, kRechts, top + 220}));
  group->AddChild(PrintText(v, {kLinks + 30, top + 30, 1100, top + 110}, "Zeitaufnahme", 14));
  group->AddChild(PrintText(v, {kLinks + 30, top + 130, 1100, top + 190}, "Übersicht der Zeitstudie"));
  group->RecalcBounds();
  v->Insert(std::move(group));
  v->Insert(PrintText(v, {1200, top + 40, 1400, top + 100}, "Datum:"));
  v->Insert(SystemField(v, {1400, top + 40, kRechts - 30, top + 100}, 0));
  v->Insert(PrintText(v, {1200, top + 130, 1400, top + 190}, "Seite:"));
  v->Insert(SystemField(v, {1400, top + 130, 1520, top + 190}, 4));
  v->Insert(PrintText(v, {1520, top + 130, 1560, top + 190}, "/"));
  v->Insert(SystemField(v, {1560, top + 130, 1700, top + 190}, 5));
  auto bar = Placed<tPrintingRect>(v, {kLinks, top + 240, kRechts, top + 260});
  bar->LineWidth = 3;
  bar->Transparent = 0;
  bar->FillColor = 0xC0C0C0;
  v->Insert(std::move(bar));
  auto line = Placed<tPrintingLine>(v, {kLinks, top + 280, kRechts, top + 280});
  line->LineWidth = 2;
  v->Insert(std::move(line));
}

// The study's fields, a label and its value a row, from top on; answers the y below them. A
// value reaches the right margin on the rows from `wideFrom` down (below the picture beside the
// first rows), so that a long value (the fill mode's text) is drawn whole; above it the value
// ends left of the picture. A duration of the free cover sheet is printed in the evaluation's
// time unit when the calculation setting "EinheitinFormular" is on: its row names no unit of its
// own but prints the cover sheet's "Zeiteinheit" (that unit's name) right of the value, which
// stands right-aligned before it.
int32_t AddStudyFields(tPrintingVersion* v, int32_t top, int32_t wideFrom) {
  static const struct {
    const char* label;
    uint16_t nr;
    bool duration;
  } kZeilen[] = {{"Arbeitsplatz:", 4, false},     {"Datum der Studie:", 5, false}, {"Beginn:", 6, false},
                 {"Ende:", 7, false},             {"Erfassungstyp:", 2, false},    {"LG-Füllmodus:", 8, false},
                 {"Auftragsmenge m:", 21, false}, {"te:", 22, true},              {"tg:", 15, true},
                 {"Zeitgrad:", 67, false}};
  constexpr uint16_t kFeldZeiteinheit = 10;  // "Zeiteinheit"
  constexpr int32_t kDauerRechts = 1100, kEinheitLinks = 1120;
  int32_t y = top;
  bool erste = true;
  for (const auto& z : kZeilen) {
    auto label = PrintText(v, {kLinks, y, kWertLinks - 20, y + 60}, z.label);
    if (erste) {
      label->FrameOn = 1;
      label->FrameWidth = 1;
      erste = false;
    }
    v->Insert(std::move(label));
    if (z.duration) {
      auto wert = PrintField(v, {kWertLinks, y, kDauerRechts, y + 60}, z.nr);
      wert->HorzAlign = 2;
      v->Insert(std::move(wert));
      v->Insert(PrintField(v, {kEinheitLinks, y, kWertRechts, y + 60}, kFeldZeiteinheit));
    } else {
      v->Insert(PrintField(v, {kWertLinks, y, y >= wideFrom ? kRechts : kWertRechts, y + 60}, z.nr));
    }
    y += 75;
  }
  return y;
}

std::unique_ptr<tPrintingVersion> PrintLayout(int extraBlocks) {
  auto v = std::make_unique<tPrintingVersion>();
  v->VersionNo = 1;
  v->SetName(QStringLiteral("Standard"));
  v->MarginLeft = kLinks;
  v->MarginTop = 200;
  v->MarginRight = 2100 - kRechts;
  v->MarginBottom = 200;
  v->ShowHeader = 0;
  v->HeaderHeading = QStringLiteral("Zeitstudie");
  v->HeaderTitle = QStringLiteral("Übersicht");
  AddHeading(v.get(), 200);
  constexpr int32_t kBildUnten = 800;
  int32_t y = AddStudyFields(v.get(), 520, kBildUnten);

  // The picture (the customer's logo beside the program, when there is one) right of the values.
  auto image = Placed<tPrintingImage>(v.get(), {1450, 520, kRechts, kBildUnten});
  image->FileName = QStringLiteral("logo.png");
  image->NaturalSize = 1;
  v->Insert(std::move(image));

  // The task, a text that is wrapped and continued.
  v->Insert(PrintText(v.get(), {kLinks, y, kWertLinks - 20, y + 60}, "Aufgabe:"));
  auto aufgabe = PrintField(v.get(), {kWertLinks, y, kRechts, y + 130}, tFreiesDeckblatt::kFeldAufgabe);
  aufgabe->WordWrap = 1;
  aufgabe->ContinueText = 1;
  v->Insert(std::move(aufgabe));
  y += 160;

  // The sequence sections: number, text and "te bzw. tr" (the per-unit time, or the set-up time
  // of a set-up section, in HM) a row, under a header; the footer sums that column, its sum
  // right-aligned under the values.
  const int32_t top = y, bottom = 2470;
  auto table = Placed<tPrintingTableObject>(v.get(), {kLinks, top, kRechts, bottom});
  table->Header->Bounds = table->Header->DragRect = {kLinks, top, kRechts, top + 70};
  table->Header->AddChild(PrintText(v.get(), {kLinks + 20, top + 5, 420, top + 65}, "Nr."));
  table->Header->AddChild(PrintText(v.get(), {440, top + 5, 1350, top + 65}, "Ablaufabschnitt"));
  auto kopfTe = PrintText(v.get(), {1400, top + 5, kRechts - 20, top + 65}, "te bzw. tr [HM]");
  kopfTe->HorzAlign = 2;
  table->Header->AddChild(std::move(kopfTe));
  const int32_t row = top + 80;
  table->Row->Bounds = table->Row->DragRect = {kLinks, row, kRechts, row + 60};
  table->Row->Spacing = 10;
  table->Row->AddChild(PrintField(v.get(), {kLinks + 20, row, 420, row + 60}, AbschnittPath(1)));
  table->Row->AddChild(PrintField(v.get(), {440, row, 1350, row + 60}, AbschnittPath(4)));
  table->Row->AddChild(PrintField(v.get(), {1400, row, kRechts - 20, row + 60}, AbschnittPath(16)));
  table->Footer->Bounds = table->Footer->DragRect = {kLinks, bottom - 80, kRechts, bottom};
  table->Footer->AddChild(PrintText(v.get(), {440, bottom - 70, 1350, bottom - 10}, "Summe te bzw. tr [HM]"));
  auto summe = SystemField(v.get(), {1400, bottom - 70, kRechts - 20, bottom - 10}, 14);
  summe->HorzAlign = 2;
  summe->SumPath = AbschnittPath(16);
  summe->SumAttributes = MakeStreamable<tDataFieldAttributes>(summe->SumPath->GetClassField(), nullptr);
  table->Footer->AddChild(std::move(summe));
  table->FrameOn = 1;
  table->FrameWidth = 1;
  table->InitAfterLoad(v.get());
  if (!table->DataFields->FieldPaths) table->DataFields->FieldPaths = MakeStreamable<tFieldPaths>();
  table->DataFields->FieldPaths->Option = 1;
  v->Insert(std::move(table));

  // Who checked the sheet: asked for when the form is printed.
  v->Insert(PrintText(v.get(), {kLinks, 2530, kWertLinks - 20, 2590}, "Geprüft von:"));
  auto geprueft = SystemField(v.get(), {kWertLinks, 2530, kRechts, 2590}, 13);
  geprueft->Prompt = QStringLiteral("Geprüft von (Name)");
  v->Insert(std::move(geprueft));

  for (int i = 0; i < extraBlocks; ++i) {
    AddHeading(v.get(), 3000 + i * 700);
    AddStudyFields(v.get(), 3300 + i * 700, 0);
  }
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
  // One block (a heading and the study's fields) adds 29 objects; the base layout holds 35.
  const int blocks = objectsPerLayout > 35 ? (objectsPerLayout - 35) / 29 : 0;
  return Build(printLayouts, blocks, screenMasks);
}

bool WriteDictionaryFile(const QString& folder, const QByteArray& bytes) {
  return platform::WriteFileSafely(folder + QStringLiteral("/brelox.ddd"), bytes) == 0;
}

}  // namespace sampledictionary

#pragma once
// The fixture of the study-form tests: a data-description dictionary written into
// "brelox.ddd" by the form engine's own Store and loaded back, a study with its free cover
// sheet, the application printer over the logging printer device and a settings file.
//
// Dictionary:
//   class 21023 "Zeitstudie":
//     type "Deckblatt" (kind 2, A4): version 1 "Punkte" (a title, a data field, system fields 4 (page) and 0 (date) and
//       a table over the measuring points with 4 rows a page), version 2 "Kurz" (the same
//       with 5 rows a page);
//     type "Abschnitte" (kind 2): version 1 "Liste" (a table over the sequence sections);
//     type "Export" (kind 3): text-export version 1 "Textexport";
//     type "Datenbank" (kind 6): database-export version 1 "Tabelle";
//   class 26100 "Erfassbogen": type "Bogen" (kind 7): versions 1 "Standard" and 3 "Makros",
//     each with the entries' number and text for entries 1 to 3 and EntriesPerPage 3.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "base/settings/breloxinifile.h"
#include "base/stream/tvstream.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/importexport/dbimportexport.h"
#include "dataengine/importexport/txtexport.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingshapes.h"
#include "dataengine/printlayout/printingtable.h"
#include "dataengine/sheets/erfassbogen.h"
#include "dataengine/sheets/erfbgprintingfield.h"
#include "dataengine/sheets/erfbgprintingobject.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/formasaa.h"
#include "study/formasmp.h"
#include "study/freiesdeckblatt.h"
#include "study/messpunkt.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"

namespace formularsupport {

using platform::tRect;

inline constexpr uint16_t kStudie = kFreiesDeckblattClassID;

// The class descriptions the layouts are made against while the dictionary is built.
struct BuildAccess : tClassDictionaryAccess {
  tClassInfoList List;
  tClassDictionaryAccess* previous = ClassDictionaryAccess();
  BuildAccess() {
    tFreiesDeckblatt fd{LoadingTag{}};
    List.Insert(fd.CreateClassInfo());
    tFormasMP mp{LoadingTag{}};
    List.Insert(mp.CreateClassInfo());
    tFormasAA aa{LoadingTag{}};
    List.Insert(aa.CreateClassInfo());
    tErfassbogen sheet;
    List.Insert(sheet.CreateClassInfo());
    List.Insert(sheet.EntryPrototype()->CreateClassInfo());
    List.Insert(sheet.MacroPrototype()->CreateClassInfo());
    SetClassDictionaryAccess(this);
  }
  ~BuildAccess() override { SetClassDictionaryAccess(previous); }
  tClassInfo* FindClassInfo(uint16_t id) override { return List.FindClassInfo(id); }
};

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

inline std::unique_ptr<tFieldPath> StudiePath(uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kStudie);
  p->AddField(MakeFieldID(kStudie, nr), false, true, -1);
  return p;
}
// Field nr of the rows of list listNr (4170 points, 4171 sections) of element class.
inline std::unique_ptr<tFieldPath> RowPath(uint16_t listNr, uint16_t elementClass, uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kStudie);
  p->AddField(MakeFieldID(kStudie, listNr), true, false, -1);
  p->AddField(MakeFieldID(elementClass, nr), false, true, -1);
  return p;
}

inline std::unique_ptr<tPrintingField> Field(tPrintingVersion* v, tRect r, std::unique_ptr<tFieldPath> path) {
  auto f = Placed<tPrintingField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 10;
  SetPath(*f, std::move(path));
  return f;
}

inline std::unique_ptr<tPrintingSystemField> SystemField(tPrintingVersion* v, tRect r, uint8_t no) {
  auto f = Placed<tPrintingSystemField>(v, r);
  f->FontName = QStringLiteral("Arial");
  f->FontSize = 8;
  f->SystemFieldNo = no;
  return f;
}

// A layout with field 1 at the top, a list table of rowsPerPage rows over list listNr showing
// field rowField of the rows, and the page number at the bottom.
inline std::unique_ptr<tPrintingVersion> ListLayout(uint16_t versionNo, const char* name, int rowsPerPage,
                                                    uint16_t listNr, uint16_t elementClass, uint16_t rowField) {
  auto v = std::make_unique<tPrintingVersion>();
  v->VersionNo = versionNo;
  v->SetName(QString::fromUtf8(name));
  auto title = Placed<tPrintingText>(v.get(), {100, 20, 1500, 90});
  title->Text = QStringLiteral("Formular ") + QString::fromUtf8(name);
  title->FontName = QStringLiteral("Arial");
  title->FontSize = 14;
  v->Insert(std::move(title));
  v->Insert(Field(v.get(), {100, 100, 1500, 160}, StudiePath(1)));
  const int32_t top = 300, height = 2000, rowH = height / rowsPerPage;
  auto t = Placed<tPrintingTableObject>(v.get(), {100, top, 2000, top + height});
  t->Header->Visible = false;
  t->Header->Bounds = {100, top, 2000, top + 50};
  t->Header->Spacing = 0;
  const int32_t rowTop = top + t->HeaderPart();
  t->Row->Bounds = t->Row->DragRect = {100, rowTop, 2000, rowTop + rowH};
  t->Row->Spacing = 0;
  t->Row->AddChild(Field(v.get(), {120, rowTop + 10, 900, rowTop + 70}, RowPath(listNr, elementClass, rowField)));
  t->Footer->Visible = false;
  t->Footer->Bounds = {100, 0, 2000, 50};
  t->Footer->Spacing = 0;
  t->Footer->Placement = 0;
  const int32_t ft = t->Footer->GetTopPos();
  t->Footer->Bounds = {100, ft, 2000, ft + 50};
  t->InitAfterLoad(v.get());
  if (!t->DataFields->FieldPaths) t->DataFields->FieldPaths = MakeStreamable<tFieldPaths>();
  t->DataFields->FieldPaths->Option = 1;
  v->Insert(std::move(t));
  v->Insert(SystemField(v.get(), {100, 2800, 600, 2850}, 4));
  v->Insert(SystemField(v.get(), {1500, 2800, 2000, 2850}, 0));
  return v;
}

inline std::unique_ptr<tErfbgPrintingVersion> SheetLayout(uint16_t versionNo, const char* name) {
  auto v = std::make_unique<tErfbgPrintingVersion>();
  v->VersionNo = versionNo;
  v->SetName(QString::fromUtf8(name));
  v->EntriesPerPage = 3;
  for (int32_t i = 1; i <= 3; ++i) {
    for (auto [nr, left, right] : {std::tuple{erfbgfield::Nr, 100, 300}, std::tuple{erfbgfield::Text, 350, 1500}}) {
      auto f = std::make_unique<tErfbgPrintingField>(v.get());
      f->Bounds = f->DragRect = tRect{left, 200 + i * 100, right, 260 + i * 100};
      f->FontName = QStringLiteral("Arial");
      f->FontSize = 10;
      auto p = MakeStreamable<tFieldPath>(kErfassbogenClassID);
      p->AddField(MakeFieldID(kErfassbogenClassID, erfbgfield::Eintraege), true, true, i);
      p->AddField(MakeFieldID(kErfbgItemExClassID, nr), false, true, -1);
      SetPath(*f, std::move(p));
      v->AddObject(std::move(f));
    }
  }
  return v;
}

// The dictionary bytes: no stored class descriptions, then the form class list. Without
// forms the list is empty.
inline QByteArray BuildDictionary(bool withForms = true) {
  BuildAccess access;
  tTVMemoryStream s(1 << 20);
  tClassInfoList infos;
  infos.Store(s);
  tFormularClassList forms;
  if (withForms) {
    auto studie = std::make_unique<tFormularClass>(QStringLiteral("Zeitstudie"), kStudie);
    auto deckblatt = std::make_unique<tFormularType>(QStringLiteral("Deckblatt"), kFormularKindPrinting, 2100, 2970);
    deckblatt->Insert(ListLayout(1, "Punkte", 4, tFreiesDeckblatt::kFeldMesspunkte, kFormasMPClassID, 2));
    deckblatt->Insert(ListLayout(2, "Kurz", 5, tFreiesDeckblatt::kFeldMesspunkte, kFormasMPClassID, 2));
    studie->Insert(std::move(deckblatt));
    auto abschnitte = std::make_unique<tFormularType>(QStringLiteral("Abschnitte"), kFormularKindPrinting, 2100, 2970);
    abschnitte->Insert(ListLayout(1, "Liste", 20, tFreiesDeckblatt::kFeldAblaufabschnitte, kFormasAAClassID, 1));
    studie->Insert(std::move(abschnitte));
    auto text = std::make_unique<tFormularType>(QStringLiteral("Export"), kFormularKindTextExport, 0, 0);
    auto tv = std::make_unique<tTxtExportVersion>();
    tv->VersionNo = 1;
    tv->SetName(QStringLiteral("Textexport"));
    text->Insert(std::move(tv));
    studie->Insert(std::move(text));
    auto db = std::make_unique<tFormularType>(QStringLiteral("Datenbank"), kFormularKindDBExport, 0, 0);
    auto dv = std::make_unique<tDBExportVersion>();
    dv->VersionNo = 1;
    dv->SetName(QStringLiteral("Tabelle"));
    db->Insert(std::move(dv));
    studie->Insert(std::move(db));
    forms.Insert(std::move(studie));

    auto bogen = std::make_unique<tFormularClass>(QStringLiteral("Erfassbogen"), kErfassbogenClassID);
    auto type = std::make_unique<tFormularType>(QStringLiteral("Bogen"), kFormularKindErfassbogen, 2100, 2970);
    type->Insert(SheetLayout(1, "Standard"));
    type->Insert(SheetLayout(3, "Makros"));
    bogen->Insert(std::move(type));
    forms.Insert(std::move(bogen));
  }
  forms.Store(s);
  return s.Data();
}

// Points of the current work place: (AA number, cumulative time) in recording order; the
// sequence texts 1..texts with codes "C<n>" and texts "Text <n>".
inline std::unique_ptr<tZeitstudie> MakeStudy(const std::vector<std::pair<uint16_t, int32_t>>& points, int texts,
                                              uint8_t kind = 1) {
  auto z = std::make_unique<tZeitstudie>(true);
  tAPlatz* ap = z->GetAktAPlatz();
  for (int n = 1; n <= texts; ++n)
    z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(
        static_cast<uint16_t>(n), QStringLiteral("C%1").arg(n), QStringLiteral("Text %1").arg(n), 0, tEFGCodes{},
        kind, 0, 0, true));
  for (const auto& [aa, fz] : points) ap->AddMesspunkt(std::make_unique<tTaluMesspunkt>(aa, fz, 100, 1.0f, 1.0f, 0), kind);
  z->SetDateiname(QStringLiteral("/daten/STUDIE1.NVO"));
  return z;
}

struct FormFixture : ::testing::Test {
  QTemporaryDir dir;
  studysupport::TestAccess access;
  platform::tLoggingPrinterDevice* device = nullptr;
  std::unique_ptr<tExtendedPrinter> printer;
  QString iniName;
  QString previousFolder;

  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(dir.isValid());
    // Without an application object the remark file "bemerk.dat" that the lists and sheets
    // open lies in the working folder: keep it in the test's own folder.
    previousFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>();
    device = dev.get();
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    ApplyPrinterMargins(*printer, tPrinterMargins{});
    SetApplicationPrinter(printer.get());
    iniName = dir.filePath(QStringLiteral("TALUViewer.INI"));
    SetAppIniFileFactory([this] { return std::make_unique<tBreloxIniFile>(nullptr, iniName); });
    LoadDictionary(BuildDictionary());
    testsupport::presenter().clear();
  }
  void TearDown() override {
    SetAppIniFileFactory(nullptr);
    SetApplicationPrinter(nullptr);
    FreeClassDictionary();
    QDir::setCurrent(previousFolder);
  }

  void LoadDictionary(const QByteArray& bytes) {
    FreeClassDictionary();
    QFile f(dir.filePath(QStringLiteral("brelox.ddd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    SetClassDictionary(std::make_unique<tClassDictionary>(dir.path(), false));
  }

  static tFormularVersion* Version(uint16_t classNo, const char* type, uint16_t versionNo) {
    return ClassDictionary->FormularClasses->FindVersion(classNo, QString::fromUtf8(type), versionNo);
  }

  // The stored value of a key in a section of the settings file.
  QString Stored(const QString& section, const QString& key) {
    tBreloxIniFile ini(nullptr, iniName);
    return ini.ReadString(section, key, QStringLiteral("<none>"));
  }
  void Store(const QString& section, const QString& key, const QString& value) {
    tBreloxIniFile ini(nullptr, iniName);
    ini.WriteString(section, key, value);
    ini.UpdateFile();
  }
};

}  // namespace formularsupport

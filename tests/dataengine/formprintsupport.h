/*
 * Before each form-print test, SetUp builds a fresh class dictionary in a temporary directory with
 * the classes Beleg and Posten. It also creates an application printer that owns a logging device
 * and links the print layout v to its form type and class. Tests create layout objects for v with
 * the builders, then build a job with Job that pulls Beleg objects from the Supplier through its
 * event. The job asks each Beleg for field values through TransferFieldData. Tests then inspect
 * the pages with PageOf, PartsOf and Record. TearDown unhooks the input-query dialog and the
 * printer and frees the dictionary, so none of these globals carries over to the next test.
 */
#pragma once
// The fixture of the form-print tests: a data dictionary with a test class, a print layout
// owned by a form type and class, the application printer over the logging printer device,
// data objects with a supplier that counts its calls, and layout builders.
//
//   Beleg (30020):  1 Text dtShortString, 2 Zahl dtInt32, 3 Menge dtDouble, 4 Notiz dtFliesstext,
//                   5 Dauer dtZeit8, 6 Zuschlag dtAddition, 7 Posten list of Posten
//   Posten (30021): 1 Name dtShortString, 2 Wert dtDouble
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <optional>

#include "base/fields/fieldtestsupport.h"
#include "common/testsupport.h"
#include "dataengine/classdictionary.h"
#include "dataengine/formprint/exttextinfos.h"
#include "dataengine/formprint/formularprinting.h"
#include "dataengine/formprint/printinginputqueryinfos.h"
#include "dataengine/formprint/sumobjectinfos.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/registerforms.h"
#include "dataengine/forms/subclassinfos.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/printlayout/printingtable.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"

namespace formprinttest {

using platform::tRect;

inline constexpr uint16_t kBeleg = 30020;
inline constexpr uint16_t kPosten = 30021;

// Fields 1 to 6 are plain fields of the listed data types. Field 7 is a list field whose elements
// are of class kPosten, which SetUp inserts alongside this class.
inline std::unique_ptr<tClassInfo> BelegInfo() {
  auto ci = std::make_unique<tClassInfo>(kBeleg, QStringLiteral("Beleg"), false);
  // Each scalar field is made visible before it is added; the list field 7 is added without that
  // call.
  auto add = [&](uint16_t nr, const char* name, tDataType type) {
    auto f = MakeStreamable<tClassField>(kBeleg, nr, QString::fromUtf8(name), type, 0, false);
    f->SetVisible(true);
    ci->AddField(std::move(f));
  };
  add(1, "Text", dtShortString);
  add(2, "Zahl", dtInt32);
  add(3, "Menge", dtDouble);
  add(4, "Notiz", dtFliesstext);
  add(5, "Dauer", dtZeit8);
  add(6, "Zuschlag", dtAddition);
  ci->AddField(MakeStreamable<tListClassField>(kBeleg, 7, QStringLiteral("Posten"), kPosten, false));
  return ci;
}

// Posten has two visible fields: Name is a short string and Wert is a double.
inline std::unique_ptr<tClassInfo> PostenInfo() {
  auto ci = std::make_unique<tClassInfo>(kPosten, QStringLiteral("Posten"), false);
  auto f1 = MakeStreamable<tClassField>(kPosten, 1, QStringLiteral("Name"), dtShortString, 0, false);
  f1->SetVisible(true);
  ci->AddField(std::move(f1));
  auto f2 = MakeStreamable<tClassField>(kPosten, 2, QStringLiteral("Wert"), dtDouble, 0, false);
  f2->SetVisible(true);
  ci->AddField(std::move(f2));
  return ci;
}

// A path to a field of Beleg, or through the list Posten to a field of Posten.
inline std::unique_ptr<tFieldPath> BelegPath(uint16_t nr) {
  return fieldtest::Path(kBeleg, {fieldtest::Fid(kBeleg, nr)});
}
// The path is rooted at Beleg, so Beleg::TransferFieldData sees field 7 as the first id and finds
// the Posten field as the second id.
inline std::unique_ptr<tFieldPath> PostenPath(uint16_t nr) {
  auto p = MakeStreamable<tFieldPath>(kBeleg);
  p->AddField(fieldtest::Fid(kBeleg, 7), true, false, -1);
  p->AddField(fieldtest::Fid(kPosten, nr), false, true, -1);
  return p;
}

// One data object of the tests.
struct Beleg : tStreamable {
  QString Text;
  std::optional<int32_t> Zahl;
  std::optional<double> Menge;
  QString Notiz;
  std::optional<double> Dauer;
  std::optional<long double> Zuschlag;
  std::vector<std::pair<QString, double>> Posten;
  int32_t ClassNo = kBeleg;  // what the supplier puts into the tag
  // The supplier copies this flag into the tag it issues for this object.
  uint8_t NewGroup = 0;

  // Values are only read out of the object here. The method returns true once it has handled the
  // path, even when it sets nothing.
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int) override {
    // A write, a null path or an empty path is refused with false.
    if (toObject || !path || path->Count() == 0) return false;
    const uint32_t first = path->GetFieldID(0);
    // An item-count request is answered only for the list field 7, with the number of Posten. For
    // any other path the count stays unset, yet the call still reports success.
    if (auto* count = dynamic_cast<tItemCountDataValue*>(value)) {
      if (first == fieldtest::Fid(kBeleg, 7)) count->SetCount(static_cast<int32_t>(Posten.size()));
      return true;
    }
    if (first == fieldtest::Fid(kBeleg, 7)) {
      auto* list = dynamic_cast<tListDataValue*>(value);
      if (!list) return false;
      // The element value is taken from the list value by the path's data type, and it is filled
      // as a string for Name and as a double for any other Posten field.
      tDataValue* element = list->GetSubValue(path->GetDataType());
      const int32_t i = path->GetListIndex();
      // List indexes are 1-based: index 2 reads Posten[1]. An index outside 1..size leaves the
      // element untouched but still returns true.
      if (i < 1 || i > static_cast<int32_t>(Posten.size())) return true;
      const auto& p = Posten[static_cast<size_t>(i - 1)];
      if (path->GetFieldID(1) == fieldtest::Fid(kPosten, 1)) element->Set<QString>(p.first);
      else element->Set<double>(p.second);
      return true;
    }
    // The switch takes first >> 16 as the field number 1 to 6. An empty optional leaves value as
    // it was and still counts as handled; a number outside 1..6 returns false.
    switch (first >> 16) {
      case 1: value->Set<QString>(Text); break;
      case 2: if (Zahl) value->Set<int32_t>(*Zahl); break;
      case 3: if (Menge) value->Set<double>(*Menge); break;
      case 4: value->Set<QString>(Notiz); break;
      case 5: if (Dauer) value->Set<double>(*Dauer); break;
      case 6: if (Zuschlag) value->Set<long double>(*Zuschlag); break;
      default: return false;
    }
    return true;
  }
};

struct Tag : tInstanceInfo {
  // The position in Supplier::Objects of the object this tag was issued for; the supplier reads it
  // back to step forward or to deliver again.
  size_t Index = 0;
};

// Delivers the objects in order; counts the calls that deliver an object again.
struct Supplier {
  std::vector<std::unique_ptr<Beleg>> Objects;
  int Again = 0;

  Beleg& Add() {
    Objects.push_back(std::make_unique<Beleg>());
    return *Objects.back();
  }
  // With next set, delivers the object after the one tag names, or the first object when tag is
  // null, and returns a new Tag for it through newTag. For example, with 3 objects, tag index 1
  // gives Objects[2] and tag index 2 gives nullptr, leaving newTag alone. Without next, it
  // delivers tag's own object again.
  tStreamable* operator()(tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
    // The static_cast relies on every tag passed back being a Tag made by this supplier.
    auto* t = static_cast<Tag*>(tag);
    if (next) {
      const size_t i = t ? t->Index + 1 : 0;
      if (i >= Objects.size()) return nullptr;
      auto made = std::make_unique<Tag>();
      made->Index = i;
      made->ClassNo = Objects[i]->ClassNo;
      made->NewGroup = Objects[i]->NewGroup;
      newTag = std::move(made);
      return Objects[i].get();
    }
    // Again counts every delivery request, including ones that then return nullptr for a null or
    // out-of-range tag.
    ++Again;
    if (!t || t->Index >= Objects.size()) return nullptr;
    return Objects[t->Index].get();
  }
  // The lambda captures this, so the supplier must outlive every job built from this event; as a
  // fixture member it does.
  tGetNextDataEvent Event() {
    return [this](tInstanceInfo* tag, bool next, std::unique_ptr<tInstanceInfo>& newTag) {
      return (*this)(tag, next, newTag);
    };
  }
};

// A text drawn on a recorded page, at its baseline's left end.
struct DrawnText {
  QString Text;
  double X = 0, Y = 0;
};

struct FormPrint : ::testing::Test {
  fieldtest::Registry registry;
  QTemporaryDir dir;
  // Not owning: SetUp moves the device into printer and keeps only this pointer to inspect it.
  platform::tLoggingPrinterDevice* device = nullptr;
  std::unique_ptr<tExtendedPrinter> printer;
  tFormularClass formClass{QStringLiteral("Beleg"), kBeleg};
  tFormularType formType{QStringLiteral("Beleg drucken"), kFormularKindPrinting, 2100, 2970};
  // The print layout the tests fill; SetUp sets its Owner to formType, whose Owner is formClass.
  tPrintingVersion v;
  Supplier supplier;
  std::vector<int> queriesAsked;  // the number of queries of each dialog shown

  void SetUp() override {
    RegisterFormularClasses();
    // An empty brelox.ddd is written into dir before the dictionary is opened on that directory.
    QFile ddd(dir.filePath(QStringLiteral("brelox.ddd")));
    ASSERT_TRUE(ddd.open(QIODevice::WriteOnly));
    ddd.close();
    SetClassDictionary(std::make_unique<tClassDictionary>(dir.path(), false));
    // The test classes are inserted directly into the dictionary, not read from the file.
    ClassDictionary->ClassInfos->Insert(BelegInfo());
    ClassDictionary->ClassInfos->Insert(PostenInfo());
    // The raw pointer is taken before the device is moved into the printer.
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>();
    device = dev.get();
    printer = std::make_unique<tExtendedPrinter>(std::move(dev));
    ApplyPrinterMargins(*printer, tPrinterMargins{});
    SetApplicationPrinter(printer.get());
    formType.Owner = &formClass;
    v.Owner = &formType;
    // The hook shows no dialog; it only records how many queries each request would have asked.
    SetInputQueryDialog([this](tInputQueryInfos& infos) { queriesAsked.push_back(infos.Count()); });
    testsupport::presenter().clear();
  }
  void TearDown() override {
    // Unhooks the globals that point at fixture members before those members are destroyed.
    SetInputQueryDialog(nullptr);
    SetApplicationPrinter(nullptr);
    FreeClassDictionary();
  }

  // Moves ownership into v and returns the raw pointer, which stays valid for as long as v holds
  // the object.
  template <class T>
  T* Add(std::unique_ptr<T> o) {
    T* raw = o.get();
    v.ListInsert(std::unique_ptr<tStreamable>(std::move(o)));
    return raw;
  }

  // The field gets the same rectangle for Bounds and DragRect, and Arial at size 10. The path
  // reaches SetAttributes only as a borrowed pointer in the record; path itself is destroyed when
  // this returns.
  std::unique_ptr<tPrintingField> Field(std::unique_ptr<tFieldPath> path, tRect bounds) {
    auto f = std::make_unique<tPrintingField>(&v);
    f->Bounds = f->DragRect = bounds;
    f->FontName = QStringLiteral("Arial");
    f->FontSize = 10;
    tFormularObjectAttributesRec rec;
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({formattr::FieldPath}), rec);
    return f;
  }

  // Same bounds and font as Field; number is stored as SystemFieldNo without a check.
  std::unique_ptr<tPrintingSystemField> SystemField(uint8_t number, tRect bounds) {
    auto f = std::make_unique<tPrintingSystemField>(&v);
    f->Bounds = f->DragRect = bounds;
    f->FontName = QStringLiteral("Arial");
    f->FontSize = 10;
    f->SystemFieldNo = number;
    return f;
  }

  // A "Summe" field over path.
  std::unique_ptr<tPrintingSystemField> SumField(std::unique_ptr<tFieldPath> path, tRect bounds) {
    // System field 14, with an attribute set that holds only attribute 48, so the record's field
    // path is all that SetAttributes receives.
    auto f = SystemField(14, bounds);
    tFormularObjectAttributesRec rec;
    rec.FieldPath = path.get();
    f->SetAttributes(MakeAttributeSet({48}), rec);
    return f;
  }

  // A table at (100, top) 1900 wide: header (0 height: invisible), row, footer (0: invisible).
  tPrintingTableObject* Table(int32_t top, int32_t height, int32_t headerH, int32_t rowH, int32_t rowSpacing,
                              int32_t footerH, uint8_t placement = 0, formlayout::tPrintingContainer* into = nullptr) {
    auto t = std::make_unique<tPrintingTableObject>(&v);
    t->Bounds = t->DragRect = {100, top, 2000, top + height};
    t->Header->Visible = headerH > 0;
    t->Header->Bounds = {100, top, 2000, top + std::max(headerH, 50)};
    t->Header->Spacing = 0;
    const int32_t rowTop = top + t->HeaderPart();
    t->Row->Bounds = {100, rowTop, 2000, rowTop + rowH};
    t->Row->Spacing = static_cast<int16_t>(rowSpacing);
    t->Footer->Visible = footerH > 0;
    t->Footer->Placement = placement;
    t->Footer->Bounds = {100, 0, 2000, std::max(footerH, 50)};
    t->Footer->Spacing = 0;
    // For placements 0 and 1 the footer is moved to GetTopPos(), asked after Placement and the
    // height are set. Any other placement leaves the footer's top at 0.
    if (placement <= 1) {
      const int32_t ft = t->Footer->GetTopPos();
      t->Footer->Bounds = {100, ft, 2000, ft + std::max(footerH, 50)};
    }
    // InitAfterLoad runs once all parts are set, before the table goes to into or to v.
    t->InitAfterLoad(&v);
    tPrintingTableObject* raw = t.get();
    if (into) into->AddChild(std::move(t));
    else Add(std::move(t));
    return raw;
  }

  static void ListRows(tPrintingTableObject* t) {
    // Creates the data fields' path list only if it is missing, so a list a test set up earlier is
    // kept. Either way its Option becomes 1.
    if (!t->DataFields->FieldPaths) t->DataFields->FieldPaths = MakeStreamable<tFieldPaths>();
    t->DataFields->FieldPaths->Option = 1;
  }

  std::unique_ptr<tFormularPrinting> Job(int32_t firstPageNo = 1, bool keepTogether = false,
                                         const tPageBreakList* breaks = nullptr) {
    // The job reads objects through supplier's event. breaks is only borrowed and may be null.
    return tFormularPrinting::CreateEx(0, &v, supplier.Event(), false, breaks, firstPageNo, keepTogether, true);
  }

  static tFormularPrintingPage* PageOf(tFormularPrinting& job, int32_t pageNo) {
    // Null when the page does not exist or is not a form print page.
    return dynamic_cast<tFormularPrintingPage*>(job.PageObjects->FindPage(pageNo));
  }

  // The parts of a page that print obj.
  static std::vector<tFormularPrintingPart*> PartsOf(tFormularPrinting& job, int32_t pageNo,
                                                     const tPrintingObject* obj) {
    // Parts match by pointer identity. The result is empty when the page is missing.
    std::vector<tFormularPrintingPart*> out;
    if (tFormularPrintingPage* p = PageOf(job, pageNo))
      for (auto& part : p->Parts)
        if (part->PrintObject == obj) out.push_back(part.get());
    return out;
  }

  // Records the page and gives its texts in drawing order.
  static std::vector<DrawnText> Record(tFormularPrinting& job, int32_t pageNo) {
    // The page must be written before the recorder holds it. Only text operations are kept, in
    // drawing order. A page the recorder lacks gives an empty list.
    job.WritePage(pageNo);
    std::vector<DrawnText> out;
    if (tPage* page = job.Recorder->FindPage(pageNo))
      for (const platform::tDrawOp& op : page->Metafile.Ops)
        if (op.kind == platform::tDrawOp::Text) out.push_back({op.text, op.pos.x(), op.pos.y()});
    return out;
  }
  static QStringList TextsOf(const std::vector<DrawnText>& texts) {
    // Keeps the texts in order and drops their positions.
    QStringList l;
    for (const auto& t : texts) l << t.Text;
    return l;
  }
};

}  // namespace formprinttest

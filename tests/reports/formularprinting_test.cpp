// Form printing for a study: the stored options of a form version, their lists, the print job
// over a copy of the free cover sheet and the insertion of the chosen jobs into a container.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <tuple>

#include "base/settings/tedisplaysettings.h"
#include "base/stream/exceptions.h"
#include "base/text/numbertexts.h"
#include "dataengine/formprint/formdatetexts.h"
#include "dataengine/sheets/erfbgprinting.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "platform/registry.h"
#include "formularsupport.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/printingcontainer.h"
#include "reports/taluformularprinting.h"
#include "reports/versioninfos.h"
#include "sampledictionary.h"
#include "samplestudies.h"
#include "evaluation/freiesdeckblattfelder.h"
#include "study/deckblatt.h"
#include "study/zeiteinheiten.h"
#include "study/taluerfassbogen.h"
#include "common/testsupport.h"

using namespace formularsupport;

namespace {

// Runs f and returns the message of the Exception it throws. When nothing is thrown it returns a
// marker text, so a comparison with an expected message still fails with a readable value.
// Exceptions of other types are not caught and leave the test.
template <class F>
QString MessageOf(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

// Builds the two-part message expected from a faulty option string: the outer sentence quotes the
// whole input, then a carriage return, then the inner message that names the first fault found.
QString Wrapped(const QString& text, const QString& inner) {
  return QStringLiteral("Die Zeichenkette \"") + text +
         QStringLiteral("\" konnte nicht als Formularinformation ausgewertet werden.\r") + inner;
}
// Inner message for a field that is not a logical value; an empty field gives two quotes with
// nothing between them.
QString NotBool(const QString& f) {
  return QStringLiteral("Die Zeichenkette \"") + f + QStringLiteral("\" konnte nicht als logischer Wert ausgewertet werden.");
}
// Inner message for a field that is not a number, built the same way as the one for logical
// values.
QString NotNumber(const QString& f) {
  return QStringLiteral("Die Zeichenkette \"") + f + QStringLiteral("\" konnte nicht als Zahl ausgewertet werden.");
}

struct VersionInfoText : FormFixture {};

// The key joins the type name and the version number with an underscore. The stored text has eight
// fields split by "||", in this order: Page, MPSortAblaufNr, MPMitUnterbrechungen, AASortAblaufNr,
// the three ZA words and Selected. The defaults are three false flags, a true AASortAblaufNr,
// 32767 in each word and an unselected version.
TEST_F(VersionInfoText, ParsesTheEightFieldsAndWritesTheDefaults) {
  tFormularVersion* v = Version(kStudie, "Deckblatt", 2);
  ASSERT_NE(v, nullptr);
  tVersionInfo info(v);
  EXPECT_EQ(info.GetKey(), QStringLiteral("Deckblatt_2"));
  EXPECT_EQ(info.GetAsString(), QStringLiteral("0||0||0||1||32767||32767||32767||0"));

  // 65535 is accepted as a word, the top of the unsigned 16-bit range; the next test shows that
  // 65536 is refused.
  info.SetAsString(QStringLiteral("1||1||0||1||65535||0||7||1"));
  EXPECT_TRUE(info.Page);  // the sequence-sections page
  EXPECT_TRUE(info.MPSortAblaufNr);
  EXPECT_FALSE(info.MPMitUnterbrechungen);
  EXPECT_TRUE(info.AASortAblaufNr);
  EXPECT_EQ(info.GetZAKenWord(0), 65535);
  EXPECT_EQ(info.GetZAKenWord(1), 0);
  EXPECT_EQ(info.GetZAKenWord(2), 7);
  EXPECT_TRUE(info.Selected);
  // Setting and reading back gives exactly the text that was set, so the format round-trips.
  EXPECT_EQ(info.GetAsString(), QStringLiteral("1||1||0||1||65535||0||7||1"));

  // A version info cannot be built without a version: the constructor itself throws.
  EXPECT_EQ(MessageOf([] { tVersionInfo nil(nullptr); }), QStringLiteral("Ungültige Formularversioninstanz."));
}

// The cases show the order of the checks. Exactly eight fields are required: 3, 7, 9, none at all,
// and one 10000-character field all give the structure message. Only then are the fields read. A
// flag must be exactly "0" or "1", so "2", a leading blank or an empty flag are refused. A word
// must be plain digits in 0..65535, so a sign, a blank, letters, empty text and 70000 are refused.
// The long run of ones as the eighth field is refused as a flag, not as a structure fault.
TEST_F(VersionInfoText, FaultyTextsGiveTheWrappedMessageAndKeepTheFieldsReadBefore) {
  const QString longText(10000, u'1');
  const struct {
    QString text;
    QString inner;
  } cases[] = {
      {QStringLiteral("1||0||1"), QStringLiteral("Falscher Aufbau der Formularinformationen.")},
      {QStringLiteral("1||0||0||1||1||1||1"), QStringLiteral("Falscher Aufbau der Formularinformationen.")},
      {QStringLiteral("1||0||0||1||1||1||1||0||0"), QStringLiteral("Falscher Aufbau der Formularinformationen.")},
      {QString(), QStringLiteral("Falscher Aufbau der Formularinformationen.")},
      {longText, QStringLiteral("Falscher Aufbau der Formularinformationen.")},
      {QStringLiteral("2||0||0||1||1||1||1||0"), NotBool(QStringLiteral("2"))},
      {QStringLiteral(" 1||0||0||1||1||1||1||0"), NotBool(QStringLiteral(" 1"))},
      {QStringLiteral("||0||0||1||1||1||1||0"), NotBool(QString())},
      {QStringLiteral("1||0||0||1||70000||1||1||0"), NotNumber(QStringLiteral("70000"))},
      {QStringLiteral("1||0||0||1||65536||1||1||0"), NotNumber(QStringLiteral("65536"))},
      {QStringLiteral("1||0||0||1||-1||1||1||0"), NotNumber(QStringLiteral("-1"))},
      {QStringLiteral("1||0||0||1|| 1||1||1||0"), NotNumber(QStringLiteral(" 1"))},
      {QStringLiteral("1||0||0||1||1||abc||1||0"), NotNumber(QStringLiteral("abc"))},
      {QStringLiteral("1||0||0||1||1||1||||0"), NotNumber(QString())},
      {QStringLiteral("1||0||0||1||1||1||1||") + longText, NotBool(longText)},
  };
  tFormularVersion* v = Version(kStudie, "Deckblatt", 1);
  for (const auto& c : cases) {
    tVersionInfo info(v);
    // The trace shows only the first 40 characters, so the 10000-character cases stay readable in
    // the test output.
    EXPECT_EQ(MessageOf([&] { info.SetAsString(c.text); }), Wrapped(c.text, c.inner)) << c.text.left(40).toStdString();
  }

  // The fields before the fault are taken over, the later ones keep their values.
  tVersionInfo info(v);
  // Fields one to five are read, and the sixth ("x") throws. The second word therefore keeps its
  // default 32767 (0x7FFF), and Selected keeps false although the text ends in 1.
  EXPECT_THROW(info.SetAsString(QStringLiteral("1||1||1||0||5||x||9||1")), EDevException);
  EXPECT_TRUE(info.Page);
  EXPECT_TRUE(info.MPMitUnterbrechungen);
  EXPECT_FALSE(info.AASortAblaufNr);
  EXPECT_EQ(info.GetZAKenWord(0), 5);
  EXPECT_EQ(info.GetZAKenWord(1), 0x7FFF);
  EXPECT_FALSE(info.Selected);
}

// The type list keeps one entry per form type: adding the same owner again returns the existing
// entry. Adding a version twice is refused with the same message as a null version. Count counts
// types, not versions. At gives null for an index out of range on either side. IndexOf gives -1
// for a version of another type.
TEST_F(VersionInfoText, TypeAndVersionListsSelectCountAndRefuseNil) {
  tVersionInfos infos;
  tFormularVersion* a = Version(kStudie, "Deckblatt", 1);
  tFormularVersion* b = Version(kStudie, "Deckblatt", 2);
  tFormularVersion* c = Version(kStudie, "Abschnitte", 1);
  tTypeInfo* deck = infos.Add(a->Owner);
  EXPECT_EQ(infos.Add(a->Owner), deck);
  tVersionInfo* ia = deck->Add(a);
  tVersionInfo* ib = deck->Add(b);
  tVersionInfo* ic = infos.Add(c->Owner)->Add(c);
  EXPECT_EQ(MessageOf([&] { deck->Add(a); }), QStringLiteral("Ungültige Formularversioninstanz."));
  EXPECT_EQ(MessageOf([&] { deck->Add(nullptr); }), QStringLiteral("Ungültige Formularversioninstanz."));
  EXPECT_EQ(MessageOf([&] { infos.Add(nullptr); }), QStringLiteral("Ungültige Formulartypinstanz."));
  EXPECT_EQ(MessageOf([] { tTypeInfo nil(nullptr); }), QStringLiteral("Ungültige Formulartypinstanz."));
  EXPECT_EQ(infos.Count(), 2);
  EXPECT_EQ(infos.At(2), nullptr);
  EXPECT_EQ(deck->At(-1), nullptr);
  EXPECT_EQ(deck->IndexOf(b), 1);
  EXPECT_EQ(deck->IndexOf(c), -1);
  EXPECT_EQ(infos.IndexOf(c->Owner), 1);
  EXPECT_EQ(infos.FirstSelected(), nullptr);

  // Selection is a plain field. SelectedCount counts over all types, here one version in each
  // type. FirstSelected follows the order in which the types were added, then the order of their
  // versions, so it returns ib from the first type.
  ib->Selected = ic->Selected = true;
  EXPECT_EQ(infos.SelectedCount(), 2);
  EXPECT_EQ(infos.FirstSelected(), ib);
  // SelectOnly clears every other selection in all types and selects the given version.
  infos.SelectOnly(ia);
  EXPECT_EQ(infos.SelectedCount(), 1);
  EXPECT_EQ(infos.FirstSelected(), ia);
}

// Only Deckblatt_2 is stored beforehand. Load creates every version of the requested kinds, and
// those without a stored entry get the defaults.
TEST_F(VersionInfoText, LoadReadsEveryVersionAndSaveWritesThemAll) {
  const QString section = QStringLiteral("DlgVersionProperties_Print");
  Store(section, QStringLiteral("Deckblatt_2"), QStringLiteral("1||1||0||1||65535||0||7||1"));
  tVersionInfos infos;
  infos.Load(section, kStudie, {kFormularKindPrinting});
  // Count is the number of types (2), while All flattens their versions (3).
  ASSERT_EQ(infos.Count(), 2);  // "Abschnitte", "Deckblatt" in the dictionary's order
  ASSERT_EQ(infos.All().size(), 3u);
  EXPECT_EQ(infos.At(0)->GetType()->Name, QStringLiteral("Abschnitte"));
  tTypeInfo* deck = infos.At(1);
  EXPECT_FALSE(deck->At(0)->Selected);
  EXPECT_TRUE(deck->At(1)->Selected);
  EXPECT_EQ(deck->At(1)->GetZAKenWord(2), 7);

  // Save writes an entry for every version, also for those that only carry defaults, under the
  // same "<type>_<number>" keys.
  infos.Save(section);
  EXPECT_EQ(Stored(section, QStringLiteral("Deckblatt_1")), QStringLiteral("0||0||0||1||32767||32767||32767||0"));
  EXPECT_EQ(Stored(section, QStringLiteral("Deckblatt_2")), QStringLiteral("1||1||0||1||65535||0||7||1"));
  EXPECT_EQ(Stored(section, QStringLiteral("Abschnitte_1")), QStringLiteral("0||0||0||1||32767||32767||32767||0"));

  // The export style lists the text and the database export.
  tVersionInfos exports;
  // A list of several kinds collects the types of each of them.
  exports.Load(QStringLiteral("DlgVersionProperties_Export"), kStudie, {kFormularKindTextExport, kFormularKindDBExport});
  ASSERT_EQ(exports.Count(), 2);
  EXPECT_EQ(exports.At(0)->GetType()->Name, QStringLiteral("Export"));
  EXPECT_EQ(exports.At(1)->GetType()->Name, QStringLiteral("Datenbank"));
}

// A faulty value no longer stops the loading: the later versions keep their stored options,
// the error comes once after the whole list, and saving loses nothing.
TEST_F(VersionInfoText, AFaultyStoredValueLoadsTheRestAndIsRaisedAfterwards) {
  const QString section = QStringLiteral("DlgVersionProperties_Print");
  Store(section, QStringLiteral("Abschnitte_1"), QStringLiteral("1||1||x"));
  Store(section, QStringLiteral("Deckblatt_1"), QStringLiteral("0||1||1||0||3||4||5||1"));
  Store(section, QStringLiteral("Deckblatt_2"), QStringLiteral("1||0||0||1||99999||0||0||0"));
  tVersionInfos infos;
  const QString message = MessageOf([&] { infos.Load(section, kStudie, {kFormularKindPrinting}); });
  EXPECT_EQ(message, Wrapped(QStringLiteral("1||1||x"), QStringLiteral("Falscher Aufbau der Formularinformationen.")));
  ASSERT_EQ(infos.All().size(), 3u);
  tVersionInfo* d1 = infos.At(1)->At(0);
  // The version after the faulty one is read in full, so the loading did not stop at the fault.
  EXPECT_EQ(d1->GetAsString(), QStringLiteral("0||1||1||0||3||4||5||1"));
  tVersionInfo* d2 = infos.At(1)->At(1);
  EXPECT_TRUE(d2->Page);  // fields before the fault
  EXPECT_EQ(d2->GetZAKenWord(0), 0x7FFF);
  infos.Save(section);
  EXPECT_EQ(Stored(section, QStringLiteral("Deckblatt_1")), QStringLiteral("0||1||1||0||3||4||5||1"));
}

// A dictionary without forms, and then no class dictionary at all, both give an empty list without
// throwing.
TEST_F(VersionInfoText, ADictionaryWithoutFormsGivesEmptyLists) {
  LoadDictionary(BuildDictionary(false));
  tVersionInfos infos;
  infos.Load(QStringLiteral("X"), kStudie, {kFormularKindPrinting});
  EXPECT_EQ(infos.Count(), 0);
  FreeClassDictionary();
  infos.Load(QStringLiteral("X"), kStudie, {kFormularKindPrinting});
  EXPECT_EQ(infos.Count(), 0);
}

// ---------------------------------------------------------------- the print job

struct StudyForms : FormFixture {
  // Ten points; AA numbers against progress time: 3, 1, 2, 3, 1, 2, ...
  std::unique_ptr<tZeitstudie> z = MakeStudy({{3, 100}, {1, 200}, {2, 300}, {3, 400}, {1, 500},
                                               {2, 600}, {3, 700}, {1, 800}, {2, 900}, {3, 1000}},
                                              3);
  // The free cover sheet built over the study above; each test passes it to the printing code.
  std::unique_ptr<tFreiesDeckblatt> fd = MakeStreamable<tFreiesDeckblatt>(z.get());

  // Loads the print-kind versions from the options section "S", which the tests never fill, so
  // every version starts with its defaults.
  tVersionInfos Loaded() {
    tVersionInfos infos;
    infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
    return infos;
  }
  // Linear search over all versions by type name and version number. It gives null when none
  // matches, and the callers dereference the result, so the version must exist in the fixture's
  // dictionary.
  static tVersionInfo* InfoOf(tVersionInfos& infos, const char* type, uint16_t no) {
    for (tVersionInfo* i : infos.All())
      if (i->GetVersion()->Owner->Name == QString::fromUtf8(type) && i->GetVersion()->VersionNo == no) return i;
    return nullptr;
  }
  // The texts of the rows on a recorded page, top to bottom (the row field's column).
  static QStringList RowTexts(tPrinting& job, int32_t pageNo) {
    // The page must be recorded before FindPage can return it; a page that was not recorded yields
    // an empty list.
    job.WritePage(pageNo);
    QStringList texts;
    // Only text drawn in the vertical band 250..2700 is taken, so texts above and below the rows
    // are not counted.
    if (tPage* page = job.Recorder->FindPage(pageNo))
      for (const platform::tDrawOp& op : page->Metafile.Ops)
        if (op.kind == platform::tDrawOp::Text && op.pos.y() > 250 && op.pos.y() < 2700) texts << op.text.trimmed();
    return texts;
  }
};

// The data supplier offers exactly one item, the job's copy of the cover sheet. The calls below
// fit the flag choosing between the item after the given tag (true) and the item at it (false).
// The first call, from no tag, creates a position tag at 1. There is nothing after position 1, no
// item at position 2, and with false nothing is returned without a tag.
TEST_F(StudyForms, DataSupplierOffersTheCopyOnce) {
  auto job = tTALUFormularPrinting::Create(z.get(), fd.get(), dynamic_cast<tPrintingVersion*>(Version(kStudie, "Deckblatt", 1)),
                                           1, QStringLiteral("Titel"));
  EXPECT_EQ(job->Title, QStringLiteral("Titel"));
  // The job holds its own copy of the cover sheet, not the one passed in.
  ASSERT_NE(job->GetDeckblatt(), fd.get());
  std::unique_ptr<tInstanceInfo> tag;
  EXPECT_EQ(job->GetNextData(nullptr, true, tag), job->GetDeckblatt());
  auto* position = dynamic_cast<tFormularPositionInfo*>(tag.get());
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->Position, 1);
  std::unique_ptr<tInstanceInfo> none;
  EXPECT_EQ(job->GetNextData(tag.get(), true, none), nullptr);
  // With no further item, the out tag is left empty.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(job->GetNextData(tag.get(), false, none), job->GetDeckblatt());
  tFormularPositionInfo two;
  two.Position = 2;
  EXPECT_EQ(job->GetNextData(&two, false, none), nullptr);
  EXPECT_EQ(job->GetNextData(nullptr, false, none), nullptr);
}

// Missing arguments are checked in the order study, cover sheet, version, and the first one
// missing decides the message.
TEST_F(StudyForms, CreateRefusesMissingArgumentsInOrder) {
  auto* v = dynamic_cast<tPrintingVersion*>(Version(kStudie, "Deckblatt", 1));
  EXPECT_EQ(MessageOf([&] { tTALUFormularPrinting::Create(nullptr, nullptr, nullptr, 1, {}); }),
            QStringLiteral("Ungültige Zeitstudieninstanz."));
  EXPECT_EQ(MessageOf([&] { tTALUFormularPrinting::Create(z.get(), nullptr, v, 1, {}); }),
            QStringLiteral("Ungültige Deckblattinstanz."));
  EXPECT_EQ(MessageOf([&] { tTALUFormularPrinting::Create(z.get(), fd.get(), nullptr, 1, {}); }),
            QStringLiteral("Ungültige Formularversionobjektinstanz."));
}

// Checked in the order container, study, cover sheet, version list. A refused call adds nothing to
// the container.
TEST_F(StudyForms, InsertRefusesMissingArgumentsInOrder) {
  tPrintingContainer c;
  tVersionInfos infos;
  EXPECT_EQ(MessageOf([&] { InsertFormularPrintings(nullptr, nullptr, nullptr, nullptr, {}, false, 1, {}); }),
            QStringLiteral("Ungültige Kontainerobjektinstanz."));
  EXPECT_EQ(MessageOf([&] { InsertFormularPrintings(&c, nullptr, nullptr, nullptr, {}, false, 1, {}); }),
            QStringLiteral("Ungültige Zeitstudienobjektinstanz."));
  EXPECT_EQ(MessageOf([&] { InsertFormularPrintings(&c, z.get(), nullptr, nullptr, {}, false, 1, {}); }),
            QStringLiteral("Ungültige ZDeckblattobjektinstanz."));
  EXPECT_EQ(MessageOf([&] { InsertFormularPrintings(&c, z.get(), fd.get(), nullptr, {}, false, 1, {}); }),
            QStringLiteral("Ungültige Versionslistenobjektinstanz."));
  EXPECT_EQ(c.GetCount(), 0);
}

// Pages are numbered across the jobs from the given first page. The first job takes pages 1 to 3
// and the second takes pages 4 and 5, so IndexOfPage maps page 3 to job 0 and page 4 to job 1, and
// the call returns 6, the next free page.
TEST_F(StudyForms, SelectedJobsAreNumberedOnFromTheFirstPage) {
  tVersionInfos infos = Loaded();
  InfoOf(infos, "Deckblatt", 1)->Selected = true;  // 10 points, 4 a page: 3 pages
  InfoOf(infos, "Deckblatt", 2)->Selected = true;  // 5 a page: 2 pages
  tPrintingContainer c;
  int checks = 0;
  const int32_t next = InsertFormularPrintings(
      &c, z.get(), fd.get(), &infos,
      [&](tFieldPath*, tDataFieldAttributes*, QString&, QString&) {
        ++checks;
        return true;
      },
      false, 1, QStringLiteral("/daten/STUDIE1.NVO"));
  EXPECT_EQ(next, 6);
  ASSERT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetPrinting(0)->GetPageCount(), 3);
  EXPECT_EQ(c.GetPrinting(1)->GetPageCount(), 2);
  EXPECT_EQ(c.IndexOfPage(4), 1);
  EXPECT_EQ(c.IndexOfPage(3), 0);
  // The last argument becomes the title of each inserted job.
  EXPECT_EQ(c.GetPrinting(1)->Title, QStringLiteral("/daten/STUDIE1.NVO"));
  // The check event reaches the engine.
  RowTexts(*c.GetPrinting(1), 4);
  EXPECT_GT(checks, 0);
}

TEST_F(StudyForms, NothingSelectedStillFillsTheCoverSheets) {
  tVersionInfos infos = Loaded();
  tPrintingContainer c;
  // The field is cleared first, so the check at the end proves that the insertion filled it.
  z->GetDeckblatt().SetFeldText(33, QString());
  // With nothing selected, the returned next page is the start page itself (7) and the container
  // stays empty.
  EXPECT_EQ(InsertFormularPrintings(&c, z.get(), fd.get(), &infos, {}, true, 7, {}), 7);
  EXPECT_EQ(c.GetCount(), 0);
  // The free cover sheet is filled all the same: its text 4 is the numbered name of the current
  // workplace.
  EXPECT_EQ(fd->GetText(4), QStringLiteral("  1: ") + z->GetAktAPlatz()->GetName());
  EXPECT_FALSE(z->GetDeckblatt().GetFeld(33).trimmed().isEmpty());
}

// The ten AA numbers in time order are 3,1,2,3,1,2,3,1,2,3. Sorted by number they become
// 1,1,1,2,2,2,3,3,3,3, so the first page of four rows shows 1,1,1,2. In time order the second
// job's first page shows 3,1,2,3,1. That page is page 4, because the first job holds pages 1 to 3.
TEST_F(StudyForms, EachJobPrintsItsOwnSortOrder) {
  tVersionInfos infos = Loaded();
  tVersionInfo* byNumber = InfoOf(infos, "Deckblatt", 1);
  tVersionInfo* byTime = InfoOf(infos, "Deckblatt", 2);
  byNumber->Selected = byTime->Selected = true;
  byNumber->MPSortAblaufNr = true;
  byTime->MPSortAblaufNr = false;
  tPrintingContainer c;
  InsertFormularPrintings(&c, z.get(), fd.get(), &infos, {}, false, 1, {});
  ASSERT_EQ(c.GetCount(), 2);
  EXPECT_EQ(RowTexts(*c.GetPrinting(0), 1), (QStringList{"1", "1", "1", "2"}));
  EXPECT_EQ(RowTexts(*c.GetPrinting(1), 4), (QStringList{"3", "1", "2", "3", "1"}));
}

// The chosen layouts of the sample study through the container onto the PDF printer.
TEST_F(StudyForms, SampleStudyPrintsToPdf) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  // The page images are made by the external pdftoppm tool; without it the test is skipped, not
  // failed.
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QString pdf = dir.filePath(QStringLiteral("formulare.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  // Selects the last entry of the device's printer list and sends its output to the given PDF
  // file.
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  tExtendedPrinter pdfPrinter(std::move(dev));
  // The application printer is replaced for the print only. It is restored after the block, once
  // the container has been destroyed.
  SetApplicationPrinter(&pdfPrinter);

  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie && studie->GetAktAPlatz());
  auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
  tVersionInfos infos = Loaded();
  for (tVersionInfo* i : infos.All()) i->Selected = true;
  {
    tPrintingContainer c;
    const int32_t next = InsertFormularPrintings(&c, studie.get(), deckblatt.get(), &infos, {}, true, 1,
                                                 studie->GetDateiname());
    // At least three pages were inserted from page 1, so the next free page is 4 or more.
    ASSERT_GE(next, 4);
    EXPECT_TRUE(c.Print(1));
  }
  SetApplicationPrinter(printer.get());
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess p;
  // Renders every page at 50 dpi into "seite"-prefixed PNG files, read back below in name order.
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("seite"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
  ASSERT_GE(pngs.size(), 3);
  for (const QString& name : pngs) {
    QImage img(dir.filePath(name));
    ASSERT_FALSE(img.isNull());
    int dark = 0;
    // More than 20 pixels darker than lightness 160 count as ink on the page; a blank page fails.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += img.pixelColor(x, y).lightness() < 160;
    EXPECT_GT(dark, 20) << name.toStdString();
  }
  const QString keep = QStringLiteral(TALU_BIN_DIR "/../test-artifacts");
  QDir().mkpath(keep);
  // QFile::copy does not overwrite an existing file, so the old artifact is removed first.
  QFile::remove(keep + QStringLiteral("/studienformulare.pdf"));
  QFile::copy(pdf, keep + QStringLiteral("/studienformulare.pdf"));
}

// Every clipped text of a page lies whole inside its clip (the box of the field it was drawn
// into), horizontally; answers how many texts were checked.
size_t ExpectEveryTextInItsBox(const std::vector<platform::tDrawOp>& ops) {
  // Only clipped, non-blank texts are counted. The caller can demand a minimum, so that a page
  // with nothing checked does not pass unnoticed.
  size_t boxed = 0;
  for (const platform::tDrawOp& op : ops) {
    if (op.kind != platform::tDrawOp::Text || !op.clipped || op.text.trimmed().isEmpty()) continue;
    ++boxed;
    const QRectF clip = op.clip.normalized();
    // Trailing blanks are cut before measuring, so padded values are judged by their visible width
    // only.
    QString shown = op.text;  // trailing blanks draw nothing
    while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
    const double right = op.pos.x() + QFontMetricsF(op.font).horizontalAdvance(shown);
    // The text must start no more than half a unit left of its clip and end no more than half a
    // unit past it, with the width taken from the font's horizontal advance.
    EXPECT_TRUE(op.pos.x() >= clip.left() - 0.5 && right <= clip.right() + 0.5)
        << op.text.toStdString() << " runs past its field: " << op.pos.x() << ".." << right << " in "
        << clip.left() << ".." << clip.right();
  }
  return boxed;
}

// The shipped sample layout, as the program prints it for the sample study on A4 and on Letter:
// its heading's texts (title, date, "Seite n/m") are drawn and no filled shape is drawn over a
// text afterwards; every label has its value on its row; nothing lies within 10 mm of the
// paper's edge.
TEST_F(StudyForms, TheSampleLayoutPrintsCleanlyOnA4AndLetter) {
  // The sizes in units match the papers in tenths of a millimetre (A4 is 210 x 297 mm), so 100
  // units are the 10 mm of the edge check below.
  LoadDictionary(sampledictionary::BuildSampleDictionary());
  auto studie = samplestudies::KleineStudie();
  auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
  struct Paper {
    const char* name;
    QSizeF size;
    QPageSize::PageSizeId id;
  };
  for (const Paper& paper : {Paper{"A4", {2100, 2970}, QPageSize::A4}, Paper{"Letter", {2159, 2794}, QPageSize::Letter}}) {
    SCOPED_TRACE(paper.name);
    // A device that records the draw operations of each page instead of printing them, set to the
    // size and paper id of this pass.
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(paper.size);
    dev->SizeId = paper.id;
    tExtendedPrinter onPaper(std::move(dev));
    ApplyPrinterMargins(onPaper, tPrinterMargins{});
    SetApplicationPrinter(&onPaper);
    tVersionInfos infos;
    infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
    // The sample dictionary has a single printing version, which is selected below.
    ASSERT_EQ(infos.All().size(), 1u);
    infos.All().front()->Selected = true;
    std::vector<platform::tDrawOp> ops;
    {
      tPrintingContainer c;
      InsertFormularPrintings(&c, studie.get(), deckblatt.get(), &infos, {}, true, 1, {});
      ASSERT_EQ(c.GetCount(), 1);
      tPrinting& job = *c.GetPrinting(0);
      // The sample's eleven sequence sections fit the table of one page: no page of frame alone.
      EXPECT_EQ(job.GetPageCount(), 1);
      job.WritePage(1);
      tPage* page = job.Recorder->FindPage(1);
      ASSERT_NE(page, nullptr);
      // The operations are taken out before the container goes, because the recorded page belongs
      // to the job inside it.
      ops = page->Metafile.Ops;
    }
    SetApplicationPrinter(printer.get());

    // Where each text lies.
    struct Text {
      QString text;
      QRectF box;
      size_t index;
    };
    std::vector<Text> texts;
    for (size_t i = 0; i < ops.size(); ++i) {
      const platform::tDrawOp& op = ops[i];
      if (op.kind != platform::tDrawOp::Text || op.text.trimmed().isEmpty()) continue;
      const QFontMetricsF m(op.font);
      texts.push_back({op.text.trimmed(),
                       QRectF(op.pos.x(), op.pos.y() - m.ascent(), m.horizontalAdvance(op.text), m.height()), i});
    }
    // Gives the first text equal to the trimmed label, or null.
    auto find = [&](const QString& t) -> const Text* {
      for (const Text& x : texts)
        if (x.text == t) return &x;
      return nullptr;
    };
    // Title, date and page number (page 1 of 1 here).
    const QStringList heading{QStringLiteral("Zeitaufnahme"), FormDateText(QDate::currentDate(), false),
                              QStringLiteral("1")};
    for (const QString& t : heading) EXPECT_NE(find(t), nullptr) << t.toStdString();

    // No filled shape over a text drawn before it.
    for (const Text& t : texts)
      for (size_t j = t.index + 1; j < ops.size(); ++j) {
        const platform::tDrawOp& op = ops[j];
        const bool filled = op.kind == platform::tDrawOp::FillRect ||
                            ((op.kind == platform::tDrawOp::Rect || op.kind == platform::tDrawOp::Ellipse) &&
                             op.brush.style() != Qt::NoBrush);
        EXPECT_FALSE(filled && op.rect.normalized().intersects(t.box)) << t.text.toStdString() << " covered";
      }

    // Every label of the study's fields has its value right of it on its row.
    for (const char* label : {"Arbeitsplatz:", "Datum der Studie:", "Beginn:", "Ende:", "Erfassungstyp:",
                              "LG-Füllmodus:", "Auftragsmenge m:", "te:", "tg:", "Zeitgrad:", "Aufgabe:"}) {
      const Text* l = find(QString::fromUtf8(label));
      ASSERT_NE(l, nullptr) << label;
      bool value = false;
      for (const Text& t : texts)
        value |= t.index != l->index && t.box.left() > l->box.right() && std::abs(t.box.center().y() - l->box.center().y()) < 20;
      EXPECT_TRUE(value) << label << " without a value";
    }

    // Every text lies whole inside the box it was drawn into: no value is cut at its field's edge.
    EXPECT_GT(ExpectEveryTextInItsBox(ops), 30u);

    // The table's time column names its unit, and its sum stands right-aligned under its values.
    const Text* head = find(QStringLiteral("te bzw. tr [HM]"));
    const Text* sumLabel = find(QStringLiteral("Summe te bzw. tr [HM]"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(sumLabel, nullptr);
    double valuesRight = 0;
    const Text* sum = nullptr;
    for (const Text& t : texts) {
      if (t.box.left() < head->box.left() - 300) continue;
      if (t.box.center().y() > head->box.bottom() && t.box.center().y() < sumLabel->box.top())
        valuesRight = std::max(valuesRight, t.box.right());
      // The sum is the last text drawn on the sum label's row, other than the label itself.
      if (std::abs(t.box.center().y() - sumLabel->box.center().y()) < 20 && t.index != sumLabel->index) sum = &t;
    }
    ASSERT_NE(sum, nullptr);
    EXPECT_GT(valuesRight, 0);
    EXPECT_NEAR(sum->box.right(), valuesRight, 2.0) << sum->text.toStdString();
    EXPECT_NEAR(head->box.right(), valuesRight, 2.0);

    // Nothing near the paper's edge (the recording starts at the printable corner).
    const QRectF inside(100, 100, paper.size.width() - 200, paper.size.height() - 200);
    const QPointF corner(onPaper.GetPhysicalOffsetLeft(), onPaper.GetPhysicalOffsetTop());
    for (const platform::tDrawOp& op : ops) {
      // A text is judged by its anchor point only, a line by the box of its points, and any other
      // shape by its rectangle. Each is moved from the printable corner into paper coordinates
      // before the comparison.
      QRectF r = op.kind == platform::tDrawOp::Text    ? QRectF(op.pos, QSizeF(1, 1))
                 : op.kind == platform::tDrawOp::Lines ? op.points.boundingRect()
                                                       : op.rect.normalized();
      r.translate(corner);
      EXPECT_TRUE(r.left() >= inside.left() && r.top() >= inside.top() && r.right() <= inside.right() &&
                  r.bottom() <= inside.bottom()) << op.kind << " " << op.text.toStdString() << " at " << r.x() << "," << r.y()
                                      << " " << r.width() << "x" << r.height();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- user-defined sheet

namespace {

// Keeps the registry and the master data path inside the fixture's directory. The app member is
// built with the fixture, so it exists before SetUp uses it.
struct StudySheet : FormFixture {
  void SetUp() override {
    FormFixture::SetUp();
    platform::tRegistry::SetStorageFile(dir.filePath(QStringLiteral("registry.txt")));
    masterdatasupport::SetStammPfad(app, dir.path() + u'/');
  }
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// The sample study's sequence texts on a user-defined sheet: recorded page by page, then
// printed onto the PDF printer.
TEST_F(StudySheet, SampleStudyPrintsItsSequenceTexts) {
  auto studie = samplestudies::KleineStudie();
  ASSERT_TRUE(studie && studie->GetAblauftextListe());
  auto sheet = MakeStreamable<tTALUErfassbogen>(studie.get(), nullptr);
  const int32_t entries = sheet->GetAnzahlEintraege();
  ASSERT_GE(entries, 2);
  auto job = CreateFormularErfbgPrinting(kErfassbogenClassID, QStringLiteral("Bogen"), 1, sheet.get(), 1);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetPageCount(), (entries - 1) / 3 + 1);
  job->WritePage(1);
  QStringList texts;
  if (tPage* page = job->Recorder->FindPage(1))
    for (const platform::tDrawOp& op : page->Metafile.Ops)
      if (op.kind == platform::tDrawOp::Text) texts << op.text.trimmed();
  // The first page shows entry number 1 and the texts of the first two sequence texts of the
  // study.
  EXPECT_TRUE(texts.contains(QStringLiteral("1"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(studie->GetAblauftextText(1))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(studie->GetAblauftextText(2))) << texts.join(u'|').toStdString();

  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QString pdf = dir.filePath(QStringLiteral("bogen.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  tExtendedPrinter pdfPrinter(std::move(dev));
  SetApplicationPrinter(&pdfPrinter);
  {
    // A fresh job goes to the container, which takes it over; the recorded job above is not
    // reused.
    auto printed = CreateFormularErfbgPrinting(kErfassbogenClassID, QStringLiteral("Bogen"), 1, sheet.get(), 1);
    tPrintingContainer c;
    c.Insert(std::unique_ptr<tPrinting>(std::move(printed)));
    EXPECT_TRUE(c.Print(1));
  }
  SetApplicationPrinter(printer.get());
  QProcess p;
  p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                     dir.filePath(QStringLiteral("bogen"))});
  ASSERT_TRUE(p.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("bogen*.png")}, QDir::Files, QDir::Name);
  // pdftoppm writes one image per page, so the image count must equal the page count of the job.
  ASSERT_EQ(pngs.size(), (entries - 1) / 3 + 1);
  QImage img(dir.filePath(pngs.first()));
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += img.pixelColor(x, y).lightness() < 160;
  EXPECT_GT(dark, 20);
}

// The large sample through the same layout, every page on A4 and on Letter: every value whole
// inside its field.
// The sample form names the unit of every duration it prints, whatever the calculation setting
// "EinheitinFormular" and the evaluation's time unit: the rows "te" and "tg" print the free cover
// sheet's value in the unit their row names (the evaluation's unit when the setting is on; the
// values in HM, no other unit named, when it is off), and the table's column "te bzw. tr [HM]"
// holds the sections' HM under every setting. Read from the drawn page of both samples, and for
// the default settings from the PDF.
TEST_F(StudyForms, TheSampleFormsDurationsStandInTheUnitTheirRowNames) {
  LoadDictionary(sampledictionary::BuildSampleDictionary());
  // The display and calculation settings are saved here and restored at the end, because the cases
  // below change them globally.
  const tTeDisplaySettings kept = TeDisplaySettings();
  const bool keptSetting = access.einstKalk.EinheitinFormular;
  // A printed number, with the decimal separator of the number settings ("," or ".").
  const auto number = [](QString text, bool* ok) { return text.replace(u',', u'.').toDouble(ok); };
  const struct {
    const char* name;
    bool einheitInFormular;
    int32_t teeinheit;
  } cases[] = {{"default: on, minutes", true, 2}, {"on, HM", true, 0}, {"on, hours", true, 3},
               {"on, seconds", true, 1}, {"off", false, 2}};
  // The cast gives both entries one function-pointer type, so the braced list has a single element
  // type.
  for (auto make : {&samplestudies::KleineStudie,
                    static_cast<std::unique_ptr<tZeitstudie> (*)()>(&samplestudies::GrosseStudie)}) {
    auto studie = make();
    ASSERT_TRUE(studie && studie->GetAktAPlatz());
    SCOPED_TRACE(studie->GetDateiname().toStdString());
    // The values in HM, as the cover sheet holds them with the setting off.
    access.einstKalk.EinheitinFormular = false;
    auto roh = MakeStreamable<tFreiesDeckblatt>(studie.get());
    BelegeFelderFreiesDeckblatt(studie.get(), roh.get());
    const long double hm[2] = {roh->GetWert(22), roh->GetWert(15)};
    ASSERT_GT(hm[0], 0);
    QStringList columnBefore;
    // The first case stores the table column, and every later case must give the same column.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      access.einstKalk.EinheitinFormular = c.einheitInFormular;
      TeDisplaySettings().teeinheit = c.teeinheit;
      auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
      tVersionInfos infos;
      infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
      ASSERT_EQ(infos.All().size(), 1u);
      infos.All().front()->Selected = true;
      std::vector<platform::tDrawOp> ops;
      {
        tPrintingContainer container;
        InsertFormularPrintings(&container, studie.get(), deckblatt.get(), &infos, {}, true, 1, {});
        tPrinting& job = *container.GetPrinting(0);
        job.WritePage(1);
        ops = job.Recorder->FindPage(1)->Metafile.Ops;
      }
      struct Text {
        QString text;
        QPointF at;
      };
      std::vector<Text> texts;
      for (const platform::tDrawOp& op : ops)
        if (op.kind == platform::tDrawOp::Text && !op.text.trimmed().isEmpty())
          texts.push_back({op.text.trimmed(), op.pos});
      auto rowRightOf = [&](const Text& label) {
        std::vector<Text> row;
        for (const Text& t : texts)
          if (t.at.x() > label.at.x() && std::abs(t.at.y() - label.at.y()) < 20) row.push_back(t);
        std::sort(row.begin(), row.end(), [](const Text& a, const Text& b) { return a.at.x() < b.at.x(); });
        return row;
      };
      QString unit;
      // The unit name is fetched only with the setting on. With it off the row right of the label
      // holds just the value, otherwise the value and the unit name.
      if (c.einheitInFormular) GetUnitName(static_cast<uint16_t>(c.teeinheit), true, unit);
      for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromLatin1(i == 0 ? "te:" : "tg:");
        SCOPED_TRACE(name.toStdString());
        auto label = std::find_if(texts.begin(), texts.end(), [&](const Text& t) { return t.text == name; });
        ASSERT_NE(label, texts.end());
        const std::vector<Text> row = rowRightOf(*label);
        ASSERT_EQ(row.size(), unit.isEmpty() ? 1u : 2u);
        bool ok = false;
        const double shown = number(row[0].text, &ok);
        ASSERT_TRUE(ok) << row[0].text.toStdString();
        const long double expected =
            c.einheitInFormular ? ConvertHMValue(static_cast<uint16_t>(c.teeinheit), hm[i]) : hm[i];
        // The tolerance allows the rounding to two decimals (0.005) with a margin, plus a relative
        // part for large values.
        EXPECT_NEAR(shown, static_cast<double>(expected), 0.006 + static_cast<double>(expected) * 1e-6);
        if (!unit.isEmpty()) {
          EXPECT_EQ(row[1].text, unit);
        }
      }
      // No other label on the page names a unit but the table's HM.
      for (const Text& t : texts) {
        if (t.text.contains(u'[')) {
          EXPECT_TRUE(t.text.endsWith(QStringLiteral("[HM]"))) << t.text.toStdString();
        }
      }
      // The table's column: the same HM under every setting.
      auto head = std::find_if(texts.begin(), texts.end(),
                               [](const Text& t) { return t.text == QStringLiteral("te bzw. tr [HM]"); });
      ASSERT_NE(head, texts.end());
      QStringList column;
      for (const Text& t : texts) {
        bool isNumber = false;
        number(t.text, &isNumber);
        // The column takes numbers more than 20 units below the header's anchor and within 400
        // units of it horizontally.
        if (isNumber && t.at.y() > head->at.y() + 20 && std::abs(t.at.x() - head->at.x()) < 400) column << t.text;
      }
      EXPECT_FALSE(column.isEmpty());
      if (columnBefore.isEmpty()) columnBefore = column;
      EXPECT_EQ(column, columnBefore);
    }
  }

  // The default settings as the PDF shows them: "te:", its value in minutes, "min".
  access.einstKalk.EinheitinFormular = true;
  TeDisplaySettings().teeinheit = 2;
  auto studie = samplestudies::KleineStudie();
  auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
  const QString pdf = dir.filePath(QStringLiteral("einheiten.pdf"));
  auto dev = std::make_unique<platform::tQtPrinterDevice>();
  dev->SetPrinterIndex(static_cast<int>(dev->PrinterNames().size()) - 1);
  dev->SetPdfFileName(pdf);
  tExtendedPrinter pdfPrinter(std::move(dev));
  SetApplicationPrinter(&pdfPrinter);
  {
    tVersionInfos infos;
    infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
    infos.All().front()->Selected = true;
    tPrintingContainer c;
    InsertFormularPrintings(&c, studie.get(), deckblatt.get(), &infos, {}, true, 1, {});
    EXPECT_TRUE(c.Print(1));
  }
  SetApplicationPrinter(printer.get());
  QPdfDocument doc;
  ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None);
  // All whitespace is removed from both sides, so the match does not depend on how the PDF text is
  // spaced.
  const auto dicht = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
  const QString text = dicht(doc.getAllText(0).text());
  QString te;
  // The expected value text: width 10, two decimals, then compacted like the PDF text.
  FloatToStrWidth(10, 2, te, static_cast<double>(deckblatt->GetWert(22)));
  EXPECT_TRUE(text.contains(QStringLiteral("te:") + dicht(te) + QStringLiteral("min"))) << text.toStdString();
  // With the setting on, no HM label for "te" appears, while the table header with [HM] still
  // does.
  EXPECT_FALSE(text.contains(QStringLiteral("te[HM]"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("tebzw.tr[HM]"))) << text.toStdString();

  // Restores the settings saved at the start, so later tests see the original values.
  TeDisplaySettings() = kept;
  access.einstKalk.EinheitinFormular = keptSetting;
}

TEST_F(StudyForms, TheLargeSamplesFormPagesDrawEveryValueWhole) {
  LoadDictionary(sampledictionary::BuildSampleDictionary());
  auto studie = samplestudies::GrosseStudie();
  ASSERT_TRUE(studie && studie->GetAktAPlatz());
  auto deckblatt = MakeStreamable<tFreiesDeckblatt>(studie.get());
  // Every page of the large sample is recorded on each paper. Each page must have more than ten
  // clipped texts, and all of them inside their boxes.
  for (const auto& [name, size, id] : {std::tuple{"A4", QSizeF(2100, 2970), QPageSize::A4},
                                       std::tuple{"Letter", QSizeF(2159, 2794), QPageSize::Letter}}) {
    SCOPED_TRACE(name);
    auto dev = std::make_unique<platform::tLoggingPrinterDevice>(size);
    dev->SizeId = id;
    tExtendedPrinter onPaper(std::move(dev));
    ApplyPrinterMargins(onPaper, tPrinterMargins{});
    SetApplicationPrinter(&onPaper);
    tVersionInfos infos;
    infos.Load(QStringLiteral("S"), kStudie, {kFormularKindPrinting});
    ASSERT_EQ(infos.All().size(), 1u);
    infos.All().front()->Selected = true;
    {
      tPrintingContainer c;
      InsertFormularPrintings(&c, studie.get(), deckblatt.get(), &infos, {}, true, 1, {});
      ASSERT_EQ(c.GetCount(), 1);
      tPrinting& job = *c.GetPrinting(0);
      ASSERT_GE(job.GetPageCount(), 1);
      for (int32_t page = 1; page <= job.GetPageCount(); ++page) {
        SCOPED_TRACE(page);
        job.WritePage(page);
        tPage* p = job.Recorder->FindPage(page);
        ASSERT_NE(p, nullptr);
        EXPECT_GT(ExpectEveryTextInItsBox(p->Metafile.Ops), 10u);
      }
    }
    // The fixture's printer is restored once the container of this pass is gone.
    SetApplicationPrinter(printer.get());
  }
}

}  // namespace

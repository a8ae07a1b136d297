// The sample dictionary: it loads whole through the class dictionary at start-up and after a
// change of the master-data folder, and its objects store back byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/fields/fieldtestsupport.h"
#include "base/stream/tvstream.h"
#include "dataengine/classdictionary.h"
#include "dataengine/dbuserclassinfo.h"
#include "dataengine/forms/formularclass.h"
#include "dataengine/forms/formulartype.h"
#include "dataengine/forms/printingversion.h"
#include "dataengine/forms/screenmaskversion.h"
#include "dataengine/printlayout/printingfield.h"
#include "dataengine/registerclasses.h"
#include "dataengine/screenmask/screenmaskfield.h"
#include "sampledictionary.h"

using namespace sampledictionary;

namespace {

struct SampleDictionary : ::testing::Test {
  fieldtest::Registry registry;
  QTemporaryDir first, second;
  SampleDictionary() { RegisterDataengineClasses(); }
  ~SampleDictionary() override { FreeClassDictionary(); }

  // What the dictionary holds, stored again as its file holds it.
  static QByteArray StoredAgain(const tClassDictionary& d) {
    tTVMemoryStream s;
    StoreDictionaryContents(d, ProgramClassNumbers(), s);
    return s.Data();
  }
  tFormularVersion* Version(uint16_t classNo, const char* type) {
    tFormularClass* c = ClassDictionary->FormularClasses->FindClass(classNo);
    if (!c) return nullptr;
    for (int i = 0; i < c->Count(); ++i)
      if (tFormularType* t = c->TypeAt(i); t && t->Name == QString::fromUtf8(type))
        return dynamic_cast<tFormularVersion*>(t->At(0));
    return nullptr;
  }
};

}  // namespace

TEST_F(SampleDictionary, LoadsAtStartUpAndOnAFolderSwitchAndStoresByteForByte) {
  const QByteArray bytes = BuildSampleDictionary();
  ASSERT_TRUE(WriteDictionaryFile(first.path(), bytes));
  // The same dictionary as the second master-data folder's, but for its database table.
  ASSERT_TRUE(WriteDictionaryFile(second.path(), bytes));

  // Start-up: the master-data folder holds the dictionary.
  UpdateClassDictionaryFor(first.path(), false);
  ASSERT_NE(ClassDictionary, nullptr);
  auto* artikel = dynamic_cast<tDBUserClassInfo*>(ClassDictionary->GetClassInfo(kArtikelClassNo));
  ASSERT_NE(artikel, nullptr);
  EXPECT_EQ(artikel->GetDataLinkHandlerID(), 2);
  ASSERT_TRUE(artikel->Settings);
  EXPECT_EQ(artikel->Settings->TableName, QStringLiteral("ARTIKEL"));
  EXPECT_EQ(StoredAgain(*ClassDictionary), bytes);

  auto* print = dynamic_cast<tPrintingVersion*>(Version(kZeitstudieClassNo, "Zeitstudie"));
  ASSERT_NE(print, nullptr);
  EXPECT_GE(print->Count(), 10);
  auto* mask = dynamic_cast<tScreenMaskVersion*>(Version(kArtikelClassNo, "Erfassung"));
  ASSERT_NE(mask, nullptr);
  // The screen mask's fields resolve through the dictionary's database class.
  int fields = 0;
  for (int i = 0; i < mask->Count(); ++i)
    if (auto* f = dynamic_cast<tScreenMaskField*>(mask->At(i))) {
      ++fields;
      EXPECT_NE(f->GetClassField(), nullptr);
      EXPECT_EQ(f->MaskVersion, mask);
    }
  EXPECT_EQ(fields, 3);

  // A change of the master-data folder loads that folder's dictionary whole.
  UpdateClassDictionaryFor(second.path(), false);
  ASSERT_NE(ClassDictionary, nullptr);
  EXPECT_EQ(ClassDictionary->GetDirectory(), second.path() + u'/');
  EXPECT_NE(dynamic_cast<tDBUserClassInfo*>(ClassDictionary->GetClassInfo(kArtikelClassNo)), nullptr);
  EXPECT_EQ(StoredAgain(*ClassDictionary), bytes);
}

TEST_F(SampleDictionary, TheFileHoldsEveryObjectKind) {
  const QByteArray bytes = BuildSampleDictionary();
  for (uint16_t id : {26006, 26007, 26008, 26009, 26010, 26011, 26012, 26014, 26003, 26020, 26021,
                      26042, 26023, 26043, 26025, 26026, 26027, 26028, 26035, 26036, 26037, 27045,
                      27046}) {
    const char le[2] = {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
    EXPECT_TRUE(bytes.contains(QByteArray(le, 2))) << id;
  }
}

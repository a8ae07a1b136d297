// The data-entry sheet of a study: entries from the study's own sequence texts with the entry
// offset, standard remarks from "bemerk.dat", macros from the keyboard layout.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>

#include "base/stream/exceptions.h"
#include "dataengine/btrvoperations.h"
#include "masterdata/masterdatasupport.h"
#include "masterdata/stammapp.h"
#include "masterdata/stdbemerkung.h"
#include "platform/registry.h"
#include "study/ablauftext.h"
#include "study/studysupport.h"
#include "study/taluerfassbogen.h"
#include "study/tastatur.h"
#include "study/zeitstudie.h"

namespace {

// Points the registry at a file in the temporary folder and the master-data path at that folder,
// so the remark file is created there.
struct TaluErfassbogen : ::testing::Test {
  void SetUp() override {
    studysupport::PrepareOnce();
    ASSERT_TRUE(tmp.isValid());
    platform::tRegistry::SetStorageFile(tmp.filePath(QStringLiteral("registry.txt")));
    masterdatasupport::SetStammPfad(app, tmp.path() + u'/');
  }
  // Own sequence texts 1..count: code "C<n>", text "Text <n>", EFG codes "A " and "B", time
  // kinds 4 (human) and 2 (material).
  std::unique_ptr<tZeitstudie> Studie(int count) {
    // True gives the study sequence texts of its own; the study built with false in the first test
    // has none.
    auto z = std::make_unique<tZeitstudie>(true);
    // Value-initialized, so every code after the first two stays empty.
    tEFGCodes efg{};
    efg[0] = QStringLiteral("A ");
    efg[1] = QStringLiteral("B");
    for (int n = 1; n <= count; ++n)
      z->GetAblauftextListe()->Insert(std::make_unique<tAblauftext>(static_cast<uint16_t>(n), QStringLiteral("C%1").arg(n),
                                                                    QStringLiteral("Text %1").arg(n), 2, efg, 4, 0, 2,
                                                                    true));
    z->SetDateiname(QStringLiteral("/daten/STUDIE1.NVO"));
    return z;
  }
  // Opens the remark file, writes one remark under the code and closes the file; a failed
  // assertion returns from this helper before the close is reached.
  void WriteRemark(const QString& code, const QString& text) {
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung b(code);
    b.SetText(text);
    ASSERT_TRUE(b.Write(pb.data()));
    CloseStdBemerkungDatei(pb.data(), result);
  }

  // Declared first, so the access is installed before the folder and the app object are built, and
  // removed only after both are gone.
  studysupport::TestAccess access;
  QTemporaryDir tmp;
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

TEST_F(TaluErfassbogen, EntriesAreTheSequenceNumbersAfterTheOffset) {
  auto z = Studie(110);
  auto sheet = MakeStreamable<tTALUErfassbogen>(z.get(), nullptr);
  EXPECT_EQ(sheet->GetDateiname(), QStringLiteral("/daten/STUDIE1.NVO"));
  EXPECT_EQ(sheet->GetAnzahlEintraege(), 110);
  // With an offset of 100, entry 5 reads sequence text 105.
  sheet->EntryOffset = 100;
  EXPECT_EQ(sheet->GetCode(5), QStringLiteral("C105"));
  EXPECT_EQ(sheet->GetText(5), QStringLiteral("Text 105"));
  EXPECT_EQ(sheet->GetZeitart(0, 5), 4);
  // The texts were built with the time kinds 4, 0 and 2, so index 1 reads 0.
  EXPECT_EQ(sheet->GetZeitart(1, 5), 0);  // not set
  EXPECT_EQ(sheet->GetZeitart(2, 5), 2);
  // EFG codes are read here from position 1 and lose their trailing blank: "A " comes back as "A".
  EXPECT_EQ(sheet->GetEFG(1, 5), QStringLiteral("A"));
  EXPECT_EQ(sheet->GetEFG(2, 5), QStringLiteral("B"));
  EXPECT_EQ(sheet->GetEFG(3, 5), QString());

  // A number without a text.
  EXPECT_EQ(sheet->GetCode(11), QString());
  EXPECT_EQ(sheet->GetText(11), QString());
  EXPECT_EQ(sheet->GetZeitart(0, 11), 0);
  EXPECT_EQ(sheet->GetBemerkung(11), QString());
  EXPECT_EQ(sheet->GetEFG(1, 11), QString());
  EXPECT_EQ(sheet->GetEFGAlle(11), QString());

  // Without a keyboard layout every macro is empty.
  EXPECT_EQ(sheet->GetMakroKuerzel(false, 1), QString());
  EXPECT_EQ(sheet->GetMakroBeschreibung(true, 1), QString());

  // A study on the master-data texts has no entries of its own.
  tZeitstudie ohne(false);
  auto leer = MakeStreamable<tTALUErfassbogen>(&ohne, nullptr);
  EXPECT_EQ(leer->GetAnzahlEintraege(), 0);
  EXPECT_EQ(leer->GetCode(1), QString());
}

TEST_F(TaluErfassbogen, MacrosComeFromTheKeyboardLayout) {
  auto z = Studie(3);
  tTastatur tastatur;
  // With Letzte set to 10, second-level key 5 reads key 15, the same key an entry offset of 10
  // reaches from key 5.
  tastatur.Letzte = 10;
  tastatur.GetTasten().GetTaste(5)->Text = QStringLiteral("K5");
  tastatur.GetTasten().GetTaste(5)->Name = QStringLiteral("Greifen");
  tastatur.GetTasten().GetTaste(15)->Text = QStringLiteral("K15");
  auto sheet = MakeStreamable<tTALUErfassbogen>(z.get(), &tastatur);
  EXPECT_EQ(sheet->GetMakroKuerzel(false, 5), QStringLiteral("K5"));
  EXPECT_EQ(sheet->GetMakroBeschreibung(false, 5), QStringLiteral("Greifen"));
  EXPECT_EQ(sheet->GetMakroKuerzel(true, 5), QStringLiteral("K15"));  // second level
  sheet->EntryOffset = 10;
  EXPECT_EQ(sheet->GetMakroKuerzel(false, 5), QStringLiteral("K15"));
  // 25 plus the offset of 10 is 35, and no key has that number, so the result is empty.
  EXPECT_EQ(sheet->GetMakroKuerzel(false, 25), QString());  // beyond the keys
}

TEST_F(TaluErfassbogen, StandardRemarksUnderTheCodeKey) {
  auto z = Studie(3);
  // The remark is stored under the code key of text 1, and that is the key the sheet looks up.
  WriteRemark(z->GetAblauftext(1)->GetCodeKey(), QStringLiteral("Nur mit Handschuhen"));
  auto sheet = MakeStreamable<tTALUErfassbogen>(z.get(), nullptr);
  // The sheet reports status 0 for the remark file that WriteRemark created.
  EXPECT_EQ(sheet->GetBemerkungDateiStatus(), 0);
  EXPECT_EQ(sheet->GetBemerkung(1), QStringLiteral("Nur mit Handschuhen"));
  EXPECT_EQ(sheet->GetBemerkung(2), QString());
}

TEST_F(TaluErfassbogen, ARemarkThatCannotBeReadRaises) {
  auto z = Studie(3);
  // Writing any remark creates the remark file, so the oversized record can then be inserted into
  // it.
  WriteRemark(QStringLiteral("X"), QStringLiteral("x"));  // creates the file
  const QString key = BuildStdBemerkungKey(z->GetAblauftext(2)->GetCodeKey());
  {
    // A record longer than a remark under the key of text 2.
    tBemerkungDatei pb{};
    int result = -1;
    OpenStdBemerkungDatei(0, pb.data(), result);
    ASSERT_EQ(result, 0);
    tStdBemerkung b(key);
    // A 5000-byte record that starts with the remark's 8 key bytes, inserted straight through the
    // record manager under that key.
    std::vector<uint8_t> record(5000, 'x');
    std::copy_n(b.Satz().begin(), 8, record.begin());
    std::array<uint8_t, 8> k{};
    std::copy_n(b.Satz().begin(), 8, k.begin());
    BtrvInsert(pb.data(), record.data(), static_cast<uint16_t>(record.size()), k.data(), 8, 0);
    ASSERT_TRUE(BtrvOk()) << BtrvLastStatus;
    CloseStdBemerkungDatei(pb.data(), result);
  }
  auto sheet = MakeStreamable<tTALUErfassbogen>(z.get(), nullptr);
  QString message;
  try {
    // Reading that record throws, and the message names status 22 and the full key.
    sheet->GetBemerkung(2);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, QStringLiteral("Fehler (22) beim Lesen der Bemerkung zu \"") + key + QStringLiteral("\"."));
  // After the failure text 1 still reads, and it is empty because no remark was written under its
  // key.
  EXPECT_EQ(sheet->GetBemerkung(1), QString());
}

TEST_F(TaluErfassbogen, NilStudyIsRefused) {
  QString message;
  try {
    // A null study is refused with an exception while the sheet is being built.
    MakeStreamable<tTALUErfassbogen>(nullptr, nullptr);
  } catch (const Exception& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, QStringLiteral("Ungültige Studieninstanz."));
}

}  // namespace

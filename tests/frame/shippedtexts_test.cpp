// The frame's messages and default folders with the shipped German texts loaded.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/lang/languagefile.h"
#include "base/lang/languagetexts.h"
#include "base/lang/languagetextsource.h"
#include "common/testsupport.h"
#include "frame/pathkinds.h"
#include "frame/pathsettinglist.h"
#include "frame/product.h"
#include "frame/rights.h"
#include "frame/userlist.h"
#include "framesupport.h"

namespace {

// Builds a language file from the shipped German source texts. Text number n lands at position n
// because every missing number up to the highest is filled with an empty string. Since rbegin is
// used, the sources must contain at least one text.
struct ShippedTexts : ::testing::Test {
  void SetUp() override {
    framesupport::RegisterClassesOnce();
    const auto texts = ReadLanguageTextSources(
        LanguageTextSourceFiles(QStringLiteral(TALU_SOURCE_DIR "/data/lang/049")));
    auto file = std::make_unique<tLanguageFile>();
    // AddText appends, so the positions match the numbers only because the loop fills every gap in
    // order.
    for (int nr = 1; nr <= texts.rbegin()->first; ++nr) {
      const auto it = texts.find(nr);
      file->AddText(it == texts.end() ? QString() : it->second);
    }
    SetLoadedLanguageFile(std::move(file));
    // The presenter is cleared on both ends, so each test sees only the messages it caused.
    testsupport::presenter().clear();
  }
  void TearDown() override {
    CloseLanguageFile();
    // The path check dialog is reset so no later test inherits a dialog hook from this one.
    SetPathCheckDialog(nullptr);
    testsupport::presenter().clear();
  }
};

template <class E>
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

}  // namespace

TEST_F(ShippedTexts, RightsAndUserMessages) {
  // Without text 346 the comparison below would only check the appended number, so its presence is
  // asserted first.
  ASSERT_FALSE(GetLanguageText(346).isEmpty());
  TRights rights;
  EXPECT_EQ(messageOf<ERight>([&] { rights.CreateRight(5); }), GetLanguageText(346) + QStringLiteral(" 5)."));
  TBaseLoadStoreRight load(1, QString());
  EXPECT_EQ(messageOf<ERight>([&] { load.GetSubRightValue(3); }),
            GetLanguageText(342) + QStringLiteral(" 3") + GetLanguageText(343));
  EXPECT_EQ(MakeTableRight(1)->GetName(), QStringLiteral("Stammdaten"));
  EXPECT_EQ(MakeTableRight(2)->GetSubRightLabel(2), QStringLiteral("Speichern"));

  TUserList list;
  EXPECT_EQ(messageOf<EUser>([&] { list.SetCurrentUser(QStringLiteral("Niemand")); }),
            GetLanguageText(347) + QStringLiteral(" Niemand)."));
}

TEST_F(ShippedTexts, DefaultFoldersAndPathMessages) {
  QTemporaryDir tmp;
  const QString base = tmp.path() + QStringLiteral("/prog/");
  const QString parent = tmp.path() + QStringLiteral("/");
  // Studien gets its folder under the program folder, and Kalkulation under the program folder's
  // parent.
  EXPECT_EQ(DefaultPathInfo(pathkind::Studien, base, kViewerProductNo).Directory,
            base + GetLanguageText(632) + QStringLiteral("/"));
  EXPECT_EQ(DefaultPathInfo(pathkind::Kalkulation, base, kViewerProductNo).Directory,
            parent + GetLanguageText(638) + QStringLiteral("/"));
  EXPECT_EQ(DefaultPathInfo(pathkind::Medien, base, kViewerProductNo).Description, GetLanguageText(894));
  EXPECT_EQ(DefaultPathInfo(pathkind::ImportExport1, base, kViewerProductNo).Description,
            GetLanguageText(644) + QStringLiteral(" / Export"));

  // The program folder does not exist: the list cannot be written, and the failure is told
  // with the file and the reason.
  auto list = TPathSettingList::CreateWithFile(base, kViewerProductNo, base + QStringLiteral("TALUViewer.MPE"));
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text,
            GetLanguageText(897).replace(QStringLiteral("%D"), QStringLiteral("-4")) + QLatin1Char(' ') +
                GetLanguageText(898) + QStringLiteral("\r\"") + base +
                QStringLiteral("TALUViewer.MPE\"\rDie Datei oder der Ordner existiert nicht."));

  testsupport::presenter().clear();
  // CheckPaths returns Stammdaten as the path kind it reports and shows exactly one message.
  EXPECT_EQ(list->CheckPaths(true, QString()), pathkind::Stammdaten);
  ASSERT_EQ(testsupport::presenter().shown().size(), 1u);
  EXPECT_EQ(testsupport::presenter().shown()[0].text,
            GetLanguageText(395) + QLatin1Char(' ') + GetLanguageText(344) + GetLanguageText(396) +
                QLatin1Char('\n') + GetLanguageText(397));
}

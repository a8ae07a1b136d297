// The application object's start takes the key handler back from every language-project
// editor of the viewer's forms (its language-editing switch is off) and gives the editor
// its folders.
#include <QLineEdit>
#include <QTest>

#include "appfixture.h"
#include "base/ui/languageprojecteditor.h"

namespace {

TEST_F(AppFixture, StartSwitchesLanguageEditorsOffAndProvidesTheirServices) {
  Prepare();
  SetKeyboardRedirection(true);
  QDialog form;
  auto* before = new TLanguageProjectEditor(&form);
  form.show();
  EXPECT_TRUE(before->IsHooked());  // no application object yet: editing allowed
  {
    auto app = Start();
    ASSERT_FALSE(app->GetStartFailed());
    EXPECT_FALSE(before->IsHooked());
    TLanguageProjectEditor later(&form);
    EXPECT_FALSE(later.IsHooked());
    EXPECT_EQ(LanguageEditorProgramDirectory(), bin);
    ASSERT_TRUE(LanguageEditorServices().LanguagePath);
    EXPECT_EQ(LanguageEditorServices().LanguagePath(), app->GetLanguagePath());
  }
  EXPECT_FALSE(LanguageEditorServices().LanguagePath);  // removed with the application object
}

}  // namespace

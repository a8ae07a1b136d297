#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "platform/messagepresenter.h"

TEST(ScriptedPresenter, RecordsAndAnswersFromScript) {
  platform::ScriptedPresenter p;
  p.enqueue(platform::mrNo, true);
  platform::MessageRequest r;
  r.text = QStringLiteral("Frage?");
  r.defaultAnswer = platform::mrYes;
  EXPECT_EQ(p.present(r), platform::mrNo);
  EXPECT_TRUE(r.checkBoxChecked);
  // An empty script answers the default button.
  EXPECT_EQ(p.present(r), platform::mrYes);
  ASSERT_EQ(p.texts().size(), 2);
  EXPECT_EQ(p.texts().front(), QStringLiteral("Frage?"));
}

/*
 * Checks the scripted message presenter. Each present call takes the next queued answer, with its
 * checkbox state or input text, and writes it back into the request. Once the queue is empty it
 * falls back to the default button. Every shown text is recorded. The information window is
 * tracked apart from the modal boxes, and clear empties it along with the rest.
 */
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "platform/messagepresenter.h"

TEST(ScriptedPresenter, RecordsAndAnswersFromScript) {
  platform::ScriptedPresenter p;
  // Queues the answer mrNo with the checkbox set; the first present below takes it and writes the
  // flag into the request.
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

TEST(ScriptedPresenter, AnswersInputQueriesAndRecordsTheInformationWindow) {
  platform::ScriptedPresenter p;
  platform::MessageRequest r;
  r.textInput = true;
  r.inputText = QStringLiteral("vorher");
  // With nothing queued, an input query answers mrOk and leaves the preset inputText as it was.
  EXPECT_EQ(p.present(r), platform::mrOk);
  EXPECT_EQ(r.inputText, QStringLiteral("vorher")) << "no scripted text keeps the preset";
  p.enqueueText(QStringLiteral("neu"), platform::mrCancel);
  EXPECT_EQ(p.present(r), platform::mrCancel);
  EXPECT_EQ(r.inputText, QStringLiteral("neu"));

  EXPECT_FALSE(p.infoWindowShown());
  p.showInfoWindow(QStringLiteral("Information"), QStringLiteral("eins"));
  // A second showInfoWindow appends its text but keeps the first title, as the checks below show.
  p.showInfoWindow(QStringLiteral("anders"), QStringLiteral("zwei"));
  EXPECT_TRUE(p.infoWindowShown());
  EXPECT_EQ(p.infoWindowTitle(), QStringLiteral("Information"));
  p.closeInfoWindow();
  EXPECT_FALSE(p.infoWindowShown());
  EXPECT_EQ(p.infoWindowTexts(), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
  EXPECT_EQ(p.shown().size(), 2u) << "the window is no modal box";
  p.clear();
  EXPECT_TRUE(p.infoWindowTexts().isEmpty());
}

/*
 * Checks how the catalogue codes a user sees (four characters) are converted to the stored codes
 * (two characters) and back, in both code modes of a master-data application object. It also
 * checks the question that offers to switch mode when a code does not fit. Each test queues the
 * presenter's answer before any conversion that is expected to ask. TakeMessages then returns the
 * texts shown, so every question can be counted.
 */
#include <gtest/gtest.h>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "masterdata/stammapp.h"
#include "masterdatasupport.h"

using namespace masterdatasupport;

namespace {

// A master-data application object that is never started: it keeps the code mode and the
// question's switch, and has no folders.
struct KatalogCode : ::testing::Test {
  void SetUp() override {
    PrepareOnce();
    // Messages left by earlier tests are discarded and the presentation hook is cleared, so each
    // test counts only its own questions.
    TakeMessages();
    testsupport::presenter().onPresent = {};
  }
  void TearDown() override {
    // A hook left set would hold references into a finished test body, so it is cleared before the
    // remaining messages are discarded.
    testsupport::presenter().onPresent = {};
    TakeMessages();
  }
  // Builds the expected switch question from language texts 998 to 1001. The digit is the code
  // length being offered: Question(true), asked in four-character mode, offers 2, and
  // Question(false) offers 4.
  QString Question(bool longCodes) const {
    return GetLanguageText(998) + QStringLiteral("\r") + GetLanguageText(999) + u' ' +
           (longCodes ? QStringLiteral("2") : QStringLiteral("4")) + GetLanguageText(1000) + QStringLiteral("\r") +
           GetLanguageText(1001);
  }
  // Each test gets a fresh object, which starts in two-character mode with the question enabled.
  // The free conversion functions follow this object's mode, as the tests show by switching it.
  tStammApp app{tBreloxAppParams{}, {}, 0};
};

// The stored code of two bytes.
QString Packed(int b1, int b2) { return QString(KatalogCodeChar(static_cast<uint8_t>(b1))) + KatalogCodeChar(static_cast<uint8_t>(b2)); }

}  // namespace

TEST_F(KatalogCode, FourCharacterCodesBothWays) {
  // In the cases below, each digit pair nn is stored as the byte 100 + nn. For example, 0312
  // becomes 103 and 112, and 9951 becomes 199 and 151.
  app.SetLongCodes(true);
  EXPECT_EQ(app.GetCodeLaenge(), 4);
  struct Case {
    QString shown;
    QString stored;
    bool asks;
  };
  const QString dots4 = QStringLiteral("\u00B7\u00B7\u00B7\u00B7");
  const QString dots2 = QStringLiteral("\u00B7\u00B7");
  // 12AB stores 112 for its digit pair and 100 for the second byte, returns false and asks once.
  // Other non-digit codes keep two characters as listed, four blanks store as empty, and codes
  // shorter than four characters store as empty.
  const Case toStored[] = {
      {QStringLiteral("0312"), Packed(103, 112), false},
      {QStringLiteral("9900"), Packed(199, 100), false},
      {QStringLiteral("12AB"), Packed(112, 100), true},
      {QStringLiteral("****"), QStringLiteral("**"), false},
      {QStringLiteral("-St-"), QStringLiteral("St"), false},
      {QStringLiteral(" -> "), QStringLiteral("->"), false},
      {QStringLiteral("/MTM"), QStringLiteral("/M"), false},
      {QStringLiteral("    "), QString(), false},
      {dots4, dots2, false},
      {QStringLiteral("1"), QString(), false},
      {QStringLiteral("12"), QString(), false},
      {QStringLiteral("123"), QString(), false},
      {QStringLiteral("031299"), Packed(103, 112), false},  // only the first four count
  };
  for (const Case& c : toStored) {
    // Reset for every case, because a refused question sets this flag, and the flag would silence
    // the question in the later cases.
    app.CodeModusNichtFragen = false;
    if (c.asks) testsupport::presenter().enqueue(platform::mrNo);  // keep the mode
    // Preset so that the expected empty results prove the output is actually written.
    QString stored = QStringLiteral("x");
    EXPECT_EQ(ConvertCode4ToCode2(c.shown, stored), !c.asks) << c.shown.toStdString();
    EXPECT_EQ(stored, c.stored) << c.shown.toStdString();
    // Only a case that asks leaves a message.
    EXPECT_EQ(TakeMessages().size(), c.asks ? 1 : 0) << c.shown.toStdString();
  }
  // Unpacking pads a stored code that is not packed to four characters, so both two blanks and an
  // empty string show as four blanks.
  const Case toShown[] = {
      {QStringLiteral("0312"), Packed(103, 112), false},
      {QStringLiteral(" -> "), QStringLiteral("->"), false},
      {QStringLiteral("****"), QStringLiteral("**"), false},
      {QStringLiteral("/MTM"), QStringLiteral("/M"), false},
      {QStringLiteral("-St-"), QStringLiteral("St"), false},
      {QStringLiteral("    "), QStringLiteral("  "), false},
      {QStringLiteral("    "), QString(), false},  // padded to two blanks
      {QStringLiteral("0000"), Packed(100, 100), false},
      {QStringLiteral("9999"), Packed(199, 199), false},
      {QStringLiteral("9951"), Packed(199, 151), false},
  };
  for (const Case& c : toShown) {
    QString shown;
    EXPECT_TRUE(ConvertCode2ToCode4(c.stored, shown)) << c.shown.toStdString();
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_TRUE(TakeMessages().isEmpty());
  // A code of ordinary characters is no packed code: converted anyway, and the mode is offered.
  QString shown;
  testsupport::presenter().enqueue(platform::mrNo);
  // In four-character mode 03 is not packed, so the call returns false and offers the
  // two-character mode, which the queued No refuses.
  EXPECT_FALSE(ConvertCode2ToCode4(QStringLiteral("03"), shown));
  EXPECT_EQ(TakeMessages(), QStringList{Question(true)});
}

TEST_F(KatalogCode, TwoCharacterModeAsksOnceForPackedCodes) {
  // Two-character mode passes plain codes, empty codes and the dot pair through unchanged, and it
  // never unpacks.
  EXPECT_EQ(app.GetCodeLaenge(), 2);
  QString out;
  EXPECT_TRUE(ConvertCode4ToCode2(QStringLiteral("03"), out));
  EXPECT_EQ(out, QStringLiteral("03"));
  EXPECT_TRUE(ConvertCode4ToCode2(QString(), out));
  EXPECT_EQ(out, QString());
  EXPECT_TRUE(ConvertCode4ToCode2(QStringLiteral("St"), out));
  EXPECT_TRUE(ConvertCode4ToCode2(QStringLiteral("\u00B7\u00B7"), out));
  EXPECT_TRUE(ConvertCode2ToCode4(Packed(103, 112), out));  // unchanged, never asks
  EXPECT_EQ(out, Packed(103, 112));
  EXPECT_TRUE(TakeMessages().isEmpty());

  testsupport::presenter().enqueue(platform::mrNo);
  // A packed code in two-character mode offers four-character codes. Answering No keeps the mode,
  // leaves the code as it was and sets CodeModusNichtFragen.
  EXPECT_FALSE(ConvertCode4ToCode2(Packed(103, 112), out));
  EXPECT_EQ(out, Packed(103, 112));
  EXPECT_EQ(TakeMessages(), QStringList{Question(false)});
  EXPECT_TRUE(app.CodeModusNichtFragen);
  EXPECT_FALSE(app.GetLongCodes());
  // Declined once: never again in this run.
  EXPECT_FALSE(ConvertCode4ToCode2(Packed(103, 112), out));
  // With the flag set, the refusal repeats without asking.
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(KatalogCode, YesSwitchesTheModeAndTheQuestionDoesNotNest) {
  int nested = 0;
  // The hook runs while the question is on screen. The conversion inside it must not raise a
  // second question, so only one message is counted although two codes did not fit.
  testsupport::presenter().onPresent = [&](const platform::MessageRequest&) {
    // While the question is on the screen another code that does not fit asks nothing.
    QString x;
    ConvertCode4ToCode2(Packed(150, 150), x);
    ++nested;
  };
  testsupport::presenter().enqueue(platform::mrYes);
  QString out;
  ConvertCode4ToCode2(Packed(103, 112), out);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(TakeMessages().size(), 1);
  // Yes switches to four-character codes and leaves the suppression flag clear.
  EXPECT_TRUE(app.GetLongCodes());
  EXPECT_FALSE(app.CodeModusNichtFragen);
}

TEST_F(KatalogCode, FileNamesByCodeMode) {
  // In two-character mode the code becomes the file extension, while the catalogue files have
  // fixed names.
  EXPECT_EQ(app.GetStdTextDatei(QStringLiteral("03")), QStringLiteral("standard.t03"));
  EXPECT_EQ(app.GetFormelDatei(QStringLiteral("03")), QStringLiteral("formel.d03"));
  EXPECT_EQ(app.GetAFormelDatei(QStringLiteral("03")), QStringLiteral("aformel.d03"));
  EXPECT_EQ(app.GetAVKatalogDatei(), QStringLiteral("standard.kat"));
  EXPECT_EQ(app.GetEFGKatalogDatei(), QStringLiteral("efg.kat"));
  app.SetLongCodes(true);
  // In four-character mode the unpacked digits go into the base name, for example 0312 from the
  // bytes 103 and 112.
  EXPECT_EQ(app.GetStdTextDatei(Packed(103, 112)), QStringLiteral("stan0312.dat"));
  EXPECT_EQ(app.GetFormelDatei(Packed(103, 112)), QStringLiteral("frm0312.dat"));
  EXPECT_EQ(app.GetAFormelDatei(Packed(103, 112)), QStringLiteral("afrm0312.DAT"));
  for (bool longCodes : {false, true}) {
    app.SetLongCodes(longCodes);
    // A code of the wrong length, or no code at all, gives an empty file name in both modes.
    EXPECT_EQ(app.GetStdTextDatei(QStringLiteral("0")), QString());
    EXPECT_EQ(app.GetStdTextDatei(QStringLiteral("031")), QString());
    EXPECT_EQ(app.GetFormelDatei(QString()), QString());
  }
  EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(KatalogCode, CatalogueCodeKeepsTwoCharacters) {
  // Only the first two characters are kept, even though four are given.
  app.SetKatalogCode(QStringLiteral("0312"));
  EXPECT_EQ(app.GetKatalogCode(), QStringLiteral("03"));
}

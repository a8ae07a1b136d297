/*
 * Checks how EDevException builds its message from a text and a method name, depending on a debug
 * setting read through an installed callback. It also checks the Delphi-style formatter behind its
 * formatted variants. With debug on, the method name goes in parentheses before a trailing '.',
 * '!' or '?', or at the end when there is none. With debug off, or with no callback installed, the
 * text stays as given.
 */
#include <gtest/gtest.h>

#include "base/text/delphiformat.h"
#include "base/text/decimalseparator.h"
#include "base/stream/exceptions.h"

namespace {
// Installs a debug-setting callback for the guard's lifetime and removes it on destruction, so one
// test's setting cannot leak into the next.
struct DebugGuard {
  explicit DebugGuard(bool on) { SetDebugSettingSource([on] { return on; }); }
  ~DebugGuard() { SetDebugSettingSource(nullptr); }
};
}  // namespace

TEST(EDevException, MessageShapesWithDebugOn) {
  DebugGuard g(true);
  struct Row { const char* msg; const char* method; const char* expected; };
  // Rows cover each closing punctuation mark and none at all. An empty message leaves just the
  // parenthesis, and an empty method leaves the text alone.
  const Row rows[] = {
      {"Ungültige Studieninstanz.", "X", "Ungültige Studieninstanz (X)."},
      {"Fehler!", "tA.B", "Fehler (tA.B)!"},
      {"Wirklich?", "M", "Wirklich (M)?"},
      {"Kein Punkt", "M", "Kein Punkt (M)"},
      {"", "M", "(M)"},
      {"Bleibt.", "", "Bleibt."},
  };
  for (const Row& r : rows) {
    EDevException e(QString::fromUtf8(r.msg), QString::fromUtf8(r.method));
    EXPECT_EQ(e.Message(), QString::fromUtf8(r.expected)) << r.msg;
  }
}

TEST(EDevException, DebugOffOrNoApplicationKeepsMessage) {
  // Every shape keeps its message unchanged with Debug off and without an application object
  // (no source installed).
  for (const char* msg : {"Text.", "Fehler!", "Wirklich?", "Kein Punkt", ""}) {
    {
      DebugGuard g(false);
      EXPECT_EQ(EDevException(QString::fromUtf8(msg), QStringLiteral("M")).Message(), QString::fromUtf8(msg));
    }
    // Outside the guard's scope no source is installed, and this must behave exactly like debug
    // off.
    EXPECT_EQ(EDevException(QString::fromUtf8(msg), QStringLiteral("M")).Message(), QString::fromUtf8(msg));
  }
}

TEST(EDevException, FormatVariants) {
  DebugGuard g(true);
  // CreateFmt fills the message's directives before inserting the method. CreateMethodFmt instead
  // formats the method part, so its message text is used as is.
  auto e1 = EDevException::CreateFmt(QStringLiteral("Ungültige Option %D."), {7}, QStringLiteral("R"));
  EXPECT_EQ(e1.Message(), QStringLiteral("Ungültige Option 7 (R)."));
  auto e2 = EDevException::CreateMethodFmt(QStringLiteral("Ungültige Multimediaklasse."),
                                           QStringLiteral("tMediaFileInfo.Create, Erweiterung %S"),
                                           {QStringLiteral("XYZ")});
  EXPECT_EQ(e2.Message(),
            QStringLiteral("Ungültige Multimediaklasse (tMediaFileInfo.Create, Erweiterung XYZ)."));
  // what() must return the same text as Message(), so code catching std::exception sees the full
  // message.
  EXPECT_STREQ(e2.what(), e2.Message().toStdString().c_str());
}

TEST(EDevException, AbstractOperationMessage) {
  try {
    RaiseAbstractError(QStringLiteral("tBreloxApp"), QStringLiteral("GetProgressBarVisible"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Aufruf der abstrakten Methode tBreloxApp.GetProgressBarVisible."));
  }
}

TEST(DelphiFormat, Directives) {
  // The decimal separator is set to ',' so %f, %n and %e show it, and it is reset to '.'
  // afterwards for the rest of the tests.
  SetDecimalSeparator(u',');
  struct Row { const char* fmt; std::vector<QVariant> args; const char* expected; };
  const std::vector<Row> rows = {
      {"Fehler (%D) beim Öffnen", {-3}, "Fehler (-3) beim Öffnen"},
      {"%5d|%-5d|%.3d", {12, 12, 7}, "   12|12   |007"},
      {"%s und %S", {QStringLiteral("a"), QStringLiteral("b")}, "a und b"},
      {"%x %4.4X", {255, 10}, "FF 000A"},
      {"%.2f", {3.14159}, "3,14"},
      {"%n", {1234567.5}, "1.234.567,50"},
      {"%1:s %0:s", {QStringLiteral("x"), QStringLiteral("y")}, "y x"},
      {"100%%", {}, "100%"},
      {"%e", {12345.0}, "1,23450000000000E+004"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(DelphiFormat(QString::fromUtf8(r.fmt), r.args), QString::fromUtf8(r.expected)) << r.fmt;
  SetDecimalSeparator(u'.');
  // A directive with no argument left to consume throws instead of producing text.
  EXPECT_THROW(DelphiFormat(QStringLiteral("%d"), std::vector<QVariant>{}), Exception);
}

// The global hooks by which a lower folder reaches a higher one: every setter is known here,
// and after the program's start-up every hook the program needs is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "app/taluapp.h"
#include "appsupport.h"
#include "common/testsupport.h"
#include "frame/breloxapp.h"
#include "frame/userlist.h"
#include "platform/hooks.h"

namespace {

enum class Phase {
  StartUp,      // installed by the folders' install functions (InitializeUnits)
  Application,  // installed by the application object while it lives
  Data,         // set while the data it reaches exists (a loaded class dictionary)
  Seam,         // a replacement point with built-in behaviour; set only by tests
  Waiting,      // nothing installs it yet: the issue that builds its other side
};

struct Hook {
  const char* setter;
  Phase phase;
  const char* waitingFor = "";
};

// Every global setter in src/. A new one must be added here with the phase that sets it.
const Hook kHooks[] = {
    // base
    {"SetStreamErrorReporter", Phase::StartUp},
    {"SetDataValuePatternTextSource", Phase::StartUp},
    {"SetValueTextConversions", Phase::StartUp},
    {"SetApplicationTitleSource", Phase::Application},
    {"SetAppIniFileFactory", Phase::Application},
    {"SetDebugSettingSource", Phase::Application},
    {"SetLanguageEditorServices", Phase::Application},
    {"SetLanguageEditorDeactivator", Phase::StartUp},
    {"SetClassDictionaryAccess", Phase::Data},
    {"SetLogClock", Phase::Seam},
    {"SetApplicationTerminatingSource", Phase::Waiting, "the application object's termination (not yet filed)"},
    {"SetLoadingFileNameHook", Phase::Data},  // set by the main window while it loads a study
    // dataengine
    {"SetBtrvTextSource", Phase::Seam},
    {"SetBtrvFreeSpaceSource", Phase::Seam},
    {"SetBtrvEngineEntry", Phase::Seam},
    {"SetInputQueryDialog", Phase::StartUp},
    {"SetClassFormulaProvider", Phase::StartUp},
    {"SetZeitartAccess", Phase::StartUp},
    {"SetPrintingFieldPathInfoDialog", Phase::StartUp},
    {"SetErfbgFieldPathInfoDialog", Phase::StartUp},
    {"SetScreenMaskControlFactory", Phase::StartUp},
    // frame
    {"SetLoginDialog", Phase::StartUp},
    {"SetPathCheckDialog", Phase::StartUp},
    {"SetPathSettingsDialog", Phase::StartUp},
    {"SetUserAdministrationDialog", Phase::StartUp},
    {"SetApplicationUserListSource", Phase::Application},
    {"SetColorDepthSource", Phase::Application},
    {"SetGrepProgressFactory", Phase::Seam},
    {"SetDefaultGrepProgressFactory", Phase::StartUp},
    {"SetFormFontAdjuster", Phase::StartUp},
    {"SetActiveFormSource", Phase::StartUp},
    {"SetCompileProgressFactory", Phase::StartUp},
    {"SetFileDialogHelpHandler", Phase::Seam},
    {"SetBtrvInfoDialogHook", Phase::StartUp},
    // printing
    {"SetApplicationPrinterFactory", Phase::StartUp},
    {"SetPrintingTitleSource", Phase::StartUp},
    {"SetCustomerTextSource", Phase::StartUp},
    {"SetUserRightCheck", Phase::StartUp},
    {"SetPrintProgressFactory", Phase::StartUp},
    {"SetPrintDialogHook", Phase::StartUp},
    {"SetPrintingPreviewHook", Phase::StartUp},
    {"SetPrintingPreviewDocumentHook", Phase::StartUp},
    {"SetHeaderSettingsSource", Phase::Seam},
    {"SetPrinterSetupDialogHook", Phase::StartUp},
    // media
    {"SetApplicationClientImageFactory", Phase::StartUp},
    {"SetClientLogoDrawer", Phase::StartUp},
    {"SetMediaBasePathSource", Phase::StartUp},
    {"SetOpenMediaDialogRunner", Phase::StartUp},
    {"SetMediaItemViewFactory", Phase::StartUp},
    {"SetPrintPictureLoader", Phase::StartUp},
    // masterdata
    {"SetStammAppAccess", Phase::Application},
    {"SetStdBemerkungProgressFactory", Phase::Seam},
    {"SetCodeEingabeFactory", Phase::StartUp},
    {"SetImportRunner", Phase::StartUp},
    {"SetStdTextAuswahlHook", Phase::StartUp},
    {"SetCtrlTasteHook", Phase::Seam},
    // study
    {"SetStudyAccess", Phase::StartUp},
    {"SetTextStudieLoader", Phase::Seam},
    // evaluation
    {"SetEvaluationAccess", Phase::Application},
    {"SetKostenstellenParameterAccess", Phase::StartUp},
    // platform
    {"setFormAdjuster", Phase::Application},
    {"setMessagePresenter", Phase::Seam},
    {"setClock", Phase::Seam},
    {"SetCommitHook", Phase::Seam},  // record manager: fails or interrupts one file's commit in tests
    {"setDefaultMessagePresenter", Phase::StartUp},
    {"SetPrinterDeviceFactory", Phase::StartUp},
    {"SetBeepHandler", Phase::StartUp},
    {"SetShellIconProvider", Phase::StartUp},
    {"SetShellExecutor", Phase::Seam},
    {"SetPortDeviceResolver", Phase::Seam},
    // transfer
    {"SetComPortDeviceSource", Phase::Seam},
    {"SetSystemFileSaveDialog", Phase::StartUp},
    {"SetRawDataProtocolHandler", Phase::StartUp},
    {"SetChartPreviewHook", Phase::StartUp},
};

QStringList SettersOf(Phase phase) {
  QStringList out;
  for (const Hook& h : kHooks)
    if (h.phase == phase) out << QString::fromLatin1(h.setter);
  return out;
}

QStringList Where(const QStringList& setters, bool installed) {
  QStringList out;
  for (const QString& s : setters)
    if (platform::hookInstalled(s) == installed) out << s;
  return out;
}

TEST(Hooks, EveryGlobalSetterInTheSourcesIsListed) {
  // A global setter: a free function "void SetXxx(" / "void setXxx(" in a header whose name
  // ends in the word of a hook.
  static const QRegularExpression decl(QStringLiteral(
      R"(^\s*void\s+([Ss]et\w*(?:Source|Hook|Factory|Dialog|Drawer|Access|Services|Runner|Resolver|Executor|)"
      R"(Handler|Reporter|Adjuster|Presenter|Entry|Clock|Conversions|Check|Provider|Deactivator|Loader))\s*\()"),
      QRegularExpression::MultilineOption);
  QSet<QString> found;
  QDirIterator it(QStringLiteral(TALU_SOURCE_DIR "/src"), {QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    auto m = decl.globalMatch(QString::fromUtf8(f.readAll()));
    while (m.hasNext()) found.insert(m.next().captured(1));
  }
  QSet<QString> listed;
  for (const Hook& h : kHooks) listed.insert(QString::fromLatin1(h.setter));
  EXPECT_EQ(QStringList(found.values()).size(), static_cast<qsizetype>(std::size(kHooks)));
  for (const QString& s : found) EXPECT_TRUE(listed.contains(s)) << s.toStdString() << " is not in the table";
  for (const QString& s : listed) EXPECT_TRUE(found.contains(s)) << s.toStdString() << " is no longer declared";
}

TEST(Hooks, StartUpAndTheApplicationObjectSetEveryHookTheProgramNeeds) {
  InitializeUnitsOnce();
  EXPECT_EQ(Where(SettersOf(Phase::StartUp), false), QStringList()) << "left empty by the start-up";
  // The ones still waiting: when one is installed, move it to its phase.
  for (const Hook& h : kHooks) {
    if (h.phase != Phase::Waiting) continue;
    EXPECT_FALSE(platform::hookInstalled(QString::fromLatin1(h.setter))) << h.setter << " waits for " << h.waitingFor;
  }

  // The application object, started in a program directory laid out by the build's tool.
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString bin = tmp.path() + QStringLiteral("/prog/bin/");
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"), bin + QStringLiteral("TALUViewer.049")));
  QProcess tool;
  tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/makedefaultfiles"), {bin, tmp.path() + QStringLiteral("/stamp")});
  ASSERT_TRUE(tool.waitForFinished(testsupport::kChildWaitMs));
  ASSERT_EQ(tool.exitCode(), 0);
  testsupport::presenter().clear();
  SetLoginDialog([](TUserList&, const QString&) { return QStringLiteral("Warden"); });
  {
    tTaluApp window(bin, bin + QStringLiteral("TALUViewer"));
    ASSERT_FALSE(window.StartFailed()) << testsupport::presenter().texts().join(u'|').toStdString();
    EXPECT_EQ(Where(SettersOf(Phase::Application), false), QStringList()) << "left empty by the application object";
    EXPECT_EQ(Where(SettersOf(Phase::StartUp), false), QStringList());
  }
  EXPECT_EQ(BreloxApp(), nullptr);
  EXPECT_EQ(Where(SettersOf(Phase::Application), true), QStringList()) << "left behind by the application object";
  SetLoginDialog({});
}

}  // namespace

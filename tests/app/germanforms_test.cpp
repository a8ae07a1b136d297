// Dates and decimal points in the German forms whatever the environment's locale: this test
// program runs itself again under LANG=C.UTF-8 and LANG=en_US.UTF-8, and there the program's
// start-up is followed by the open dialog, the information dialog and the printer set-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <memory>

#include "appsupport.h"
#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "frame/ui/dlgabout.h"
#include "frame/ui/dlgmultiopen32.h"
#include "platform/ui/qtprinterdevice.h"
#include "printing/extendedprinter.h"
#include "printing/ui/dlgprintersetup.h"

namespace {

constexpr char kProbe[] = "TALU_GERMAN_FORMS_PROBE";

// Runs in the child only (a disabled case, so that a run of the program does not count it as
// skipped): the locale the environment gives, then the program's start-up.
TEST(GermanForms, DISABLED_Probe) {
  if (qEnvironmentVariableIsEmpty(kProbe)) GTEST_SKIP() << "runs only as the child of EveryLocale";
  // The test program's main() pins the German locale; a program starts with the environment's.
  QLocale::setDefault(QLocale::system());
  ASSERT_NE(QLocale().language(), QLocale::German) << QLocale().name().toStdString();
  ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
  InitializeUnitsOnce();
  OpenLanguageFile(QStringLiteral(TALU_BIN_DIR "/TALUViewer.049"));

  // The open dialog's "Geändert am" column.
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("BEISPIEL.NVO"));
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10, 'x'));
    f.flush();  // written before the time is set, or closing sets it anew
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)), QFileDevice::FileModificationTime));
  }
  {
    tDlgMultiOpen32 open;
    open.Filter = QStringLiteral("Studien|*.NVO");
    open.InitialDir = dir.path() + u'/';
    open.FileName = dir.path() + QStringLiteral("/*.NVO");
    open.show();
    ASSERT_EQ(open.ListModel()->rowCount(), 1);
    EXPECT_EQ(open.ListModel()->item(0, 2)->text(), QStringLiteral("13.12.2026 09:05:07"));
  }
  // The information dialog's program date.
  {
    tDlgAbout about;
    tAboutInfo info;
    info.Version = QStringLiteral("7.1");
    info.Flags = 0x11;
    about.Fill(info);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^7\\.1 vom \\d\\d\\.\\d\\d\\.\\d{4}$"))
                    .match(about.LblVersion->text())
                    .hasMatch())
        << about.LblVersion->text().toStdString();
  }
  // A margin of the printer set-up, and the month names of the default locale.
  {
    tExtendedPrinter printer(std::make_unique<platform::tQtPrinterDevice>());
    tDlgPrinterSetup setup(true, true, &printer);
    auto* edit = setup.findChild<QLineEdit*>(QStringLiteral("EditTop"));
    ASSERT_NE(edit, nullptr);
    const QString top = edit->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+,\\d\\d$")).match(top).hasMatch()) << top.toStdString();
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("d. MMMM yyyy")), QStringLiteral("13. Dezember 2026"));
  }
}

TEST(GermanForms, EveryLocale) {
  if (!qEnvironmentVariableIsEmpty(kProbe)) GTEST_SKIP() << "the child runs the probe only";
  for (const char* lang : {"C.UTF-8", "en_US.UTF-8"}) {
    SCOPED_TRACE(lang);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs the probe alone: no locale variables but LANG, no sharding or report of ctest's.
    for (const char* v : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "LANGUAGE", "GTEST_SHARD_INDEX",
                          "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "GTEST_FILTER"})
      env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    env.insert(QString::fromLatin1(kProbe), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GermanForms.DISABLED_Probe"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(testsupport::kChildWaitMs));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
  }
}

}  // namespace

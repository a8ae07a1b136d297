// The record-manager settings dialog, driven through its controls over a key file of the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "base/stream/exceptions.h"
#include "dataengine/ui/dataengineui.h"
#include "dataengine/ui/dlgbtrvinfo.h"
#include "frame/colors.h"
#include "frame/ui/dlgabout.h"
#include "platform/recordmanager/serverfolders.h"
#include "platform/safefile.h"
#include "settingskeyfile.h"

namespace {

using DlgBtrvInfo = SettingsKeyFixture;

const QString kReadError = QStringLiteral("Fehler beim Auslesen der Registrierungsdatenbank.\r");
const QString kExportError = QStringLiteral("Fehler beim Exportieren der Einstellungen.\r");

// "name=value" per row in displayed order, " *" after a highlighted row.
QString Rows(const tDlgBtrvInfo& dlg) {
  const QColor highlight = ColorRefToQColor(GetIndexColor(1));
  QStringList out;
  for (int i = 0; i < dlg.VTKeys->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dlg.VTKeys->topLevelItem(i);
    const bool hi0 = item->background(0).style() == Qt::SolidPattern && item->background(0).color() == highlight;
    const bool hi1 = item->background(1).style() == Qt::SolidPattern && item->background(1).color() == highlight;
    EXPECT_EQ(hi0, hi1) << item->text(0).toStdString();
    if (!hi0) {
      EXPECT_EQ(item->background(0).style(), Qt::NoBrush);
    }
    out << item->text(0) + u'=' + item->text(1) + (hi0 ? QStringLiteral(" *") : QString());
  }
  return out.join(u'|');
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct ExportRun {
  int dialogs = 0;
  bool overwriteAsked = false;
  QString title, suffix;
  QStringList filters;
  bool confirmsOverwrite = false;
};

// Clicks the export button; the save dialog is answered with `target` typed into its name
// field (an empty target cancels it), an overwrite question with Yes.
//
// The dialog is the same each time and keeps the file selected in its list from before: the
// list's selection wins over the typed name unless the name field has the focus while the
// name is typed (then typing clears it), and the dialog's file model, filled on a thread of
// its own, may change the selection while events run. The window's activation may come later
// than the dialog on a loaded machine. So the driver gives the field the focus itself, types
// the name and accepts in one go, only when the dialog then names the typed file; else it
// tries again at its next tick. It does so from a queued call, not from its own timer call:
// the overwrite question the accept may open must find the driver's timer free to answer it.
ExportRun ClickExport(tDlgBtrvInfo& dlg, const QString& target) {
  ExportRun run;
  const QString expected = QFileInfo(target).fileName().contains(u'.') ? target : target + QStringLiteral(".txt");
  bool accepted = false;
  bool pending = false;
  auto typeAndAccept = [&](QFileDialog* fd) {
    pending = false;
    auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit || QApplication::activeModalWidget() != fd) return;
    QApplication::setActiveWindow(fd);
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(target);
    if (fd->selectedFiles() != QStringList{expected}) return;  // again at the next tick
    accepted = true;
    QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
  };
  QObject calls;  // a queued call still pending when the run ends is dropped with it
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      run.overwriteAsked = true;
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      return;
    }
    auto* fd = qobject_cast<QFileDialog*>(modal);
    if (!fd || accepted || pending) return;
    if (run.dialogs == 0) {
      ++run.dialogs;
      run.title = fd->windowTitle();
      run.suffix = fd->defaultSuffix();
      run.filters = fd->nameFilters();
      run.confirmsOverwrite = !fd->testOption(QFileDialog::DontConfirmOverwrite);
      if (target.isEmpty()) {
        fd->reject();
        return;
      }
    }
    pending = true;
    QMetaObject::invokeMethod(&calls, [&typeAndAccept, fd] { typeAndAccept(fd); }, Qt::QueuedConnection);
  });
  driver.start(5);
  QTimer safety;
  safety.setSingleShot(true);
  safety.callOnTimeout([] {
    if (auto* w = QApplication::activeModalWidget()) w->close();
  });
  safety.start(30000);
  QTest::mouseClick(dlg.TBtnExport, Qt::LeftButton);
  return run;
}

TEST_F(DlgBtrvInfo, FiveLinesHighlightedAsNeededInTheDialogsFrame) {
  WriteKey(Five(65280, 65280, 65279, QStringLiteral("0"), QStringLiteral("1")));
  tDlgBtrvInfo dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Btrieve Einstellungen"));
  EXPECT_EQ(dlg.size(), QSize(332, 341));
  EXPECT_EQ(dlg.minimumSize(), QSize(332, 341));
  ASSERT_EQ(dlg.VTKeys->columnCount(), 2);
  EXPECT_EQ(dlg.VTKeys->headerItem()->text(0), QStringLiteral("Schlüssel"));
  EXPECT_EQ(dlg.VTKeys->headerItem()->text(1), QStringLiteral("Wert"));
  EXPECT_EQ(dlg.VTKeys->columnWidth(0), 218);
  EXPECT_EQ(dlg.VTKeys->columnWidth(1), 100);
  EXPECT_EQ(dlg.VTKeys->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(dlg.VTKeys->header()->sectionsMovable());
  EXPECT_EQ(dlg.CBoxAll->text(), QStringLiteral("alle Schlüssel anzeigen"));
  EXPECT_FALSE(dlg.CBoxAll->isChecked());
  EXPECT_EQ(dlg.TBtnExport->toolTip(), QStringLiteral("Einstellungen exportieren"));
  EXPECT_EQ(dlg.BtnClose->text(), QStringLiteral("Schließen"));
  EXPECT_TRUE(dlg.BtnClose->isDefault());
  EXPECT_EQ(Rows(dlg), QStringLiteral("Max Communication Buffer Size=65280|Compression Buffer Size=65280|"
                                      "Cache Size=65279 *|File Sharing On Local Drives=0 *|Balanced Trees=1"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());

  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(dlg.BtnClose, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(DlgBtrvInfo, AllKeysSortedByNameWithoutCaseAndBackToTheFive) {
  WriteKey({Dword(QStringLiteral("Max Communication Buffer Size"), 4096), Text(QStringLiteral("zeta"), "z"),
            Dword(QStringLiteral("cache size"), 4095), Dword(QStringLiteral("Compression Buffer Size"), 4096),
            QStringLiteral("\"Blob\"=hex:01"), QStringLiteral("\"alpha\"=qword:01"),
            Text(QStringLiteral("BALANCED TREES"), "0"), Text(QStringLiteral("File Sharing On Local Drives"), "1")});
  tDlgBtrvInfo dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTest::mouseClick(dlg.CBoxAll, Qt::LeftButton);
  ASSERT_TRUE(dlg.CBoxAll->isChecked());
  EXPECT_EQ(Rows(dlg), QStringLiteral("alpha=(unbek. Typ)|BALANCED TREES=0 *|Blob=(Binärdaten)|cache size=4095 *|"
                                      "Compression Buffer Size=4096|File Sharing On Local Drives=1|"
                                      "Max Communication Buffer Size=4096|zeta=z"));
  // A click on the name header turns the order round.
  QHeaderView* header = dlg.VTKeys->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
  EXPECT_TRUE(Rows(dlg).startsWith(QStringLiteral("zeta=z|Max Communication")));

  QTest::mouseClick(dlg.CBoxAll, Qt::LeftButton);
  EXPECT_FALSE(dlg.CBoxAll->isChecked());
  EXPECT_EQ(Rows(dlg), QStringLiteral("Max Communication Buffer Size=4096|Compression Buffer Size=4096|"
                                      "Cache Size=4095 *|File Sharing On Local Drives=1|Balanced Trees=0 *"));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}

TEST_F(DlgBtrvInfo, ReadErrorsAreShownAndWhatWasReadStays) {
  // No key: the message, then an empty list.
  {
    tDlgBtrvInfo dlg;
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{kReadError + MissingKeyText()});
    EXPECT_EQ(dlg.VTKeys->topLevelItemCount(), 0);
  }
  // A compression size stored as text: the maximum is shown, then the read stops.
  testsupport::presenter().clear();
  WriteKey({Dword(QStringLiteral("Max Communication Buffer Size"), 512),
            Text(QStringLiteral("Compression Buffer Size"), "512")});
  tDlgBtrvInfo dlg;
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{kReadError + QStringLiteral("Ungültiger Datentyp für: 'Compression Buffer Size'")});
  EXPECT_EQ(Rows(dlg), QStringLiteral("Max Communication Buffer Size=512"));
  // All values read without a fault.
  testsupport::presenter().clear();
  QTest::mouseClick(dlg.CBoxAll, Qt::LeftButton);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
  EXPECT_EQ(Rows(dlg), QStringLiteral("Compression Buffer Size=512|Max Communication Buffer Size=512"));
  // The key gone meanwhile: the message and an empty list.
  QFile::remove(KeyFile());
  QTest::mouseClick(dlg.CBoxAll, Qt::LeftButton);
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{kReadError + MissingKeyText()});
  EXPECT_EQ(dlg.VTKeys->topLevelItemCount(), 0);
}

TEST_F(DlgBtrvInfo, ExportWritesOneLinePerRowInDisplayedOrder) {
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")) +
           QStringList{QStringLiteral("\"Blob\"=hex:00")});
  tDlgBtrvInfo dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

  // Without a suffix the default one is added.
  ExportRun run = ClickExport(dlg, Path(QStringLiteral("five")));
  EXPECT_EQ(run.dialogs, 1);
  EXPECT_EQ(run.title, QStringLiteral("Einstellungen exportieren"));
  EXPECT_EQ(run.suffix, QStringLiteral("txt"));
  EXPECT_EQ(run.filters, (QStringList{QStringLiteral("Textdateien (*.txt)"), QStringLiteral("Alle Dateien (*.*)")}));
  EXPECT_TRUE(run.confirmsOverwrite);
  EXPECT_FALSE(run.overwriteAsked);
  EXPECT_EQ(ReadAll(Path(QStringLiteral("five.txt"))),
            QByteArray("Max Communication Buffer Size;65280\r\nCompression Buffer Size;65280\r\n"
                       "Cache Size;4194304\r\nFile Sharing On Local Drives;1\r\nBalanced Trees;1\r\n"));

  // Every value, sorted as shown; the umlaut in the Windows code page. The old file is
  // replaced after the overwrite question.
  QTest::mouseClick(dlg.CBoxAll, Qt::LeftButton);
  run = ClickExport(dlg, Path(QStringLiteral("five.txt")));
  EXPECT_TRUE(run.overwriteAsked);
  EXPECT_EQ(ReadAll(Path(QStringLiteral("five.txt"))),
            QByteArray("Balanced Trees;1\r\nBlob;(Bin\xe4rdaten)\r\nCache Size;4194304\r\n"
                       "Compression Buffer Size;65280\r\nFile Sharing On Local Drives;1\r\n"
                       "Max Communication Buffer Size;65280\r\n"));

  // Cancelled: nothing written, nothing shown.
  run = ClickExport(dlg, QString());
  EXPECT_EQ(run.dialogs, 1);
  EXPECT_EQ(testsupport::namesIn(dir.path()),
            (QStringList{QStringLiteral("five.txt"), QStringLiteral("registry.txt")}));
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}

TEST_F(DlgBtrvInfo, AFailedExportIsShownAndLeavesTheOldFileWhole) {
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")));
  tDlgBtrvInfo dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const QString target = Path(QStringLiteral("old.txt"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents\r\n");
  }
  for (const platform::safefiletest::Faults faults :
       {platform::safefiletest::Faults{2, false, 16}, platform::safefiletest::Faults{0, true, 0}}) {
    testsupport::presenter().clear();
    {
      platform::safefiletest::Scope scope(faults);
      ClickExport(dlg, target);
    }
    const QStringList shown = testsupport::presenter().texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(kExportError + QStringLiteral("Die Datei \"") + target)) << shown[0].toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("old contents\r\n"));
    EXPECT_EQ(testsupport::namesIn(dir.path()),
              (QStringList{QStringLiteral("old.txt"), QStringLiteral("registry.txt")}));
  }
  // A folder that does not exist.
  testsupport::presenter().clear();
  ClickExport(dlg, Path(QStringLiteral("gibt/es/nicht.txt")));
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_TRUE(testsupport::presenter().texts()[0].startsWith(kExportError));
}

TEST_F(DlgBtrvInfo, F12InTheInformationDialogOpensIt) {
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")));
  InstallDataengineUi();
  int rows = -1;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<tDlgBtrvInfo*>(QApplication::activeModalWidget())) {
      rows = dlg->VTKeys->topLevelItemCount();
      QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
    }
  });
  driver.start(5);
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<tDlgAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    QApplication::setActiveWindow(about);
    QTest::keyClick(about, Qt::Key_F12);
    QTest::mouseClick(about->BtnClose, Qt::LeftButton);
  });
  QTimer safety;
  safety.setSingleShot(true);
  safety.callOnTimeout([] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(77);
  });
  safety.start(30000);
  ShowAboutDialog(tAboutInfo{});
  SetBtrvInfoDialogHook({});
  EXPECT_EQ(rows, 5);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
}

TEST_F(DlgBtrvInfo, AFailureWhileShownIsReported) {
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")));
  // The highlight colour depends on the screen's colour depth; a failing source stops the dialog.
  SetColorDepthSource([]() -> int { throw EDevException(QStringLiteral("Keine Farbtiefe."), QStringLiteral("x")); });
  ShowBtrvInfoDialog();
  SetColorDepthSource({});
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{QStringLiteral("Fehler bei der Anzeige des Dialogs (Btrieve Einstellungen).\rKeine Farbtiefe.")});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

// Folders whose record-manager files live on a database server are listed with their
// connection; the test button shows the server's message when the connection fails, and the
// connection made when it works (with a running test server). Without such folders the part
// is not shown.
TEST_F(DlgBtrvInfo, ServerFoldersWithTheirConnectionAndATestConnection) {
  namespace rm = platform::recordmanager;
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")));
  {
    tDlgBtrvInfo plain;
    EXPECT_TRUE(plain.VTServers->isHidden());
    EXPECT_TRUE(plain.BtnTestServer->isHidden());
  }
  const QString folder = Path(QStringLiteral("stamm"));
  const QString nowhere = QStringLiteral("host='%1' port=5999 dbname=stamm user=talu").arg(Path(QStringLiteral("nosocket")));
  ASSERT_TRUE(rm::SetServerFolder(folder, nowhere));
  tDlgBtrvInfo dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_TRUE(dlg.VTServers->isVisible());
  ASSERT_EQ(dlg.VTServers->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = dlg.VTServers->topLevelItem(0);
  EXPECT_EQ(row->text(0), folder);
  EXPECT_TRUE(row->text(1).contains(QStringLiteral("port=5999"))) << row->text(1).toStdString();
  EXPECT_TRUE(row->text(1).contains(QStringLiteral("dbname=stamm"))) << row->text(1).toStdString();
  EXPECT_EQ(Rows(dlg), QStringLiteral("Max Communication Buffer Size=65280|Compression Buffer Size=65280|"
                                      "Cache Size=4194304|File Sharing On Local Drives=1|Balanced Trees=1"));
  EXPECT_EQ(row->text(2), QString());  // a socket needs no TLS
  QTest::mouseClick(dlg.BtnTestServer, Qt::LeftButton);
  const QString failed = dlg.LblServerResult->text();
  EXPECT_TRUE(failed.startsWith(QStringLiteral("Verbindung fehlgeschlagen: "))) << failed.toStdString();
  EXPECT_TRUE(failed.contains(QStringLiteral("5999"))) << failed.toStdString();  // libpq's message
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());

  // The working connection needs the test server: without one the case records a skip (under CI
  // tools/runtests.sh fails the run before any test when the server does not start).
  const QString socket = QString::fromLocal8Bit(qgetenv("TALU_PGTEST_SOCKET"));
  if (socket.isEmpty())
    GTEST_SKIP() << "no PostgreSQL test server (tools/pgtestserver.sh): the working connection was not tried";
  ASSERT_TRUE(rm::SetServerFolder(folder, QStringLiteral("host='%1' port=5432 dbname=talu_test user=postgres").arg(socket)));
  tDlgBtrvInfo working;
  QTest::mouseClick(working.BtnTestServer, Qt::LeftButton);
  EXPECT_TRUE(working.LblServerResult->text().startsWith(QStringLiteral("Verbindung hergestellt")))
      << working.LblServerResult->text().toStdString();
}

// A setting that lets a connection over the network go unencrypted is marked in the list, in
// either form; one that asks for TLS, or leaves it to the engine (which asks for it), is not.
TEST_F(DlgBtrvInfo, AnUnencryptedServerSettingIsMarked) {
  namespace rm = platform::recordmanager;
  WriteKey(Five(65280, 65280, 4194304, QStringLiteral("1"), QStringLiteral("1")));
  const struct {
    const char* folder;
    const char* setting;
    const char* note;
  } cases[] = {
      {"a", "host=db.example dbname=stamm user=anna sslmode=disable", "Verbindung unverschlüsselt"},
      {"b", "postgresql://anna@db.example/stamm?sslmode=prefer", "Verbindung unverschlüsselt"},
      {"c", "host=db.example dbname=stamm user=anna", ""},
      {"d", "postgresql://anna@db.example/stamm?sslmode=verify-full", ""},
  };
  for (const auto& c : cases) ASSERT_TRUE(rm::SetServerFolder(Path(QLatin1String(c.folder)), QString::fromUtf8(c.setting)));
  tDlgBtrvInfo dlg;
  ASSERT_EQ(dlg.VTServers->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const QTreeWidgetItem* row = dlg.VTServers->topLevelItem(i);
    for (const auto& c : cases)
      if (row->text(0) == Path(QLatin1String(c.folder))) {
        EXPECT_EQ(row->text(2), QString::fromUtf8(c.note)) << c.setting;
      }
  }
}

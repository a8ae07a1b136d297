// The TRAXPAD receive dialog against a simulated device on a pseudo-terminal: the test writes
// the device's bytes into the master side while the dialog reads the slave through the port
// component and its events; timers run on the virtual clock.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <deque>
#include <set>

#include "base/lang/languagetexts.h"
#include "common/testsupport.h"
#include "deviceclock.h"
#include "devicesimulator.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/serial/portdevices.h"
#include "samplestudies.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/kwsfile.h"
#include "study/mpliste.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "transfer/breloxcomport.h"
#include "transfer/comportenumerator.h"
#include "transfer/comportstatus.h"
#include "transfer/traxpadkonvertierung.h"
#include "transfer/traxpadprinting.h"
#include "transfer/ui/dlgloeschen.h"
#include "transfer/ui/dlgtransfertraxpad.h"
#include <QApplication>
#include <QTimer>
#include "base/stream/exceptions.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printing.h"
#include "printing/printingservices.h"

using namespace platform;

namespace {

// Port source for the enumerator: a number counts as present only while it is in ports, which
// starts as just 1. Both system-list calls report false, so no list comes from the system.
class PortSource : public tComPortDeviceSource {
 public:
  bool Probe(int number) override { return ports.count(number) > 0; }
  bool SystemListAvailable() override { return false; }
  bool SystemList(QStringList&) override { return false; }
  std::set<int> ports{1};
};

// Main-window side of the dialog. It keeps the study and file name the dialog hands over and
// grants every printing right. It reports rawDir with three extensions, gives no settings file and
// answers save dialogs from a queue.
class TestHost : public tTraxpadHost {
 public:
  tZeitstudie* CurrentStudy() override { return current.get(); }
  void SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie) override {
    current = std::move(studie);
    currentName = fileName;
  }
  void SetCurrentFileName(const QString& fileName) override { currentName = fileName; }
  bool HasPrintingRight(uint32_t) override { return true; }
  QString RawDataDirectory() override { return rawDir; }
  QStringList RawDataExtensions() override { return {QStringLiteral("KWS"), QStringLiteral("SAV"), QStringLiteral("TXT")}; }
  std::unique_ptr<TCustomIniFile> OpenSettings() override { return nullptr; }
  // Every call is recorded in requests before answering. Answers are used front first. An empty
  // queue returns an empty string: CancellingAsksWhetherToDropTheStudy sets no answers and gets
  // the drop question.
  QString ExecuteSaveDialog(const tZentralogSaveRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return QString();
    const QString a = answers.front();
    answers.pop_front();
    return a;
  }
  std::unique_ptr<tZeitstudie> current;
  QString currentName;
  QString rawDir;
  std::deque<QString> answers;
  std::vector<tZentralogSaveRequest> requests;
};

// The lines of a small study as the device prints them in its study mode.
QList<QByteArray> StudienZeilen() {
  // A header line, a period line, then two blocks, each a line opened by \x02 followed by a value
  // line. The saving tests expect three entries in the converted MPListe and "STUDIE 4711" in
  // cover field 5. The stray-byte test damages the second line.
  return {QByteArray("0 0 100 STUDIE 4711  X ABT-12   001500 00060"), QByteArray("08:00:00 05.03 09:30:00"),
          QByteArray("\x02" "0012 12 1 0001 0001"),
          QByteArray("   100    100 110     50    150   0 "), QByteArray("\x02" "0007 13 1 0002 0001"),
          QByteArray("    25    175   0 ")};
}

class TraxpadDialog : public ::testing::Test {
 protected:
  // The clock must be installed before any dialog exists so its timers use the virtual clock. Only
  // port 1 resolves to a device: the simulator's slave side.
  void SetUp() override {
    studysupport::PrepareOnce();
    setClock(&clock);
    testsupport::presenter().clear();
    SetComPortDeviceSource(&source);
    SetComPortListSettings(tComPortListSettings{QString(), 1, true});
    // The lambda reads device each time it is called, not when it is installed. Assigning device
    // on the next line still takes effect, because nothing resolves a port before Open.
    serial::SetPortDeviceResolver([this](int n) { return n == 1 ? device : QString(); });
    device = sim.SlavePath();
    host.rawDir = dir.path();
    // The saved port number the dialog opens on creation; the creation test sees it as rbtnCom1
    // checked.
    status.PortNumber = 1;
  }
  // The dialog goes first so it releases its port and timers while the resolver, port source and
  // clock are still in place. Each global hook is then reset so the next test starts from none.
  void TearDown() override {
    dlg.reset();
    serial::SetPortDeviceResolver({});
    SetComPortDeviceSource(nullptr);
    SetComPortListSettings(tComPortListSettings{});
    setClock(nullptr);
    testsupport::presenter().onPresent = nullptr;
    testsupport::presenter().clear();
  }

  // A mode of zero or less leaves the dialog's own choice of transfer kind; the default opens with
  // rbTranZS checked. A positive mode goes to SetOnlyMode: 1 opens with rbTranProtoMit checked and
  // the other kinds disabled.
  void Open(int mode = -1) {
    dlg = std::make_unique<tDlgTransferTraxpad>(&status, host);
    if (mode > 0) dlg->SetOnlyMode(mode);
    dlg->show();
  }
  // Pumps events until the condition holds (real-time guard far above a loaded machine's delays).
  bool Until(const std::function<bool()>& done, int ms = DeviceSimulator::kGuardMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > ms) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return true;
  }
  // Lets the dialog handle what has come: events run until the port holds no unread byte.
  void Drain() {
    // Events are handled inside the condition, so the dialog reads what has arrived before the
    // buffer level is checked.
    EXPECT_TRUE(Until([this] {
      QCoreApplication::processEvents();
      return dlg->Comport->InBuffUsed() == 0;
    }));
  }
  // What the dialog sends to the device: waits for the first n bytes, then takes what follows
  // within a moment (where nothing more may come).
  QByteArray Answer(int n = 1) {
    const QByteArray first = sim.Await(n);
    return first + sim.ReadFor(50);
  }
  // Writes the start characters and waits until the dialog receives; answers what the dialog
  // sent back.
  QByteArray Start(const QByteArray& before = {}, const QByteArray& start = "\x11") {
    sim.Write(before + start);
    // Reception must have begun before the reply is awaited; Answer then waits for the single byte
    // the dialog sends back.
    EXPECT_TRUE(Until([this] { return dlg->Receiving; }));
    return Answer();
  }
  // -1 means the dialog holds no line list, which is its state after a reception ends. This keeps
  // no list apart from an empty one (0).
  int Lines() const { return dlg->ReceivedLines ? static_cast<int>(dlg->ReceivedLines->size()) : -1; }
  // Text colour of the status label; the error states in these tests expect red.
  QColor StatusColor() const { return dlg->Label1->palette().color(QPalette::WindowText); }

  studysupport::TestAccess access;
  DeviceSimulator sim;
  // Built from sim, which is declared just before it, so the simulator exists when the clock is
  // made. Advance moves the time the dialog's timers see.
  DeviceClock clock{sim};
  QString device;
  PortSource source;
  tTALUComPortStatus status;
  TestHost host;
  // Serves as the raw-data directory; the saving tests write their files here and then check that
  // no other file appears.
  QTemporaryDir dir;
  std::unique_ptr<tDlgTransferTraxpad> dlg;
};

// DSR is raised before creation so the dialog starts in its ready state. Creation opens port 1 at
// 1200 baud and raises DTR.
TEST_F(TraxpadDialog, CreationOpensTheSavedPortAndShowsTheReadyState) {
  sim.SetDSR(true);
  Open();
  EXPECT_TRUE(dlg->Comport->IsOpen());
  EXPECT_EQ(dlg->Comport->Baud(), 1200);
  EXPECT_TRUE(sim.DTR());
  EXPECT_TRUE(dlg->rbtnCom1->isChecked());
  EXPECT_EQ(dlg->Label1->text(), GetLanguageText(2715));
  EXPECT_EQ(dlg->windowTitle(), GetLanguageText(2702));
  EXPECT_EQ(dlg->PrintButton->text(), GetLanguageText(2698));
  EXPECT_FALSE(dlg->PrintButton->isEnabled());
  EXPECT_FALSE(dlg->ListBox1->isVisible());
  // Without a current study the take-over boxes are off.
  EXPECT_FALSE(dlg->cbVorhandeneDaten->isChecked());
  EXPECT_FALSE(dlg->cbVorhandeneDaten->isEnabled());
  EXPECT_FALSE(dlg->btnOptionen->isEnabled());
  // The device drops its ready line: the modem trigger shows it.
  sim.SetDSR(false);
  // Dropping DSR must both change the label and fire the modem trigger the dialog armed, which is
  // seen as ModemTrigger becoming nonzero.
  EXPECT_TRUE(Until([this] { return dlg->Label1->text() == GetLanguageText(2713); }));
  EXPECT_TRUE(Until([this] { return dlg->ModemTrigger != 0; }));
}

// With events not pumped, the dialog reads nothing and the port's 4096-byte buffer fills from the
// device. The thresholds are 3/4 and 1/4: 3072 for XOFF and 1024 for XON.
TEST_F(TraxpadDialog, FlowControlThresholdsAreThreeQuartersAndAQuarterOfTheInputBuffer) {
  sim.SetDSR(true);
  Open(1);
  Start();
  // 4096 bytes of input buffer: XOFF at 3072 waiting bytes. Nothing is read while the test
  // does not pump events, so the buffer fills.
  const QByteArray viel(3100, 'A');
  // 3100 bytes are more than the 3072 that trigger XOFF, so the threshold is crossed in one write.
  sim.Write(viel);
  QElapsedTimer t;
  t.start();
  while (dlg->Comport->InBuffUsed() < 3072 && t.elapsed() < DeviceSimulator::kGuardMs) QThread::msleep(2);
  // Answer also collects anything within 50 ms, so a second XOFF or a stray XON would fail this
  // check.
  EXPECT_EQ(Answer(), QByteArray("\x13"));
  // Reading it down to 1024 sends XON.
  QByteArray buffer(2100, '\0');
  // 3100 - 2100 = 1000 bytes stay buffered, below 1024, which makes the port send XON.
  ASSERT_TRUE(dlg->Comport->GetBlock(buffer.data(), 2100));
  EXPECT_EQ(Answer(), QByteArray("\x11"));
}

TEST_F(TraxpadDialog, ReceptionDropsWhatCameBeforeTheStartAndStoresLinesInOrder) {
  sim.SetDSR(true);
  Open(1);
  // Mode 1 fixes the kind of transfer: only rbTranProtoMit stays available, and the take-over box
  // is hidden.
  EXPECT_TRUE(dlg->rbTranProtoMit->isChecked());
  EXPECT_FALSE(dlg->rbTranZS->isEnabled());
  EXPECT_FALSE(dlg->rbTranAW->isEnabled());
  EXPECT_FALSE(dlg->rbTranProtoPruef->isEnabled());
  EXPECT_FALSE(dlg->cbVorhandeneDaten->isVisible());
  EXPECT_EQ(dlg->PrintButton->text(), GetLanguageText(2700));

  // Noise before the start, the start and what stands in the buffer with it are dropped; the
  // device is let go with DC1.
  sim.Write("Rauschen\r\n");
  // "Rauschen\r\n" is 10 bytes. The counter reaching 10 shows they were read, while Receiving
  // stays false because no start came.
  ASSERT_TRUE(Until([this] { return dlg->ByteCounter == 10; }));  // read and dropped
  EXPECT_FALSE(dlg->Receiving);
  // "vorher" before the start and "mitgeschickt" in the same write must both be dropped; the
  // dialog answers with DC1 alone.
  EXPECT_EQ(Start("vorher", "\x11" "mitgeschickt"), QByteArray("\x11"));
  EXPECT_EQ(dlg->Label1->text(), GetLanguageText(2716));
  Drain();
  // No line after draining proves the bytes that came with the start were not stored.
  EXPECT_EQ(Lines(), 0);

  // Two lines in one write, then a line split over two writes.
  sim.Write("Zeile 1\r\nZeile 2\r\n");
  ASSERT_TRUE(Until([this] { return Lines() == 2; }));
  sim.Write("Zei");
  // An unfinished line waits in Pending until its line end arrives in a later write.
  ASSERT_TRUE(Until([this] { return dlg->Pending == "Zei"; }));
  sim.Write("le 3\r\n");
  ASSERT_TRUE(Until([this] { return Lines() == 3; }));
  EXPECT_EQ(*dlg->ReceivedLines, (QList<QByteArray>{"Zeile 1", "Zeile 2", "Zeile 3"}));
  EXPECT_TRUE(dlg->Label1->text().startsWith(GetLanguageText(2717)));
  EXPECT_TRUE(dlg->Label1->text().endsWith(QStringLiteral(")")));

  // No timer in the protocol modes: a long pause does not stop the reception.
  clock.Advance(3600 * 1000);
  EXPECT_TRUE(dlg->Receiving);

  // The end reads the rest, closes the port and keeps the lines as print lines.
  sim.Write("AB!CD\r\n\x1BW1X\r\n\x13\x13");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  EXPECT_FALSE(dlg->Comport->IsOpen());
  EXPECT_FALSE(sim.DTR());
  EXPECT_EQ(dlg->Label1->text(), GetLanguageText(2719));
  EXPECT_TRUE(dlg->IsCloseButton());
  EXPECT_EQ(dlg->bitbtnAbort->text(), GetLanguageText(1955));
  EXPECT_TRUE(dlg->PrintButton->isEnabled());
  EXPECT_EQ(dlg->PrintLines, (QStringList{QStringLiteral("Zeile 1 "), QStringLiteral("Zeile 2 "),
                                          QStringLiteral("Zeile 3 "), QStringLiteral("ABCD "), QStringLiteral("1X ")}));
  EXPECT_TRUE(dlg->Pending.isEmpty());
  // Once reception has ended, the received list is released and its lines live on only as
  // PrintLines.
  EXPECT_EQ(dlg->ReceivedLines, nullptr);
}

TEST_F(TraxpadDialog, EscAtEndsTheTransferAndIsRemovedFromThePendingText) {
  sim.SetDSR(true);
  // Mode 2 is ended by ESC @ rather than the \x13\x13 pair.
  Open(2);
  EXPECT_EQ(dlg->PrintButton->text(), GetLanguageText(2701));
  Start();
  sim.Write("Pruefung\r\nRest\x1B@");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  EXPECT_EQ(dlg->PrintLines, QStringList{QStringLiteral("Pruefung ")});
  // "Rest" had no line end, so it is not printed. It stays in Pending without the ESC @ that
  // followed it.
  EXPECT_EQ(dlg->Pending, QByteArray("Rest"));
}

TEST_F(TraxpadDialog, TheRunningDisplayShowsTheLastFiveLines) {
  sim.SetDSR(true);
  Open(1);
  dlg->CBMitLaufend->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand, as it is for each checkbox
  // in this file.
  dlg->CBMitLaufendClick();
  EXPECT_TRUE(dlg->ListBox1->isVisible());
  Start();
  // Eight separate writes, each a line with "!", which the expected item text shows removed.
  for (int i = 1; i <= 8; ++i) sim.Write(QByteArray("Zeile ") + QByteArray::number(i) + "!\r\n");
  ASSERT_TRUE(Until([this] { return Lines() == 8; }));
  ASSERT_EQ(dlg->ListBox1->count(), 8);
  EXPECT_EQ(dlg->ListBox1->item(7)->text(), QStringLiteral("Zeile 8"));
  // Line 4 at the top, once the list has laid out its items.
  Until([this] { return dlg->ListBox1->indexAt(QPoint(2, 2)).row() == 3; });
  EXPECT_EQ(dlg->ListBox1->indexAt(QPoint(2, 2)).row(), 3);
  const QModelIndex last = dlg->ListBox1->model()->index(7, 0);
  EXPECT_TRUE(dlg->ListBox1->viewport()->rect().contains(dlg->ListBox1->visualRect(last)));
  // Unchecking hides and empties the list.
  dlg->CBMitLaufend->setChecked(false);
  dlg->CBMitLaufendClick();
  EXPECT_FALSE(dlg->ListBox1->isVisible());
  EXPECT_EQ(dlg->ListBox1->count(), 0);
}

TEST_F(TraxpadDialog, ALineOf255CharactersWithoutLineEndIsTakenAsALine) {
  sim.SetDSR(true);
  Open(1);
  Start();
  // 300 characters with no line end: the first 255 become a line by themselves. The remaining 45
  // end at "\r\n", so 300 = 255 + 45 and "B" makes the third line.
  sim.Write(QByteArray(300, 'A') + "\r\nB\r\n");
  ASSERT_TRUE(Until([this] { return Lines() == 3; }));
  EXPECT_EQ(dlg->ReceivedLines->at(0), QByteArray(255, 'A'));
  EXPECT_EQ(dlg->ReceivedLines->at(1), QByteArray(45, 'A'));
  EXPECT_EQ(dlg->ReceivedLines->at(2), QByteArray("B"));
}

TEST_F(TraxpadDialog, StudyModeStopsAfterTenSecondsOfSilence) {
  sim.SetDSR(true);
  Open();
  // Without a mode the dialog offers every kind, and the study kind is the preselected one.
  ASSERT_TRUE(dlg->rbTranZS->isChecked());
  // A single DC1 does not start the study mode; DC1 DC1 does.
  sim.Write("\x11");
  // One DC1 is read (ByteCounter 1) but does not start reception; the study mode needs two in a
  // row.
  ASSERT_TRUE(Until([this] { return dlg->ByteCounter == 1; }));  // read, no start
  EXPECT_FALSE(dlg->Receiving);
  // The second DC1 completes the pair with the first one already read, and the dialog answers with
  // DC1.
  EXPECT_EQ(Start({}, "\x11"), QByteArray("\x11"));
  // 10 seconds as 10 × 18 ticks of 55 ms = 180 ticks = 9900 ms, the same count the port's timer
  // test arms.
  const qint64 frist = 10 * 18 * 55;
  // 9899 ms of silence, one short of the limit.
  clock.Advance(frist - 1);
  // Data arriving before the limit re-arms the timer, so the count starts again from here.
  sim.Write("Zeile\r\n");  // data re-arm the timer
  ASSERT_TRUE(Until([this] { return Lines() == 1; }));
  // Another 9899 ms after re-arming: still one short, so reception continues.
  clock.Advance(frist - 1);
  EXPECT_TRUE(dlg->Receiving);
  // The 9900th ms after re-arming ends the reception with error 2 and the silence message in red.
  clock.Advance(1);
  EXPECT_FALSE(dlg->Receiving);
  EXPECT_EQ(dlg->Fehler, 2);
  EXPECT_EQ(dlg->Label1->text(), GetLanguageText(2721));
  EXPECT_EQ(StatusColor(), QColor(Qt::red));
  EXPECT_EQ(dlg->ReceivedLines, nullptr);
  // The port stays open; bytes that come now are read and dropped.
  EXPECT_TRUE(dlg->Comport->IsOpen());
  const int gelesen = dlg->ByteCounter;
  sim.Write("spaet\r\n");
  ASSERT_TRUE(Until([&] { return dlg->ByteCounter == gelesen + 7; }));
  EXPECT_EQ(dlg->ReceivedLines, nullptr);
}

TEST_F(TraxpadDialog, LineErrorsStopTheReception) {
  // Each kind of line error maps to the error number the dialog records.
  const struct {
    int kind;
    int fehler;
  } cases[] = {{1, 7}, {2, 13}, {3, 14}, {4, 15}, {5, 4}};
  sim.SetDSR(true);
  Open(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each round starts a new reception on the same open port, so after each error the dialog must
    // accept a fresh start.
    Start();
    // The checks right after the emit show the dialog handles the line error within the emit.
    emit dlg->Comport->TriggerLineError(c.kind);
    EXPECT_FALSE(dlg->Receiving);
    EXPECT_EQ(dlg->Fehler, c.fehler);
    EXPECT_EQ(dlg->Label1->text(), GetLanguageText(2720));
    EXPECT_EQ(StatusColor(), QColor(Qt::red));
  }
  // Without a reception a line error changes nothing.
  dlg->Fehler = 0;
  emit dlg->Comport->TriggerLineError(3);
  EXPECT_EQ(dlg->Fehler, 0);
}

TEST_F(TraxpadDialog, TheCloseQuestionHoldsTheDeviceWhileItIsOpen) {
  sim.SetDSR(true);
  Open(1);
  Start();
  QByteArray waehrend;
  // The hook runs while the question is shown: what the device receives then shows the dialog
  // holding it with XOFF during the question.
  testsupport::presenter().onPresent = [&](const MessageRequest&) { waehrend = Answer(); };
  testsupport::presenter().enqueue(mrNo);
  // Answering No keeps the dialog open, and the device is let go again with XON.
  EXPECT_FALSE(dlg->FormCloseQuery());
  EXPECT_EQ(waehrend, QByteArray("\x13"));
  EXPECT_EQ(Answer(), QByteArray("\x11"));
  EXPECT_EQ(testsupport::presenter().texts(),
            QStringList{GetLanguageText(2722) + QStringLiteral("\r") + GetLanguageText(1594)});
  EXPECT_TRUE(dlg->Receiving);
  testsupport::presenter().enqueue(mrYes);
  // Yes ends the reception and closes the port before the dialog is allowed to close.
  EXPECT_TRUE(dlg->FormCloseQuery());
  EXPECT_FALSE(dlg->Receiving);
  EXPECT_FALSE(dlg->Comport->IsOpen());
  // Not receiving: no question.
  testsupport::presenter().clear();
  // Without a running reception the close is allowed at once, and nothing is presented.
  EXPECT_TRUE(dlg->FormCloseQuery());
  EXPECT_TRUE(testsupport::presenter().shown().empty());
}

TEST_F(TraxpadDialog, AStudyTransferIsConvertedAndSaved) {
  sim.SetDSR(true);
  const QString datei = dir.filePath(QStringLiteral("TRAX.sav"));
  host.answers = {datei};
  Open();
  // The study mode needs the doubled DC1 as start; ESC @ further down ends it.
  Start({}, "\x11\x11");
  QByteArray alles;
  for (const QByteArray& z : StudienZeilen()) alles += z + "\r\n";
  sim.Write(alles + "\x1B@");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  // No message may appear on a clean transfer; on failure the shown texts are printed to help
  // diagnosis.
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join('|').toStdString();
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].DefaultExt, QStringLiteral("sav"));
  EXPECT_EQ(host.requests[0].InitialDir, host.rawDir);
  EXPECT_EQ(host.requests[0].Title, GetLanguageText(1587));
  // The save dialog proposes no file name, so the name comes from the queued answer.
  EXPECT_EQ(host.requests[0].FileName, QString());
  EXPECT_EQ(host.requests[0].Filter, GetLanguageText(1586) + GetLanguageText(1444) + GetLanguageText(1443) +
                                         QStringLiteral("TXT|*.TXT"));
  ASSERT_TRUE(host.current);
  EXPECT_EQ(host.currentName, datei);
  EXPECT_EQ(host.current->GetErfassungstyp(), 4);
  EXPECT_EQ(host.current->GetAktAPlatz()->GetMPListe()->Count(), 3);
  EXPECT_EQ(host.current->GetKWSFile().RelativerName, QStringLiteral("TRAX.sav"));
  EXPECT_TRUE(dlg->PrintButton->isEnabled());
  // The converted study has moved to the host, so the dialog no longer holds it.
  EXPECT_EQ(dlg->Studie, nullptr);
  // The file is a study file that loads again.
  bool ok = false;
  auto geladen = LoadZeitstudie(datei, true, ok);
  ASSERT_TRUE(geladen);
  EXPECT_EQ(geladen->GetAktAPlatz()->GetMPListe()->Count(), 3);
  EXPECT_EQ(geladen->GetDeckblatt().GetFeld(5), QStringLiteral("STUDIE 4711"));
  // Only the saved file is in the folder, so saving leaves no temporary file behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TRAX.sav")});
}

TEST_F(TraxpadDialog, AStrayByteInAPeriodLineGivesAStudyThatIsSavedOnceAndLoadsBack) {
  // The period line came damaged: the battery message, then one save of a study that loads
  // again with "?" for the byte the study file's code page lacks.
  sim.SetDSR(true);
  const QString datei = dir.filePath(QStringLiteral("STOER.sav"));
  host.answers = {datei};
  Open();
  Start({}, "\x11\x11");
  QList<QByteArray> zeilen = StudienZeilen();
  // One byte of the time is damaged.
  zeilen[1] = QByteArray("07:00:0\xA6 05.03 09:30:00");
  QByteArray alles;
  for (const QByteArray& z : zeilen) alles += z + "\r\n";
  sim.Write(alles + "\x1B@");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  // The damaged line yields only the battery message; conversion still succeeds and the study is
  // saved once.
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{TraxpadAkkuMeldung()});
  EXPECT_EQ(host.requests.size(), 1u);
  ASSERT_TRUE(host.current);
  bool ok = false;
  auto geladen = LoadZeitstudie(datei, true, ok);
  ASSERT_TRUE(geladen);
  // The byte comes back as "?" because the study file's code page cannot hold it.
  EXPECT_EQ(geladen->GetDeckblatt().GetFeld(12), QStringLiteral("07:00:0?"));
  EXPECT_EQ(geladen->GetAktAPlatz()->GetMPListe()->Count(), 3);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("STOER.sav")});
}

TEST_F(TraxpadDialog, ABadTransferSavesNothing) {
  sim.SetDSR(true);
  Open();
  Start({}, "\x11\x11");
  // A study line too short to convert, ended by the \x13\x13 pair.
  sim.Write("0 0 100 kurz\r\n\x02" "0001 12\r\n\x13\x13");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  // A failed conversion shows text 2688 and asks for no file name.
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(2688)});
  EXPECT_TRUE(host.requests.empty());
  EXPECT_FALSE(host.current);
  EXPECT_EQ(dlg->Studie, nullptr);
}

// Opens the dialog with a converted study already in place, so the tests can call Speichern
// directly without a transfer.
class TraxpadSpeichern : public TraxpadDialog {
 protected:
  void SetUp() override {
    TraxpadDialog::SetUp();
    Open();
    dlg->Studie = KonvertiereTraxpad(StudienZeilen(), nullptr, 2004);
    ASSERT_TRUE(dlg->Studie);
  }
  QString Datei(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TraxpadSpeichern, NamesThatAreRefused) {
  // A file that already exists, for the existing-file case; its content must survive every
  // refusal.
  QFile vorhanden(Datei("ALT.SAV"));
  ASSERT_TRUE(vorhanden.open(QIODevice::WriteOnly));
  vorhanden.write("alt");
  vorhanden.close();
  const struct {
    const char* name;
    QString antwort;
    QString meldung;
  } cases[] = {
      {"not ending in V", Datei("TRAX.KWS"), GetLanguageText(2679) + QStringLiteral("\r") + GetLanguageText(2680)},
      {"existing file", Datei("ALT.SAV"), GetLanguageText(1590) + QStringLiteral("\r") + GetLanguageText(1591)},
      {"folder missing", dir.filePath(QStringLiteral("fehlt/TRAX.sav")), GetLanguageText(2681)},
  };
  // Each refused name must return false, show exactly its message, keep the study in the dialog
  // and give the host nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::presenter().clear();
    host.answers = {c.antwort};
    EXPECT_FALSE(dlg->Speichern());
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{c.meldung});
    EXPECT_TRUE(dlg->Studie);
    EXPECT_FALSE(host.current);
  }
  // The existing file still holds "alt", and no other file was created by any of the attempts.
  QFile alt(Datei("ALT.SAV"));
  ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
  EXPECT_EQ(alt.readAll(), QByteArray("alt"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ALT.SAV")});
}

TEST_F(TraxpadSpeichern, CancellingAsksWhetherToDropTheStudy) {
  // With no queued answer the save dialog counts as cancelled, so each Speichern asks this
  // question.
  const QString frage = GetLanguageText(1593) + QStringLiteral("\r") + GetLanguageText(1594);
  testsupport::presenter().enqueue(mrNo);
  // No keeps the study and reports that nothing was saved.
  EXPECT_FALSE(dlg->Speichern());
  EXPECT_TRUE(dlg->Studie);
  testsupport::presenter().enqueue(mrYes);
  // Yes drops the study, and Speichern returns true even though nothing was written.
  EXPECT_TRUE(dlg->Speichern());
  EXPECT_FALSE(dlg->Studie);
  EXPECT_EQ(testsupport::presenter().texts(), (QStringList{frage, frage}));
  EXPECT_FALSE(host.current);
}

TEST_F(TraxpadSpeichern, KeepingExistingDataMergesThePointsIntoTheCurrentStudy) {
  // The dialog is rebuilt, because the take-over box and options button are set up when it opens
  // with a current study.
  dlg.reset();
  host.current = std::make_unique<tZeitstudie>(true);
  host.currentName = QStringLiteral("alt.nvo");
  Open();
  EXPECT_TRUE(dlg->cbVorhandeneDaten->isChecked());
  EXPECT_TRUE(dlg->btnOptionen->isEnabled());
  dlg->Studie = KonvertiereTraxpad(StudienZeilen(), nullptr, 2004);
  host.answers = {Datei("NEU.SAV")};
  tZeitstudie* alt = host.current.get();
  // With the box checked, the points go into the host's existing study object, not a new one.
  ASSERT_TRUE(dlg->Speichern());
  EXPECT_EQ(host.current.get(), alt);
  // The current study had no sections: the main window's file name becomes the saved file.
  EXPECT_EQ(host.currentName, Datei("NEU.SAV"));
  EXPECT_TRUE(alt->HasAblaufabschnitte());
  // After the take-over the study no longer counts as the original raw data.
  EXPECT_EQ(alt->GetErfassungstyp(), 2);  // taken over, then no longer the original raw data
  EXPECT_EQ(alt->GetDeckblatt().GetFeld(5), QStringLiteral("STUDIE 4711"));
  EXPECT_EQ(alt->GetKWSFile().RelativerName, QStringLiteral("NEU.SAV"));
  EXPECT_TRUE(QFileInfo::exists(Datei("NEU.SAV")));
  // The converted study stays with the dialog for the raw-data printout.
  EXPECT_TRUE(dlg->Studie);

  // Unchecked, the new study becomes current.
  dlg->cbVorhandeneDaten->setChecked(false);
  // Unchecking also disables the options and clears cbTexteInUrdaten.
  dlg->cbVorhandeneDatenClick();
  EXPECT_FALSE(dlg->btnOptionen->isEnabled());
  EXPECT_FALSE(dlg->cbTexteInUrdaten->isChecked());
  // Converted again so the second save has its own study to hand over.
  dlg->Studie = KonvertiereTraxpad(StudienZeilen(), nullptr, 2004);
  host.answers = {Datei("NEU2.SAV")};
  ASSERT_TRUE(dlg->Speichern());
  // Unchecked, the host receives the new study in place of the old one.
  EXPECT_NE(host.current.get(), alt);
  EXPECT_EQ(host.currentName, Datei("NEU2.SAV"));
}

}  // namespace

namespace {

TEST_F(TraxpadDialog, ThePrintButtonPreviewsTheProtocolOrTheRawData) {
  // A logging printer device stands in for real output, so printing can run without hardware.
  auto printer = std::make_unique<tExtendedPrinter>(
      std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
  SetApplicationPrinter(printer.get());
  int seiten = -1;
  // Only TRAXPAD printouts are counted, by their page count when the preview is asked for.
  SetPrintingPreviewDocumentHook([&](tPrinting& p) {
    if (dynamic_cast<tTraxPadPrinting*>(&p)) seiten = p.GetPageCount();
    return false;
  });
  sim.SetDSR(true);
  Open(1);
  Start();
  sim.Write("Zeile 1\r\nZeile 2\r\n\x13\x13");
  ASSERT_TRUE(Until([this] { return !dlg->Receiving; }));
  ASSERT_TRUE(dlg->PrintButton->isEnabled());
  dlg->PrintButton->click();
  // Two received lines fit on one page.
  EXPECT_EQ(seiten, 1);

  // Mode 0: the raw-data protocol with sequence texts of the main window's study.
  dlg.reset();
  host.current = std::make_unique<tZeitstudie>(true);
  tZeitstudie* gedruckt = nullptr;
  bool texte = false;
  SetRawDataProtocolHandler([&](tZeitstudie& z, bool mitTexten) {
    gedruckt = &z;
    texte = mitTexten;
  });
  Open();
  // In mode 0 with the box unchecked, the raw-data protocol prints the host's study with sequence
  // texts.
  dlg->cbVorhandeneDaten->setChecked(false);
  dlg->cbVorhandeneDatenClick();
  // No transfer ran for this dialog, so the button is enabled by hand.
  dlg->PrintButton->setEnabled(true);
  dlg->PrintButton->click();
  EXPECT_EQ(gedruckt, host.current.get());
  EXPECT_TRUE(texte);
  // With existing data kept, the converted study is printed.
  dlg->cbVorhandeneDaten->setChecked(true);
  dlg->Studie = KonvertiereTraxpad(StudienZeilen(), nullptr, 2004);
  dlg->PrintButton->click();
  // With the box checked, the converted study is printed instead of the host's study.
  EXPECT_EQ(gedruckt, dlg->Studie.get());
  // A failing printout shows text 1592 with the reason.
  SetRawDataProtocolHandler([](tZeitstudie&, bool) { throw EDevException(QStringLiteral("kaputt"), QString()); });
  dlg->PrintButton->click();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(1592) + QStringLiteral("\rkaputt")});
  // Every global installed for printing is removed, and the dialog goes before the printer it may
  // use.
  SetRawDataProtocolHandler(nullptr);
  SetPrintingPreviewDocumentHook(nullptr);
  dlg.reset();
  SetApplicationPrinter(nullptr);
}

}  // namespace

namespace {

TEST_F(TraxpadDialog, TheOptionsButtonOpensTheDeleteDialogWithItsBoxesUnchecked) {
  // The options button is only enabled with a current study, so the host gets one with cover field
  // 3 filled.
  host.current = std::make_unique<tZeitstudie>(true);
  host.current->GetDeckblatt().SetFeld(3, QStringLiteral("Auftrag"));
  Open();
  bool gesehen = false;
  bool alleAus = false;
  // Fires inside the modal loop that the click opens. It checks the delete dialog's parent and its
  // four boxes, then rejects it.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<tDlgLoeschen*>(QApplication::activeModalWidget());
    if (!d) return;
    gesehen = d->parent() == dlg.get();
    alleAus = !d->Deckblattcheck->isChecked() && !d->BemSeiteCheck->isChecked() && !d->TexteCheck->isChecked() &&
              !d->BemCheck->isChecked();
    d->reject();
  });
  // A guard bound to the dialog's lifetime that closes any modal window left open, so the test
  // cannot hang on it.
  QTimer::singleShot(5000, dlg.get(), [] {
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  dlg->btnOptionen->click();
  EXPECT_TRUE(gesehen);
  EXPECT_TRUE(alleAus);
  // The delete dialog was rejected, so the study's cover field is untouched.
  EXPECT_EQ(host.current->GetDeckblatt().GetFeld(3), QStringLiteral("Auftrag"));
}

}  // namespace

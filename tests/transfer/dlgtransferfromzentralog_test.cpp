// The ZENTRALOG receive dialog, driven through its controls against the simulated recorder
// on a pseudo-terminal, its waits on the device's clock (deviceclock.h).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <deque>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <pty.h>
#include <set>
#include <termios.h>
#include <unistd.h>

#include "common/testsupport.h"
#include "deviceclock.h"
#include "devicesimulator.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/serial/portdevices.h"
#include "platform/serial/remotemodemlines.h"
#include "samplestudies.h"
#include "study/aabemerkungen.h"
#include "study/ablauftext.h"
#include "study/aplatz.h"
#include "study/aplatzliste.h"
#include "study/deckblatt.h"
#include "study/mpliste.h"
#include "study/studysupport.h"
#include "study/zeitstudie.h"
#include "base/lang/languagetexts.h"
#include "base/stream/cachedstream.h"
#include "base/stream/exceptions.h"
#include "platform/printing/printerdevice.h"
#include "printing/extendedprinter.h"
#include "printing/printingservices.h"
#include "reports/urprotokoll.h"
#include "transfer/breloxcomport.h"
#include "transfer/comportenumerator.h"
#include "transfer/comportstatus.h"
#include "transfer/systemfile.h"
#include "transfer/ui/dlgtransferfromzentralog.h"
#include "transfer/ui/transferui.h"

using namespace platform;

namespace {

// The status line after a successful transfer; tests compare the dialog's label with it.
const QString kErfolg = QStringLiteral("Datenübertragung erfolgreich beendet!");
// The status line after a failed transfer, whatever the reason.
const QString kFehlerhaft = QStringLiteral("Letzte Übertragung war fehlerhaft !");

// Port numbers the dialog may list: only those in `ports`. With no system list, the dialog has to
// probe numbers one by one.
class PortSource : public tComPortDeviceSource {
 public:
  bool Probe(int number) override { return ports.count(number) > 0; }
  bool SystemListAvailable() override { return false; }
  bool SystemList(QStringList&) override { return false; }
  // Port 1 is the one the fixture's resolver maps to the simulator's pty.
  std::set<int> ports{1};
};

class TestHost : public tZentralogHost {
 public:
  tZeitstudie* CurrentStudy() override { return current.get(); }
  // Takes the study over and counts the calls, so a test can check that a transfer sets exactly
  // one study.
  void SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie) override {
    current = std::move(studie);
    currentName = fileName;
    ++setCalls;
  }
  // True only when every requested bit is granted: rights 0 refuses the raw-data printout.
  bool HasPrintingRight(uint32_t bits) override { return (rights & bits) == bits; }
  QString RawDataDirectory() override { return rawDir; }
  QStringList RawDataExtensions() override { return extensions; }
  std::unique_ptr<TCustomIniFile> OpenSettings() override { return std::make_unique<TIniFile>(iniFile); }
  // Records each request and answers from the queue in order; an empty answer, or an empty queue,
  // stands for a cancelled save dialog, which the dialog follows with its question whether to drop
  // the data.
  QString ExecuteSaveDialog(const tZentralogSaveRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return QString();
    const QString a = answers.front();
    answers.pop_front();
    return a;
  }

  std::unique_ptr<tZeitstudie> current;
  QString currentName;
  int setCalls = 0;
  uint32_t rights = 0;
  QString rawDir;
  // Their order shows in the request: KWS becomes the default extension, and ZLG ends the filter.
  QStringList extensions{QStringLiteral("KWS"), QStringLiteral("SAV"), QStringLiteral("ZLG")};
  QString iniFile;
  std::deque<QString> answers;
  std::vector<tZentralogSaveRequest> requests;
};

// The raw data the recorder sends: a study as the project's writer stores it.
QByteArray RohdatenBytes() { return studysupport::StoreBytes(*samplestudies::Rohdaten()); }

class ZentralogDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    studysupport::PrepareOnce();
    // The program's clock is the device clock, so protocol timeouts only run on while the
    // simulator waits for the program.
    setClock(&clock);
    testsupport::presenter().clear();
    // The port list comes from `source`; the resolver maps port 1 to `device`, read at call time,
    // so a test may change `device` before Open().
    SetComPortDeviceSource(&source);
    SetComPortListSettings(tComPortListSettings{QString(), 1, true});
    serial::SetPortDeviceResolver([this](int n) { return n == 1 ? device : QString(); });
    // Set after the resolver is installed; this works because the lambda reads the member when it
    // is called.
    device = sim.SlavePath();
    host.rawDir = dir.filePath(QStringLiteral("Urdaten"));
    QDir().mkpath(host.rawDir);
    host.iniFile = dir.filePath(QStringLiteral("TALU.INI"));
    status.PortNumber = 1;
    // Each test starts from the stored sample study; tests may replace these bytes before the
    // transfer.
    data = RohdatenBytes();
  }
  void TearDown() override {
    // The dialog goes first, while the port source, the resolver and the clock it was opened with
    // are still installed.
    dlg.reset();
    SetRawDataProtocolHandler(nullptr);
    serial::SetPortDeviceResolver({});
    SetComPortDeviceSource(nullptr);
    SetComPortListSettings(tComPortListSettings{});
    setClock(nullptr);
    testsupport::presenter().clear();
  }

  void Open(bool oldProtocol) {
    // The protocol flag is set before construction, because the dialog picks baud rate and caption
    // from it.
    status.AltesDatenuebertragungsprotokoll = oldProtocol;
    dlg = std::make_unique<tDlgTransferFromZentralog>(&status, host);
    dlg->show();
  }
  // Starts the device's script, clicks start and waits for both sides.
  QString Transfer(std::function<void(DeviceSimulator&)> script) {
    // The script starts before the click so that the device side is already listening; Join() then
    // pumps events until the script has ended and returns its failure text, empty when it passed.
    sim.Run(std::move(script));
    dlg->btnStartClick();
    return sim.Join();
  }
  QString Saved(const char* name) const { return QDir(host.rawDir).filePath(QString::fromLatin1(name)); }
  // The old protocol: name string, total and block size 512, then handshake blocks; a total of
  // 3000 bytes would give five full blocks and one of 440.
  void OldScript(DeviceSimulator& d, const QByteArray& name = "ROHDATEN.KWS") {
    d.SendOldHeader(DeviceSimulator::OldNameString(name), int32_t(data.size()), 512);
    d.SendDataBlocks(data, 512, true);
  }
  // The new protocol: the version answer, the header block, the data blocks without a handshake,
  // then the release of the lines.
  void NewScript(DeviceSimulator& d, uint16_t answer, int blockSize = 1024) {
    d.AnswerVersionRequest(answer);
    d.SendBlock(DeviceSimulator::FileHeader(int32_t(data.size()), blockSize, "ROHDATEN.KWS"));
    d.SendDataBlocks(data, blockSize, false);
    d.Release();
  }
  // bytesAsReceived: the file holds exactly the received bytes (nothing was written after them).
  void ExpectReceivedStudy(const QString& file, bool bytesAsReceived = true) {
    ASSERT_TRUE(host.current);
    EXPECT_EQ(host.currentName, file);
    EXPECT_TRUE(host.current->IsModified());
    EXPECT_EQ(host.current->GetErfassungstyp(), 5);
    auto sent = samplestudies::Rohdaten();
    ASSERT_EQ(host.current->GetAPlatzListe().Count(), sent->GetAPlatzListe().Count());
    tAPlatz* ap = host.current->GetAPlatzListe().GetAPlatz(1);
    tAPlatz* sentAp = sent->GetAPlatzListe().GetAPlatz(1);
    ASSERT_TRUE(ap && sentAp);
    EXPECT_EQ(ap->GetMPListe()->Count(), samplestudies::kRohPunkte);
    EXPECT_EQ(ap->GetAnzahlAblaufabschnitte(), sentAp->GetAnzahlAblaufabschnitte());
    // When the dialog appended texts or a cover sheet, the file is longer than the received bytes,
    // so the byte comparison is skipped.
    if (!bytesAsReceived) return;
    // The file holds exactly the bytes received.
    tCachedStream s(file, 0, true, false);
    ASSERT_EQ(s.GetStatus(), 0);
    EXPECT_EQ(s.Data(), data);
  }

  // The simulator comes before the clock that takes it by reference: members are built in the
  // order they are declared.
  DeviceSimulator sim;
  DeviceClock clock{sim};
  QString device;
  PortSource source;
  tTALUComPortStatus status;
  TestHost host;
  // Everything saved lies in this folder, which is removed with the fixture.
  QTemporaryDir dir;
  QByteArray data;
  std::unique_ptr<tDlgTransferFromZentralog> dlg;
};

TEST_F(ZentralogDialog, OldProtocolReceivesSavesAndMakesTheStudyCurrent) {
  // An open study gives the take-over boxes a source for texts, remarks and cover sheet.
  host.current = samplestudies::KleineStudie();
  host.answers = {Saved("ROHDATEN.KWS")};
  // DSR is high before the port opens, so the device reads as ready and start is enabled.
  sim.SetDSR(true);
  Open(true);
  EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral(" (Altes Protokoll)")));
  // The old protocol runs at 19200 baud, the new one at 57600 (see the next test).
  EXPECT_EQ(dlg->ComPort->Baud(), 19200);
  ASSERT_TRUE(dlg->btnStart->isEnabled());
  dlg->cbAblauftexte->setChecked(true);
  dlg->cbDeckblatt->setChecked(true);

  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { OldScript(d); }), QString());
  EXPECT_EQ(dlg->LStatus->text(), kErfolg);
  // Only one save dialog, opened with the name the device announced, the raw-data folder and the
  // host's extensions.
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].FileName, QStringLiteral("ROHDATEN.KWS"));
  EXPECT_EQ(host.requests[0].InitialDir, host.rawDir);
  EXPECT_EQ(host.requests[0].DefaultExt, QStringLiteral("KWS"));
  EXPECT_EQ(host.requests[0].Title, GetLanguageText(1587));
  EXPECT_EQ(host.requests[0].Filter,
            GetLanguageText(1586) + GetLanguageText(1444) + GetLanguageText(1443) + QStringLiteral(" ZLG|*.ZLG"));
  ExpectReceivedStudy(Saved("ROHDATEN.KWS"));
  // Texts, remarks and cover sheet of the study open before were taken over.
  auto vorher = samplestudies::KleineStudie();
  EXPECT_EQ(host.current->GetAblauftextText(10), vorher->GetAblauftextText(10));
  ASSERT_TRUE(host.current->GetBemerkungen());
  EXPECT_EQ(host.current->GetBemerkungen()->GetBemerkung(1), QStringLiteral("Werkzeug gewechselt"));
  EXPECT_EQ(host.current->GetBemerkungen()->GetBemerkung(2), QStringLiteral("Material nachgefüllt"));
  EXPECT_EQ(host.current->GetDeckblatt().GetFeld(4), QStringLiteral("Bohren von Flanschen"));
  // After the transfer the program has dropped DTR, and the abort button reads as close again.
  EXPECT_FALSE(sim.DTR());
  EXPECT_EQ(dlg->bitbtnAbort->text(), QStringLiteral("Sch&ließen"));
}

TEST_F(ZentralogDialog, NewProtocolAnswersOfTheDevice) {
  struct Case {
    uint16_t answer;
    bool receivesStudy;
    QStringList boxes;  // each with its kind
    std::vector<MessageKind> kinds;
    QString status;
  };
  const QString inkompatibel = QStringLiteral("Gerätesoftware ist inkompatibel!");
  const QString keinStream = QStringLiteral("Kein Stream verfügbar !");
  // 512 and 513 are accepted versions; 0x8400 has bit 15 set, so it is a message code and is
  // followed by a system file; 514 and 0x7FFF are refused as incompatible.
  const Case cases[] = {
      {512, true, {}, {}, kErfolg},
      {513, true, {}, {}, kErfolg},
      {0x8400, false,
       {QStringLiteral("Es wurde eine Gerätesystemdatei empfangen.\rBitte setzen Sie sich mit der Firma Brelox GmbH in "
                       "Verbindung ...")},
       {MessageKind::Information},
       kErfolg},
      // An incompatible device: its answer, then the failed transfer without a stream.
      {514, false, {inkompatibel, keinStream}, {MessageKind::Information, MessageKind::Error}, kFehlerhaft},
      {0x7FFF, false, {inkompatibel, keinStream}, {MessageKind::Information, MessageKind::Error}, kFehlerhaft},
  };
  const QString systemFile = dir.filePath(QStringLiteral("SaveArea.DSD"));
  // Every system file goes to one path; only the 0x8400 case writes it, and it is checked after
  // the loop.
  SetSystemFileSaveDialog([&](QWidget*, const QString&) { return systemFile; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    host.current.reset();
    host.requests.clear();
    QFile::remove(Saved("ROHDATEN.KWS"));
    testsupport::presenter().clear();
    host.answers = {Saved("ROHDATEN.KWS")};
    sim.SetDSR(true);
    Open(false);
    EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral(" (Neues Protokoll)")));
    EXPECT_EQ(dlg->ComPort->Baud(), 57600);
    uint16_t version = 0;
    const QString failure = Transfer([&](DeviceSimulator& d) {
      // Cases that receive a study run the full script; the others end after the version answer,
      // or after the system file.
      if (c.receivesStudy) {
        NewScript(d, c.answer);
        return;
      }
      d.AnswerVersionRequest(c.answer, nullptr, &version);
      // Bit 15 marks a message code: the device then sends a 5-byte file in place of a study.
      if (c.answer & 0x8000) {
        d.SendBlock(DeviceSimulator::FileHeader(5, 5, "SYS.DSD"));
        d.SendBlock("12345");
      }
      d.Release();
    });
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(dlg->LStatus->text(), c.status);
    if (c.receivesStudy) {
      ExpectReceivedStudy(Saved("ROHDATEN.KWS"));
      EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join('|').toStdString();
    } else {
      // Whatever the device answers, the program's request carries version 513.
      EXPECT_EQ(version, 513);
      // No study and no save dialog: only the boxes of the case and their kinds appear.
      EXPECT_FALSE(host.current);
      EXPECT_TRUE(host.requests.empty());
      EXPECT_EQ(testsupport::presenter().texts(), c.boxes);
      std::vector<MessageKind> kinds;
      for (const MessageRequest& r : testsupport::presenter().shown()) kinds.push_back(r.kind);
      EXPECT_EQ(kinds, c.kinds);
    }
    // Each case gets a fresh dialog and port; the simulator and its DSR level carry over.
    dlg.reset();
  }
  QFile sys(systemFile);
  ASSERT_TRUE(sys.open(QIODevice::ReadOnly));
  EXPECT_EQ(sys.readAll(), QByteArray("12345"));
  InstallTransferUi();
}

// The open study as it stands after an evaluation: its results fill cover-sheet fields 16 to 42.
std::unique_ptr<tZeitstudie> AusgewerteteStudie() {
  auto z = samplestudies::KleineStudie();
  // Fields 16 to 42 get text, so the test can see that results are not taken over.
  for (int nr = 16; nr <= 42; ++nr) z->GetDeckblatt().SetFeld(nr, QStringLiteral("Ergebnis %1").arg(nr));
  return z;
}

TEST_F(ZentralogDialog, BoxesWriteTextsAndCoverSheetIntoTheFile) {
  host.current = AusgewerteteStudie();
  sim.SetDSR(true);
  Open(false);
  // setChecked() emits no clicked signal, so the click handlers are called by hand.
  dlg->CBoxTexteKWS->setChecked(true);
  dlg->CBoxTexteKWSClick();
  dlg->cBoxDeckblattKWS->setChecked(true);
  dlg->cBoxDeckblattKWSClick();
  // The take-over boxes follow: checked and disabled.
  EXPECT_TRUE(dlg->cbAblauftexte->isChecked());
  EXPECT_FALSE(dlg->cbAblauftexte->isEnabled());
  EXPECT_TRUE(dlg->cbDeckblatt->isChecked());
  EXPECT_FALSE(dlg->cbDeckblatt->isEnabled());

  // The received bytes, then the open study's texts and cover sheet: the file opens with both,
  // as the new current study and again from the disk.
  auto offen = AusgewerteteStudie();
  // The highest sequence number of the open study; the raw data hold no text for it, so finding
  // the text in the file proves it was appended.
  const uint16_t neuerText = offen->GetMaxAblaufNr();
  ASSERT_TRUE(samplestudies::Rohdaten()->GetAblauftextText(neuerText).isEmpty());
  host.answers = {Saved("MITTEXT.KWS")};
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  EXPECT_EQ(dlg->LStatus->text(), kErfolg);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join('|').toStdString();
  EXPECT_EQ(host.requests.size(), 1u);
  {
    tCachedStream s(Saved("MITTEXT.KWS"), 0, true, false);
    ASSERT_EQ(s.GetStatus(), 0);
    // The file is the received bytes followed by the sequence texts, then the cover sheet, as
    // written from the open study.
    const QByteArray expected =
        data + studysupport::PutBytes(*offen->GetAblauftextListe()) + studysupport::PutBytes(offen->GetDeckblatt());
    // Compared as hex so that a mismatch prints readably.
    EXPECT_EQ(testsupport::hex(s.Data()), testsupport::hex(expected));
  }
  ExpectReceivedStudy(Saved("MITTEXT.KWS"), false);
  bool ok = false;
  // Loaded again from disk, so both the current study and the file are checked.
  auto wieder = LoadZeitstudie(Saved("MITTEXT.KWS"), false, ok);
  ASSERT_TRUE(ok && wieder);
  for (tZeitstudie* z : {host.current.get(), wieder.get()}) {
    EXPECT_EQ(z->GetAblauftextText(neuerText), offen->GetAblauftextText(neuerText));
    EXPECT_EQ(z->GetAblauftextCode(neuerText), offen->GetAblauftextCode(neuerText));
    // The cover sheet is taken over as from another study: the other's results are not the
    // raw data's, and the dates are those of the raw data's own period (1 July 2008, 8 to 9).
    const tDeckblatt& d = z->GetDeckblatt();
    EXPECT_EQ(d.GetFeld(4), QStringLiteral("Bohren von Flanschen"));
    EXPECT_EQ(d.GetFeld(43), QStringLiteral("Flansch einspannen, bohren, entgraten"));
    // Every result field of the open study is dropped.
    for (int nr = 16; nr <= 42; ++nr) EXPECT_EQ(d.GetFeld(nr), QString()) << nr;
    // The date ranges join date and time with the separator text between spaces.
    const QString bis = QLatin1Char(' ') + GetLanguageText(907) + QLatin1Char(' ');
    EXPECT_EQ(d.GetFeld(9), QStringLiteral("01.07.2008"));
    EXPECT_EQ(d.GetFeld(12), QStringLiteral("01.07.2008") + bis + QStringLiteral("08:00"));
    EXPECT_EQ(d.GetFeld(14), QStringLiteral("01.07.2008") + bis + QStringLiteral("09:00"));
    EXPECT_EQ(z->GetAPlatzListe().GetAPlatz(1)->GetMPListe()->Count(), samplestudies::kRohPunkte);
  }

  // Unchecking gives the take-over boxes back.
  dlg->CBoxTexteKWS->setChecked(false);
  dlg->CBoxTexteKWSClick();
  EXPECT_TRUE(dlg->cbAblauftexte->isEnabled());
}

TEST_F(ZentralogDialog, BothTakeOversKeepTheRawDataOwnDatesAndRecordingTexts) {
  // Raw data without periods and with empty dates; the open study has dates and recording
  // texts of its own recording.
  auto roh = samplestudies::Rohdaten();
  // Periods are removed, so the raw data carry no dates of their own.
  roh->GetPerioden().FreeAll();
  for (int nr : {9, 12, 13, 14, 47, 48}) ASSERT_TRUE(roh->GetDeckblatt().GetFeld(nr).isEmpty()) << nr;
  // The device now sends the changed study.
  data = studysupport::StoreBytes(*roh);
  ASSERT_TRUE(roh->GetDeckblatt().GetFeld(15).isEmpty());
  // Builds a fresh open study for each pass, because the host takes ownership of it.
  const auto offen = [] {
    auto z = AusgewerteteStudie();
    z->GetDeckblatt().SetFeld(13, QStringLiteral("120 Stück"));
    z->GetDeckblatt().SetFeld(15, QStringLiteral("118 Stück"));
    z->GetDeckblatt().SetFeld(47, QStringLiteral("Text 47 der offenen Studie"));
    z->GetDeckblatt().SetFeld(48, QStringLiteral("Text 48 der offenen Studie"));
    return z;
  };
  ASSERT_EQ(offen()->GetDeckblatt().GetFeld(9), QStringLiteral("05.03.2004"));
  struct Weg {
    const char* datei;
    bool inUrdaten;  // "Übernahme in Urdaten", else "Übernahme in Zeitstudie"
  };
  // Both ways of taking the cover sheet over: into the study and into the raw data.
  for (const Weg& w : {Weg{"ZEITSTUDIE.KWS", false}, Weg{"URDATEN.KWS", true}}) {
    SCOPED_TRACE(w.datei);
    // The settings file is removed so that boxes saved by the first pass do not check any in the
    // second.
    QFile::remove(host.iniFile);
    host.current = offen();
    host.answers = {Saved(w.datei)};
    sim.SetDSR(true);
    Open(false);
    if (w.inUrdaten) {
      dlg->cBoxDeckblattKWS->setChecked(true);
      dlg->cBoxDeckblattKWSClick();
    } else {
      dlg->cbDeckblatt->setChecked(true);
    }
    EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
    EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join('|').toStdString();
    ASSERT_TRUE(host.current);
    ASSERT_EQ(host.currentName, Saved(w.datei));
    const tDeckblatt& d = host.current->GetDeckblatt();
    // The descriptive fields are taken over, the other's results are not.
    EXPECT_EQ(d.GetFeld(4), QStringLiteral("Bohren von Flanschen"));
    EXPECT_EQ(d.GetFeld(49), QStringLiteral("Flansch DN 50"));
    for (int nr = 16; nr <= 42; ++nr) EXPECT_EQ(d.GetFeld(nr), QString()) << nr;
    // The start and end quantities describe the work: both come over.
    EXPECT_EQ(d.GetFeld(13), QStringLiteral("120 Stück"));
    EXPECT_EQ(d.GetFeld(15), QStringLiteral("118 Stück"));
    // Dates and recording texts stay the raw data's own: empty.
    for (int nr : {9, 12, 14, 47, 48}) EXPECT_EQ(d.GetFeld(nr), QString()) << nr;
    dlg.reset();
  }
}

TEST_F(ZentralogDialog, SaveDialogRefusalsAndDroppingTheData) {
  QFile existing(Saved("DA.KWS"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("alt");
  existing.close();
  // FALSCH.KWX is refused for its extension and DA.KWS because it exists; two cancels follow.
  host.answers = {Saved("FALSCH.KWX"), Saved("DA.KWS"), QString(), QString()};
  // The presenter answers in order: OK to the two refusals, no to the first drop question (the
  // save dialog comes again), yes to the second.
  testsupport::presenter().enqueue(mrOk);
  testsupport::presenter().enqueue(mrOk);
  testsupport::presenter().enqueue(mrNo);
  testsupport::presenter().enqueue(mrYes);
  sim.SetDSR(true);
  Open(false);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  EXPECT_EQ(host.requests.size(), 4u);
  const QString question = GetLanguageText(1593) + QStringLiteral("\r") + GetLanguageText(1594);
  EXPECT_EQ(testsupport::presenter().texts(),
            (QStringList{GetLanguageText(1588) + QStringLiteral("\r") + GetLanguageText(1589),
                         GetLanguageText(1590) + QStringLiteral("\r") + GetLanguageText(1591), question, question}));
  EXPECT_EQ(dlg->LStatus->text(), kErfolg);
  EXPECT_FALSE(host.current);
  // The wrong-extension file was never written, and the existing file keeps its old content.
  EXPECT_FALSE(QFile::exists(Saved("FALSCH.KWX")));
  QFile back(Saved("DA.KWS"));
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), QByteArray("alt"));
}

TEST_F(ZentralogDialog, AWriteFailureLeavesNoFileAndKeepsTheData) {
  // The save fails because the folder does not exist; the message names the path, and the second
  // answer succeeds.
  const QString nowhere = dir.filePath(QStringLiteral("fehlt/ROH.KWS"));
  host.answers = {nowhere, Saved("ROH.KWS")};
  testsupport::presenter().enqueue(mrOk);
  sim.SetDSR(true);
  Open(false);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 512); }), QString());
  ASSERT_EQ(testsupport::presenter().texts().size(), 1);
  EXPECT_EQ(testsupport::presenter().texts()[0],
            QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\rDie Datei oder der Ordner existiert nicht.")
                .arg(nowhere));
  EXPECT_FALSE(QFile::exists(nowhere));
  ExpectReceivedStudy(Saved("ROH.KWS"));
  // No temporary file stays behind.
  EXPECT_EQ(QDir(host.rawDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ROH.KWS")});
}

// Received raw data get the mode of any new file of the user, so that the other accounts of a
// shared raw-data folder can open them; nothing but the file is left in the folder.
TEST_F(ZentralogDialog, ReceivedRawDataGetTheModeOfTheUmask) {
  // With umask 022 a new file gets 0666 & ~022 = 0644, which the check below expects.
  const mode_t before = ::umask(022);
  host.answers = {Saved("ROH.KWS")};
  sim.SetDSR(true);
  Open(false);
  const QString failed = Transfer([this](DeviceSimulator& d) { NewScript(d, 512); });
  ::umask(before);
  EXPECT_EQ(failed, QString());
  ExpectReceivedStudy(Saved("ROH.KWS"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Saved("ROH.KWS")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(QDir(host.rawDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ROH.KWS")});
}

// The raw data saved into a full folder and into a read-only one (small tmpfs mounts; needs the
// right to mount): the message names the file and says why in German, a status only after the
// reason; no English text of the system. The data are kept and saved at the next try.
TEST_F(ZentralogDialog, ASaveOntoAFullOrReadOnlyFolderSaysWhyInGerman) {
  const QString full = dir.filePath(QStringLiteral("voll"));
  const QString readOnly = dir.filePath(QStringLiteral("nurlesen"));
  ASSERT_TRUE(QDir().mkpath(full));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // Mounting needs the right to mount; without it the test is skipped and not failed.
  if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  // Unmounts in its destructor, even when an assertion returns early; MNT_DETACH lets the unmount
  // go through while files are still open.
  struct Unmount {
    QList<QByteArray> at;
    ~Unmount() {
      for (const QByteArray& a : at) ::umount2(a.constData(), MNT_DETACH);
    }
  } unmount{{QFile::encodeName(full)}};
  // The second mount is read-only, so any write there fails.
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=64k"), 0);
  unmount.at << QFile::encodeName(readOnly);
  {
    // Writes 4 KiB blocks until a write or a flush fails, leaving the 64 KiB disk full.
    QFile filler(full + QStringLiteral("/voll"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  // The full disk, then the read-only one, then the raw-data folder, which succeeds; each failure
  // is confirmed with OK.
  host.answers = {full + QStringLiteral("/ROH.KWS"), readOnly + QStringLiteral("/ROH.KWS"), Saved("ROH.KWS")};
  testsupport::presenter().enqueue(mrOk);
  testsupport::presenter().enqueue(mrOk);
  sim.SetDSR(true);
  Open(false);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 512); }), QString());
  EXPECT_EQ(testsupport::presenter().texts(),
            (QStringList{QStringLiteral("Die Datei \"%1/ROH.KWS\" konnte nicht gespeichert werden.\r"
                                        "Auf dem Datenträger ist nicht genügend Speicherplatz frei. (Fehlercode -4)")
                             .arg(full),
                         QStringLiteral("Die Datei \"%1/ROH.KWS\" konnte nicht gespeichert werden.\r"
                                        "Der Datenträger ist schreibgeschützt.")
                             .arg(readOnly)}));
  // Nothing of the failed tries is left on the full disk.
  EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("voll")});
  ExpectReceivedStudy(Saved("ROH.KWS"));
}

TEST_F(ZentralogDialog, BytesThatAreNoStudyStayInTheFile) {
  // 3000 bytes of 'x' are no study; they are still saved as received.
  data = QByteArray(3000, 'x');
  host.answers = {Saved("KAPUTT.KWS")};
  // The study loader's fall-back to the old text formats reports the unknown format first.
  testsupport::presenter().enqueue(mrOk);
  testsupport::presenter().enqueue(mrOk);
  testsupport::presenter().enqueue(mrYes);
  sim.SetDSR(true);
  Open(false);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  // The loader's text readers say first that the bytes are no known format, then the dialog names
  // the file and asks whether the data are to be dropped.
  const QStringList texts = testsupport::presenter().texts();
  // Three boxes: the loader's, the dialog's naming the file, and the question answered yes.
  ASSERT_EQ(texts.size(), 3) << texts.join(QStringLiteral("|")).toStdString();
  EXPECT_TRUE(texts[0].startsWith(GetLanguageText(1222)));
  EXPECT_TRUE(texts[1].contains(Saved("KAPUTT.KWS")));
  // Two save dialogs, because the data were not dropped after the first failed load.
  EXPECT_EQ(host.requests.size(), 2u);
  EXPECT_FALSE(host.current);
  tCachedStream s(Saved("KAPUTT.KWS"), 0, true, false);
  ASSERT_EQ(s.GetStatus(), 0);
  // The file keeps the bytes even though they did not load.
  EXPECT_EQ(s.Data(), data);
}

TEST_F(ZentralogDialog, AbortDuringTheTransfer) {
  sim.SetDSR(true);
  Open(true);
  bool closeRefused = false;
  // At progress 2, while nothing has been aborted yet, the test tries to close, which the dialog
  // refuses during a transfer, then presses abort.
  QObject::connect(dlg->Gauge1, &QProgressBar::valueChanged, dlg.get(), [&](int v) {
    if (v != 2 || dlg->UserAbort) return;
    closeRefused = !dlg->FormCloseQuery();
    dlg->bitbtnAbortClick();
  });
  ASSERT_EQ(dlg->bitbtnAbort->text(), QStringLiteral("Sch&ließen"));
  // The script passes although the program aborted, so the simulator's side of the run ends
  // without a failure.
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { OldScript(d); }), QString());
  EXPECT_TRUE(closeRefused);
  EXPECT_EQ(dlg->LStatus->text(), QStringLiteral("Abbruch durch Benutzer !"));
  // The gauge is reset after the abort, and nothing was saved or asked.
  EXPECT_EQ(dlg->Gauge1->value(), 0);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty());
  EXPECT_TRUE(QDir(host.rawDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // The first attempt to close after an abort only clears it.
  EXPECT_FALSE(dlg->FormCloseQuery());
  EXPECT_TRUE(dlg->FormCloseQuery());
}

TEST_F(ZentralogDialog, DeviceFaultsEndTheTransferWithTheirText) {
  struct Case {
    const char* name;
    bool oldProtocol;
    std::function<void(DeviceSimulator&, const QByteArray&)> script;
    int error;
  };
  // Each case ends the transfer with one box, the error text for its code.
  const Case cases[] = {
      {"wrong checksum", true,
       [](DeviceSimulator& d, const QByteArray& b) {
         d.SendOldHeader(DeviceSimulator::OldNameString("R.KWS"), int32_t(b.size()), 512);
         // The reply "NO" at block 2 (0-based) ends the sending.
         d.SendDataBlocks(b, 512, true, 2, "NO");
       },
       5},
      {"device aborts", false,
       [](DeviceSimulator& d, const QByteArray& b) {
         d.AnswerVersionRequest(513);
         d.SendBlock(DeviceSimulator::FileHeader(int32_t(b.size()), 1024, "R.KWS"));
         // "BK" from the device at block 1 aborts the transfer.
         d.SendDataBlocks(b, 1024, false, 1, "BK");
       },
       214},
      {"stall", true,
       [](DeviceSimulator& d, const QByteArray& b) {
         d.SendOldHeader(DeviceSimulator::OldNameString("R.KWS"), int32_t(b.size()), 512);
         // Block 3 stops halfway; the simulator then waits for the program, so the device clock
         // can run the program's timeout out.
         d.SendDataBlocks(b, 512, true, -1, {}, 3);
       },
       2},
      {"block size 0", true,
       [](DeviceSimulator& d, const QByteArray& b) {
         // A block size of 0 cannot carry data, so the header alone fails the transfer.
         d.SendOldHeader(DeviceSimulator::OldNameString("R.KWS"), int32_t(b.size()), 0);
       },
       4},
      {"negative total", true,
       [](DeviceSimulator& d, const QByteArray&) {
         // A negative total fails the transfer just as the zero block size does.
         d.SendOldHeader(DeviceSimulator::OldNameString("R.KWS"), -5, 512);
       },
       4},
      {"empty blocks before the total", false,
       [](DeviceSimulator& d, const QByteArray& b) {
         d.AnswerVersionRequest(513);
         d.SendBlock(DeviceSimulator::FileHeader(int32_t(b.size()), 1024, "R.KWS"));
         // An empty block before the announced total is reached fails the transfer.
         d.SendBlock(QByteArray());
       },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::presenter().clear();
    sim.SetDSR(true);
    Open(c.oldProtocol);
    // A copy of the data that the script's lambda can hold by reference.
    const QByteArray bytes = data;
    EXPECT_EQ(Transfer([&](DeviceSimulator& d) { c.script(d, bytes); }), QString());
    EXPECT_EQ(dlg->LStatus->text(), kFehlerhaft);
    EXPECT_EQ(testsupport::presenter().texts(), QStringList{TransferErrorText(c.error)});
    EXPECT_TRUE(host.requests.empty());
    EXPECT_FALSE(host.current);
    EXPECT_TRUE(QDir(host.rawDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // DTR is dropped on failure as on success.
    EXPECT_FALSE(sim.DTR());
    dlg.reset();
  }
}

TEST_F(ZentralogDialog, OldProtocolNameLosesFolderParts) {
  // The save dialog is cancelled and the drop question answered yes; only the offered name is
  // checked.
  host.answers = {QString()};
  testsupport::presenter().enqueue(mrYes);
  sim.SetDSR(true);
  Open(true);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { OldScript(d, "..\\A/R?1.KWS"); }), QString());
  ASSERT_EQ(host.requests.size(), 1u);
  // Folder parts and the '?' are removed: "..\\A/R?1.KWS" gives "R1.KWS".
  EXPECT_EQ(host.requests[0].FileName, QStringLiteral("R1.KWS"));
  EXPECT_EQ(CleanDeviceFileName(QStringLiteral("C:\\ZLOG\\<a>.KWS ")), QStringLiteral("a.KWS"));
  // A name that is only folder parts leaves nothing.
  EXPECT_EQ(CleanDeviceFileName(QStringLiteral("..")), QString());
}

TEST_F(ZentralogDialog, DsrRisingStartsTheTransferOnlyWhenIdle) {
  host.answers = {Saved("AUTO.KWS")};
  // DSR is low at open: start is disabled and the status says the device is not ready.
  Open(false);
  EXPECT_FALSE(dlg->btnStart->isEnabled());
  EXPECT_EQ(dlg->LStatus->text(), QStringLiteral("Erfassgerät nicht bereit ..."));
  sim.Run([this](DeviceSimulator& d) {
    // DSR rising while the dialog is idle starts the transfer without a click.
    d.SetDSR(true);
    d.AnswerVersionRequest(513);
    // The device's ready line drops and rises again during the transfer: nothing happens.
    d.SetDSR(false);
    d.SetDSR(true);
    d.SendBlock(DeviceSimulator::FileHeader(int32_t(data.size()), 1024, "AUTO.KWS"));
    d.SendDataBlocks(data, 1024, false);
    d.Release();
  });
  EXPECT_EQ(sim.Join(), QString());
  EXPECT_EQ(host.setCalls, 1);
  EXPECT_EQ(host.requests.size(), 1u);
  ExpectReceivedStudy(Saved("AUTO.KWS"));
  EXPECT_EQ(dlg->LStatus->text(), kErfolg);
}

TEST_F(ZentralogDialog, NoDsrWithinTheTimeout) {
  Open(false);
  // No script runs, so the device clock may run the connect timeout out at once.
  dlg->btnStartClick();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Verbindungsaufbau nicht möglich!")});
  EXPECT_FALSE(sim.DTR());
  EXPECT_EQ(dlg->bitbtnAbort->text(), QStringLiteral("Sch&ließen"));
}

TEST_F(ZentralogDialog, APortWithoutModemLinesIsNamedInTheStatusLine) {
  int master = -1, slave = -1;
  char name[256] = {};
  termios raw{};
  ::cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
  device = QString::fromLocal8Bit(name);
  Open(false);
  ASSERT_TRUE(dlg->ComPort->IsOpen());
  EXPECT_FALSE(dlg->ComPort->HasModemLines());
  dlg->btnStartClick();
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{QStringLiteral("Verbindungsaufbau nicht möglich!")});
  EXPECT_TRUE(dlg->LStatus->text().contains(QStringLiteral("keine Modemleitungen")));
  // The dialog goes before the pty it opened is closed.
  dlg.reset();
  ::close(master);
  ::close(slave);
}

TEST_F(ZentralogDialog, NoPortAtAll) {
  // With no port, the dialog disables start and the port list and shows one message.
  source.ports.clear();
  Open(false);
  EXPECT_FALSE(dlg->btnStart->isEnabled());
  EXPECT_FALSE(dlg->ComboBox1->isEnabled());
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(433) + QStringLiteral("\r") +
                                                          GetLanguageText(434)});
}

TEST_F(ZentralogDialog, APortThatDoesNotOpen) {
  // A path where nothing exists: the port does not open.
  device = dir.filePath(QStringLiteral("kein-geraet"));
  Open(false);
  EXPECT_FALSE(dlg->btnStart->isEnabled());
  EXPECT_FALSE(dlg->PortUsable);
  EXPECT_EQ(testsupport::presenter().texts(), QStringList{GetLanguageText(1604) + QStringLiteral("\r") +
                                                          GetLanguageText(1605)});
}

TEST_F(ZentralogDialog, ProtocolBoxSwitchesBaudCaptionAndFlag) {
  Open(true);
  EXPECT_FALSE(dlg->TransferBox->isChecked());
  dlg->TransferBox->setChecked(true);
  dlg->TransferBoxClick();
  EXPECT_FALSE(status.AltesDatenuebertragungsprotokoll);
  EXPECT_EQ(dlg->ComPort->Baud(), 57600);
  EXPECT_EQ(dlg->windowTitle(), GetLanguageText(1595) + QStringLiteral(" (Neues Protokoll)"));
  dlg->TransferBox->setChecked(false);
  dlg->TransferBoxClick();
  EXPECT_TRUE(status.AltesDatenuebertragungsprotokoll);
  EXPECT_EQ(dlg->ComPort->Baud(), 19200);
  EXPECT_EQ(dlg->windowTitle(), GetLanguageText(1595) + QStringLiteral(" (Altes Protokoll)"));
}

TEST_F(ZentralogDialog, RawDataPrintoutByRightAndSlot) {
  struct Case {
    bool printer;
    uint32_t rights;
    bool enabled;
  };
  // The printout box is enabled only with both a handler and the right.
  for (const Case c : {Case{false, kUrprotokollRight, false}, Case{true, 0, false}, Case{true, kUrprotokollRight, true}}) {
    // No handler stands for no printout slot.
    SetRawDataProtocolHandler(c.printer ? tRawDataProtocolHandler([](tZeitstudie&, bool) {}) : nullptr);
    host.rights = c.rights;
    Open(false);
    EXPECT_EQ(dlg->cbUrProt->isEnabled(), c.enabled);
    dlg.reset();
  }

  // After a transfer the printout runs for the new study, with the sequence-text option.
  int calls = 0;
  bool mitTexten = true;
  tZeitstudie* printed = nullptr;
  SetRawDataProtocolHandler([&](tZeitstudie& z, bool texte) {
    ++calls;
    printed = &z;
    mitTexten = texte;
  });
  host.answers = {Saved("DRUCK.KWS")};
  sim.SetDSR(true);
  Open(false);
  dlg->cbUrProt->setChecked(true);
  dlg->cbUrProtClick();
  EXPECT_TRUE(dlg->cboxAblauftexte->isEnabled());
  // Prints without sequence texts; the handler must receive false.
  dlg->cboxAblauftexte->setChecked(false);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(printed, host.current.get());
  EXPECT_FALSE(mitTexten);
  // After the printout the box is disabled.
  EXPECT_FALSE(dlg->cbUrProt->isEnabled());
}

TEST_F(ZentralogDialog, RealRawDataPrintoutPreviewsTheReceivedPoints) {
  auto printer = std::make_unique<tExtendedPrinter>(
      std::make_unique<platform::tLoggingPrinterDevice>(QSizeF(2100, 2970), 100, 100, 100, 100));
  SetApplicationPrinter(printer.get());
  SetRawDataProtocolHandler([](tZeitstudie& studie, bool mitAblauftexten) {
    MakePrinting<tUPPrinting>(&studie, mitAblauftexten)->Preview();
  });
  int previews = 0, pages = 0, points = 0;
  // Counts previews, pages and point parts of each page.
  SetPrintingPreviewDocumentHook([&](tPrinting& doc) {
    ++previews;
    auto& up = dynamic_cast<tUPPrinting&>(doc);
    pages = up.GetPageCount();
    for (int i = 0; i < pages; ++i)
      for (const auto& part : dynamic_cast<TPageUrProt*>(up.PageObjects->FindPage(up.Pages.GetPageNo(i)))->Parts)
        points += dynamic_cast<TUPPartMP*>(part.get()) != nullptr;
    return false;
  });
  host.rights = kUrprotokollRight;
  host.answers = {Saved("DRUCK.KWS")};
  sim.SetDSR(true);
  Open(false);
  ASSERT_TRUE(dlg->cbUrProt->isEnabled());
  dlg->cbUrProt->setChecked(true);
  dlg->cbUrProtClick();
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  EXPECT_EQ(previews, 1);
  EXPECT_GE(pages, 1);
  int received = 0;
  for (int i = 1; i <= host.current->GetAPlatzListe().Count(); ++i)
    if (tAPlatz* ap = host.current->GetAPlatzListe().GetAPlatz(i); ap && ap->GetMPListe())
      received += ap->GetMPListe()->Count();
  EXPECT_GT(received, 0);
  // Every point received appears once in the preview.
  EXPECT_EQ(points, received);
  EXPECT_TRUE(testsupport::presenter().texts().isEmpty()) << testsupport::presenter().texts().join('|').toStdString();

  // A printout that fails shows text 1592 with the reason.
  dlg.reset();
  // The preview throws: the dialog shows text 1592 with the reason.
  SetPrintingPreviewDocumentHook([](tPrinting&) -> bool { throw Exception(QStringLiteral("Kein Drucker.")); });
  host.answers = {Saved("DRUCK2.KWS")};
  Open(false);
  dlg->cbUrProt->setChecked(true);
  dlg->cbUrProtClick();
  testsupport::presenter().enqueue(mrOk);
  EXPECT_EQ(Transfer([this](DeviceSimulator& d) { NewScript(d, 513); }), QString());
  const QStringList texts = testsupport::presenter().texts();
  ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[0].startsWith(GetLanguageText(1592))) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains(QStringLiteral("Kein Drucker."))) << texts[0].toStdString();
  SetPrintingPreviewDocumentHook({});
  // The printer hooks are removed, because they outlive the dialog.
  SetApplicationPrinter(nullptr);
}

TEST_F(ZentralogDialog, SettingsAreReadAndWritten) {
  {
    // The scope ends before the dialog opens, so the settings are on disk by then.
    TIniFile ini(host.iniFile);
    ini.WriteBool(QStringLiteral("Sonstige_Einstellungen"), QStringLiteral("AblauftextUebernahmeKWS"), true);
    ini.WriteBool(QStringLiteral("Zeitaufnahmedaten_drucken"), GetLanguageText(1597), false);
  }
  host.current = samplestudies::KleineStudie();
  Open(false);
  EXPECT_TRUE(dlg->CBoxTexteKWS->isChecked());
  EXPECT_TRUE(dlg->cbAblauftexte->isChecked());
  EXPECT_FALSE(dlg->cbAblauftexte->isEnabled());
  EXPECT_FALSE(dlg->cboxAblauftexte->isChecked());
  EXPECT_FALSE(dlg->cbDeckblatt->isChecked());
  // Changed after opening; the dialog writes it out when it is destroyed.
  dlg->cbDeckblatt->setChecked(true);
  dlg.reset();
  QFile f(host.iniFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("UrdatenAusDruck=0"))) << text.toStdString();
  // The written flag is read back from the file.
  EXPECT_TRUE(text.contains(QStringLiteral("DeckblattUebernahme=1")));
  EXPECT_TRUE(text.contains(GetLanguageText(1597) + QStringLiteral("=0")));
  EXPECT_EQ(status.PortNumber, 1);
}

TEST(ZentralogDialogCreate, AMissingStatusIsRefused) {
  TestHost host;
  try {
    // A null status is refused at construction with an exception.
    tDlgTransferFromZentralog dlg(nullptr, host);
    FAIL() << "no exception";
  } catch (const EDevException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Schnittstellenstatusinstanz."));
  }
}

}  // namespace

namespace {

TEST_F(ZentralogDialog, RefreshingThePortListKeepsTheChosenPort) {
  source.ports = {1, 3};
  sim.SetDSR(true);
  Open(false);
  ASSERT_EQ(dlg->ComboBox1->count(), 2);
  ASSERT_TRUE(dlg->ComPort->IsOpen());
  // After port 3 goes away the list shrinks, and port 1 stays open and ready.
  source.ports = {1};
  testsupport::presenter().clear();
  dlg->BtnUpdateComPortsClick();
  EXPECT_EQ(dlg->ComboBox1->count(), 1);
  EXPECT_TRUE(testsupport::presenter().infoWindowTexts().contains(QStringLiteral("Schnittstellenliste wird aktualisiert ...")));
  EXPECT_TRUE(dlg->ComPort->IsOpen());
  EXPECT_EQ(dlg->ComPort->ComNumber(), 1);
  EXPECT_TRUE(dlg->btnStart->isEnabled());
  EXPECT_EQ(dlg->LStatus->text(), QStringLiteral("Erfassgerät bereit ..."));
}

}  // namespace

namespace {

// The recorder simulator as its own process: the dialog finds its pty and modem lines through
// TALU_PTY_DEVICE, as the program does at start-up. The other process cannot tell a clock when
// it waits, so the protocol runs on the real clock with its real timeouts.
TEST_F(ZentralogDialog, AgainstTheSimulatorProcess) {
  // The tool's waits are unknown to any clock here, so the real clock and its timeouts are used.
  setClock(nullptr);
  {
    // The tool sends the sample file, so the test compares with the same bytes.
    tCachedStream sample(QStringLiteral(TALU_BIN_DIR "/Daten/ROHDATEN.KWS"), 0, true, false);
    ASSERT_EQ(sample.GetStatus(), 0);
    data = sample.Data();
  }
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(QStringLiteral(TALU_BIN_DIR "/../tools/zentralogsim"),
             {QStringLiteral(TALU_BIN_DIR "/Daten/ROHDATEN.KWS"), QStringLiteral("--port"), QStringLiteral("42")});
  ASSERT_TRUE(tool.waitForStarted());
  QByteArray out;
  // Reads output until the line with the key is complete, with a guard on each read.
  while (!out.contains("TALU_PTY_DEVICE=") || !out.endsWith('\n')) {
    ASSERT_TRUE(tool.waitForReadyRead(DeviceSimulator::kGuardMs)) << out.toStdString();
    out += tool.readAllStandardOutput();
  }
  // 16 is the length of the key, so `at` points at the value after "=".
  const qsizetype at = out.indexOf("TALU_PTY_DEVICE=") + 16;
  const QByteArray value = out.mid(at, out.indexOf('\n', at) - at);
  // The value is set only for the install call and then removed again.
  qputenv("TALU_PTY_DEVICE", value);
  ASSERT_TRUE(serial::InstallRemoteModemLinesFromEnvironment()) << value.toStdString();
  qunsetenv("TALU_PTY_DEVICE");
  const QString pty = QString::fromLocal8Bit(value.split(':')[1]);

  source.ports = {42};
  status.PortNumber = 42;
  host.answers = {Saved("ROHDATEN.KWS")};
  Open(false);
  ASSERT_TRUE(dlg->ComPort->IsOpen());
  // The simulator's DSR arrives over the socket: rising after the port opened it starts the
  // transfer by itself; when it was already up, the user starts.
  QElapsedTimer t;
  t.start();
  // Waits until either the transfer has run by itself on DSR rising, or start is enabled because
  // DSR was already up.
  while (!host.current && !dlg->btnStart->isEnabled() && t.elapsed() < DeviceSimulator::kGuardMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  if (!host.current) dlg->btnStartClick();
  ExpectReceivedStudy(Saved("ROHDATEN.KWS"));
  EXPECT_EQ(dlg->LStatus->text(), kErfolg);
  // The tool may have ended while the dialog pumped events.
  EXPECT_TRUE(tool.state() == QProcess::NotRunning || tool.waitForFinished(DeviceSimulator::kGuardMs));
  const QByteArray said = tool.readAll();
  EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("Transfer done.")) << said.toStdString();
  dlg.reset();
  serial::SetModemStandIn(pty, nullptr);
}

}  // namespace

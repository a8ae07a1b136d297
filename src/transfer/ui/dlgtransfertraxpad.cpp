/*
 * Receives lines from a handheld device over a serial port at 1200 baud and turns them into a
 * saved time study or into a printable protocol. The port buttons open the port and register data
 * triggers for the start sequence, the two end sequences and CR LF, plus modem-status, line-status
 * and timer triggers. ComPortTriggerData moves Phase on each match and ComPortTriggerAvail cuts
 * the buffered bytes into ReceivedLines. At the end sequence the port is closed and
 * ProcessReceived either converts and saves a study through the host or builds print lines.
 * Receiving, Fehler, Phase and Pending are shared by all handlers, and any error or timeout frees
 * the collected lines.
 */
#include "transfer/ui/dlgtransfertraxpad.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/exceptions.h"
#include "base/text/codepage.h"
#include "printing/printing.h"
#include "study/kwsfile.h"
#include "study/zeitstudie.h"
#include "transfer/breloxcomport.h"
#include "transfer/comportstatus.h"
#include "transfer/traxpadformat.h"
#include "transfer/traxpadkonvertierung.h"
#include "transfer/traxpadprinting.h"
#include "transfer/ui/dlgloeschen.h"

using platform::serial::msDSRMask;

namespace {

// Dialog heights without and with the running display; CBMitLaufendClick switches between them.
constexpr int kHoeheOhneListe = 290;
constexpr int kHoeheMitListe = 380;
// The running display's height in rows, also used by addLine to keep the newest rows in view.
constexpr int kSichtbareZeilen = 5;
// Line-status mask: overrun, parity and framing.
constexpr int kLineStatusMask = 7;

// Prefers the project exception's own message and falls back to what() read as UTF-8.
QString errorText(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

}  // namespace

// ------------------------------------------------------------------ creation

tDlgTransferTraxpad::tDlgTransferTraxpad(tTALUComPortStatus* portStatus, tTraxpadHost& host, QWidget* owner)
    : QDialog(owner), portStatus_(portStatus), host_(host) {
  // Checked before any control is built, so a failed construction leaves no half-built form.
  if (!portStatus)
    throw EDevException(QStringLiteral("Ungültige Schnittstellenstatusinstanz."),
                        QStringLiteral("tDlgTransferTraxpad.Create"));
  setObjectName(QStringLiteral("DlgTransferTraxpad"));
  buildForm();

  // 1: the port list.
  tComPortEnumerator& ports = portStatus_->Enumerator();
  // The enumerator is refreshed only when it is flagged as stale.
  if (ports.NeedsUpdate) UpdateComPorts(&ports);

  // 2: without the running display the list is hidden.
  if (!CBMitLaufend->isChecked()) {
    ListBox1->hide();
    // A hidden list gets the short height to match it.
    resize(width(), kHoeheOhneListe);
  }

  // 3.
  PrintButton->setText(GetLanguageText(2698));
  PrintButton->setEnabled(false);

  // 4: flow control at three quarters and one quarter of the input buffer, DTR off.
  const int size = Comport->InSize();
  // The thresholds are rounded from the input size; for example, a 4096-byte buffer gives 3072 and
  // 1024.
  Comport->SetSWFlowReceive(true, static_cast<int>(std::lround(size * 0.75)), static_cast<int>(std::lround(size * 0.25)));
  Comport->SetDTR(false);
  // Reception starts in the normal phase; the start trigger later sets PhaseStart.
  Phase = PhaseNormal;

  // 5: the port buttons; the checked one opens its port.
  InitRBtnsComPort(buttons(), &ports);
  SetRBtnsComPort(buttons(), portStatus_->PortNumber);
  // A positive number means a port button is checked, so its port is opened at once; otherwise the
  // abort button becomes a close button and the user is told.
  if (GetRBtnsComPort(buttons()) > 0) {
    rbtnComClick();
  } else {
    becomeCloseButton();
    ShowInfo(GetLanguageText(433) + QStringLiteral("\r") + GetLanguageText(434));
  }

  // 6.
  ShowReadyState();
  // The three copy options are usable only while the main window has a study.
  const bool hatStudie = host_.CurrentStudy() != nullptr;
  for (QCheckBox* b : {cbVorhandeneDaten, cbTexteInUrdaten, cbDeckblattinUrdaten}) {
    b->setChecked(hatStudie);
    b->setEnabled(hatStudie);
  }
  // The options button follows the "existing data" box, so without a study it stays disabled.
  btnOptionen->setEnabled(cbVorhandeneDaten->isChecked());

  // 7.
  setCaptions();
  setProperty("helpContext", kTraxpadHelpContext);
  // Study mode matches rbTranZS, which buildForm checks first.
  SetMode(ModeStudie);
}

tDlgTransferTraxpad::~tDlgTransferTraxpad() {
  // The chosen port is written back to the shared status only when one is checked, so a dialog
  // without a port keeps the stored number.
  if (const int nr = GetRBtnsComPort(buttons()); nr > 0) portStatus_->PortNumber = nr;
  closePort();
}

void tDlgTransferTraxpad::buildForm() {
  auto* main = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  main->addWidget(Label1);

  auto* row = new QHBoxLayout;
  grpboxPort = new QGroupBox(this);
  auto* portLayout = new QVBoxLayout(grpboxPort);
  for (QRadioButton** b : {&rbtnCom1, &rbtnCom2, &rbtnCom3, &rbtnCom4}) {
    *b = new QRadioButton(grpboxPort);
    portLayout->addWidget(*b);
    connect(*b, &QRadioButton::clicked, this, &tDlgTransferTraxpad::rbtnComClick);
  }
  row->addWidget(grpboxPort);

  GroupBox1 = new QGroupBox(this);
  auto* modeLayout = new QVBoxLayout(GroupBox1);
  rbTranZS = new QRadioButton(GroupBox1);
  rbTranZS->setChecked(true);
  rbTranProtoMit = new QRadioButton(GroupBox1);
  rbTranProtoPruef = new QRadioButton(GroupBox1);
  rbTranAW = new QRadioButton(GroupBox1);
  // The layout order differs from the index order used by SetOnlyMode (ZS, ProtoMit, ProtoPruef,
  // AW).
  for (QRadioButton* b : {rbTranZS, rbTranAW, rbTranProtoMit, rbTranProtoPruef}) modeLayout->addWidget(b);
  connect(rbTranZS, &QRadioButton::clicked, this, &tDlgTransferTraxpad::rbTranZSClick);
  connect(rbTranAW, &QRadioButton::clicked, this, &tDlgTransferTraxpad::rbTranAWClick);
  connect(rbTranProtoMit, &QRadioButton::clicked, this, &tDlgTransferTraxpad::rbTranProtoMitClick);
  connect(rbTranProtoPruef, &QRadioButton::clicked, this, &tDlgTransferTraxpad::rbTranProtoPruefClick);
  row->addWidget(GroupBox1, 1);
  main->addLayout(row);

  GroupBox2 = new QGroupBox(this);
  auto* textLayout = new QVBoxLayout(GroupBox2);
  for (QLabel** l : {&Label2, &Label3, &Label4}) {
    *l = new QLabel(GroupBox2);
    (*l)->setWordWrap(true);
    textLayout->addWidget(*l);
  }
  main->addWidget(GroupBox2);

  auto* options = new QHBoxLayout;
  cbVorhandeneDaten = new QCheckBox(this);
  btnOptionen = new QPushButton(this);
  btnOptionen->setAutoDefault(false);
  cbTexteInUrdaten = new QCheckBox(this);
  // This caption is fixed here; setCaptions does not translate it.
  cbDeckblattinUrdaten = new QCheckBox(QStringLiteral("&Deckblatt in Urdaten speichern"), this);
  options->addWidget(cbVorhandeneDaten);
  options->addWidget(btnOptionen);
  options->addWidget(cbTexteInUrdaten);
  options->addWidget(cbDeckblattinUrdaten);
  main->addLayout(options);
  connect(cbVorhandeneDaten, &QCheckBox::clicked, this, &tDlgTransferTraxpad::cbVorhandeneDatenClick);
  connect(btnOptionen, &QPushButton::clicked, this, &tDlgTransferTraxpad::btnOptionenClick);

  CBMitLaufend = new QCheckBox(this);
  main->addWidget(CBMitLaufend);
  connect(CBMitLaufend, &QCheckBox::clicked, this, &tDlgTransferTraxpad::CBMitLaufendClick);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setUniformItemSizes(true);
  ListBox1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The running display is as high as five lines.
  ListBox1->addItem(QStringLiteral("X"));
  // One dummy row is measured to fix the height at five rows plus the frame, and it is cleared
  // again.
  ListBox1->setFixedHeight(ListBox1->sizeHintForRow(0) * kSichtbareZeilen + 2 * ListBox1->frameWidth());
  ListBox1->clear();
  main->addWidget(ListBox1);

  auto* buttonRow = new QHBoxLayout;
  PrintButton = new QPushButton(this);
  PrintButton->setAutoDefault(false);
  PrintButton->setEnabled(false);
  bitbtnAbort = new QPushButton(this);
  bitbtnAbort->setAutoDefault(false);
  bitbtnHelp = new QPushButton(this);
  bitbtnHelp->setAutoDefault(false);
  buttonRow->addWidget(PrintButton);
  buttonRow->addStretch(1);
  buttonRow->addWidget(bitbtnAbort);
  buttonRow->addWidget(bitbtnHelp);
  main->addLayout(buttonRow);
  connect(PrintButton, &QPushButton::clicked, this, &tDlgTransferTraxpad::PrintButtonClick);
  connect(bitbtnAbort, &QPushButton::clicked, this, &tDlgTransferTraxpad::reject);

  Comport = new TBreloxComPort(this);
  // timeOut is multiplied by 18 wherever the timer trigger is armed.
  Comport->SetBaud(1200);
  Comport->timeOut = 10;
  connect(Comport, &platform::serial::SerialPort::TriggerAvail, this, &tDlgTransferTraxpad::ComPortTriggerAvail);
  connect(Comport, &platform::serial::SerialPort::TriggerData, this, &tDlgTransferTraxpad::ComPortTriggerData);
  connect(Comport, &platform::serial::SerialPort::TriggerLineError, this,
          &tDlgTransferTraxpad::ComPortTriggerLineError);
  connect(Comport, &platform::serial::SerialPort::TriggerModemStatus, this,
          &tDlgTransferTraxpad::ComPortTriggerModemStatus);
  connect(Comport, &platform::serial::SerialPort::TriggerTimer, this, &tDlgTransferTraxpad::ComPortTriggerTimer);
}

void tDlgTransferTraxpad::setCaptions() {
  setWindowTitle(GetLanguageText(2702));
  GroupBox1->setTitle(GetLanguageText(2703));
  rbTranZS->setText(GetLanguageText(2704));
  rbTranAW->setText(GetLanguageText(2705));
  rbTranProtoMit->setText(GetLanguageText(2706));
  rbTranProtoPruef->setText(GetLanguageText(2707));
  grpboxPort->setTitle(GetLanguageText(2708));
  GroupBox2->setTitle(GetLanguageText(2709));
  Label2->setText(GetLanguageText(2692));
  Label3->setText(GetLanguageText(2693));
  cbVorhandeneDaten->setText(GetLanguageText(2710));
  cbTexteInUrdaten->setText(GetLanguageText(2711));
  btnOptionen->setText(GetLanguageText(2712));
  CBMitLaufend->setText(GetLanguageText(2714));
  // Once the button has become a close button, its close caption is kept.
  if (!closeButton_) bitbtnAbort->setText(GetLanguageText(43));
  bitbtnHelp->setText(GetLanguageText(44));
}

void tDlgTransferTraxpad::becomeCloseButton() {
  closeButton_ = true;
  bitbtnAbort->setText(GetLanguageText(1955));
}

// ------------------------------------------------------------------ states and texts

void tDlgTransferTraxpad::SetStatus(const QString& text, int kind) {
  Label1->setText(text);
  QPalette p = Label1->palette();
  // Kind 1 shows the text in red; every other kind uses a teal colour.
  p.setColor(QPalette::WindowText, kind == 1 ? QColor(Qt::red) : QColor(0, 128, 128));
  Label1->setPalette(p);
}

void tDlgTransferTraxpad::ShowReadyState() {
  // Text 2715 appears only while the port is open and DSR is set; otherwise text 2713 appears.
  SetStatus(GetLanguageText(Comport->IsOpen() && Comport->DSR() ? 2715 : 2713), 0);
  PrintButton->setEnabled(false);
}

void tDlgTransferTraxpad::SetReceiving(bool on) {
  // Repeated calls with the same value do nothing. Switching on makes a fresh list, and switching
  // off frees it, so collected lines survive only until reception ends.
  if (on == Receiving) return;
  Receiving = on;
  if (on)
    ReceivedLines = std::make_unique<QList<QByteArray>>();
  else
    ReceivedLines.reset();
}

QString tDlgTransferTraxpad::FormatLine(const QByteArray& line, QStringList* printLines) {
  return FormatTraxpadLine(line, printLines);
}

void tDlgTransferTraxpad::BuildPrintLines() {
  // With no received lines, the previous PrintLines stay unchanged.
  if (!ReceivedLines || ReceivedLines->isEmpty()) return;
  PrintLines.clear();
  for (const QByteArray& line : *ReceivedLines) FormatLine(line, &PrintLines);
}

void tDlgTransferTraxpad::SetMode(int mode) {
  Mode = mode;
  const bool studie = mode == ModeStudie;
  // The copy and merge options only make sense when a study is received, so other modes hide them.
  for (QWidget* w : std::initializer_list<QWidget*>{cbVorhandeneDaten, cbTexteInUrdaten, cbDeckblattinUrdaten,
                                                    btnOptionen})
    w->setVisible(studie);
  static constexpr int kLabel2[] = {2692, 2694, 2696, 2697};
  // Mode indices outside 0 to 3 are clamped before the table lookup.
  Label2->setText(GetLanguageText(kLabel2[std::clamp(mode, 0, 3)]));
  Label3->setText(GetLanguageText(studie ? 2693 : 2695));
}

void tDlgTransferTraxpad::SetOnlyMode(int mode) {
  QRadioButton* const knoepfe[] = {rbTranZS, rbTranProtoMit, rbTranProtoPruef, rbTranAW};
  const int m = std::clamp(mode, 0, 3);
  knoepfe[m]->setChecked(true);
  // Only the forced mode's button stays enabled, which locks the user to it.
  for (int i = 0; i < 4; ++i) knoepfe[i]->setEnabled(i == m);
  modeClick(m);
  // The port is reopened so that the start trigger fits the new mode (a doubled or a single start
  // character).
  if (GetRBtnsComPort(buttons()) > 0) {
    rbtnComClick();
    ShowReadyState();
  }
}

void tDlgTransferTraxpad::modeClick(int mode) {
  SetMode(mode);
  static constexpr int kCaption[] = {2698, 2700, 2701, 2699};
  // The print button's caption follows the mode; it stays disabled until data is processed.
  PrintButton->setText(GetLanguageText(kCaption[std::clamp(mode, 0, 3)]));
  PrintButton->setEnabled(false);
}

// ------------------------------------------------------------------ the port

void tDlgTransferTraxpad::removeTriggers() {
  Comport->RemoveAllTriggers();
  // Zeroed handles stop the modem, line and timer handlers from re-arming. They also make
  // ComPortTriggerData ignore handle 0.
  ModemTrigger = LineTrigger = TimerTrigger = StartTrigger = EndTrigger1 = EndTrigger2 = LineEndTrigger = 0;
}

void tDlgTransferTraxpad::closePort() {
  if (Comport->IsOpen()) {
    removeTriggers();
    Comport->SetOpen(false);
  }
  // DTR is dropped even when the port was not open.
  Comport->SetDTR(false);
}

void tDlgTransferTraxpad::rbtnComClick() {
  // Closing first removes the old triggers, so every open registers exactly one set.
  closePort();
  const int nr = GetRBtnsComPort(buttons());
  if (nr <= 0) return;
  try {
    Comport->SetComNumber(nr);
    Comport->SetDeviceName(QString());
    Comport->SetOpen(true);
    Comport->FlushInBuffer();
    Comport->FlushOutBuffer();
    Comport->SetDTR(true);
    const bool doppelt = rbTranZS->isChecked() || rbTranAW->isChecked();
    // Modes ZS and AW wait for the doubled start sequence; the two protocol modes wait for a
    // single character.
    StartTrigger = Comport->AddDataTrigger(doppelt ? QByteArray("\x11\x11") : QByteArray("\x11"));
    EndTrigger1 = Comport->AddDataTrigger(QByteArray("\x13\x13"));
    EndTrigger2 = Comport->AddDataTrigger(QByteArray("\x1B@"));
    LineEndTrigger = Comport->AddDataTrigger(QByteArray("\r\n"));
    ModemTrigger = Comport->AddModemStatusTrigger();
    // Status triggers are armed for one report and re-armed in their handlers.
    Comport->SetStatusTrigger(ModemTrigger, msDSRMask, true);
    LineTrigger = Comport->AddLineStatusTrigger();
    Comport->SetStatusTrigger(LineTrigger, kLineStatusMask, true);
    // The timer is only added here; dropInputBuffer and the reading loop start it in study mode.
    TimerTrigger = Comport->AddTimerTrigger();
  } catch (const std::exception&) {
    // Any failure while opening or registering shows the port error and leaves the dialog open.
    ShowError(GetLanguageText(1604) + QStringLiteral("\r") + GetLanguageText(1605));
  }
}

void tDlgTransferTraxpad::ComPortTriggerModemStatus() {
  ShowReadyState();
  if (ModemTrigger) Comport->SetStatusTrigger(ModemTrigger, msDSRMask, true);
}

void tDlgTransferTraxpad::ComPortTriggerData(int handle) {
  // Handle 0 belongs to removed triggers and is never a match.
  if (handle == 0) return;
  if (handle == StartTrigger) {
    SetStatus(GetLanguageText(2716), 0);
    Phase = PhaseStart;
    SetReceiving(true);
    ByteCounter = 0;
    Fehler = 0;
    PrintButton->setEnabled(false);
    // The port reports bytes before the trigger that matched them, so no further report may
    // follow the start characters: what is in the buffer is dropped here and the device is
    // let go at once.
    dropInputBuffer();
  } else if (handle == LineEndTrigger) {
    if (!Receiving) return;
    // The count shows the bytes so far; for example, 40 waiting plus 300 already read gives 340.
    SetStatus(GetLanguageText(2717) + QString::number(Comport->InBuffUsed() + ByteCounter) + QStringLiteral(")"), 0);
    Phase = PhaseZeilenende;
    PrintButton->setEnabled(false);
  } else if (handle == EndTrigger1 || handle == EndTrigger2) {
    if (!Receiving) return;
    SetStatus(GetLanguageText(2718), 0);
    Phase = PhaseEnde;
    // Triggers go first so that no further events arrive. The rest of the buffer is read in
    // PhaseEnde, which strips the end sequences. Then ProcessReceived uses the lines before
    // SetReceiving(false) frees them.
    removeTriggers();
    ComPortTriggerAvail(Comport->InBuffUsed());
    Comport->SetDTR(false);
    Comport->SetOpen(false);
    ProcessReceived();
    SetReceiving(false);
    SetStatus(GetLanguageText(2719), 0);
    becomeCloseButton();
  }
}

void tDlgTransferTraxpad::dropInputBuffer() {
  char buffer[256];
  // Drains in pieces of at most 256 bytes until the port reports nothing waiting.
  for (int n = Comport->InBuffUsed(); n > 0; n = Comport->InBuffUsed()) {
    const int piece = std::min(n, 256);
    Comport->GetBlock(buffer, piece);
  }
  // In study mode the timer measures silence: ComPortTriggerAvail re-arms it on each chunk, and if
  // it expires while receiving, reception fails with a timeout.
  if (Mode == ModeStudie && TimerTrigger) Comport->SetTimerTrigger(TimerTrigger, Comport->timeOut * 18, true);
  Comport->PutChar(kTraxpadDC1);
  Phase = PhaseNormal;
}

void tDlgTransferTraxpad::addLine(const QByteArray& line) {
  if (!ReceivedLines) return;
  ReceivedLines->append(line);
  // The list scrolls so the last five rows show; with 8 rows, row 3 is put at the top.
  if (ListBox1->isVisible()) {
    ListBox1->addItem(FormatLine(line, nullptr));
    if (ListBox1->count() > kSichtbareZeilen)
      ListBox1->scrollToItem(ListBox1->item(ListBox1->count() - kSichtbareZeilen), QAbstractItemView::PositionAtTop);
  }
}

void tDlgTransferTraxpad::ComPortTriggerAvail(int count) {
  // A negative count is treated as zero.
  int remaining = std::max(count, 0);
  // A chunk never lets the pending text grow beyond a line's 255 characters.
  auto readChunk = [&]() {
    // A chunk is limited by the room left below the line limit and by the bytes still to read; for
    // example, 250 pending bytes and 100 remaining give a chunk of 5.
    const int chunk = std::min(std::max(kTraxpadMaxLine - static_cast<int>(Pending.size()), 0), remaining);
    QByteArray bytes(chunk, '\0');
    // A failed read still counts its bytes, so the loop ends and the bytes are lost.
    if (chunk > 0 && !Comport->GetBlock(bytes.data(), chunk)) bytes.clear();
    ByteCounter += chunk;
    remaining -= chunk;
    return bytes;
  };

  // After an error or outside reception, one chunk is read and thrown away.
  if (Fehler != 0 || !Receiving) {
    readChunk();
  } else if (Phase == PhaseStart) {
    // Bytes that follow the start sequence are dropped, and the device is released again.
    dropInputBuffer();
  } else {
    while (remaining > 0) {
      const QByteArray chunk = readChunk();
      if (Mode == ModeStudie && Phase != PhaseEnde && TimerTrigger)
        Comport->SetTimerTrigger(TimerTrigger, Comport->timeOut * 18, true);
      Pending.append(chunk);
      // Each CR LF ends one line, which is cut to 255 characters; the CR LF itself is removed.
      for (int at = Pending.indexOf("\r\n"); at >= 0; at = Pending.indexOf("\r\n")) {
        addLine(Pending.left(std::min(at, kTraxpadMaxLine)));
        Pending.remove(0, at + 2);
      }
      // 255 characters without CR LF: they are a line of their own, or no chunk could be read.
      if (Pending.size() >= kTraxpadMaxLine) {
        // Removing 255 characters keeps Pending below the limit, so the next chunk always has
        // room.
        addLine(Pending.left(kTraxpadMaxLine));
        Pending.remove(0, kTraxpadMaxLine);
      }
      // An error handler that ran meanwhile has freed ReceivedLines, so reading stops.
      if (!Receiving) break;  // an error stopped the reception meanwhile
    }
    if (Phase == PhaseEnde) {
      // Only the first occurrence of each end sequence is removed from the remainder.
      if (const int at = Pending.indexOf("\x13\x13"); at >= 0) Pending.remove(at, 2);
      if (const int at = Pending.indexOf("\x1B@"); at >= 0) Pending.remove(at, 2);
    }
  }
  // Every call ends in the normal phase, including those that began in PhaseStart or PhaseEnde.
  Phase = PhaseNormal;
}

void tDlgTransferTraxpad::ComPortTriggerTimer(int handle) {
  // Timeouts count only while receiving.
  if (handle != TimerTrigger || !Receiving) return;
  SetStatus(GetLanguageText(2721), 1);
  // A non-zero Fehler makes ComPortTriggerAvail discard all further bytes.
  Fehler = 2;
  SetReceiving(false);
}

void tDlgTransferTraxpad::ComPortTriggerLineError(int kind) {
  if (!Receiving) return;
  switch (kind) {
    case platform::serial::leBuffer: Fehler = transfererror::Overflow; break;
    case platform::serial::leOverrun: Fehler = transfererror::Overrun; break;
    case platform::serial::leParity: Fehler = transfererror::Parity; break;
    case platform::serial::leFraming: Fehler = transfererror::Framing; break;
    default: Fehler = transfererror::BadTransfer; break;
  }
  // The line-status trigger is re-armed before reception stops.
  if (LineTrigger) Comport->SetStatusTrigger(LineTrigger, kLineStatusMask, true);
  SetStatus(GetLanguageText(2720), 1);
  // Stopping reception frees the lines received so far.
  SetReceiving(false);
}

// ------------------------------------------------------------------ after the end

void tDlgTransferTraxpad::ProcessReceived() {
  // The save dialog repeats until Speichern succeeds or the user drops the study; a wrong name, an
  // existing file or a failed write each ask again.
  if (Mode == ModeStudie) {
    if (!ReceivedLines) return;
    Studie = KonvertiereTraxpad(*ReceivedLines);
    if (!Studie) return;
    while (!Speichern()) {
    }
    return;
  }
  // In the protocol modes, the lines are formatted for printing and the print button becomes
  // usable.
  BuildPrintLines();
  PrintButton->setEnabled(true);
}

bool tDlgTransferTraxpad::Speichern() {
  // Without a study there is nothing to save, which counts as success and ends the caller's loop.
  if (!Studie) return true;
  // 1: the save dialog.
  tZentralogSaveRequest request;
  request.InitialDir = host_.RawDataDirectory();
  request.DefaultExt = QStringLiteral("sav");
  request.Filter = GetLanguageText(1586) + GetLanguageText(1444);
  for (const QString& extension : host_.RawDataExtensions()) {
    const QString ext = UpperCaseGerman(extension).left(3);
    // Extensions whose first three upper-case letters are NVO, KWS or SAV get no filter entry; for
    // example, "dat" adds "|*.dat".
    if (ext == QLatin1String("NVO") || ext == QLatin1String("KWS") || ext == QLatin1String("SAV")) continue;
    request.Filter += GetLanguageText(1443) + extension + QStringLiteral("|*.") + extension;
  }
  request.Title = GetLanguageText(1587);
  const QString chosen = host_.ExecuteSaveDialog(request);

  // 2: cancelled: the study is dropped only on the user's word.
  if (chosen.isEmpty()) {
    const bool drop = AskYesNo(GetLanguageText(1593) + QStringLiteral("\r") + GetLanguageText(1594));
    if (drop) Studie.reset();
    return drop;
  }
  // 3: a protocol name ends in V (.sav); never over an existing file.
  if (!UpperCaseGerman(chosen).endsWith(QLatin1Char('V'))) {
    ShowError(GetLanguageText(2679) + QStringLiteral("\r") + GetLanguageText(2680));
    return false;
  }
  // Refused because the host's save dialog does not ask before overwriting.
  if (QFileInfo::exists(chosen)) {
    ShowError(GetLanguageText(1590) + QStringLiteral("\r") + GetLanguageText(1591));
    return false;
  }

  // 4, 5: the study file, written whole through a temporary file in the folder or not at all.
  tZeitstudie* alt = host_.CurrentStudy();
  // Starting at -4 lets an exception count as a failed save, and any non-zero status fails.
  int16_t status = -4;
  try {
    // Sequence texts and the cover sheet come from the current study only when their boxes are
    // checked and such a study exists.
    if (cbTexteInUrdaten->isChecked() && alt) Studie->UebernehmeAblauftexte(*alt);
    if (cbDeckblattinUrdaten->isChecked() && alt) Studie->UebernehmeDeckblatt(*alt);
    Studie->SetDateiname(chosen);
    status = Studie->Speichern(chosen);
  } catch (const std::exception&) {
    status = -4;
  }
  if (status != 0) {
    ShowError(GetLanguageText(2681));
    return false;
  }

  // 6: merged into the current study, or the new current study.
  Studie->SetModified(true);
  alt = host_.CurrentStudy();
  // With "existing data" checked, the measurements are merged into the current study. That study
  // takes the new file name only if it had no sequence sections before. Otherwise the new study is
  // handed to the host, which leaves Studie empty.
  if (alt && cbVorhandeneDaten->isChecked()) {
    const bool hatteAbschnitte = alt->HasAblaufabschnitte();
    alt->UebernehmeMessdaten(*Studie);
    if (!hatteAbschnitte) host_.SetCurrentFileName(chosen);
  } else {
    host_.SetZeitstudie(chosen, std::move(Studie));
  }
  if (tZeitstudie* z = host_.CurrentStudy())
    z->GetKWSFile().SetDateiname(chosen, QFileInfo(chosen).absolutePath() + QLatin1Char('/'));
  PrintButton->setEnabled(true);
  return true;
}

// ------------------------------------------------------------------ form events

void tDlgTransferTraxpad::CBMitLaufendClick() {
  // Toggling always empties the running display.
  ListBox1->clear();
  if (CBMitLaufend->isChecked()) {
    ListBox1->show();
    resize(width(), kHoeheMitListe);
  } else {
    ListBox1->hide();
    resize(width(), kHoeheOhneListe);
  }
}

void tDlgTransferTraxpad::PrintButtonClick() {
  // The protocol modes preview their formatted lines; study mode prints the raw-data protocol with
  // sequence texts.
  if (Mode != ModeStudie) {
    try {
      MakePrinting<tTraxPadPrinting>(&PrintLines)->Preview();
    } catch (const std::exception& e) {
      ShowError(GetLanguageText(2723) + QStringLiteral("\r") + errorText(e));
    }
    return;
  }
  try {
    // When merged, Studie is still held; otherwise it went to the host and the current study is
    // printed.
    tZeitstudie* z = cbVorhandeneDaten->isChecked() ? Studie.get() : host_.CurrentStudy();
    // Without a registered handler, nothing is printed.
    if (z && RawDataProtocolHandler()) RawDataProtocolHandler()(*z, true);
  } catch (const std::exception& e) {
    ShowError(GetLanguageText(1592) + QStringLiteral("\r") + errorText(e));
  }
}

void tDlgTransferTraxpad::cbVorhandeneDatenClick() {
  const bool on = cbVorhandeneDaten->isChecked();
  btnOptionen->setEnabled(on);
  cbTexteInUrdaten->setEnabled(on);
  cbDeckblattinUrdaten->setEnabled(on);
  // Unchecking also unchecks both copy options, so Speichern takes nothing from the old study.
  if (!on) {
    cbTexteInUrdaten->setChecked(false);
    cbDeckblattinUrdaten->setChecked(false);
  }
}

void tDlgTransferTraxpad::btnOptionenClick() {
  try {
    tZeitstudie* z = host_.CurrentStudy();
    if (!z) return;
    tDlgLoeschen dlg(*z, this);
    // The delete dialog opens on the current study with all four parts unchecked.
    dlg.Deckblattcheck->setChecked(false);
    dlg.BemSeiteCheck->setChecked(false);
    dlg.TexteCheck->setChecked(false);
    dlg.BemCheck->setChecked(false);
    dlg.exec();
  } catch (const std::exception&) {
    // The delete dialog is an option: its failures leave the transfer as it is.
  }
}

bool tDlgTransferTraxpad::FormCloseQuery() {
  if (!Receiving) return true;
  // The device is held while the question is open and released afterwards, whatever the answer.
  Comport->PutChar(kTraxpadDC3);
  const bool ja = AskYesNo(GetLanguageText(2722) + QStringLiteral("\r") + GetLanguageText(1594));
  Comport->PutChar(kTraxpadDC1);
  // "No" keeps reception running.
  if (!ja) return false;
  Comport->FlushInBuffer();
  closePort();
  SetReceiving(false);
  return true;
}

void tDlgTransferTraxpad::closeEvent(QCloseEvent* event) {
  // The window's close button goes through the same query as Escape and the abort button.
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

void tDlgTransferTraxpad::reject() {
  // The abort button is also connected here, so while receiving it asks before closing.
  if (FormCloseQuery()) QDialog::reject();
}

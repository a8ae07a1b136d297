/*
 * Receives study data from a ZENTRALOG device over a serial port and makes it the current study.
 * The constructor builds the form, wires the enumerator's change reports and the port's
 * modem-status signal, reads the settings and opens the remembered port. A transfer starts from
 * the Start button or by itself when the device raises DSR while Start is enabled. StartTransfer
 * connects, then either receives under the old protocol or negotiates a version first.
 * ReceiveStudyData hands the bytes to SaveReceivedFile until a file is saved and loaded or the
 * user drops them. Busy, Running, UserAbort and IgnoreNextModemEvent keep transfers from
 * overlapping and the dialog from closing mid-transfer.
 */
#include "transfer/ui/dlgtransferfromzentralog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>

#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/stream/cachedstream.h"
#include "base/stream/exceptions.h"
#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "platform/hooks.h"
#include "platform/inifile.h"
#include "platform/serial/ticks.h"
#include "platform/systemerror.h"
#include "study/ablauftext.h"
#include "study/deckblatt.h"
#include "study/kwsfile.h"
#include "study/zeitstudie.h"
#include "transfer/breloxcomport.h"
#include "transfer/comportstatus.h"
#include "transfer/systemfile.h"
#include "transfer/transferhelpers.h"
#include "transfer/ui/comportcontrols.h"

using platform::serial::DelayTicks;
using platform::serial::msDSRMask;
using platform::serial::TickTimer;
namespace te = transfererror;

namespace {

const QString kDrucken = QStringLiteral("Zeitaufnahmedaten_drucken");
const QString kSonstige = QStringLiteral("Sonstige_Einstellungen");
const QString kBereit = QStringLiteral("Erfassgerät bereit ...");
const QString kNichtBereit = QStringLiteral("Erfassgerät nicht bereit ...");
const QString kAbbruch = QStringLiteral("Abbruch durch Benutzer !");
// Besides being a caption, this text marks the abort button's idle mode; bitbtnAbortClick compares
// against it.
const QString kSchliessen = QStringLiteral("Sch&ließen");

// The protocol version this side speaks and the request that carries it.
constexpr uint16_t kVersionRequest = 256;
constexpr uint16_t kProtocolVersion = 513;
// StartTransfer also accepts this older version as a study-data answer.
constexpr uint16_t kProtocolVersionOld = 512;
// The answer of a device system file, reported as success.
constexpr int kSystemFileResult = 512;

// Uses Message() for the program's own Exception type and what() for any other exception.
QString errorText(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

// A function-local static is built on first use and shared by the whole program;
// SetRawDataProtocolHandler replaces its content.
tRawDataProtocolHandler& printerSlot() {
  static tRawDataProtocolHandler printer;
  return printer;
}

// Reads little-endian: bytes 01 00 00 00 give 1 and 00 01 00 00 give 256. The caller passes
// exactly four bytes.
int32_t readI32(const QByteArray& b) {
  return static_cast<int32_t>(uint32_t(uint8_t(b[0])) | (uint32_t(uint8_t(b[1])) << 8) |
                              (uint32_t(uint8_t(b[2])) << 16) | (uint32_t(uint8_t(b[3])) << 24));
}

}  // namespace

void SetRawDataProtocolHandler(tRawDataProtocolHandler printer) {
  platform::noteHook("SetRawDataProtocolHandler", static_cast<bool>(printer));
  printerSlot() = std::move(printer);
}

const tRawDataProtocolHandler& RawDataProtocolHandler() { return printerSlot(); }

QString CleanDeviceFileName(const QString& name) {
  QString n = StripDeviceFileName(name.trimmed());
  QString clean;
  for (const QChar c : n) {
    if (c.unicode() < 32 || QStringLiteral("<>:\"/\\|?*").contains(c)) continue;
    clean += c;
  }
  clean = clean.trimmed();
  if (clean == QLatin1String(".") || clean == QLatin1String("..")) clean.clear();
  return clean;
}

// ------------------------------------------------------------------ creation

tDlgTransferFromZentralog::tDlgTransferFromZentralog(tTALUComPortStatus* portStatus, tZentralogHost& host,
                                                     QWidget* owner)
    : QDialog(owner), portStatus_(portStatus), host_(host) {
  // The check comes first because portStatus_ is used throughout construction.
  if (!portStatus)
    throw EDevException(QStringLiteral("Ungültige Schnittstellenstatusinstanz."),
                        QStringLiteral("tDlgTransferFromZentralog.Create"));
  setObjectName(QStringLiteral("DlgTransferFromZentralog"));
  buildForm();

  // 1: the port list follows the enumerator's change reports when the status says so.
  tComPortEnumerator& ports = portStatus_->Enumerator();
  // The lambda captures this; the destructor clears OnChange so the enumerator stops calling into
  // the dialog.
  ports.OnChange = [this](tComPortEnumerator*) {
    if (portStatus_->Aktualisierung) RefreshPortList();
  };
  if (ports.NeedsUpdate) UpdateComPorts(&ports);

  // 2: take-over boxes by the current study; the printout by right and printer.
  const bool hatStudie = host_.CurrentStudy() != nullptr;
  cbAblauftexte->setEnabled(hatStudie);
  cbAblauftexte->setChecked(hatStudie);
  cbDeckblatt->setEnabled(hatStudie);
  cbDeckblatt->setChecked(hatStudie);
  // The raw-data printout is offered only with the printing right and a registered handler.
  cbUrProt->setEnabled(host_.HasPrintingRight(kUrprotokollRight) && static_cast<bool>(RawDataProtocolHandler()));

  // 3: the settings.
  readSettings();

  // 4: the port.
  setProperty("helpContext", kZentralogHelpContext);
  // PortUsable starts from whether any port exists; ComboBox1Change corrects it once it tries to
  // open one.
  PortUsable = ports.Count() > 0;
  ComPort->AbortRequested = false;
  connect(ComPort, &platform::serial::SerialPort::TriggerModemStatus, this,
          &tDlgTransferFromZentralog::ComPortTriggerModemStatus);
  // Uses 57600 baud for the new protocol and 19200 for the old; TransferBoxClick switches the same
  // way.
  ComPort->SetBaud(oldProtocol() ? 19200 : 57600);

  // 5: the port list and the chosen port.
  FillCBoxComPort(ComboBox1, &ports);
  if (ComboBox1->count() > 0) {
    SetCBoxComPort(ComboBox1, portStatus_->PortNumber);
    ComboBox1Change();
    // This overrides the start state ComboBox1Change set, now also requiring the port to be open.
    btnStart->setEnabled(ComPort->IsOpen() && ComPort->Connected());
  } else {
    btnStart->setEnabled(false);
    ShowInfo(GetLanguageText(433) + QStringLiteral("\r") + GetLanguageText(434));
  }

  // 6.
  ComboBox1->setEnabled(ComboBox1->count() > 0);
  // Checked means the new protocol; TransferBoxClick writes the choice back to the shared status.
  TransferBox->setChecked(!oldProtocol());
  SetCaptions();
  // Runs after readSettings, which may already have checked the raw-data printout box.
  cboxAblauftexte->setEnabled(cbUrProt->isChecked());
}

tDlgTransferFromZentralog::~tDlgTransferFromZentralog() {
  // Writes the settings, detaches the enumerator callback, remembers the selected port and closes
  // the port.
  ComPort->AbortRequested = false;
  try {
    writeSettings();
  } catch (const std::exception&) {
    // A settings file that cannot be written must not stop the dialog from closing.
  }
  portStatus_->Enumerator().OnChange = nullptr;
  // 0 (nothing valid selected) keeps the earlier PortNumber.
  if (const int nr = GetCBoxComPort(ComboBox1); nr > 0) portStatus_->PortNumber = nr;
  closePort();
}

// Creates every widget the other methods use. The captions come later from SetCaptions. The serial
// port is made here, owned by the dialog, so the constructor can configure it.
void tDlgTransferFromZentralog::buildForm() {
  auto* main = new QVBoxLayout(this);

  LStatus = new QLabel(this);
  LStatus->setObjectName(QStringLiteral("LStatus"));
  main->addWidget(LStatus);
  auto* gaugeRow = new QHBoxLayout;
  Label2 = new QLabel(QStringLiteral("Gesamtfortschritt:"), this);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  gaugeRow->addWidget(Label2);
  gaugeRow->addWidget(Gauge1, 1);
  main->addLayout(gaugeRow);

  grpboxText = new QGroupBox(this);
  auto* textLayout = new QVBoxLayout(grpboxText);
  // Loops over pointers to the members so one loop creates and places all four labels.
  for (QLabel** l : {&lblStringInit2, &lblStringInit3, &lblStringInit4, &lblStringInit5}) {
    *l = new QLabel(grpboxText);
    (*l)->setWordWrap(true);
    textLayout->addWidget(*l);
  }
  main->addWidget(grpboxText);

  grpboxPort = new QGroupBox(this);
  auto* portLayout = new QHBoxLayout(grpboxPort);
  ComboBox1 = new QComboBox(grpboxPort);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  BtnUpdateComPorts = new QToolButton(grpboxPort);
  BtnUpdateComPorts->setText(QStringLiteral("..."));
  BtnUpdateComPorts->setToolTip(QStringLiteral("Schnittstellenliste aktualisieren"));
  portLayout->addWidget(ComboBox1, 1);
  portLayout->addWidget(BtnUpdateComPorts);
  main->addWidget(grpboxPort);

  TransferBox = new QCheckBox(this);
  main->addWidget(TransferBox);

  auto* boxes = new QHBoxLayout;
  GBoxData = new QGroupBox(this);
  auto* dataLayout = new QVBoxLayout(GBoxData);
  CBoxTexteKWS = new QCheckBox(GBoxData);
  cBoxDeckblattKWS = new QCheckBox(GBoxData);
  dataLayout->addWidget(CBoxTexteKWS);
  dataLayout->addWidget(cBoxDeckblattKWS);
  gboxStudie = new QGroupBox(this);
  auto* studieLayout = new QVBoxLayout(gboxStudie);
  cbAblauftexte = new QCheckBox(gboxStudie);
  cbDeckblatt = new QCheckBox(gboxStudie);
  studieLayout->addWidget(cbAblauftexte);
  studieLayout->addWidget(cbDeckblatt);
  GBoxProtocoll = new QGroupBox(this);
  auto* protLayout = new QVBoxLayout(GBoxProtocoll);
  cbUrProt = new QCheckBox(GBoxProtocoll);
  cboxAblauftexte = new QCheckBox(GBoxProtocoll);
  protLayout->addWidget(cbUrProt);
  protLayout->addWidget(cboxAblauftexte);
  boxes->addWidget(GBoxData);
  boxes->addWidget(gboxStudie);
  boxes->addWidget(GBoxProtocoll);
  main->addLayout(boxes);

  auto* buttons = new QHBoxLayout;
  btnStart = new QPushButton(this);
  btnStart->setEnabled(false);
  btnStart->setAutoDefault(false);
  bitbtnAbort = new QPushButton(this);
  bitbtnAbort->setAutoDefault(false);
  bitbtnHelp = new QPushButton(this);
  bitbtnHelp->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnStart);
  buttons->addWidget(bitbtnAbort);
  buttons->addWidget(bitbtnHelp);
  main->addLayout(buttons);

  ComPort = new TBreloxComPort(this);
  // StartTransfer waits this many seconds for the device to connect.
  ComPort->timeOut = 10;

  connect(btnStart, &QPushButton::clicked, this, &tDlgTransferFromZentralog::btnStartClick);
  connect(bitbtnAbort, &QPushButton::clicked, this, &tDlgTransferFromZentralog::bitbtnAbortClick);
  // activated fires only on a user's choice, not on setCurrentIndex, so the constructor and
  // RefreshPortList call ComboBox1Change themselves.
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &tDlgTransferFromZentralog::ComboBox1Change);
  connect(BtnUpdateComPorts, &QToolButton::clicked, this, &tDlgTransferFromZentralog::BtnUpdateComPortsClick);
  connect(TransferBox, &QCheckBox::clicked, this, &tDlgTransferFromZentralog::TransferBoxClick);
  connect(CBoxTexteKWS, &QCheckBox::clicked, this, &tDlgTransferFromZentralog::CBoxTexteKWSClick);
  connect(cBoxDeckblattKWS, &QCheckBox::clicked, this, &tDlgTransferFromZentralog::cBoxDeckblattKWSClick);
  connect(cbUrProt, &QCheckBox::clicked, this, &tDlgTransferFromZentralog::cbUrProtClick);
}

// Without a settings file, the constructor's defaults stay. Study take-over boxes are read only
// while enabled, so with no study they stay unchecked. The KWS boxes are read last, and their
// click handlers run so a checked KWS box checks and locks its study counterpart.
void tDlgTransferFromZentralog::readSettings() {
  std::unique_ptr<platform::TCustomIniFile> ini = host_.OpenSettings();
  if (!ini) return;
  // The key is a language text, so it changes with the current language.
  cboxAblauftexte->setChecked(ini->ReadBool(kDrucken, GetLanguageText(1597), true));
  cbUrProt->setChecked(cbUrProt->isEnabled() && ini->ReadBool(kDrucken, QStringLiteral("UrdatenAusdruck"), false));
  if (cbDeckblatt->isEnabled())
    cbDeckblatt->setChecked(ini->ReadBool(kSonstige, QStringLiteral("DeckblattUebernahme"), false));
  if (cbAblauftexte->isEnabled())
    cbAblauftexte->setChecked(ini->ReadBool(kSonstige, QStringLiteral("AblauftextUebernahme"), false));
  CBoxTexteKWS->setChecked(ini->ReadBool(kSonstige, QStringLiteral("AblauftextUebernahmeKWS"), false));
  cBoxDeckblattKWS->setChecked(ini->ReadBool(kSonstige, QStringLiteral("DeckblattUebernahmeKWS"), false));
  if (CBoxTexteKWS->isChecked()) CBoxTexteKWSClick();
  if (cBoxDeckblattKWS->isChecked()) cBoxDeckblattKWSClick();
}

void tDlgTransferFromZentralog::writeSettings() {
  std::unique_ptr<platform::TCustomIniFile> ini = host_.OpenSettings();
  if (!ini) return;
  ini->WriteBool(kDrucken, GetLanguageText(1597), cboxAblauftexte->isChecked());
  ini->WriteBool(kDrucken, QStringLiteral("UrdatenAusDruck"), cbUrProt->isChecked());
  ini->WriteBool(kSonstige, QStringLiteral("DeckblattUebernahme"), cbDeckblatt->isChecked());
  ini->WriteBool(kSonstige, QStringLiteral("AblauftextUebernahme"), cbAblauftexte->isChecked());
  ini->WriteBool(kSonstige, QStringLiteral("AblauftextUebernahmeKWS"), CBoxTexteKWS->isChecked());
  ini->WriteBool(kSonstige, QStringLiteral("DeckblattUebernahmeKWS"), cBoxDeckblattKWS->isChecked());
  // The values reach the file only through UpdateFile.
  ini->UpdateFile();
}

// The protocol flag lives in the shared port status, so it outlives the dialog.
bool tDlgTransferFromZentralog::oldProtocol() const { return portStatus_->AltesDatenuebertragungsprotokoll; }

QString tDlgTransferFromZentralog::readyText() {
  return ComPort->IsOpen() && ComPort->Connected() ? kBereit : kNichtBereit;
}

// ------------------------------------------------------------------ captions and buttons

void tDlgTransferFromZentralog::SetCaptions() {
  setWindowTitle(GetLanguageText(1595) +
                 (oldProtocol() ? QStringLiteral(" (Altes Protokoll)") : QStringLiteral(" (Neues Protokoll)")));
  bitbtnAbort->setText(kSchliessen);
  bitbtnHelp->setText(GetLanguageText(44));
  btnStart->setText(GetLanguageText(1596));
  GBoxData->setTitle(QStringLiteral("Übernahme in Urdaten"));
  gboxStudie->setTitle(QStringLiteral("Übernahme in Zeitstudie"));
  GBoxProtocoll->setTitle(QStringLiteral("Protokoll"));
  CBoxTexteKWS->setText(QStringLiteral("Ablauftexte"));
  cbAblauftexte->setText(QStringLiteral("Ablauftexte"));
  cBoxDeckblattKWS->setText(QStringLiteral("Deckblatt"));
  cbDeckblatt->setText(QStringLiteral("Deckblatt (inkl. Formular)"));
  cbUrProt->setText(QStringLiteral("Urdatenausdruck"));
  cboxAblauftexte->setText(QStringLiteral("Ablauftexte im Ausdruck"));
  grpboxPort->setTitle(GetLanguageText(1598));
  grpboxText->setTitle(GetLanguageText(1599));
  lblStringInit2->setText(GetLanguageText(1600));
  lblStringInit3->setText(GetLanguageText(1601));
  lblStringInit4->setText(GetLanguageText(1602));
  lblStringInit5->setText(GetLanguageText(1603));
  TransferBox->setText(QStringLiteral("Transfer nach neuem Protokoll"));
  LStatus->setText(readyText());
}

// Start needs no receive in progress (Busy), an open port and a connection. The ready text
// replaces the status line only while ShowReadyState is set, so a failure message stays visible.
void tDlgTransferFromZentralog::UpdateStartButton() {
  btnStart->setEnabled(!Busy && ComPort->IsOpen() && ComPort->Connected());
  if (ShowReadyState) LStatus->setText(readyText());
  // repaint draws at once, without waiting for the event loop.
  LStatus->repaint();
}

// The abort button's text switches its mode, which bitbtnAbortClick reads back.
void tDlgTransferFromZentralog::SetButtons(bool transferring) {
  UpdateStartButton();
  bitbtnAbort->setText(transferring ? QStringLiteral("&Abbruch") : kSchliessen);
  bitbtnHelp->setEnabled(!transferring);
}

// ------------------------------------------------------------------ the port

void tDlgTransferFromZentralog::closePort() {
  if (!ComPort->IsOpen()) return;
  // The DSR trigger is removed before closing, and modemTrigger_ is reset so the next open adds a
  // fresh one.
  if (modemTrigger_ != 0) ComPort->RemoveTrigger(modemTrigger_);
  modemTrigger_ = 0;
  ComPort->SetOpen(false);
}

void tDlgTransferFromZentralog::ComboBox1Change() {
  // Closes any open port, then opens the selected one. The info window is closed on both paths:
  // the inner catch closes it and rethrows to the outer one. On success the buffers are flushed
  // and a DSR trigger is installed, which drives ComPortTriggerModemStatus. Any failure marks the
  // port unusable and disables Start.
  closePort();
  const int nr = GetCBoxComPort(ComboBox1);
  // With no valid selection the port stays closed, and PortUsable and Start keep their state.
  if (nr <= 0) return;
  try {
    ShowInfoWindow(QStringLiteral("Schnittstelle wird geöffnet ..."));
    try {
      ComPort->SetComNumber(nr);
      ComPort->SetDeviceName(QString());
      ComPort->SetOpen(true);
    } catch (...) {
      CloseInfoWindow();
      throw;
    }
    CloseInfoWindow();
    ComPort->FlushInBuffer();
    ComPort->FlushOutBuffer();
    modemTrigger_ = ComPort->AddModemStatusTrigger();
    ComPort->SetStatusTrigger(modemTrigger_, msDSRMask, true);
    LStatus->setText(readyText());
    btnStart->setEnabled(ComPort->Connected());
    PortUsable = true;
  } catch (const std::exception&) {
    ShowError(GetLanguageText(1604) + QStringLiteral("\r") + GetLanguageText(1605));
    PortUsable = false;
    btnStart->setEnabled(false);
  }
}

// The stored PortNumber wins if the rebuilt list still holds it; otherwise the selection from
// before the rebuild is used. If PortNumber is 3 and gone, and 5 was selected and is still listed,
// 5 is chosen. A number that is gone falls back to the first entry inside SetCBoxComPort.
void tDlgTransferFromZentralog::RefreshPortList() {
  closePort();
  int remembered = GetCBoxComPort(ComboBox1);
  if (remembered <= 0) remembered = portStatus_->PortNumber;
  tComPortEnumerator& ports = portStatus_->Enumerator();
  UpdateComPorts(&ports);
  ComboBox1->clear();
  FillCBoxComPort(ComboBox1, &ports);
  SetCBoxComPort(ComboBox1, ports.IndexOfPort(portStatus_->PortNumber) >= 0 ? portStatus_->PortNumber : remembered);
  ComboBox1->setEnabled(ComboBox1->count() > 0);
  ComboBox1Change();
}

// Ignored while the port is unusable or closed, or while a transfer runs. After a user abort, the
// first event only clears IgnoreNextModemEvent, so the abort text stays. The DSR trigger is set
// again on every accepted event.
void tDlgTransferFromZentralog::ComPortTriggerModemStatus() {
  if (!PortUsable || Running || !ComPort->IsOpen()) return;
  if (IgnoreNextModemEvent) {
    IgnoreNextModemEvent = false;
  } else {
    ShowReadyState = true;
    UpdateStartButton();
  }
  if (modemTrigger_ != 0) ComPort->SetStatusTrigger(modemTrigger_, msDSRMask, true);
  if (ComPort->Connected() && btnStart->isEnabled()) {
    // After one tick Connected is checked again, so a DSR that drops at once starts nothing.
    DelayTicks(1);
    if (ComPort->Connected() && !Running) {
      // The transfer starts by itself when the device raises its ready line.
      Running = true;
      StartTransfer();
      Running = false;
    }
  }
}

// ------------------------------------------------------------------ form events

void tDlgTransferFromZentralog::FormShow() { platform::adjustForm(this); }

void tDlgTransferFromZentralog::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Refuses to close while a receive runs on a connected port, and once right after a user abort,
// clearing the abort flags so the next attempt succeeds. On closing, the modem signal is
// disconnected before the port is closed.
bool tDlgTransferFromZentralog::FormCloseQuery() {
  const bool refuse = (ComPort->IsOpen() && ComPort->Connected() && Busy) || UserAbort;
  if (UserAbort) {
    UserAbort = false;
    ComPort->AbortRequested = false;
  }
  if (refuse) return false;
  if (ComPort->IsOpen()) {
    disconnect(ComPort, &platform::serial::SerialPort::TriggerModemStatus, this,
               &tDlgTransferFromZentralog::ComPortTriggerModemStatus);
    closePort();
  }
  return true;
}

void tDlgTransferFromZentralog::closeEvent(QCloseEvent* event) {
  // The window's close button and reject (Esc) both go through FormCloseQuery.
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

void tDlgTransferFromZentralog::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void tDlgTransferFromZentralog::btnStartClick() {
  // Running also makes the modem-status handler return at once, so no second transfer can start
  // from either side.
  if (!PortUsable || Running) return;
  Running = true;
  StartTransfer();
  DelayTicks(18);
  Running = false;
}

void tDlgTransferFromZentralog::bitbtnAbortClick() {
  // In close mode the dialog closes unless a receive runs. In abort mode the running receive is
  // told to stop via AbortRequested, and UserAbort makes the next close attempt fail once. The
  // next modem event is skipped so the abort text stays.
  if (bitbtnAbort->text() == kSchliessen) {
    if (!Busy) close();
    return;
  }
  UserAbort = true;
  ComPort->AbortRequested = true;
  IgnoreNextModemEvent = true;
  Gauge1->setValue(0);
  LStatus->setText(kAbbruch);
  SetButtons(false);
  // Lets the widgets show the abort state at once.
  QCoreApplication::processEvents();
}

void tDlgTransferFromZentralog::TransferBoxClick() {
  // A checked box means the new protocol, so the stored old-protocol flag is its inverse.
  portStatus_->AltesDatenuebertragungsprotokoll = !TransferBox->isChecked();
  SetCaptions();
  ComPort->SetBaud(TransferBox->isChecked() ? 57600 : 19200);
  DelayTicks(5);
}

void tDlgTransferFromZentralog::CBoxTexteKWSClick() {
  if (CBoxTexteKWS->isChecked()) cbAblauftexte->setChecked(true);
  // Unchecking the KWS box unlocks the study box only when a study is open.
  cbAblauftexte->setEnabled(!CBoxTexteKWS->isChecked() && host_.CurrentStudy() != nullptr);
}

void tDlgTransferFromZentralog::cBoxDeckblattKWSClick() {
  if (cBoxDeckblattKWS->isChecked()) cbDeckblatt->setChecked(true);
  cbDeckblatt->setEnabled(!cBoxDeckblattKWS->isChecked() && host_.CurrentStudy() != nullptr);
}

void tDlgTransferFromZentralog::cbUrProtClick() { cboxAblauftexte->setEnabled(cbUrProt->isChecked()); }

// ------------------------------------------------------------------ the transfer

void tDlgTransferFromZentralog::StartTransfer() {
  // Needs an open port. The protocol and port controls are disabled for the whole transfer. Every
  // later path, including an exception, enables them again.
  if (!ComPort->IsOpen()) {
    ShowInfo(GetLanguageText(1607) + QStringLiteral("\r") + GetLanguageText(1605));
    return;
  }
  TransferBox->setEnabled(false);
  btnStart->setEnabled(false);
  grpboxPort->setEnabled(false);
  ShowReadyState = false;
  LStatus->setText(QStringLiteral("Verbindung zum ZENTRALOG wird aufgebaut..."));
  try {
    ComPort->FlushInBuffer();
    ComPort->FlushOutBuffer();
    ComPort->LineError();
    LStatus->setText(GetLanguageText(1606));
    TickTimer timer;
    timer.NewTimerSecs(ComPort->timeOut);
    while (!ComPort->Connected() && !timer.Expired()) DelayTicks(1);

    if (!ComPort->Connected()) {
      ShowInfo(QStringLiteral("Verbindungsaufbau nicht möglich!"));
      SetButtons(false);
      // The note appears once per dialog, because modemLinesNoted_ stays set.
      if (!ComPort->HasModemLines() && !modemLinesNoted_) {
        // Without readable modem lines the device's ready line can never be seen.
        modemLinesNoted_ = true;
        LStatus->setText(QStringLiteral("Die Schnittstelle meldet keine Modemleitungen (DSR): "
                                        "ein Transfer ist über sie nicht möglich."));
      }
    } else {
      UserAbort = false;
      ComPort->AbortRequested = false;
      SetButtons(true);
      btnStart->setEnabled(false);
      LStatus->setText(QStringLiteral("Datentransfer vom ZENTRALOG läuft..."));
      ComPort->SetConnected(true);
      DelayTicks(18);
      // Stays NotReady when the device never becomes ready under the new protocol.
      int result = te::NotReady;
      requestCode_ = 0;
      version_ = 0;
      // The old protocol receives at once, with handshake. The new one runs without handshake and
      // first exchanges kVersionRequest with kProtocolVersion.
      if (oldProtocol()) {
        ComPort->UseHandshake = true;
        result = ReceiveStudyData();
      } else {
        ComPort->UseHandshake = false;
        if (ComPort->WaitDeviceReady()) {
          requestCode_ = kVersionRequest;
          version_ = kProtocolVersion;
          result = Exchange(ComPort, requestCode_, version_);
          // version_ holds the device's answer after Exchange. 512 or 513 means study data follow;
          // a failed exchange also enters this branch and keeps its error code. An answer with bit
          // 15 set announces a device system file; any other version is incompatible.
          if (version_ == kProtocolVersionOld || version_ == kProtocolVersion || result != te::Ok) {
            if (result == te::Ok) {
              result = ReceiveStudyData();
              ComPort->ReleaseDevice();
            }
          } else if (version_ & 0x8000) {
            // The hook gets Gauge1 as its object and casts it back to set the percentage; it is
            // cleared right after the receive.
            SetProgressHook([](QObject* gauge, int percent) { static_cast<QProgressBar*>(gauge)->setValue(percent); },
                            Gauge1);
            result = ReceiveSystemFile(ComPort, requestCode_, version_, this);
            ClearProgressHook();
            ComPort->ReleaseDevice();
            if (result == te::Ok) {
              ShowInfo(QStringLiteral("Es wurde eine Gerätesystemdatei empfangen.\rBitte setzen Sie sich mit der "
                                      "Firma Brelox GmbH in Verbindung ..."));
              // kSystemFileResult counts as success below.
              result = kSystemFileResult;
            }
          } else {
            ComPort->ReleaseDevice();
            // The answer's box, then the failed transfer's box below: no stream arrived.
            ShowInfo(QStringLiteral("Gerätesoftware ist inkompatibel!"));
            result = te::NoStream;
          }
        }
      }
      DelayTicks(5);
      // Success shows the success line. After a user abort only the gauge is reset, so the abort
      // text stays. Otherwise a failure line is shown, with an error box for positive codes or for
      // NoStream.
      const bool success = result == te::Ok || result == kSystemFileResult;
      ShowReadyState = success;
      if (success) {
        SetButtons(false);
        LStatus->setText(QStringLiteral("Datenübertragung erfolgreich beendet!"));
      } else if (UserAbort) {
        Gauge1->setValue(0);
      } else {
        SetButtons(false);
        LStatus->setText(QStringLiteral("Letzte Übertragung war fehlerhaft !"));
        if (result > 0)
          TBreloxComPort::ShowTransferError(result);
        else if (result == te::NoStream)
          ShowError(QStringLiteral("Kein Stream verfügbar !"));
      }
    }
    // Start is enabled again only if the device is still connected and no receive is marked Busy.
    ComPort->SetConnected(false);
    TransferBox->setEnabled(true);
    grpboxPort->setEnabled(true);
    btnStart->setEnabled(!Busy && ComPort->Connected());
  } catch (const std::exception& e) {
    // The exception path undoes the same state the normal path restores, including the progress
    // hook and Busy.
    ClearProgressHook();
    Busy = false;
    ShowError(errorText(e));
    Gauge1->setValue(0);
    if (ComPort->IsOpen()) ComPort->SetConnected(false);
    SetButtons(false);
    btnStart->setEnabled(ComPort->IsOpen() && ComPort->Connected());
    TransferBox->setEnabled(true);
    grpboxPort->setEnabled(true);
  }
}

// The old-protocol frame is a name string (up to 255 bytes), a 4-byte little-endian total, a
// 2-byte little-endian block size, then blocks until the total has arrived. fileName comes back
// joined to the raw-data folder. The first non-Ok code is returned, and a short length field gives
// BadTransfer.
int tDlgTransferFromZentralog::receiveOldProtocol(std::unique_ptr<tTVMemoryStream>& stream, QString& fileName) {
  DelayTicks(1);
  QByteArray name;
  int result = ComPort->ReceiveString(name, 255);
  if (result != te::Ok) return result;
  // Characters 5 to 16 of the string name the file.
  const QString proposed = CleanDeviceFileName(AnsiToUnicode(name.mid(4, 12)));
  fileName = QDir(host_.RawDataDirectory()).filePath(proposed);

  DelayTicks(1);
  QByteArray totalBytes(4, '\0');
  uint16_t length = 4;
  result = ComPort->ReceiveBlock(totalBytes.data(), length);
  if (result != te::Ok) return result;
  if (length != 4) return te::BadTransfer;
  DelayTicks(1);
  QByteArray sizeBytes(2, '\0');
  length = 2;
  result = ComPort->ReceiveBlock(sizeBytes.data(), length);
  if (result != te::Ok) return result;
  if (length != 2) return te::BadTransfer;
  const int32_t total = readI32(totalBytes);
  // Bytes 00 01 give a block size of 256.
  const uint16_t blockSize = static_cast<uint16_t>(uint8_t(sizeBytes[0]) | (uint8_t(sizeBytes[1]) << 8));
  // A block size of 0 or a negative total cannot be received; nothing is allocated for them.
  if (blockSize == 0 || total < 0) return te::BadTransfer;

  // The stream grows with the data that really arrive, not with the announced total.
  stream = std::make_unique<tTVMemoryStream>();
  // The gauge counts blocks, rounded up: a total of 1000 with blocks of 256 gives (1000 + 255) /
  // 256 = 4. A total of 0 gives 1. int64_t keeps total + blockSize from overflowing.
  Gauge1->setRange(0, std::max(1, static_cast<int>((int64_t(total) + blockSize - 1) / blockSize)));
  Gauge1->setValue(0);
  std::vector<uint8_t> buffer(blockSize);
  int64_t received = 0;
  // A total of 0 receives no block and returns Ok with an empty stream.
  while (result == te::Ok && received < total) {
    DelayTicks(1);
    length = blockSize;
    result = ComPort->ReceiveBlock(buffer.data(), length);
    if (result != te::Ok) break;
    if (length == 0) return te::BadTransfer;  // an empty block would never reach the total
    stream->Write(buffer.data(), length);
    received += length;
    // Short blocks can take more steps than estimated, so the value is capped at the maximum.
    Gauge1->setValue(std::min(Gauge1->maximum(), Gauge1->value() + 1));
  }
  return result;
}

// Busy is set for the whole receive, so Start and closing are refused. It is cleared on every
// path; the catch rethrows after clean-up. A successful receive without a stream is NoStream. The
// rewound stream is offered to SaveReceivedFile until it returns true; the result is then Ok, even
// when the user dropped the data.
int tDlgTransferFromZentralog::ReceiveStudyData() {
  Busy = true;
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  std::unique_ptr<tTVMemoryStream> stream;
  QString fileName;
  int result = te::Ok;
  try {
    if (oldProtocol()) {
      result = receiveOldProtocol(stream, fileName);
    } else {
      SetProgressHook([](QObject* gauge, int percent) { static_cast<QProgressBar*>(gauge)->setValue(percent); },
                      Gauge1);
      tFileHeader header;
      result = ReceiveObjectFile(ComPort, stream, header);
      ClearProgressHook();
      // The device's header name is cleaned before it is joined to the raw-data folder.
      fileName = QDir(host_.RawDataDirectory()).filePath(CleanDeviceFileName(header.FileName));
    }
  } catch (...) {
    ClearProgressHook();
    Busy = false;
    throw;
  }
  Busy = false;
  if (result != te::Ok) return result;
  if (!stream) return te::NoStream;
  stream->SetPosition(0);
  // Each false from SaveReceivedFile shows the save dialog again for the same data.
  while (!SaveReceivedFile(fileName, *stream)) {
  }
  return te::Ok;
}

// ------------------------------------------------------------------ saving

namespace {

// Writes the bytes as a checksummed study file, whole through the safe write of the study
// stream (its temporary beside the target, renamed onto it only when complete, the mode of any
// new file of the user). An empty text means success; else why not, in German, with the
// stream's status after it when the write itself failed.
QString writeStudyFile(const QString& fileName, const QByteArray& data) {
  const QString folder = QFileInfo(fileName).absolutePath();
  auto s = OpenZeitstudieStream(fileName, tTVFileStream::ModeCreate);
  if (s->GetStatus() != 0) {
    const int error = s->SystemError();
    s->Close();
    const QString reason = platform::FolderNotWritableReason(folder);
    // An open failure reports the folder's reason when FolderNotWritableReason finds one.
    // Otherwise it reports the system text of the stream's error, or of EIO when none is recorded.
    return reason.isEmpty() ? platform::SystemErrorText(error != 0 ? error : EIO) : reason;
  }
  s->Write(data.constData(), static_cast<int32_t>(data.size()));
  const int16_t status = s->Close();
  if (status == 0) return QString();
  // A close failure reports the status code, with system text only when a system error is
  // recorded.
  return ReasonWithCode(s->SystemError() != 0 ? platform::SystemErrorText(s->SystemError()) : QString(), status);
}

}  // namespace

// Returns true when ReceiveStudyData may stop asking: the data were saved and loaded, or the user
// dropped them. fileName comes in as the proposed name and leaves as the chosen path once that
// passes the checks.
bool tDlgTransferFromZentralog::SaveReceivedFile(QString& fileName, tTVMemoryStream& stream) {
  // 1: the save dialog.
  tZentralogSaveRequest request;
  request.InitialDir = host_.RawDataDirectory();
  request.DefaultExt = QStringLiteral("KWS");
  request.Filter = GetLanguageText(1586) + GetLanguageText(1444);
  for (const QString& extension : host_.RawDataExtensions()) {
    // Extensions are compared by their first three letters in upper case: "kws2" gives KWS and is
    // left out of the extra filter entries.
    const QString ext = UpperCaseGerman(extension).left(3);
    if (ext == QLatin1String("NVO") || ext == QLatin1String("KWS") || ext == QLatin1String("SAV")) continue;
    request.Filter += GetLanguageText(1443) + QStringLiteral(" ") + extension + QStringLiteral("|*.") + extension;
  }
  request.Title = GetLanguageText(1587);
  request.FileName = QFileInfo(fileName).fileName();
  const QString chosen = host_.ExecuteSaveDialog(request);

  // 2: cancelled: drop the data only on the user's word.
  if (chosen.isEmpty()) return AskYesNo(GetLanguageText(1593) + QStringLiteral("\r") + GetLanguageText(1594));
  // 3: raw data end in S (KWS, SAV).
  if (!UpperCaseGerman(chosen).endsWith(QLatin1Char('S'))) {
    ShowError(GetLanguageText(1588) + QStringLiteral("\r") + GetLanguageText(1589));
    return false;
  }
  // 4: never over an existing file.
  if (QFileInfo::exists(chosen)) {
    ShowError(GetLanguageText(1590) + QStringLiteral("\r") + GetLanguageText(1591));
    return false;
  }
  fileName = chosen;

  // 5: the received bytes, then on request the open study's own texts and cover sheet.
  tZeitstudie* alt = host_.CurrentStudy();
  // The file's bytes are built in a separate stream, so the received stream stays unchanged for
  // another attempt.
  tTVMemoryStream data;
  data.Write(stream.Memory(), stream.Size);
  // Texts are appended only when the KWS box is checked and the open study has any.
  if (CBoxTexteKWS->isChecked() && alt && alt->GetAblauftextListe() && alt->GetAblauftextListe()->Count() > 0)
    data.Put(alt->GetAblauftextListe());
  if (cBoxDeckblattKWS->isChecked() && alt) data.Put(&alt->GetDeckblatt());
  if (const QString fehler = writeStudyFile(chosen, data.Data()); !fehler.isEmpty()) {
    ShowError(QStringLiteral("Die Datei \"") + chosen + QStringLiteral("\" konnte nicht gespeichert werden.\r") + fehler);
    return false;
  }

  std::unique_ptr<tZeitstudie> neu;
  try {
    bool ok = false;
    // The ok flag is not consulted; only a null result or an exception counts as failure. The
    // written file then stays, and the next dialog refuses the same name because it exists.
    neu = LoadZeitstudie(chosen, false, ok);
    if (!neu)
      ShowError(QStringLiteral("Die Datei ") + chosen + QStringLiteral(" enthält keine lesbare Zeitstudie."));
  } catch (const std::exception& e) {
    ShowError(errorText(e));
  }
  // 7: the file stays as received; the save dialog comes again.
  if (!neu) return false;

  // 6: the new study becomes current.
  neu->SetModified(true);
  // The current study is read again here, just before the new one replaces it.
  alt = host_.CurrentStudy();
  // Takes over only when the box is checked and enabled. A box locked by its KWS counterpart
  // copies nothing here, because the KWS file already holds those parts.
  if (cbAblauftexte->isChecked() && cbAblauftexte->isEnabled() && alt) {
    neu->UebernehmeAblauftexte(*alt);
    neu->UebernehmeBemerkungen(*alt);
  }
  if (cbDeckblatt->isChecked() && cbDeckblatt->isEnabled() && alt) {
    neu->UebernehmeDeckblatt(*alt);
    neu->UebernehmeFreiesDeckblatt(alt);
  }
  // The folder is passed with a trailing slash.
  neu->GetKWSFile().SetDateiname(chosen, QFileInfo(chosen).absolutePath() + QLatin1Char('/'));
  // The host takes ownership of the new study.
  host_.SetZeitstudie(chosen, std::move(neu));
  if (cbUrProt->isChecked()) {
    try {
      if (tZeitstudie* z = host_.CurrentStudy(); z && RawDataProtocolHandler())
        RawDataProtocolHandler()(*z, cboxAblauftexte->isChecked());
    } catch (const std::exception& e) {
      ShowError(GetLanguageText(1592) + QStringLiteral("\r") + errorText(e));
    }
    // The raw-data printout is offered once per dialog, even when the handler threw.
    cbUrProt->setEnabled(false);
  }
  return true;
}

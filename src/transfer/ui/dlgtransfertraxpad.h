#pragma once
// The TRAXPAD receive dialog: collects the printer-style text lines the device sends at 1200
// baud (framed by DC1 DC1 or DC1 at the start and DC3 DC3 or ESC @ at the end, each line
// ended by CR LF) while they arrive, shows them in a running list when wanted, and at the end
// converts them into a time study (mode 0) or keeps them as a protocol that can be printed
// (modes 1 to 3). Reception is driven by the port's events; received lines are kept as the
// bytes that came.
//
// The dialog reaches the main window only through tTraxpadHost.

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>
#include <array>
#include <memory>

#include "transfer/ui/comportcontrols.h"
#include "transfer/ui/dlgtransferfromzentralog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TBreloxComPort;
class tTALUComPortStatus;
class tZeitstudie;

// What the dialog needs of the main window: the ZENTRALOG dialog's needs, and the main
// window's file name.
class tTraxpadHost : public tZentralogHost {
 public:
  // The main window's current file name (the current study stays).
  virtual void SetCurrentFileName(const QString& fileName) = 0;
};

inline constexpr int kTraxpadHelpContext = 11800;

class tDlgTransferTraxpad : public QDialog {
  Q_OBJECT
 public:
  // Modes of the transfer.
  enum : int { ModeStudie = 0, ModeLaufend = 1, ModePruef = 2, ModeAuswertung = 3 };
  // Receive phases.
  enum : int { PhaseNormal = 0, PhaseStart = 1, PhaseEnde = 2, PhaseZeilenende = 3 };

  // A missing status raises "Ungültige Schnittstellenstatusinstanz.".
  tDlgTransferTraxpad(tTALUComPortStatus* portStatus, tTraxpadHost& host, QWidget* owner = nullptr);
  ~tDlgTransferTraxpad() override;

  // Form events.
  bool FormCloseQuery();
  void reject() override;
  void rbtnComClick();
  void rbTranZSClick() { modeClick(ModeStudie); }
  void rbTranAWClick() { modeClick(ModeAuswertung); }
  void rbTranProtoMitClick() { modeClick(ModeLaufend); }
  void rbTranProtoPruefClick() { modeClick(ModePruef); }
  void CBMitLaufendClick();
  void PrintButtonClick();
  void cbVorhandeneDatenClick();
  void btnOptionenClick();

  // Port events.
  void ComPortTriggerAvail(int count);
  void ComPortTriggerData(int handle);
  void ComPortTriggerLineError(int kind);
  void ComPortTriggerModemStatus();
  void ComPortTriggerTimer(int handle);

  // Opens the dialog's choice in one mode (1 running protocol, 2 check protocol) with the
  // other mode buttons disabled; the port is chosen again so that its start trigger fits.
  void SetOnlyMode(int mode);

  // Internal operations.
  void SetMode(int mode);
  void SetStatus(const QString& text, int kind);
  void ShowReadyState();
  void SetReceiving(bool on);
  // The display text of a device line; with print lines it adds them.
  static QString FormatLine(const QByteArray& line, QStringList* printLines);
  void BuildPrintLines();
  void ProcessReceived();
  // One pass of the save dialog for the converted study; true when done (saved, or dropped
  // on the user's word).
  bool Speichern();

  // Controls (named as the form names them).
  QLabel* Label1 = nullptr;
  QGroupBox* grpboxPort = nullptr;
  QRadioButton* rbtnCom1 = nullptr;
  QRadioButton* rbtnCom2 = nullptr;
  QRadioButton* rbtnCom3 = nullptr;
  QRadioButton* rbtnCom4 = nullptr;
  QPushButton* bitbtnAbort = nullptr;
  QPushButton* bitbtnHelp = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbTranZS = nullptr;
  QRadioButton* rbTranProtoMit = nullptr;
  QRadioButton* rbTranProtoPruef = nullptr;
  QRadioButton* rbTranAW = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QCheckBox* CBMitLaufend = nullptr;
  QPushButton* PrintButton = nullptr;
  QCheckBox* cbVorhandeneDaten = nullptr;
  QPushButton* btnOptionen = nullptr;
  QCheckBox* cbTexteInUrdaten = nullptr;
  QCheckBox* cbDeckblattinUrdaten = nullptr;
  TBreloxComPort* Comport = nullptr;  // owned as a child

  // State (read by tests).
  int Mode = ModeStudie;
  int Fehler = 0;
  int Phase = PhaseNormal;
  bool Receiving = false;
  int ByteCounter = 0;
  std::unique_ptr<QList<QByteArray>> ReceivedLines;  // only while receiving
  QStringList PrintLines;
  std::unique_ptr<tZeitstudie> Studie;  // the converted study while the dialog owns it
  QByteArray Pending;                   // received after the last CR LF
  // The close button caption after a transfer (text 1955) replaces the cancel caption.
  bool IsCloseButton() const { return closeButton_; }
  // Handles of the port's triggers (0: none).
  int ModemTrigger = 0, LineTrigger = 0, TimerTrigger = 0, StartTrigger = 0, EndTrigger1 = 0, EndTrigger2 = 0,
      LineEndTrigger = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildForm();
  void setCaptions();
  void modeClick(int mode);
  void removeTriggers();
  void closePort();
  void dropInputBuffer();
  void addLine(const QByteArray& line);
  void becomeCloseButton();
  tComPortButtons buttons() const { return {rbtnCom1, rbtnCom2, rbtnCom3, rbtnCom4}; }

  tTALUComPortStatus* portStatus_;  // not owned
  tTraxpadHost& host_;
  bool closeButton_ = false;
};

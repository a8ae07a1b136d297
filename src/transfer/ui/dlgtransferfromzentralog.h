#pragma once
// The ZENTRALOG receive dialog: receives a raw-data file from the handheld recorder over a
// serial port, in the old protocol (19200 baud, RTS/CTS around every block) or the new one
// (57600 baud, a request exchange with a version check, a file announced by a 45-byte
// header), saves it under the name the device proposes, loads it and makes it the main
// window's current study. Sequence texts, remarks and cover sheet of the study open before
// can be written into the file or taken over into the new study.
//
// The dialog reaches the main window only through tZentralogHost.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TBreloxComPort;
class tTALUComPortStatus;
class tTVMemoryStream;
class tZeitstudie;

namespace platform {
class TCustomIniFile;
}

// What the main window's save dialog is asked.
struct tZentralogSaveRequest {
  QString InitialDir;
  QString DefaultExt;
  QString Filter;
  QString Title;
  QString FileName;  // the proposed name, without folder
};

// What the dialog needs of the main window.
class tZentralogHost {
 public:
  virtual ~tZentralogHost() = default;
  // The current study; nullptr when none.
  virtual tZeitstudie* CurrentStudy() = 0;
  // Makes the study current under the name (the previous one is freed).
  virtual void SetZeitstudie(const QString& fileName, std::unique_ptr<tZeitstudie> studie) = 0;
  // The logged-in user is the administrator, or the printing rights hold all of `bits`.
  virtual bool HasPrintingRight(uint32_t bits) = 0;
  // The folder of search-path kind 4 (raw data) and the file extensions registered for it.
  virtual QString RawDataDirectory() = 0;
  virtual QStringList RawDataExtensions() = 0;
  // The application settings file (per-user sections); nullptr when there is none.
  virtual std::unique_ptr<platform::TCustomIniFile> OpenSettings() = 0;
  // The main window's save dialog with its overwrite prompt off: the chosen file, or an empty
  // text when the user cancelled.
  virtual QString ExecuteSaveDialog(const tZentralogSaveRequest& request) = 0;
};

// The raw-data protocol printout of a study (preview), with or without sequence texts. While
// no printer is installed the dialog's "Urdatenausdruck" box stays disabled.
using tRawDataProtocolHandler = std::function<void(tZeitstudie& studie, bool mitAblauftexten)>;
void SetRawDataProtocolHandler(tRawDataProtocolHandler printer);
const tRawDataProtocolHandler& RawDataProtocolHandler();

inline constexpr int kZentralogHelpContext = 11800;
// The printing right that allows the raw-data protocol.
inline constexpr uint32_t kUrprotokollRight = 0x1000;

class tDlgTransferFromZentralog : public QDialog {
  Q_OBJECT
 public:
  // A missing status raises "Ungültige Schnittstellenstatusinstanz.".
  tDlgTransferFromZentralog(tTALUComPortStatus* portStatus, tZentralogHost& host, QWidget* owner = nullptr);
  ~tDlgTransferFromZentralog() override;

  // Form events.
  void FormShow();
  // Whether the dialog may close now; closes the port when it may.
  bool FormCloseQuery();
  // Escape and the window's close button ask FormCloseQuery first.
  void reject() override;
  void btnStartClick();
  void bitbtnAbortClick();
  void ComboBox1Change();
  void BtnUpdateComPortsClick() { RefreshPortList(); }
  void TransferBoxClick();
  void CBoxTexteKWSClick();
  void cBoxDeckblattKWSClick();
  void cbUrProtClick();
  void ComPortTriggerModemStatus();
  void LanguageProjectEditorCompiled() { SetCaptions(); }

  void StartTransfer();
  int ReceiveStudyData();
  // Saves the received bytes; true when saved (or dropped on the user's word).
  bool SaveReceivedFile(QString& fileName, tTVMemoryStream& stream);
  void RefreshPortList();
  void SetCaptions();
  void SetButtons(bool transferring);
  void UpdateStartButton();

  // Controls (named as the form names them).
  QLabel* LStatus = nullptr;
  QLabel* Label2 = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QGroupBox* grpboxText = nullptr;
  QLabel* lblStringInit2 = nullptr;
  QLabel* lblStringInit3 = nullptr;
  QLabel* lblStringInit4 = nullptr;
  QLabel* lblStringInit5 = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* bitbtnAbort = nullptr;
  QPushButton* bitbtnHelp = nullptr;
  QGroupBox* grpboxPort = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* BtnUpdateComPorts = nullptr;
  QCheckBox* TransferBox = nullptr;
  QGroupBox* GBoxData = nullptr;
  QCheckBox* CBoxTexteKWS = nullptr;
  QCheckBox* cBoxDeckblattKWS = nullptr;
  QGroupBox* gboxStudie = nullptr;
  QCheckBox* cbAblauftexte = nullptr;
  QCheckBox* cbDeckblatt = nullptr;
  QGroupBox* GBoxProtocoll = nullptr;
  QCheckBox* cbUrProt = nullptr;
  QCheckBox* cboxAblauftexte = nullptr;
  TBreloxComPort* ComPort = nullptr;  // owned as a child

  bool Busy = false;
  bool UserAbort = false;
  bool IgnoreNextModemEvent = false;
  bool ShowReadyState = false;
  bool PortUsable = false;
  bool Running = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildForm();
  void readSettings();
  void writeSettings();
  bool oldProtocol() const;
  void closePort();
  QString readyText();
  // Receives the old protocol's name, sizes and blocks into `stream`.
  int receiveOldProtocol(std::unique_ptr<tTVMemoryStream>& stream, QString& fileName);

  tTALUComPortStatus* portStatus_;  // not owned
  tZentralogHost& host_;
  int modemTrigger_ = 0;
  uint16_t requestCode_ = 0;
  uint16_t version_ = 0;
  bool modemLinesNoted_ = false;  // the missing modem lines were named once
};

// Makes a device-proposed name a plain file name: folder parts and characters a file name
// cannot hold are removed.
QString CleanDeviceFileName(const QString& name);

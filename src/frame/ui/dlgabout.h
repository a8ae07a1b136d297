#pragma once
// The program's information dialog: names, version (optionally with the date of the program
// file), implementation text, the supported systems and, on request, the versions of the
// operating system and of the data-access components. F12 opens the record-manager
// settings dialog.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;

struct tAboutInfo {
  QString Name1;
  QString Name2;
  QString Version;
  QString Implementation;
  // Bit 0: the program file's date after the version; bit 4: the system and engine lines.
  uint8_t Flags = 0;
};

class tDlgAbout : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgAbout(QWidget* owner = nullptr);
  void Fill(const tAboutInfo& info);

  QFrame* InfoPanel;
  QLabel* LblName1;
  QLabel* LblName2;
  QLabel* LblSystems;
  QLabel* CapVersion;
  QLabel* LblVersion;
  QLabel* CapImplementation;
  QLabel* LblImplementation;
  QLabel* CapSystem;
  QLabel* LblSystem;
  QLabel* CapEngines;
  QLabel* LblEngines;
  QPushButton* BtnClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Widens the dialog so that the system and engine lines show whole (see the definition).
  void FitWidth();
  QString SystemText;  // the whole system line; empty without the system lines
  int Height = 0;
};

// Shows the dialog modally; a failure of the program's exception family is reported as
// "Fehler bei der Anzeige des Dialogs (Informationen)." and the message.
void ShowAboutDialog(const tAboutInfo& info);

// The record-manager settings dialog that F12 opens (installed by the object database);
// without one F12 does nothing.
void SetBtrvInfoDialogHook(std::function<void()> hook);

// The operating system and its version (the distribution's name and version, the kernel's
// version), for the system line.
QString SystemVersionText();
// The record-manager engines' libraries and their versions, for the line below it.
QString EngineVersionsText();
// The program file's date for the version line; the day number 0 when the file is missing.
QString ProgramFileDateText(const QString& exeFile);

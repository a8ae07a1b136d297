#pragma once
// The record manager's workstation settings, read-only: a two-column list of the settings key
// (name and value) with the values that differ from what the program needs highlighted,
// either the five values the start-up checks or every value of the key, and an export of the
// list as a text file. The information dialog opens it with F12. Where folders keep their
// record-manager files on a database server, a second list shows each folder with its server
// connection (never a password) and a button tests the chosen connection.
#include <QDialog>

#include "dataengine/keyinfo.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;

class tDlgBtrvInfo : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgBtrvInfo(QWidget* owner = nullptr);

  // The lines shown, in the order read.
  const tKeyInfoList& Lines() const { return lines_; }

  QTreeWidget* VTKeys;
  QCheckBox* CBoxAll;
  QToolBar* ToolBar;
  QToolButton* TBtnExport;
  QAction* ActionExport;
  QFileDialog* SaveDialog;
  QPushButton* BtnClose;
  QFrame* BevelSep1;
  // The folders kept on a database server (hidden when there are none).
  QLabel* LblServers;
  QTreeWidget* VTServers;
  QPushButton* BtnTestServer;
  QLabel* LblServerResult;

  // Re-reads the lines; a failure is reported as a read error and what was read stays shown.
  void FillKeys();
  void CBoxAllClick();
  // Asks for a file and writes one line "name;value" per row, in displayed order.
  void ActionExportExecute();
  // Connects once with the chosen folder's connection; the result (or the server's message)
  // is shown below the list.
  void BtnTestServerClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Puts the lines into the list: the five lines in their order, all values sorted by name.
  void ShowLines();
  void FillServers();

  tKeyInfoList lines_;
};

// Shows the dialog modally (owner: the main form); a failure is reported as
// "Fehler bei der Anzeige des Dialogs (Btrieve Einstellungen)." and the message.
void ShowBtrvInfoDialog();

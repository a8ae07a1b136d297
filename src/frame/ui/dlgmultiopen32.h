#pragma once
// The program's own file dialog "Datei-Aktion": a drive box, a folder tree, a file list with
// four views, a file-name field, a file-type box, a status line with the number and size of
// the files and a search button that filters the list through a text search in the files.
// TWideFileDlg32 wraps it with the properties of a standard file dialog.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "frame/filecollection32.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class tGrepBaseClass32;
class TLanguageProjectEditor;

enum tFileAction : uint8_t { faOpen = 0, faSave = 1 };

// View styles of the file list.
enum tFileViewStyle : uint8_t { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

class tDlgMultiOpen32;
using tGrepNotify32 = std::function<void(QObject* sender, tFileCollection32& files)>;

// What the platform's help shows for a help context; without a handler the user is told that
// no help can be shown.
void SetFileDialogHelpHandler(std::function<void(int helpContext)> handler);

class tDlgMultiOpen32 : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgMultiOpen32(QWidget* parent = nullptr);
  ~tDlgMultiOpen32() override;

  // Back to the initial values; the list is emptied.
  void ResetState();
  // Sets the form's captions, hints and column headers from the loaded language file (the
  // owner calls it again when another language file was loaded).
  void BelegeCaptions();
  void SetGrep(tGrepBaseClass32* searchObject, tGrepNotify32 searchEvent);

  // The full file name after OK (folder, name field and extension).
  QString GetFileName() const { return FileName; }
  int GetFilterIndex() const { return FilterIndex; }
  QString CurrentFolder() const { return folder_; }
  tFileCollection32& GetFiles() { return Files; }
  tFileViewStyle ViewStyle() const { return viewStyle_; }

  // Checks the name field for OK; with `close` the dialog closes with OK on success.
  bool CheckOk(bool close);

  // State taken from the component.
  QString Title;
  QString DefaultExt = QStringLiteral("*");
  QString FileName;
  bool FileMustExist = false;
  bool FileNotExist = false;
  QString Filter;
  int FilterIndex = 0;
  QString InitialDir;
  tFileAction Modus = faOpen;
  bool MultiSelect = false;
  bool ReadOnly = false;
  tGrepNotify32 GrepNotify32;

  // Controls (named for the tests and the language editor).
  QComboBox* CBoxDrive = nullptr;
  QTreeView* TreeFolders = nullptr;
  QListView* ListIcons = nullptr;
  QTreeView* ListDetails = nullptr;
  QLineEdit* EditFileName = nullptr;
  QComboBox* CBoxFileType = nullptr;
  QLabel* LblStatusLeft = nullptr;
  QLabel* LblStatusRight = nullptr;
  QLabel* LblFileName = nullptr;
  QLabel* LblFileType = nullptr;
  QLabel* LblDrives = nullptr;
  QLabel* LblFolders = nullptr;
  QToolButton* BtnRefresh = nullptr;
  QToolButton* BtnSearch = nullptr;
  QToolButton* BtnParent = nullptr;
  QToolButton* BtnDelete = nullptr;
  QToolButton* BtnLargeIcons = nullptr;
  QToolButton* BtnSmallIcons = nullptr;
  QToolButton* BtnList = nullptr;
  QToolButton* BtnDetails = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnHelp = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* ActReset = nullptr;
  QAction* ActSearch = nullptr;
  QAction* ActParent = nullptr;
  QAction* ActDelete = nullptr;
  QAction* ActRename = nullptr;
  QAction* ActViewMenu = nullptr;
  QAction* ActLargeIcons = nullptr;
  QAction* ActSmallIcons = nullptr;
  QAction* ActList = nullptr;
  QAction* ActDetails = nullptr;
  QAction* ActPropertiesSep = nullptr;
  QAction* ActProperties = nullptr;
  TLanguageProjectEditor* LanguageProjectEditor = nullptr;

  // User actions (also reached through the controls).
  void SetViewStyle(tFileViewStyle style);
  void SortByColumn(int column);
  void ResetSearch();
  void RunSearch();
  void GoToParent();
  void GoToFolder(const QString& folder, bool refresh);
  void RenameCurrent();
  void SelectAll();
  void ApplyNameField();  // Enter in the name field
  void EntryDoubleClicked(const QModelIndex& index);

  QStandardItemModel* ListModel() const { return listModel_; }
  QItemSelectionModel* ListSelection() const;
  QString TypeMask(int index) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DoShow();
  void Refresh(bool byType);
  void FillList();
  void ShowList();
  // Widens the dialog until the shown details list holds its columns (see the definition).
  void FitDetails();
  void UpdateStatus();
  void UpdateButtons();
  void SelectionChanged();
  void FileTypeChanged(int index);
  void FolderActivated(const QModelIndex& index);
  void ItemEdited(int row);
  void FillFileTypes();
  int TypeIndexForExtension(const QString& ext) const;
  QIcon IconFor(const tFileItem32& item) const;

  tGrepBaseClass32* grep_ = nullptr;
  tGrepNotify32 searchEvent_;
  tFileCollection32 Files;
  bool Updating = false;
  bool filling_ = false;
  tFileViewStyle viewStyle_ = vsReport;
  QString folder_;
  QFileSystemModel* folderModel_ = nullptr;
  QStandardItemModel* listModel_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QPoint lastMouse_;
  bool accepted_ = false;
};

// The non-visual wrapper with the properties of a standard file dialog.
class TWideFileDlg32 : public QObject {
  Q_OBJECT
 public:
  explicit TWideFileDlg32(QWidget* owner = nullptr);
  ~TWideFileDlg32() override;

  void SetGrep(tGrepBaseClass32* searchObject, tGrepNotify32 searchEvent);
  bool Execute();
  tDlgMultiOpen32* Form() const { return form_.get(); }

  QString Title;
  QString DefaultExt = QStringLiteral("*");
  QString FileName;
  bool FileMustExist = false;
  bool FileNotExist = false;
  QString Filter;
  int FilterIndex = 0;
  QString InitialDir;
  bool MultiSelect = false;
  tFileAction Modus = faOpen;
  bool ReadOnly = false;
  tGrepNotify32 GrepNotify32;

 private:
  std::unique_ptr<tDlgMultiOpen32> form_;
};

#pragma once
// The search-path settings dialog: one row per required path kind of the shown setting
// (description, directory, extra file name, filter box, path button), the choice of the
// named setting, and adding and deleting settings. What the user may do follows right 65536
// "Suchpfade": sub-right 1 chooses another setting, sub-right 2 changes settings; without a
// user list both are allowed. The dialog works on copies; the given list changes only when
// it closes with OK.
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "frame/pathsettinglist.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class tDlgPathSettings : public QDialog {
  Q_OBJECT
 public:
  tDlgPathSettings(TPathSettingList& list, const QString& settingName, QWidget* parent = nullptr);
  ~tDlgPathSettings() override;

  bool Changed() const { return changed_; }
  bool CanSelect() const { return canSelect_; }
  bool CanChange() const { return canChange_; }
  TPathSettingList& WorkingList() { return *working_; }
  const QString& CurrentName() const { return currentName_; }

  struct Row {
    int32_t Kind = 0;
    QLineEdit* Description = nullptr;
    QLineEdit* Directory = nullptr;
    QLineEdit* FileName = nullptr;   // TEx2Path rows only
    QComboBox* Filter = nullptr;     // TEx1Path and TEx2Path rows
    QPushButton* PathButton = nullptr;
  };
  const std::vector<Row>& Rows() const { return rows_; }

  QComboBox* CBoxSetting;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  // The events of the controls (also called by tests).
  void SettingChosen(const QString& name);
  void NewSetting(const QString& name);
  void DeleteSetting();
  void EditFilters(int rowIndex);
  // Validates and closes with OK; false (dialog stays open) when a check failed.
  bool TryAccept();

  void accept() override;

 protected:
  // A change of width widens the directory edits and moves the controls right of them.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildRows();
  void applyRights();
  void readRows();
  void writeRows();
  bool validate();

  TPathSettingList& given_;
  std::unique_ptr<TPathSettingList> working_;
  QString currentName_;
  int32_t shownKinds_ = 0;
  std::vector<Row> rows_;
  bool canSelect_ = true;
  bool canChange_ = true;
  bool mayCreate_ = true;
  bool changed_ = false;
  QScrollArea* scroll_;
  QWidget* rowArea_;
  int lastWidth_ = -1;
};

// The directory chooser for a path: the path's directory (and for a path with an extra text,
// the file) chosen from the folder tree. "Ungültige Suchpfadinstanz." for nil.
class TfrmPathDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPathDlg(TNormPath* path, QWidget* parent = nullptr);
  QLineEdit* PathEdit;
  QLineEdit* FileNameEdit;
  void accept() override;

 private:
  TNormPath* path_;
};

// The filter-list editor: the user's own filters can be added, changed and deleted; the
// fixed ones cannot. True on OK, with `ext` the selected extension.
bool EditFilterList(TFilterList* filters, QString& ext);

class tFrmFilterDlg : public QDialog {
  Q_OBJECT
 public:
  tFrmFilterDlg(TFilterList* filters, const QString& ext, QWidget* parent = nullptr);
  class QListWidget* ListBox;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;
  QPushButton* BtnInsert;
  QPushButton* BtnClose;
  QLineEdit* EditFilter;
  QString SelectedExtension() const;
  bool Dirty() const { return dirty_; }
  void Insert();

 private:
  void fill(int select);
  void selectionChanged();
  TFilterList* filters_;
  bool dirty_ = false;
};

// Whether a directory of the path file can be a folder at all: no backslash, no control
// character (what a damaged path file leaves behind).
bool IsPlausibleDirectory(const QString& dir);

// Installs the dialog behind the application object's EditSuchpfade and the start-up check.
void InstallPathSettingsDialog();

#pragma once
// The form-version dialog: the form versions of the free cover sheet's class with their list
// options for one study. In print style (0) the versions to print are checked; in export
// style (1) the focused version is the one to export with. The options of all listed
// versions are loaded from and stored into the style's settings section (per user) when
// the dialog is made and freed, whether it was confirmed or not.
#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class tVersionInfo;
class tVersionInfos;
class tZeitstudie;

inline constexpr int kVersionStylePrint = 0;
inline constexpr int kVersionStyleExport = 1;

class tDlgVersionProperties : public QDialog {
  Q_OBJECT
 public:
  // A nil study raises "Ungültige Zeitstudieninstanz.", a style other than 0 and 1
  // "Ungültiger Dialogstil (<style>)." (routine "tDlgVersionProperties.Create"). View-only
  // hides the action button; the cancel button then reads "Schließen".
  tDlgVersionProperties(tZeitstudie* study, int style, bool viewOnly, QWidget* parent = nullptr);
  // Stores the options of every listed version into the style's section.
  ~tDlgVersionProperties() override;

  // "DlgVersionProperties_Print" for style 0, "DlgVersionProperties_Export" for style 1.
  static QString GetSectionName(int style);

  // The options of the listed versions (owned by the dialog).
  tVersionInfos& GetVersionInfos() const { return *Infos; }
  int GetStyle() const { return Style; }
  // The info of the focused node, nil without one.
  tVersionInfo* FocusedInfo() const;
  tVersionInfo* InfoOf(QTreeWidgetItem* item) const;

  void ControlsToInfo(tVersionInfo* info);
  void InfoToControls(tVersionInfo* info);
  void UpdateControls();
  // The time-kind class items of the current work place's time-kind list.
  void FillZAKenList();
  void SelectAllClasses();
  void ClearClasses();
  void InvertClasses();

  QSplitter* Splitter;
  QTreeWidget* VTVersions;
  QTabWidget* PCtrlProperties;
  QComboBox* CBoxMPSort;
  QCheckBox* CBoxMPUb;
  QComboBox* CBoxAASort;
  QTreeWidget* LViewZAKen;
  QToolBar* ToolBarZAKen;
  QMenu* PopupZAKen;
  QAction* ActionSelectAll;
  QAction* ActionSelectNone;
  QAction* ActionInvert;
  QTabBar* TSetAP;
  QCheckBox* CBoxEditProperties;
  QPushButton* BtnAction;
  QPushButton* BtnCancel;

  // The image index of a tree node (0 print layout, 4 text export, 5 database export).
  static constexpr int kImageRole = Qt::UserRole + 2;

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillTree();
  void FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void CheckChanged(QTreeWidgetItem* item);
  void TreeDoubleClicked();
  void WorkPlaceTabChanged(int index);
  int CurrentWorkPlaceTab() const;
  int ListKind() const;
  void SaveSettings();

  tZeitstudie* Study;  // not owned
  int Style;
  bool ViewOnly;
  std::unique_ptr<tVersionInfos> Infos;
  bool filling_ = false;
  int shownTab_ = -1;
};

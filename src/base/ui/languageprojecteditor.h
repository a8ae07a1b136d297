#pragma once
// In-program maintenance of the user-interface texts: the component every dialog carries,
// which opens the language project editor on its shortcut (F3) for the dialog's text
// categories; the editor itself, which shows the entries of the language project in a
// display and an edit language, searches, saves the range-item files and compiles the
// language file; and the language choice dialog.
#include <QDialog>
#include <QKeySequence>
#include <QApplication>
#include <QPointer>
#include <QTreeWidget>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/lang/languageproject.h"
#include "base/lang/languages.h"
#include "base/lang/languageeditorservices.h"
#include "base/text/searchtool.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QToolButton;


class TLanguageProjectEditor : public QObject {
  Q_OBJECT
 public:
  explicit TLanguageProjectEditor(QWidget* owner);
  ~TLanguageProjectEditor() override;

  void SetLanguageProject(const QString& fileName);  // keeps the file-name part
  const QString& GetLanguageProject() const { return LanguageProject; }
  // The project file the shortcut opens: the project name in the program folder, found in any
  // case (FindFileAnyCase).
  QString ProjectFileName() const;
  bool IsHooked() const { return hooked_; }
  // Stops reacting to the owner's keys.
  void UnhookOwner();

  bool Enabled = true;
  QStringList Categories;
  QKeySequence ShortCut = QKeySequence(Qt::Key_F3);
  QKeySequence ShortCut2;
  bool AutoReload = true;
  std::function<void(TLanguageProjectEditor*)> OnCompiled;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Compiled();
  QPointer<QWidget> owner_;
  QString LanguageProject = QStringLiteral("BRELOX.dlp");
  bool hooked_ = false;
};

// Installs the editors' part of DeactivateAllLanguageEditors (base/lang/languageeditorservices.h).
void InstallLanguageEditorUi();

// The editor for the categories (nullopt: the entries without category); true on OK.
bool EditLanguageProject(const QString& projectFileName, const std::optional<QStringList>& categories,
                         std::function<void()> onCompiled);

bool SelectLanguages(uint8_t& display, uint8_t& edit, tLanguageSet languages);

class tDlgSelectLanguages : public QDialog {
  Q_OBJECT
 public:
  explicit tDlgSelectLanguages(tLanguageSet languages, QWidget* parent = nullptr);
  void SetLanguages(uint8_t display, uint8_t edit);
  uint8_t DisplayLanguage() const;
  uint8_t EditLanguage() const;

  QLabel* LblText = nullptr;
  QComboBox* CBoxDisplayLanguage = nullptr;
  QComboBox* CBoxModifyLanguage = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateOk();
};

// One loaded range of the editor.
struct tInfo {
  tInfo(langproject::tRange* range, QString fileName, std::unique_ptr<tRangeItems> items);
  langproject::tRange* Range;  // not owned
  QString FileName;
  std::unique_ptr<tRangeItems> RangeItems;
  bool IsModified() const { return RangeItems->IsModified(); }
};

// The tree of the editor; ends a running cell edit on request.
class tEditorTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  void EndEdit() {
    QWidget* editor = QApplication::focusWidget();
    if (state() == QAbstractItemView::EditingState && editor && editor->parentWidget() == viewport()) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
};

class tDlgLanguageProjectEditor : public QDialog {
  Q_OBJECT
 public:
  tDlgLanguageProjectEditor(const QString& projectFileName, const std::optional<QStringList>& categories,
                            QWidget* parent = nullptr);
  ~tDlgLanguageProjectEditor() override;

  void done(int r) override;

  void Refresh();
  bool IsModified() const;
  QString CaptionText() const;
  // "&Sprachauswahl...": choose the languages and refresh on OK.
  bool ChooseLanguages();
  // "&Einträge speichern" (with its question) and the save itself.
  bool SaveEntries(bool ask);
  void Compile();
  // One find request: pattern and options; true when a cell was found.
  bool FindNext(const QString& pattern, bool matchCase, bool wholeWord, bool down);
  void StartSearch();
  // The text of a cell as shown (column 0 display, 1 edit with fall-back).
  QString CellText(int row, int column) const;
  bool CellColoured(int row, int column) const;
  int RowCount() const;
  langproject::tRangeItem* RowItem(int row) const;
  const std::vector<std::unique_ptr<tInfo>>& Infos() const { return infos_; }
  uint8_t DisplayLanguage = kLanguageNone;
  uint8_t EditLanguage = kLanguageNone;
  std::function<void()> OnCompiled;

  tEditorTree* VTItems = nullptr;
  QLabel* PanelStatus = nullptr;
  QCheckBox* CBoxBackups = nullptr;
  QToolButton* BtnSelectLanguages = nullptr;
  QToolButton* BtnSearch = nullptr;
  QToolButton* BtnSave = nullptr;
  QToolButton* BtnCompile = nullptr;
  QAction* ActSelectLanguages = nullptr;
  QAction* ActSearch = nullptr;
  QAction* ActSave = nullptr;
  QAction* ActCompile = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QDialog* FindDialog = nullptr;
  QLineEdit* FindText = nullptr;
  QCheckBox* FindMatchCase = nullptr;
  QCheckBox* FindWholeWord = nullptr;
  QCheckBox* FindUp = nullptr;
  QPushButton* FindButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ReadSettings();
  void WriteSettings();
  void LoadRanges();
  bool CloseQuery();  // false: stay open
  void UpdateCaption();
  void FillCell(QTreeWidgetItem* row, int column);
  void CellEdited(QTreeWidgetItem* row, int column);
  void AskLanguagesOnShow();

  QString projectFileName_;
  std::optional<QStringList> categories_;
  std::unique_ptr<tLanguageProject> project_;
  std::vector<std::unique_ptr<tInfo>> infos_;
  tSearchTool search_;
  tLanguageSet languages_ = 0;
  int lastHitColumn_ = -1;
  int lastHitRow_ = -1;
  bool filling_ = false;
  bool asked_ = false;
  bool closing_ = false;
};

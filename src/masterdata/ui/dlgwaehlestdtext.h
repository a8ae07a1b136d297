#pragma once
// The standard-text selection dialog: the user picks a work method of the work-method
// catalogue and one standard text (single choice) or several checked ones (multiple choice),
// optionally seeing each text's standard remark. Typing a code in the code field selects the
// matching work method and standard text. Layout options live in the user's section
// "DlgWaehleStdText" of the settings file.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/stream/exceptions.h"
#include "masterdata/grundliste.h"
#include "masterdata/standardliste.h"
#include "masterdata/stdbemerkung.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// No work method can be offered (language text 943).
class EKeineArbeitsverfahren : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr int kDlgWaehleStdTextHelpContext = 60010;

class tDlgWaehleStdText : public QDialog {
  Q_OBJECT
 public:
  // Art 0 offers every work method of the catalogue, Art 1 only those whose standard-text
  // file exists. A non-empty code is typed into the code field. Raises EKeineArbeitsverfahren
  // when no work method is offered.
  tDlgWaehleStdText(uint8_t art, bool mehrfachAuswahl, const QString& code, QWidget* parent = nullptr);
  ~tDlgWaehleStdText() override;

  // The checked standard texts in list order (multiple choice only; nullptr otherwise and at
  // the end): the list's own entries, or copies that the caller owns.
  tStandardtext* GetFirstSelected();
  tStandardtext* GetNextSelected();
  std::unique_ptr<tStandardtext> GetFirstSelectedCopy();
  std::unique_ptr<tStandardtext> GetNextSelectedCopy();

  tGrundtext* GetSelectedAV() const;
  QString GetSelectedAVCode() const;
  tStandardtext* GetSelectedStdText() const;

  // Captions from the language texts.
  void SetCaptions();

  // Called where the dialog beeps (a code that matches nothing); the platform's beep unless
  // replaced.
  std::function<void()> OnBeep;

  QWidget* PanelBack;
  QSplitter* SplitterTop;
  QWidget* PanelTop;
  QLabel* LblAV;
  QTreeWidget* LViewAV;
  QWidget* PanelMid;
  QLabel* LblStdTexte;
  QTreeWidget* LViewStdTexte;
  QWidget* PanelBottom;
  QPlainTextEdit* MemoBem;
  QLabel* LblCode;
  QLineEdit* EditCode;
  QCheckBox* CBoxBemVisible;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;
  QAction* ActionWordWrap;
  QAction* ActionMarkAll;
  QAction* ActionUnmarkAll;
  QAction* ActionInvertMark;
  QAction* ActionBemVisible;
  QMenu* PMenuStdTexte;
  QMenu* PMenuBem;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadSettings();
  void WriteSettings();
  void UpdateAV();
  void UpdateStdTexte();
  void UpdateCode();
  void ShowBemerkung();
  void AVSelected();
  void StdTextSelected();
  void CodeEdited();
  void SetWordWrap(bool on);
  void SetMarks(int mode);  // 0 uncheck, 1 check, 2 invert
  tStandardtext* NextChecked();
  void Beep();
  void FitColumns();
  static void ClearSelection(QTreeWidget* view);

  bool Schliessen = false;
  bool InCodeChange = false;
  bool MehrfachAuswahl = false;
  std::unique_ptr<tAVListe> AVListe;
  std::unique_ptr<tStandardliste> StdTexte;
  uint8_t Art = 0;
  tBemerkungDatei BemDatei{};
  int BemStatus = -1;
  int Iterator = 0;
  int TopHeight = -1;
};

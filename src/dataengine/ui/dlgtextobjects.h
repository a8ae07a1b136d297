#pragma once
// The prompt-text dialog: one labelled edit per entry of an input-query list, asked before a
// form is printed. The texts the user changed are written back into the entries' answers
// however the dialog is closed.
#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;
class TFormIni;
class tInputQueryInfos;

class tDlgTextObjects : public QDialog {
 public:
  // A nil list raises "Ungültige Infoliste (tDlgTextObjects.Create).".
  explicit tDlgTextObjects(tInputQueryInfos* infos, QWidget* parent = nullptr);

  tInputQueryInfos* Infos;  // not owned
  QScrollArea* ScrollBox;
  QPushButton* BtnClose;
  TFormIni* FormIni;
  std::vector<QLineEdit*> Edits;  // in list order; each edit's "Tag" is its entry's index

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildEntries();
  void StoreAnswers();
  bool stored_ = false;
};

#pragma once
// The change-protocol viewer: one tab per work place that holds sequence sections, and the
// protocol lines of the chosen work place, numbered.
#include <QDialog>
#include <QStringList>
#include <memory>

#include "study/protokollliste.h"

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTabBar;
class tProtokollStudie;

inline constexpr int kDlgProtokollHelpContext = 23500;

class TDlgProtokoll : public QDialog {
  Q_OBJECT
 public:
  // The study is not owned; it must outlive the dialog.
  explicit TDlgProtokoll(tProtokollStudie* studie, QWidget* parent = nullptr);
  ~TDlgProtokoll() override;

  // The lines the list shows: the 1-based row number right-aligned in 4, two blanks, the
  // entry's print line.
  QStringList GetZeilen() const;

  QTabBar* TabSet;
  QLabel* Header;
  QListView* ListBox;
  QPushButton* BtnOK;
  QPushButton* BtnHilfe;

 protected:
  void changeEvent(QEvent* event) override;
  void done(int result) override;

 private:
  void SetTexts();
  void TabChanged(int index);
  void ShowHelp();

  tProtokollStudie* Studie_;
  std::unique_ptr<tAPProtokollListe> Liste_;
  QStringListModel* Model_;
};

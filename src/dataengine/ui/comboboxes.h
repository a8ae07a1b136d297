#pragma once
// The owner-drawn combo box that shows item texts in columns at tab stops, and that combo box
// as the in-place editor of a table cell.
#include <QComboBox>

#include "platform/ui/tablecell.h"
#include "printing/tabcollection.h"

class tBreloxCustomComboBox : public QComboBox {
 public:
  explicit tBreloxCustomComboBox(QWidget* parent = nullptr);
  ~tBreloxCustomComboBox() override;

  tTabCollection& Tabs() { return tabs_; }
  const tTabCollection& Tabs() const { return tabs_; }
  bool ClipToCell() const { return clip_; }
  void SetClipToCell(bool value) { clip_ = value; }

  // Draws item index into rect: the background in the normal or selected colour, then the
  // text in its columns. False (nothing drawn) without tab stops or for no item.
  bool DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  tTabCollection tabs_;
  bool clip_ = true;
};

// A combo box editing for a table cell: keys the cell claims go to the table, Tab, Enter and
// Esc never reach the edit text, and the table learns when the editor gets the focus.
class tBreloxTCComboBoxEdit : public tBreloxCustomComboBox {
 public:
  explicit tBreloxTCComboBoxEdit(platform::tTableCell* cell, QWidget* parent = nullptr);
  ~tBreloxTCComboBoxEdit() override;
  platform::tTableCell* Cell() const { return cell_; }
  // Hands the key to the table when the cell claims it; true when handled.
  bool FilterTableKey(int key, Qt::KeyboardModifiers modifiers);
  // Whether the dialog should give this control Tab keys.
  bool WantsTab() const;
  // Installs the filter on the inner edit text (after setEditable).
  void HookEdit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  platform::tTableCell* cell_;
  QObject* hookedEdit_ = nullptr;
};

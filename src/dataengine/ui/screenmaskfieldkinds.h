#pragma once
// The eleven field-control kinds of a screen mask, one per set of data types, and the three
// window controls made for them: the media panel tMediaPanelEx, the check box tCheckBoxEx and
// the time-kind combo box tBreloxComboBoxEx. Each kind creates its control in CreateControl,
// sets it up from the screen-mask field in InitControl and moves values through the entry
// transfers (entrytransfers.h).
#include <QCheckBox>
#include <QPointer>
#include <QTextEdit>

#include "dataengine/screenmask/screenmaskcontrolfactory.h"
#include "dataengine/ui/comboboxes.h"
#include "dataengine/ui/datetimefields.h"
#include "dataengine/ui/entryfields.h"
#include "dataengine/ui/screenmaskcontrols.h"
#include "dataengine/ui/unitfields.h"
#include "media/ui/mediapanel.h"

// ---- the three window controls -------------------------------------------------------------

class tMediaPanelEx : public TMediaPanel {
 public:
  // A nil field control raises "Ungültiges Element." (tMediaPanelEx.Create).
  explicit tMediaPanelEx(tScreenMaskFieldCtrl* fieldCtrl);
  // In browse mode editing begins first; without edit mode (or with an erroneous value) the
  // menu's commands stay disabled.
  void PopupMenuPopup() override;
  tScreenMaskFieldCtrl* FieldCtrl;
};

class tCheckBoxEx : public QCheckBox {
 public:
  // A nil field control raises "Ungültiges Element." (tCheckBoxEx.Create).
  explicit tCheckBoxEx(tScreenMaskFieldCtrl* fieldCtrl);
  void SetShowError(bool value);
  tScreenMaskFieldCtrl* FieldCtrl;
  uint8_t ReadOnly = 0;
  uint8_t ShowError = 0;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

class tBreloxComboBoxEx : public tBreloxCustomComboBox {
 public:
  // A nil field control raises "Ungültiges Element." (tBreloxComboBoxEx.Create).
  explicit tBreloxComboBoxEx(tScreenMaskFieldCtrl* fieldCtrl);
  void SetShowError(bool value);
  void SetErrorText(const QString& value);
  tScreenMaskFieldCtrl* FieldCtrl;
  uint8_t ReadOnly = 0;
  uint8_t ShowError = 0;
  QString ErrorText;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};

// ---- the entry-control kinds ---------------------------------------------------------------

// The common part of the seven kinds on the data-entry fields.
class tScreenMaskEntryCtrl : public tScreenMaskFieldCtrl {
 public:
  using tScreenMaskFieldCtrl::tScreenMaskFieldCtrl;
  void ReleaseControl() override;
  void TransferData(bool toControl) override;
  QWidget* GetControl() const override { return Entry; }
  bool GetModified() const override;
  void SetModified(bool value) override;
  bool IsValid() const override;
  bool IsReadOnly() const override;
  bool CanUndo() const override;
  bool HasText() const override;
  bool HasSelection() const override;
  void SetColor(const QColor& color) override;
  void SetFontColor(const QColor& color) override;
  void SetFontStyle(uint8_t style) override;
  void SelectText() override;
  void DeselectText() override;
  void SetErrorDisplay(const QString& text, bool show) override;
  void Undo() override;
  void CutToClipboard() override;
  void CopyToClipboard() override;
  void PasteFromClipboard() override;
  void ClearSelection() override;

  QPointer<tBreloxBaseEntryField> Entry;

 protected:
  // Gives the entry control the host's controller and popup menu and hooks its events.
  void PrepareEntry(tBreloxBaseEntryField* entry);
  void ApplyCaret(bool visible) override;
  // Steps 3-10 of InitControl after the kind's own set-up. maxLengthEx false: the plain
  // maximum length; zeroDisplay: the kind shows zero as the attributes say.
  void InitCommon(bool maxLengthEx, bool zeroDisplay);
  // "Ungültiges Datenfeld." for a field without path (or, with resolve, with an unresolved one).
  void CheckField(const QString& routine, bool resolve) const;
  void CheckValue(tDataValue* value, const QString& routine) const;

 private:
  QString saved_;  // the text when the control got the focus (what Escape restores)
};

class tScreenMaskNumCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  TBreloxSimpleField* Edit() const { return static_cast<TBreloxSimpleField*>(Entry.data()); }
};

class tScreenMaskStrCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  void ShowCaret() override;
  TBreloxSimpleField* Edit() const { return static_cast<TBreloxSimpleField*>(Entry.data()); }
};

class tScreenMaskTimeCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  TBreloxTimeField* Edit() const { return static_cast<TBreloxTimeField*>(Entry.data()); }
};

class tScreenMaskDateCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  TBreloxDateField* Edit() const { return static_cast<TBreloxDateField*>(Entry.data()); }
};

class tScreenMaskZeitCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  TBreloxZeitField* Edit() const { return static_cast<TBreloxZeitField*>(Entry.data()); }
};

class tScreenMaskDateTimeCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  void ShowCaret() override;
  TBreloxSimpleField* Edit() const { return static_cast<TBreloxSimpleField*>(Entry.data()); }
};

class tScreenMaskAdditionCtrl : public tScreenMaskEntryCtrl {
 public:
  using tScreenMaskEntryCtrl::tScreenMaskEntryCtrl;
  void CreateControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  TBreloxAdditionField* Edit() const { return static_cast<TBreloxAdditionField*>(Entry.data()); }
};

// ---- the other kinds -------------------------------------------------------------------------

class tScreenMaskMemoCtrl : public tScreenMaskFieldCtrl {
 public:
  using tScreenMaskFieldCtrl::tScreenMaskFieldCtrl;
  void CreateControl() override;
  void ReleaseControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  void TransferData(bool toControl) override;
  QWidget* GetControl() const override { return Memo; }
  void SetEnabled(bool value) override;
  bool IsReadOnly() const override;
  bool GetModified() const override;
  void SetModified(bool value) override;
  bool CanUndo() const override;
  bool HasText() const override;
  bool HasSelection() const override;
  void SelectText() override;
  void DeselectText() override;
  void SetErrorDisplay(const QString& text, bool show) override;
  void Undo() override;
  void CutToClipboard() override;
  void CopyToClipboard() override;
  void PasteFromClipboard() override;
  void ClearSelection() override;
  QPointer<QTextEdit> Memo;

 protected:
  void ApplyCaret(bool visible) override;

 private:
  void ApplyAlignment();
  Qt::Alignment alignment_ = Qt::AlignLeft;
};

class tScreenMaskCheckBoxCtrl : public tScreenMaskFieldCtrl {
 public:
  using tScreenMaskFieldCtrl::tScreenMaskFieldCtrl;
  void CreateControl() override;
  void ReleaseControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  void TransferData(bool toControl) override;
  QWidget* GetControl() const override { return CheckBox; }
  bool GetModified() const override { return Modified; }
  void SetModified(bool value) override { Modified = value; }
  bool UsesCaret() const override { return false; }
  bool IsReadOnly() const override;
  void SetErrorDisplay(const QString& text, bool show) override;
  void UpdateErrorDisplay() override;
  void Click();
  QPointer<tCheckBoxEx> CheckBox;
  uint8_t Modified = 0;
};

class tScreenMaskZABoxCtrl : public tScreenMaskFieldCtrl {
 public:
  using tScreenMaskFieldCtrl::tScreenMaskFieldCtrl;
  void CreateControl() override;
  void ReleaseControl() override;
  void InitControl();
  void TransferControlData(tDataValue* value, bool toControl) override;
  void TransferData(bool toControl) override;
  QWidget* GetControl() const override { return ComboBox; }
  void SetEnabled(bool value) override;
  bool GetModified() const override { return Modified; }
  void SetModified(bool value) override { Modified = value; }
  bool UsesCaret() const override { return false; }
  bool IsReadOnly() const override;
  void SelectText() override;
  void DeselectText() override;
  void SetErrorDisplay(const QString& text, bool show) override;
  QPointer<tBreloxComboBoxEx> ComboBox;
  uint8_t Modified = 0;
};

class tScreenMaskMediaPanelCtrl : public tScreenMaskFieldCtrl {
 public:
  using tScreenMaskFieldCtrl::tScreenMaskFieldCtrl;
  void CreateControl() override;
  void ReleaseControl() override;
  void InitControl();
  // Only showing moves data: the panel edits the attached list in place.
  void TransferControlData(tDataValue* value, bool toControl) override;
  void TransferClassFieldData(bool toObject) override;
  void TransferData(bool toControl) override;
  QWidget* GetControl() const override { return Panel; }
  bool GetModified() const override;
  void SetModified(bool value) override;
  bool UsesCaret() const override { return false; }
  void SetFontColor(const QColor& color) override;
  void SetErrorDisplay(const QString& text, bool show) override;
  void UpdateErrorDisplay() override;
  QPointer<tMediaPanelEx> Panel;
};

// Creates the field control of a kind for the screen-mask field and runs its InitControl.
tScreenMaskFieldCtrl* CreateScreenMaskFieldCtrl(tScreenMaskHost* host, tScreenMaskField* field,
                                                maskctrl::tFieldKind kind);

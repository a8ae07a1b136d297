#pragma once
// The run-time controls of a screen mask: each screen-mask object makes one on the host when
// the mask is shown. A frame or line becomes a bevel, a text a label, a picture an image view,
// and a data field a field control that wraps one entry control chosen by the field's data
// type (the kinds are in screenmaskfieldkinds.h).
//
// A field control moves its value in two steps each way: TransferClassFieldData(false) copies
// the data object's field into Value and TransferData(true) shows Value in the control;
// TransferData(false) copies the control's content into Value and TransferClassFieldData(true)
// writes Value into the object. It starts in browse mode (focusable, highlighted, no input);
// an edit key, F2 or a double click asks the host (OnQueryEdit) and, when allowed, goes into
// edit mode. The caret is the entry control's own text cursor, hidden in browse mode.
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/printing/canvas.h"

class QKeyEvent;
class tDataValue;
class tImageView;
class tScreenMaskField;
class tScreenMaskHost;
class tScreenMaskImage;
class tScreenMaskText;

// Windows virtual-key codes the field controls react to.
namespace vk {
inline constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Escape = 27, Space = 32;
inline constexpr uint16_t Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, F2 = 113;
}  // namespace vk
// The virtual key of a Qt key event (digits of the key pad 96-105); 0 for none.
uint16_t VirtualKeyOf(const QKeyEvent* event);
// Space, "0"-"9", "A"-"Z", the key-pad digits and F2.
bool IsEditKey(uint16_t key);

// A rectangle with Left <= Right and Top <= Bottom.
platform::tRect NormalizedBounds(const platform::tRect& r);
// The label's top for a text of height h (0 top, 1 centred, 2 bottom).
int32_t LabelTop(const platform::tRect& bounds, int32_t h, uint8_t vertAlign);
// A stored Windows colour (0x00BBGGRR) as a colour.
QColor MaskQColor(uint32_t colorRef);
// The screen font of a mask object: name, point size at 96 pixels per inch, style bits (bold 1,
// italic 2, underline 4, strike-out 8).
QFont MaskFont(const QString& name, uint8_t size, uint8_t style);

class tScreenMaskControl {
 public:
  // A nil host raises "Ungültige Bildschirmmaske." (tScreenMaskControl.Create).
  tScreenMaskControl(tScreenMaskHost* host, const platform::tRect& bounds);
  virtual ~tScreenMaskControl();
  tScreenMaskControl(const tScreenMaskControl&) = delete;
  tScreenMaskControl& operator=(const tScreenMaskControl&) = delete;

  virtual void CreateControl() = 0;
  // Removes what the control hooked into its window control; runs before the control is freed.
  virtual void ReleaseControl() {}

  tScreenMaskHost* Host = nullptr;
  platform::tRect Bounds;  // normalised

  // Runs CreateControl, then enters the control into the host's list and hands it to the host.
  template <class T>
  static T* Make(std::unique_ptr<T> control) {
    T* raw = control.get();
    tScreenMaskControl* base = raw;
    base->CreateControl();
    base->Register();
    base->HandToHost(std::move(control));
    return raw;
  }

 protected:
  virtual void Register();
  void HandToHost(std::unique_ptr<tScreenMaskControl> self);
};

class tScreenMaskFrameCtrl : public tScreenMaskControl {
 public:
  using tScreenMaskControl::tScreenMaskControl;
  void CreateControl() override;
  // Bevel shapes: box 0, frame 1, top line 2, bottom line 3, left line 4, right line 5.
  void SetShape(uint8_t shape);
  QPointer<QFrame> Bevel;
  uint8_t Shape = 0;
};

class tScreenMaskLabelCtrl : public tScreenMaskControl {
 public:
  using tScreenMaskControl::tScreenMaskControl;
  void CreateControl() override;
  void SetText(const tScreenMaskText* textObject);
  QPointer<QLabel> Label;
};

class tScreenMaskImageCtrl : public tScreenMaskControl {
 public:
  using tScreenMaskControl::tScreenMaskControl;
  void CreateControl() override;
  // Places the view and loads the picture; a failure raises "Fehler beim Laden des Bildes
  // "<stored name>"." with a line feed, a carriage return and the failure's message.
  void LoadImage(const tScreenMaskImage* imageObject);
  QPointer<tImageView> ImageView;
};

class tScreenMaskFieldCtrl : public tScreenMaskControl {
 public:
  tScreenMaskFieldCtrl(tScreenMaskHost* host, tScreenMaskField* field, const platform::tRect& bounds);
  ~tScreenMaskFieldCtrl() override;

  virtual void TransferClassFieldData(bool toObject);
  virtual void TransferControlData(tDataValue* value, bool toControl) = 0;
  virtual void TransferData(bool toControl) = 0;
  virtual QWidget* GetControl() const { return nullptr; }
  // The control's identity as a number; 0 without control.
  virtual quintptr GetHandle() const;
  virtual bool GetModified() const { return false; }
  virtual void SetModified(bool) {}
  virtual bool GetEnabled() const;
  virtual void SetEnabled(bool value);
  virtual bool CanFocus() const { return true; }
  virtual bool IsFocused() const;
  virtual int GetTabOrder() const;
  virtual void SetTabOrder(int value);
  virtual bool UsesCaret() const { return true; }
  virtual bool IsValid() const { return true; }
  virtual bool IsReadOnly() const { return false; }
  virtual bool CanUndo() const { return false; }
  virtual bool HasText() const { return false; }
  virtual bool HasSelection() const { return false; }
  virtual void SetColor(const QColor&) {}
  virtual void SetFontColor(const QColor&) {}
  virtual void SetFontStyle(uint8_t) {}
  virtual void SelectText() {}
  virtual void DeselectText() {}
  virtual void ShowCaret();
  virtual void HideCaret();
  virtual void SetErrorDisplay(const QString&, bool) {}
  virtual void UpdateErrorDisplay();
  virtual void FocusControl(bool highlight);
  virtual void Undo();
  virtual void CutToClipboard();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual void ClearSelection();
  virtual void SelectAll() { SelectText(); }

  // Font colour, background and font style from the value's display attributes. A control
  // without field raises "Ungültiges Feldobjekt.".
  void UseDataValueAttributes();
  // The entry controls' user validation: code 0x8001 and the controller's error text when the
  // data object refuses the control's content.
  void Validate(int& code);
  // Asks the host; edit mode when allowed and the host is not read-only. True when editing.
  bool BeginEdit();

  // Window events (the kinds hook them to their control).
  void FieldEnter();
  void FieldExit();
  // Key is a virtual key; the handler sets it to 0 to swallow it.
  void FieldKeyDown(uint16_t& key);
  // Ch is the typed character; the handler sets it to 0 to swallow it.
  void FieldKeyPress(QChar& ch);
  void FieldDblClick();

  bool CaretShown() const { return caretShown_; }
  // The value's display attributes (those of the element value for a path through a list).
  tDataValue* AttributeValue() const;

  tScreenMaskField* Field = nullptr;  // not owned
  std::unique_ptr<tDataValue> Value;
  uint8_t Editing = 0;

 protected:
  void Register() override;
  // The read-only state a shown value asks for: 0 the prepared attribute, 1 read-only, other
  // values editable.
  bool ValueReadOnly() const;
  // The browse-mode highlight of focus gain and FocusControl.
  void Highlight();
  // Shows or hides the control's own text cursor.
  virtual void ApplyCaret(bool visible);
  // Routes the control's key, double-click and focus events to the handlers; with withFocusOut
  // false the kind reports focus loss itself (after the entry control's validation).
  void HookEvents(QWidget* control, bool withKeys, bool withFocusOut);
  void UnhookEvents();
  // Whether the path passes through a list element (the value's element is moved then).
  bool PathInList() const;

 private:
  friend class tFieldCtrlEventFilter;
  std::unique_ptr<QObject> filter_;
  bool caretShown_ = false;
  int tabOrder_ = -1;
};

// Builds the controls for the screen-mask objects (installed by InstallDataengineUi).
void InstallScreenMaskControls();

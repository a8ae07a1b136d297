#pragma once
// What the run-time controls of a screen mask require of the window that holds them (the
// screen-mask host): its lists, the data object, the entry-field controller, the popup menu,
// the read-only flag, the update mode and the four events with the routines that fire them.
// The host window itself is the caller's (a class that also derives from QWidget); it owns the
// controls made for it and frees them before its child windows go.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class tStreamable;
class tScreenMaskControl;
class tScreenMaskFieldCtrl;

// The entry-field controller: carries the text of a failed validation and reports the errors
// of the entry fields it is given to (through OnError when assigned, else as an error box).
class tEntryController {
 public:
  // The error code of a validation refused by the data object.
  static constexpr int kUserValidationError = 0x8001;

  QString ErrorText;
  std::function<void(QWidget* control, int code, const QString& text)> OnError;
  // The text of an error code: ErrorText for a refused validation, else the entry field's own.
  QString ErrorMessage(int code) const;
  void DoOnError(QWidget* control, int code);
};

class tScreenMaskHost {
 public:
  tScreenMaskHost() = default;
  virtual ~tScreenMaskHost();
  tScreenMaskHost(const tScreenMaskHost&) = delete;
  tScreenMaskHost& operator=(const tScreenMaskHost&) = delete;

  // The window that owns and parents the controls.
  virtual QWidget* HostWindow() = 0;

  // Fire the events when assigned.
  void DoFieldEnter(tScreenMaskFieldCtrl* ctrl);
  void DoFieldExit(tScreenMaskFieldCtrl* ctrl);
  void DoFieldDblClick(tScreenMaskFieldCtrl* ctrl);
  // The query event's answer (true without a handler), never true while ReadOnly is set.
  bool DoQueryEdit(bool& allowed);

  // Takes a control made for this host (the factories do this).
  void Keep(std::unique_ptr<tScreenMaskControl> control);
  // Releases and frees every control; the lists are empty afterwards.
  void FreeControls();

  std::vector<tScreenMaskControl*> Controls;         // every control, in creation order
  std::vector<tScreenMaskFieldCtrl*> FieldControls;  // the field controls, in creation order
  tStreamable* DataObject = nullptr;                 // not owned; may be nil
  tEntryController* Controller = nullptr;            // not owned
  QMenu* PopupMenu = nullptr;                        // not owned
  uint8_t ReadOnly = 0;
  uint8_t UpdateMode = 0;
  std::function<void(tScreenMaskFieldCtrl*)> OnFieldEnter;
  std::function<void(tScreenMaskFieldCtrl*)> OnFieldExit;
  std::function<void(bool& allow, tScreenMaskHost* host)> OnQueryEdit;
  std::function<void(tScreenMaskFieldCtrl*)> OnFieldDblClick;

 private:
  std::vector<std::unique_ptr<tScreenMaskControl>> owned_;
};

#pragma once
// The message routines every part of the program uses to report and ask. Titles and button
// captions come from the loaded language file (built-in German captions while none is
// loaded); every box goes through the presenter seam of the platform layer. While the
// application terminates, the routines that have a fallback show the plain system box.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/messagepresenter.h"

// Dialog kinds.
enum tMsgDlgType : uint8_t {
  mtWarning = 0,
  mtError = 1,
  mtInformation = 2,
  mtConfirmation = 3,
  mtCustom = 4,
};

// Buttons, in display order; a button set holds bit n for button n.
enum tMsgDlgBtn : uint8_t {
  mbYes = 0,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
};
using tMsgDlgButtons = uint16_t;
constexpr tMsgDlgButtons MsgButton(tMsgDlgBtn b) { return static_cast<tMsgDlgButtons>(1u << b); }

// The title of a kind and the caption of a button as the dialogs show them now.
QString MessageDialogTitle(tMsgDlgType kind);
QString MessageButtonCaption(tMsgDlgBtn button);

// The request a dialog of that kind and buttons is built from (title, buttons with names,
// captions and answers, default and cancel button).
platform::MessageRequest BuildMessageRequest(const QString& msg, tMsgDlgType kind,
                                             tMsgDlgButtons buttons);
// Shows the dialog modally; the answer (modal result) of the button chosen.
int ShowMessageDialog(const QString& msg, tMsgDlgType kind, tMsgDlgButtons buttons,
                      int helpContext = 0);

// The lines a message about a file ends with: the file's name in quotes and, when known, the
// reason, each on a line of its own.
QString FileAndReason(const QString& fileName, const QString& reason);
// The reason of a failed read or write in words followed by its status code, never the code
// first or alone: "<reason> (Fehlercode <code>)", the reason alone for code 0 (without a
// reason: that the system names none).
QString ReasonWithCode(const QString& reason, int code);

void ShowError(const QString& text);
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
// True only for Yes.
bool AskYesNo(const QString& text);
// 6 Yes, 7 No, 2 Cancel.
int AskYesNoCancel(const QString& text);
// 6 Yes, 7 No, 2 Cancel, 8 All.
int AskYesNoCancelAll(const QString& text);
// A question with the warning kind; true only for Yes.
bool AskWarningYesNo(const QString& text);
// The hint with the check box "diesen Hinweis nicht mehr anzeigen"; dontShowAgain presets
// the check box and receives its state.
void ShowInfoNoLonger(const QString& text, bool& dontShowAgain);

// Asks for one line of text (OK and Cancel): true for OK, with the text entered in value
// (value presets the entry).
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

// The one non-modal information window for short notes while the program works, shown by
// the presenter. Showing while one is shown (and updating while none is) puts the text into
// the window.
void ShowInfoWindow(const QString& msg);
void UpdateInfoWindow(const QString& msg);
void CloseInfoWindow();
bool InfoWindowShown();

// Hooks of the application object: whether the application terminates, and its title
// (the title of the custom kind).
void SetApplicationTerminatingSource(std::function<bool()> source);
void SetApplicationTitleSource(std::function<QString()> source);

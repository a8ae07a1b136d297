/*
 * Builds every message box as a platform::MessageRequest and hands it to the platform presenter.
 * BuildMessageRequest picks the kind, the title and the buttons, with captions from the language
 * file or built-in German ones, and the Show and Ask routines wrap it. The terminating and title
 * hooks live in function-local statics set by the two Set routines. While the terminating hook
 * reports true, routines called with the fallback flag ask for the plain system box. Each modal
 * box is shown under CursorGuard.
 */
#include "base/lang/messages.h"

#include <QGuiApplication>
#include <QCursor>

#include "base/lang/languagetexts.h"
#include "platform/hooks.h"

namespace {

struct ButtonInfo {
  const char* name;
  int textNr;             // 0: the fixed caption in both cases
  const char16_t* fixed;  // caption without language file
  int answer;
};

// Indexed by tMsgDlgBtn, so its order must follow the enum. Cancel and Abort share one text
// number, and Help answers mrNone.
constexpr ButtonInfo kButtons[11] = {
    {"Yes", 412, u"Ja", platform::mrYes},
    {"No", 413, u"Nein", platform::mrNo},
    {"OK", 289, u"OK", platform::mrOk},
    {"Cancel", 43, u"Abbruch", platform::mrCancel},
    {"Abort", 43, u"Abbruch", platform::mrAbort},
    {"Retry", 414, u"Wiederholen", platform::mrRetry},
    {"Ignore", 415, u"Ignorieren", platform::mrIgnore},
    {"All", 416, u"Alle", platform::mrAll},
    {"NoToAll", 0, u"Alle nein", platform::mrNoToAll},
    {"YesToAll", 0, u"Alle ja", platform::mrYesToAll},
    {"Help", 417, u"Hilfe", platform::mrNone},
};

std::function<bool()>& terminatingSource() {
  static std::function<bool()> f;
  return f;
}
std::function<QString()>& titleSource() {
  static std::function<QString()> f;
  return f;
}

// False while no hook is set.
bool applicationTerminating() { return terminatingSource() && terminatingSource()(); }

QString applicationTitle() {
  // Without a title hook, the Qt application name is used.
  if (titleSource()) return titleSource()();
  return QCoreApplication::applicationName();
}

platform::MessageKind presenterKind(tMsgDlgType kind) {
  switch (kind) {
    case mtWarning: return platform::MessageKind::Warning;
    case mtError: return platform::MessageKind::Error;
    case mtInformation: return platform::MessageKind::Information;
    case mtConfirmation: return platform::MessageKind::Question;
    case mtCustom: break;
  }
  return platform::MessageKind::Custom;
}

// The default cursor while a box is shown, the saved one afterwards.
class CursorGuard {
 public:
  CursorGuard() {
    // The override cursor is touched only under a QGuiApplication, so a plain QCoreApplication, or
    // no application at all, leaves the cursor alone.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
      active_ = true;
    }
  }
  ~CursorGuard() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  bool active_ = false;
};

// Shows through the presenter, as the plain system box while the application terminates.
int present(const QString& msg, tMsgDlgType kind, tMsgDlgButtons buttons, bool withFallback) {
  CursorGuard cursor;
  platform::MessageRequest r = BuildMessageRequest(msg, kind, buttons);
  // The system box is asked for only when the caller allows the fallback and the terminating hook
  // reports true.
  r.systemBox = withFallback && applicationTerminating();
  return platform::messagePresenter().present(r);
}

}  // namespace

QString MessageDialogTitle(tMsgDlgType kind) {
  // Asks only once whether a language file is open. With one open, the titles are text numbers,
  // which come back empty when the file lacks them.
  const bool file = IsLanguageFileOpen();
  switch (kind) {
    case mtWarning: return file ? GetLanguageText(409) : QStringLiteral("Warnung");
    case mtError: return file ? GetLanguageText(391) : QStringLiteral("Fehler");
    case mtInformation: return file ? GetLanguageText(410) : QStringLiteral("Information");
    case mtConfirmation: return file ? GetLanguageText(411) : QStringLiteral("Bestätigung");
    case mtCustom: break;
  }
  return applicationTitle();
}

QString MessageButtonCaption(tMsgDlgBtn button) {
  const ButtonInfo& b = kButtons[button];
  if (b.textNr != 0 && IsLanguageFileOpen()) return GetLanguageText(b.textNr);
  return QString::fromUtf16(b.fixed);
}

platform::MessageRequest BuildMessageRequest(const QString& msg, tMsgDlgType kind,
                                             tMsgDlgButtons buttons) {
  platform::MessageRequest r;
  r.kind = presenterKind(kind);
  r.title = MessageDialogTitle(kind);
  r.text = msg;
  // Walks the buttons by enum number up to mbHelp, so they appear in enum order whatever order the
  // caller combined the bits in. Each button carries its caption, its modal result and the enum
  // name as its name.
  for (int i = 0; i <= mbHelp; ++i) {
    if (!(buttons & MsgButton(static_cast<tMsgDlgBtn>(i)))) continue;
    r.buttons.push_back({MessageButtonCaption(static_cast<tMsgDlgBtn>(i)), kButtons[i].answer,
                         QString::fromLatin1(kButtons[i].name)});
  }
  // Default: OK, else Yes, else Retry. Cancel: Cancel, else No, else OK.
  if (buttons & MsgButton(mbOK)) r.defaultAnswer = platform::mrOk;
  else if (buttons & MsgButton(mbYes)) r.defaultAnswer = platform::mrYes;
  else r.defaultAnswer = platform::mrRetry;
  // Example: with Yes, No and Cancel, Yes is the default and Cancel answers a cancel. With only
  // Yes and No, No answers a cancel.
  if (buttons & MsgButton(mbCancel)) r.cancelAnswer = platform::mrCancel;
  else if (buttons & MsgButton(mbNo)) r.cancelAnswer = platform::mrNo;
  else r.cancelAnswer = platform::mrOk;
  return r;
}

int ShowMessageDialog(const QString& msg, tMsgDlgType kind, tMsgDlgButtons buttons, int helpContext) {
  CursorGuard cursor;
  platform::MessageRequest r = BuildMessageRequest(msg, kind, buttons);
  // Unlike the Show and Ask routines, this path never asks for the system box; it passes the help
  // context instead.
  r.helpContext = helpContext;
  return platform::messagePresenter().present(r);
}

QString FileAndReason(const QString& fileName, const QString& reason) {
  // The text starts with CR, so when appended to a message it opens a new line. For example, name
  // a.txt with reason "gone" gives CR, "a.txt", CR, gone.
  QString lines = QStringLiteral("\r\"%1\"").arg(fileName);
  if (!reason.isEmpty()) lines += u'\r' + reason;
  return lines;
}

QString ReasonWithCode(const QString& reason, int code) {
  if (code == 0) return reason;
  // Code 5 with no reason gives the fixed sentence followed by " (Fehlercode 5)".
  const QString words = reason.isEmpty() ? QStringLiteral("Das System nennt keinen Grund.") : reason;
  return words + QStringLiteral(" (Fehlercode %1)").arg(code);
}

void ShowError(const QString& text) { present(text, mtError, MsgButton(mbOK), true); }
void ShowInfo(const QString& text) { present(text, mtInformation, MsgButton(mbOK), true); }
void ShowWarning(const QString& text) { present(text, mtWarning, MsgButton(mbOK), true); }

bool AskYesNo(const QString& text) {
  return present(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo), true) == platform::mrYes;
}

int AskYesNoCancel(const QString& text) {
  return present(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel), true);
}

int AskYesNoCancelAll(const QString& text) {
  // Unlike AskYesNoCancel, no fallback to the system box here, and none in AskWarningYesNo either.
  return present(text, mtConfirmation,
                 MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel) | MsgButton(mbAll), false);
}

bool AskWarningYesNo(const QString& text) {
  return present(text, mtWarning, MsgButton(mbYes) | MsgButton(mbNo), false) == platform::mrYes;
}

void ShowInfoNoLonger(const QString& text, bool& dontShowAgain) {
  try {
    CursorGuard cursor;
    // Built by hand rather than through BuildMessageRequest, so the title and captions stay German
    // even with a language file open. The check-box state is read back from r after present
    // returns.
    platform::MessageRequest r;
    r.kind = platform::MessageKind::Information;
    r.title = QStringLiteral("Hinweis");
    r.text = text;
    r.buttons = {{QStringLiteral("OK"), platform::mrOk, QStringLiteral("BtnOk")}};
    r.defaultAnswer = platform::mrOk;
    r.cancelAnswer = platform::mrOk;
    r.checkBoxText = QStringLiteral("diesen Hinweis nicht mehr anzeigen");
    r.checkBoxChecked = dontShowAgain;
    platform::messagePresenter().present(r);
    dontShowAgain = r.checkBoxChecked;
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Fehler bei der Anzeige des Dialogs (Hinweis).\r") + QString::fromUtf8(e.what()));
  }
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  CursorGuard cursor;
  // Built as the custom kind, whose title is then replaced by caption.
  platform::MessageRequest r = BuildMessageRequest(prompt, mtCustom, MsgButton(mbOK) | MsgButton(mbCancel));
  r.title = caption;
  r.textInput = true;
  r.inputText = value;
  // Any answer but OK leaves value as it was.
  if (platform::messagePresenter().present(r) != platform::mrOk) return false;
  value = r.inputText;
  return true;
}

void ShowInfoWindow(const QString& msg) {
  try {
    platform::messagePresenter().showInfoWindow(MessageDialogTitle(mtInformation), msg);
  } catch (const std::exception& e) {
    // On failure, the window is closed before the error box is shown.
    CloseInfoWindow();
    ShowError(QStringLiteral("Fehler beim Anzeigen des Dialogs (Informationen).\r") + QString::fromUtf8(e.what()));
  }
}

// Updating is the same call as showing.
void UpdateInfoWindow(const QString& msg) { ShowInfoWindow(msg); }

void CloseInfoWindow() { platform::messagePresenter().closeInfoWindow(); }

bool InfoWindowShown() { return platform::messagePresenter().infoWindowShown(); }

void SetApplicationTerminatingSource(std::function<bool()> source) {
  // Each hook change is noted with whether a function was given; an empty function clears the
  // hook.
  platform::noteHook("SetApplicationTerminatingSource", static_cast<bool>(source));
  terminatingSource() = std::move(source);
}
void SetApplicationTitleSource(std::function<QString()> source) {
  platform::noteHook("SetApplicationTitleSource", static_cast<bool>(source));
  titleSource() = std::move(source);
}

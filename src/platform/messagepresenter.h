#pragma once
// The one seam through which every message box and question of the program is shown.
// The default presenter shows Qt dialogs; tests install a scripted presenter that records
// what was shown and answers questions from a script.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {

// Kinds of boxes; Custom has no icon and the application's title. QuestionWarning is a
// question shown with the warning icon.
enum class MessageKind { Error, Information, Warning, Question, QuestionWarning, Custom };

// Answers a presenter may give; the numbers follow the modal results of the original dialogs.
enum MessageAnswer : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

struct MessageButton {
  QString caption;
  int answer = mrOk;
  QString name;  // component name of the button ("Yes", "No", "OK", ...); may be empty
};

struct MessageRequest {
  MessageKind kind = MessageKind::Information;
  QString title;
  QString text;
  std::vector<MessageButton> buttons;  // in display order
  int defaultAnswer = mrOk;            // the button that Enter triggers
  int cancelAnswer = mrCancel;         // what Escape or closing the box answers
  QString checkBoxText;                // optional "do not show again" box
  bool checkBoxChecked = false;        // in: initial state; out: state when closed
  int helpContext = 0;
  // The plain system box (used while the application terminates): no form of our own.
  bool systemBox = false;
  // A text entry below the text (an input query): in: the preset text; out: the text entered.
  bool textInput = false;
  QString inputText;
};

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows the request modally and returns the answer of the button chosen.
  virtual int present(MessageRequest& request) = 0;
  // The one non-modal information window: shows it with title and text, or puts the text into
  // the window already shown (its title stays). It stays until closeInfoWindow.
  virtual void showInfoWindow(const QString& title, const QString& text) = 0;
  virtual void closeInfoWindow() = 0;
  virtual bool infoWindowShown() const = 0;
};

// Adapts a dialog to the main window before its controls are placed (font, hints); installed
// by the application object, absent before it exists.
void setFormAdjuster(std::function<void(QWidget*)> adjuster);
void adjustForm(QWidget* form);

// What every help button and "Hilfe > Inhalt" say: the program has no help file. The help
// contexts stay with the dialogs, as numbers, and are named in brackets (none for 0).
QString NoHelpFileText(int context = 0);

// The presenter in force; never null: the installed one, else the default one (the Qt presenter
// once the widget layer installed it, platform/ui/platformui.h), else one that shows nothing
// and answers every request with its default answer.
MessagePresenter& messagePresenter();
// Installs a presenter (not owned); nullptr restores the default presenter.
void setMessagePresenter(MessagePresenter* presenter);
// Sets the default presenter (not owned); the widget layer installs the Qt presenter.
void setDefaultMessagePresenter(MessagePresenter* presenter);

// A presenter for tests: records every request and answers from a queue; with an empty
// queue it answers the request's default answer.
class ScriptedPresenter : public MessagePresenter {
 public:
  int present(MessageRequest& request) override;
  void enqueue(int answer, bool checkBox = false) { answers_.push_back({answer, checkBox, false, {}}); }
  // The answer to an input query: the text entered and the button chosen.
  void enqueueText(const QString& text, int answer = mrOk) { answers_.push_back({answer, false, true, text}); }
  const std::vector<MessageRequest>& shown() const { return shown_; }
  QStringList texts() const;
  void clear();
  // Optional hook called for every request before answering (tests may inspect or act).
  std::function<void(const MessageRequest&)> onPresent;

  // The information window: recorded, never shown. infoWindowTexts() holds every text it
  // showed, in order; infoWindowTitle() the title it was opened with.
  void showInfoWindow(const QString& title, const QString& text) override;
  void closeInfoWindow() override { infoShown_ = false; }
  bool infoWindowShown() const override { return infoShown_; }
  const QStringList& infoWindowTexts() const { return infoTexts_; }
  const QString& infoWindowTitle() const { return infoTitle_; }

 private:
  struct Scripted {
    int answer;
    bool checkBox;
    bool hasText;
    QString text;
  };
  std::vector<MessageRequest> shown_;
  std::vector<Scripted> answers_;
  bool infoShown_ = false;
  QString infoTitle_;
  QStringList infoTexts_;
};

}  // namespace platform

/*
 * Reports errors, notes and warnings through the platform's message presenter. Each one appears as
 * a box with a single OK button and a fixed German title.
 */
#include "base/messages.h"

#include "platform/messagepresenter.h"

namespace {
void show(platform::MessageKind kind, const QString& title, const QString& text) {
  platform::MessageRequest r;
  r.kind = kind;
  r.title = title;
  r.text = text;
  r.buttons = {{QStringLiteral("OK"), platform::mrOk}};
  // Default and cancel answers are both OK, so any way of closing the box gives the same answer.
  r.defaultAnswer = platform::mrOk;
  r.cancelAnswer = platform::mrOk;
  platform::messagePresenter().present(r);
}
}  // namespace

void ShowError(const QString& text) { show(platform::MessageKind::Error, QStringLiteral("Fehler"), text); }
void ShowInfo(const QString& text) {
  show(platform::MessageKind::Information, QStringLiteral("Information"), text);
}
void ShowWarning(const QString& text) {
  show(platform::MessageKind::Warning, QStringLiteral("Warnung"), text);
}

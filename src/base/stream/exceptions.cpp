/*
 * Implements the exception base, which keeps a UTF-8 copy of its message for what(); the developer
 * exception, which may append a routine name; and the switch that decides whether it does. The
 * switch is a process-wide function stored by SetDebugSettingSource and asked by DebugSettingOn
 * each time a name is added, so the message of an EDevException depends on the source installed
 * when it is built.
 */
#include "base/stream/exceptions.h"

#include "base/text/delphiformat.h"
#include "platform/hooks.h"

namespace {
std::function<bool()>& debugSource() {
  // A function-local static exists on first use, whenever that comes.
  static std::function<bool()> source;
  return source;
}
}  // namespace

Exception::Exception(QString message, int helpContext)
    : message_(std::move(message)), helpContext_(helpContext), utf8_(message_.toStdString()) {}

void Exception::SetMessage(const QString& message) {
  message_ = message;
  // Keeps what() in step with Message().
  utf8_ = message_.toStdString();
}

EDevException::EDevException(const QString& msg, const QString& method) : Exception(msg) {
  SetMethodName(method);
}

EDevException EDevException::CreateFmt(const QString& fmt, std::initializer_list<QVariant> args,
                                       const QString& method) {
  return EDevException(DelphiFormat(fmt, args), method);
}

EDevException EDevException::CreateMethodFmt(const QString& msg, const QString& methodFmt,
                                             std::initializer_list<QVariant> args) {
  return EDevException(msg, DelphiFormat(methodFmt, args));
}

QString AddMethodNameToMessage(const QString& m, const QString& method) {
  if (method.isEmpty()) return m;
  // An empty message with method "Foo" gives "(Foo)".
  if (m.isEmpty()) return QStringLiteral("(%1)").arg(method);
  const QChar last = m.back();
  // Closing punctuation stays last: "Fehler." with "Foo" becomes "Fehler (Foo).", while "Fehler"
  // becomes "Fehler (Foo)".
  if (last == u'.' || last == u'!' || last == u'?')
    return m.left(m.size() - 1) + QStringLiteral(" (%1)").arg(method) + last;
  return QStringLiteral("%1 (%2)").arg(m, method);
}

void EDevException::SetMethodName(const QString& method) {
  if (method.isEmpty() || !DebugSettingOn()) return;
  SetMessage(AddMethodNameToMessage(Message(), method));
}

void SetDebugSettingSource(std::function<bool()> source) {
  platform::noteHook("SetDebugSettingSource", static_cast<bool>(source));
  debugSource() = std::move(source);
}

bool DebugSettingOn() {
  const auto& source = debugSource();
  return source ? source() : false;
}

void RaiseAbstractError(const QString& className, const QString& operation) {
  throw Exception(QStringLiteral("Aufruf der abstrakten Methode %1.%2.").arg(className, operation));
}

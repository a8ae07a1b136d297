#pragma once
// The system's exception classes. `Exception` is the base of all of them (a message and a
// help context); `EDevException` is what the program's own guard checks raise.

#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(QString message, int helpContext = 0);
  const QString& Message() const { return message_; }
  void SetMessage(const QString& message);
  int HelpContext() const { return helpContext_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  int helpContext_ = 0;
  std::string utf8_;
};

class EDevException : public Exception {
 public:
  EDevException(const QString& msg, const QString& method);
  static EDevException CreateFmt(const QString& fmt, std::initializer_list<QVariant> args,
                                 const QString& method);
  static EDevException CreateMethodFmt(const QString& msg, const QString& methodFmt,
                                       std::initializer_list<QVariant> args);
  // Adds the routine name to the message while the Debug setting is on.
  void SetMethodName(const QString& method);
};

// Exception classes without fields of their own.
#define TALU_DECLARE_EXCEPTION(Name)                                    \
  class Name : public Exception {                                       \
   public:                                                              \
    explicit Name(const QString& msg, int helpContext = 0) : Exception(msg, helpContext) {} \
  };
TALU_DECLARE_EXCEPTION(ERegisterClass)
TALU_DECLARE_EXCEPTION(ECollectionIndex)
TALU_DECLARE_EXCEPTION(ECollectionOverflow)
TALU_DECLARE_EXCEPTION(EStreamDirectory)
TALU_DECLARE_EXCEPTION(EStreamError)

// The message rule of SetMethodName, independent of the Debug switch.
QString AddMethodNameToMessage(const QString& message, const QString& method);

// Whether routine names are added to messages: the application object's Debug setting.
// Without an installed source (no application object) the answer is false.
void SetDebugSettingSource(std::function<bool()> source);
bool DebugSettingOn();

// "Aufruf der abstrakten Methode <Class>.<Operation>."
[[noreturn]] void RaiseAbstractError(const QString& className, const QString& operation);

#pragma once
// Shared helpers of the test programs.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <ostream>

#include "platform/messagepresenter.h"

namespace testsupport {

// The scripted presenter installed for the whole test program: no test shows a real box.
platform::ScriptedPresenter& presenter();

// Bytes from a list of values 0..255.
QByteArray bytes(std::initializer_list<int> values);
// "7C 69 05" style hex dump (upper case, blank separated).
QString hex(const QByteArray& data);
QByteArray fromHex(const char* text);

}  // namespace testsupport

// Readable QString and QByteArray values in test failure messages.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);

#pragma once
// Shared helpers of the test programs.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>

#include "platform/messagepresenter.h"

class QWidget;

namespace testsupport {

// Bound of every wait for a child process a test starts (the program, its tools, a second test
// program): a sanitizer build on a loaded machine starts and ends such a process slowly.
constexpr int kChildWaitMs = 300000;

// The scripted presenter installed for the whole test program: no test shows a real box.
platform::ScriptedPresenter& presenter();

// Bytes from a list of values 0..255.
QByteArray bytes(std::initializer_list<int> values);
// "7C 69 05" style hex dump (upper case, blank separated).
QString hex(const QByteArray& data);
QByteArray fromHex(const char* text);

// The names in a folder (files and folders, hidden ones too), sorted.
QStringList namesIn(const QString& folder);

// The full-disk check of a whole-file write. `save` writes `file` (which must exist) and
// answers whether it reported a failure. It runs once without faults to count its writes
// (the old bytes are put back afterwards), then once for every write n, which fails as on a
// full disk, and once with a failing final flush; writes are cut into pieces of `chunk` bytes.
// Each time `save` must report the failure, the file must keep its old bytes and the folder
// its old names (no temporary file left). Returns the number of writes counted.
int expectFullDiskKeepsFile(const QString& file, const std::function<bool()>& save, int64_t chunk = 16);

// The controls under `root` (itself included) that show their text cut, one line each
// ("<object name or class>: <text>"): visible single-line labels whose text is wider than the
// label, buttons and check boxes narrower than their size hint, group-box titles wider than
// the box, tab bars that need scroll buttons or shorten a tab, and visible columns of item
// views narrower than their header or contents or reaching past the view. Labels the program
// shortened itself (ending in "…") count as cut. Controls named in `skip` are passed over.
QStringList cutTexts(QWidget* root, const QStringList& skip = {});

// A test process that runs as root writes into any folder whatever its permissions: the cases of
// a folder or file that may not be written run in a child process as the unprivileged user nobody
// (65534) there, as a process of any other user runs them as itself.
bool runsAsRoot();
// Hands `path` (and, for a folder, everything in it) to the user the child processes run as, and
// lets every user reach the folders above it up to `top`; nothing to do unless the test runs as
// root.
void giveToChildUser(const QString& path, const QString& top = QString());
// A folder the child may write in (false: only read and enter), whoever the test runs as.
bool setChildMayWrite(const QString& folder, bool mayWrite);
// Root reads and writes every file and folder whatever its permissions (the capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH). While an object of this class lives, the calling thread
// works without them, so that a file that may not be read or a folder that may not be written is
// refused to root as to any other user (CI runs as root); for a user without them it changes
// nothing. Files keep their owner: root still may change the permissions of its own files back.
class WithoutRootFileRights {
 public:
  WithoutRootFileRights();
  ~WithoutRootFileRights();
  WithoutRootFileRights(const WithoutRootFileRights&) = delete;
  WithoutRootFileRights& operator=(const WithoutRootFileRights&) = delete;

 private:
  uint32_t effective_ = 0;  // the thread's effective capabilities before (the first 32)
  bool changed_ = false;
};
struct ChildRun {
  int exitCode = -1;
  QString output;  // standard output and error, in order
};
// Runs `program` to its end in the environment given, as the user of the child processes; a
// program that user cannot reach where it lies is copied into `reachable` (a folder the user can
// reach) first. A child that does not start or end fails the test.
ChildRun runChild(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  const QString& reachable);
// The bytes of every file in `folder`, by name.
std::map<QString, QByteArray> filesIn(const QString& folder);
// The lines of `output` that begin with "message: ", without it.
QStringList messageLines(const QString& output);

}  // namespace testsupport

// Readable QString and QByteArray values in test failure messages.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);

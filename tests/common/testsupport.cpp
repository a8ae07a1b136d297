/*
 * Shared test helpers: byte and hex conversion, one scripted presenter for the whole program, a
 * full-disk fault loop around a save function, and a scan of a widget tree for controls whose text
 * does not fit. A second group deals with tests that run as root. giveToChildUser and
 * setChildMayWrite prepare files for the child user. runChild starts a program as that user
 * through setpriv, first copying the program to a folder the user can reach if it cannot reach it
 * where it lies. WithoutRootFileRights instead strips the override capabilities from the test's
 * own thread for one scope. When the test does not run as root, these helpers do nothing or start
 * the program directly.
 */
#include "common/testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/safefile.h"

namespace testsupport {

platform::ScriptedPresenter& presenter() {
  // A function-local static is built on the first call, and every later call returns that same
  // object.
  static platform::ScriptedPresenter p;
  return p;
}

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  // Each value becomes one byte, so only values 0..255 come back unchanged when read as unsigned
  // bytes.
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

QString hex(const QByteArray& data) {
  // toHex(' ') yields lower-case pairs with blanks between them, such as "7c 69 05"; toUpper turns
  // that into "7C 69 05".
  return QString::fromLatin1(data.toHex(' ').toUpper());
}

// QByteArray::fromHex skips characters that are not hex digits, so the blank-separated form that
// hex() produces reads back as the same bytes.
QByteArray fromHex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

namespace {
constexpr uid_t kChildUser = 65534;  // nobody
// The setpriv options set the real and effective user and group to 65534 and drop all
// supplementary groups.
const QStringList kAsChildUser{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")};
}  // namespace

bool runsAsRoot() { return ::geteuid() == 0; }

void giveToChildUser(const QString& path, const QString& top) {
  // Without root, the test's files already belong to the user the child runs as.
  if (!runsAsRoot()) return;
  const QFileInfo info(path);
  // lchown changes a symbolic link itself, never the file it points to.
  EXPECT_EQ(::lchown(QFile::encodeName(info.absoluteFilePath()).constData(), kChildUser, kChildUser), 0)
      << path.toStdString();
  // Only real folders are entered; a link to a folder is not followed. The recursive calls pass no
  // top, so only the outermost call opens the folders above.
  if (info.isDir() && !info.isSymLink())
    for (const QString& name : namesIn(path)) giveToChildUser(QDir(path).filePath(name));
  if (top.isEmpty()) return;
  const QString stop = QFileInfo(top).absoluteFilePath();
  // Walks from the folder holding path upward, one parent at a time, as long as the path still
  // begins with top.
  for (QDir up = info.absoluteDir(); up.absolutePath().startsWith(stop); up = QFileInfo(up.absolutePath()).absoluteDir()) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(up.absolutePath());
    // Adds read and execute for group and others (0055) and keeps all other mode bits, so the
    // child can list and enter each folder; a folder whose stat fails is left as it is.
    if (::stat(name.constData(), &st) == 0) ::chmod(name.constData(), (st.st_mode & 07777) | 0055);
    // Stops after top itself has been opened, or at the file system root if top is never met.
    if (up.absolutePath() == stop || up.isRoot()) break;
  }
}

bool setChildMayWrite(const QString& folder, bool mayWrite) {
  // Everyone may read and enter the folder (0555); mayWrite adds write for the owner only (0755),
  // which is the child user once root has handed the folder over.
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                               QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  if (mayWrite) p |= QFileDevice::WriteOwner;
  return QFile::setPermissions(folder, p);
}

namespace {
// Both capability numbers are below 32, so the mask applies to the first of the two 32-bit
// capability words.
constexpr uint32_t kFileRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities (capget and capset act on one thread).
bool threadCapabilities(__user_cap_data_struct (&data)[2]) {
  // Version 3 of the interface reads two data words (64 capabilities); pid 0 means the calling
  // thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}
bool setThreadCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}
}  // namespace

WithoutRootFileRights::WithoutRootFileRights() {
  __user_cap_data_struct data[2]{};
  if (!threadCapabilities(data)) {
    ADD_FAILURE() << "capget: " << std::strerror(errno);
    return;
  }
  // Only the effective set of the first word is remembered, which is the only part this class
  // changes.
  effective_ = data[0].effective;
  // If the thread holds neither right, nothing is dropped and changed_ stays false, so the
  // destructor does nothing.
  if ((effective_ & kFileRights) == 0) return;
  data[0].effective &= ~kFileRights;
  // Only the effective set is cleared. The rights stay in the permitted set, which is what lets
  // the destructor raise them again.
  changed_ = setThreadCapabilities(data);
  EXPECT_TRUE(changed_) << "capset: " << std::strerror(errno);
}

WithoutRootFileRights::~WithoutRootFileRights() {
  if (!changed_) return;
  __user_cap_data_struct data[2]{};
  // The current state is read again so that only the first effective word is put back and
  // everything else stays as it is now.
  if (!threadCapabilities(data)) return;
  data[0].effective = effective_;
  EXPECT_TRUE(setThreadCapabilities(data)) << "capset: " << std::strerror(errno);
}

ChildRun runChild(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  const QString& reachable) {
  ChildRun run;
  QString exe = program;
  QStringList all = args;
  QString launcher = exe;
  if (runsAsRoot()) {
    QProcess probe;
    // Probes whether the child user may execute the program where it lies, by running test -x as
    // that user.
    probe.start(QStringLiteral("setpriv"), kAsChildUser + QStringList{QStringLiteral("test"), QStringLiteral("-x"), exe});
    const bool started = probe.waitForFinished(kChildWaitMs);
    EXPECT_TRUE(started) << "setpriv (util-linux) is needed to run a child as another user";
    // If setpriv is missing or hangs, the result keeps exit code -1 and empty output.
    if (!started) return run;
    if (probe.exitCode() != 0) {
      // The copy keeps the program's file name. An earlier copy is removed first because
      // QFile::copy refuses to overwrite an existing file.
      exe = QDir(reachable).filePath(QFileInfo(program).fileName());
      QFile::remove(exe);
      EXPECT_TRUE(QFile::copy(program, exe)) << exe.toStdString();
      // Hands the copy to the child user and opens every folder from the copy up to reachable.
      giveToChildUser(exe, reachable);
    }
    launcher = QStringLiteral("setpriv");
    // Builds the setpriv options, then the program, then the caller's arguments.
    all = kAsChildUser + QStringList{exe} + args;
  }
  QProcess p;
  p.setProcessEnvironment(env);
  // With merged channels, output holds standard output and error interleaved as the child wrote
  // them.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(launcher, all);
  const bool ended = p.waitForFinished(kChildWaitMs);
  // The output is read before the timeout check, so a hung child's partial output still appears in
  // the failure message.
  run.output = QString::fromUtf8(p.readAll());
  EXPECT_TRUE(ended) << program.toStdString() << " did not end: " << run.output.toStdString();
  if (!ended) {
    // Kills the child and waits again, so the QProcess is not destroyed while its process still
    // runs.
    p.kill();
    p.waitForFinished(kChildWaitMs);
    return run;
  }
  // A crashed child reports -1 instead of its meaningless exit code.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return run;
}

std::map<QString, QByteArray> filesIn(const QString& folder) {
  std::map<QString, QByteArray> files;
  for (const QString& name : namesIn(folder)) {
    QFile f(QDir(folder).filePath(name));
    // A file that cannot be opened maps to an empty array, the same as an empty file.
    files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  return files;
}

QStringList messageLines(const QString& output) {
  QStringList out;
  for (const QString& line : output.split(u'\n'))
    if (line.startsWith(QStringLiteral("message: "))) out << line.mid(9);
  return out;
}

QStringList namesIn(const QString& folder) {
  // Hidden and System also include dot files and broken links. Sorting by name lets two listings
  // of the same folder compare equal.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

namespace {
QByteArray readFile(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

int expectFullDiskKeepsFile(const QString& file, const std::function<bool()>& save, int64_t chunk) {
  using platform::safefiletest::Faults;
  using platform::safefiletest::Scope;
  const QString folder = QFileInfo(file).absolutePath();
  EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  const QByteArray old = readFile(file);
  const QStringList names = namesIn(folder);
  int count = 0;
  {
    Scope counting(Faults{0, false, chunk});
    // save answers whether it reported a failure, so true here means the write without faults
    // failed.
    EXPECT_FALSE(save()) << "the write without faults failed";
    count = platform::safefiletest::WriteCount();
  }
  EXPECT_GT(count, 0);
  // If that first save left the bytes unchanged, the later checks could not tell a kept file from
  // a rewritten one.
  EXPECT_NE(readFile(file), old) << "the check needs a write that changes the file";
  auto putBack = [&] {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(old);
  };
  putBack();
  // For example, with count 3, rounds 1 to 3 fail the first, second and third write, and round 4
  // fails only the final flush.
  for (int n = 1; n <= count + 1; ++n) {
    const bool flush = n == count + 1;
    {
      Scope fault(Faults{flush ? 0 : n, flush, chunk});
      EXPECT_TRUE(save()) << "failure not reported, write " << n << (flush ? " (flush)" : "");
    }
    EXPECT_EQ(readFile(file), old) << "write " << n << (flush ? " (flush)" : "");
    EXPECT_EQ(namesIn(folder), names) << "write " << n << (flush ? " (flush)" : "");
    // Restores the old bytes after a failed round, so one failure does not spoil every later
    // round.
    if (readFile(file) != old) putBack();
  }
  return count;
}

namespace {

QString widgetName(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The text as a button or a label with a buddy shows it: "&&" is one "&", a single "&" marks
// the mnemonic.
QString withoutMnemonic(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "&&" yields one "&", and "&File" yields "File". A lone "&" at the end has no character after
    // it and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

}  // namespace

QStringList cutTexts(QWidget* root, const QStringList& skip) {
  QStringList cut;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren does not return root itself, so root is put in front.
  widgets.prepend(root);
  const auto add = [&](const QWidget* w, const QString& text) { cut << widgetName(w) + QStringLiteral(": ") + text; };
  for (QWidget* w : widgets) {
    // isVisible is false when the widget or any ancestor is hidden, so whole hidden subtrees are
    // passed over.
    if (!w->isVisible() || skip.contains(w->objectName())) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) {
      const QString text = l->text();
      // Wrapped labels and rich text are skipped because a single-line size hint does not describe
      // how much of their text is shown.
      if (text.isEmpty() || l->wordWrap() || Qt::mightBeRichText(text)) continue;
      // U+2026 is the ellipsis character.
      if (text.contains(QChar(0x2026)) || l->sizeHint().width() > l->width()) add(l, text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty() || qobject_cast<QToolButton*>(b)) continue;
      const bool tooNarrow =
          qobject_cast<QPushButton*>(b)
              ? b->fontMetrics().horizontalAdvance(withoutMnemonic(b->text())) + 8 > b->width()
              : b->sizeHint().width() > b->width();
      if (tooNarrow) add(b, b->text());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      // The group box title gets a 16-pixel margin.
      if (g->fontMetrics().horizontalAdvance(withoutMnemonic(g->title())) + 16 > g->width()) add(g, g->title());
    } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
      // Visible tool buttons inside a tab bar are its scroll arrows; each visible arrow adds one
      // line.
      for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        if (arrow->isVisible()) add(bar, QStringLiteral("scroll buttons"));
      // The row of whole tabs must fit, and every tab must end inside the bar.
      if (bar->sizeHint().width() > bar->width()) add(bar, QStringLiteral("tab row wider than the bar"));
      for (int i = 0; i < bar->count(); ++i)
        if (bar->tabRect(i).right() >= bar->width()) add(bar, bar->tabText(i));
    } else if (auto* view = qobject_cast<QTreeView*>(w)) {
      QHeaderView* header = view->header();
      if (!view->model()) continue;
      for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        // QTreeView declares sizeHintForColumn protected. Calling it through the public
        // QAbstractItemView declaration still dispatches to the tree view's override.
        int need = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c);
        if (!header->isHidden()) need = std::max(need, header->sectionSizeHint(c));
        // The right edge is in viewport coordinates, so horizontal scrolling is included.
        const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
        if (header->sectionSize(c) < need || right > view->viewport()->width())
          add(view, view->model()->headerData(c, Qt::Horizontal).toString() +
                        QStringLiteral(" (%1 of %2, ends at %3 of %4)")
                            .arg(header->sectionSize(c))
                            .arg(need)
                            .arg(right)
                            .arg(view->viewport()->width()));
      }
    }
  }
  return cut;
}

}  // namespace testsupport

// gtest finds these overloads by argument-dependent lookup. Strings print in quotes, and byte
// arrays print as bracketed hex.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '[' << b.toHex(' ').toStdString() << ']'; }

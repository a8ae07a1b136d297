/*
 * Keeps a most-recent-first list of file names, capped by MaxCount, and mirrors it into numbered
 * QActions at the end of a menu. SetCurrentFile inserts or moves an existing file to the front.
 * BuildMenu turns the list, minus the current file, into actions this object owns, and a click
 * asks OnOpen and makes the file current when it is accepted. ReadIni and WriteIni keep the list
 * in one settings section, adding a percent-encoded UTF-8 key for names the code page cannot hold.
 */
#include "frame/ui/filehistory.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <exception>

#include "base/settings/breloxinifile.h"
#include "base/text/codepage.h"
#include "base/text/stringroutines.h"

namespace {

// Only a–z are raised, so names match regardless of ASCII case while "ä" and "Ä" still differ.
QString upperAscii(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return r;
}

// The folder of a file name with its trailing separator ("" when it has none).
QString folderOf(const QString& file) {
  // Both separators count; for example, "C:\a/b.txt" yields "C:\a/".
  const int slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
  return slash < 0 ? QString() : file.left(slash + 1);
}

QString fileNameOf(const QString& file) { return file.mid(folderOf(file).size()); }

}  // namespace

// Linear search; Count() doubles as "not found".
int tFileColl::Search(const QString& name) const {
  const QString key = upperAscii(name);
  for (int i = 0; i < Count(); ++i)
    if (upperAscii(items_[i]) == key) return i;
  return Count();
}

tFileHistory::tFileHistory(QMenu* menuItem, std::function<void()> onChange,
                           std::function<void(const QString&, bool&)> onOpen)
    : OnChange(std::move(onChange)), OnOpen(std::move(onOpen)), MenuItem(menuItem) {}

// Passing false makes clearing the vector delete the actions at once.
tFileHistory::~tFileHistory() { removeMenuEntries(false); }

void tFileHistory::changed() {
  if (OnChange) OnChange();
}

bool tFileHistory::ReadIni(tBreloxCustomIniFile& ini) {
  const QString section = QString::fromLatin1(kSection);
  try {
    Files.FreeAll();
    // 5 and 20 are the fallbacks when the keys are missing; the stored values are not clamped
    // here.
    MaxCount = static_cast<int16_t>(ini.ReadInteger(section, QStringLiteral("Anzeige_max_Anzahl"), 5));
    MaxChars = static_cast<int16_t>(ini.ReadInteger(section, QStringLiteral("Anzeige_max_Zeichenanzahl"), 20));
    // At most MaxCount names are read: 8 stored with MaxCount 5 reads Datei_1 to Datei_5.
    const int32_t n = std::min<int32_t>(ini.ReadInteger(section, QStringLiteral("Anzahl"), 0), MaxCount);
    for (int32_t i = 1; i <= n; ++i) {
      // A name the settings file's code page cannot hold is kept beside its key (see WriteIni).
      const QString utf8 = ini.ReadString(section, QStringLiteral("Datei_%1_UTF8").arg(i), QString());
      const QString name =
          utf8.isEmpty() ? ini.ReadString(section, QStringLiteral("Datei_%1").arg(i), QString()).left(kMaxShortStr)
                         : QString::fromUtf8(QByteArray::fromPercentEncoding(utf8.toLatin1()));
      // Empty names and duplicates (ignoring ASCII case) are skipped, so entries stay unique.
      if (name.isEmpty() || Files.Search(name) < Files.Count()) continue;
      Files.Insert(name);
    }
    changed();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool tFileHistory::WriteIni(tBreloxCustomIniFile& ini) {
  const QString section = QString::fromLatin1(kSection);
  try {
    platform::TIniSectionValues values;
    values.WriteInteger(QStringLiteral("Anzeige_max_Anzahl"), MaxCount);
    values.WriteInteger(QStringLiteral("Anzeige_max_Zeichenanzahl"), MaxChars);
    values.WriteInteger(QStringLiteral("Anzahl"), Files.Count());
    for (int i = 0; i < Files.Count(); ++i) {
      // A name the Windows code page of the settings file cannot hold, or one longer than
      // the field, leaves its key empty and is written percent-encoded in UTF-8 beside it.
      const QString& file = Files.At(i);
      // A name fits only if a round trip through the code page gives it back unchanged and it is
      // no longer than kMaxShortStr.
      const bool fits = file.size() <= kMaxShortStr && Latin1252ToUnicode(UnicodeToLatin1252(file)) == file;
      values.WriteString(QStringLiteral("Datei_%1").arg(i + 1), fits ? file : QString());
      if (!fits)
        values.WriteString(QStringLiteral("Datei_%1_UTF8").arg(i + 1),
                           QString::fromLatin1(file.toUtf8().toPercentEncoding("/ ")));
    }
    // The whole section is handed over at once.
    ini.WriteSectionValues(section, values.Lines());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void tFileHistory::SetMaxCount(int16_t n) {
  // Limited to 1..9; the oldest entries are dropped from the end.
  MaxCount = std::clamp<int16_t>(n, 1, kMaxCountLimit);
  if (Files.Count() > MaxCount) {
    while (Files.Count() > MaxCount) Files.AtFree(Files.Count() - 1);
    changed();
  }
}

void tFileHistory::SetMaxChars(int16_t n) {
  // Values outside 20..255 are ignored without notice.
  if (n < 20 || n > 255) return;
  MaxChars = n;
  changed();
}

QString tFileHistory::GetFile(int index) const {
  return index >= 0 && index < Files.Count() ? Files.At(index) : QString();
}

void tFileHistory::SetFile(int index, const QString& name) {
  if (index < 0 || index >= Files.Count()) return;
  Files.AtPut(index, name);
  changed();
}

void tFileHistory::SetCurrentFile(const QString& name) {
  const QString trimmed = TrimStr(name);
  if (!trimmed.isEmpty()) addFile(trimmed);
  // The current file is set even when the name did not enter the list.
  CurrentFile = trimmed;
  changed();
}

void tFileHistory::addFile(const QString& name) {
  // Only existing regular files enter the history.
  if (!QFileInfo(name).isFile()) return;
  const int k = Files.Search(name);
  if (k == Files.Count()) {
    if (Files.Count() == 0) {
      Files.Insert(name);
      return;
    }
    // Everything moves one place down; the entry pushed off the end stays only while the
    // list is not full.
    QString carry = name;
    // For example, [A,B,C] plus D gives [D,A,B]. C is appended again only below MaxCount, so
    // MaxCount 3 drops it and MaxCount 4 gives [D,A,B,C].
    for (int i = 0; i < Files.Count(); ++i) {
      QString old = Files.At(i);
      SetFile(i, carry);
      carry = std::move(old);
    }
    if (Files.Count() < MaxCount) Files.Insert(carry);
    return;
  }
  if (k == 0) return;
  QString carry = name;
  // Rotates the front up to k: [A,B,C] with C found at k = 2 becomes [C,A,B].
  for (int i = 0; i <= k; ++i) {
    QString old = Files.At(i);
    SetFile(i, carry);
    carry = std::move(old);
  }
}

void tFileHistory::removeMenuEntries(bool later) {
  for (auto& a : MenuItems) {
    if (MenuItem && MenuItem->actions().contains(a.get())) MenuItem->removeAction(a.get());
    // A rebuild may run from inside an entry's own click: that entry goes when the event
    // loop is back.
    if (later) a.release()->deleteLater();
  }
  MenuItems.clear();
}

std::vector<QAction*> tFileHistory::MenuEntries() const {
  std::vector<QAction*> r;
  for (const auto& a : MenuItems) r.push_back(a.get());
  return r;
}

QString tFileHistory::displayName(const QString& file, const QString& referenceFolder) const {
  if (UpperCaseGerman(folderOf(file)) == referenceFolder) return fileNameOf(file);
  return ShortenPath(file, std::clamp<int>(MaxChars, 1, 255));
}

void tFileHistory::BuildMenu(const QString& referenceFile) {
  removeMenuEntries(true);
  if (Files.Count() == 0) return;
  std::vector<std::unique_ptr<QAction>> made;
  auto sep = std::make_unique<QAction>(nullptr);
  sep->setSeparator(true);
  made.push_back(std::move(sep));
  const QString refFolder = UpperCaseGerman(folderOf(referenceFile));
  const QString current = UpperCaseGerman(CurrentFile);
  int shown = 0;
  for (int i = 0; i < Files.Count(); ++i) {
    const QString& f = Files.At(i);
    // The current file is not listed, and the numbers count only the entries shown.
    if (UpperCaseGerman(f) == current) continue;
    ++shown;
    QString caption = QStringLiteral("%1  %2").arg(shown).arg(displayName(f, refFolder));
    // The ampersand makes digits 1–9 keyboard accelerators.
    if (shown < 10) caption.prepend(QLatin1Char('&'));
    auto entry = std::make_unique<QAction>(caption, nullptr);
    entry->setData(i);
    QObject::connect(entry.get(), &QAction::triggered, [this, i] { entryClicked(i); });
    made.push_back(std::move(entry));
  }
  // When the file list holds only the current file, just the separator was made: nothing is added
  // and made frees it.
  if (made.size() < 2 || !MenuItem) return;
  for (auto& a : made) MenuItem->addAction(a.get());
  MenuItems = std::move(made);
}

void tFileHistory::entryClicked(int index) {
  const QString file = GetFile(index);
  if (!OnOpen) return;
  // OnOpen may set accept to false to veto; without OnOpen nothing happens.
  bool accept = true;
  OnOpen(file, accept);
  if (accept) SetCurrentFile(file);
}

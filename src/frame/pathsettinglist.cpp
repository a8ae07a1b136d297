#include "frame/pathsettinglist.h"

#include <algorithm>

#include "base/text/delphiformat.h"
#include "base/text/codepage.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "frame/pathkinds.h"
#include "frame/right.h"
#include "base/stream/objectfile.h"
#include "frame/userlist.h"
#include "platform/hooks.h"
#include "platform/termination.h"

namespace {
tPathCheckDialog& pathCheckDialog() {
  static tPathCheckDialog dialog;
  return dialog;
}

const QString kDefaultName = QString::fromLatin1(kDefaultSettingName);

// Texts that the short-string fields of the path file cannot hold (a path longer than 255
// bytes, a letter without a DOS code) stay empty there and follow the list in a block of their
// own: the marker, then for each setting its name and for each of its paths the directory and
// the description, each a long string in UTF-8, empty where the field holds the text. A file
// whose texts all fit has no block and keeps the old bytes.
const QByteArray kUnicodeBlockMarker = QByteArrayLiteral("TVUNICODE-PFADE1");

QByteArray unicodeFieldBytes(const QString& text) {
  return ShortStrFits(text) ? QByteArray() : text.toUtf8();
}

// A folder of exactly 255 bytes in its field is what the former writer left of a longer one;
// a whole folder of that length is repeated in the block, which tells the two apart.
constexpr int kFormerCutLength = 255;
bool directoryInBlock(const QString& dir) {
  return !ShortStrFits(dir) || UnicodeToAnsi(dir).size() == kFormerCutLength;
}
QByteArray directoryBlockBytes(const QString& dir) { return directoryInBlock(dir) ? dir.toUtf8() : QByteArray(); }

bool needsUnicodeBlock(const TPathSettingList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const TPathSetting* setting = list.SettingAt(i);
    if (!setting) continue;
    if (!ShortStrFits(setting->Name)) return true;
    for (int k = 0; k < setting->GetPathCount(); ++k)
      if (const TNormPath* p = setting->GetPathAt(k))
        if (directoryInBlock(p->Directory) || !ShortStrFits(p->Description)) return true;
  }
  return false;
}

void writeUnicodeBlock(const TPathSettingList& list, tTVStream& s) {
  s.WriteBytes(kUnicodeBlockMarker);
  for (int i = 0; i < list.Count(); ++i) {
    const TPathSetting* setting = list.SettingAt(i);
    s.WriteLongStrBytes(setting ? unicodeFieldBytes(setting->Name) : QByteArray());
    const int count = setting ? setting->GetPathCount() : 0;
    s.WriteU16(static_cast<uint16_t>(count));
    for (int k = 0; k < count; ++k) {
      const TNormPath* p = setting->GetPathAt(k);
      s.WriteLongStrBytes(p ? directoryBlockBytes(p->Directory) : QByteArray());
      s.WriteLongStrBytes(p ? unicodeFieldBytes(p->Description) : QByteArray());
    }
  }
}

// Reads the block when the file has one after the list; a file without it is left as read.
// Bytes after the list that do not begin with the marker are no block: they stay unread (a line
// end or an end-of-file mark another tool added). A file that ends inside the marker was cut,
// and one whose marker turns into zeros was zero-filled from there: the reader is left after
// the marker's beginning, so that the loader finds the zeros alone after it and refuses them.
void readUnicodeBlock(TPathSettingList& list, tTVStream& s) {
  if (s.GetStatus() != 0) return;
  const int64_t start = s.GetPosition();
  const QByteArray head = s.ReadBytes(static_cast<int32_t>(
      std::min<int64_t>(kUnicodeBlockMarker.size(), std::max<int64_t>(0, s.GetSize() - start))));
  if (s.GetStatus() != 0) return;
  if (head != kUnicodeBlockMarker) {
    qsizetype begun = 0;
    while (begun < head.size() && head[begun] == kUnicodeBlockMarker[begun]) ++begun;
    if (begun > 0 && begun == head.size())
      s.SetError(streamstatus::ReadError, streaminfo::EndOfData);
    else if (begun > 0 && head.count('\0') == head.size() - begun)
      s.SetPosition(start + begun);
    else
      s.SetPosition(start);
    return;
  }
  auto take = [&s](QString& field) {
    const QByteArray bytes = s.ReadLongStrBytes();
    if (!bytes.isEmpty() && s.GetStatus() == 0) field = QString::fromUtf8(bytes);
  };
  for (int i = 0; i < list.Count() && s.GetStatus() == 0; ++i) {
    TPathSetting* setting = list.SettingAt(i);
    QString name;
    take(name);
    const int count = s.ReadU16();
    if (!setting || count != setting->GetPathCount()) {
      if (s.GetStatus() == 0) s.SetError(streamstatus::ReadError, 0);
      return;
    }
    if (!name.isEmpty()) setting->Name = name;
    for (int k = 0; k < count && s.GetStatus() == 0; ++k) {
      TNormPath* p = setting->GetPathAt(k);
      QString dir, description;
      take(dir);
      take(description);
      if (!p) continue;
      if (!dir.isEmpty()) {
        p->Directory = dir;
        list.NoteWholeDirectory(p);
      }
      if (!description.isEmpty()) p->Description = description;
    }
  }
}

// What the former writer of this file made of a text: cut to 255 bytes, letters outside the
// Windows code page as '?', the Windows letters without a DOS code approximated.
QString formerStoredImage(const QString& text) {
  return AnsiToUnicode(OemToAnsiCopy(AnsiToOemCopy(UnicodeToAnsi(text).left(255))));
}
}  // namespace

void SetPathCheckDialog(tPathCheckDialog dialog) {
  platform::noteHook("SetPathCheckDialog", static_cast<bool>(dialog));
  pathCheckDialog() = std::move(dialog);
}

TPathSettingList::TPathSettingList(const QString& baseDir, uint16_t productNo) : tCollection(14, 1) {
  SetBaseInfo(baseDir, productNo);
}

TPathSettingList::TPathSettingList(LoadingTag t) : tCollection(t) {}

std::unique_ptr<TPathSettingList> TPathSettingList::CreateWithFile(const QString& baseDir, uint16_t productNo,
                                                                   const QString& fileName) {
  auto list = MakeStreamable<TPathSettingList>(baseDir, productNo);
  list->AddDefaultSetting();
  list->SelectSetting(kDefaultName);
  list->WriteToFileReporting(fileName);
  return list;
}

void TPathSettingList::adoptSettings() {
  for (int i = 0; i < Count(); ++i)
    if (TPathSetting* s = SettingAt(i)) s->SetOwner(this);
}

void TPathSettingList::Load(tTVStream& s) {
  tCollection::Load(s);
  adoptSettings();
  SelectSetting(kDefaultName);
}

void TPathSettingList::SetBaseInfo(const QString& baseDir, uint16_t productNo) {
  // The program directory keeps its letter case: file names are case-sensitive here.
  BaseDir = baseDir;
  AddTrailingBackslash(BaseDir);
  ProductNo = productNo;
}

void TPathSettingList::SelectSetting(const QString& name) {
  CurrentName = IndexOfSetting(name) >= 0 ? name : kDefaultName;
}

TPathSetting* TPathSettingList::GetCurrentSetting() const { return FindSetting(CurrentName); }

int TPathSettingList::IndexOfSetting(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const TPathSetting* s = SettingAt(i);
    if (s && s->Name == name) return i;
  }
  return -1;
}

TPathSetting* TPathSettingList::FindSetting(const QString& name) const {
  const int i = IndexOfSetting(name);
  return i >= 0 ? SettingAt(i) : nullptr;
}

TPathSetting* TPathSettingList::GetDefaultSetting() const { return FindSetting(kDefaultName); }

TNormPath* TPathSettingList::GetPath(int32_t kind) const {
  TPathSetting* s = GetCurrentSetting();
  return s ? s->GetKindPath(kind) : nullptr;
}

TNormPath* TPathSettingList::GetSettingPath(const QString& name, int32_t kind) const {
  TPathSetting* s = FindSetting(name);
  return s ? s->GetKindPath(kind) : nullptr;
}

TPathSetting* TPathSettingList::AddSettingObject(std::unique_ptr<TPathSetting> setting) {
  if (!setting) return nullptr;
  setting->SetOwner(this);
  TPathSetting* result = setting.get();
  Insert(std::move(setting));
  return result;
}

TPathSetting* TPathSettingList::AddDefaultSetting() {
  auto setting = MakeStreamable<TPathSetting>(this, kDefaultName);
  setting->CompleteDefaults();
  return AddSettingObject(std::move(setting));
}

TPathSetting* TPathSettingList::AddSetting(const QString& name) {
  const TPathSetting* defaults = GetDefaultSetting();
  if (!defaults) return nullptr;
  auto setting = MakeStreamable<TPathSetting>(this, name);
  setting->CopyPathsFrom(*defaults);
  return AddSettingObject(std::move(setting));
}

void TPathSettingList::CompleteAllSettings() {
  for (int i = 0; i < Count(); ++i)
    if (TPathSetting* s = SettingAt(i)) s->CompleteDefaults();
}

int32_t TPathSettingList::GetRequiredKinds() const { return ::GetRequiredKinds(ProductNo); }

int32_t TPathSettingList::CheckPaths(bool allowDialog, const QString& fileName, const QString& note) {
  TPathSetting* current = GetCurrentSetting();
  if (!current) return -1;
  const int32_t required = GetRequiredKinds();
  int32_t missing = 0;
  QString description;
  for (int i = 0; i < current->GetPathCount(); ++i) {
    const TNormPath* p = current->GetPathAt(i);
    if (!p || (p->PathKind & required) == 0) continue;
    if (!DirectoryExistsEx(p->Directory)) {
      missing = p->PathKind;
      description = p->Description;
      break;
    }
  }
  if ((missing == 0 && note.isEmpty()) || !allowDialog) return missing;

  QString text = note;
  if (text.isEmpty()) {
    text = GetLanguageText(395) + QLatin1Char(' ') + description + GetLanguageText(396);
    TUserList* users = ApplicationUserList();
    if (!users || users->CheckUserRight(65536, 1) || users->CheckUserRight(65536, 2))
      text += QLatin1Char('\n') + GetLanguageText(397);
  }
  ShowInfo(text);

  // After a request to terminate the program, no dialog waits for an answer.
  const auto& dialog = pathCheckDialog();
  if (!dialog || platform::TerminationRequested() || !dialog(*this, kPathCheckHelpContext)) return missing;
  // The dialog's changes are kept whatever the write gives, and the start goes on.
  WriteToFileReporting(fileName);
  return 0;
}

int16_t TPathSettingList::WriteToFile(const QString& fileName, QString* reason) const {
  return SaveStreamFile(
      fileName,
      [this](tTVStream& s) {
        Store(s);
        if (needsUnicodeBlock(*this)) writeUnicodeBlock(*this, s);
      },
      reason);
}

int TPathSettingList::RepairFormerImages(QStringList* lost) {
  int repaired = 0;
  const QString baseImage = formerStoredImage(BaseDir);
  const int32_t required = GetRequiredKinds();
  for (int i = 0; i < Count(); ++i) {
    TPathSetting* setting = SettingAt(i);
    if (!setting) continue;
    for (int k = 0; k < setting->GetPathCount(); ++k) {
      TNormPath* p = setting->GetPathAt(k);
      if (!p || p->Directory.isEmpty()) continue;
      // A path of exactly 255 bytes was cut by the former writer: what followed is gone, so
      // the program folder plus the kept tail would be a guess, and a cut that ends right
      // after a separator names an existing parent (with the whole tail cut, the program
      // folder itself). So it counts as cut whether or not its folder exists, and only the
      // kind's default folder, whose image it is, stands in. (A longer path, or one of 255
      // bytes repeated in the block after the list, came whole.)
      const bool cut =
          UnicodeToAnsi(p->Directory).size() == kFormerCutLength && !wholeDirectories_.contains(p);
      if (!cut && DirectoryExistsEx(p->Directory)) continue;
      const QString defaultDir =
          IsPathKind(p->PathKind) ? DefaultPathInfo(p->PathKind, BaseDir, ProductNo).Directory : QString();
      if (cut) {
        if (p->Directory == defaultDir) continue;  // the default folder itself, whole
        const bool used = (p->PathKind & required) != 0;
        const bool isDefaultImage = !defaultDir.isEmpty() && formerStoredImage(defaultDir) == p->Directory;
        if (isDefaultImage && (DirectoryExistsEx(defaultDir) || !used)) {
          p->Directory = defaultDir;
          ++repaired;
        } else {
          // Lost: the folder is left unset for the path dialog, never made from the cut text.
          if (lost)
            lost->append(QStringLiteral("%1 (%2): \"%3…\"").arg(p->Description, setting->Name, p->Directory));
          p->Directory.clear();
        }
        continue;
      }
      // Letters replaced only: the program folder's own path in its damaged form with the
      // kept tail, or the kind's default folder.
      QStringList candidates;
      if (baseImage != BaseDir && p->Directory.startsWith(baseImage))
        candidates << BaseDir + p->Directory.mid(baseImage.size());
      if (!defaultDir.isEmpty()) candidates << defaultDir;
      for (const QString& candidate : candidates) {
        if (candidate != p->Directory && formerStoredImage(candidate) == p->Directory &&
            DirectoryExistsEx(candidate)) {
          p->Directory = candidate;
          ++repaired;
          break;
        }
      }
    }
  }
  return repaired;
}

QString FormerPathsLostText(const QString& fileName, const QStringList& lost) {
  return QStringLiteral("Die Suchpfaddatei \"%1\" wurde von einer früheren Version mit gekürzten "
                        "Verzeichnisnamen geschrieben. Diese Verzeichnisse lassen sich daraus nicht "
                        "wiederherstellen:\n%2\nBitte wählen Sie sie in den Suchpfadeinstellungen neu.")
      .arg(fileName, lost.join(u'\n'));
}

void TPathSettingList::WriteToFileReporting(const QString& fileName) const {
  try {
    QString reason;
    const int16_t status = WriteToFile(fileName, &reason);
    if (status != 0)
      ShowError(DelphiFormat(GetLanguageText(897) + QLatin1Char(' ') + GetLanguageText(898), {status}) +
                FileAndReason(fileName, reason));
  } catch (const std::exception& e) {
    ShowError(GetLanguageText(394) + FileAndReason(fileName, QString::fromUtf8(e.what())));
  }
}

std::unique_ptr<TPathSettingList> LoadPathSettingList(const QString& fileName, int16_t& status, QString* reason) {
  // The file holds the list's fields without a class id.
  tObjectFileLayout layout;
  layout.WholeFile = true;
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
    auto list = std::make_unique<TPathSettingList>(kLoading);
    list->Load(s);
    readUnicodeBlock(*list, s);
    return list;
  };
  tObjectFileResult r = LoadObjectFileOf<TPathSettingList>(fileName, layout);
  status = r.Status;
  if (reason && !r.Ok()) *reason = ObjectFileFailureReason(r, fileName);
  return TakeRoot<TPathSettingList>(r);
}

/*
 * Keeps the program's users as a collection sorted by name and reads and writes the user file.
 * Names compare through a German upper-case key in the Windows code page, so lookups ignore letter
 * case. The login hook and the application's list source are process-wide function objects; they
 * are set through SetLoginDialog and SetApplicationUserListSource before InitList or
 * ApplicationUserList use them. StoreUserListMerged compares per-user byte snapshots taken when
 * the file was read, which lets it merge this process's edits into a file another process has
 * changed since.
 */
#include "frame/userlist.h"

#include <algorithm>

#include "base/stream/tvstream.h"
#include "base/text/codepage.h"
#include "base/text/delphiformat.h"
#include "base/text/fileroutines.h"
#include "base/lang/languagetexts.h"
#include "base/lang/messages.h"
#include "base/settings/tracelog.h"
#include "frame/passwordhash.h"
#include "frame/pathsetting.h"
#include "frame/product.h"
#include "base/stream/objectfile.h"
#include "platform/filelock.h"
#include "platform/hooks.h"
#include "platform/inifile.h"

namespace {

// The hook is a function-local static, so it is constructed on first use and exists whenever
// SetLoginDialog or InitList reaches it.
tLoginDialog& loginDialog() {
  static tLoginDialog dialog;
  return dialog;
}

std::function<TUserList*()>& userListSource() {
  static std::function<TUserList*()> source;
  return source;
}

// The sort key of a name: German upper case in the Windows code page, compared byte-wise.
QByteArray nameKey(const QString& name) { return UnicodeToAnsi(UpperCaseGerman(name)); }

// Returns -1, 0 or 1 by comparing the keys as unsigned bytes. For example, "anna" and "ANNA" give
// the same key and compare 0, and a key that is a prefix of a longer one sorts first.
int compareNames(const QString& a, const QString& b) {
  const QByteArray ka = nameKey(a), kb = nameKey(b);
  const auto* pa = reinterpret_cast<const unsigned char*>(ka.constData());
  const auto* pb = reinterpret_cast<const unsigned char*>(kb.constData());
  if (std::lexicographical_compare(pa, pa + ka.size(), pb, pb + kb.size())) return -1;
  if (std::lexicographical_compare(pb, pb + kb.size(), pa, pa + ka.size())) return 1;
  return 0;
}

[[noreturn]] void raiseBadSubRight(int32_t subId) {
  // The message carries the rejected sub id, e.g. "Ungültiges Subrecht (2)." for sub id 2.
  throw ERight(DelphiFormat(QStringLiteral("Ungültiges Subrecht (%D)."), {subId}));
}

}  // namespace

void SetLoginDialog(tLoginDialog dialog) {
  // Notes whether a hook is being set or cleared before it is replaced. An empty function clears
  // the login, and InitList then treats the login as cancelled.
  platform::noteHook("SetLoginDialog", static_cast<bool>(dialog));
  loginDialog() = std::move(dialog);
}

void SetApplicationUserListSource(std::function<TUserList*()> source) {
  platform::noteHook("SetApplicationUserListSource", static_cast<bool>(source));
  userListSource() = std::move(source);
}

// Without an installed source there is no list, and the result is nullptr.
TUserList* ApplicationUserList() {
  const auto& source = userListSource();
  return source ? source() : nullptr;
}

// The list starts with limit 10 and delta 5, two of the values the file layout stores.
TUserList::TUserList() : tSortedCollection(10, 5) {}

const void* TUserList::KeyOf(const tStreamable* item) const {
  const auto* user = dynamic_cast<const TUser*>(item);
  // An item that is not a TUser has a null key, which compare treats as the empty name.
  return user ? static_cast<const void*>(&user->Name) : nullptr;
}

// Both keys point at QStrings from KeyOf. A null key stands for the empty name, so such items sort
// before every named user.
int TUserList::compare(const void* const& k1, const void* const& k2) const {
  static const QString empty;
  const QString* a = k1 ? static_cast<const QString*>(k1) : &empty;
  const QString* b = k2 ? static_cast<const QString*>(k2) : &empty;
  return compareNames(*a, *b);
}

void TUserList::Store(tTVStream& s) const {
  // The collection part comes first, then the password-check byte, then the administrator
  // password. Load reads them in this order, and the file layout in the header depends on it.
  tSortedCollection::Store(s);
  s.WriteU8(PasswordCheck);
  s.WriteStr(AdminPassword);
}

void TUserList::Load(tTVStream& s) {
  tSortedCollection::Load(s);
  PasswordCheck = s.ReadU8();
  AdminPassword = s.ReadStr();
}

bool TUserList::InitList(const QString& appName, uint16_t productNo, const QString& lastUser) {
  WriteLog(QStringLiteral("· tUserList.InitList ..."), tracelog::kBegin, false);
  ProductNo = productNo;
  QString defaultName;
  // The proposed name comes from BRELOX_USER, then from <appName>_USER, then from lastUser; each
  // later source is used only when the earlier ones gave an empty name.
  GetEnvVar(QStringLiteral("BRELOX_USER"), true, defaultName);
  if (defaultName.isEmpty()) GetEnvVar(appName + QStringLiteral("_USER"), true, defaultName);
  if (defaultName.isEmpty()) defaultName = lastUser;

  try {
    const auto& dialog = loginDialog();
    // With no dialog installed the name is empty, which counts as a cancelled login.
    const QString name = dialog ? dialog(*this, defaultName) : QString();
    LoggedIn = !name.isEmpty();
    if (LoggedIn) {
      // SetCurrentUser throws EUser for a name not in the list, and the catch below handles that
      // like any other failure.
      SetCurrentUser(name);
      // After a login, CreateAllRights is called on the rights of every stored user, not only on
      // the logged-in one.
      for (int i = 0; i < Count(); ++i)
        if (TUser* u = GetUser(i)) u->GetRights().CreateAllRights();
    }
  } catch (...) {
    LoggedIn = false;
    WriteLog(QStringLiteral("· ... tUserList.InitList"), tracelog::kEnd, false);
    throw;
  }
  WriteLog(QStringLiteral("· ... tUserList.InitList"), tracelog::kEnd, false);
  return LoggedIn;
}

bool TUserList::IsAdminName(const QString& name) {
  // Both sides go through German upper case, so "warden" and "WARDEN" both name the administrator.
  return UpperCaseGerman(name) == UpperCaseGerman(QString::fromLatin1(kAdminAccountName));
}

TUser* TUserList::GetCurrentUser() const {
  // The administrator is no stored user, so it has no TUser.
  if (IsAdminAccount()) return nullptr;
  return FindUser(CurrentUserName);
}

void TUserList::SetCurrentUser(const QString& name) {
  if (IsAdminName(name)) {
    // Any spelling of the administrator name is stored as exactly `Warden`, so later
    // IsAdminAccount checks match.
    CurrentUserName = QString::fromLatin1(kAdminAccountName);
    return;
  }
  const TUser* user = FindUser(name);
  if (!user) throw EUser(GetLanguageText(347) + QLatin1Char(' ') + name + QStringLiteral(")."));
  // The stored spelling wins; for example, a login as "anna" against a stored "Anna" sets
  // CurrentUserName to "Anna".
  CurrentUserName = user->Name;
}

bool TUserList::IsAdminAccount() const { return IsAdminName(CurrentUserName); }

// The password is hashed here, whereas SetAdminPasswordHash takes an already stored form.
void TUserList::SetAdminPassword(const QString& password) { AdminPassword = HashPassword(password); }

bool TUserList::CheckAdminPassword(const QString& password) const {
  return VerifyPassword(AdminPassword, password);
}

TUser* TUserList::GetUser(int index) const {
  // Any index out of range, including the -1 that IndexOfUser returns for no match, gives nullptr.
  if (index < 0 || index >= Count()) return nullptr;
  return AtAs<TUser>(index);
}

QString TUserList::GetUserName(int index) const {
  const TUser* u = GetUser(index);
  return u ? u->Name : QString();
}

int TUserList::IndexOfUser(const QString& name) const {
  int i = 0;
  // search reports whether the key was found and sets `i` to the position it looked at.
  if (!search(&name, i)) return -1;
  // Items that are no users (unknown classes in a damaged file) have no key; make sure the
  // position found holds a user of that name.
  const TUser* u = GetUser(i);
  return u && compareNames(u->Name, name) == 0 ? i : -1;
}

// No match gives -1, and GetUser turns that into nullptr.
TUser* TUserList::FindUser(const QString& name) const { return GetUser(IndexOfUser(name)); }

bool TUserList::AddUser(std::unique_ptr<TUser>&& user) {
  // A nil user, the administrator name in any case, or a name already present (compared
  // case-insensitively) is refused before ownership changes.
  if (!user || IsAdminName(user->Name) || IndexOfUser(user->Name) >= 0) return false;
  // The same object already held under another position is refused as well.
  for (int i = 0; i < Count(); ++i)
    if (At(i) == user.get()) return false;
  // The user is handed to the collection only for the Insert call. If Insert refuses it, whatever
  // `slot` still holds goes back into the caller's `user`.
  std::unique_ptr<tStreamable> slot(user.release());
  if (Insert(std::move(slot))) return true;
  user.reset(static_cast<TUser*>(slot.release()));
  return false;
}

QString TUserList::NewUserNameError(const QString& name) {
  // The user file stores the name in the DOS code page (through the Windows one), the settings
  // file in Windows-1252: a character either would change ("–" becomes "-") is refused, or the
  // user would be another one at the next login.
  bool storable = name == name.trimmed() &&
                  platform::DecodeWindows1252(platform::EncodeWindows1252(name)) == name &&
                  ShortStrFits(name, true);
  // `lost` collects each distinct unstorable character once, quoted and separated by commas, for
  // the second part of the message.
  QString lost;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // Control characters (C0, DEL and C1) and the section brackets make the name unstorable but
    // are left out of the list of characters.
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) || c == u'[' || c == u']') {
      storable = false;
      continue;
    }
    // A character of its own (a surrogate pair as one) that neither file can hold is named.
    const QString one = c.isHighSurrogate() && i + 1 < name.size() ? name.mid(i++, 2) : QString(c);
    // A character outside Windows-1252, such as "ł", or one that fails ShortStrFits, is listed.
    if ((platform::DecodeWindows1252(platform::EncodeWindows1252(one)) != one || !ShortStrFits(one, true)) &&
        !lost.contains(one))
      lost += (lost.isEmpty() ? QString() : QStringLiteral(", ")) + u'"' + one + u'"';
  }
  // The check runs only after the loop, so `lost` is complete whenever the name is refused.
  if (storable) return {};
  // Text 2290 is formatted with the name. When characters were found, text 2291 follows with their
  // list, for example "ł", "ğ".
  QString message = DelphiFormat(GetLanguageText(2290), {name});
  if (!lost.isEmpty()) message += u' ' + DelphiFormat(GetLanguageText(2291), {lost});
  return message;
}

bool TUserList::AddNewUser(const QString& name, const QString& password) {
  // A refused name gives false before any user object is made.
  if (!NewUserNameError(name).isEmpty()) return false;
  try {
    return AddUser(MakeStreamable<TPathUser>(name, password, QString::fromLatin1(kDefaultSettingName)));
  } catch (const std::exception&) {
    return false;
  }
}

bool TUserList::DeleteUser(const QString& name) {
  const int i = IndexOfUser(name);
  if (i < 0) return false;
  // AtFree removes the user from the list and frees it.
  AtFree(i);
  return true;
}

// Validates a right id and sub id pair: it either returns true or throws. Ids 1 through 64 take
// sub id 1 or 2; ids 128 through 8192 and 32768 take only 1; 16384 takes 1, 2, 4, 8, 16 or 32;
// 65536 takes 1 or 2; any other id goes to RaiseUnknownRightID. For example, (16384, 8) gives true
// and (128, 2) throws ERight.
bool TUserList::CheckRightID(int32_t rightId, int32_t subId) {
  switch (rightId) {
    case 1: case 2: case 4: case 8: case 16: case 32: case 64:
      if (subId == 1 || subId == 2) return true;
      // This group builds its message from texts 342 and 343 around the sub id, unlike the other
      // groups.
      throw ERight(GetLanguageText(342) + QLatin1Char(' ') + QString::number(subId) + GetLanguageText(343));
    case 128: case 256: case 512: case 1024: case 2048: case 4096: case 8192: case 32768:
      if (subId == 1) return true;
      raiseBadSubRight(subId);
    case 16384:
      if (subId == 1 || subId == 2 || subId == 4 || subId == 8 || subId == 16 || subId == 32) return true;
      raiseBadSubRight(subId);
    case 65536:
      if (subId == 1 || subId == 2) return true;
      raiseBadSubRight(subId);
    default:
      RaiseUnknownRightID(rightId);
  }
}

bool TUserList::CheckUserRight(int32_t rightId, int32_t subId) {
  // The administrator, and every user while the password check is off, passes every valid right.
  // The result is then true for a valid pair and an exception for an invalid one.
  if (IsAdminAccount() || !PasswordCheckOn()) return CheckRightID(rightId, subId);
  // Otherwise the stored rights of the logged-in user decide.
  if (TUser* user = FindUser(CurrentUserName)) return user->GetRightValue(rightId, subId);
  // A current name with no stored user shows an error built from text 348 and denies the right.
  ShowError(GetLanguageText(348) + QLatin1Char(' ') + CurrentUserName + QLatin1Char('.'));
  return false;
}

int32_t TUserList::GetOfferedRights() const {
  // The viewer product offers every right id except 4, 8 and 64; every other product offers none.
  if (ProductNo == kViewerProductNo)
    return 1 | 2 | 32 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192 | 16384 | 32768 | 65536;
  return 0;
}

std::unique_ptr<TUserList> LoadUserList(const QString& fileName, int16_t& status, QString* reason) {
  // The file holds the list's fields without a class id.
  tObjectFileLayout layout;
  // The list is the whole file and has no class id of its own, so ReadRoot builds a loading list
  // and calls Load directly.
  layout.WholeFile = true;
  layout.ReadRoot = [](tTVStream& s) -> std::unique_ptr<tStreamable> {
    auto list = std::make_unique<TUserList>(kLoading);
    list->Load(s);
    return list;
  };
  tObjectFileResult r = LoadObjectFileOf<TUserList>(fileName, layout);
  status = r.Status;
  // `reason` is written only when the read failed.
  if (reason && !r.Ok()) *reason = ObjectFileFailureReason(r, fileName);
  return TakeRoot<TUserList>(r);
}

int16_t StoreUserList(const TUserList& list, const QString& fileName, QString* reason) {
  return SaveStreamFile(fileName, [&list](tTVStream& s) { list.Store(s); }, reason);
}

namespace {

QByteArray userBytes(const TUser& user) {
  // Put writes the user in its full stream form with its class id, so userFromBytes can rebuild a
  // TUser or a TPathUser from it.
  tTVMemoryStream s;
  s.Put(&user);
  return s.Data();
}

std::unique_ptr<TUser> userFromBytes(const QByteArray& bytes) {
  tTVMemoryStream s;
  s.SetData(bytes);
  std::unique_ptr<tStreamable> obj = s.Get();
  // A stream error or an object that is not a TUser gives nullptr.
  if (s.Status != 0 || !dynamic_cast<TUser*>(obj.get())) return nullptr;
  return std::unique_ptr<TUser>(static_cast<TUser*>(obj.release()));
}

}  // namespace

tUserListSnapshot SnapshotUserList(const TUserList& list) {
  tUserListSnapshot snap;
  snap.Taken = true;
  for (int i = 0; i < list.GetUserCount(); ++i)
    if (const TUser* u = list.GetUser(i)) snap.Users[nameKey(u->Name)] = userBytes(*u);
  snap.PasswordCheck = list.PasswordCheck;
  snap.AdminPassword = list.AdminPassword;
  return snap;
}

int16_t StoreUserListMerged(const TUserList& list, const QString& fileName, tUserListSnapshot& base,
                            QString* reason) {
  // The lock is held until return, so the read, the comparison and the write all happen under it.
  platform::FileLock lock(fileName);
  if (!lock.Locked()) {
    if (reason) *reason = lock.FailureReason();
    return streamstatus::WriteError;
  }
  std::unique_ptr<TUserList> theirs;
  // Without a snapshot taken earlier, own changes cannot be told apart, so the file is simply
  // overwritten.
  if (base.Taken && FileExistsEx(fileName)) {
    int16_t status = 0;
    try {
      theirs = LoadUserList(fileName, status);
    } catch (const std::exception&) {
      theirs.reset();
    }
    // A file that throws while loading or reports a non-zero status counts as unreadable and is
    // overwritten.
    if (status != 0) theirs.reset();
  }
  const tUserListSnapshot mine = SnapshotUserList(list);
  if (!theirs) {
    // Nothing to merge with: no earlier read, or no readable file.
    const int16_t status = StoreUserList(list, fileName, reason);
    if (status == 0) base = mine;
    return status;
  }
  const tUserListSnapshot now = SnapshotUserList(*theirs);
  // When the file still holds exactly what was read, no other process wrote it, and `list`
  // replaces it unchanged.
  if (now.Users == base.Users && now.PasswordCheck == base.PasswordCheck &&
      now.AdminPassword == base.AdminPassword) {
    const int16_t status = StoreUserList(list, fileName, reason);
    if (status == 0) base = mine;
    return status;
  }
  // Another process wrote the file since it was read here: carry this process's changes over.
  for (const auto& [key, bytes] : mine.Users) {
    const auto was = base.Users.find(key);
    if (was != base.Users.end() && was->second == bytes) continue;  // not changed here
    std::unique_ptr<TUser> user = userFromBytes(bytes);
    if (user) theirs->DeleteUser(user->Name);
    // A user that cannot be rebuilt or re-added stops the merge before anything is written, so the
    // file keeps the other process's content.
    if (!user || !theirs->AddUser(std::move(user))) {
      if (reason) *reason = QStringLiteral("Die Benutzer dieses Programms und die der Datei konnten nicht zusammengeführt werden.");
      return streamstatus::WriteError;
    }
  }
  // Users in the snapshot but missing here were deleted here and are removed from the file as
  // well. Users the other process added are not in the snapshot and survive.
  for (const auto& [key, bytes] : base.Users) {
    if (mine.Users.count(key) != 0) continue;  // still here
    if (std::unique_ptr<TUser> gone = userFromBytes(bytes)) theirs->DeleteUser(gone->Name);
  }
  // Each switch is taken from this process only when it changed here; otherwise the file's current
  // value stays.
  if (mine.PasswordCheck != base.PasswordCheck) theirs->PasswordCheck = mine.PasswordCheck;
  if (mine.AdminPassword != base.AdminPassword) theirs->AdminPassword = mine.AdminPassword;
  const int16_t status = StoreUserList(*theirs, fileName, reason);
  // `base` now describes the merged file, which may hold users that `list` lacks.
  if (status == 0) base = SnapshotUserList(*theirs);
  return status;
}

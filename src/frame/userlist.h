#pragma once
// The users of the program, sorted by name (German upper case, then byte-wise), with the
// administrator password, the password-check switch and the logged-in user. The
// administrator is no stored user but the built-in account `Warden`; it, and every user while
// the password check is off, passes every rights test.
//
// The user file <program directory><application name>.USE holds, from its first byte: the
// list in the sorted-collection layout (count, limit, delta, the users with their class ids,
// the duplicates byte), the password-check byte and the administrator password.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "base/collections/collection.h"
#include "frame/user.h"

inline constexpr const char* kAdminAccountName = "Warden";

class TUserList;

// The login of InitList: given the proposed name, answers the name that logged in, or an
// empty text when the login was cancelled. Installed by the login dialog.
using tLoginDialog = std::function<QString(TUserList& list, const QString& defaultName)>;
void SetLoginDialog(tLoginDialog dialog);

// The user list of the application object (nullptr when none is loaded); every part of the
// program asks its rights there.
void SetApplicationUserListSource(std::function<TUserList*()> source);
TUserList* ApplicationUserList();

class TUserList : public tSortedCollection {
 public:
  TUserList();
  explicit TUserList(LoadingTag t) : tSortedCollection(t) {}

  // Keys are the users' names.
  const void* KeyOf(const tStreamable* item) const override;
  int compare(const void* const& k1, const void* const& k2) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  // The start-up login: proposes the name from BRELOX_USER, <AppName>_USER or LastUser,
  // runs the login dialog, logs the user in and completes every user's rights.
  bool InitList(const QString& appName, uint16_t productNo, const QString& lastUser);

  const QString& GetCurrentUserName() const { return CurrentUserName; }
  // nullptr for the administrator account and for a name not in the list.
  TUser* GetCurrentUser() const;
  // `Warden` in any letter case logs in as exactly `Warden`; any other name must be in the
  // list (any letter case) and logs in under its stored spelling; else EUser (text 347).
  void SetCurrentUser(const QString& name);
  bool IsAdminAccount() const;
  static bool IsAdminName(const QString& name);

  // The administrator password (stored as a salted hash).
  const QString& GetAdminPassword() const { return AdminPassword; }
  void SetAdminPassword(const QString& password);
  void SetAdminPasswordHash(const QString& stored) { AdminPassword = stored; }
  bool CheckAdminPassword(const QString& password) const;

  int GetUserCount() const { return Count(); }
  TUser* GetUser(int index) const;
  QString GetUserName(int index) const;
  TUser* FindUser(const QString& name) const;
  int IndexOfUser(const QString& name) const;
  // False for nil, a name already in the list or the name `Warden` (any letter case); a
  // refused user stays with the caller.
  bool AddUser(std::unique_ptr<TUser>&& user);
  // Empty when `name` can be the name of a new user, else the message that refuses it: the
  // user file holds names in Windows-1252 and the settings file carries them in section names,
  // so a character outside the code page, a control character, "[" or "]", or a leading or
  // trailing blank is refused. Names already in a user file are never checked.
  static QString NewUserNameError(const QString& name);
  // A new TPathUser with the setting "Grundeinstellungen"; false when refused (also for a name
  // NewUserNameError refuses) or on failure.
  bool AddNewUser(const QString& name, const QString& password);
  bool DeleteUser(const QString& name);

  bool CheckUserRight(int32_t rightId, int32_t subId);
  static bool CheckRightID(int32_t rightId, int32_t subId);
  int32_t GetOfferedRights() const;

  bool PasswordCheckOn() const { return PasswordCheck != 0; }
  void SetPasswordCheckFlag(bool on) { PasswordCheck = on ? 1 : 0; }
  bool IsLoggedIn() const { return LoggedIn; }
  uint16_t GetProductNo() const { return ProductNo; }
  void SetProductNo(uint16_t productNo) { ProductNo = productNo; }

  QString AdminPassword;    // stored
  QString CurrentUserName;  // not stored
  uint16_t ProductNo = 0;   // not stored
  bool LoggedIn = false;    // not stored
  uint8_t PasswordCheck = 0;
};

// The user file: reading (nullptr and the status when it fails; -1 when it cannot be opened;
// `reason`, when given, then gets why in German: a file that ends inside its content or whose
// rest is zeros is damaged) and writing through a temporary file (the stream status; -4 when
// the file could not be replaced; `reason`, when given, then gets why in German).
std::unique_ptr<TUserList> LoadUserList(const QString& fileName, int16_t& status, QString* reason = nullptr);
int16_t StoreUserList(const TUserList& list, const QString& fileName, QString* reason = nullptr);

// The users as this process read them from the user file: each user's stored bytes by name,
// and the two switches. Lets a write-back tell its own changes from those of another process
// of the program on the same file.
struct tUserListSnapshot {
  bool Taken = false;
  std::map<QByteArray, QByteArray> Users;  // German upper-case name key -> stored user
  uint8_t PasswordCheck = 0;
  QString AdminPassword;
};
tUserListSnapshot SnapshotUserList(const TUserList& list);

// The write-back of the user file, under the file's lock (platform/filelock.h). When the file
// still holds `base`, or cannot be read, `list` replaces it as by StoreUserList. When another
// process wrote it since, only this process's changes are carried into the file as it is now:
// users added, changed or removed here, and the password-check switch and administrator
// password when changed here; every other user stays as the file holds it. Returns the stream
// status (-4 when the file could not be written or its lock not taken); on success `base`
// becomes what was written.
int16_t StoreUserListMerged(const TUserList& list, const QString& fileName, tUserListSnapshot& base,
                            QString* reason = nullptr);

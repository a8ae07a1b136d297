/*
 * Implements the stream form of users. A TUser writes its name scrambled with the user-name seed,
 * then the stored password hash, then its rights, and a TPathUser appends its setting name after
 * that. Load reads the fields back in the same order, so Store and Load must always change
 * together or older user files stop reading.
 */
#include "frame/user.h"

#include "frame/passwordhash.h"
#include "frame/pathsetting.h"
#include "frame/scramble.h"
#include "base/stream/tvstream.h"

TUser::TUser(const QString& name, const QString& password)
    : Name(name), PasswordHash(HashPassword(password)), Rights(std::make_unique<TRights>()) {
  // A newly made user starts with every right created.
  Rights->CreateAllRights();
}

// The loading constructor leaves the name and hash empty for Load to fill in.
TUser::TUser(LoadingTag t) : tStreamable(t), Rights(std::make_unique<TRights>(kLoading)) {}

// A plain TUser always reports the default setting name, whatever it is asked to store.
QString TUser::GetPathSettingName() const { return QString::fromLatin1(kDefaultSettingName); }

void TUser::SetPassword(const QString& password) { PasswordHash = HashPassword(password); }

bool TUser::CheckPassword(const QString& password) const { return VerifyPassword(PasswordHash, password); }

void TUser::Store(tTVStream& s) const {
  WriteScrambledStr(s, Name, scrambleseed::UserName);
  s.WriteStr(PasswordHash);
  Rights->Store(s);
}

void TUser::Load(tTVStream& s) {
  Name = ReadScrambledStr(s, scrambleseed::UserName);
  PasswordHash = s.ReadStr();
  // Rights is replaced by a new object on each Load, so nothing from an earlier state carries
  // over.
  Rights = std::make_unique<TRights>(kLoading);
  Rights->Load(s);
}

TPathUser::TPathUser(const QString& name, const QString& password, const QString& pathSettingName)
    : TUser(name, password), PathSettingName(pathSettingName) {}

void TPathUser::Store(tTVStream& s) const {
  TUser::Store(s);
  s.WriteStr(PathSettingName);
}

void TPathUser::Load(tTVStream& s) {
  TUser::Load(s);
  PathSettingName = s.ReadStr();
}

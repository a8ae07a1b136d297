#pragma once
// A user of the program: a name, the stored password (a salted hash, see passwordhash.h) and
// the user's rights. A TPathUser also names the search-path setting the user works with.
#include <QString>
#include <memory>

#include "base/stream/streamable.h"
#include "frame/rights.h"

inline constexpr uint16_t kUserClassID = 23503;
inline constexpr uint16_t kPathUserClassID = 23504;

class TUser : public tStreamable {
 public:
  // A user holding all seventeen rights; the password is stored as its hash.
  TUser(const QString& name, const QString& password);
  explicit TUser(LoadingTag t);

  uint16_t GetClassID() const override { return kUserClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  virtual bool HasPathSetting() const { return false; }
  virtual QString GetPathSettingName() const;
  virtual void SetPathSettingName(const QString&) {}

  const QString& GetName() const { return Name; }
  void SetName(const QString& name) { Name = name; }
  // Sets a new password (stored as a fresh salted hash; the empty password stays empty).
  void SetPassword(const QString& password);
  // Whether the password matches (case-insensitive, as the login compares).
  bool CheckPassword(const QString& password) const;
  // The stored form of the password.
  const QString& GetPasswordHash() const { return PasswordHash; }
  void SetPasswordHash(const QString& stored) { PasswordHash = stored; }

  TRights& GetRights() { return *Rights; }
  const TRights& GetRights() const { return *Rights; }
  bool GetRightValue(int32_t id, int32_t subId) { return Rights->GetRightValue(id, subId); }

  QString Name;
  QString PasswordHash;
  std::unique_ptr<TRights> Rights;
};

class TPathUser : public TUser {
 public:
  TPathUser(const QString& name, const QString& password, const QString& pathSettingName);
  explicit TPathUser(LoadingTag t) : TUser(t) {}

  uint16_t GetClassID() const override { return kPathUserClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  bool HasPathSetting() const override { return true; }
  QString GetPathSettingName() const override { return PathSettingName; }
  void SetPathSettingName(const QString& name) override { PathSettingName = name; }

  QString PathSettingName;
};

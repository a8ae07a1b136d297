#pragma once
// A user-defined class whose objects live in a table of an outside database: its fields are
// the table's columns; it carries the connection and quoting settings and the table name.
// Linked fields of such a class are served by the database data-link handler (id 2).
//
// Stored:
//   settings 27045: the tDBSettings layout (with its own version byte), one byte 1, then
//     TableName (long string). Read: TableName follows only when that byte is not 0.
//   class 27046: the class-information layout, then Settings as an object (class id 27045
//     and its layout).
//   class 27041 (older, read only): the class-information layout, the login-prompt flag (1),
//     the connection string (short string) and the table name (short string).
//   class 27037 (older, read only): the class-information layout, a short string that is
//     dropped, the table name (short string).
// Both older layouts get default settings with the name quotes "[" "]" and the double quote
// as value quote; they are stored again as 27046.
#include <QString>
#include <cstdint>
#include <memory>

#include "base/fields/classinfo.h"
#include "dataengine/dbsettings.h"

inline constexpr uint16_t kDBUserClassInfoOld1ClassID = 27037;
inline constexpr uint16_t kDBUserClassInfoOld2ClassID = 27041;
inline constexpr uint16_t kDBUserClassInfoSettingsClassID = 27045;
inline constexpr uint16_t kDBUserClassInfoClassID = 27046;
inline constexpr uint16_t kADODataLinkHandlerID = 2;

class tDBUserClassInfoSettings : public tDBSettings {
 public:
  tDBUserClassInfoSettings() = default;
  explicit tDBUserClassInfoSettings(LoadingTag t) : tDBSettings(t) {}
  uint16_t GetClassID() const override { return kDBUserClassInfoSettingsClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tStreamable> Clone() const override;
  // The database settings; TableName too when source is of this class.
  void Assign(const tDBSettings* source) override;

  QString TableName;
};

class tDBUserClassInfo : public tUserClassInfo {
 public:
  tDBUserClassInfo(uint16_t classID, const QString& name);
  explicit tDBUserClassInfo(LoadingTag t);
  ~tDBUserClassInfo() override;

  uint16_t GetClassID() const override { return kDBUserClassInfoClassID; }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  void LoadOld27041(tTVStream& s);
  void LoadOld27037(tTVStream& s);
  std::unique_ptr<tStreamable> Clone() const override;
  uint16_t GetDataLinkHandlerID() const override { return kADODataLinkHandlerID; }

  std::unique_ptr<tDBUserClassInfoSettings> Settings;

 private:
  // The settings an older layout gets: defaults, "[" "]" as name quotes, the double quote as
  // value quote.
  void MakeOldSettings();
};

// Registers 27037, 27041, 27045 and 27046.
void RegisterDBUserClassInfoClasses();

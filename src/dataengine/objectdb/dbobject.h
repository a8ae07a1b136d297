#pragma once
// The record object of the object database: a user class with a fixed record header. The
// header is kept as the 133-byte record image, so that the first 133 bytes of an object's
// stream image (the class id the stream writes, the header, the first 7 bytes of the user
// data) are exactly the fixed part of its record in the object file, and the record
// manager's keys lie directly on header fields.
//
// Record image (little-endian):
//   0 class id (2)     2 record number (4)   6 owner number (4)    10 control number (4)
//  14 class-info id (2) 16 class id (2)      18 flags (1)          19 creator stamp (29)
//  48 change stamp (29) 77 stored length (4) 81 record position (4) 85 name (41)
// 126 head of the following data (7)
// A stamp is a short string of at most 20 characters (21 bytes), a packed date and a packed
// time.
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/text/datetimerecords.h"
#include "dataengine/userdata.h"

class tObjectDatenbank;

inline constexpr uint16_t kDbObjectClassID = 27008;
inline constexpr int kRecordImageSize = 133;
inline constexpr int kStampSize = 29;

namespace dbimage {
inline constexpr int ClassID = 0;
inline constexpr int RecordNo = 2;
inline constexpr int OwnerNo = 6;
inline constexpr int ControlNo = 10;
inline constexpr int ClassInfoID = 14;
inline constexpr int ObjClassID = 16;
inline constexpr int Flags = 18;
inline constexpr int CreatorStamp = 19;
inline constexpr int ChangeStamp = 48;
inline constexpr int StoredLength = 77;
inline constexpr int RecordPos = 81;
inline constexpr int Name = 85;
inline constexpr int Head = 126;
// Within a stamp.
inline constexpr int StampDate = 21;
inline constexpr int StampTime = 25;

inline int32_t GetI32(const uint8_t* p, int off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}
inline void SetI32(uint8_t* p, int off, int32_t v) { std::memcpy(p + off, &v, 4); }
inline uint16_t GetU16(const uint8_t* p, int off) {
  return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline void SetU16(uint8_t* p, int off, uint16_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
}
// A short string of at most maxLen bytes at p (length byte first), in the Windows code page.
QString GetShortStr(const uint8_t* p, int maxLen);
void SetShortStr(uint8_t* p, int maxLen, const QString& s);
// Packed date and time of a stamp.
tDatumRec StampDatum(const uint8_t* stamp);
tUhrzeitRec StampUhrzeit(const uint8_t* stamp);
// Writes the current user's name (at most 20 characters), today's date and the time now.
void SetStamp(uint8_t* stamp);
// The name stamps carry: the logged-in user's.
QString CurrentUserName();
}  // namespace dbimage

class tDbObject : public tUserClass {
 public:
  tDbObject();
  explicit tDbObject(LoadingTag t);
  ~tDbObject() override;

  uint16_t GetClassID() const override { return kDbObjectClassID; }
  QString GetClassCaption() const override { return QStringLiteral("DBObject"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  // Copies both stamps and the flags byte, then the user data; number, owner, control
  // number, name, database and stored length stay.
  void Assign(const tUserClass* source) override;
  // Writes the class ids of the complete object into the header, then the defaults.
  void SetDefaultValues() override;

  // Added operations, in slot order.
  virtual void GetListText(QString& S) const;
  virtual void SetBezeichnung(const QString& S);
  virtual void SetDatenbank(tObjectDatenbank* Database);
  virtual int32_t GetNummer() const { return 0; }
  virtual void SetNummer(int32_t) {}
  virtual std::unique_ptr<tDbObject> CreateCopy() const;
  virtual void AfterInsert(tObjectDatenbank*, bool /*SetStamps*/) {}
  virtual void BeforeUpdate(tObjectDatenbank*, bool /*SetChangeStamp*/, int /*Reserved*/) {}
  virtual void BeforeDelete(tObjectDatenbank*) {}
  virtual void PurgeChildren() {}
  virtual void BeforeInsert(tObjectDatenbank*) {}
  virtual int Lock();
  virtual bool IsChangedInDatabase();

  // 1 when the object's change stamp is later than Stamp's, -1 when earlier, 0 when equal.
  int CompareChangeStamp(const uint8_t* Stamp) const;
  // Both stamps from a record of the version-6.0 databases; a value that does not fit its
  // byte raises ERangeError.
  void AssignStamps60(const uint8_t* Rec60);

  tObjectDatenbank* GetDatenbank() const { return Database; }
  int32_t GetRecordNo() const { return dbimage::GetI32(Image(), dbimage::RecordNo); }
  void SetRecordNo(int32_t n) { dbimage::SetI32(Image(), dbimage::RecordNo, n); }
  int32_t GetOwnerNo() const { return dbimage::GetI32(Image(), dbimage::OwnerNo); }
  void SetOwnerNo(int32_t n) { dbimage::SetI32(Image(), dbimage::OwnerNo, n); }
  int32_t GetControlNo() const { return dbimage::GetI32(Image(), dbimage::ControlNo); }
  void SetControlNo(int32_t n) { dbimage::SetI32(Image(), dbimage::ControlNo, n); }
  uint32_t GetStoredLength() const { return static_cast<uint32_t>(dbimage::GetI32(Image(), dbimage::StoredLength)); }
  uint32_t GetRecordPos() const { return static_cast<uint32_t>(dbimage::GetI32(Image(), dbimage::RecordPos)); }
  void SetRecordPos(uint32_t p) { dbimage::SetI32(Image(), dbimage::RecordPos, static_cast<int32_t>(p)); }
  uint8_t GetFlags() const { return Image()[dbimage::Flags]; }
  void SetFlags(uint8_t f) { Image()[dbimage::Flags] = f; }
  QString GetBezeichnung() const { return dbimage::GetShortStr(Image() + dbimage::Name, 40); }
  QString GetCreatorName() const { return dbimage::GetShortStr(Image() + dbimage::CreatorStamp, 20); }
  QString GetChangeName() const { return dbimage::GetShortStr(Image() + dbimage::ChangeStamp, 20); }
  const uint8_t* CreatorStamp() const { return Image() + dbimage::CreatorStamp; }
  const uint8_t* ChangeStamp() const { return Image() + dbimage::ChangeStamp; }
  uint8_t* CreatorStamp() { return Image() + dbimage::CreatorStamp; }
  uint8_t* ChangeStamp() { return Image() + dbimage::ChangeStamp; }

  // The record image; the object database refreshes it after every read and write.
  const uint8_t* Image() const { return RecordImage.data(); }
  uint8_t* Image() { return RecordImage.data(); }
  void SetImage(const uint8_t* image) { std::memcpy(RecordImage.data(), image, kRecordImageSize); }

 protected:
  tObjectDatenbank* Database = nullptr;  // not owned
  // Store refreshes the class ids in it.
  mutable std::array<uint8_t, kRecordImageSize> RecordImage{};
};

// A record of the object database's own bookkeeping: owner number -1 and a control number
// (1 the index list, 2 the user list, 256 and above a user's information record).
class tDBControlObject : public tDbObject {
 public:
  explicit tDBControlObject(int32_t ControlNo);
  explicit tDBControlObject(LoadingTag t) : tDbObject(t) {}
};

// Registers 27008.
void RegisterDbObjectClasses();

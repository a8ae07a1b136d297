#pragma once
// User stamps that records carry: who changed something and when (tUserInfo), with the
// production-planning transfer information (tPPSInfo) and the release flag (tFreigabeInfo).
#include <QString>
#include <cstdint>
#include <memory>

#include "base/stream/streamable.h"
#include "base/text/datetimerecords.h"

class tDbObject;

inline constexpr uint16_t kUserInfoClassID = 30204;
inline constexpr uint16_t kPPSInfoClassID = 30127;
inline constexpr uint16_t kFreigabeInfoClassID = 30205;

// Stored form: Name (short string), Datum (4 bytes), Zeit (4 bytes).
class tUserInfo : public tStreamable {
 public:
  tUserInfo() = default;
  explicit tUserInfo(LoadingTag t) : tStreamable(t) {}

  uint16_t GetClassID() const override { return kUserInfoClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Anwenderinformation"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  virtual bool IsEqual(const tUserInfo* Other) const;

  const QString& GetName() const { return Name; }
  void SetName(const QString& S);
  void SetDatum(const tDatumRec& D);
  // The current user's name, today and now.
  void Stamp();

  QString Name;
  tDatumRec Datum;
  tUhrzeitRec Zeit;
};

// Stored form: tUserInfo's, then Kennung (1 byte), PPSUebertragungen (4 bytes).
class tPPSInfo : public tUserInfo {
 public:
  explicit tPPSInfo(tDbObject* Container = nullptr) : Container(Container) {}
  explicit tPPSInfo(LoadingTag t) : tUserInfo(t) {}

  uint16_t GetClassID() const override { return kPPSInfoClassID; }
  QString GetClassCaption() const override { return QStringLiteral("PPS Schnittstelleninformationen"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;

  // False without a container; otherwise whether the container's change stamp differs from
  // Datum and Zeit.
  bool IsGeaendert() const;
  void SetContainer(tDbObject* C) { Container = C; }

  uint8_t Kennung = 0;
  int32_t PPSUebertragungen = 0;
  tDbObject* Container = nullptr;  // not owned, not stored
};

// Stored form: tUserInfo's, then Freigabe (1 byte).
class tFreigabeInfo : public tUserInfo {
 public:
  tFreigabeInfo() = default;
  explicit tFreigabeInfo(LoadingTag t) : tUserInfo(t) {}

  uint16_t GetClassID() const override { return kFreigabeInfoClassID; }
  QString GetClassCaption() const override { return QStringLiteral("Freigabeinfo"); }
  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  std::unique_ptr<tClassInfo> CreateClassInfo() const override;
  bool TransferFieldData(tFieldPath* path, tDataValue* value, bool toObject, int level) override;
  bool IsEqual(const tUserInfo* Other) const override;

  bool IsFreigegeben() const { return Freigabe != 0; }
  // A change of the flag stamps the info and marks it modified.
  void SetFreigabe(bool Flag);

  uint8_t Freigabe = 0;
};

void RegisterUserInfoClasses();

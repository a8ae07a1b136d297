#pragma once
// Rights of a user: each right has a 32-bit id that is a single bit, a name, and one or more
// sub-rights (Booleans with ids and labels of their own). The classes differ in how many
// sub-rights they have, how their labels are found and how they are stored.
#include <QString>
#include <cstdint>
#include <vector>

#include "base/stream/exceptions.h"
#include "base/stream/streamable.h"

// Rights errors and user errors carry a message only.
TALU_DECLARE_EXCEPTION(ERight)
TALU_DECLARE_EXCEPTION(EUser)

// Stream class ids of the right classes.
namespace rightclassid {
inline constexpr uint16_t BaseLoadStoreRightOld = 23502;  // read only; written back as 23505
inline constexpr uint16_t BaseLoadStoreRight = 23505;
inline constexpr uint16_t SimpleBoolRight = 23506;
inline constexpr uint16_t BoolRightsArray = 23507;
inline constexpr uint16_t TALUSettingsRights = 23508;
inline constexpr uint16_t SearchPathRights = 23509;
}  // namespace rightclassid

// The message of an unknown right id: text 346, a blank, the id and ")." (ERight).
[[noreturn]] void RaiseUnknownRightID(int32_t rightId);

class TRight : public tStreamable {
 public:
  TRight() = default;
  explicit TRight(LoadingTag t) : tStreamable(t) {}
  TRight(int32_t rightId, const QString& name) : RightID(rightId), Name(name) {}

  virtual int GetSubRightCount() const = 0;
  virtual int32_t GetSubRightID(int index) const = 0;  // index 0-based
  virtual bool IsSubRightID(int32_t id) const = 0;
  virtual bool GetSubRightValue(int32_t id) const = 0;
  virtual void SetSubRightValue(int32_t id, bool value) = 0;
  virtual QString GetSubRightLabel(int32_t id) const = 0;

  int32_t GetRightID() const { return RightID; }
  const QString& GetName() const { return Name; }
  void SetName(const QString& name) { Name = name; }

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  int32_t Reserved = 0;  // 0 for every right the program makes; kept as read
  int32_t RightID = 0;
  QString Name;
};

// Two sub-rights 1 and 2 (load and store); granting 2 grants 1, withdrawing 1 withdraws 2.
// The labels are language texts 340 and 339.
class TBaseLoadStoreRight : public TRight {
 public:
  TBaseLoadStoreRight() = default;
  explicit TBaseLoadStoreRight(LoadingTag t) : TRight(t) {}
  TBaseLoadStoreRight(int32_t rightId, const QString& name) : TRight(rightId, name) {}

  uint16_t GetClassID() const override { return rightclassid::BaseLoadStoreRight; }
  int GetSubRightCount() const override { return 2; }
  int32_t GetSubRightID(int index) const override;
  bool IsSubRightID(int32_t id) const override { return id == 1 || id == 2; }
  bool GetSubRightValue(int32_t id) const override;
  void SetSubRightValue(int32_t id, bool value) override;
  QString GetSubRightLabel(int32_t id) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;
  // The older layout (class id 23502): 16-bit reserved and id fields.
  void LoadOld(tTVStream& s);

  uint8_t Value1 = 0;
  uint8_t Value2 = 0;

 private:
  void checkID(int32_t id) const;
};

// One sub-right 1 with a stored label.
class tSimpleBoolRight : public TRight {
 public:
  tSimpleBoolRight() = default;
  explicit tSimpleBoolRight(LoadingTag t) : TRight(t) {}
  tSimpleBoolRight(int32_t rightId, const QString& name, const QString& label)
      : TRight(rightId, name), Label(label) {}

  uint16_t GetClassID() const override { return rightclassid::SimpleBoolRight; }
  int GetSubRightCount() const override { return 1; }
  int32_t GetSubRightID(int index) const override;
  bool IsSubRightID(int32_t id) const override { return id == 1; }
  bool GetSubRightValue(int32_t id) const override;
  void SetSubRightValue(int32_t id, bool value) override;
  QString GetSubRightLabel(int32_t id) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Value = 0;
  QString Label;
};

// Up to 32 sub-rights; entry i has the id 2 to the power i and a stored label. Only read
// from older files (and written back as read); the program makes none.
class tBoolRightsArray : public TRight {
 public:
  struct Entry {
    uint8_t Value = 0;
    QString Label;
  };
  static constexpr int kMaxEntries = 32;

  tBoolRightsArray() = default;
  explicit tBoolRightsArray(LoadingTag t) : TRight(t) {}

  uint16_t GetClassID() const override { return rightclassid::BoolRightsArray; }
  int GetSubRightCount() const override { return static_cast<int>(Entries.size()); }
  int32_t GetSubRightID(int index) const override;
  bool IsSubRightID(int32_t id) const override { return indexOfID(id) >= 0; }
  bool GetSubRightValue(int32_t id) const override;
  void SetSubRightValue(int32_t id, bool value) override;
  QString GetSubRightLabel(int32_t id) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  std::vector<Entry> Entries;

 private:
  int indexOfID(int32_t id) const;
  int checkedIndex(int32_t id, const char* operation) const;
};

// Six independent sub-rights 1, 2, 4, 8, 16, 32 for the other-settings dialog.
class tTALUSettingsRights : public TRight {
 public:
  static constexpr int kCount = 6;

  tTALUSettingsRights() = default;
  explicit tTALUSettingsRights(LoadingTag t) : TRight(t) {}
  tTALUSettingsRights(int32_t rightId, const QString& name) : TRight(rightId, name) {}

  uint16_t GetClassID() const override { return rightclassid::TALUSettingsRights; }
  int GetSubRightCount() const override { return kCount; }
  int32_t GetSubRightID(int index) const override;
  bool IsSubRightID(int32_t id) const override { return indexOfID(id) >= 0; }
  bool GetSubRightValue(int32_t id) const override;
  void SetSubRightValue(int32_t id, bool value) override;
  QString GetSubRightLabel(int32_t id) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Values[kCount] = {0, 0, 0, 0, 0, 0};

 private:
  static int indexOfID(int32_t id);
  static int checkedIndex(int32_t id, const char* operation);
};

// Sub-right 1 selects a search-path setting, 2 changes settings; granting 2 grants 1,
// withdrawing 1 withdraws 2.
class tSearchPathRights : public TRight {
 public:
  tSearchPathRights() = default;
  explicit tSearchPathRights(LoadingTag t) : TRight(t) {}
  tSearchPathRights(int32_t rightId, const QString& name) : TRight(rightId, name) {}

  uint16_t GetClassID() const override { return rightclassid::SearchPathRights; }
  int GetSubRightCount() const override { return 2; }
  int32_t GetSubRightID(int index) const override;
  bool IsSubRightID(int32_t id) const override { return id == 1 || id == 2; }
  bool GetSubRightValue(int32_t id) const override;
  void SetSubRightValue(int32_t id, bool value) override;
  QString GetSubRightLabel(int32_t id) const override;

  void Store(tTVStream& s) const override;
  void Load(tTVStream& s) override;

  uint8_t Value1 = 0;
  uint8_t Value2 = 0;

 private:
  static void checkID(int32_t id, const char* operation);
};

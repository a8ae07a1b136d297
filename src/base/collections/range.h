#pragma once
// Lists of whole numbers typed as text, such as "1-5;7;10-20(g)": single values and
// inclusive ranges separated by ";", a range optionally limited to odd "(u)" or even "(g)"
// numbers. A parsed list answers whether a number belongs to it. Not stored.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class tIntegerRange;

class tRangeItem {
 public:
  virtual ~tRangeItem() = default;
  virtual void GetAsString(QString& text) const;
  virtual bool Test(int32_t value) const;
};

class tSimpleIntegerItem : public tRangeItem {
 public:
  tSimpleIntegerItem(const tIntegerRange* range, int32_t value);
  void GetAsString(QString& text) const override;
  bool Test(int32_t value) const override { return value == Value; }

  const tIntegerRange* Range;  // not owned
  int32_t Value;
};

class tIntegerItem : public tRangeItem {
 public:
  static constexpr uint8_t kAll = 0;
  static constexpr uint8_t kOdd = 1;
  static constexpr uint8_t kEven = 2;
  tIntegerItem(const tIntegerRange* range, int32_t from, int32_t to, uint8_t option);
  void GetAsString(QString& text) const override;
  bool Test(int32_t value) const override;

  const tIntegerRange* Range;  // not owned
  int32_t From;
  int32_t To;
  uint8_t Option;
};

class tRange {
 public:
  tRange() = default;
  virtual ~tRange() = default;
  tRange(const tRange&) = delete;
  tRange& operator=(const tRange&) = delete;

  virtual void SetAsString(const QString& text);
  int GetCount() const { return static_cast<int>(Items.size()); }
  tRangeItem* GetItem(int index) const;  // nullptr outside 0..count - 1
  static QString GetSeparator() { return QStringLiteral(";"); }
  void Clear() { Items.clear(); }
  void Add(std::unique_ptr<tRangeItem> item) { Items.push_back(std::move(item)); }

 protected:
  std::vector<std::unique_ptr<tRangeItem>> Items;  // owned
};

class tIntegerRange : public tRange {
 public:
  void SetAsString(const QString& text) override;
  bool Contains(int32_t value) const;
  // A number as the items write it: plain, or zero-filled to Digits digits.
  QString NumberText(int32_t value) const;

  int32_t Digits = -1;  // -1: without leading zeros
};

QString GetOddSuffix();
QString GetEvenSuffix();

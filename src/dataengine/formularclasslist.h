#pragma once
// The form class list that the data-description dictionary keeps beside the class
// information: the forms of each data class, sorted by the 16-bit data-class number.
// The form classes themselves belong to the form engine; the list only needs their class
// number and their after-load binding, which they give through tFormularClassItem.
#include <cstdint>

#include "base/collections/collection.h"

inline constexpr uint16_t kFormularClassListClassID = 26000;

// What the list asks of a form class.
class tFormularClassItem {
 public:
  virtual ~tFormularClassItem() = default;
  // The data-class number, held by the form class (the list's sort key points at it).
  virtual const uint16_t& FormularClassNo() const = 0;
  // Binds the form types and their versions of a freshly read class.
  virtual void InitAfterLoad() = 0;
};

class tFormularClassList : public tSortedWordCollection {
 public:
  tFormularClassList() : tSortedWordCollection(5, 5) {}
  explicit tFormularClassList(LoadingTag t) : tSortedWordCollection(t) {}

  uint16_t GetClassID() const override { return kFormularClassListClassID; }
  const void* KeyOf(const tStreamable* item) const override;

  // The form class of data-class number classNo; nullptr when there is none.
  tStreamable* FindClass(uint16_t classNo) const;
  void InitAfterLoad();
};

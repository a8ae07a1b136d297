#pragma once
// The excluded port numbers of BRELOX.ini ("Ausnahmen"): a number-range text with items
// separated by ";", single numbers or from-to ranges written with "-". A text that cannot
// be read raises Exception with the number-range messages.

#include <QString>
#include <vector>

class tPortExclusions {
 public:
  explicit tPortExclusions(const QString& text);
  bool Contains(int number) const;

 private:
  struct Item { int from, to, option; };  // option 0 all, 1 odd, 2 even
  std::vector<Item> items_;
};

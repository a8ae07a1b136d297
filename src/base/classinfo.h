#pragma once
// Class information: the description of a class's fields for the form engine.
#include "base/streamable.h"

class tClassInfo : public tStreamable {
 public:
  using tStreamable::tStreamable;
  ~tClassInfo() override;
};

// The widget layers this test program needs, installed before the first test.
#include <gtest/gtest.h>

#include "transfer/ui/transferui.h"

namespace {
struct UiEnvironment : ::testing::Environment {
  void SetUp() override { InstallTransferUi(); }
};
[[maybe_unused]] ::testing::Environment* const gUiEnvironment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);
}  // namespace

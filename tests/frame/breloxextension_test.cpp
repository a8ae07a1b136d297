#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "frame/breloxextension.h"
#include "framesupport.h"

using testsupport::hex;

TEST(FileKinds, GroupsOfTheKinds) {
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1},  {2, 1},  {3, 2},  {4, 2},  {5, 3},
                                                  {8, 3}, {9, 4},  {12, 4}, {13, 5}, {14, 5}, {15, 6},
                                                  {16, 0}, {255, 0}};
  for (auto [kind, group] : cases) EXPECT_EQ(GetKindGroup(static_cast<uint8_t>(kind)), group) << kind;
}

TEST(FileKinds, StoredFormOfAnItem) {
  framesupport::RegisterClassesOnce();
  EXPECT_EQ(hex(framesupport::PutBytes(tBreloxExtension(5, QStringLiteral("KWS")))),
            QStringLiteral("55 56 05 03 4B 57 53"));
  EXPECT_EQ(hex(framesupport::PutBytes(tBreloxExtension(0, QString()))), QStringLiteral("55 56 00 00"));
}

#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "frame/colorallocation.h"
#include "framesupport.h"

using testsupport::fromHex;
using testsupport::hex;

TEST(ColorAllocation, StoredFormAndVersionZero) {
  framesupport::RegisterClassesOnce();
  const tColorAllocation a(-2, 0x00112233, brushstyle::Cross);
  EXPECT_EQ(hex(framesupport::PutBytes(a)), QStringLiteral("0F 76 01 FE FF FF FF 33 22 11 00 06"));

  tTVMemoryStream s;
  s.SetData(fromHex("0F 76 01 FE FF FF FF 33 22 11 00 06 0F 76 00"));
  auto back = s.GetAs<tColorAllocation>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Key, -2);
  EXPECT_EQ(back->Color, 0x00112233u);
  EXPECT_EQ(back->HatchStyle, brushstyle::Cross);
  // Version 0 holds nothing more; the fields stay 0.
  auto empty = s.GetAs<tColorAllocation>();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Key, 0);
  EXPECT_EQ(empty->Color, 0u);
  EXPECT_EQ(s.Status, 0);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

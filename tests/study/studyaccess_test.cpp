/*
 * With no access installed, the study accessors return null or fixed defaults (epsilon 5.0, LG
 * off); a TestAccess in scope supplies its own values, and leaving the scope restores the
 * fallbacks.
 */
#include <gtest/gtest.h>

#include "masterdata/einstkalk.h"
#include "study/studyaccess.h"
#include "studysupport.h"

using namespace studysupport;

TEST(StudyAccess, FallbacksWithoutAnInstalledAccess) {
  PrepareOnce();
  ASSERT_EQ(StudyAccess(), nullptr);
  EXPECT_EQ(StudyZeitarten(), nullptr);
  EXPECT_TRUE(StudyEinstKalk().EpsBerechnung);
  EXPECT_FLOAT_EQ(StudyEinstKalk().Epsilonvorgabe, 5.0f);
  EXPECT_FALSE(StudyLGWirktAufTw());
  {
    TestAccess access;
    access.einstKalk.Epsilonvorgabe = 7.5f;
    access.lgWirktAufTw = true;
    EXPECT_EQ(StudyAccess(), &access);
    EXPECT_EQ(StudyZeitarten(), &access.ownList);
    EXPECT_FLOAT_EQ(StudyEinstKalk().Epsilonvorgabe, 7.5f);
    EXPECT_TRUE(StudyLGWirktAufTw());
  }
  EXPECT_EQ(StudyAccess(), nullptr);
}

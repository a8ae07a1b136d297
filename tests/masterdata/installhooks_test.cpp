/*
 * Checks that, after the master-data hooks are installed, the time-kind access reads from
 * whichever master-data application object exists: it matches that object's list while it lives,
 * and is empty before it is created and after it is destroyed.
 */
#include "masterdata/installhooks.h"

#include <gtest/gtest.h>

#include "dataengine/formvalueconvert.h"
#include "masterdata/stammapp.h"
#include "masterdata/zaliste.h"
#include "masterdata/masterdatasupport.h"

using namespace masterdatasupport;

TEST(MasterdataHooks, ValueConversionsReadTheTimeKindsOfTheMasterDataApplication) {
  PrepareOnce();
  InstallMasterdataHooks();
  const tZeitartAccess* za = ZeitartAccess();
  ASSERT_NE(za, nullptr);
  EXPECT_EQ(za->GetCount(0), 0);  // no master-data application object: no kinds
  EXPECT_EQ(za->GetCode(0, 1), QString());
  {
    tStammApp app{tBreloxAppParams{}, {}, 0};
    app.Zeitarten = std::make_unique<tZAListe>(true);
    const tZAListe& list = *app.Zeitarten;
    ASSERT_GT(list.GetCount(1), 1);
    EXPECT_EQ(za->GetCount(1), list.GetCount(1));
    EXPECT_EQ(za->GetCode(1, 2), list.GetCode(1, 2));
    EXPECT_EQ(za->GetName(1, 2), list.GetName(1, 2));
    EXPECT_EQ(za->FindCode(1, list.GetCode(1, 2)), 2);
  }
  EXPECT_EQ(za->GetCount(1), 0);  // gone with the object
  // Clears the installed access so that later tests in the same process do not see it.
  SetZeitartAccess(nullptr);
}

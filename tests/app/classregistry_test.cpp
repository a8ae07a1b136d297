// The class registry after the program's unit start-up: the form engine's 31 classes and the
// four database-bound class descriptions are all there.
#include <gtest/gtest.h>

#include "appsupport.h"
#include "base/stream/streamregistry.h"

TEST(ClassRegistry, StartUpRegistersTheFormEngineAndTheDatabaseClasses) {
  InitializeUnitsOnce();
  const uint16_t ids[] = {26000, 26001, 26002, 26070, 26004, 26038, 26039, 26040, 26003,
                          26006, 26007, 26008, 26009, 26010, 26011, 26014, 26012, 26020,
                          26021, 26042, 26022, 26023, 26043, 26024, 26025, 26026, 26027,
                          26028, 26035, 26036, 26037, 27037, 27041, 27045, 27046};
  int found = 0;
  for (const tStreamRegistration& r : StreamRegistryEntries())
    for (uint16_t id : ids)
      if (r.ClassID == id && r.Load) ++found;
  EXPECT_EQ(found, 35);
}

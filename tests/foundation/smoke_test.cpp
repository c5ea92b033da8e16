#include <gtest/gtest.h>
#include "uVersion.h"
TEST(Version, Text) { EXPECT_STREQ(morv::kProgramName, "Morvane 4.25"); }

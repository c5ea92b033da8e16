/*
 * Pins the program name and version, and compiles three basic headers together.
 */
#include <gtest/gtest.h>
#include "uVersion.h"
#include "Exception.h"
#include "Types.h"
TEST(Version, Text) { EXPECT_STREQ(morv::kProgramName, "Morvane 4.25"); }

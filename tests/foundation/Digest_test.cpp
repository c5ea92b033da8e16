#include "Digest.h"

#include <gtest/gtest.h>

#include <string>

using namespace morv;

TEST(Digest, KnownValuesThroughTheLoadedLibrary) {
    EXPECT_EQ(DigestHex(TDigest::Of(TDigest::dkMd5, "abc"), false), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DigestHex(TDigest::Of(TDigest::dkSha1, "abc"), true), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(DigestHex(TDigest::Of(TDigest::dkMd5, ""), false), "d41d8cd98f00b204e9800998ecf8427e");
    // Fed in pieces, the same as in one.
    TDigest d(TDigest::dkSha1);
    EXPECT_TRUE(d.Update("a", 1));
    EXPECT_TRUE(d.Update("bc", 2));
    EXPECT_EQ(DigestHex(d.Final(), false), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A digest gives its value once.
    EXPECT_EQ(d.Final(), "");
}

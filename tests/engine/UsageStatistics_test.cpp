/*
 * Checks how a batch is reduced to a list of name=value pairs and under which conditions that list
 * is posted. Tag names are first turned into bits of a three-word mask. Records are then built
 * from a runner filled by hand, so each pair can be compared with known input. The last test runs
 * real batches, which reach a local TLS server through the SendBatchStatistics hook and the
 * background tasks. Config(), NetworkOptions() and the hook are shared by the tests, so the
 * fixture puts them back after each one.
 */
#include "UsageStatistics.h"

#include <gtest/gtest.h>

#include <regex>

#include "BackgroundTasks.h"
#include "BatchMethod_NewName.h"
#include "Batchmethod_Replace.h"
#include "RunnerTestUtil.h"
#include "TlsServer.h"
#include "windownloadfile.h"

using namespace morv;
using morvtest::TBatchFixture;
using morvtest::TRunnerEnv;

namespace {

// The '=' is part of the comparison, so asking for "os" cannot match a longer name that merely
// starts with "os". A missing name marks the test as failed but does not stop it: the caller goes
// on with an empty string.
std::string Value(const std::vector<std::string>& record, const std::string& name) {
    for (const std::string& pair : record)
        if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    ADD_FAILURE() << "no pair " << name;
    return {};
}

// SetUp fixes the settings that the expected values rely on, for example "compact" for bit 16 of
// the feature flags and "en" for the lang pair.
class UsageStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config().MainMenuSizing = "compact";
        Config().RenamePairRename = true;
        Config().Language = "en";
    }
    void TearDown() override {
        Config().RestoreDefaults();
        // Unhooks the sender so that batches run by later tests post nothing.
        BatchRunnerServices().SendBatchStatistics = nullptr;
        NetworkOptions() = TNetworkOptions();
    }
    TRunnerEnv env;
};

}  // namespace

// Each word carries 63 tags, so tag n sits in word n / 63 at bit n % 63. Tag 129 gives word 2, bit
// 3, hence 8. "name" has number 4, so together with "inc nr" (1) the first word is 16 + 2 = 18.
TEST(UsageStatisticsTags, NumbersAndBits) {
    struct Case {
        std::vector<std::string> names;
        TTagUsageMask mask;
    } cases[] = {
        {{"inc nr"}, {2, 0, 0}},
        {{"name", "inc nr"}, {18, 0, 0}},
        {{"min modified"}, {0, 1, 0}},            // tag 63: bit 0 of the second word
        {{"exe description"}, {0, 0, 8}},         // tag 129: bit 3 of the third word
        {{"no such tag"}, {1, 0, 0}},             // unknown: number 0
        {{"Name"}, {1, 0, 0}},                    // names compare exactly
        {{"-", "csv"}, {0, (1ull << 7) | (1ull << 8), 0}},  // tags 70 and 71
    };
    for (const Case& c : cases) {
        TTagUsageMask mask{};
        for (const std::string& n : c.names) TUsageStatistics::SetTagBit(n, mask);
        EXPECT_EQ(mask, c.mask) << c.names[0];
        // The top bit of a word must stay clear, which is why tag 63 moves on to the second word.
        for (uint64_t word : mask) EXPECT_EQ(word >> 63, 0u);
    }
    EXPECT_EQ(TUsageStatistics::TagNumber("exe description"), 129);
    EXPECT_EQ(TUsageStatistics::TagNumber("inc nr"), 1);
}

TEST(UsageStatisticsSession, OneIdPerProcess) {
    const std::string& id = TUsageStatistics::GetSessionId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << id;
    // Compares addresses, not texts: both calls must return the same string object, so the id
    // cannot change between two records of one process.
    EXPECT_EQ(&id, &TUsageStatistics::GetSessionId());
}

TEST_F(UsageStatisticsTest, RecordOfMixedItemsAndMethods) {
    TBatchFixture<> f;
    f.AddFile("a.jpg").IsImage = true;
    f.AddFile("b.jpg").IsImage = true;
    f.AddFile("c.mp3").IsAudio = true;
    TRenInfo& video = f.AddFile("d.mp4");
    video.IsVideo = true;
    // The unchecked video must not count: four files are added, but itemcount is expected to be 3.
    video.Checked = false;
    TBatchMethodNewName newName;
    newName.Mask = "<Name>";
    TBatchMethodReplace replace;
    // An inactive method is left out of both methodcount and methods, so only the type bit of
    // newName remains.
    replace.Active = false;
    f.runner.Methods = {&newName, &replace};
    f.runner.ErrorCount = 2;
    f.runner.ElapsedMs = 1234;
    const std::vector<std::string> r = TUsageStatistics::BuildRecord(f.runner);

    std::vector<std::string> names;
    for (const std::string& pair : r) names.push_back(pair.substr(0, pair.find('=')));
    // Comparing whole vectors pins the order of the pairs and also rules out extra ones.
    EXPECT_EQ(names, (std::vector<std::string>{"stattype", "ver", "lang", "os", "session_id", "batchmode",
                                                "featureflags", "namecollisionrule", "errorcount", "errorcodes",
                                                "itemcount", "runtime", "methodcount", "methods", "tags_0",
                                                "tags_1", "tags_2"}));
    EXPECT_EQ(Value(r, "stattype"), "batch");
    EXPECT_EQ(Value(r, "ver"), "4250000");
    EXPECT_EQ(Value(r, "os"), "3");
    EXPECT_EQ(Value(r, "itemcount"), "3");
    EXPECT_EQ(Value(r, "methodcount"), "1");
    EXPECT_EQ(Value(r, "methods"), std::to_string(newName.GetTypeBit()));
    EXPECT_EQ(Value(r, "errorcount"), "2");
    EXPECT_EQ(Value(r, "runtime"), "1234");
    EXPECT_EQ(Value(r, "namecollisionrule"), "1");
    // std::stoul throws on an empty string, so a missing featureflags pair ends the test here.
    const uint32_t flags = static_cast<uint32_t>(std::stoul(Value(r, "featureflags")));
    // Only the listed bits are pinned. A flag outside both lists, such as 128, may take either
    // value.
    for (uint32_t bit : {2u, 4u, 16u, 256u}) EXPECT_TRUE(flags & bit) << bit;
    for (uint32_t bit : {1u, 8u, 32u, 64u, 512u}) EXPECT_FALSE(flags & bit) << bit;
}

TEST_F(UsageStatisticsTest, ErrorCodeBitsOfCheckedFailures) {
    TBatchFixture<> f;
    f.AddFile("a.txt").ErrorCode = stFileExists;
    f.AddFile("b.txt").ErrorCode = stInvalidTag;
    f.AddFile("c.txt").ErrorCode = stExtensionChanged;  // in the OK set
    TRenInfo& unchecked = f.AddFile("d.txt");
    unchecked.ErrorCode = stNoFilename;
    unchecked.Checked = false;
    // 65568 is 65536 + 32, one bit for each of the two checked failures. The OK code of c.txt and
    // the unchecked d.txt add nothing.
    EXPECT_EQ(Value(TUsageStatistics::BuildRecord(f.runner), "errorcodes"), "65568");
}

TEST_F(UsageStatisticsTest, MenuSizingWordsIgnoreCase) {
    TBatchFixture<> f;
    const std::pair<const char*, uint32_t> cases[] = {{"Normal", 8}, {"SUPERCOMPACT", 32}, {"compact", 16}, {"", 16}};
    for (const auto& [word, bit] : cases) {
        Config().MainMenuSizing = word;
        // 56 is 8 + 16 + 32, the three sizing bits. Exactly one of them may be set, and an empty
        // word counts as compact.
        EXPECT_EQ(TUsageStatistics::FeatureFlags(f.runner, false) & 56u, bit) << word;
    }
}

// A real batch with consent posts one record to the stub; a test run or no consent none.
TEST_F(UsageStatisticsTest, RealBatchPostsOnceWithConsent) {
    morvtest::TTlsServer server;
    // The client has to accept the stub's certificate, so the test CA is set before anything is
    // sent.
    NetworkOptions().CaFile = morvtest::TTestCertificates::Get().CaCert;
    Config().UsageStatisticsHost = server.Host();
    BatchRunnerServices().SendBatchStatistics = &TUsageStatistics::SendBatchStatistics;
    RestartBackgroundTasks();

    // Runs one complete batch with its own fixture. The post happens in the background, so the
    // wait must finish before the requests are counted; otherwise an empty list would prove
    // nothing.
    auto run = [&](TTriState analytics, bool testMode) {
        Config().ProgramAnalytics = analytics;
        TBatchFixture<> f;
        f.AddFile("a.txt");
        TBatchMethodNewName newName;
        newName.Mask = "<Name>_<Inc Nr>";
        f.runner.Methods = {&newName};
        f.runner.Run(testMode);
        ASSERT_TRUE(WaitBackgroundTasks(10000));
    };
    // Three runs that must stay silent: consent but test mode, consent refused, and consent never
    // given. An unknown answer is treated like a refusal.
    run(TTriState::tsTrue, true);
    run(TTriState::tsFalse, false);
    run(TTriState::tsUnknown, false);
    EXPECT_TRUE(server.Requests().empty());
    run(TTriState::tsTrue, false);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"path\": \"/program-analytics\""), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\"body\": \"stattype=batch&ver=4250000&lang=en&os=3&session_id=" +
                               TUsageStatistics::GetSessionId() + "&batchmode=0&"),
              std::string::npos)
        << requests[0];
    // Name is tag 4 and Inc Nr is tag 1, so the first word is 16 + 2 = 18. The mask is written in
    // mixed case although tag numbers need the exact lower-case name, so the names must be lowered
    // before they are counted.
    EXPECT_NE(requests[0].find("&tags_0=18&tags_1=0&tags_2=0\""), std::string::npos) << requests[0];
}

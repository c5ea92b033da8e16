#pragma once
// Anonymous usage record of a real batch of the windowed program, posted as an HTTPS form
// to "/program-analytics" of the usage-statistics service on a worker thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morv {

class TBatchRunner;
class TRenInfo;

// Bits of the tag-usage mask: three words of 63 bits each.
using TTagUsageMask = std::array<uint64_t, 3>;

class TUsageStatistics {
public:
    // Operating-system family sent as "os".
    static constexpr int kOsFamily = 3;
    static constexpr const char* kPath = "/program-analytics";

    // Builds the record of a finished run and starts the sender.
    static void SendBatchStatistics(const TBatchRunner& runner);
    // The record's name=value pairs (values not yet encoded), in the order sent.
    static std::vector<std::string> BuildRecord(const TBatchRunner& runner);
    // Posts the record on a worker thread unless sending failed before in this process.
    static void StartThread(std::vector<std::string> pairs);
    static void MarkSendFailed();
    static bool SendFailed();
    // The process's session id: 36 upper-case hexadecimal digits and hyphens (8-4-4-4-12).
    static const std::string& GetSessionId();
    // The tag's number 1-129 from the tag table, 0 for a name not in it.
    static int TagNumber(const std::string& name);
    static void SetTagBit(const std::string& name, TTagUsageMask& mask);
    // Bits of the run and of an item in "featureflags".
    static uint32_t FeatureFlags(const TBatchRunner& runner, bool anyCondition);
    static uint32_t ItemFlags(const TRenInfo& item);
    // The URL a record is posted to, empty when no host is set.
    static std::string EndpointUrl();
};

}  // namespace morv

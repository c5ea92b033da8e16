#pragma once
// Place names for GPS positions: the positions of every pending item of a list go to the
// place-name service (HTTPS form post to "/geo" on the host of the setting
// "image.gps.host") in requests of up to 70, and the answers are written into the items.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "JsonUtil.h"

namespace morv {

class TBatchList;
class TRenInfo;

// Positions ("lat,lng") with their items, in list order.
using TGpsPositions = std::vector<std::pair<std::string, TRenInfo*>>;

class TGPSCacher {
public:
    static constexpr int32_t kBatchSize = 70;
    static constexpr int32_t kItemLimit = 10000;
    static constexpr int32_t kFailureLimit = 10;

    explicit TGPSCacher(TBatchList& list) : list_(list) {}

    // Looks up all pending items of the list (a position, not fetched yet).
    void LookupPlaces();
    // The pending positions; items past the first 10000, and every item once 10 requests
    // have failed, get their status at once instead.
    TGpsPositions CollectPositions();
    // One request and its answer.
    void SendRequest(const TGpsPositions& batch);
    // Writes one answer into its item.
    static void ApplyReply(TRenInfo& item, const TJSON& reply);

    // Failed requests in this process (never reset while it runs, except by tests).
    static int32_t& FailureCount();
    // "https://" + host + "/geo", or empty when no host is set.
    static std::string ServiceUrl();

private:
    TBatchList& list_;
};

// The place lookup of a running batch: one lookup fills the place names of all items.
void LookupGpsPlaces(TBatchList& list);

}  // namespace morv

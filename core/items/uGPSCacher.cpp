/*
 * Turns the GPS positions of a list's items into place names through a web service. A lookup
 * collects the pending positions, cuts them into batches and sends these one after another.
 * Answers are matched to items by their index in the batch, so the order must hold from collecting
 * to writing. GpsLocationFetched ends an item's pending state on success and failure alike, and
 * one failure count is shared by all lookups of the process.
 */
#include "uGPSCacher.h"

#include <exception>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "uConfig.h"

namespace morv {

namespace {

// Marks every item of the batch as fetched with the status.
void FailBatch(const TGpsPositions& batch, int32_t status, const std::string& message = std::string()) {
    for (const auto& [pos, item] : batch) {
        item->GpsLocationFetched = true;
        item->SetErrorCode(status);
        if (!message.empty()) item->SetErrorMessage(message);
    }
}

}  // namespace

int32_t& TGPSCacher::FailureCount() {
    static int32_t count = 0;
    return count;
}

std::string TGPSCacher::ServiceUrl() {
    const std::string& host = Config().ImageGpsHost;
    if (host.empty()) return {};
    return "https://" + host + "/geo";
}

void LookupGpsPlaces(TBatchList& list) {
    TGPSCacher cacher(list);
    cacher.LookupPlaces();
}

void TGPSCacher::LookupPlaces() {
    // The failure limit is checked while collecting, before the first request, so a run that
    // starts below it still sends all of its batches.
    const TGpsPositions positions = CollectPositions();
    TGpsPositions batch;
    for (const auto& entry : positions) {
        batch.push_back(entry);
        // 150 positions go out as 70 and 70 here, and the last 10 after the loop.
        if (static_cast<int32_t>(batch.size()) == kBatchSize) {
            SendRequest(batch);
            batch.clear();
        }
    }
    if (!batch.empty()) SendRequest(batch);
}

TGpsPositions TGPSCacher::CollectPositions() {
    TGpsPositions out;
    const TRenInfoList& items = list_.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        TRenInfo* item = items[i];
        if (!item || !item->GpsExists || item->GpsLocationFetched) continue;
        // The index counts places in the list, so items that are skipped above use up the limit
        // too.
        if (i >= static_cast<size_t>(kItemLimit)) {
            item->SetErrorCode(stInvalidGeoResult);
            item->GpsLocationFetched = true;
        } else if (FailureCount() >= kFailureLimit) {
            item->SetErrorCode(stNoGeoResult);
            item->GpsLocationFetched = true;
        } else {
            // The item is borrowed from the list and must stay alive until its batch is answered.
            out.emplace_back(item->LatitudeStr() + "," + item->LongitudeStr(), item);
        }
    }
    return out;
}

void TGPSCacher::SendRequest(const TGpsPositions& batch) {
    if (batch.empty()) return;
    const std::string url = ServiceUrl();
    // Nothing was sent, so this does not add to the failure count.
    if (url.empty()) {
        FailBatch(batch, stNoGeoResult, "No place-name service set (image.gps.host)");
        return;
    }
    std::vector<std::string> form;
    const int32_t population = Config().ImageGpsPopulationMin;
    // A minimum of 5000 is sent as 4999; at 1000 or less the field is left out.
    if (population > 1000) form.push_back("population=" + std::to_string(population - 1));
    std::string xy;
    for (const auto& [pos, item] : batch) {
        if (!xy.empty()) xy += ';';
        xy += pos;
    }
    form.push_back("xy=" + xy);

    // Why the request failed goes after the status text of every item of the batch.
    TJSON reply;
    // A reason that is not empty is the one sign of failure for all the checks below.
    std::string reason;
    try {
        const std::string text = PostForm(url, form, &reason);
        // An empty reply is a failed request (network failure, or nothing sent back).
        if (text.empty()) {
            if (reason.empty()) reason = "The server sent an empty reply";
        } else {
            reply = ParseJSONText(text);
            if (!reply.is_array()) {
                reason = "The reply is not a list of places";
            } else {
                for (const auto& e : reply)
                    if (!e.is_object()) reason = "The reply is not a list of places";
            }
        }
    } catch (const EJSONParser& e) {
        reason = std::string("The reply is no JSON: ") + e.what();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!reason.empty()) {
        ++FailureCount();
        FailBatch(batch, stNoGeoResult, reason);
        return;
    }
    // With a different count no answer can be tied to its item, so none is used. An empty list
    // ends here too. The request itself worked, so the failure count stays as it is.
    if (reply.size() != batch.size()) {
        FailBatch(batch, stInvalidGeoResult,
                  "The server sent " + std::to_string(reply.size()) + " places for " + std::to_string(batch.size()) +
                      " positions");
        return;
    }
    for (size_t i = 0; i < batch.size(); ++i) ApplyReply(*batch[i].second, reply[i]);
}

void TGPSCacher::ApplyReply(TRenInfo& item, const TJSON& reply) {
    item.GpsLocationFetched = true;
    const std::string error = JSONGetStr(reply, "error");
    if (!error.empty()) {
        item.SetErrorCode(stInvalidGeoResult);
        item.SetErrorMessage(error);
        return;
    }
    item.SetGpsCity(JSONGetStr(reply, "city"));
    item.SetGpsState(JSONGetStr(reply, "state"));
    item.SetGpsStateShort(JSONGetStr(reply, "state_short"));
    item.SetGpsCountry(JSONGetStr(reply, "country"));
    item.SetGpsCountryShort(JSONGetStr(reply, "country_short"));
}

}  // namespace morv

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

void LookupGpsPlaces(TBatchList& List) {
    TGPSCacher cacher(List);
    cacher.LookupPlaces();
}

void TGPSCacher::LookupPlaces() {
    const TGpsPositions positions = CollectPositions();
    TGpsPositions batch;
    for (const auto& entry : positions) {
        batch.push_back(entry);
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
        if (i >= static_cast<size_t>(kItemLimit)) {
            item->SetErrorCode(stInvalidGeoResult);
            item->GpsLocationFetched = true;
        } else if (FailureCount() >= kFailureLimit) {
            item->SetErrorCode(stNoGeoResult);
            item->GpsLocationFetched = true;
        } else {
            out.emplace_back(item->LatitudeStr() + "," + item->LongitudeStr(), item);
        }
    }
    return out;
}

void TGPSCacher::SendRequest(const TGpsPositions& Batch) {
    if (Batch.empty()) return;
    const std::string url = ServiceUrl();
    if (url.empty()) {
        FailBatch(Batch, stNoGeoResult, "No place-name service set (image.gps.host)");
        return;
    }
    std::vector<std::string> form;
    const int32_t population = Config().ImageGpsPopulationMin;
    if (population > 1000) form.push_back("population=" + std::to_string(population - 1));
    std::string xy;
    for (const auto& [pos, item] : Batch) {
        if (!xy.empty()) xy += ';';
        xy += pos;
    }
    form.push_back("xy=" + xy);

    TJSON reply;
    bool ok = false;
    try {
        const std::string text = PostForm(url, form);
        // An empty reply is a failed request (network failure, or nothing sent back).
        if (!text.empty()) {
            reply = TJSON::parse(text);
            ok = reply.is_array();
            if (ok)
                for (const auto& e : reply)
                    if (!e.is_object()) ok = false;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        ++FailureCount();
        FailBatch(Batch, stNoGeoResult);
        return;
    }
    if (reply.size() != Batch.size()) {
        FailBatch(Batch, stInvalidGeoResult);
        return;
    }
    for (size_t i = 0; i < Batch.size(); ++i) ApplyReply(*Batch[i].second, reply[i]);
}

void TGPSCacher::ApplyReply(TRenInfo& Item, const TJSON& Reply) {
    Item.GpsLocationFetched = true;
    const std::string error = JSONGetStr(Reply, "error");
    if (!error.empty()) {
        Item.SetErrorCode(stInvalidGeoResult);
        Item.SetErrorMessage(error);
        return;
    }
    Item.SetGpsCity(JSONGetStr(Reply, "city"));
    Item.SetGpsState(JSONGetStr(Reply, "state"));
    Item.SetGpsStateShort(JSONGetStr(Reply, "state_short"));
    Item.SetGpsCountry(JSONGetStr(Reply, "country"));
    Item.SetGpsCountryShort(JSONGetStr(Reply, "country_short"));
}

}  // namespace morv

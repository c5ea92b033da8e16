/*
 * Collects the distinct place names of a list, reduces edited rows to real changes and writes
 * those into the items.
 */
#include "GPSValuesMap.h"

#include <algorithm>

#include "BatchList.h"
#include "RenInfo.h"
#include "Utf8.h"

namespace morv {

std::vector<std::string> CollectGpsNames(TBatchList& items) {
    std::vector<std::string> names;
    for (TRenInfo* item : items.Items())
        for (const std::string* v : {&item->GpsCity(), &item->GpsCountry(), &item->GpsState()})
            if (!v->empty()) names.push_back(*v);
    // The exact sort puts equal names side by side, which unique needs. The stable sort then
    // ignores case but keeps spellings apart: "PARIS" and "Paris" both stay, in that order.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Utf8LowerCase(a) < Utf8LowerCase(b);
    });
    return names;
}

TGpsOverrides GpsOverrideMap(const TGpsRows& rows) {
    TGpsOverrides map;
    // If an original occurs twice, emplace keeps the first changed row.
    for (const auto& [original, value] : rows)
        if (!original.empty() && value != original) map.emplace(original, value);
    return map;
}

void ApplyGpsOverrides(TBatchList& items, const TGpsOverrides& overrides) {
    if (overrides.empty()) return;
    const auto mapped = [&](const std::string& v, std::string& out) {
        const auto it = overrides.find(v);
        if (it == overrides.end()) return false;
        out = it->second;
        return true;
    };
    // Each field is looked up once: with A to B and B to C, a city A becomes B, not C.
    for (TRenInfo* item : items.Items()) {
        std::string v;
        if (mapped(item->GpsCity(), v)) item->SetGpsCity(v);
        if (mapped(item->GpsCountry(), v)) item->SetGpsCountry(v);
        if (mapped(item->GpsState(), v)) item->SetGpsState(v);
    }
}

}  // namespace morv

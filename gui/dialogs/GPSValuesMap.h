#pragma once
// Overrides of GPS place names without widgets: the distinct names of a list and one
// old -> new map applied to every item, so a row's new name is never taken for another
// row's old one (a swap of two names works).
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace morv {

class TBatchList;

using TGpsRows = std::vector<std::pair<std::string, std::string>>;
using TGpsOverrides = std::map<std::string, std::string>;

// Every non-empty city, country and state of the items (reading them runs the place
// lookup for items that need it), each once, sorted without regard to case.
std::vector<std::string> CollectGpsNames(TBatchList& items);
// The rows whose original is not empty and whose value differs.
TGpsOverrides GpsOverrideMap(const TGpsRows& rows);
// Each of the three fields of every item, taken by its value before any change.
void ApplyGpsOverrides(TBatchList& items, const TGpsOverrides& overrides);

}  // namespace morv

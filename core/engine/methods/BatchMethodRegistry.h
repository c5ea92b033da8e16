#pragma once
// The method kinds by id: creating a method from its stored name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "BatchMethod.h"

namespace morv {

struct TBatchMethodKind {
    std::string Id;               // "newname": the word in method-list files
    std::int32_t Number;          // the kind's number (the bit index of TypeBit)
    std::uint32_t TypeBit;        // distinct power of two
    std::string LegacyClassName;  // "TRenMethod_NewName": older files
    std::function<std::unique_ptr<TBatchMethod>()> Factory;
    std::type_index Class;        // the class the factory makes
};

// The registered kinds, in the order in which stored names are matched.
const std::vector<TBatchMethodKind>& BatchMethodKinds();
// The kind with this id (case-sensitive), or null.
const TBatchMethodKind* FindBatchMethodKind(const std::string& id);
// The kind of a method object, or null for a method that is not a listed kind.
const TBatchMethodKind* BatchMethodKindOf(const TBatchMethod& method);
// A new method for a stored name: the id, else the older class name, else the current
// display name, each compared exactly; null when nothing matches.
std::unique_ptr<TBatchMethod> CreateBatchMethod(const std::string& name);

}  // namespace morv

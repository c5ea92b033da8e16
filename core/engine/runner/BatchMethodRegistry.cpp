/*
 * Keeps the table of batch method kinds and turns stored names into new method objects. The table
 * is built on the first call and shared by both lookups, so one entry is enough to make a kind
 * findable and creatable. One lookup hands back the table entry for an id, the other runs the
 * entry's factory and gives the caller a fresh method to own.
 */
#include "BatchMethodRegistry.h"

#include "BatchMethod_Add.h"
#include "BatchMethod_Move.h"
#include "BatchMethod_Remove.h"
#include "BatchMethod_Swap.h"
#include "BatchMethod_Trim.h"
#include "Batchmethod_RemovePattern.h"
#include "Batchmethod_Replace.h"
#include "BatchMethod_NewCase.h"
#include "BatchMethod_NewName.h"
#include "BatchMethod_Script.h"
#include "BatchMethod_List.h"
#include "BatchMethod_Timestamp.h"
#include "BatchMethod_ListReplace.h"
#include "BatchMethod_Renumber.h"

namespace morv {

namespace {

template <class T>
std::unique_ptr<TBatchMethod> Make() {
    return std::make_unique<T>();
}

}  // namespace

// One line per kind, in the order in which stored names are matched. A new kind adds
// its line here (the output-folder method is internal and never listed).
const std::vector<TBatchMethodKind>& BatchMethodKinds() {
    // In each row the third value is 1 shifted left by the second, as 7 goes with 128; a new row
    // has to keep the two in step.
    static const std::vector<TBatchMethodKind> kinds = {
        {"newname", 0, 1, "TRenMethod_NewName", Make<TBatchMethodNewName>},
        {"newcase", 1, 2, "TRenMethod_NewCase", Make<TBatchMethodNewCase>},
        {"remove", 3, 8, "TRenMethod_Remove", Make<TBatchMethodRemove>},
        {"replace", 6, 64, "TRenMethod_Replace", Make<TBatchMethodReplace>},
        {"add", 7, 128, "TRenMethod_Add", Make<TBatchMethodAdd>},
        {"list", 8, 256, "TRenMethod_List", Make<TBatchMethodList>},
        {"listreplace", 9, 512, "TRenMethod_ListReplace", Make<TBatchMethodListReplace>},
        {"timestamp", 12, 4096, "TRenMethod_Timestamp", Make<TBatchMethodTimestamp>},
        {"script", 13, 8192, "TRenMethod_Script", Make<TBatchMethodScript>},
        {"move", 2, 4, "TRenMethod_Move", Make<TBatchMethodMove>},
        {"removepattern", 4, 16, "TRenMethod_RemovePattern", Make<TBatchMethodRemovePattern>},
        {"trim", 11, 2048, "TRenMethod_Trim", Make<TBatchMethodTrim>},
        {"renumber", 5, 32, "TRenMethod_Renumber", Make<TBatchMethodRenumber>},
        {"swap", 10, 1024, "TRenMethod_Swap", Make<TBatchMethodSwap>},
    };
    return kinds;
}

// The pointer refers into the static table, so it stays valid and is not the caller's to delete.
const TBatchMethodKind* FindBatchMethodKind(const std::string& id) {
    for (const auto& k : BatchMethodKinds())
        if (k.Id == id) return &k;
    return nullptr;
}

// Each form of name is tried over the whole table before the next, so an id wins over an equal
// display name of an earlier row.
std::unique_ptr<TBatchMethod> CreateBatchMethod(const std::string& name) {
    const auto& kinds = BatchMethodKinds();
    for (const auto& k : kinds)
        if (k.Id == name) return k.Factory();
    for (const auto& k : kinds)
        if (k.LegacyClassName == name) return k.Factory();
    // A display name can only be asked of an object, so a method is built per row and dropped
    // again unless it matches.
    for (const auto& k : kinds) {
        auto method = k.Factory();
        if (method->GetDisplayName() == name) return method;
    }
    return nullptr;
}

}  // namespace morv

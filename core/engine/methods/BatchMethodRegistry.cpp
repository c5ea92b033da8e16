/*
 * Holds the one table that ties each method kind's stored names, number and type bit to its class.
 * Loading goes from a stored name to a new object through CreateBatchMethod, while saving goes
 * from an object back to its row by its runtime class, which is how GetMethodId and GetTypeBit
 * answer for the kinds. The lookups scan the table from the top and return the first match.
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

// The factory and the class entry both come from T, so the object a row creates is found again
// under that same row.
template <class T>
TBatchMethodKind Row(const char* id, std::int32_t number, std::uint32_t typeBit, const char* legacyClassName) {
    return TBatchMethodKind{id, number, typeBit, legacyClassName, [] { return std::make_unique<T>(); },
                            std::type_index(typeid(T))};
}

}  // namespace

// One line per kind, in the order in which stored names are matched. A new kind adds
// its line here (the output-folder method is internal and never listed).
const std::vector<TBatchMethodKind>& BatchMethodKinds() {
    // Built on the first call and constant afterwards, so pointers to its rows stay valid for the
    // rest of the run. The type bit is 1 shifted left by the number, as 5 gives 32 and 12 gives
    // 4096; the numbers do not follow the row order.
    static const std::vector<TBatchMethodKind> kinds = {
        Row<TBatchMethodNewName>("newname", 0, 1, "TRenMethod_NewName"),
        Row<TBatchMethodNewCase>("newcase", 1, 2, "TRenMethod_NewCase"),
        Row<TBatchMethodRemove>("remove", 3, 8, "TRenMethod_Remove"),
        Row<TBatchMethodReplace>("replace", 6, 64, "TRenMethod_Replace"),
        Row<TBatchMethodAdd>("add", 7, 128, "TRenMethod_Add"),
        Row<TBatchMethodList>("list", 8, 256, "TRenMethod_List"),
        Row<TBatchMethodListReplace>("listreplace", 9, 512, "TRenMethod_ListReplace"),
        Row<TBatchMethodTimestamp>("timestamp", 12, 4096, "TRenMethod_Timestamp"),
        Row<TBatchMethodScript>("script", 13, 8192, "TRenMethod_Script"),
        Row<TBatchMethodMove>("move", 2, 4, "TRenMethod_Move"),
        Row<TBatchMethodRemovePattern>("removepattern", 4, 16, "TRenMethod_RemovePattern"),
        Row<TBatchMethodTrim>("trim", 11, 2048, "TRenMethod_Trim"),
        Row<TBatchMethodRenumber>("renumber", 5, 32, "TRenMethod_Renumber"),
        Row<TBatchMethodSwap>("swap", 10, 1024, "TRenMethod_Swap"),
    };
    return kinds;
}

const TBatchMethodKind* FindBatchMethodKind(const std::string& id) {
    for (const auto& k : BatchMethodKinds())
        if (k.Id == id) return &k;
    return nullptr;
}

const TBatchMethodKind* BatchMethodKindOf(const TBatchMethod& method) {
    // typeid on a reference to a polymorphic object gives its actual class. The comparison is
    // exact, so a class derived from a listed kind is not found.
    const std::type_index cls(typeid(method));
    for (const auto& k : BatchMethodKinds())
        if (k.Class == cls) return &k;
    return nullptr;
}

std::string TBatchMethod::GetMethodId() const {
    const TBatchMethodKind* kind = BatchMethodKindOf(*this);
    return kind ? kind->Id : std::string();
}

std::uint32_t TBatchMethod::GetTypeBit() const {
    const TBatchMethodKind* kind = BatchMethodKindOf(*this);
    return kind ? kind->TypeBit : 0;
}

std::unique_ptr<TBatchMethod> CreateBatchMethod(const std::string& name) {
    // Three full passes instead of one combined test: an id in the last row still wins over an
    // older class name or display name in the first.
    const auto& kinds = BatchMethodKinds();
    for (const auto& k : kinds)
        if (k.Id == name) return k.Factory();
    for (const auto& k : kinds)
        if (k.LegacyClassName == name) return k.Factory();
    for (const auto& k : kinds) {
        // The display name is a virtual method, so an object has to be made to ask for it. Those
        // that do not match are destroyed at the end of their turn.
        auto method = k.Factory();
        if (method->GetDisplayName() == name) return method;
    }
    return nullptr;
}

}  // namespace morv

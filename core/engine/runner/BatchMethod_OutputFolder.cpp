/*
 * Gives each item of a batch its target folder from one pattern that may hold tags. The pattern is
 * prepared once and then evaluated per item with its list position, so items can end up in
 * different folders.
 */
#include "BatchMethod_OutputFolder.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffPaths.h"
#include "uPreparedTags.h"

namespace morv {


std::string TBatchMethodOutputFolder::ResolveFolder(const std::string& baseFolder, const std::string& relative) {
    return ResolveRelativeFolder(baseFolder, relative);
}

void TBatchMethodOutputFolder::Apply(TBatchList& items, bool /*testMode*/) {
    TPreparedTags* prepared = GetPreparedTags(OutputFolder);
    const int32_t count = items.Count();
    if (!prepared) {
        for (int32_t i = 0; i < count; ++i) {
            TRenInfo& item = *items.GetItem(i);
            if (item.ErrorCode == stOk) item.SetErrorCode(stInvalidTag);
        }
        return;
    }
    std::string value;
    for (int32_t i = 0; i < count; ++i) {
        TRenInfo& item = *items.GetItem(i);
        value.clear();
        prepared->Evaluate(value, item, i);
        // An absolute result is passed on as evaluated. Otherwise an item in /a/b/ with the result
        // ../c gets /a/c/; an empty result also goes this way.
        if (!value.empty() && value[0] == '/')
            item.SetNewPath(value);
        else
            item.SetNewPath(ResolveFolder(std::string(item.Path()), value));
    }
}

void TBatchMethodOutputFolder::ExchangeFields(TMethodFields& f) { f.Text("outputfolder", OutputFolder); }

}  // namespace morv

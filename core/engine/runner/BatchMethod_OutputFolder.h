#pragma once
// The output-folder method: carries the target folder of move and copy batches. The
// runner applies it before all other methods; it is never stored in a method list.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

class TBatchMethodOutputFolder : public TBatchMethod {
public:
    // Target folder; may hold tags and may be relative to each item's own folder.
    std::string OutputFolder;

    std::string GetDisplayName() const override { return std::string(); }
    // Every item's NewPath := the folder evaluated for it; a relative result is taken
    // below the item's old folder, with "." and ".." resolved. A folder pattern that does
    // not compile gives every item that is still stOk the status stInvalidTag. The condition is not
    // consulted.
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    std::string GetMethodId() const override { return "outputfolder"; }
    std::uint32_t GetTypeBit() const override { return 0; }

    // Joins a relative folder to a base folder and resolves "." and ".." parts by text;
    // the result is absolute (a relative base is taken from the working folder) and ends
    // with a separator.
    static std::string ResolveFolder(const std::string& baseFolder, const std::string& relative);
};

}  // namespace morv

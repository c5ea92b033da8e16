#pragma once
// Helpers of the tag-language tests: items made without touching the disk and a
// run context over a list of them.
#include <memory>
#include <string>
#include <vector>

#include "BatchList.h"
#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "metadata.h"
#include "uConfig.h"
#include "uPreparedTags.h"

namespace morvtest {

// Settings back to their defaults and no run in progress.
inline void ResetTagState() {
    morv::TConfig& c = morv::Config();
    std::string replaceChar(morv::TConfig::kDefaultReplaceChar);
    c.RenameReplaceChar.swap(replaceChar);
    c.RenameReplaceCharDisabled = false;
    c.RenameIncNrZeroPadding = true;
    c.RenameIncNrSkipUnchecked = false;
    c.SetWordSeparators(morv::TConfig::kDefaultWordSeparators);
    morv::RunContext().EndRun();
    morv::RunContext().BeginRun(nullptr, 0, 0);
    morv::ClearPreparedTagsCache();
    morv::EndTagUsage();
}

// Stores a metadata value in the item's reader (made when it has none).
inline void SetMeta(morv::TRenInfo& item, const std::string& key, const std::string& value) {
    if (!item.MetaReader) item.MetaReader = std::make_unique<morv::TMetaData>();
    item.MetaReader->AddValue(key, value);
}

// A list of items (files unless the path ends in '/') with the run context set
// up over it; the context is cleared and the items freed at the end.
class TTagRun {
public:
    explicit TTagRun(const std::vector<std::string>& paths, morv::TDateTime batchTime = 0) {
        for (const auto& p : paths) {
            const bool folder = !p.empty() && p.back() == '/';
            list_.Add(new morv::TRenInfo(folder ? p.substr(0, p.size() - 1) : p, !folder));
        }
        Begin(batchTime);
    }
    // count items named 0.txt, 1.txt, ... in one folder.
    static std::vector<std::string> Files(int count, const std::string& folder = "/data/") {
        std::vector<std::string> v;
        v.reserve(count);
        for (int i = 0; i < count; ++i) v.push_back(folder + std::to_string(i) + ".txt");
        return v;
    }
    ~TTagRun() {
        morv::RunContext().EndRun();
        list_.Clear();
    }
    // Starts the run again (after changing items or settings).
    void Begin(morv::TDateTime batchTime = 0) {
        int32_t n = list_.Count();
        if (morv::Config().RenameIncNrSkipUnchecked) n = morv::TRunContext::CountChecked(list_, n);
        morv::RunContext().BeginRun(&list_, n, batchTime);
        for (int32_t i = 0; i < list_.Count(); ++i) {
            morv::TRenInfo& it = *list_[i];
            it.SetErrorCode(morv::stOk);
            it.NewName = it.Filename.substr(it.Filename.rfind('/') + 1);
        }
    }
    morv::TRenInfo& operator[](int i) { return *list_[i]; }
    morv::TBatchList& List() { return list_; }
    int Count() const { return list_.Count(); }
    // The pattern's value for every item in list order.
    std::vector<std::string> Eval(const std::string& pattern) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list_.Count(); ++i) out.push_back(morv::EvaluateTagPattern(pattern, *list_[i], i));
        return out;
    }

private:
    morv::TBatchList list_;
};

}  // namespace morvtest

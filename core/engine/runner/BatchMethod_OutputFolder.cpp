#include "BatchMethod_OutputFolder.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

std::string WorkingFolder() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

}  // namespace

std::string TBatchMethodOutputFolder::ResolveFolder(const std::string& baseFolder, const std::string& relative) {
    std::string joined = baseFolder;
    if (joined.empty() || joined[0] != '/') joined = WorkingFolder() + "/" + joined;
    joined += "/" + relative;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = "/";
    for (const auto& p : parts) out += p + "/";
    return out;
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
        if (!value.empty() && value[0] == '/')
            item.NewPath = value;
        else
            item.NewPath = ResolveFolder(item.Path, value);
    }
}

void TBatchMethodOutputFolder::LoadFromStrings(const TMethodValues& values) {
    OutputFolder = values.Value("outputfolder");
}

void TBatchMethodOutputFolder::SaveToStrings(TMethodValues& values) const {
    values.SetValue("outputfolder", OutputFolder);
}

void TBatchMethodOutputFolder::LoadFromJSON(const TJSON& obj) {
    TBatchMethod::LoadFromJSON(obj);
    OutputFolder = JSONGetStr(obj, "outputfolder", "");
}

TJSON TBatchMethodOutputFolder::SaveToJSON() const {
    TJSON obj = TBatchMethod::SaveToJSON();
    obj["outputfolder"] = OutputFolder;
    return obj;
}

}  // namespace morv

#pragma once
// Items and method lists for the method tests: items as the runner leaves them at the
// start of a run (new name = old name, status 100), and methods read from their JSON form.
#include <memory>
#include <string>
#include <vector>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "JsonUtil.h"
#include "RenInfo.h"
#include "TestUtil.h"

namespace morvtest {

// An owning item list under a temporary folder. Names ending in '/' are folders.
class TItems {
public:
    explicit TItems(const std::vector<std::string>& names = {}) {
        for (const auto& n : names) Add(n);
    }
    ~TItems() { list_.Clear(); }

    morv::TRenInfo& Add(const std::string& name) {
        const bool isFile = name.empty() || name.back() != '/';
        const std::string bare = isFile ? name : name.substr(0, name.size() - 1);
        auto* item = new morv::TRenInfo(dir_.path() + "/" + bare, isFile);
        item->NewName = isFile ? item->Name + item->Extension : item->Name;
        item->NewPath = item->Path;
        list_.Add(item);
        return *item;
    }
    morv::TRenInfo& operator[](int i) { return *list_.GetItem(i); }
    morv::TBatchList& List() { return list_; }
    int Count() const { return list_.Count(); }

private:
    TempDir dir_;
    morv::TBatchList list_;
};

// A method as it stands in a method-list file, created through the registry.
inline std::unique_ptr<morv::TBatchMethod> MethodFromJSON(const std::string& json) {
    const morv::TJSON obj = morv::TJSON::parse(json);
    auto method = morv::CreateBatchMethod(obj.at("methodname").get<std::string>());
    if (method) method->LoadFromJSON(obj);
    return method;
}

}  // namespace morvtest

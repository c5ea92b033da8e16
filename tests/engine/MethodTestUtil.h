#pragma once
// Helpers of the method tests: items as the runner leaves them at the start of a run
// (new name = old name, status 100), methods read from their JSON form, table cases
// (an old name, the method as stored in a method-list file, the expected new name and
// status) and the checks that many kinds share.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchMethodRegistry.h"
#include "Exception.h"
#include "ItemStatus.h"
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
        item->NewName.assign(item->Name()).append(isFile ? item->Extension() : std::string_view());
        item->SetNewPath(item->Path());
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

// A stored method of a kind from its own keys: Stored("trim", R"("location":"all")").
inline std::string Stored(const std::string& id, const std::string& keys) {
    return R"({"methodname":")" + id + "\"" + (keys.empty() ? "" : "," + keys) + "}";
}

// ---- table cases ----

struct MethodCase {
    std::string item;     // old name; a trailing '/' makes a folder
    std::string method;   // JSON object as in a method-list file
    std::string newName;  // expected
    morv::ItemStatus status = morv::stOk;
};

inline std::ostream& operator<<(std::ostream& os, const MethodCase& c) {
    return os << c.item << " with " << c.method;
}

// Runs one case on a one-item list and checks the name and the status.
inline void CheckMethodCase(const MethodCase& c) {
    TItems items({c.item});
    auto method = MethodFromJSON(c.method);
    ASSERT_TRUE(method) << c.method;
    method->Execute(items.List(), true);
    EXPECT_EQ(items[0].NewName, c.newName) << c;
    EXPECT_EQ(items[0].ErrorCode, c.status) << c;
}

// The same for a case that holds only the own keys of a method of kind id.
inline void CheckMethodCase(MethodCase c, const std::string& id) {
    c.method = Stored(id, c.method);
    CheckMethodCase(c);
}

// The table suite of a kind: Suite.Apply runs CheckMethodCase on every case that an
// INSTANTIATE_TEST_SUITE_P gives the suite.
#define MORV_METHOD_TABLE_TEST(Suite)                                           \
    class Suite : public ::testing::TestWithParam<::morvtest::MethodCase> {};  \
    TEST_P(Suite, Apply) { ::morvtest::CheckMethodCase(GetParam()); }

// A case of several items and one method.
struct MethodListCase {
    std::vector<std::string> items;  // old names; a trailing '/' makes a folder
    std::string method;              // JSON object as in a method-list file
    std::vector<std::string> newNames;
    std::vector<morv::ItemStatus> statuses;  // empty: all 100
};

// Runs one case and checks every item's new name and status.
inline void CheckMethodListCase(const MethodListCase& c) {
    TItems items(c.items);
    auto method = MethodFromJSON(c.method);
    ASSERT_TRUE(method) << c.method;
    method->Execute(items.List(), true);
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items[i].NewName, c.newNames[i]) << c.method << " item " << i;
        EXPECT_EQ(items[i].ErrorCode, c.statuses.empty() ? morv::stOk : c.statuses[i]) << c.method << " item " << i;
    }
}

// The same for a case that holds only the own keys of a method of kind id.
inline void CheckMethodListCase(MethodListCase c, const std::string& id) {
    c.method = Stored(id, c.method);
    CheckMethodListCase(c);
}

// ---- shared checks ----

// The call must raise a morv::Exception with exactly this message.
template <class Call>
void ExpectError(Call&& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const morv::Exception& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

// Runs a method whose tag pattern does not compile over items that start with the given
// statuses: each item still at 100 gets 116, every other status stays.
inline void CheckInvalidTagMarksOnlyItemsAt100(morv::TBatchMethod& method, TItems& items,
                                               const std::vector<morv::ItemStatus>& before) {
    ASSERT_EQ(before.size(), static_cast<std::size_t>(items.Count()));
    for (int i = 0; i < items.Count(); ++i)
        if (before[i] != morv::stOk) items[i].SetErrorCode(before[i]);
    method.Execute(items.List(), false);
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_EQ(items[i].ErrorCode, before[i] == morv::stOk ? morv::stInvalidTag : before[i]) << "item " << i;
}

// Every item has status 117 and a message.
inline void ExpectInvalidRegexOnEveryItem(TItems& items) {
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(items[i].ErrorCode, morv::stInvalidRegex) << "item " << i;
        EXPECT_FALSE(items[i].ErrorMessage().empty()) << "item " << i;
    }
}

}  // namespace morvtest

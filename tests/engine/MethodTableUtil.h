#pragma once
// Table-driven method tests: an old name, the method as stored in a method-list file,
// the expected new name and status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ItemStatus.h"
#include "MethodTestUtil.h"

namespace morvtest {

struct MethodCase {
    std::string item;     // old name; a trailing '/' makes a folder
    std::string method;   // JSON object as in a method-list file
    std::string newName;  // expected
    morv::ItemStatus status = morv::stOk;
};

inline std::ostream& operator<<(std::ostream& os, const MethodCase& c) {
    return os << c.item << " with " << c.method;
}

// A stored method of a kind from its own keys: Stored("trim", R"("location":"all")").
inline std::string Stored(const std::string& id, const std::string& keys) {
    return R"({"methodname":")" + id + "\"" + (keys.empty() ? "" : "," + keys) + "}";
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

}  // namespace morvtest

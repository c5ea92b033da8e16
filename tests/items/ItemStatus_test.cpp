/*
 * Checks the table that turns a status code into the text shown to the user, including codes
 * outside its range and codes without a text, which both give an empty string. Expected texts come
 * from the language strings, so the table must follow a language switch.
 */
#include "ItemStatus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lang.h"

using namespace morv;

TEST(ItemStatus, TextsByCode) {
    struct Case {
        ItemStatus code;
        std::string text;
    } cases[] = {
        {100, "OK"},
        {101, "Unknown error"},
        {102, "<>:\"/\\|*? is not supported in filenames"},
        {103, ""},
        {116, "Invalid tag"},
        {121, ""},
        {126, ""},
        {130, "OK, collision rule applied"},
        {99, ""},
        {131, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetStatusText(c.code), c.text) << c.code;
    // Codes 100 to 130 inclusive make 31 entries, the ones without a text included.
    EXPECT_EQ(StatusTexts().size(), 31u);
}

TEST(ItemStatus, EveryCodeWithAUiTextHasOne) {
    // Codes never set have no text; all others have the text of lang.err_<code>.
    const std::set<ItemStatus> withoutText = {103, 106, 110, 111, 112, 113, 121, 126};
    for (ItemStatus code = ItemStatusFirst; code <= ItemStatusLast; ++code) {
        std::string expected;
        if (!withoutText.count(code)) expected = UIText("lang.err_" + std::to_string(code));
        // Code 102 puts the forbidden characters in front of the translated text.
        if (code == 102) expected = std::string(ForbiddenFileNameChars) + " " + expected;
        EXPECT_EQ(GetStatusText(code), expected) << code;
        EXPECT_EQ(GetStatusText(code).empty(), withoutText.count(code) == 1) << code;
    }
}

TEST(ItemStatus, LanguageSwitchRefillsTheTable) {
    const std::string folder = std::string(MORV_BIN_DIR) + "/Lang/";
    EXPECT_EQ(GetStatusText(116), "Invalid tag");
    TLang::SetLanguage("de", folder);
    EXPECT_EQ(GetStatusText(116), lang::err_116());
    EXPECT_NE(GetStatusText(116), "Invalid tag");
    EXPECT_EQ(GetStatusText(102), std::string(ForbiddenFileNameChars) + " " + lang::err_102());
    // The language is shared by the whole process, so English is set again for later tests.
    TLang::SetLanguage("en", folder);
    EXPECT_EQ(GetStatusText(116), "Invalid tag");
}

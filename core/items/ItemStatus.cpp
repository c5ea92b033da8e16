/*
 * Keeps one table of status texts for the whole process and refills it when the UI language
 * changes. GetStatusText checks the code, StatusTexts compares the generation the table was filled
 * for with TLang::Generation, and LoadStatusTexts fills it when they differ. The returned
 * references point into the table, so a refill changes the text behind them.
 */
#include "ItemStatus.h"

#include "lang.h"

namespace morv {

namespace {

TStatusTextTable& Table() {
    static TStatusTextTable table;
    return table;
}

// The language generation the table was filled for; none at start.
unsigned& LoadedGeneration() {
    // Starts at the largest unsigned value, so the first comparison fails and loads the texts.
    static unsigned generation = ~0u;
    return generation;
}

}  // namespace

void LoadStatusTexts() {
    TStatusTextTable& t = Table();
    // Codes without an entry below, such as 103, stay empty.
    for (std::string& s : t) s.clear();
    auto put = [&](ItemStatus code, lang::Id id) { t[code - ItemStatusFirst] = lang::Text(id); };
    put(100, lang::Id::err_100);
    put(101, lang::Id::err_101);
    t[102 - ItemStatusFirst] = std::string(ForbiddenFileNameChars) + " " + lang::Text(lang::Id::err_102);
    put(104, lang::Id::err_104);
    put(105, lang::Id::err_105);
    put(107, lang::Id::err_107);
    put(108, lang::Id::err_108);
    put(109, lang::Id::err_109);
    put(114, lang::Id::err_114);
    put(115, lang::Id::err_115);
    put(116, lang::Id::err_116);
    put(117, lang::Id::err_117);
    put(118, lang::Id::err_118);
    put(119, lang::Id::err_119);
    put(120, lang::Id::err_120);
    put(122, lang::Id::err_122);
    put(123, lang::Id::err_123);
    put(124, lang::Id::err_124);
    put(125, lang::Id::err_125);
    put(127, lang::Id::err_127);
    put(128, lang::Id::err_128);
    put(129, lang::Id::err_129);
    put(130, lang::Id::err_130);
    LoadedGeneration() = TLang::Generation();
}

void RefreshStatusTexts() { LoadStatusTexts(); }

const TStatusTextTable& StatusTexts() {
    if (LoadedGeneration() != TLang::Generation()) LoadStatusTexts();
    return Table();
}

const std::string& GetStatusText(ItemStatus code) {
    static const std::string empty;
    if (!IsItemStatusCode(code)) return empty;
    return StatusTexts()[code - ItemStatusFirst];
}

}  // namespace morv

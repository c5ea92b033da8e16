#include "RegexSearch.h"

#include <pcre2.h>

#include <list>
#include <memory>

namespace morv {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

struct Compiled {
    std::string pattern;
    bool caseless = false;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
};

constexpr size_t kCacheSize = 8;

std::shared_ptr<Compiled> Compile(std::string_view pattern, bool caseless) {
    thread_local std::list<std::shared_ptr<Compiled>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if ((*it)->caseless == caseless && (*it)->pattern == pattern) {
            cache.splice(cache.begin(), cache, it);
            return cache.front();
        }
    }
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL;
    if (caseless) options |= PCRE2_CASELESS;
    int errcode = 0;
    PCRE2_SIZE erroffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &errcode, &erroffset, nullptr);
    if (!code) {
        PCRE2_UCHAR buf[256];
        int n = pcre2_get_error_message(errcode, buf, sizeof buf);
        std::string msg = n > 0 ? std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n))
                                : std::string("invalid regular expression");
        throw ERegexCompileError(msg + " at offset " + std::to_string(erroffset));
    }
    auto c = std::make_shared<Compiled>();
    c->pattern = std::string(pattern);
    c->caseless = caseless;
    c->code.reset(code);
    cache.push_front(c);
    if (cache.size() > kCacheSize) cache.pop_back();
    return c;
}

}  // namespace

bool RegexSearch(std::string_view pattern, std::string_view text, bool caseless, std::vector<TRegexGroup>& groups) {
    groups.clear();
    auto c = Compile(pattern, caseless);
    std::unique_ptr<pcre2_match_data, MatchDeleter> md(pcre2_match_data_create_from_pattern(c->code.get(), nullptr));
    if (!md) return false;
    int rc = pcre2_match(c->code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md.get(),
                         nullptr);
    if (rc < 0) return false;
    uint32_t count = pcre2_get_ovector_count(md.get());
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    uint32_t groupCount = 0;
    pcre2_pattern_info(c->code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);
    groups.resize(groupCount + 1);
    for (uint32_t i = 0; i <= groupCount && i < count; ++i) {
        if (ov[2 * i] == PCRE2_UNSET) continue;
        groups[i].matched = true;
        groups[i].offset = ov[2 * i];
        groups[i].length = ov[2 * i + 1] >= ov[2 * i] ? ov[2 * i + 1] - ov[2 * i] : 0;
    }
    return true;
}

}  // namespace morv

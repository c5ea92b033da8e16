/*
 * Compiles expressions with PCRE2 and reports matches as byte offsets. Match leaves its offsets in
 * match data kept beside the compiled code, and the group methods read them from there, so they
 * describe the latest call only. RegexSearch takes a compiled expression from a per-thread cache,
 * matches once and copies the offsets into the caller's vector.
 */
#include "RegexSearch.h"

#include <pcre2.h>

#include <list>

namespace morv {

namespace {

std::string EngineMessage(int errorCode) {
    PCRE2_UCHAR buf[256];
    const int n = pcre2_get_error_message(errorCode, buf, sizeof buf);
    if (n <= 0) return "regular expression error " + std::to_string(errorCode);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace

ERegexCompileError::ERegexCompileError(const std::string& engineMessage, std::size_t offset)
    : Exception(engineMessage + " at offset " + std::to_string(offset)), engineMessage_(engineMessage),
      offset_(offset) {}

// ---- TCompiledRegex ----

struct TCompiledRegex::TEngine {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    // Also runs when the TCompiledRegex constructor throws, since engine_ is already built by
    // then; either pointer can still be null.
    ~TEngine() {
        if (match) pcre2_match_data_free(match);
        if (code) pcre2_code_free(code);
    }
};

TCompiledRegex::TCompiledRegex(std::string_view expression, bool caseless) : engine_(std::make_unique<TEngine>()) {
    // Invalid UTF-8 in a subject matches nothing instead of failing the call; the expression
    // itself must still be valid UTF-8.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL;
    if (caseless) options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    engine_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options,
                                  &errorCode, &errorOffset, nullptr);
    if (!engine_->code) throw ERegexCompileError(EngineMessage(errorCode), errorOffset);
    engine_->match = pcre2_match_data_create_from_pattern(engine_->code, nullptr);
    if (!engine_->match) throw ERegexCompileError("out of memory");
}

TCompiledRegex::~TCompiledRegex() = default;

bool TCompiledRegex::Match(std::string_view subject, std::size_t start, bool nonEmptyHere) {
    matchError_.clear();
    // For stepping past empty matches: after an empty match at 3, a caller can retry at 3 with
    // nonEmptyHere, and move on if that fails.
    const std::uint32_t options = nonEmptyHere ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    const int rc = pcre2_match(engine_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                               options, engine_->match, nullptr);
    matched_ = rc >= 0;
    // No match is an ordinary result and leaves matchError_ empty.
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) matchError_ = EngineMessage(rc);
    return matched_;
}

int TCompiledRegex::GroupCount() const {
    std::uint32_t count = 0;
    pcre2_pattern_info(engine_->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int>(count);
}

bool TCompiledRegex::GroupMatched(int group) const {
    if (!matched_ || group < 0 || group > GroupCount()) return false;
    if (static_cast<std::uint32_t>(group) >= pcre2_get_ovector_count(engine_->match)) return false;
    // The vector holds start and end pairs, so group 2 starts at index 4. For (a)|(b) on "b",
    // group 1 is unset and group 2 runs from 0 to 1.
    return pcre2_get_ovector_pointer(engine_->match)[2 * group] != PCRE2_UNSET;
}

std::size_t TCompiledRegex::GroupOffset(int group) const {
    if (!GroupMatched(group)) return 0;
    return pcre2_get_ovector_pointer(engine_->match)[2 * group];
}

std::size_t TCompiledRegex::GroupEnd(int group) const {
    if (!GroupMatched(group)) return 0;
    return pcre2_get_ovector_pointer(engine_->match)[2 * group + 1];
}

std::size_t TCompiledRegex::GroupLength(int group) const {
    const std::size_t offset = GroupOffset(group), end = GroupEnd(group);
    // The sizes are unsigned: with offset 5 and end 3 a plain subtraction would wrap round to a
    // huge length.
    return end > offset ? end - offset : 0;
}

int TCompiledRegex::GroupNumber(const std::string& name) const {
    const int n = pcre2_substring_number_from_name(engine_->code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    // The engine's negative codes, for an unknown name or one shared by several groups, become -1.
    return n > 0 ? n : -1;
}

// ---- RegexSearch ----

namespace {

struct TCachedRegex {
    std::string pattern;
    bool caseless;
    TCompiledRegex regex;
    TCachedRegex(std::string_view p, bool c) : pattern(p), caseless(c), regex(p, c) {}
};

constexpr size_t kCacheSize = 8;

// The reference stays valid until later calls on the same thread push the entry out. An expression
// that fails to compile throws before it enters the list, so the cache is unchanged.
TCompiledRegex& Cached(std::string_view pattern, bool caseless) {
    thread_local std::list<TCachedRegex> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->caseless == caseless && it->pattern == pattern) {
            // Moves the node to the front without recompiling, which keeps the list in order of
            // last use.
            cache.splice(cache.begin(), cache, it);
            return cache.front().regex;
        }
    }
    cache.emplace_front(pattern, caseless);
    // A ninth expression drops the one unused for longest.
    if (cache.size() > kCacheSize) cache.pop_back();
    return cache.front().regex;
}

}  // namespace

bool RegexSearch(std::string_view pattern, std::string_view text, bool caseless, std::vector<TRegexGroup>& groups) {
    groups.clear();
    TCompiledRegex& regex = Cached(pattern, caseless);
    if (!regex.Match(text)) return false;
    // One more for the whole match: two capture groups give three entries, and those that took no
    // part keep their defaults.
    groups.resize(static_cast<size_t>(regex.GroupCount()) + 1);
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        if (!regex.GroupMatched(i)) continue;
        groups[i].matched = true;
        groups[i].offset = regex.GroupOffset(i);
        groups[i].length = regex.GroupLength(i);
    }
    return true;
}

}  // namespace morv

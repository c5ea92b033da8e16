#pragma once
// The regular-expression engine (PCRE2) as the whole system uses it: UTF with invalid UTF-8
// allowed, '.' matches every character, '\w' and '\d' ASCII only, optionally caseless.
// TCompiledRegex is the one compiled form; RegexSearch is a small search on top of it for the
// foundation's own needs (position texts, GPS texts).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"

namespace morv {

// A regular expression the engine rejects ("<engine message> at offset N"), or a match the
// engine cannot finish (its message alone).
class ERegexCompileError : public Exception {
public:
    explicit ERegexCompileError(const std::string& message) : Exception(message), engineMessage_(message) {}
    ERegexCompileError(const std::string& engineMessage, std::size_t offset);
    const char* ClassName() const override { return "ERegexCompileError"; }

    // For a rejected expression: the engine's message and the byte offset it names, else the
    // whole message and npos.
    const std::string& EngineMessage() const { return engineMessage_; }
    std::size_t Offset() const { return offset_; }

private:
    std::string engineMessage_;
    std::size_t offset_ = std::string::npos;
};

// One compiled expression with its match data. Not thread-safe: one match at a time.
class TCompiledRegex {
public:
    // Raises ERegexCompileError.
    TCompiledRegex(std::string_view expression, bool caseless);
    ~TCompiledRegex();
    TCompiledRegex(const TCompiledRegex&) = delete;
    TCompiledRegex& operator=(const TCompiledRegex&) = delete;

    // Searches subject from the byte offset start (at most its size). With nonEmptyHere only a
    // non-empty match that starts at start counts. False without a match and when the engine
    // fails (MatchError then holds its message). The group offsets refer to this subject.
    bool Match(std::string_view subject, std::size_t start = 0, bool nonEmptyHere = false);
    const std::string& MatchError() const { return matchError_; }

    // The capture groups of the expression (group 0, the whole match, not counted).
    int GroupCount() const;
    // Of the last successful match; groups out of range or not taking part are unmatched and
    // give 0.
    bool GroupMatched(int group) const;
    std::size_t GroupOffset(int group) const;  // 0-based byte offset
    std::size_t GroupEnd(int group) const;     // where the search goes on; \K can put it before the offset
    std::size_t GroupLength(int group) const;  // bytes; 0 when the end is not after the offset
    // The number of a named group, or -1.
    int GroupNumber(const std::string& name) const;

private:
    struct TEngine;
    std::unique_ptr<TEngine> engine_;
    bool matched_ = false;
    std::string matchError_;
};

struct TRegexGroup {
    bool matched = false;
    size_t offset = 0;  // 0-based byte offset in the searched text
    size_t length = 0;  // bytes
};

// Searches the first match in text; groups[0] is the whole match, then the groups by
// number. Returns false without a match. Raises ERegexCompileError. Compiled expressions are
// kept per thread for the last few patterns.
bool RegexSearch(std::string_view pattern, std::string_view text, bool caseless, std::vector<TRegexGroup>& groups);

}  // namespace morv

#pragma once
// Regular expressions of the renaming methods, on the foundation's TCompiledRegex (UTF mode,
// invalid UTF-8 allowed, '\w' and '\d' ASCII only, '.' matches every character), with our own
// replacement templates and the two replace operations of the methods.
//
// Template syntax: "$n" (all following digits form n) and "${n}" stand for group n,
// "$&" and "$0" for the whole match, "${name}" for a named group; an unset or unknown group
// gives nothing; any other '$' is itself. "\U" and "\L" upper- or lower-case everything
// that follows, "\u" and "\l" only the next character; '\' before any other character
// stands for that character.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "RegexSearch.h"

namespace morv {

class TRegex {
public:
    TRegex() = default;
    explicit TRegex(const std::string& expression, bool caseInsensitive = false);
    ~TRegex();
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    // Setting another expression or flag drops the compiled form; the same one keeps it.
    void SetExpression(const std::string& expression);
    const std::string& Expression() const { return expression_; }
    void SetCaseInsensitive(bool value);
    bool CaseInsensitive() const { return caseInsensitive_; }

    // Compiles unless already compiled; Exec does it too. An expression the engine rejects,
    // and an empty one, raise ERegexCompileError with the engine's message and the offset.
    void Compile();

    // The first match in input (kept as the subject). ERegexCompileError also for a match
    // the engine cannot finish (for example its match limit).
    bool Exec(const std::string& input);
    // The next match after the current one: the search goes on at its end; after an empty
    // match a non-empty one at the same place is tried first, then the next character.
    bool ExecNext();

    // The current match: group 0 is the whole match; groups past the expression's count or
    // not taking part give 0 and the empty text.
    int GroupCount() const;
    bool GroupMatched(int group) const;
    std::size_t MatchOffset(int group = 0) const;      // 0-based byte offset in the subject
    std::size_t MatchByteLength(int group = 0) const;  // bytes
    int MatchPos(int group = 0) const;                 // 1-based character (code point)
    int MatchLen(int group = 0) const;                 // characters
    std::string Match(int group = 0) const;
    // The number of a named group, or -1.
    int GroupNumber(const std::string& name) const;

    // The template expanded for the current match.
    std::string Substitute(const std::string& replacementTemplate) const;

    // Every match replaced by the replacement (expanded with useSubstitution).
    std::string Replace(const std::string& input, const std::string& replacement, bool useSubstitution);
    // Every match replaced by what the function makes of it.
    std::string Replace(const std::string& input, const std::function<std::string(const TRegex&)>& replacer);
    // Matches numbered from 1; occurrence 0 replaces all, n only the n-th, a negative value
    // none. With substitution, an expansion that gives exactly "$" from a replacement that
    // is not "$" replaces the match by nothing.
    std::string ReplaceOccurrence(const std::string& input, const std::string& replacement, bool useSubstitution,
                                  int occurrence);
    // Only the match with this 0-based index is replaced.
    std::string ReplaceMatch(const std::string& input, const std::string& replacement, int matchIndex,
                             bool useSubstitution);

private:
    void Free();
    bool Run(std::size_t start, bool nonEmptyHere);

    std::string expression_;
    bool caseInsensitive_ = false;
    std::unique_ptr<TCompiledRegex> code_;
    std::optional<ERegexCompileError> compileError_;
    std::string subject_;
    bool matched_ = false;
};

}  // namespace morv

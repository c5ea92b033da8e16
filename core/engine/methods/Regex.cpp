/*
 * Runs one regular expression over a subject string and builds replaced texts from its matches.
 * Compilation is put off until Exec and its outcome, code or error, is kept until the expression
 * or the case flag changes. Exec stores the subject and finds the first match, ExecNext moves on
 * from there, and the match getters and Substitute read that shared current match. The replace
 * methods drive this pair themselves, so calling one of them discards a match the caller was
 * walking through.
 */
#include "Regex.h"

#include <algorithm>

#include "Utf8.h"

namespace morv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Group number of a run of digits; absurd values become a number no expression has.
int DigitsToGroup(const std::string& text, std::size_t from, std::size_t to) {
    long long n = 0;
    for (std::size_t i = from; i < to; ++i) {
        n = n * 10 + (text[i] - '0');
        // Checked after every digit, so n stays small enough for int however long the run is: "12"
        // gives 1 * 10 + 2 = 12, while "99999999" stops at 1000000.
        if (n > 1000000) return 1000000;
    }
    return static_cast<int>(n);
}

enum class TCaseMode { none, upper, lower };

std::string CaseOf(std::string_view s, TCaseMode mode) {
    switch (mode) {
        case TCaseMode::upper: return Utf8UpperCase(s);
        case TCaseMode::lower: return Utf8LowerCase(s);
        case TCaseMode::none: break;
    }
    return std::string(s);
}

}  // namespace

TRegex::TRegex(const std::string& expression, bool caseInsensitive)
    : expression_(expression), caseInsensitive_(caseInsensitive) {}

TRegex::~TRegex() = default;

// Clearing matched_ belongs with dropping code_: the group getters dereference code_ whenever
// matched_ is true.
void TRegex::Free() {
    code_.reset();
    compileError_.reset();
    matched_ = false;
}

void TRegex::SetExpression(const std::string& expression) {
    if (expression == expression_) return;
    Free();
    expression_ = expression;
}

void TRegex::SetCaseInsensitive(bool value) {
    if (value == caseInsensitive_) return;
    Free();
    caseInsensitive_ = value;
}

// Three states are possible: code_ set, compileError_ set, or neither, which means not tried yet.
// An empty expression takes the same path as a rejected one, so its error is remembered too.
void TRegex::Compile() {
    if (code_) return;
    // A rejected expression is not compiled again for every item.
    if (!compileError_) {
        try {
            if (expression_.empty()) throw ERegexCompileError("empty regular expression");
            code_ = std::make_unique<TCompiledRegex>(expression_, caseInsensitive_);
            return;
        } catch (const ERegexCompileError& e) {
            compileError_ = e;
        }
    }
    throw *compileError_;
}

// A failed search with an engine message is raised instead of being reported as "no match". Unlike
// a compile error it is not remembered, so the next Exec with another input tries again.
bool TRegex::Run(std::size_t start, bool nonEmptyHere) {
    matched_ = code_->Match(subject_, start, nonEmptyHere);
    if (!matched_ && !code_->MatchError().empty()) throw ERegexCompileError(code_->MatchError());
    return matched_;
}

// Compiling comes first, so a rejected expression leaves the previous subject in place. The input
// is copied because later offsets refer to it.
bool TRegex::Exec(const std::string& input) {
    Compile();
    subject_ = input;
    return Run(0, false);
}

// Example: "a*" on "baac" matches empty at 0, "aa" at 1, empty at 3 and empty at 4, then stops.
// Replacing each match by "-" therefore gives "-b--c-".
bool TRegex::ExecNext() {
    if (!matched_) return false;
    std::size_t start = code_->GroupEnd(0);
    if (start != code_->GroupOffset(0)) return Run(start, false);
    // After an empty match: a non-empty one at the same place, else from the next character.
    if (start >= subject_.size()) {
        matched_ = false;
        return false;
    }
    if (Run(start, true)) return true;
    // Steps over a whole code point so that the search does not start inside a multi-byte
    // character; without a step the same empty match would come back endlessly.
    start += static_cast<std::size_t>(Utf8CharLen(subject_, start));
    return Run(start, false);
}

int TRegex::GroupCount() const { return code_ ? code_->GroupCount() : 0; }

bool TRegex::GroupMatched(int group) const { return matched_ && code_->GroupMatched(group); }

std::size_t TRegex::MatchOffset(int group) const { return GroupMatched(group) ? code_->GroupOffset(group) : 0; }

std::size_t TRegex::MatchByteLength(int group) const {
    return GroupMatched(group) ? code_->GroupLength(group) : 0;
}

int TRegex::MatchPos(int group) const {
    if (!GroupMatched(group)) return 0;
    // For "éé1" with "1" matched, the byte offset is 4 but the position is 3. Since positions
    // start at 1, the 0 above can only mean that the group has no match.
    return static_cast<int>(Utf8ByteToChar(subject_, MatchOffset(group)));
}

int TRegex::MatchLen(int group) const {
    if (!GroupMatched(group)) return 0;
    return static_cast<int>(Utf8Length(std::string_view(subject_).substr(MatchOffset(group), MatchByteLength(group))));
}

std::string TRegex::Match(int group) const {
    if (!GroupMatched(group)) return {};
    return subject_.substr(MatchOffset(group), MatchByteLength(group));
}

int TRegex::GroupNumber(const std::string& name) const { return code_ ? code_->GroupNumber(name) : -1; }

// Walks the template from left to right; each recognised sequence ends in continue, and whatever
// is left falls to the bottom and is copied as itself. All output goes through emit, so case
// changes also apply to literal text.
std::string TRegex::Substitute(const std::string& t) const {
    std::string out;
    TCaseMode mode = TCaseMode::none;  // \U, \L: everything that follows
    TCaseMode once = TCaseMode::none;  // \u, \l: the next character
    auto emit = [&](std::string_view text) {
        if (mode == TCaseMode::none && once == TCaseMode::none) {
            out.append(text);
            return;
        }
        std::size_t i = 0;
        if (once != TCaseMode::none && !text.empty()) {
            const auto len = static_cast<std::size_t>(Utf8CharLen(text, 0));
            out += CaseOf(CaseOf(text.substr(0, len), mode), once);
            once = TCaseMode::none;
            i = len;
        }
        out += CaseOf(text.substr(i), mode);
    };
    std::size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '$' && i + 1 < t.size()) {
            const char n = t[i + 1];
            if (IsDigit(n)) {
                // "$10" is group 10 even if the expression has fewer groups; "${1}0" writes group
                // 1 followed by a zero.
                std::size_t e = i + 1;
                while (e < t.size() && IsDigit(t[e])) ++e;
                emit(Match(DigitsToGroup(t, i + 1, e)));
                i = e;
                continue;
            }
            if (n == '&') {
                emit(Match(0));
                i += 2;
                continue;
            }
            if (n == '{') {
                const std::size_t close = t.find('}', i + 2);
                // An unclosed brace or an empty "${}" is no group reference, so the '$' falls
                // through and is copied as text.
                if (close != std::string::npos && close > i + 2) {
                    const std::string inner = t.substr(i + 2, close - i - 2);
                    bool digits = true;
                    for (char d : inner) digits = digits && IsDigit(d);
                    emit(Match(digits ? DigitsToGroup(inner, 0, inner.size()) : GroupNumber(inner)));
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == '\\' && i + 1 < t.size()) {
            const char n = t[i + 1];
            if (n == 'U' || n == 'L') {
                // No sequence returns to TCaseMode::none; the mode lasts until the other letter
                // replaces it or the template ends.
                mode = n == 'U' ? TCaseMode::upper : TCaseMode::lower;
                i += 2;
                continue;
            }
            if (n == 'u' || n == 'l') {
                once = n == 'u' ? TCaseMode::upper : TCaseMode::lower;
                i += 2;
                continue;
            }
            // Moving past the escaped character keeps it from being read as syntax: "\$1" yields
            // the text "$1". A backslash at the very end has no follower and is copied as itself.
            const auto len = static_cast<std::size_t>(Utf8CharLen(t, i + 1));
            emit(std::string_view(t).substr(i + 1, len));
            i += 1 + len;
            continue;
        }
        const auto len = static_cast<std::size_t>(Utf8CharLen(t, i));
        emit(std::string_view(t).substr(i, len));
        i += len;
    }
    return out;
}

std::string TRegex::Replace(const std::string& input, const std::string& replacement, bool useSubstitution) {
    return ReplaceOccurrence(input, replacement, useSubstitution, 0);
}

std::string TRegex::Replace(const std::string& input, const std::function<std::string(const TRegex&)>& replacer) {
    if (!Exec(input)) return input;
    const std::string subject = subject_;
    std::string out;
    // Everything in the subject before copied is already dealt with, either written to out or
    // replaced.
    std::size_t copied = 0;
    do {
        const std::size_t at = std::max(MatchOffset(), copied);
        out.append(subject, copied, at - copied);
        out += replacer(*this);
        copied = std::max(at, MatchOffset() + MatchByteLength());
    } while (ExecNext());
    out.append(subject, copied, std::string::npos);
    return out;
}

std::string TRegex::ReplaceOccurrence(const std::string& input, const std::string& replacement,
                                      bool useSubstitution, int occurrence) {
    // Exec runs before the occurrence is looked at, so a bad expression raises even when a
    // negative occurrence asks for no change.
    if (!Exec(input) || occurrence < 0) return input;
    const std::string subject = subject_;
    std::string out;
    std::size_t copied = 0;
    int number = 0;
    do {
        ++number;
        // Here continue jumps to the loop condition, so ExecNext still advances. For "a" in
        // "banana" with occurrence 2 and "o", the match at 1 is passed over, the one at 3 is
        // replaced, and the result is "banona".
        if (occurrence != 0 && number != occurrence) continue;
        std::string r = useSubstitution ? Substitute(replacement) : replacement;
        if (useSubstitution && r == "$" && replacement != "$") r.clear();
        // The maximum keeps at - copied from wrapping around, as both are unsigned.
        const std::size_t at = std::max(MatchOffset(), copied);
        out.append(subject, copied, at - copied);
        out += r;
        copied = std::max(at, MatchOffset() + MatchByteLength());
        if (occurrence != 0) break;
    } while (ExecNext());
    out.append(subject, copied, std::string::npos);
    return out;
}

std::string TRegex::ReplaceMatch(const std::string& input, const std::string& replacement, int matchIndex,
                                 bool useSubstitution) {
    if (!Exec(input) || matchIndex < 0) return input;
    int index = 0;
    do {
        // The index counts from 0, so matchIndex 1 is the match that ReplaceOccurrence calls 2. An
        // index past the last match ends the loop and returns the input.
        if (index++ != matchIndex) continue;
        const std::string r = useSubstitution ? Substitute(replacement) : replacement;
        const std::size_t at = MatchOffset();
        return subject_.substr(0, at) + r + subject_.substr(at + MatchByteLength());
    } while (ExecNext());
    return input;
}

}  // namespace morv

/*
 * Finds positions in UTF-8 text, replaces and counts occurrences, and handles file extensions,
 * digits and separator sets. ResolveTextPosition takes a number, a text or a regular expression
 * and passes it to one of three finders, which work with 1-based character numbers and convert to
 * bytes where they search bytes. PosWithCase and ReadToWordSeparator count 1-based bytes instead,
 * so the two kinds of position must not be mixed. FindBytes is the shared search beneath the
 * replacing functions and PosWithCase.
 */
#include "StuffPositions.h"
#include "StuffPaths.h"

#include <unicode/uchar.h>

#include <climits>

#include "Utf8.h"
#include "uConfig.h"

namespace morv {

namespace {

// Value of a digits-only position text; too large a value stands for "as far as possible".
int64_t DigitsValue(std::string_view p) {
    int64_t n = 0;
    // Overflow and large values both become 2147483647, small enough that the callers' 64-bit sums
    // cannot overflow before Clamp.
    if (!TryStrToInt64(p, n) || n > INT32_MAX) n = INT32_MAX;
    return n;
}

int Clamp(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

inline char LowerAscii(char c) { return AsciiLowerChar(c); }

// Byte offset of the next occurrence of find at or after `from` ignoring ASCII case, or npos.
size_t FindAsciiNoCase(std::string_view text, std::string_view find, size_t from) {
    if (find.empty() || find.size() > text.size()) return std::string_view::npos;
    for (size_t i = from; i + find.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < find.size() && LowerAscii(text[i + k]) == LowerAscii(find[k])) ++k;
        if (k == find.size()) return i;
    }
    return std::string_view::npos;
}

// Byte offset of the next occurrence of find at or after `from`, ignoring ASCII case unless
// caseSensitive, or npos.
size_t FindBytes(std::string_view text, std::string_view find, size_t from, bool caseSensitive) {
    // The two branches differ for an empty find: the case-sensitive one matches at from, the other
    // gives npos.
    return caseSensitive ? text.find(find, from) : FindAsciiNoCase(text, find, from);
}

// Every occurrence (not empty) replaced, found as FindBytes finds them.
std::string ReplaceAllBytes(std::string_view text, std::string_view find, std::string_view replacement,
                            bool caseSensitive) {
    // find must not be empty, or a case-sensitive search would match at the same place forever.
    // The search goes on behind each match in the original text, so the replacement is not
    // searched again, and "aa" is replaced only once in "aaa".
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t at = FindBytes(text, find, from, caseSensitive);
        if (at == std::string_view::npos) break;
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

// Length in bytes of a match of the case-folded code points `find` at byte `at`, or 0.
size_t MatchFolded(std::string_view text, size_t at, const std::u32string& find) {
    // The result counts bytes of text, which can differ from the length of the searched text: the
    // Kelvin sign takes three bytes but folds to the one-byte "k". Folding maps one character to
    // one, so "ß" does not match "ss".
    size_t pos = at;
    for (char32_t want : find) {
        if (pos >= text.size()) return 0;
        int len = 0;
        char32_t c = Utf8Decode(text, pos, len);
        if (static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) != want) return 0;
        pos += static_cast<size_t>(len);
    }
    return pos - at;
}

// Every occurrence replaced, matching character by character with simple case folding.
std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view replacement) {
    // The byte search gives the same result only when both texts are ASCII; a non-ASCII character
    // in text may fold to an ASCII letter.
    if (IsAscii(find) && IsAscii(text)) return ReplaceAllBytes(text, find, replacement, false);
    std::string out;
    std::u32string folded;
    for (size_t i = 0; i < find.size();) {
        int len = 0;
        char32_t c = Utf8Decode(find, i, len);
        folded.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
        i += static_cast<size_t>(len);
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t m = MatchFolded(text, i, folded);
        // An empty folded text gives 0 as well and so takes the copying path below, which keeps
        // the loop moving.
        if (m > 0) {
            out.append(replacement);
            i += m;
            continue;
        }
        // Copies the whole character, so that no match is tried in the middle of a multi-byte
        // sequence.
        int len = Utf8CharLen(text, i);
        out.append(text.substr(i, static_cast<size_t>(len)));
        i += static_cast<size_t>(len);
    }
    return out;
}

// Byte offset where the name's extension starts (its dot), or npos. A dot that is the first
// character of the name (after the last '/') does not start an extension.
size_t ExtensionDot(std::string_view name) { return PathExtensionDot(name); }

}  // namespace

// Removes a single pair of equal quotes; with a different quote at each end the text stays as it
// is.
std::string Dequote(std::string_view text) {
    if (text.empty() || !((text.front() == '\'' && text.back() == '\'') || (text.front() == '"' && text.back() == '"')))
        return std::string(text);
    // A lone quote both starts and ends the text: nothing lies between.
    return text.size() < 2 ? std::string() : std::string(text.substr(1, text.size() - 2));
}

int FindTextPositionForward(std::string_view text, std::string_view posText, int start, bool countMode) {
    int64_t s = start < 1 ? 1 : start;
    // Only bare digits are a count: from start 3, "4" gives 3 + 4 - 1 = 6, the last of four
    // characters. A quoted "4" holds quotes, fails this test and is searched as text.
    if (IsAllDigits(posText)) {
        int64_t n = DigitsValue(posText);
        return Clamp(countMode ? n : s + n - 1);
    }
    // A single character is not dequoted, so a lone quote can be searched for.
    std::string p = posText.size() >= 2 ? Dequote(posText) : std::string(posText);
    size_t f = Utf8PosNoCase(p, text, static_cast<ptrdiff_t>(s));
    if (f == 0) return 0;
    // For "-" in "abc-d" from 2 the match is at 4: count mode gives the 2 characters before it,
    // the other mode 5, the position behind it. In count mode 0 can also mean a match right at the
    // start.
    if (countMode) return Clamp(static_cast<int64_t>(f) - s);
    return Clamp(static_cast<int64_t>(f + Utf8Length(p)));
}

int FindTextPositionBackward(std::string_view text, std::string_view posText, int start, bool countMode) {
    if (IsAllDigits(posText)) {
        int64_t n = DigitsValue(posText);
        // Counts back with start included: from 10, "4" gives 7, so characters 7 to 10 are
        // covered.
        return Clamp(countMode ? n : static_cast<int64_t>(start) - n + 1);
    }
    std::string p = posText.size() >= 2 ? Dequote(posText) : std::string(posText);
    if (p.empty() || start < 1) return 0;
    size_t limit = Utf8CharToByte(text, static_cast<ptrdiff_t>(start) + 1);  // end of character `start`
    if (p.size() > limit) return 0;
    // Cutting the text behind character start makes the match end there or earlier. This search
    // compares exact bytes, unlike the forward one, which ignores case.
    size_t at = text.substr(0, limit).rfind(p);
    if (at == std::string_view::npos) return 0;
    int64_t f = static_cast<int64_t>(Utf8ByteToChar(text, at));
    // Gives the first character of the match. For "-" in "a-b-c" from 3 the match is at 2, and
    // count mode gives 3 - 2 = 1.
    return Clamp(countMode ? start - f : f);
}

int FindTextPositionRegex(std::string_view text, std::string_view posText, int start, bool countMode) {
    int64_t s = start < 1 ? 1 : start;
    if (IsAllDigits(posText)) {
        int64_t n = DigitsValue(posText);
        return Clamp(countMode ? n : s + n - 1);
    }
    std::string expr = Dequote(posText);
    if (expr.empty()) return 0;
    size_t from = Utf8CharToByte(text, static_cast<ptrdiff_t>(s));
    // The expression sees only the rest, so "^" matches at the start position and nothing before
    // it can be looked at. A start behind the end searches an empty text.
    std::string_view rest = from < text.size() ? text.substr(from) : std::string_view();
    std::vector<TRegexGroup> g;
    if (!RegexSearch(expr, rest, true, g)) return 0;
    // Both numbers are 1-based, hence the - 1: with s = 3 and a match at the third character of
    // rest, m is 5. A match of two characters then gives 7, or 2 in count mode.
    int64_t m = s + static_cast<int64_t>(Utf8ByteToChar(rest, g[0].offset)) - 1;
    int64_t l = static_cast<int64_t>(Utf8Length(rest.substr(g[0].offset, g[0].length)));
    return Clamp(countMode ? m - s : m + l);
}

int ResolveTextPosition(std::string_view text, std::string_view value, bool patternHasTags, int start,
                        bool countMode, bool fromEnd, bool regex) {
    std::string v(value);
    // Quotes keep a tag's result such as "2024" a text to search for; bare digits would be taken
    // as a position.
    if (patternHasTags && (v.empty() || v.front() != '"')) v = "\"" + v + "\"";
    // Mirrors start to count from the end: in 10 characters 1 becomes 10 and 3 becomes 8. An
    // expression is searched forward even with fromEnd, so its start stays.
    if (fromEnd && !regex) start = Clamp(static_cast<int64_t>(Utf8Length(text)) + 1 - start);
    if (regex) return FindTextPositionRegex(text, v, start, countMode);
    if (fromEnd) return FindTextPositionBackward(text, v, start, countMode);
    return FindTextPositionForward(text, v, start, countMode);
}

std::string ReplaceOccurrence(std::string_view text, std::string_view find, std::string_view replacement,
                              bool caseSensitive, int occurrence) {
    if (occurrence < 0 || find.empty()) return std::string(text);
    // Replacing all without case folds Unicode letters too, while a numbered occurrence below is
    // found by FindBytes, which ignores the case of ASCII letters only.
    if (occurrence == 0)
        return caseSensitive ? ReplaceAllBytes(text, find, replacement, true)
                             : ReplaceAllNoCase(text, find, replacement);
    size_t from = 0;
    int seen = 0;
    for (;;) {
        size_t at = FindBytes(text, find, from, caseSensitive);
        // With fewer occurrences than asked for, the text comes back unchanged.
        if (at == std::string_view::npos) return std::string(text);
        if (++seen == occurrence) {
            std::string out(text.substr(0, at));
            out.append(replacement);
            out.append(text.substr(at + find.size()));
            return out;
        }
        from = at + find.size();
    }
}

int CountOccurrences(std::string_view text, std::string_view find) {
    if (find.empty()) return 0;
    // Only the text is lower-cased, so find must already be in lower case to match letters.
    // Matches do not overlap: "aa" counts twice in "aaaa".
    std::string low = AsciiLowerCase(text);
    int n = 0;
    size_t from = 0;
    for (;;) {
        size_t at = low.find(find, from);
        if (at == std::string::npos) return n;
        ++n;
        from = at + find.size();
    }
}

size_t PosWithCase(std::string_view find, std::string_view text, bool caseSensitive, size_t startByte) {
    if (find.empty()) return 0;
    size_t from = startByte < 1 ? 0 : startByte - 1;
    if (from >= text.size()) return 0;
    size_t at = FindBytes(text, find, from, caseSensitive);
    // The result counts from the start of the whole text, not from startByte; 0 is free to mean
    // "not found".
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceWildcardRange(std::string_view text, std::string_view pattern, std::string_view replacement,
                                 bool caseSensitive) {
    // Only the first '*' is the wildcard; later ones belong to the right part and are matched
    // literally.
    size_t star = pattern.find('*');
    if (star == std::string_view::npos) return std::string(text);
    std::string_view left = pattern.substr(0, star);
    std::string_view right = pattern.substr(star + 1);
    // An empty side reaches to that end of the text, so "*" alone replaces everything. For "(*)"
    // in "a(b)c" a is 2, b is 4 and endAfter 4, which leaves "a", the replacement and "c".
    size_t a = left.empty() ? 1 : PosWithCase(left, text, caseSensitive, 1);
    if (a == 0) return std::string(text);
    // The search starts behind the left part, so the two parts cannot share bytes.
    size_t b = right.empty() ? text.size() + 1 : PosWithCase(right, text, caseSensitive, a + left.size());
    if (b == 0) return std::string(text);
    size_t endAfter = right.empty() ? text.size() : b - 1 + right.size();  // 0-based end, exclusive
    std::string out(text.substr(0, a - 1));
    out.append(replacement);
    out.append(text.substr(endAfter));
    return out;
}

std::string ReadToWordSeparator(std::string_view text, size_t startByte, const TCharSet& separators, bool& atEnd) {
    atEnd = false;
    size_t from = startByte < 1 ? 0 : startByte - 1;
    if (from >= text.size()) return {};
    for (size_t i = from; i < text.size(); ++i) {
        if (separators.test(static_cast<unsigned char>(text[i]))) {
            // True only when the separator found is the last byte: "ab cd " read from 4 gives "cd"
            // and true. A word that runs to the end without a separator leaves it false.
            atEnd = i == text.size() - 1;
            return std::string(text.substr(from, i - from));
        }
    }
    return std::string(text.substr(from));
}

std::string ReadToWordSeparator(std::string_view text, size_t startByte, bool& atEnd) {
    return ReadToWordSeparator(text, startByte, Config().WordSeparatorSet, atEnd);
}

std::string SetFileExtension(std::string_view name, std::string_view extension) {
    size_t dot = ExtensionDot(name);
    std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
    // The dot is added even for an empty extension, so "photo.jpg" becomes "photo.".
    if (extension.empty() || extension.front() != '.') out.push_back('.');
    out.append(extension);
    return out;
}

std::string ExtractFileExt(std::string_view name) {
    size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ExtractFileExtNoDot(std::string_view name) {
    size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool IsAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int CountDigits(int64_t number, int base) {
    if (base < 2) return 1;
    // Only the low 32 bits count, taken as unsigned: -1 is read as 4294967295 and gives 10 digits
    // in base 10.
    uint32_t n = static_cast<uint32_t>(number);
    int digits = 1;
    while (n >= static_cast<uint32_t>(base)) {
        n /= static_cast<uint32_t>(base);
        ++digits;
    }
    return digits;
}

int CountDigitsOfMagnitude(int64_t number, int base) {
    if (base < 2) return 1;
    // Negating after the cast also works for the lowest int64_t, whose magnitude does not fit the
    // signed type.
    uint64_t n = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    int digits = 1;
    while (n >= static_cast<uint64_t>(base)) {
        n /= static_cast<uint64_t>(base);
        ++digits;
    }
    return digits;
}

// The pattern's bytes must occur in order, with gaps allowed: "ace" matches "abcde", "aec" does
// not. An empty pattern matches any text.
bool IsFuzzyMatch(std::string_view text, std::string_view pattern) {
    size_t k = 0;
    for (size_t i = 0; i < text.size() && k < pattern.size(); ++i)
        if (text[i] == pattern[k]) ++k;
    return k == pattern.size();
}

int IndexOfContaining(const std::vector<std::string>& list, std::string_view text, bool caseSensitive) {
    // An empty text would otherwise be found in the first entry.
    if (text.empty()) return -1;
    std::string needle = caseSensitive ? std::string(text) : Utf8UpperCase(text);
    for (size_t i = 0; i < list.size(); ++i) {
        bool found = caseSensitive ? list[i].find(needle) != std::string::npos
                                   : Utf8UpperCase(list[i]).find(needle) != std::string::npos;
        if (found) return static_cast<int>(i);
    }
    return -1;
}

TCharSet StrToCharSet(std::string_view text) {
    TCharSet set;
    // Where char is signed, a byte above 127 would be a negative index without the cast. A
    // multi-byte character adds each of its bytes separately.
    for (char c : text) set.set(static_cast<unsigned char>(c));
    return set;
}

}  // namespace morv

/*
 * Text work for an editor of patterns with tags, plus the upkeep of a saved-pattern list. Callers
 * count in characters while the strings are UTF-8 bytes, so positions are converted on the way in
 * and out. The start and length that FindTagAtCaret returns are in the form ReplaceTag takes.
 */
#include "TextFieldValue.h"

#include "Regex.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

// In "a<Name>b" with the caret at 3, the last mark before it is the '<' at byte 1 and the next '>'
// is at byte 6, which gives "<Name>", start 2, length 6. A result with an empty tag means that the
// caret is in none.
TTagAtCaret TTextFieldValue::FindTagAtCaret(const std::string& text, int caret) {
    TTagAtCaret r;
    if (caret <= 0) return r;
    const size_t caretByte = Utf8CharToByte(text, caret + 1);
    // find_last_of includes its start position, so the search begins one byte before the caret. At
    // byte 0 it covers the whole text, and the next line rejects whatever it finds.
    const size_t lastMark = text.find_last_of("<>", caretByte == 0 ? std::string::npos : caretByte - 1);
    if (lastMark == std::string::npos || lastMark >= caretByte || text[lastMark] != '<') return r;
    // The closing '>' at the caret's character or later; as the character before the caret
    // is no '>', searching from the caret is the same.
    const size_t close = text.find('>', caretByte);
    if (close == std::string::npos) return r;
    r.CurrentTag = text.substr(lastMark, close - lastMark + 1);
    r.TagStart = static_cast<int>(Utf8ByteToChar(text, lastMark));
    r.TagLength = static_cast<int>(Utf8Length(r.CurrentTag));
    return r;
}

// Replacing 6 characters from 2 in "a<Name>b" by "<X>" gives "a<X>b"; a length of 0 inserts.
std::string TTextFieldValue::ReplaceTag(const std::string& text, int tagStart, int tagLength, const std::string& tag) {
    const size_t from = Utf8CharToByte(text, tagStart);
    const size_t to = Utf8CharToByte(text, static_cast<ptrdiff_t>(tagStart) + tagLength);
    return text.substr(0, from) + tag + text.substr(to);
}

std::string TTextFieldValue::PatternStatus(const std::string& pattern, bool patternChosen, bool useRegex) {
    if (!patternChosen || pattern.empty()) return {};
    // The brackets are checked first, with or without regular expressions, so a tag error hides an
    // engine error.
    if (!IsValidTagPattern(pattern)) return "* " + lang::err_116();
    if (!useRegex) return {};
    try {
        TRegex regex(pattern);
        regex.Compile();
    } catch (const ERegexCompileError& e) {
        if (e.Offset() == std::string::npos) return "* " + e.EngineMessage();
        // The offset is in bytes and is capped at the pattern's length; N counts characters from
        // 0. In "é(" an error at byte 2 is character 2, shown as 1.
        const size_t at = Utf8ByteToChar(pattern, std::min(e.Offset(), pattern.size())) - 1;
        return "* Error at " + std::to_string(at) + ": " + e.EngineMessage();
    }
    return {};
}

bool TTextFieldValue::IsNumericValue(const std::string& value) {
    if (value.empty()) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reading stops at the first character that is no digit: "12a" gives 12, while "" and "0" give 1.
int TTextFieldValue::NumericPosition(const std::string& value) {
    long long v = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Leaving the loop here keeps a long row of digits from overflowing v.
        if (v > 999) return 999;
    }
    return v < 1 ? 1 : static_cast<int>(v);
}

bool TTextFieldValue::AddSavedPattern(std::vector<std::string>& patterns, const std::string& pattern) {
    if (pattern.empty()) return false;
    const std::string lower = Utf8LowerCase(pattern);
    for (const std::string& p : patterns)
        if (Utf8LowerCase(p) == lower) return false;
    patterns.insert(patterns.begin(), pattern);
    return true;
}

// The target index applies after the entry is taken out: moving 0 to 2 in A, B, C gives B, C, A.
bool TTextFieldValue::MoveSavedPattern(std::vector<std::string>& patterns, int from, int to) {
    const int n = static_cast<int>(patterns.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return false;
    std::string entry = std::move(patterns[static_cast<size_t>(from)]);
    patterns.erase(patterns.begin() + from);
    patterns.insert(patterns.begin() + to, std::move(entry));
    return true;
}

}  // namespace morv

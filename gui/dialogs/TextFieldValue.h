#pragma once
// What the text-field value editor computes without widgets: the tag around the caret, the
// status of a pattern, the saved-pattern list and the numeric choice.
#include <string>
#include <vector>

namespace morv {

// The tag around a caret: "<" to ">", with its 1-based start and its length in characters.
struct TTagAtCaret {
    std::string CurrentTag;
    int TagStart = 0;
    int TagLength = 0;
    bool operator==(const TTagAtCaret&) const = default;
};

class TTextFieldValue {
public:
    TTextFieldValue() = delete;

    // caret: the number of characters before the caret. Inside a tag when the last '<' or
    // '>' before it is a '<'; the tag runs to the first '>' after it (none: no tag).
    static TTagAtCaret FindTagAtCaret(const std::string& text, int caret);
    // The tag text at a position replaced (positions in characters, 1-based start).
    static std::string ReplaceTag(const std::string& text, int tagStart, int tagLength, const std::string& tag);

    // The status line: empty, "* " + the invalid-tag text for unbalanced brackets, or with
    // regular expressions "* Error at N: " + the engine's message (N in characters).
    static std::string PatternStatus(const std::string& pattern, bool patternChosen, bool useRegex);

    // A value the numeric choice shows: not empty and digits only.
    static bool IsNumericValue(const std::string& value);
    // The up-down position of a numeric value, within 1 and 999.
    static int NumericPosition(const std::string& value);

    // Saved patterns, compared without regard to case: a new one goes to the top unless it is
    // empty or already listed; true when added.
    static bool AddSavedPattern(std::vector<std::string>& patterns, const std::string& pattern);
    // Moves the entry at `from` to the position of `to`; false when either is out of range
    // or they are equal.
    static bool MoveSavedPattern(std::vector<std::string>& patterns, int from, int to);
};

}  // namespace morv

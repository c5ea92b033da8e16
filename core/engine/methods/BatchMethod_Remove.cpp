/*
 * Removes characters from the chosen name part by position, by search text or by kind of
 * character. Plain search texts have their own loop; otherwise the type decides between one
 * regular expression compiled for all items and a direct walk over the UTF-8 characters.
 * Everything that does not depend on the item is prepared before the loop, and errors found there
 * are still reported on the items. Positions and lengths passed to the text functions count
 * characters, not bytes.
 */
#include "BatchMethod_Remove.h"

#include <set>
#include <vector>

#include "BatchList.h"
#include "ItemStatus.h"
#include "MethodWords.h"
#include "Regex.h"
#include "RenInfo.h"
#include "SearchTexts.h"
#include "StuffDates.h"
#include "TagPositions.h"
#include "Utf8.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

// The index of a word is the enumeration value it stands for, so the order here and in the next
// table must follow the enumerations.
const char* const kRemoveTypeWords[] = {"position",     "pattern",   "diacritics", "wordchars", "nonwordchars",
                                        "uppercase",    "lowercase", "charlist",   "numbers",   "notnumbers"};
const char* const kRemoveLocationWords[] = {"anywhere", "start", "end"};

// Words of the older, lenient tables: past the table the first word, a word not in it
// (compared exactly) the first value.
template <std::size_t N, class E>
std::string WordOrFirst(const char* const (&words)[N], E value) {
    const auto i = static_cast<std::size_t>(value);
    // The comparison is unsigned, so a negative value also counts as past the table.
    return i < N ? words[i] : words[0];
}

template <class E, std::size_t N>
E ValueOrFirst(const char* const (&words)[N], const std::string& word) {
    const int i = WordIndex(words, word);
    return static_cast<E>(i < 0 ? 0 : i);
}

// The block of combining diacritical marks, U+0300 to U+036F: separate code points that are drawn
// onto the character before them.
bool IsCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// The characters of a text one by one, lower-cased unless case matters.
std::set<std::string> CharacterSet(const std::string& text, bool caseSensitive) {
    std::set<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto len = static_cast<std::size_t>(Utf8CharLen(text, i));
        const std::string_view ch = std::string_view(text).substr(i, len);
        // Whoever looks a character up must fold it in the same way, so the set and the later test
        // need the same caseSensitive value.
        chars.insert(caseSensitive ? std::string(ch) : Utf8LowerCase(ch));
        i += len;
    }
    return chars;
}

bool SameText(std::string_view a, std::string_view b, bool caseSensitive) {
    return caseSensitive ? a == b : Utf8LowerCase(a) == Utf8LowerCase(b);
}

// Walks the characters of a text and keeps those the test lets stay. The test gets each
// character and its code point.
template <class Keep>
std::string FilterCharacters(const std::string& text, Keep keep) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        int len = 0;
        const char32_t cp = Utf8Decode(text, i, len);
        const std::string_view ch = std::string_view(text).substr(i, static_cast<std::size_t>(len));
        // The test is called once per character, from left to right; the callers below depend on
        // that order to remember what happened to the previous character.
        if (keep(ch, cp, i == 0)) out.append(ch);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Handles both ways of writing an accent: a separate mark is dropped and its letter stays, while
// an accented character that is one code point is looked up in the map. Characters not in the map
// pass through.
std::string RemoveDiacritics(const std::string& text) {
    const auto& map = DiacriticsMap();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        int len = 0;
        const char32_t cp = Utf8Decode(text, i, len);
        const std::string ch = text.substr(i, static_cast<std::size_t>(len));
        // Advanced before the continue below, which would otherwise loop on the same mark forever.
        i += static_cast<std::size_t>(len);
        if (IsCombiningMark(cp)) continue;
        const auto it = map.find(ch);
        out += it == map.end() ? ch : it->second;
    }
    return out;
}

// Upper-case letters (lower-casing changes them) or lower-case ones (upper-casing changes
// them) dropped; a combining mark goes with the character before it.
std::string RemoveCase(const std::string& text, bool upper) {
    bool lastDropped = false;
    return FilterCharacters(text, [&](std::string_view ch, char32_t cp, bool first) {
        // A mark shares the fate of its base character, so an E with a separate acute accent
        // disappears as a whole. At the very start there is no base, and the mark is tested like
        // any other character.
        if (IsCombiningMark(cp) && !first) return !lastDropped;
        // Digits and punctuation have no other case and stay: dropping upper case turns "aB1" into
        // "a1".
        lastDropped = upper ? Utf8LowerCase(ch) != ch : Utf8UpperCase(ch) != ch;
        return !lastDropped;
    });
}

std::string RemoveCharList(const std::string& text, const std::set<std::string>& list, bool caseSensitive) {
    bool lastDropped = false;
    return FilterCharacters(text, [&](std::string_view ch, char32_t cp, bool) {
        // Unlike in RemoveCase, a mark after a kept character is still looked up, so a mark that
        // is in the list can be removed from its letter.
        if (IsCombiningMark(cp) && lastDropped) return false;
        lastDropped = list.count(caseSensitive ? std::string(ch) : Utf8LowerCase(ch)) != 0;
        return !lastDropped;
    });
}

}  // namespace

std::string RemoveTypeToStr(TRemoveType value) {
    return WordOrFirst(kRemoveTypeWords, value);
}

TRemoveType StrToRemoveType(const std::string& word) {
    return ValueOrFirst<TRemoveType>(kRemoveTypeWords, word);
}

std::string RemoveLocationToStr(TRemoveLocation value) {
    return WordOrFirst(kRemoveLocationWords, value);
}

TRemoveLocation StrToRemoveLocation(const std::string& word) {
    return ValueOrFirst<TRemoveLocation>(kRemoveLocationWords, word);
}

std::string TBatchMethodRemove::GetDisplayName() const {
    return lang::methodname_remove();
}

std::string TBatchMethodRemove::BuildExpression() const {
    std::string expr;
    switch (RemoveType) {
        case TRemoveType::pattern:
            // Plain texts never become an expression; Apply sends them to ApplyPlainPattern before
            // it builds one.
            if (!RegularExpressions) return {};
            expr = Pattern;
            break;
        // A negated class around the opposite shorthand, so that exceptions can simply be added to
        // it: with "a" as exception, [^\Wa] matches word characters other than a. The exceptions
        // are pasted in as they are and follow class syntax, so "a-c" is a range.
        case TRemoveType::wordchars: expr = "[^\\W" + CharExceptions + "]"; break;
        case TRemoveType::nonwordchars: expr = "[^\\w" + CharExceptions + "]"; break;
        case TRemoveType::numbers: expr = "[^\\D" + CharExceptions + "]"; break;
        case TRemoveType::notnumbers: expr = "[^\\d" + CharExceptions + "]"; break;
        // The remaining types work without an expression, and Apply does not compile the empty
        // result for them.
        default: return {};
    }
    if ((Location == TRemoveLocation::start || Location == TRemoveLocation::end) && !expr.empty()) {
        // The repetition takes the whole run at the edge, not just one character, and has to be
        // added before the closing anchor. Digits at the start give ^[^\D]+ and turn "007 a" into
        // " a".
        if (expr.back() != '*' && expr.back() != '+') expr += '+';
        if (Location == TRemoveLocation::start && expr.front() != '^') expr = "^" + expr;
        if (Location == TRemoveLocation::end && expr.back() != '$') expr += '$';
    }
    return expr;
}

void TBatchMethodRemove::ApplyPlainPattern(TBatchList& items) {
    // The texts are applied one after another, each to what the previous ones left, so their order
    // can change the result.
    const std::vector<std::string> texts = SplitSearchTexts(Pattern);
    const bool invalid = !AllValidTagPatterns(texts);

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalid)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        for (const auto& text : texts) {
            const std::string find = EvaluateTagPattern(text, item, i);
            // A tag may yield nothing for this item, and then there is nothing to look for.
            if (find.empty()) continue;
            const auto n = static_cast<ptrdiff_t>(Utf8Length(find));
            switch (Location) {
                case TRemoveLocation::start:
                    // At either end one occurrence goes per search text: "a" at the start turns
                    // "aaab" into "aab". The comparison is literal here, so wildcards count only
                    // for the anywhere location.
                    if (SameText(Utf8Copy(part, 1, n), find, CaseSensitive)) part = Utf8Delete(part, 1, n);
                    break;
                case TRemoveLocation::end: {
                    const auto len = static_cast<ptrdiff_t>(Utf8Length(part));
                    // The length check keeps the start position at 1 or more. For "song_x" and
                    // "_x", len is 6 and n is 2, so characters 5 and 6 are compared and the first
                    // 4 are kept.
                    if (len >= n && SameText(Utf8Copy(part, len - n + 1, n), find, CaseSensitive))
                        part = Utf8Copy(part, 1, len - n);
                    break;
                }
                case TRemoveLocation::anywhere:
                    // Whether wildcards apply is judged by the text as entered, not by the
                    // evaluated one, so a wildcard character from a tag value does not switch them
                    // on.
                    part = ReplaceSearchText(part, find, "", IsWildcardSearch(text), CaseSensitive, 0);
                    break;
            }
        }
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodRemove::Apply(TBatchList& items, bool /*testMode*/) {
    if (RemoveType == TRemoveType::pattern && !RegularExpressions) {
        ApplyPlainPattern(items);
        return;
    }
    bool invalidTags = false;
    TPreparedTags* startPattern = nullptr;
    TPreparedTags* countPattern = nullptr;
    if (RemoveType == TRemoveType::position) {
        startPattern = PreparedPosition(Start);
        countPattern = PreparedPosition(Count);
        // The two pointers are needed by the position type alone; for other types they stay null
        // and do not count as invalid.
        invalidTags = !startPattern || !countPattern;
    }
    const bool byExpression = RemoveType == TRemoveType::pattern || RemoveType == TRemoveType::wordchars ||
                              RemoveType == TRemoveType::nonwordchars || RemoveType == TRemoveType::numbers ||
                              RemoveType == TRemoveType::notnumbers;
    // Compiled once for all items; an empty expression is refused like a malformed one.
    TRegex regex(BuildExpression(), !CaseSensitive);
    std::string compileError;
    // Types without an expression must skip this, because their empty expression would be refused
    // and every item marked with an error.
    if (byExpression) {
        try {
            regex.Compile();
        } catch (const ERegexCompileError& e) {
            // Kept instead of passed on, so that a bad expression marks the items concerned and
            // does not end the whole run.
            compileError = e.what();
        }
    }
    std::set<std::string> charList;
    if (RemoveType == TRemoveType::charlist) charList = CharacterSet(CharList, CaseSensitive);

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalidTags)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        try {
            if (byExpression) {
                // Thrown again for each item so that compile errors and errors raised during the
                // replacement share one handler.
                if (!compileError.empty()) throw ERegexCompileError(compileError);
                part = regex.ReplaceOccurrence(part, "", false, 0);
            } else {
                switch (RemoveType) {
                    case TRemoveType::position: {
                        int start = FindTextPosition(part, *startPattern, i, 1, item, false, Backwards,
                                                     RegularExpressions);
                        // The count is resolved from the start position, so start has to be known
                        // first.
                        int count = FindTextPosition(part, *countPattern, i, start, item, true, Backwards,
                                                     RegularExpressions);
                        // Start 5 and count 3 cover characters 3 to 5, so start becomes 3. Start 2
                        // and count 5 would reach before the text, so count is cut to 2 and start
                        // becomes 1.
                        if (Backwards && !RegularExpressions) {
                            // The range ends at start; cut at the first character.
                            if (count > start) {
                                count = start;
                                start = 1;
                            } else {
                                start = start - count + 1;
                            }
                        }
                        part = Utf8Delete(part, start, count);
                        break;
                    }
                    case TRemoveType::diacritics: part = RemoveDiacritics(part); break;
                    case TRemoveType::uppercase: part = RemoveCase(part, true); break;
                    case TRemoveType::lowercase: part = RemoveCase(part, false); break;
                    case TRemoveType::charlist: part = RemoveCharList(part, charList, CaseSensitive); break;
                    default: break;
                }
            }
        } catch (const ERegexCompileError& e) {
            item.SetErrorCode(stInvalidRegex);
            item.SetErrorMessage(e.what());
            // Leaves the name part unwritten after an error.
            continue;
        }
        SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodRemove::ExchangeFields(TMethodFields& f) {
    // The older form only knew removal by position.
    f.Choice("removetype", RemoveType, RemoveTypeToStr, StrToRemoveType, ffJson, "position");
    // Fields without a form flag belong to both stored forms, while those marked ffJson exist in
    // JSON only.
    f.Text("start", Start);
    f.Text("count", Count);
    f.Text("pattern", Pattern, ffJson);
    f.Flag("backwards", Backwards);
    f.Part(ApplyTo);
    f.Flag("regularexpressions", RegularExpressions);
    f.Flag("casesensitive", CaseSensitive, ffJson);
    f.Text("charlist", CharList, ffJson);
    f.Text("charexceptions", CharExceptions, ffJson);
    f.Choice("location", Location, RemoveLocationToStr, StrToRemoveLocation, ffJson, "anywhere");
}

void TBatchMethodRemove::FieldsLoaded(bool) {
    // An empty start or count after loading means 1, the first character or a single one.
    if (Start.empty()) Start.push_back('1');
    if (Count.empty()) Count.push_back('1');
}

}  // namespace morv

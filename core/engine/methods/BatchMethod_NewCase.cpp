/*
 * Changes the letter case of the whole name part, its first letter, the first letter of every
 * word, the text a pattern finds, or a range of positions. The pattern is prepared once and
 * evaluated per item; all locations lead to the same case conversion, and the result is stored
 * only when it differs. The rest translates the options to and from stored words, including an
 * older single option that joins case and location in one value.
 */
#include "BatchMethod_NewCase.h"

#include <algorithm>

#include "BatchList.h"
#include "ItemStatus.h"
#include "MethodWords.h"
#include "Regex.h"
#include "RenInfo.h"
#include "lang.h"
#include "Stuff.h"
#include "Utf8.h"
#include "uConfig.h"
#include "uPreparedTags.h"

namespace morv {

// ---- word converters ----

namespace {

// The index of a word is the enumeration value it stands for, here and in the next two tables, so
// entries must keep the order of their enumeration.
const char* const kNewCaseTypeWords[] = {"lower", "upper", "inverse", "title"};
const char* const kNewCaseLocationWords[] = {"all", "firstletter", "firstletter_word", "pattern", "position"};
const char* const kCaseTypeWords[] = {"lowercase",
                                      "uppercase",
                                      "lowercase_firstletter",
                                      "uppercase_firstletter",
                                      "lowercase_firstletter_word",
                                      "uppercase_firstletter_word",
                                      "lowercase_pattern",
                                      "uppercase_pattern",
                                      "invert"};

}  // namespace

std::string NewCaseTypeToStr(TNewCaseType value) {
    return WordOfValue<ENewCaseException>(kNewCaseTypeWords, static_cast<unsigned>(value), "NewCaseType");
}

TNewCaseType StrToNewCaseType(const std::string& word) {
    return static_cast<TNewCaseType>(ValueOfWord<ENewCaseException>(kNewCaseTypeWords, word, "NewCaseType", true));
}

std::string NewCaseLocationToStr(TNewCaseLocation value) {
    return WordOfValue<ENewCaseException>(kNewCaseLocationWords, static_cast<unsigned>(value), "NewCaseLocation");
}

TNewCaseLocation StrToNewCaseLocation(const std::string& word) {
    return static_cast<TNewCaseLocation>(
        ValueOfWord<ENewCaseException>(kNewCaseLocationWords, word, "NewCaseLocation", true));
}

TCaseType StrToCaseType(const std::string& word) {
    return static_cast<TCaseType>(ValueOfWord<ENewCaseException>(kCaseTypeWords, word, "CaseType", true));
}

void CaseTypeToNewCase(TCaseType value, TNewCaseType& caseType, TNewCaseLocation& location) {
    // Handled before the arithmetic below, where value 8 would come out as lower case of all.
    if (value == TCaseType::invert) {
        caseType = TNewCaseType::inverse;
        location = TNewCaseLocation::all;
        return;
    }
    const auto i = static_cast<unsigned>(value);
    // Lower and upper alternate and each pair shares a location: value 5 is odd, so upper, and 5 /
    // 2 = 2 picks firstletter_word.
    caseType = (i % 2 == 0) ? TNewCaseType::lower : TNewCaseType::upper;
    static const TNewCaseLocation kLocations[] = {TNewCaseLocation::all, TNewCaseLocation::firstletter,
                                                  TNewCaseLocation::firstletter_word,
                                                  TNewCaseLocation::pattern};
    location = kLocations[(i / 2) % 4];
}

// ---- the case change ----

std::string TBatchMethodNewCase::TitleCase(const std::string& text, const TCharSet& separators,
                                           const std::set<std::string>& exceptions) {
    // The namespace must be spelled out here and in ChangeCase below; the bare name would find the
    // member itself and recurse without end.
    return morv::TitleCase(text, separators, exceptions);
}

std::string TBatchMethodNewCase::ChangeCase(const std::string& text, TNewCaseType caseType) {
    return morv::ChangeCase(text, caseType);
}

// ---- the method ----

std::string TBatchMethodNewCase::GetDisplayName() const {
    return lang::methodname_newcase();
}

namespace {

// Every occurrence of `find` in `text`, found without regard to case, replaced by `repl`.
std::string ReplaceAllNoCase(const std::string& text, const std::string& find, const std::string& repl) {
    // A letter and its lower case may differ in byte length, so positions in the text and in the
    // lower-cased search text are counted apart. Searching "ab" in "xABc" copies x, matches A and
    // B up to j = 3, writes the replacement and goes on at c. Replacements go to a separate string
    // and are not searched again.
    const std::string lowerFind = Utf8LowerCase(find);
    // An empty search text would match at every position without moving on, so the loop would
    // never end.
    if (lowerFind.empty()) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Lower-case characters from i until they cover lowerFind or stop agreeing with it.
        std::size_t j = i, matched = 0;
        while (j < text.size() && matched < lowerFind.size()) {
            const int len = Utf8CharLen(text, j);
            const std::string low = Utf8LowerCase(std::string_view(text).substr(j, len));
            // When low is longer than what remains of lowerFind, the compare is unequal too, so
            // matched cannot pass the end.
            if (lowerFind.compare(matched, low.size(), low) != 0) break;
            matched += low.size();
            j += len;
        }
        if (matched == lowerFind.size()) {
            out += repl;
            i = j;
        } else {
            // After a failed match just one character is copied, since the next occurrence may
            // begin inside the stretch already compared.
            const int len = Utf8CharLen(text, i);
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

// Every match of "(" + find + ")" replaced by the case change of group 1 (lower, upper: the
// engine's "\L$1" and "\U$1") or of the whole match (inverse, title). Raises
// ERegexCompileError; the offset of a rejected expression counts in find.
std::string ReplaceMatchesCase(TRegex& regex, const std::string& text, const std::string& find,
                               TNewCaseType caseType) {
    // The added parentheses make the whole expression group 1, and they put every error offset one
    // place too far right for the text the user wrote.
    regex.SetExpression("(" + find + ")");
    try {
        const int group = caseType == TNewCaseType::lower || caseType == TNewCaseType::upper ? 1 : 0;
        return regex.Replace(text, [&](const TRegex& match) {
            return TBatchMethodNewCase::ChangeCase(match.Match(group), caseType);
        });
    } catch (const ERegexCompileError& e) {
        if (e.Offset() == std::string::npos) throw;
        // Takes off the opening parenthesis and stays within find: offset 4 in "(ab[)" becomes 3,
        // and an error at the added closing parenthesis is reported at the end of find at the
        // latest.
        throw ERegexCompileError(e.EngineMessage(), std::min(e.Offset() > 0 ? e.Offset() - 1 : 0, find.size()));
    }
}

bool IsSeparatorChar(const std::string& separators, std::string_view ch) {
    // The whole byte sequence of the character is searched, so a separator may be longer than one
    // byte.
    return separators.find(ch) != std::string::npos;
}

}  // namespace

void TBatchMethodNewCase::Apply(TBatchList& items, bool /*testMode*/) {
    ItemStatus noted = stOk;
    TPreparedTags* prepared = nullptr;
    if (NewCaseLocation == TNewCaseLocation::pattern) {
        prepared = GetPreparedTags(Pattern);
        // Only noted here, because the error belongs to the items that meet the condition, and
        // those are known in the loop.
        if (!prepared) noted = stInvalidTag;
    }
    const std::string separators = Config().RenameWordSeparator;
    TRegex regex;
    // One regex object serves all items and ignores case, as the plain search does. Its expression
    // is set again per item, since tags can make it different each time.
    regex.SetCaseInsensitive(true);

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!MatchesCondition(item)) continue;
        const std::string original = GetNamePart(item, ApplyTo);
        std::string part = original;
        if (noted == stInvalidTag) {
            // An error the item already carries is kept. The continue that follows also keeps the
            // null prepared pointer from being used below.
            if (IsStatusOk(item.ErrorCode)) item.SetErrorCode(stInvalidTag);
            continue;
        }
        // An empty part has no first character to measure and nothing to change.
        if (!part.empty()) {
            switch (NewCaseLocation) {
                case TNewCaseLocation::all:
                    part = ChangeCase(part, NewCaseType);
                    break;
                case TNewCaseLocation::firstletter: {
                    // The length is in bytes, so a first letter of several bytes is cut off whole.
                    const int len = Utf8CharLen(part, 0);
                    part = ChangeCase(part.substr(0, len), NewCaseType) + part.substr(len);
                    break;
                }
                case TNewCaseLocation::firstletter_word: {
                    // Title case finds the word starts itself and needs the whole text; single
                    // letters would hide the words from it.
                    if (NewCaseType == TNewCaseType::title) {
                        part = ChangeCase(part, TNewCaseType::title);
                        break;
                    }
                    std::string out;
                    // Starts true so that the first character counts as the start of a word. With
                    // a blank as separator, upper case turns "ab cd" into "Ab Cd".
                    bool afterSep = true;
                    std::size_t p = 0;
                    while (p < part.size() && part[p] != '\0') {
                        const int len = Utf8CharLen(part, p);
                        const std::string ch = part.substr(p, len);
                        const bool isSep = IsSeparatorChar(separators, ch);
                        out += (!isSep && afterSep) ? ChangeCase(ch, NewCaseType) : ch;
                        // Set after each character, so several separators in a row still lead to
                        // one changed letter, the first that is not a separator.
                        afterSep = isSep;
                        p += len;
                    }
                    part = out;
                    break;
                }
                case TNewCaseLocation::pattern: {
                    std::string found;
                    prepared->Evaluate(found, item, i);
                    if (!RegularExpressions) {
                        // The replacement is made from the search text, not from each occurrence:
                        // with found "Ab" and inverse, an "AB" in the name becomes "aB". The
                        // expression branch below converts what it matched, so there "AB" becomes
                        // "ab".
                        if (!found.empty()) part = ReplaceAllNoCase(part, found, ChangeCase(found, NewCaseType));
                    } else {
                        try {
                            part = ReplaceMatchesCase(regex, part, found, NewCaseType);
                        } catch (const ERegexCompileError& e) {
                            // The exception leaves part unassigned, so it still equals original
                            // and the name is not written.
                            item.SetErrorCode(stInvalidRegex);
                            item.SetErrorMessage(e.what());
                        }
                    }
                    break;
                }
                case TNewCaseLocation::position: {
                    // Both positions are resolved against the current text, and the count is
                    // measured from the start found, so the start must come first. A result below
                    // 1 for either leaves the part alone.
                    const int start = FindTextPositionForward(part, PosStart, 1, false);
                    if (start < 1) break;
                    const int count = FindTextPositionForward(part, PosCount, start, true);
                    if (count < 1) break;
                    // Start 3 and count 2 with upper case turn "abcdef" into "ab" + "CD" + "ef".
                    // The length given for the tail is in bytes, which is never less than the
                    // characters left, and the wider type keeps start + count from overflowing.
                    part = Utf8Copy(part, 1, start - 1) + ChangeCase(Utf8Copy(part, start, count), NewCaseType) +
                           Utf8Copy(part, static_cast<ptrdiff_t>(start) + count, static_cast<ptrdiff_t>(part.size()) + 1);
                    break;
                }
            }
        }
        // An unchanged part leaves the name as it is (an empty extension adds no dot).
        if (part != original) SetNamePart(item, ApplyTo, part);
    }
}

void TBatchMethodNewCase::ExchangeFields(TMethodFields& f) {
    f.Choice("newcasetype", NewCaseType, NewCaseTypeToStr, StrToNewCaseType, ffJson);
    f.Choice("newcaselocation", NewCaseLocation, NewCaseLocationToStr, StrToNewCaseLocation, ffJson);
    // The older form knows lower and upper at four locations, and inverse of all; JSON
    // files of that time carry it too, and it then wins.
    f.Word(
        "casetype", [] { return std::optional<std::string>(); },
        [&](const std::string& w) {
            // An empty word must not reach the converter, which would read it as lower case of all
            // and overwrite the two options loaded above.
            if (!w.empty()) CaseTypeToNewCase(StrToCaseType(w), NewCaseType, NewCaseLocation);
        },
        ffJsonLoad);
    f.Word(
        "casetype",
        [&]() -> std::optional<std::string> {
            if (NewCaseType == TNewCaseType::inverse && NewCaseLocation == TNewCaseLocation::all)
                return kCaseTypeWords[static_cast<int>(TCaseType::invert)];
            // Position is left out because the older form has no such location: 4 * 2 gives index
            // 8, the word for invert, and 9 lies past the table.
            if ((NewCaseType == TNewCaseType::lower || NewCaseType == TNewCaseType::upper) &&
                NewCaseLocation != TNewCaseLocation::position)
                return kCaseTypeWords[static_cast<int>(NewCaseLocation) * 2 +
                                      (NewCaseType == TNewCaseType::upper ? 1 : 0)];
            // This combination has no word in the older form.
            return std::nullopt;
        },
        [&](const std::string& w) { CaseTypeToNewCase(StrToCaseType(w), NewCaseType, NewCaseLocation); }, ffLegacy);
    f.Part(ApplyTo);
    // JSON keeps the pattern fields only for the pattern location, the positions only for
    // the position location.
    f.SaveWhen(NewCaseLocation == TNewCaseLocation::pattern, ffJsonSave);
    f.Text("pattern", Pattern);
    f.SaveWhen(NewCaseLocation == TNewCaseLocation::position, ffJsonSave);
    f.Text("posstart", PosStart, ffJson);
    f.Text("poscount", PosCount, ffJson);
    // The condition is set again because the position fields stand between the two pattern fields.
    f.SaveWhen(NewCaseLocation == TNewCaseLocation::pattern, ffJsonSave);
    f.Flag("regularexpressions", RegularExpressions);
    // Lifts the condition so that it does not carry over to fields exchanged later.
    f.SaveWhen(true);
}

}  // namespace morv

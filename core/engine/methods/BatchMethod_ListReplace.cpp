/*
 * Runs a list of search and replacement pairs over the chosen name part of each accepted item.
 * Apply first works on copies of both lists: it pads missing replacements, checks the tags and,
 * outside regular expression mode, splits wildcard lines into separate searches. The item loop
 * then evaluates each pair's tags for the item and feeds the result of one pair into the next, so
 * the order of the lines matters.
 */
#include "BatchMethod_ListReplace.h"

#include <map>
#include <memory>

#include "BatchList.h"
#include "BatchMethod_List.h"
#include "ItemStatus.h"
#include "Regex.h"
#include "RenInfo.h"
#include "SearchTexts.h"
#include "lang.h"
#include "uPreparedTags.h"

namespace morv {

namespace {

bool IsBlank(char c) {
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

std::string JoinAll(const std::vector<std::string>& lines) {
    return TBatchMethodList::JoinLines(lines);
}

// A JSON list that must be an array when present.
}  // namespace

std::vector<std::string> TBatchMethodListReplace::SplitWildcardLine(const std::string& line) {
    constexpr char kDelimiter = '\\';
    constexpr char kQuote = '"';
    std::vector<std::string> parts;
    const std::size_t n = line.size();
    std::size_t p = 0;
    while (p < n && IsBlank(line[p])) ++p;
    while (p < n) {
        std::string part;
        if (line[p] == kQuote) {
            ++p;
            while (p < n) {
                if (line[p] == kQuote) {
                    // A doubled quote inside quotes stands for one quote character: "a""b" gives
                    // a"b.
                    if (p + 1 < n && line[p + 1] == kQuote) {
                        part += kQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                part += line[p++];
            }
        } else {
            const std::size_t start = p;
            while (p < n && !IsBlank(line[p]) && line[p] != '\0' && line[p] != kDelimiter) ++p;
            part = line.substr(start, p - start);
        }
        parts.push_back(part);
        while (p < n && IsBlank(line[p])) ++p;
        if (p < n && line[p] == kDelimiter) {
            if (p + 1 == n) parts.emplace_back();
            do {
                ++p;
            } while (p < n && IsBlank(line[p]));
        }
    }
    return parts;
}

std::string TBatchMethodListReplace::GetDisplayName() const {
    return lang::methodname_listreplace();
}

void TBatchMethodListReplace::Apply(TBatchList& items, bool /*testMode*/) {
    // Copies, because the lists are padded and split below while the stored fields must stay as
    // they were entered.
    std::vector<std::string> searches = Replace;
    std::vector<std::string> replacements = ReplaceWith;
    // A missing replacement removes the found text.
    if (replacements.size() < searches.size()) replacements.resize(searches.size() + 1);

    bool invalidTags = !IsValidTagPattern(JoinAll(replacements));
    std::vector<bool> wildcard;
    if (!invalidTags) {
        if (RegularExpressions) {
            invalidTags = !IsValidTagPattern(JoinAll(searches));
        } else {
            std::vector<std::string> splitSearches;
            std::vector<std::string> splitReplacements;
            for (std::size_t k = 0; k < searches.size(); ++k) {
                if (!IsWildcardSearch(searches[k])) {
                    splitSearches.push_back(searches[k]);
                    splitReplacements.push_back(replacements[k]);
                    continue;
                }
                for (auto& part : SplitWildcardLine(searches[k])) {
                    splitSearches.push_back(std::move(part));
                    // Each part gets its line's replacement, so index k still pairs both lists
                    // after the split.
                    splitReplacements.push_back(replacements[k]);
                }
            }
            searches = std::move(splitSearches);
            replacements = std::move(splitReplacements);
            // Tested again after the split, since one part of a wildcard line may hold no wildcard
            // itself. The list stays empty in regular expression mode, where it is not read.
            for (const auto& s : searches) wildcard.push_back(IsWildcardSearch(s));
        }
    }

    // One compiled expression per search text met (a rejected one remembers its error).
    std::map<std::string, std::unique_ptr<TRegex>> regexes;

    for (int i = 0; i < items.Count(); ++i) {
        TRenInfo& item = *items.GetItem(i);
        if (!TakesItem(item, invalidTags)) continue;
        std::string part = GetNamePart(item, ApplyTo);
        // Each pair works on what the pairs before it left: with a to b followed by b to c, the
        // name "a" ends as "c".
        for (std::size_t k = 0; k < searches.size(); ++k) {
            const std::string find = EvaluateTagPattern(searches[k], item, i);
            // Tested after evaluation, because a search text made of tags can come out empty for
            // one item and not for another.
            if (find.empty()) continue;
            const std::string with = EvaluateTagPattern(replacements[k], item, i);
            if (RegularExpressions) {
                // The key is the evaluated text, so items giving the same search text share one
                // compiled expression. CaseSensitive need not be in the key, as it does not change
                // during the run.
                auto& regex = regexes[find];
                if (!regex) regex = std::make_unique<TRegex>(find, !CaseSensitive);
                try {
                    // Tags in the replacement are evaluated before the group references are
                    // converted. If the call raises, part is not assigned: it keeps its text, and
                    // the loop goes on with the next pair.
                    part = regex->ReplaceOccurrence(part, BackslashGroupsToDollar(with), true, 0);
                } catch (const ERegexCompileError& e) {
                    item.SetErrorCode(stInvalidRegex);
                    item.SetErrorMessage(e.what());
                }
            } else {
                part = ReplaceSearchText(part, find, with, wildcard[k], CaseSensitive, 0);
            }
        }
        SetNamePart(item, ApplyTo, part);
    }
}

// The two lists are stored separately and may differ in length; Apply evens them out at run time.
void TBatchMethodListReplace::ExchangeFields(TMethodFields& f) {
    f.LinesInArray("replace", Replace);
    f.LinesInArray("replacewith", ReplaceWith);
    f.Flag("casesensitive", CaseSensitive);
    f.Flag("regularexpressions", RegularExpressions);
    f.Part(ApplyTo);
}

}  // namespace morv

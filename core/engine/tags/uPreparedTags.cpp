/*
 * Compiles a pattern with tags between '<' and '>' into segments and joins their values for an
 * item. Parse splits the text, Resolve then looks up the tags and sorts their parameters, and
 * Evaluate can run repeatedly on the result. GetPreparedTags keeps compiled patterns in a
 * process-wide cache, and a generation number lets each of them report its tags once per
 * recording. The reader of older name-value texts at the end works on its own.
 */
#include "uPreparedTags.h"

#include <algorithm>

#include "RenInfo.h"
#include "uTagParser.h"
#include "Utf8.h"

namespace morv {

namespace {

// The used-tags list and the usage counters.
struct TTagUsage {
    std::vector<std::string> Used;  // sorted, no duplicates
    int32_t Generation = 0;
    bool Recording = false;

    void Add(std::string name) {
        auto it = std::lower_bound(Used.begin(), Used.end(), name);
        if (it == Used.end() || *it != name) Used.insert(it, std::move(name));
    }
};

TTagUsage& TagUsage() {
    static TTagUsage usage;
    return usage;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        c = AsciiLowerChar(c);
    return s;
}

struct TModifierTable {
    std::vector<TTagModifierDefinition> List;
    // The pointers lead into List, so List must not grow or be reordered once this map is filled.
    std::unordered_map<std::string, const TTagModifierDefinition*> ByName;

    TModifierTable() {
        List = {
            {tmSubstr, "substr", {"pos", "count"}},
            {tmRsubstr, "rsubstr", {"pos", "count"}},
            {tmRemove, "remove", {"pos", "count"}},
            {tmReplace, "replace", {"replace", "with"}},
            {tmLower, "lower", {"pos", "count"}},
            {tmUpper, "upper", {"pos", "count"}},
            {tmWord, "word", {"index", "count", "wordseparator"}},
            {tmAppend, "append", {"text"}},
            {tmPrepend, "prepend", {"text"}},
            {tmPad, "pad", {"length", "character"}},
            {tmAdd, "add", {"number"}},
            {tmSubtract, "subtract", {"number"}},
            {tmTrim, "trim", {}},
            {tmPrefix, "prefix", {"text"}},
            {tmSuffix, "suffix", {"text"}},
            {tmInsert, "insert", {"text", "pos"}},
            {tmDefault, "default", {"text"}},
            {tmAlt, "alt", {"tagname"}},
            {tmTitleCase, "titlecase", {"pos", "count"}},
            {tmDivide, "divide", {"number"}},
            {tmMultiply, "multiply", {"number"}},
            {tmRword, "rword", {"index", "count", "wordseparator"}},
        };
        for (const auto& m : List) ByName.emplace(m.Name, &m);
    }
};

const TModifierTable& ModifierTable() {
    static const TModifierTable table;
    return table;
}

// A raw parameter names a modifier: not empty, no leading digit, and its
// lower-case form is in the table (quotes still count, so "upper" in double
// quotes is no modifier).
const TTagModifierDefinition* ModifierOfRaw(const std::string& raw) {
    if (raw.empty() || (raw[0] >= '0' && raw[0] <= '9')) return nullptr;
    return FindTagModifier(AsciiLower(raw));
}

// The registered definition of a name, else of the text after its first blank.
const TTagMethodDefinition* FindDefinition(const std::string& lowerName, std::string& subName) {
    // The full name wins over the part after the blank, but subName is filled in both cases: "a b
    // c" leaves "b c" there even when "a b c" itself is registered.
    subName.clear();
    const size_t blank = lowerName.find(' ');
    if (blank != std::string::npos) subName = lowerName.substr(blank + 1);
    const TTagMethodDefinition* def = TagParser().FindTag(lowerName);
    if (!def && blank != std::string::npos) def = TagParser().FindTag(subName);
    return def;
}

}  // namespace

const std::vector<TTagModifierDefinition>& TagModifierDefinitions() { return ModifierTable().List; }

const TTagModifierDefinition* FindTagModifier(const std::string& lowerName) {
    const auto& map = ModifierTable().ByName;
    auto it = map.find(lowerName);
    return it == map.end() ? nullptr : it->second;
}

// Only a text that starts with a quote is changed. Inside it a doubled quote stands for one, so
// "a""b"c becomes a"b. Without a closing quote everything up to the end is taken.
std::string DequoteTagText(const std::string& text) {
    if (text.empty() || text[0] != '"') return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                break;  // closing quote; the rest is dropped
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Compares only the numbers of the two brackets. Brackets that Parse later takes as plain text
// count as well, so they must come in pairs too.
bool IsValidTagPattern(const std::string& text) {
    size_t open = 0, close = 0;
    for (char c : text) {
        if (c == '<') ++open;
        else if (c == '>') ++close;
    }
    return open == close;
}

// ---------------------------------------------------------------------------
// Compiling

TPreparedTags::TPreparedTags(const std::string& pattern) {
    if (!IsValidTagPattern(pattern)) throw EInvalidTagsException("Invalid tags");
    // With equal bracket counts, no '<' means no '>' either, so the pattern is one literal text.
    // It bypasses Parse and therefore keeps its control characters. An empty pattern gives one
    // empty segment.
    if (pattern.find('<') == std::string::npos) {
        auto seg = std::make_unique<TStrSegment>();
        seg->Text = pattern;
        Segments.push_back(std::move(seg));
        return;
    }
    Parse(pattern);
    Resolve();
}

void TPreparedTags::Parse(const std::string& text) {
    // cur is the segment that receives characters and tag is the tag still open; both are null
    // after a closing '>'. These plain pointers stay valid while the vectors grow, because the
    // vectors move only the owning pointers, not the segments.
    TPreparedSegment* cur = nullptr;
    TTagSegment* tag = nullptr;
    bool escape = false;
    const size_t n = text.size();

    auto appendText = [&](char c) {
        if (!cur) {
            auto seg = std::make_unique<TStrSegment>();
            cur = seg.get();
            Segments.push_back(std::move(seg));
        }
        cur->Text += c;
    };

    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // Control characters are dropped. The unsigned cast keeps the bytes of multi-byte UTF-8
        // characters, which would count as negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        switch (c) {
        case '"':
            // The quote also stays in the text, since Resolve needs it to tell quoted text from a
            // modifier name. A doubled quote flips the flag twice and so leaves the state
            // unchanged.
            if (cur && (cur->Kind == TSegmentKind::Param || cur->Kind == TSegmentKind::TagAlternative))
                cur->Quoted = !cur->Quoted;
            appendText(c);
            break;
        case ':':
            if (!tag || (cur && cur->Kind == TSegmentKind::Param && cur->Quoted)) {
                appendText(c);
            } else {
                auto p = std::make_unique<TParamSegment>();
                cur = p.get();
                tag->RawParams.push_back(std::move(p));
            }
            break;
        case '<':
            if (escape) {
                appendText(c);
            } else {
                auto t = std::make_unique<TTagSegment>();
                tag = t.get();
                cur = tag;
                Segments.push_back(std::move(t));
                HasTags = true;
            }
            break;
        case '>':
            if (escape) {
                escape = false;
                appendText(c);
            } else {
                tag = nullptr;
                cur = nullptr;
            }
            break;
        case '?':
            // A "?<" in plain text makes everything up to the next '>' literal, so a
            // regular-expression group like (?<n>x) is no tag. No tag is open at this point, so
            // ':' and '|' in the group are literal too. The '?' itself is kept.
            if (i + 1 < n && text[i + 1] == '<' && i + 2 < n && (!cur || cur->Kind == TSegmentKind::Str))
                escape = true;
            appendText(c);
            break;
        case '|':
            // Alternatives belong between the tag name and its parameters; in a parameter '|' is
            // ordinary text. One '|' starts a text alternative, and a second one directly after it
            // marks that alternative as a tag. So <a|b||c> falls back on the text b and the tag c.
            if (!tag || (cur && cur->Kind == TSegmentKind::Param)) {
                appendText(c);
            } else if (cur == tag) {
                auto a = std::make_unique<TTagAlternative>();
                cur = a.get();
                tag->Alternatives.push_back(std::move(a));
            } else if (cur && cur->Kind == TSegmentKind::TagAlternative && !cur->Quoted) {
                auto* alt = static_cast<TTagAlternative*>(cur);
                if (alt->Text.empty()) {
                    alt->IsTag = true;
                } else {
                    auto a = std::make_unique<TTagAlternative>();
                    cur = a.get();
                    tag->Alternatives.push_back(std::move(a));
                }
            } else {
                appendText(c);
            }
            break;
        default:
            appendText(c);
        }
    }
}

void TPreparedTags::Resolve() {
    // Carried from left to right: a delimiter without its own text repeats the one before it. <->
    // gives " - ", but after <-:", "> it gives ", ".
    std::string lastDelimiter = " - ";
    for (auto& segPtr : Segments) {
        if (segPtr->Kind != TSegmentKind::Tag) continue;
        auto* tag = static_cast<TTagSegment*>(segPtr.get());
        // The typed spelling is kept before the name is lower-cased for the lookup.
        tag->OrigText = tag->Text;
        tag->Text = AsciiLower(tag->Text);

        if (tag->Text == "-" || tag->Text == "delimiter") {
            auto delim = std::make_unique<TDelimiterSegment>();
            std::string t;
            if (!tag->RawParams.empty()) t = DequoteTagText(tag->RawParams[0]->Text);
            delim->Text = t.empty() ? lastDelimiter : t;
            lastDelimiter = delim->Text;
            segPtr = std::move(delim);  // frees the tag with its parts
            continue;
        }

        tag->Definition = FindDefinition(tag->Text, tag->SubName);

        // The first FixedParams parameters are never read as modifiers, even when their text
        // matches a modifier name.
        const size_t fixed = tag->Definition && tag->Definition->FixedParams > 0
                                 ? static_cast<size_t>(tag->Definition->FixedParams)
                                 : 0;
        // Parameters go to the tag until a modifier name turns up, then to the latest modifier.
        // Without fixed parameters <x:1:upper:2:3> gives the tag "1" and upper "2" and "3"; with
        // two fixed ones all four go to the tag. The pointer to Args survives the move of m, which
        // hands over ownership only.
        TTagParams* target = &tag->Params;
        for (size_t i = 0; i < tag->RawParams.size(); ++i) {
            const std::string& raw = tag->RawParams[i]->Text;
            const TTagModifierDefinition* mod = i >= fixed ? ModifierOfRaw(raw) : nullptr;
            if (mod) {
                auto m = std::make_unique<TTagModifierSegment>();
                m->Id = mod->Id;
                m->Text = raw;
                target = &m->Args;
                tag->Modifiers.push_back(std::move(m));
            } else {
                target->push_back(DequoteTagText(raw));
            }
        }

        for (auto& alt : tag->Alternatives) {
            // A tag alternative is looked up like the main tag, while a text alternative only
            // loses its quotes.
            if (alt->IsTag) {
                alt->OrigText = alt->Text;
                alt->Text = AsciiLower(alt->Text);
                alt->Definition = FindDefinition(alt->Text, alt->SubName);
            } else {
                alt->Text = DequoteTagText(alt->Text);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Evaluating

void TPreparedTags::RecordUsage() {
    TTagUsage& usage = TagUsage();
    // Stamped with the current generation so that Evaluate does not record the same pattern again
    // for every item.
    UsageGeneration = usage.Generation;
    for (const auto& seg : Segments) {
        if (seg->Kind == TSegmentKind::Tag) {
            const auto* tag = static_cast<const TTagSegment*>(seg.get());
            usage.Add(AsciiLower(tag->OrigText));
            for (const auto& alt : tag->Alternatives)
                if (alt->IsTag) usage.Add(AsciiLower(alt->OrigText));
        } else if (seg->Kind == TSegmentKind::Delimiter) {
            // Resolve has replaced the original tag, so both spellings of the delimiter are
            // recorded as "-".
            usage.Add("-");
        }
    }
}

namespace {

// A segment's naming step reads metadata when it names a field or a tag that does.
bool StepReadsMetadata(const TBaseTagSegment& seg) { return !seg.Definition || seg.Definition->ReadsMetadata; }

// Depth of "alt" patterns looked into; deeper ones count as reading metadata.
constexpr int kAltDepth = 8;

// Declared ahead because the two functions call each other: one compiles a nested pattern, the
// other walks its segments one level deeper.
bool ReadsMetadataAt(const TPreparedTags& tags, int depth);

bool PatternReadsMetadataAt(const std::string& pattern, int depth) {
    if (pattern.find('<') == std::string::npos) return false;
    // Ends the recursion for patterns that lead back to themselves. Nested patterns at depths 0 to
    // 7 are compiled and examined; at depth 8 the answer is true without a look. Plain text has
    // already been answered with false, whatever the depth.
    if (depth >= kAltDepth) return true;
    const TPreparedTags* tags = GetPreparedTags(pattern);
    // A pattern that does not compile counts as reading metadata, the cautious answer.
    return !tags || ReadsMetadataAt(*tags, depth + 1);
}

bool ReadsMetadataAt(const TPreparedTags& tags, int depth) {
    for (const auto& seg : tags.Segments) {
        if (seg->Kind != TSegmentKind::Tag) continue;
        const auto& tag = static_cast<const TTagSegment&>(*seg);
        // A single step that may read metadata decides the whole pattern, even if evaluation might
        // never reach that alternative.
        if (StepReadsMetadata(tag)) return true;
        for (const auto& alt : tag.Alternatives)
            if (alt->IsTag && StepReadsMetadata(*alt)) return true;
        for (const auto& mod : tag.Modifiers)
            if (mod->Id == tmAlt && !mod->Args.empty() && PatternReadsMetadataAt(AltModifierPattern(mod->Args), depth))
                return true;
    }
    return false;
}

}  // namespace

bool TPreparedTags::ReadsMetadata() const { return ReadsMetadataAt(*this, 0); }

bool PatternReadsMetadata(const std::string& pattern) { return PatternReadsMetadataAt(pattern, 0); }

void TPreparedTags::Evaluate(std::string& result, TRenInfo& item, int32_t index) {
    {
        const TTagUsage& usage = TagUsage();
        // A cached pattern carries the stamp of an earlier recording, so it differs after
        // BeginTagUsage and its tags are recorded once more.
        if (usage.Recording && UsageGeneration != usage.Generation) RecordUsage();
    }
    result.clear();
    // A delimiter is held back until a non-empty value follows and the result already has text.
    // "A", delimiter, an empty tag, "B" gives "A - B" with the default delimiter, and one at the
    // end is not written. Of two delimiters in a row the later one counts.
    const std::string* pending = nullptr;
    std::string value;
    TTagParser& parser = TagParser();
    for (const auto& seg : Segments) {
        const std::string* v;
        switch (seg->Kind) {
        case TSegmentKind::Str:
            v = &seg->Text;
            break;
        case TSegmentKind::Tag:
            try {
                parser.EvaluateTag(value, *static_cast<const TTagSegment*>(seg.get()), index, item);
            } catch (...) {
                // A tag that throws marks the item and adds nothing, not even a partly written
                // value; the remaining segments are still evaluated.
                item.SetErrorCode(116);
                continue;
            }
            v = &value;
            break;
        case TSegmentKind::Delimiter:
            pending = &seg->Text;
            continue;
        default:
            continue;
        }
        if (pending && !pending->empty() && !result.empty() && !v->empty()) {
            result += *pending;
            pending = nullptr;
        }
        result += *v;
    }
}

// ---------------------------------------------------------------------------
// Cache and entry points

TPreparedTags* TPreparedTagsCache::GetOrAdd(const std::string& pattern) {
    auto it = Map_.find(pattern);
    if (it != Map_.end()) return it->second.get();
    // Compiled before the map is touched, so a pattern that throws leaves no entry behind. The
    // cache owns the result, and callers may use the pointer only as long as the entry exists.
    auto compiled = std::make_unique<TPreparedTags>(pattern);
    TPreparedTags* p = compiled.get();
    Map_.emplace(pattern, std::move(compiled));
    return p;
}

TPreparedTagsCache& PreparedTagsCache() {
    static TPreparedTagsCache cache;
    return cache;
}

TPreparedTags* GetPreparedTags(const std::string& pattern) {
    try {
        return PreparedTagsCache().GetOrAdd(pattern);
    } catch (const EInvalidTagsException&) {
        // Only the invalid-pattern error becomes null; other exceptions pass through. Nothing is
        // cached for such a pattern, so each request tries to compile it again.
        return nullptr;
    }
}

std::string EvaluateTagPattern(const std::string& pattern, TRenInfo& item, int32_t index) {
    // Text without '<' is returned unchanged and never enters the cache. This also covers "a>b",
    // for which GetPreparedTags would return null.
    if (pattern.find('<') == std::string::npos) return pattern;
    TPreparedTags* tags = GetPreparedTags(pattern);
    if (!tags) return std::string();
    std::string result;
    tags->Evaluate(result, item, index);
    return result;
}

void ClearPreparedTagsCache() { PreparedTagsCache().Clear(); }

void BeginTagUsage() {
    TTagUsage& usage = TagUsage();
    // The new number makes the stamps of cached patterns outdated. Without it they would not
    // record again and would be absent from the list emptied below.
    ++usage.Generation;
    if (usage.Generation == 0) ++usage.Generation;
    usage.Used.clear();
    usage.Recording = true;
}

void EndTagUsage() {
    TTagUsage& usage = TagUsage();
    usage.Recording = false;
    // The list goes with the recording, so GetUsedTags has to be called before this.
    usage.Used.clear();
}

void GetUsedTags(std::vector<std::string>& destination) { destination = TagUsage().Used; }

// ---------------------------------------------------------------------------
// Name-value list of older option texts: name:"value"; pairs.

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is not searched again. from
    // must not be empty, or the loop would not end.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

void SetListValue(std::vector<std::string>& list, const std::string& name, const std::string& value) {
    // Including the "=" keeps the name "ab" from matching an entry "abc=1". A repeated name
    // overwrites its value and keeps its place in the list.
    const std::string prefix = name + "=";
    for (auto& entry : list) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            entry = prefix + value;
            return;
        }
    }
    list.push_back(prefix + value);
}

}  // namespace

void ReadPropertyList(std::vector<std::string>& destination, const std::string& text) {
    destination.clear();
    const size_t len = text.size();
    if (len < 5) return;
    // Positions below are 1-based as in the stored format's description;
    // 0 stands for "not found".
    auto posFrom = [&](const char* pair, size_t from) -> size_t {
        if (from < 1) from = 1;
        const size_t at = text.find(pair, from - 1);
        return at == std::string::npos ? 0 : at + 1;
    };
    size_t i = 1;
    size_t p;
    do {
        while (i < len && text[i - 1] == ' ') ++i;
        p = posFrom(":\"", i);
        // The name needs at least one character; a pair without one ends the reading.
        if (p > i) {
            const std::string name = text.substr(i - 1, p - i);
            const size_t q = posFrom("\";", p + 2);
            if (q > p) {
                // In ab:"x";cd:"y"; the first pair has p = 3 and q = 6, which gives the name "ab"
                // and a value of 6 - 3 - 2 = 1 character. i becomes 6, and the step of 2 below
                // moves it to 8, the start of "cd".
                std::string value = text.substr(p + 1, q - p - 2);
                i = q;
                // An empty value is skipped and does not clear an earlier entry of the same name.
                if (!value.empty()) {
                    ReplaceAll(value, "$?$34$:$", "\"");
                    ReplaceAll(value, "$?$59$:$", ";");
                    SetListValue(destination, name, value);
                }
            } else {
                i = p;
            }
        } else {
            p = 0;
        }
        i += 2;
    } while (p >= 3);
}

}  // namespace morv

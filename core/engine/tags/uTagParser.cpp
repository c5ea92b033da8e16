/*
 * Turns one compiled tag into its text. EvaluateTag takes a raw value from NamingStep, tries the
 * fallbacks while that value is empty, runs the modifiers in order, pads numeric tags and last
 * replaces characters forbidden in file names. NamingStep calls the method held in the tag's
 * definition, or reads a metadata field when there is none. The definitions live in a registry
 * that the TTagParser constructor fills once. Cutting and case modifiers work on 1-based character
 * positions, where a value below 1 means there is no such position. The alt modifier evaluates a
 * whole new pattern, so evaluation can re-enter itself.
 */
#include "uTagParser.h"

#include <cstring>

#include "CaseChange.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "StuffPositions.h"
#include "StuffPaths.h"
#include "Utf8.h"
#include "uConfig.h"
#include "uTagParserInternal.h"

namespace morv {

// ---------------------------------------------------------------------------
// Shared helpers

namespace tagimpl {

bool ReplaceCharDisabled() { return Config().RenameReplaceCharDisabled; }
const std::string& ReplaceChar() { return Config().RenameReplaceChar; }
bool ZeroPadding() { return Config().RenameIncNrZeroPadding; }
bool SkipUnchecked() { return Config().RenameIncNrSkipUnchecked; }
// Returns a reference into the configuration, not a copy, so it should not be held across a
// configuration change.
const TCharSet& WordSeparatorSet() { return Config().WordSeparatorSet; }

int DigitCount(int64_t v, int base) { return CountDigitsOfMagnitude(v, base); }

// The width counts digits only and the sign comes on top: -5 with width 3 gives "-005". A longer
// number is never cut.
void AppendIntMinDigits(std::string& out, int64_t v, int width) {
    char buf[24];
    int len = 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude does not
    // fit a signed value.
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // Digits are collected lowest first and written out backwards below; do-while makes zero yield
    // one digit.
    do {
        buf[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out += '-';
    for (int i = len; i < width; ++i) out += '0';
    while (len) out += buf[--len];
}

std::string IntMinDigits(int64_t v, int width) {
    std::string s;
    AppendIntMinDigits(s, v, width);
    return s;
}

// Same scheme in base 16 with a leading minus rather than two's complement: -255 with width 4
// gives "-00FF".
std::string HexMinDigits(int64_t v, int width) {
    static const char kHex[] = "0123456789ABCDEF";
    char buf[20];
    int len = 0;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        buf[len++] = kHex[u % 16];
        u /= 16;
    } while (u);
    std::string s;
    if (v < 0) s += '-';
    for (int i = len; i < width; ++i) s += '0';
    while (len) s += buf[--len];
    return s;
}

std::string NumberText(int64_t v, const TTagParams& params) {
    // The width is the length of the parameter, not its numeric value: "000" gives 3, but "5"
    // gives 1. For tags registered as numeric, PadTagNumber later widens "5" to five digits.
    const int width = params.empty() ? 0 : static_cast<int>(Utf8Length(params[0]));
    return IntMinDigits(v, width);
}

namespace {

int Forward(const std::string& value, const std::string& posText, int start, bool count) {
    // An empty position text yields 0, which the cutting functions treat as no result.
    if (posText.empty()) return 0;
    return FindTextPositionForward(value, posText, start, count);
}

int Backward(const std::string& value, const std::string& posText, int start, bool count) {
    if (posText.empty()) return 0;
    return FindTextPositionBackward(value, posText, start, count);
}

}  // namespace

std::string CutSubstr(const std::string& value, const std::string& pos, const std::string& count,
                      const std::string* start) {
    // Without a start text the search begins at the first character. Both the position and the
    // count are then searched from the same point s.
    const int s = start ? Forward(value, *start, 1, false) : 1;
    const int p = Forward(value, pos, s, false);
    const int c = Forward(value, count, s, true);
    if (p < 1 || c < 1) return std::string();
    return Utf8Copy(value, p, c);
}

// Mirror of CutSubstr working from the end: p is the last character of the cut, and the count
// extends to the left.
std::string CutRsubstr(const std::string& value, const std::string& pos, const std::string& count,
                       const std::string* start) {
    const int len = static_cast<int>(Utf8Length(value));
    const int s = start ? Backward(value, *start, len, false) : len;
    const int p = Backward(value, pos, s, false);
    const int c = Backward(value, count, s, true);
    if (p < 1 || c < 1) return std::string();
    // With p = 5 and c = 3 the cut covers characters 3 to 5. With p = 2 and c = 5 from would be
    // -2, so it is raised to 1 and two characters remain.
    int from = p - c + 1;
    if (from < 1) from = 1;
    return Utf8Copy(value, from, p - from + 1);
}

std::string CutWords(const std::string& value, const TTagParams& args, bool fromEnd) {
    // Missing or unreadable numbers count as 1, and so do values below 1.
    int index = args.size() > 0 ? StrToIntDef(args[0], 1) : 1;
    int count = args.size() > 1 ? StrToIntDef(args[1], 1) : 1;
    if (index < 1) index = 1;
    if (count < 1) count = 1;
    // The custom set needs its own variable because seps is only a reference to it or to the
    // configured set. An empty third argument selects the configured set.
    const TCharSet custom = args.size() > 2 && !args[2].empty() ? StrToCharSet(args[2]) : TCharSet();
    const TCharSet& seps = args.size() > 2 && !args[2].empty() ? custom : WordSeparatorSet();
    // Separators are single-byte characters; bytes of multi-byte characters never are.
    auto isSep = [&](unsigned char c) { return c < 0x80 && seps.test(c); };

    // Runs of separators produce no empty words, so word numbers do not depend on how many
    // separators stand between two words.
    std::vector<std::pair<size_t, size_t>> words;  // [begin, end) in bytes
    const size_t n = value.size();
    for (size_t i = 0; i < n;) {
        if (isSep(static_cast<unsigned char>(value[i]))) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < n && !isSep(static_cast<unsigned char>(value[i]))) ++i;
        words.emplace_back(b, i);
    }
    const int nw = static_cast<int>(words.size());
    if (fromEnd) {
        if (index > nw) return std::string();
        // Counting from the end, the cut starts at the index-th last word and runs forward. With 4
        // words, index 2 and count 3, the count drops to 2 and index becomes 3, giving words 3 and
        // 4.
        if (count > index) count = index;
        index = nw - index + 1;
    }
    if (index > nw) return std::string();
    const int last = index + count - 1;
    const size_t b = words[index - 1].first;
    // The original separators between the chosen words are kept. When the count reaches past the
    // last word, the cut runs to the end of the value and takes trailing separators along: "a b "
    // with count 5 stays "a b ", with count 2 it gives "a b".
    const size_t e = last > nw ? n : words[last - 1].second;
    return value.substr(b, e - b);
}

size_t ExtensionDot(std::string_view name) { return NameExtensionDot(name); }

}  // namespace tagimpl

using namespace tagimpl;

// ---------------------------------------------------------------------------
// Registry

TTagParser& TagParser() {
    // Built on first use, so the registration runs once; if it throws, the next call tries again.
    static TTagParser parser;
    return parser;
}

TTagParser::TTagParser() {
    Tags_.reserve(160);
    RegisterNameTags();
    RegisterDateTags();
    RegisterMetadataTags();
}

void TTagParser::RegisterTag(const std::string& name, TTagMethod method, bool alias, bool numeric,
                             std::vector<std::string> paramNames, int32_t fixedParams) {
    // May run twice, for the name and its alias, so the parameter names are copied into each
    // definition instead of moved.
    auto add = [&](const std::string& key) {
        auto def = std::make_unique<TTagMethodDefinition>();
        def->Name = key;
        def->Method = method;
        def->Numeric = numeric;
        def->FixedParams = fixedParams;
        def->ParamNames = paramNames;
        // Taken from the member flag at the moment of registration, so the flag has to be set
        // before the tags it concerns are added.
        def->ReadsMetadata = !registeringItemDataTags_;
        // The pointer is taken before ownership moves into the map. It stays valid when the map
        // rehashes, as only the unique_ptr moves and not the definition.
        const TTagMethodDefinition* p = def.get();
        if (!Tags_.emplace(key, std::move(def)).second)
            throw Exception("Tag registered twice: " + key);
        Order_.push_back(p);
    };
    add(name);
    // A name with spaces is also reachable without them: "a b" is added as "ab" too. A name
    // without spaces is skipped, since adding it again would raise the duplicate exception.
    if (alias && name.find(' ') != std::string::npos) {
        std::string joined;
        for (char c : name)
            if (c != ' ') joined += c;
        add(joined);
    }
}

// The comparison is exact, so the caller must pass the name already in lower case.
const TTagMethodDefinition* TTagParser::FindTag(const std::string& lowerName) const {
    auto it = Tags_.find(lowerName);
    return it == Tags_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// Evaluation of one tag

void TTagParser::NamingStep(std::string& result, const TBaseTagSegment& seg, const TTagParams& params,
                            int32_t index, TRenInfo& item) {
    // A registered tag is final here: even if its method leaves the result empty, no metadata
    // field is tried.
    if (seg.Definition) {
        seg.Definition->Method(result, params, index, item);
        return;
    }
    MetadataValue(result, item, seg.Text, params);
    if (result.empty() && !seg.SubName.empty()) MetadataValue(result, item, seg.SubName, params);
}

void TTagParser::EvaluateTag(std::string& result, const TTagSegment& tag, int32_t index, TRenInfo& item) {
    result.clear();
    NamingStep(result, tag, tag.Params, index, item);
    if (result.empty()) {
        // The first fallback with a non-empty value wins. A fallback that is a tag gets the
        // parameters of the main tag.
        for (const auto& alt : tag.Alternatives) {
            if (alt->IsTag) {
                result.clear();
                NamingStep(result, *alt, tag.Params, index, item);
            } else {
                result = alt->Text;
            }
            if (!result.empty()) break;
        }
    }
    // Modifiers run even on an empty value, because default and alt exist to fill one. Each takes
    // the previous one's output, so their order matters.
    for (const auto& mod : tag.Modifiers) {
        const std::string value = std::move(result);
        // A moved-from string has an unspecified content, so it is cleared before reuse.
        result.clear();
        ApplyModifier(result, mod->Id, value, mod->Args, item, index);
    }
    // Padding comes after the modifiers because arithmetic drops leading zeros: "009" plus 1
    // becomes "10", and the parameter "000" makes it "010" again.
    if (!result.empty() && !tag.Params.empty() && tag.Definition && tag.Definition->Numeric)
        result = PadTagNumber(result, tag.Params[0]);
    // Runs last so that text brought in by fallbacks and modifiers is covered as well.
    ReplaceIllegalCharsInPlace(result);
}

void TTagParser::MetadataValue(std::string& result, TRenInfo& item, const std::string& name,
                               const TTagParams& params) {
    result = item.MetaDataValue(name);
    // Without parameters the stored text is returned unformatted.
    if (params.empty() || result.empty()) return;
    const char* defaultFormat = nullptr;
    // "date" is tested first, so a name holding both words gets the date format.
    if (name.find("date") != std::string::npos) defaultFormat = "yyyy-mm-dd";
    else if (name.find("time") != std::string::npos) defaultFormat = "hh-nn-ss";
    if (!defaultFormat) return;
    const TDateTime d = ParseMetaDateTime(result);
    // A text that does not parse to a positive date is left as it was.
    if (d > 0) result = FormatTagDateTime(params, d, defaultFormat);
}

// One pass over the value: each forbidden character is replaced once, so a
// replacement text that holds one of them (possible for a hand-edited setting
// of more than one character) is not replaced again by the later ones.
void TTagParser::ReplaceIllegalCharsInPlace(std::string& value) const {
    static const auto kForbidden = [] {
        std::array<bool, 256> t{};
        for (const char* p = ForbiddenFileNameChars; *p; ++p) t[static_cast<unsigned char>(*p)] = true;
        return t;
    }();
    // Finding the first forbidden character beforehand lets the usual value return without an
    // allocation or a look at the settings.
    size_t i = 0;
    const size_t n = value.size();
    while (i < n && !kForbidden[static_cast<unsigned char>(value[i])]) ++i;
    if (i == n || ReplaceCharDisabled()) return;
    const std::string& rep = ReplaceChar();
    std::string out;
    out.reserve(n + rep.size() * 2);
    out.append(value, 0, i);
    for (; i < n; ++i) {
        if (kForbidden[static_cast<unsigned char>(value[i])]) out += rep;
        else out += value[i];
    }
    value = std::move(out);
}

std::string TTagParser::ReplaceIllegalChars(const std::string& value) const {
    std::string s = value;
    ReplaceIllegalCharsInPlace(s);
    return s;
}

// A single digit 1 to 9 is the width itself, so "5" means five places. One to ten zeros give the
// width by their number, so "000" means three. Other texts, such as "12", leave the value
// unchanged.
std::string PadTagNumber(const std::string& value, const std::string& spec) {
    size_t width = 0;
    if (spec.size() == 1 && spec[0] >= '1' && spec[0] <= '9') {
        width = static_cast<size_t>(spec[0] - '0');
    } else if (!spec.empty() && spec.size() <= 10 && spec.find_first_not_of('0') == std::string::npos) {
        width = spec.size();
    } else {
        return value;
    }
    if (value.size() >= width) return value;
    return std::string(width - value.size(), '0') + value;
}

// ---------------------------------------------------------------------------
// Modifiers

namespace {

std::string ChangeCasePart(const std::string& value, const TTagParams& args, TNewCaseType type) {
    int pos = 1;
    if (!args.empty()) {
        pos = args[0].empty() ? 0 : FindTextPositionForward(value, args[0], 1, false);
        // A position that is empty or not found falls back to the start of the value.
        if (pos < 1) pos = 1;
    }
    // A count of 0 means up to the end of the value.
    int count = 0;
    if (args.size() > 1 && !args[1].empty()) count = FindTextPositionForward(value, args[1], 1, true);
    const int len = static_cast<int>(Utf8Length(value));
    if (pos == 1 && (count < 1 || count >= len)) return ChangeCase(value, type);
    if (pos > len) return value;
    // Only the middle part changes case: upper on "abcdef" with position 3 and count 2 gives
    // "abCDef".
    const size_t b = Utf8CharToByte(value, pos);
    const size_t e = count < 1 ? value.size() : Utf8CharToByte(value, static_cast<ptrdiff_t>(pos) + count);
    std::string out = value.substr(0, b);
    out += ChangeCase(value.substr(b, e - b), type);
    out.append(value, e, std::string::npos);
    return out;
}

std::string Arithmetic(const std::string& value, const TTagParams& args, uint8_t id) {
    int64_t v;
    // A value that is not an integer passes through unchanged.
    if (!TryStrToInt64(value, v)) return value;
    const int64_t n = args.empty() ? 0 : StrToIntDef(args[0], 0);
    // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined behaviour.
    const uint64_t uv = static_cast<uint64_t>(v), un = static_cast<uint64_t>(n);
    uint64_t r;
    switch (id) {
    case tmAdd: r = uv + un; break;
    case tmSubtract: r = uv - un; break;
    case tmMultiply: r = uv * un; break;
    default:  // divide
        if (n == 0) return value;
        // Dividing the smallest int64 by -1 overflows, so this case is a negation. Other divisions
        // truncate toward zero: -7 / 2 gives -3.
        if (n == -1) r = 0 - uv;  // also wraps for the smallest value
        else r = static_cast<uint64_t>(v / n);
    }
    return IntMinDigits(static_cast<int64_t>(r), 0);
}

std::string Pad(const std::string& value, const TTagParams& args) {
    size_t width = 1;
    if (!args.empty() && !args[0].empty()) {
        // A leading digit 1 to 9 makes the argument a number; otherwise its length is the width,
        // so "000" pads "7" to "007".
        if (args[0][0] >= '1' && args[0][0] <= '9') {
            const int w = StrToIntDef(args[0], 1);
            width = w < 0 ? 0 : static_cast<size_t>(w);
        } else {
            width = Utf8Length(args[0]);
        }
    }
    std::string padChar = "0";
    // Only the first character of the argument is used for padding.
    if (args.size() > 1 && !args[1].empty()) padChar = args[1].substr(0, Utf8CharLen(args[1], 0));
    if (padChar.size() == 1) {
        if (value.size() >= width) return value;
        return std::string(width - value.size(), padChar[0]) + value;
    }
    // A multi-byte pad character counts characters, not bytes.
    size_t len = Utf8Length(value);
    std::string out;
    while (len < width) {
        out += padChar;
        ++len;
    }
    return out + value;
}

}  // namespace

// Joins the arguments into one tag whose later parts follow as ':' parts: "a" and "b" give
// "<a:b>".
std::string AltModifierPattern(const TTagParams& args) {
    std::string pattern = "<";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) pattern += ':';
        pattern += args[i];
    }
    return pattern + '>';
}

void TTagParser::ApplyModifier(std::string& result, uint8_t id, const std::string& value, const TTagParams& args,
                               TRenInfo& item, int32_t index) {
    const std::string& a0 = Param(args, 0);
    // Only default and alt can fill an empty value. The others leave it empty, so append or prefix
    // add no stray text to a missing field.
    if (value.empty()) {
        result.clear();
        if (args.empty()) return;
        if (id == tmDefault) {
            result = a0;
        } else if (id == tmAlt) {
            result = EvaluateTagPattern(AltModifierPattern(args), item, index);
        }
        return;
    }
    switch (id) {
    case tmSubstr:
        result = CutSubstr(value, a0, Param(args, 1), args.size() > 2 ? &args[2] : nullptr);
        break;
    case tmRsubstr:
        result = CutRsubstr(value, a0, Param(args, 1), args.size() > 2 ? &args[2] : nullptr);
        break;
    case tmRemove: {
        const int len = static_cast<int>(Utf8Length(value));
        // A missing argument and an empty one differ: a missing position means 1 and a missing
        // count the whole length, while an empty one gives 0 and leaves the value as it is.
        // Position 2 with count 3 turns "abcdef" into "aef".
        const int pos = args.empty() ? 1 : (a0.empty() ? 0 : FindTextPositionForward(value, a0, 1, false));
        const int count = args.size() < 2 ? len : (args[1].empty() ? 0 : FindTextPositionForward(value, args[1], 1, true));
        if (pos < 1 || count < 1 || pos > len) result = value;
        else result = Utf8Delete(value, pos, count);
        break;
    }
    case tmReplace:
        // An empty search text has nothing to match, so the value is kept.
        result = a0.empty() ? value : ReplaceOccurrence(value, a0, Param(args, 1), false, 0);
        break;
    case tmLower: result = ChangeCasePart(value, args, TNewCaseType::lower); break;
    case tmUpper: result = ChangeCasePart(value, args, TNewCaseType::upper); break;
    case tmTitleCase: result = ChangeCasePart(value, args, TNewCaseType::title); break;
    case tmWord: result = CutWords(value, args, false); break;
    case tmRword: result = CutWords(value, args, true); break;
    case tmAppend: result = value + a0; break;
    case tmPrepend: result = a0 + value; break;
    // Added only when the value does not already begin with it; suffix does the same at the end.
    case tmPrefix: result = StartsTextAscii(a0, value) ? value : a0 + value; break;
    case tmSuffix: result = EndsTextAscii(a0, value) ? value : value + a0; break;
    case tmPad: result = Pad(value, args); break;
    case tmAdd:
    case tmSubtract:
    case tmMultiply:
    case tmDivide: result = Arithmetic(value, args, id); break;
    case tmTrim: result = std::string(TrimControls(value)); break;
    case tmInsert: {
        // Without a position argument the text goes in front of the value.
        int pos = 1;
        if (args.size() > 1) pos = args[1].empty() ? 0 : FindTextPositionForward(value, args[1], 1, false);
        result = Utf8Insert(a0, value, pos);
        break;
    }
    default:  // default, alt: the value stays
        result = value;
    }
}

}  // namespace morv

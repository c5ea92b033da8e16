#pragma once
// The tag pattern language: a pattern text is compiled once into segments
// (literal text, tags with fallbacks and modifiers, conditional delimiters)
// and evaluated per item.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Exception.h"

namespace morv {

class TRenInfo;
struct TTagMethodDefinition;

MORV_DECLARE_EXCEPTION(EInvalidTagsException)

using TTagParams = std::vector<std::string>;

enum class TSegmentKind : uint8_t { Str, Param, Delimiter, TagModifier, TagAlternative, Tag };

class TPreparedSegment {
public:
    explicit TPreparedSegment(TSegmentKind kind) : Kind(kind) {}
    virtual ~TPreparedSegment() = default;
    TSegmentKind Kind;
    std::string Text;
    bool Quoted = false;
};

// A run of literal text.
class TStrSegment : public TPreparedSegment {
public:
    TStrSegment() : TPreparedSegment(TSegmentKind::Str) {}
};

// One ':'-separated part of a tag while it is parsed (quotes kept).
class TParamSegment : public TPreparedSegment {
public:
    TParamSegment() : TPreparedSegment(TSegmentKind::Param) {}
};

// A conditional separator: stands only between two non-empty values.
class TDelimiterSegment : public TPreparedSegment {
public:
    TDelimiterSegment() : TPreparedSegment(TSegmentKind::Delimiter) {}
};

// One modifier of a tag with its dequoted arguments.
class TTagModifierSegment : public TPreparedSegment {
public:
    TTagModifierSegment() : TPreparedSegment(TSegmentKind::TagModifier) {}
    uint8_t Id = 0;
    TTagParams Args;
};

// Common part of a tag and of a tag alternative.
class TBaseTagSegment : public TPreparedSegment {
public:
    explicit TBaseTagSegment(TSegmentKind kind) : TPreparedSegment(kind) {}
    std::string SubName;
    // Registered tag (not owned); null means the name is a metadata field.
    const TTagMethodDefinition* Definition = nullptr;
};

// One fallback of a tag: literal text, or (IsTag) another tag name.
class TTagAlternative : public TBaseTagSegment {
public:
    TTagAlternative() : TBaseTagSegment(TSegmentKind::TagAlternative) {}
    bool IsTag = false;
    std::string OrigText;
};

class TTagSegment : public TBaseTagSegment {
public:
    TTagSegment() : TBaseTagSegment(TSegmentKind::Tag) {}
    std::vector<std::unique_ptr<TParamSegment>> RawParams;
    std::string OrigText;
    TTagParams Params;
    std::vector<std::unique_ptr<TTagModifierSegment>> Modifiers;
    std::vector<std::unique_ptr<TTagAlternative>> Alternatives;
};

// One compiled pattern. Owned by the pattern cache.
class TPreparedTags {
public:
    // Compiles; raises EInvalidTagsException "Invalid tags".
    explicit TPreparedTags(const std::string& pattern);
    TPreparedTags(const TPreparedTags&) = delete;
    TPreparedTags& operator=(const TPreparedTags&) = delete;

    // The pattern's value for one item (index: 0-based position in the list
    // being processed). A tag that fails sets stInvalidTag on the item.
    void Evaluate(std::string& result, TRenInfo& item, int32_t index);
    std::string Evaluate(TRenInfo& item, int32_t index) {
        std::string r;
        Evaluate(r, item, index);
        return r;
    }

    // Whether some tag of the pattern may read the item's metadata: a metadata field, a
    // registered tag that reads metadata, or a fallback or "alt" modifier that does.
    bool ReadsMetadata() const;

    int32_t UsageGeneration = 0;
    std::vector<std::unique_ptr<TPreparedSegment>> Segments;
    bool HasTags = false;

private:
    void Parse(const std::string& text);
    void Resolve();
    void RecordUsage();
};

// One modifier of the modifier table.
struct TTagModifierDefinition {
    uint8_t Id = 0;
    std::string Name;
    std::vector<std::string> ParamNames;
};

// Modifier ids.
enum : uint8_t {
    tmSubstr = 1, tmRsubstr = 2, tmRemove = 3, tmReplace = 4, tmLower = 5, tmUpper = 6,
    tmWord = 7, tmAppend = 8, tmPrepend = 9, tmPad = 10, tmAdd = 11, tmSubtract = 12,
    tmTrim = 13, tmPrefix = 14, tmSuffix = 15, tmInsert = 16, tmDefault = 17, tmAlt = 18,
    tmTitleCase = 19, tmDivide = 20, tmMultiply = 21, tmRword = 22
};

// The 22 modifiers in id order.
const std::vector<TTagModifierDefinition>& TagModifierDefinitions();
// The modifier of a lower-case name, or null.
const TTagModifierDefinition* FindTagModifier(const std::string& lowerName);

// Compiled patterns by exact pattern text.
class TPreparedTagsCache {
public:
    // Looks up, compiling on a miss; lets EInvalidTagsException through.
    TPreparedTags* GetOrAdd(const std::string& pattern);
    void Clear() { Map_.clear(); }
    size_t Count() const { return Map_.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<TPreparedTags>> Map_;
};

// The process-wide pattern cache.
TPreparedTagsCache& PreparedTagsCache();

// The value of a pattern for one item; a text without '<' comes back as it is,
// an invalid pattern gives an empty text.
std::string EvaluateTagPattern(const std::string& pattern, TRenInfo& item, int32_t index);
// The cached compiled pattern, or null when the pattern is invalid.
TPreparedTags* GetPreparedTags(const std::string& pattern);
// Whether the value of a pattern may depend on the item's metadata (TPreparedTags::
// ReadsMetadata); true for a pattern that does not compile, as its use cannot be known.
bool PatternReadsMetadata(const std::string& pattern);
// True when the text holds as many '<' as '>'.
bool IsValidTagPattern(const std::string& text);
void ClearPreparedTagsCache();

// Recording of the tag names that a real batch uses.
void BeginTagUsage();
void EndTagUsage();
void GetUsedTags(std::vector<std::string>& destination);

// Dequotes a parameter text: a text in double quotes ("" inside for one).
std::string DequoteTagText(const std::string& text);

// Reader of the older name:"value"; lists into name=value entries.
void ReadPropertyList(std::vector<std::string>& destination, const std::string& text);

}  // namespace morv

#pragma once
// The tag registry and the evaluation of one compiled tag for one item: the
// tag's value routine (or the item's metadata field of that name), the
// fallbacks, the modifiers in written order, zero padding of numeric tags and
// the replacement of characters that file names cannot hold.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Types.h"
#include "uPreparedTags.h"

namespace morv {

class TRenInfo;

// Value routine of a tag: (result, the tag's positional parameters, 0-based
// index of the item in the list being processed, item).
using TTagMethod = std::function<void(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item)>;

struct TTagMethodDefinition {
    std::string Name;  // as registered (lower case, blanks kept)
    TTagMethod Method;
    bool Numeric = false;     // the first parameter pads the value (PadTagNumber)
    int32_t FixedParams = 0;  // leading parameters never taken for modifiers
    std::vector<std::string> ParamNames;
    // False for tags whose value comes from the name, the file system, the file's bytes,
    // counters or the run alone: they give the same value whether or not the item's
    // metadata was read.
    bool ReadsMetadata = true;
};

class TTagParser {
public:
    // Registers every tag.
    TTagParser();
    TTagParser(const TTagParser&) = delete;
    TTagParser& operator=(const TTagParser&) = delete;

    // Adds a definition under the name, and with alias set and a blank in the
    // name a second one under the name without blanks ("inc nr" -> "incnr").
    void RegisterTag(const std::string& name, TTagMethod method, bool alias, bool numeric,
                     std::vector<std::string> paramNames, int32_t fixedParams = 0);
    // The definition of a lower-case name, or null.
    const TTagMethodDefinition* FindTag(const std::string& lowerName) const;
    // Every definition in registration order, aliases included (for tag lists).
    const std::vector<const TTagMethodDefinition*>& TagList() const { return Order_; }
    size_t TagCount() const { return Tags_.size(); }

    // The value of one tag for one item.
    void EvaluateTag(std::string& result, const TTagSegment& tag, int32_t index, TRenInfo& item);
    // One modifier applied to a value.
    void ApplyModifier(std::string& result, uint8_t id, const std::string& value, const TTagParams& args,
                       TRenInfo& item, int32_t index);
    // The value of a name that has no definition: the item's metadata field,
    // formatted as a date when parameters are given and the name holds "date"
    // or "time".
    void MetadataValue(std::string& result, TRenInfo& item, const std::string& name, const TTagParams& params);
    // The nine forbidden characters replaced by "rename.replacechar" unless
    // "rename.replacechar.disabled".
    std::string ReplaceIllegalChars(const std::string& value) const;
    void ReplaceIllegalCharsInPlace(std::string& value) const;

    // Value routines that other parts of the program call directly (with an
    // empty parameter list).
    void TagName(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagExt(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagFolderName(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagFileType(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagMediaType(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagDateCreated(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagTimeCreated(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagDateModified(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagTimeModified(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagFileSize(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);
    void TagFileSizeText(std::string& result, const TTagParams& params, int32_t index, TRenInfo& item);

private:
    void RegisterNameTags();      // names, folders, counters, text and files
    void RegisterDateTags();      // dates, times and durations
    void RegisterMetadataTags();  // metadata, GPS, audio, e-mail, sizes and hashes
    // Tags registered while this is true read no metadata (TTagMethodDefinition).
    bool registeringItemDataTags_ = false;
    struct TItemDataTags {
        explicit TItemDataTags(TTagParser& p) : parser(p) { parser.registeringItemDataTags_ = true; }
        ~TItemDataTags() { parser.registeringItemDataTags_ = false; }
        TTagParser& parser;
    };

    void NamingStep(std::string& result, const TBaseTagSegment& seg, const TTagParams& params, int32_t index,
                    TRenInfo& item);

    // Last results of the file tags per item: the parameters they were
    // computed for (as one text) and the value. Kept for the run in which
    // they were read, so the table does not outlive the items.
    struct TFileTagCache {
        std::string Filename;
        std::string ContentParams, ContentValue;
        std::string LineParams, LineValue;
    };
    TFileTagCache& FileCache(TRenInfo& item);
    void TagFileContent(std::string& result, const TTagParams& params, TRenInfo& item);
    void TagFileLine(std::string& result, const TTagParams& params, TRenInfo& item);

    std::unordered_map<std::string, std::unique_ptr<TTagMethodDefinition>> Tags_;
    std::vector<const TTagMethodDefinition*> Order_;
    std::unordered_map<const TRenInfo*, TFileTagCache> FileTagCache_;
    uint64_t FileTagCacheRun_ = 0;
};

// The process-wide registry.
TTagParser& TagParser();

// The pattern that an "alt" modifier evaluates when the tag's value is empty: its
// arguments, joined by ':', as one tag.
std::string AltModifierPattern(const TTagParams& args);

// Zero padding of numeric tags: spec "1".."9" is the width, a run of 1 to 10
// zeros gives the width by its length, anything else pads nothing.
std::string PadTagNumber(const std::string& value, const std::string& spec);

// The date text of the date tags: the first parameter (when not blank) as
// format, else the default; a second parameter starting with '+' or '-'
// moves the date first. Empty for a date of 0 or below.
std::string FormatTagDateTime(const TTagParams& params, TDateTime date, const std::string& defaultFormat);
// Moves a date by an offset text such as "+1d+2h"; defaultUnit is one of
// d h m n s y, or 0 for none.
TDateTime AdjustDateTime(TDateTime date, const std::string& offset, char defaultUnit);
// The date formatter behind the format parameters (format words yyyy, mm, dd,
// hh, nn, ss, mmmm, dddd, zzz, am/pm...; quoted text copied).
std::string FormatDateTimeText(const std::string& format, TDateTime date);

}  // namespace morv

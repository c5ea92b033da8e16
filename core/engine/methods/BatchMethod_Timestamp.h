#pragma once
// Timestamp method: gives items new created, accessed and modified times; it never
// changes a name. The runner writes the new times to disk for the good items of a
// real batch.
#include <cstdint>
#include <string>

#include "BatchMethod.h"
#include "Types.h"

namespace morv {

class TPreparedTags;

MORV_DECLARE_EXCEPTION(ETimestampException)

// One of the item's times.
enum class TTimestampApplyToMember : std::uint8_t { created = 0, accessed = 1, modified = 2 };

// Which times the method sets: a set of members, bit value 1 shifted by the ordinal.
struct TTimestampApplyTo {
    std::uint8_t Bits = 0;

    bool Has(TTimestampApplyToMember m) const { return (Bits >> static_cast<int>(m)) & 1u; }
    void Include(TTimestampApplyToMember m) { Bits = static_cast<std::uint8_t>(Bits | (1u << static_cast<int>(m))); }
    bool Empty() const { return (Bits & 7u) == 0; }
    bool operator==(const TTimestampApplyTo&) const = default;
};

// Where the new time comes from.
enum class TTimestampChange : std::uint8_t {
    created = 0,
    accessed = 1,
    modified = 2,
    image = 3,
    absolute = 4,
    relative = 5,
    filenamepattern = 6,
    dirnamepattern = 7,
    now = 8,
    metadata = 9
};

// Word converters. To a word: a value outside the enumeration raises; from a word
// (ASCII lower-cased, compared exactly): an unknown word, the empty one too, raises.
std::string TimestampApplyToMemberToStr(TTimestampApplyToMember value);
TTimestampApplyToMember StrToTimestampApplyToMember(const std::string& word);
std::string TimestampChangeToStr(TTimestampChange value);
TTimestampChange StrToTimestampChange(const std::string& word);
// The member words in the order created, accessed, modified, joined by ",".
std::string TimestampApplyToToStr(TTimestampApplyTo value);
// Words split at commas and blanks; an empty text gives the empty set.
TTimestampApplyTo StrToTimestampApplyTo(const std::string& text);

class TBatchMethodTimestamp : public TBatchMethod {
public:
    static constexpr const char* DefaultPattern = "<Year>-<Month>-<Day>";

    TTimestampApplyTo ApplyTo;
    TTimestampChange Change = TTimestampChange::created;
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    std::int32_t Year = 0;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::string Pattern;
    std::string MetadataField;

    // Filled when Apply prepares the search pattern of a name source: the compiled
    // pattern (owned by the pattern cache) and the group of each date part, -1 when
    // the pattern lacks it.
    TPreparedTags* PreparedPattern = nullptr;
    int YearGroup = -1;
    int MonthGroup = -1;
    int DayGroup = -1;
    int HourGroup = -1;
    int MinuteGroup = -1;
    int SecondGroup = -1;

    std::string GetDisplayName() const override;
    // The condition is not consulted: every checked item is worked on.
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    void FieldsLoaded(bool legacy) override;

    // The regular expression that Pattern stands for, before tags are evaluated:
    // special characters escaped, lower-cased, the date parts turned into groups
    // (the group numbers are stored as above).
    std::string BuildSearchExpression();
    // Builds the expression and compiles it as a tag pattern: stOk, or stInvalidTag when it
    // does not compile.
    std::int32_t PrepareSearchPattern();

private:
    bool HasParts() const { return Change == TTimestampChange::absolute || Change == TTimestampChange::relative; }
    // The new time of one of the item's times whose current new value is v.
    TDateTime ComputeNewTime(TRenInfo& item, int index, TDateTime v, TDateTime fixedTime, bool& rangeFailed);
    TDateTime ShiftTime(TDateTime v, bool& rangeFailed) const;
    TDateTime ReadDateFromText(TRenInfo& item, int index, const std::string& text, TDateTime v);
};

}  // namespace morv

#pragma once
// Renumber method: the n-th number of the name part becomes a new sequence number or
// the old number shifted by a difference, zero-filled to a chosen width.
#include <cstdint>
#include <string>

#include "BatchMethod.h"

namespace morv {

// absolute: start + index * step; relative: the old number + a difference.
enum class TRenumberChange : std::uint8_t { absolute = 0, relative = 1 };
// auto: the width of the last number (absolute) or of the old one (relative); manual:
// a fixed minimum; no: as auto.
enum class TRenumberZeroPad : std::uint8_t { zpAuto = 0, zpManual = 1, zpNo = 2 };

// Words; reading lower-cases the word, and an unknown word gives absolute and auto.
std::string RenumberChangeToStr(TRenumberChange value);
TRenumberChange StrToRenumberChange(const std::string& word);
std::string RenumberZeroPadToStr(TRenumberZeroPad value);
TRenumberZeroPad StrToRenumberZeroPad(const std::string& word);

class TBatchMethodRenumber : public TBatchMethod {
public:
    std::int32_t NumberPosition = 0;
    TRenumberChange Change = TRenumberChange::absolute;
    TApplyTo ApplyTo = TApplyTo::name;
    std::int32_t NewNumber = 0;
    std::int32_t NumberDifference = 0;
    std::int32_t Skip = 0;
    TRenumberZeroPad ZeroPad = TRenumberZeroPad::zpAuto;
    std::int32_t NumberLength = 0;
    bool NegativeNumbers = false;

    std::string GetDisplayName() const override;
    void Apply(TBatchList& items, bool testMode) override;
    void ExchangeFields(TMethodFields& fields) override;
    bool ReadsMetadataBesidesPatterns() const override { return false; }
    void FieldsLoaded(bool legacy) override;

    // The number with at least width digits, zero-filled, '-' before the digits of a
    // negative number (a width below 1 counts as 1).
    static std::string FormatNumber(std::int64_t number, std::int32_t width);
};

}  // namespace morv

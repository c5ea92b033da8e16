#pragma once
// Helpers shared by the files of the tag registry (not for other units).
#include <cstdint>
#include <string>
#include <string_view>

#include "StuffPositions.h"
#include "uPreparedTags.h"

namespace morv::tagimpl {

// Settings the tags read.
bool ReplaceCharDisabled();
const std::string& ReplaceChar();
bool ZeroPadding();
bool SkipUnchecked();
const TCharSet& WordSeparatorSet();

inline const std::string& Param(const TTagParams& params, size_t i) {
    static const std::string empty;
    return i < params.size() ? params[i] : empty;
}

// Number of decimal (or other base) digits of |v|; at least 1.
int DigitCount(int64_t v, int base = 10);
// v with at least `width` digits (zeros in front), the minus sign before them.
std::string IntMinDigits(int64_t v, int width);
void AppendIntMinDigits(std::string& out, int64_t v, int width);
// Upper-case hexadecimal with at least `width` digits, the sign before them.
std::string HexMinDigits(int64_t v, int width);
// Number text: plain without parameters, else with at least as many digits
// as the first parameter has characters.
std::string NumberText(int64_t v, const TTagParams& params);

// Wraps to 32 bits like the signed arithmetic of the counters.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Cutting rules shared by the modifiers and the tags of the same names.
// substr: pos, count and the resolving start (default 1).
std::string CutSubstr(const std::string& value, const std::string& pos, const std::string& count,
                      const std::string* start);
// rsubstr: counted from the end; the resolving start defaults to the last character.
std::string CutRsubstr(const std::string& value, const std::string& pos, const std::string& count,
                       const std::string* start);
// word / rword: index, count (both default 1) and separators (default: the setting).
std::string CutWords(const std::string& value, const TTagParams& args, bool fromEnd);

// Extension rule of the system: the text from the last '.', unless that dot is
// the name's first character (then there is none).
size_t ExtensionDot(std::string_view name);  // npos when none

}  // namespace morv::tagimpl

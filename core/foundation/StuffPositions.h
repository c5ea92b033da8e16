#pragma once
// Text positions, occurrences and small word and name helpers of the renaming methods.
// Positions are 1-based characters (UTF-8 code points) unless a name says bytes; 0 means
// not found.
//
// The pattern-based entry point (evaluating a compiled tag pattern for an item and then
// resolving its value) lives with the tag language in the engine and ends in
// ResolveTextPosition below.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RegexSearch.h"
#include "StuffDates.h"

namespace morv {

// Set of byte values.
using TCharSet = std::bitset<256>;

// ---- Position family -----------------------------------------------------------------
// Resolves the value of a position pattern against the text, given whether the pattern
// held tags: such a value that does not start with '"' is quoted first so that digits are
// looked for as text. With fromEnd (and no regex) start counts from the end of the text.
int ResolveTextPosition(std::string_view text, std::string_view value, bool patternHasTags, int start,
                        bool countMode, bool fromEnd, bool regex);
// Digits: that position (count mode: that count). Other text (dequoted when two bytes or
// longer): its first occurrence at or after character start, ignoring case; the position
// after it, or in count mode the characters from start to it.
int FindTextPositionForward(std::string_view text, std::string_view posText, int start, bool countMode);
// Digits n: start - n + 1 (count mode n). Other text: the last occurrence, case-sensitive,
// that ends at or before character start; its first character (count mode start - f).
int FindTextPositionBackward(std::string_view text, std::string_view posText, int start, bool countMode);
// Digits: as forward. Other text (always dequoted): a regular expression applied without
// regard to case to the text from character start on; position after the match (count
// mode: characters from start to it). Raises ERegexCompileError.
int FindTextPositionRegex(std::string_view text, std::string_view posText, int start, bool countMode);
// The text between a leading and trailing ' or " (empty for a lone quote), else the text
// unchanged.
std::string Dequote(std::string_view text);

// ---- Occurrences and replacements ----------------------------------------------------
// occurrence 0: every occurrence (without the flag found ignoring case); n > 0: only the
// n-th from the left, not overlapping (without the flag ASCII letters compared in lower
// case); below 0 or fewer occurrences: unchanged.
std::string ReplaceOccurrence(std::string_view text, std::string_view find, std::string_view replacement,
                              bool caseSensitive, int occurrence);
// Non-overlapping occurrences of find (used as given) in the ASCII-lower-cased text.
int CountOccurrences(std::string_view text, std::string_view find);
// 1-based byte position of find at or after byte startByte, or 0; without the flag both
// ASCII-lower-cased first.
size_t PosWithCase(std::string_view find, std::string_view text, bool caseSensitive, size_t startByte);
// "ab*yz" replaces from the first ab to the next yz after it (both included), "ab*" from
// ab on, "*yz" up to the first yz, "*" everything; no '*' or a part not found: unchanged.
std::string ReplaceWildcardRange(std::string_view text, std::string_view pattern, std::string_view replacement,
                                 bool caseSensitive);

// ---- Words, names, sets --------------------------------------------------------------
// Bytes from startByte (1-based) up to the first separator byte. atEnd is true exactly when
// the byte that stopped the scan is the last byte of the text.
std::string ReadToWordSeparator(std::string_view text, size_t startByte, const TCharSet& separators, bool& atEnd);
// The same with the word separators of the settings ("rename.wordseparator").
std::string ReadToWordSeparator(std::string_view text, size_t startByte, bool& atEnd);
// Puts a '.' before the extension when missing, then replaces the name's extension with it
// or appends it. A name whose only dot is its first character has no extension.
std::string SetFileExtension(std::string_view name, std::string_view extension);
// The extension (from the last '.') without its dot; "" for none.
std::string ExtractFileExtNoDot(std::string_view name);
// The extension with its dot ("" for none), by the same rule.
std::string ExtractFileExt(std::string_view name);
bool IsAllDigits(std::string_view text);
// Digits of the number (as unsigned 32-bit) in the base; at least 1.
int CountDigits(int64_t number, int base);
// The number of digits of the number's absolute value (64-bit) in that base; at least 1.
// Counter widths use it, so a negative counter is as wide as its digits.
int CountDigitsOfMagnitude(int64_t number, int base = 10);
// Every byte of pattern occurs in text in the same order.
bool IsFuzzyMatch(std::string_view text, std::string_view pattern);
// First entry containing text (without the flag both upper-cased by the Unicode rules), or -1.
int IndexOfContaining(const std::vector<std::string>& list, std::string_view text, bool caseSensitive);
TCharSet StrToCharSet(std::string_view text);

}  // namespace morv

#pragma once
// Item status codes: ItemStatusFirst (stOk) to ItemStatusLast (stOkCollisionRule) on every
// item, with one UI text per code.
#include <array>
#include <cstdint>
#include <string>

#include "StuffPaths.h"

namespace morv {

// The status of an item, held in TRenInfo::ErrorCode.
using ItemStatus = int32_t;

enum ItemStatusCode : int32_t {
    stOk = 100,                  // "OK"
    stUnknownError = 101,        // the file operation or the date change failed
    stInvalidChars = 102,        // a forbidden character in the new name
    stNameTooLong = 104,         // more than 255 UTF-16 code units
    stFileExists = 105,          // the target exists
    stSourceNotFound = 107,      // the runner: the item's file or folder is not there
    stNoFilename = 108,          // empty new name
    stPossibleDuplicate = 109,   // the target equals another item's
    stInvalidTimestamp = 114,
    stExtensionChanged = 115,    // OK
    stInvalidTag = 116,
    stInvalidRegex = 117,
    stPatternNotFound = 118,
    stNoGeoResult = 119,
    stInvalidGeoResult = 120,
    stNoGps = 122,               // OK
    stFolderOtherDrive = 123,
    stInvalidScript = 124,
    stExifToolError = 125,       // OK
    stIgnoreOnDuplicate = 127,   // OK, no file operation
    stOkFilePair = 128,          // OK with a note
    stOkNameOverride = 129,      // OK with a note
    stOkCollisionRule = 130,     // OK with a note
};

constexpr ItemStatus ItemStatusFirst = 100;
constexpr ItemStatus ItemStatusLast = 130;
constexpr int ItemStatusCount = 31;  // counters per batch: index code - ItemStatusFirst

// True from ItemStatusFirst to ItemStatusLast.
constexpr bool IsItemStatusCode(ItemStatus code) {
    return code >= ItemStatusFirst && code <= ItemStatusLast;
}

// The status-text table, index code - ItemStatusFirst. Filled from the current UI texts on first
// use, after every language switch and by LoadStatusTexts.
using TStatusTextTable = std::array<std::string, ItemStatusCount>;
const TStatusTextTable& StatusTexts();
// Fills the table again from the current UI texts ("lang.err_" + code); codes
// without a UI text get an empty text; stInvalidChars is the forbidden characters, a blank and
// its UI text. Called before the first batch and whenever the language changes.
void LoadStatusTexts();
void RefreshStatusTexts();
// Text of a code from the table; empty outside ItemStatusFirst to ItemStatusLast.
const std::string& GetStatusText(ItemStatus code);

}  // namespace morv

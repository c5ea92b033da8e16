// Tags of names, folders, counters, text and files.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <random>

#include "BatchList.h"
#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "RenInfo.h"
#include "RunContext.h"
#include "StuffDates.h"
#include "StuffPositions.h"
#include "Utf8.h"
#include "uTagParser.h"
#include "uTagParserInternal.h"

namespace morv {

using namespace tagimpl;

namespace {

// Position of the item for counters that may skip unchecked items.
int32_t CounterPosition(int32_t index, bool onlyWhenCountDiffers) {
    // Returns the plain index unless unchecked items are skipped. With onlyWhenCountDiffers set,
    // equal item and list counts also keep the plain index, so the checked items are counted only
    // when the two totals differ.
    TRunContext& ctx = RunContext();
    if (!SkipUnchecked()) return index;
    if (onlyWhenCountDiffers && ctx.ItemCount() == ctx.ListCount()) return index;
    return ctx.CountCheckedBefore(index);
}

// Works greedily down the table. The subtractive pairs such as CM and IV have entries of their
// own, so no later correction is needed: 1994 gives M, CM, XC, IV. Values below 1 give an empty
// text, and values from 4000 up just repeat M.
std::string RomanNumeral(int32_t v) {
    static const struct { int Value; const char* Text; } kRoman[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    std::string s;
    if (v < 1) return s;
    for (const auto& r : kRoman)
        while (v >= r.Value) {
            s += r.Text;
            v -= r.Value;
        }
    return s;
}

enum class TCounter { IncNr, DecNr, IncAlpha, IncHex, IncRoman };

// Computes start + step * p, where p is the zero-based position chosen by kind. The sums are made
// in 64 bits and then wrapped to 32, so a large step or list wraps around instead of overflowing a
// signed int.
void Counter(std::string& result, const TTagParams& params, int32_t index, TCounter kind) {
    TRunContext& ctx = RunContext();
    const int32_t n = ctx.ItemCount();
    static const std::string kOne = "1", kA = "A";
    const bool alpha = kind == TCounter::IncAlpha;
    // All branches yield existing strings (a static or the caller's parameter), so the reference
    // stays valid without a copy. An empty first parameter falls back to the default only for
    // letters, where startText[0] is inspected below.
    const std::string& startText = params.empty() || (alpha && params[0].empty()) ? (alpha ? kA : kOne) : params[0];
    const int32_t step = params.size() > 1 ? StrToInt(params[1]) : 1;

    int32_t p;
    switch (kind) {
    case TCounter::IncNr: p = CounterPosition(index, true); break;
    case TCounter::DecNr:
        // With unchecked items skipped, the checked items count down from n
        // without repeats, mirroring inc nr.
        p = Wrap32(static_cast<int64_t>(n) - 1 - (SkipUnchecked() ? ctx.CountCheckedBefore(index) : index));
        // The first item gets the highest position: with n = 5, start 1 and step 1, index 0 gives
        // p = 4 and the value 5, and index 4 gives p = 0 and the value 1.
        break;
    default: p = CounterPosition(index, false);
    }

    if (kind == TCounter::IncAlpha) {
        // The first character of the start text decides the letter case of the whole result.
        const bool lower = startText[0] >= 'a' && startText[0] <= 'z';
        const int64_t start = AlphaToInt(startText, lower);
        const int32_t v = Wrap32(start + static_cast<int64_t>(step) * p);
        // A negative step can take the value below 1, which has no letter form here and gives an
        // empty text.
        result = v < 1 ? std::string() : IntToAlpha(v, lower);
        return;
    }
    const int32_t start = StrToInt(startText);
    const int32_t v = Wrap32(static_cast<int64_t>(start) + static_cast<int64_t>(step) * p);
    if (kind == TCounter::IncRoman) {
        result = RomanNumeral(v);
        return;
    }
    int width = 0;
    if (ZeroPadding()) {
        // The width is the larger of the typed start text and the value at position n - 1, so that
        // all items line up. Start 1, step 1 and 120 items give 001 to 120; start 0001 keeps four
        // digits even for 5 items; start 10 with step -1 gives 10, 09, 08.
        const int32_t last = Wrap32(static_cast<int64_t>(start) + static_cast<int64_t>(step) * (static_cast<int64_t>(n) - 1));
        width = static_cast<int>(Utf8Length(startText));
        const int digits = DigitCount(last, kind == TCounter::IncHex ? 16 : 10);
        if (digits > width) width = digits;
    }
    result.clear();
    if (kind == TCounter::IncHex) result = HexMinDigits(v, width);
    else AppendIntMinDigits(result, v, width);
}

// The folder key of the per-folder counters: the folder as the file system
// compares names (case-sensitively here).
std::string FolderKey(const TRenInfo& item) {
    // The key keeps its trailing slash, so "/a/b.txt" gives "/a/". A name without a slash gives an
    // empty key, which all such items share.
    const size_t slash = item.Filename.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : item.Filename.substr(0, slash + 1);
#ifdef _WIN32
    // On Windows, folders that differ only in letter case must share one counter.
    folder = Utf8LowerCase(folder);
#endif
    return folder;
}

// A regular file opened for a tag. It is opened without waiting, so a named pipe or a
// device never blocks the batch: those are refused, and so is a folder.
class TTagFile {
public:
    explicit TTagFile(const std::string& path) {
        // errno has to be read straight after the failed open, before another call can change it.
        if (!file_.OpenRead(path, true)) throw Exception(std::string("Could not open file: ") + std::strerror(errno));
        TOpenFileInfo info;
        // The type is checked on the opened file and not on its path, so the answer concerns the
        // very file that will be read. The size taken here is a snapshot; the file may still
        // change while it is read.
        if (!file_.GetInfo(info) || !info.IsRegular) throw Exception("Could not open file: not a regular file");
        Size_ = info.Size;
    }
    int64_t Size() const { return Size_; }
    bool Seek(int64_t pos) { return file_.Seek(pos); }
    // Up to count bytes from the current position; fewer at the end or after an error.
    size_t Read(char* buf, size_t count) {
        // An error is only noted here and looks like a short read to the caller. Reading loops
        // must therefore call CheckRead afterwards to tell an error from the end of the file.
        size_t got = 0;
        if (!file_.Read(buf, count, got)) failed_ = true;
        return got;
    }
    // A read that stopped on an error fails the tag.
    void CheckRead() const {
        if (failed_) throw Exception("Could not read file");
    }

private:
    TPlatformFile file_;
    int64_t Size_ = 0;
    bool failed_ = false;
};

// Builds the cache key of the file tags. The line break after each parameter keeps the boundaries
// visible: "1", "23" and "12", "3" give different keys.
std::string JoinParams(const TTagParams& params) {
    std::string s;
    for (const auto& p : params) {
        s += p;
        s += '\n';
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------

void TTagParser::TagName(std::string& result, const TTagParams&, int32_t, TRenInfo& item) { result = item.Name; }

// Only the part after the last slash is searched, so a dot in a folder name is not taken for the
// start of an extension. The result leaves the dot itself out.
void TTagParser::TagExt(std::string& result, const TTagParams&, int32_t, TRenInfo& item) {
    const size_t slash = item.Filename.rfind('/');
    const std::string_view last =
        slash == std::string::npos ? std::string_view(item.Filename) : std::string_view(item.Filename).substr(slash + 1);
    const size_t dot = ExtensionDot(last);
    result = dot == std::string_view::npos ? std::string() : std::string(last.substr(dot + 1));
}

void TTagParser::TagFolderName(std::string& result, const TTagParams& params, int32_t, TRenInfo& item) {
    const int32_t level = params.empty() ? 1 : StrToIntDef(params[0], 1);
    result = item.GetFolderName(level);
    // Drops the first colon, as in a drive "C:", because Windows does not allow a colon in an
    // ordinary file name.
    const size_t colon = result.find(':');
    if (colon != std::string::npos) result.erase(colon, 1);
}

// Entries are keyed by the item's address and hold for one run only: a new run number empties the
// whole cache, so file contents are read afresh. Comparing the file name also resets the entry
// when an item's file name has changed.
TTagParser::TFileTagCache& TTagParser::FileCache(TRenInfo& item) {
    if (FileTagCacheRun_ != RunContext().RunNumber()) {
        FileTagCache_.clear();
        FileTagCacheRun_ = RunContext().RunNumber();
    }
    TFileTagCache& c = FileTagCache_[&item];
    if (c.Filename != item.Filename) {  // a new item at a reused address
        c = TFileTagCache();
        c.Filename = item.Filename;
    }
    return c;
}

// Remembers one result per item, that of the last parameters used; a call with other parameters
// replaces it. The item's own file name need not be in the key, since FileCache resets the entry
// when that name changes.
void TTagParser::TagFileContent(std::string& result, const TTagParams& params, TRenInfo& item) {
    TFileTagCache& cache = FileCache(item);
    const std::string key = JoinParams(params);
    if (key == cache.ContentParams) {
        result = cache.ContentValue;
        return;
    }
    // The position is a zero-based byte offset. Without a count the range check fails and the
    // result is empty.
    const int64_t pos = params.size() > 0 ? StrToInt(params[0]) : 0;
    const int64_t count = params.size() > 1 ? StrToInt(params[1]) : 0;
    const std::string& file = params.size() > 2 ? params[2] : item.Filename;
    // The file is opened before the range is checked, so a file that cannot be opened fails the
    // tag even when the range would give an empty text.
    TTagFile f(file);
    std::string data;
    // At most the engine's read limit, and only what the file holds.
    bool ok = pos >= 0 && count > 0 && count <= kMaxReadFileBytes && pos <= f.Size() && count <= f.Size() - pos;
    // The range must lie wholly inside the file: with 10 bytes, position 8 and count 2 gives the
    // last two bytes, while count 3 gives an empty text and not a shortened one.
    if (ok) ok = f.Seek(pos);
    if (ok) {
        // Read in pieces: the file may have become shorter since its size was read.
        char buf[65536];
        while (static_cast<int64_t>(data.size()) < count) {
            // Never asks for more than is still missing: a count of 70000 is read as 65536 and
            // then 4464 bytes.
            const size_t want = static_cast<size_t>(std::min<int64_t>(count - static_cast<int64_t>(data.size()), sizeof buf));
            const size_t got = f.Read(buf, want);
            data.append(buf, got);
            if (got < want) break;
        }
        // Must come before the result is stored: the exception leaves the cache untouched, so a
        // later call tries the file again.
        f.CheckRead();
        ok = static_cast<int64_t>(data.size()) == count;
    }
    result = ok ? data : std::string();
    cache.ContentParams = key;
    cache.ContentValue = result;
}

// Scans the file piece by piece and keeps only the bytes of the wanted line, so earlier lines take
// no memory. The result is cached like that of TagFileContent, an empty one for a missing line
// included.
void TTagParser::TagFileLine(std::string& result, const TTagParams& params, TRenInfo& item) {
    TFileTagCache& cache = FileCache(item);
    const std::string key = JoinParams(params);
    if (key == cache.LineParams) {
        result = cache.LineValue;
        return;
    }
    // Turns the one-based parameter into a zero-based line number. A missing parameter, zero or a
    // negative number ends up below 0 and gives an empty text.
    const int64_t line = params.empty() ? -1 : static_cast<int64_t>(StrToInt(params[0])) - 1;
    const std::string& file = params.size() >= 3 ? params[2] : item.Filename;
    TTagFile f(file);
    result.clear();
    if (line >= 0) {
        // Lines end at LF, CR LF or CR; a UTF-8 byte-order mark at the start is dropped.
        int64_t current = 0;
        std::string text;
        bool atStart = true, prevCr = false, found = false;
        char buf[65536];
        size_t got;
        // No more than the engine's read limit is read; a longer line is cut there.
        int64_t read = 0;
        while (!found && read < kMaxReadFileBytes && (got = f.Read(buf, sizeof buf)) > 0) {
            read += static_cast<int64_t>(got);
            size_t i = 0;
            if (atStart) {
                atStart = false;
                if (got >= 3 && static_cast<unsigned char>(buf[0]) == 0xEF &&
                    static_cast<unsigned char>(buf[1]) == 0xBB && static_cast<unsigned char>(buf[2]) == 0xBF)
                    i = 3;
            }
            for (; i < got; ++i) {
                const char c = buf[i];
                // The LF of a CR LF pair was already counted at its CR. prevCr lives outside the
                // read loop, so a pair split between two reads still counts as one break.
                if (c == '\n' && prevCr) {
                    prevCr = false;
                    continue;
                }
                prevCr = c == '\r';
                if (c == '\n' || c == '\r') {
                    if (current == line) {
                        found = true;
                        break;
                    }
                    ++current;
                } else if (current == line) {
                    text += c;
                }
            }
        }
        f.CheckRead();
        if (found || current == line) result = text;  // also the last line without a break
    }
    cache.LineParams = key;
    cache.LineValue = result;
}

// Handlers that capture this call back into the parser, so they must not be run after it is
// destroyed. The others work only from their arguments and the run context.
void TTagParser::RegisterNameTags() {
    using P = const TTagParams&;
    TItemDataTags itemData(*this);
    RegisterTag("ext", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagExt(r, p, i, it); }, false, false, {});
    RegisterTag("name", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagName(r, p, i, it); }, false, false, {});
    RegisterTag("num files", [](std::string& r, P p, int32_t, TRenInfo& it) { r = NumberText(it.FilesInDir, p); },
                true, true, {"pad"});
    RegisterTag("num dirs", [](std::string& r, P p, int32_t, TRenInfo& it) { r = NumberText(it.DirsInDir, p); },
                true, true, {"pad"});
    RegisterTag("dir name", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagFolderName(r, p, i, it); },
                true, false, {"index"});
    RegisterTag("folder name", [this](std::string& r, P p, int32_t i, TRenInfo& it) { TagFolderName(r, p, i, it); },
                true, false, {"index"});
    RegisterTag(
        "csv",
        [](std::string& r, P p, int32_t, TRenInfo& it) {
            // Columns count from 1; a missing, non-numeric or smaller value selects the first.
            int32_t col = p.empty() ? 1 : StrToIntDef(p[0], 1);
            if (col < 1) col = 1;
            r = it.GetCsvValue(col);
        },
        false, false, {"column"}, 1);
    RegisterTag("num items", [](std::string& r, P p, int32_t, TRenInfo&) { r = NumberText(RunContext().ItemCount(), p); },
                true, true, {"pad"});
    RegisterTag("inc nr", [](std::string& r, P p, int32_t i, TRenInfo&) { Counter(r, p, i, TCounter::IncNr); }, true,
                false, {"start", "step"});
    RegisterTag("dec nr", [](std::string& r, P p, int32_t i, TRenInfo&) { Counter(r, p, i, TCounter::DecNr); }, true,
                false, {"start", "step"});
    RegisterTag("inc alpha", [](std::string& r, P p, int32_t i, TRenInfo&) { Counter(r, p, i, TCounter::IncAlpha); },
                true, false, {"start", "step"});
    RegisterTag("inc hex", [](std::string& r, P p, int32_t i, TRenInfo&) { Counter(r, p, i, TCounter::IncHex); }, true,
                false, {"start", "step"});
    RegisterTag("inc roman", [](std::string& r, P p, int32_t i, TRenInfo&) { Counter(r, p, i, TCounter::IncRoman); },
                true, false, {"start", "step"});
    RegisterTag(
        "switch",
        [](std::string& r, P p, int32_t i, TRenInfo&) {
            // Without parameters there is nothing to choose from, and the modulo below would
            // divide by zero.
            if (p.empty()) {
                r.clear();
                return;
            }
            const int32_t pos = CounterPosition(i, true);
            const int64_t k = static_cast<int64_t>(p.size());
            // Cycles through the parameters: with three of them, position 4 gives 4 % 3 = 1, the
            // second. The remainder takes the sign of pos in C++, hence the correction for
            // negative positions.
            int64_t sel = pos % k;
            if (sel < 0) sel += k;
            r = p[static_cast<size_t>(sel)];
        },
        false, false, {"a", "b", "c", "d", "e", "f", "g"}, 32767);
    RegisterTag("file content", [this](std::string& r, P p, int32_t, TRenInfo& it) { TagFileContent(r, p, it); }, true,
                false, {"pos", "count", "filename"}, 3);
    RegisterTag("file line", [this](std::string& r, P p, int32_t, TRenInfo& it) { TagFileLine(r, p, it); }, true, false,
                {"line"});
    RegisterTag(
        "rand",
        [](std::string& r, P p, int32_t, TRenInfo&) {
            TRunContext& ctx = RunContext();
            const int64_t mn = p.size() > 0 ? StrToInt(p[0]) : 0;
            const int64_t mx = p.size() > 1 ? StrToInt(p[1]) : 2147483647;
            const int64_t lo = mn < mx ? mn : mx, hi = mn < mx ? mx : mn;
            int64_t v = lo;
            // The draw covers lo to hi - 1. When the bounds differ, hi itself can only come from
            // the search for an unused value below.
            if (hi > lo) v = std::uniform_int_distribution<int64_t>(lo, hi - 1)(ctx.Random());
            // Steps upward from a used value and wraps to mn after mx: with 1 to 3 and 1 and 2
            // used, a drawn 1 moves on to 3. The number of tries is bounded, so the loop ends even
            // when the range is used up, and a value then repeats.
            for (int32_t tries = 0; ctx.RandomUsed(v) && tries < ctx.UsedRandomCount(); ++tries) {
                ++v;
                if (v > mx) v = mn;
            }
            ctx.AddUsedRandom(v);
            // Padded to the digits of mx whatever the zero padding setting: with a maximum of 100,
            // 7 becomes 007.
            r = IntMinDigits(v, DigitCount(mx));
        },
        false, false, {"min", "max"});
    RegisterTag(
        "rand str",
        [](std::string& r, P p, int32_t, TRenInfo&) {
            int32_t len = p.empty() ? 8 : StrToInt(p[0]);
            // A negative length falls back to the default of 8, while 0 gives an empty text.
            if (len < 0) len = 8;
            // Both ends are included. The distribution works on int because the standard does not
            // allow char as its type; each draw is cast back.
            std::uniform_int_distribution<int> letter('a', 'y');
            r.clear();
            for (int32_t k = 0; k < len; ++k) r += static_cast<char>(letter(RunContext().Random()));
        },
        true, false, {"length"});
    RegisterTag(
        "inc nrdir",
        [](std::string& r, P p, int32_t, TRenInfo& it) {
            const std::string startText = p.empty() ? std::string("1") : p[0];
            const int32_t start = StrToInt(startText);
            const int32_t step = p.size() > 1 ? StrToInt(p[1]) : 1;
            int32_t v = 0;
            // The number comes from the run context by folder and not from the item's index. A
            // skipped unchecked item shows 0 without asking for a number.
            if (it.Checked || !SkipUnchecked()) v = RunContext().NextFolderCounter(FolderKey(it), start, step);
            int width = 0;
            if (ZeroPadding()) {
                // The expected last value uses the count of the item's own kind in its folder: 12
                // files with start 1 and step 1 end at 12, so the first is 01.
                const int64_t m = it.isFile ? it.FilesInDir : it.DirsInDir;
                const int32_t last = Wrap32(static_cast<int64_t>(start) + static_cast<int64_t>(step) * (m - 1));
                width = static_cast<int>(Utf8Length(startText));
                if (DigitCount(last) > width) width = DigitCount(last);
            }
            r = IntMinDigits(v, width);
        },
        true, false, {"start", "step"});
    // The substring tags cut from the new name as it stands when the tag runs, without its
    // extension; the word tags below use the item's Name instead.
    auto newBase = [](const TRenInfo& it) {
        const size_t dot = ExtensionDot(it.NewName);
        return dot == std::string::npos ? it.NewName : it.NewName.substr(0, dot);
    };
    RegisterTag(
        "substr",
        [newBase](std::string& r, P p, int32_t, TRenInfo& it) {
            // A null pointer marks a missing third parameter, which keeps it distinct from one
            // given as empty text.
            r = CutSubstr(newBase(it), Param(p, 0), Param(p, 1), p.size() > 2 ? &p[2] : nullptr);
        },
        false, false, {"pos", "count", "start"}, 3);
    RegisterTag(
        "rsubstr",
        [newBase](std::string& r, P p, int32_t, TRenInfo& it) {
            r = CutRsubstr(newBase(it), Param(p, 0), Param(p, 1), p.size() > 2 ? &p[2] : nullptr);
        },
        false, false, {"pos", "count", "start"}, 3);
    RegisterTag("word", [](std::string& r, P p, int32_t, TRenInfo& it) { r = CutWords(it.Name, p, false); }, false,
                false, {"index", "count", "wordseparator"});
    RegisterTag("rword", [](std::string& r, P p, int32_t, TRenInfo& it) { r = CutWords(it.Name, p, true); }, false,
                false, {"index", "count", "wordseparator"});
    RegisterTag(
        "subfolder",
        [](std::string& r, P p, int32_t, TRenInfo& it) {
            const std::vector<std::string>& subs = it.SubFolders();
            int64_t idx = 1;
            if (!p.empty()) {
                // Digits are a one-based index; other text picks the first subfolder containing
                // it, ignoring case. A folder named "2024" therefore cannot be found by typing
                // 2024, which is taken as index 2024.
                if (IsAllDigits(p[0])) {
                    idx = StrToIntDef(p[0], 1);
                } else {
                    idx = 0;
                    const std::string needle = Utf8LowerCase(p[0]);
                    for (size_t k = 0; k < subs.size(); ++k)
                        if (Utf8LowerCase(subs[k]).find(needle) != std::string::npos) {
                            idx = static_cast<int64_t>(k) + 1;
                            break;
                        }
                }
            }
            // Index 0, left by a search without a match, and indexes past the end both give an
            // empty text.
            r = idx < 1 || idx > static_cast<int64_t>(subs.size()) ? std::string() : subs[static_cast<size_t>(idx - 1)];
        },
        false, false, {"index"});
}

}  // namespace morv

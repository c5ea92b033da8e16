/*
 * Condenses one batch run into a list of name=value pairs (counts, bit masks, settings and a
 * session id) and posts it from a background task. BuildRecord walks the runner's items and
 * methods and folds what it finds into masks through the flag and tag helpers. StartThread then
 * hands the finished text to the task, so the task does not read the runner. The one piece of
 * state shared between threads is a failure mark: once set, it stops later sends for the rest of
 * the process.
 */
#include "UsageStatistics.h"

#include <atomic>
#include <unordered_map>

#include "BackgroundTasks.h"
#include "Guid.h"
#include "BatchList.h"
#include "BatchMethod.h"
#include "BatchRunner.h"
#include "JsonUtil.h"
#include "NameCollisionRule.h"
#include "RenInfo.h"
#include "StuffBatchMode.h"
#include "Utf8.h"
#include "exiftoolmeta.h"
#include "uConfig.h"
#include "uPreparedTags.h"
#include "uVersion.h"

namespace morv {

namespace {

// Tag names as the tag language records them; the position plus one is the tag's number.
constexpr const char* kTagTable[] = {
    "inc nr", "inc nrdir", "inc alpha", "name", "ext", "foldername", "num files", "num dirs", "num items",
    "word", "rword", "mediatype", "album", "artist", "genre", "title", "audio year", "track", "trackcount",
    "disc", "disccount", "img year", "img month", "img day", "img hour", "img min", "img sec", "img subsec",
    "img dateoriginal", "img datecreate", "img timeoriginal", "img timecreate", "img dpi", "width", "height",
    "author", "copyright", "subject", "date", "time", "year", "month", "day", "hour", "min", "sec",
    "unixtimestamp", "date created", "time created", "year created", "month created", "day created",
    "hour created", "min created", "sec created", "unixtimestamp created", "date modified", "time modified",
    "year modified", "month modified", "day modified", "hour modified", "min modified", "sec modified",
    "unixtimestamp modified", "exiftool", "substr", "rsubstr", "switch", "-", "csv", "rand", "rand str",
    "inc hex", "inc roman", "dec nr", "subfolder", "filesize text", "filesize b", "filesize kb",
    "filesize mb", "filesize gb", "filesize tb", "framerate", "video date", "video time", "video date year",
    "video date month", "video date day", "video date hour", "video date min", "video date sec", "duration",
    "duration hour", "duration min", "duration sec", "gps country", "gps country short", "gps city",
    "gps state", "gps state short", "gps lat", "gps lat deg", "gps lat min", "gps lat sec", "gps lat dir",
    "gps lng", "gps lng deg", "gps lng min", "gps lng sec", "gps lng dir", "gps alt", "md5", "sha1", "pages",
    "creator", "fromemail", "fromname", "toemail", "toname", "ccemail", "ccname", "exe product",
    "exe version", "exe versionmajor", "exe versionminor", "exe fileversion", "exe company",
    "exe description",
};
// A tag's number follows from its place in the table, so inserting or reordering entries shifts
// the numbers behind them and changes what the sent masks mean. The count check notices an added
// or removed entry, but not two that were swapped.
static_assert(std::size(kTagTable) == 129);

// The map is built on the first call and only read afterwards. The initialisation of a local
// static is thread-safe, so callers need no lock.
const std::unordered_map<std::string, int>& TagNumbers() {
    static const std::unordered_map<std::string, int> numbers = [] {
        std::unordered_map<std::string, int> m(130);
        for (size_t i = 0; i < std::size(kTagTable); ++i) m.emplace(kTagTable[i], static_cast<int>(i) + 1);
        return m;
    }();
    return numbers;
}

// Atomic because the background task sets it while other threads may be starting a send. Nothing
// sets it back to false.
std::atomic<bool> sendFailed{false};

std::string Pair(const char* name, const std::string& value) {
    std::string pair(name);
    pair += '=';
    pair += value;
    return pair;
}

}  // namespace

// The id is made on the first call and stays the same until the process ends, so all batches of
// one run of the program carry the same session_id.
const std::string& TUsageStatistics::GetSessionId() {
    static const std::string id = NewGuidText();
    return id;
}

// Returns 0 for a name that is not in the table; real tags start at 1. The match is exact,
// including case and blanks.
int TUsageStatistics::TagNumber(const std::string& name) {
    const auto& numbers = TagNumbers();
    const auto it = numbers.find(name);
    return it == numbers.end() ? 0 : it->second;
}

// Each mask word takes 63 tag numbers, so three words cover 0 to 188. For example "min modified"
// is number 63 and sets bit 0 of word 1, and "exe description", number 129, sets bit 3 of word 2.
// Unknown names have number 0 and so share bit 0 of word 0.
void TUsageStatistics::SetTagBit(const std::string& name, TTagUsageMask& mask) {
    const int n = TagNumber(name);
    if (n >= 189) return;
    mask[static_cast<size_t>(n / 63)] |= uint64_t{1} << (n % 63);
}

// These bits must stay apart from those of ItemFlags, because BuildRecord merges both into one
// number. A batch on files with "normal" sizing gives 2 + 8 = 10, and one checked image among its
// items raises that to 266.
uint32_t TUsageStatistics::FeatureFlags(const TBatchRunner& runner, bool anyCondition) {
    TConfig& cfg = Config();
    uint32_t flags = 0;
    if (runner.ItemsAreFiles) flags |= 2;
    if (cfg.RenamePairRename) flags |= 4;
    // Exactly one of the bits 8, 16 and 32 is set: any text other than the two compared here, in
    // whatever case, counts as 16.
    const std::string sizing = AsciiLowerCase(cfg.MainMenuSizing);
    if (sizing == "normal")
        flags |= 8;
    else if (sizing == "supercompact")
        flags |= 32;
    else
        flags |= 16;
    if (anyCondition) flags |= 64;
    if (cfg.IsPortable()) flags |= 128;
    if (cfg.MainHelpGettingStarted) flags |= 32768;
    if (cfg.DarkModeActive) flags |= 65536;
    return flags;
}

// BuildRecord ORs the result over the items, so a set bit tells that at least one checked item had
// the property, not how many did.
uint32_t TUsageStatistics::ItemFlags(const TRenInfo& item) {
    uint32_t flags = 0;
    if (item.IsImage) flags |= 256;
    if (item.IsVideo) flags |= 512;
    if (item.IsDocument) flags |= 1024;
    if (item.ExifToolLoaded) flags |= 2048;
    // The cast gives null both for an item without a reader and for a reader of another type, so
    // neither sets the bit.
    if (dynamic_cast<const TExifToolMeta*>(item.MetaReader.get())) flags |= 4096;
    if (item.IsPairFollower) flags |= 8192;
    if (item.NameClash) flags |= 16384;
    if (item.AddOptionFlag) flags |= 131072;
    return flags;
}

// Runs on the caller's thread and reads the runner directly, so the runner must not change during
// the call. The strings returned own their text and stay valid after the runner is gone.
std::vector<std::string> TUsageStatistics::BuildRecord(const TBatchRunner& runner) {
    uint32_t itemFlags = 0;
    uint64_t errorCodes = 0;
    int32_t itemCount = 0;
    if (runner.Items) {
        for (int32_t i = 0; i < runner.Items->Count(); ++i) {
            const TRenInfo* item = (*runner.Items)[i];
            // Unchecked items count neither in itemcount nor in the flags and error codes.
            if (!item || !item->Checked) continue;
            ++itemCount;
            itemFlags |= ItemFlags(*item);
            const int code = item->ErrorCode;
            // Codes 100 to 163 map to bits 0 to 63, so code 103 adds 8. The range check keeps the
            // shift within 64 bits; codes outside it leave no bit here. Several items with the
            // same code set one bit, while errorcount comes separately from the runner.
            if (!IsStatusOk(code) && code >= 100 && code < 164) errorCodes |= uint64_t{1} << (code - 100);
        }
    }
    int32_t methodCount = 0;
    uint32_t methodBits = 0;
    bool anyCondition = false;
    for (const TBatchMethod* method : runner.Methods) {
        // Only active methods are counted. Two that return the same type bit add 2 to methodcount
        // but leave a single bit in methodBits.
        if (!method || !method->Active) continue;
        ++methodCount;
        methodBits |= method->GetTypeBit();
        if (method->Condition.GetActive()) anyCondition = true;
    }
    std::vector<std::string> tags;
    GetUsedTags(tags);
    TTagUsageMask mask{};
    // A tag listed twice sets the same bit again, so the masks show which tags were used, not how
    // often.
    for (const std::string& tag : tags) SetTagBit(tag, mask);

    const std::string& language = Config().Language;
    // The tag words go out as three separate decimal numbers, tags_0 to tags_2, and need the
    // division by 63 from SetTagBit to be read back.
    return {
        Pair("stattype", "batch"),
        Pair("ver", std::to_string(kProgramVersion)),
        Pair("lang", language.empty() ? "en" : language),
        Pair("os", std::to_string(kOsFamily)),
        Pair("session_id", GetSessionId()),
        Pair("batchmode", std::to_string(static_cast<int>(runner.BatchMode))),
        Pair("featureflags", std::to_string(FeatureFlags(runner, anyCondition) | itemFlags)),
        Pair("namecollisionrule", std::to_string(runner.CollisionRule ? runner.CollisionRule->GetRuleNumber() : 0)),
        Pair("errorcount", std::to_string(runner.ErrorCount)),
        Pair("errorcodes", std::to_string(errorCodes)),
        Pair("itemcount", std::to_string(itemCount)),
        Pair("runtime", std::to_string(static_cast<uint32_t>(runner.ElapsedMs))),
        Pair("methodcount", std::to_string(methodCount)),
        Pair("methods", std::to_string(methodBits)),
        Pair("tags_0", std::to_string(mask[0])),
        Pair("tags_1", std::to_string(mask[1])),
        Pair("tags_2", std::to_string(mask[2])),
    };
}

// An empty host gives an empty address, which StartThread takes as the sign to send nothing.
std::string TUsageStatistics::EndpointUrl() {
    const std::string& host = Config().UsageStatisticsHost;
    return host.empty() ? std::string() : "https://" + host + kPath;
}

// The record is complete before StartThread is entered, and it is built even when StartThread then
// decides not to send.
void TUsageStatistics::SendBatchStatistics(const TBatchRunner& runner) { StartThread(BuildRecord(runner)); }

void TUsageStatistics::StartThread(std::vector<std::string> pairs) {
    if (SendFailed()) return;
    const std::string url = EndpointUrl();
    if (url.empty()) return;
    // The address and the pairs are captured by value, as the task can outlive this call.
    StartBackgroundTask([url, pairs = std::move(pairs)] {
        try {
            PostForm(url, pairs);
        } catch (const std::exception&) {
            // The exception ends here instead of leaving the task; the batch that was reported is
            // not affected. Tasks already started still run, since the mark is tested only before
            // a start.
            MarkSendFailed();
        }
    });
}

void TUsageStatistics::MarkSendFailed() { sendFailed = true; }

bool TUsageStatistics::SendFailed() { return sendFailed.load(); }

}  // namespace morv

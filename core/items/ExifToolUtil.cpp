/*
 * Reads and writes file metadata by running the ExifTool program and turning its text output into
 * values on the items. A read goes through PrepareRead, which sorts out the items to ask about,
 * RunRead, which launches the tool, and FinishRead, which parses the output and marks the items
 * that got no answer. Which extensions and tags the tool supports is kept in one process-wide
 * record, filled from a JSON cache file or from the tool's own listings. That record has to be
 * loaded before items are prepared, because an extension missing from it counts as unreadable.
 */
#include "ExifToolUtil.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <unordered_map>

#include "FileLauncher.h"
#include "ItemStatus.h"
#include "JsonUtil.h"
#include "PlatformUtils.h"
#include "PrivateTempFolder.h"
#include "StuffPaths.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "exiftoolmeta.h"
#include "metadata.h"
#include "uVersion.h"

namespace morv {

namespace {

// Ties the cached capability lists to the program version: after a program update the stored
// version no longer matches and LoadCapabilities asks the tool for its lists again.
constexpr int32_t kCapabilityVersion = kProgramVersion;
// Command length above which RunRead passes the paths in an argument file instead of on the
// command line.
constexpr size_t kArgumentFileThreshold = 32000;
constexpr int32_t kCapabilityTimeoutMs = 15000;
constexpr int32_t kWriteTimeoutMs = 5000;

// The sets answer lookups, while the public getters hand out references to the two lists. Any
// change to Readable or Writable therefore needs a Refresh afterwards, or the getters keep showing
// the old content.
struct TCapabilities {
    std::set<std::string> Readable, Writable, Fields;
    std::vector<std::string> ReadableList, WritableList;  // sorted copies for the getters
    int32_t Version = 0;
    // True when the lists come from the program folder's cache, or from a cache that carries a
    // "global" flag. Such lists are taken as they are: no listing is requested and nothing is
    // written back.
    bool Global = false;
    bool Loaded = false;
    std::string ToolOverride;

    void Refresh() {
        ReadableList.assign(Readable.begin(), Readable.end());
        WritableList.assign(Writable.begin(), Writable.end());
    }
};

TCapabilities& Caps() {
    static TCapabilities caps;
    return caps;
}

// Counted from any thread that runs the tool.
std::atomic<int32_t>& Runs() {
    static std::atomic<int32_t> runs{0};
    return runs;
}

// Inverse of SplitInto: a set of ".jpg" and ".cr2" becomes ".cr2;.jpg", in set order. A value
// holding a ';' would come back as two.
std::string JoinSet(const std::set<std::string>& s) {
    std::string out;
    for (const auto& v : s) {
        if (!out.empty()) out += ';';
        out += v;
    }
    return out;
}

// Adds to the set without clearing it and skips empty pieces, so ".jpg;;.png" adds two entries. At
// the last piece end equals the text size, which puts start one past it and ends the loop.
void SplitInto(const std::string& text, std::set<std::string>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.insert(text.substr(start, end - start));
        start = end + 1;
    }
}

// The tool's output ends its lines with LF, or CR LF.
std::vector<std::string> SplitLines(const std::string& text) { return SplitTextLines(text, TLineBreaks::lbLfDropCr); }

// The words of the section under a header: from the line after it (the first line when
// it is missing) as long as lines start with two blanks.
void ReadSection(const std::vector<std::string>& lines, const std::string& header, bool extensions,
                 std::set<std::string>& out) {
    size_t i = 0;
    auto it = std::find(lines.begin(), lines.end(), header);
    if (it != lines.end()) i = static_cast<size_t>(it - lines.begin()) + 1;
    for (; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i) {
        const std::string& line = lines[i];
        size_t p = 0;
        while (p < line.size()) {
            while (p < line.size() && static_cast<unsigned char>(line[p]) <= ' ') ++p;
            size_t q = p;
            while (q < line.size() && static_cast<unsigned char>(line[q]) > ' ') ++q;
            // Extensions are stored as they are looked up later, with a dot and in lower case:
            // "JPG" becomes ".jpg". Tag names keep their case, and those beginning with "File" or
            // "Directory" are left out.
            if (q > p) {
                std::string word = line.substr(p, q - p);
                if (extensions) {
                    std::string ext(1, '.');
                    ext += AsciiLowerCase(word);
                    out.insert(std::move(ext));
                }
                else if (word.rfind("File", 0) != 0 && word.rfind("Directory", 0) != 0)
                    out.insert(word);
            }
            p = q;
        }
    }
}

// The cache object: the program folder's (global) when it parses, else the data folder's.
TJSON LoadCache(bool& global) {
    global = false;
    const std::string shipped = GetAppFilePath(TAppFileKind::afkProgramToolCache);
    if (TPlatformUtils::FileExists(shipped)) {
        try {
            TJSON obj = LoadJSONFile(shipped);
            global = true;
            return obj;
        } catch (const std::exception&) {
        }
    }
    const std::string own = GetAppFilePath(TAppFileKind::afkToolCache);
    if (TPlatformUtils::FileExists(own)) {
        try {
            return LoadJSONFile(own);
        } catch (const std::exception&) {
        }
    }
    // With no usable cache an empty object is returned, so the version reads as 0 and
    // LoadCapabilities requests the full listing.
    return TJSON::object();
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The path an item is passed under. Item paths are absolute; one that is not and starts
// with '-' would be read as an option.
std::string PassedPath(const TRenInfo& item) {
    const std::string& path = item.ShortFilename();
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// The override wins, then an executable in the program folder, then one on the search path. When
// none is found the program folder's path is still returned, so that the error from CheckTool
// names the place where the tool was expected.
std::string FindTool() {
    TCapabilities& c = Caps();
    if (!c.ToolOverride.empty()) return c.ToolOverride;
    const std::string own = GetProgramFolder() + "ExifTool/exiftool";
    if (TFileLauncher::IsExecutable(own)) return own;
    const std::string onPath = TFileLauncher::FindOnPath("exiftool");
    return onPath.empty() ? own : onPath;
}

void CheckTool(const std::string& path) {
    if (!TPlatformUtils::FileExists(path)) throw EExifToolError("ExifTool not found (" + path + ")");
}

}  // namespace

TExifToolRunHandler& ExifToolRunHandler() {
    static TExifToolRunHandler handler;
    return handler;
}

TExifToolUtil::TExifToolUtil() : ToolPath(FindTool()), runHandler_(ExifToolRunHandler()) {}

// The reference points into the shared record, and its content is replaced whenever the
// capabilities are loaded or reset. It is empty before the first load.
const std::vector<std::string>& TExifToolUtil::ReadableExtensions() { return Caps().ReadableList; }
const std::vector<std::string>& TExifToolUtil::WritableExtensions() { return Caps().WritableList; }
bool TExifToolUtil::CapabilitiesLoaded() { return Caps().Loaded; }
int32_t TExifToolUtil::RunCount() { return Runs().load(); }

// Makes the next EnsureCapabilities load everything anew. The sets must be emptied here because
// LoadCapabilities only adds to them. The tool path override is kept.
void TExifToolUtil::ResetCapabilities() {
    TCapabilities& c = Caps();
    c.Readable.clear();
    c.Writable.clear();
    c.Fields.clear();
    c.Refresh();
    c.Version = 0;
    c.Global = false;
    c.Loaded = false;
}

// Takes effect for objects constructed afterwards, since the constructor is where FindTool is
// consulted.
void TExifToolUtil::SetToolPathOverride(const std::string& path) { Caps().ToolOverride = path; }

// Uses the Timeout member, so callers set it first. A launcher exception becomes failed = true
// with empty text; other exceptions pass through.
std::string TExifToolUtil::Run(const std::vector<std::string>& arguments, bool suppressErrors, bool& failed) {
    failed = false;
    ++Runs();
    try {
        return TFileLauncher::RunProgramWithTimeout(ToolPath, arguments, Timeout, suppressErrors);
    } catch (const EFileLauncherException&) {
        failed = true;
        return {};
    }
}

bool TExifToolUtil::CanRead(const TRenInfo& item) {
    if (!item.isFile) return false;
    // A size of -1 is let through, while 0 and anything below -1 are refused.
    if (item.Size == 0 || item.Size < -1) return false;
    if (item.LowerCaseExt().empty()) return false;
    const TCapabilities& c = Caps();
    return c.Readable.count(item.LowerCaseExt()) != 0;
}

void TExifToolUtil::EnsureCapabilities() {
    if (!Caps().Loaded) LoadCapabilities();
}

// Expects "-Tag=Value" lines in which each file's block opens with its ExifToolVersion line.
// Blocks are matched to items by path and not by position, so a file the tool skipped cannot shift
// values onto the wrong item.
void TExifToolUtil::ParseOutput(const std::string& text, const TRenInfoList& readList) {
    // Items by the path they were passed under.
    std::unordered_map<std::string, std::vector<TRenInfo*>> byPath;
    for (TRenInfo* item : readList) byPath[PassedPath(*item)].push_back(item);

    std::vector<std::pair<std::string, std::string>> block;
    bool inBlock = false;
    auto finish = [&] {
        if (!inBlock) return;
        inBlock = false;
        std::string dir, name;
        bool haveDir = false, haveName = false;
        // The first Directory and the first FileName of a block count; later tags of the same name
        // do not alter the path.
        for (const auto& [k, v] : block) {
            if (!haveDir && k == "Directory") dir = v, haveDir = true;
            if (!haveName && k == "FileName") name = v, haveName = true;
        }
        if (!haveDir || !haveName) return;
        // Directory "/p" and name "a.jpg" give "/p/a.jpg", and "/" gives "/a.jpg" without a
        // doubled separator. For a path passed as "./-x.jpg", "." and "-x.jpg" rebuild exactly
        // that key.
        const std::string path = (dir.empty() || dir.back() == '/') ? dir + name : dir + "/" + name;
        auto it = byPath.find(path);
        if (it == byPath.end()) return;
        // The same path may have been listed for several items, and each of them receives the
        // values.
        for (TRenInfo* item : it->second) {
            item->ExifToolLoaded = true;
            item->ExifToolFailed = false;
            TMetaDataDictionary& data = item->ExifToolData();
            data.Clear();
            TMetaData* reader = item->MetaReader.get();
            // An item whose own reader is the ExifTool one gets the values there as well; other
            // readers keep only what they read themselves.
            const bool toolReader = reader && dynamic_cast<TExifToolMeta*>(reader) != nullptr;
            for (const auto& [k, v] : block) {
                data.AddValue(k, v);
                if (toolReader) reader->Values.AddValue(k, v);
            }
        }
        block.clear();
    };

    for (const std::string& line : SplitLines(text)) {
        if (line.rfind("-ExifToolVersion=", 0) == 0) {
            finish();
            // Needed although finish clears the block too: finish returns early when the path is
            // incomplete or unknown, and those tags would otherwise leak into the next file.
            block.clear();
            inBlock = true;
            continue;
        }
        if (!inBlock || line.empty() || line[0] != '-') continue;
        const size_t eq = line.find('=', 1);
        // The first '=' separates name and value, so "-FileName=a=b.jpg" yields "FileName" and
        // "a=b.jpg". An '=' directly after the dash means an empty name, and the line is skipped.
        if (eq == std::string::npos || eq == 1) continue;
        if (line.find("use -b option to extract") != std::string::npos) continue;
        block.emplace_back(line.substr(1, eq - 1), line.substr(eq + 1));
    }
    finish();
}

void TExifToolUtil::CheckToolPath() const { CheckTool(ToolPath); }

void TExifToolUtil::ReadMetaData(const TRenInfoList& items) {
    CheckToolPath();
    // Must precede PrepareRead: with no extensions loaded, CanRead refuses every item and
    // PrepareRead would mark them all as loaded without reading them.
    EnsureCapabilities();
    TRenInfoList readList;
    const std::vector<std::string> files = PrepareRead(items, readList);
    FinishRead(RunRead(files), readList);
}

// Returns the paths to pass and fills readList with their items in step. Null items and items
// already loaded are skipped.
std::vector<std::string> TExifToolUtil::PrepareRead(const TRenInfoList& items, TRenInfoList& readList) const {
    std::vector<std::string> files;
    for (TRenInfo* item : items) {
        if (!item || item->ExifToolLoaded) continue;
        if (!CanRead(*item)) {
            // Marked as loaded without a failure, so an unsupported file is not tried again and
            // shows no error.
            item->ExifToolLoaded = true;
            continue;
        }
        std::string path = PassedPath(*item);
        if (HasLineBreak(path)) {
            // A line break would split the argument file and the tool's output lines.
            item->ExifToolLoaded = true;
            item->ExifToolFailed = true;
            if (item->ErrorCode == stOk) {
                item->SetErrorCode(stExifToolError);
                item->SetErrorMessage("The path holds a line break");
            }
            continue;
        }
        files.push_back(std::move(path));
        readList.push_back(item);
    }
    return files;
}

std::string TExifToolUtil::RunRead(const std::vector<std::string>& files) {
    // The time limit grows with the batch: 10 files get 7000 + 7500 = 14500 ms.
    Timeout = 7000 + 750 * static_cast<int32_t>(files.size());
    if (files.empty()) return {};
    // An installed handler replaces the launch entirely, so RunCount does not rise here.
    if (runHandler_) return runHandler_(files);

    std::vector<std::string> args = {"-args", "-fast", "--UserComment", "-api", "LargeFileSupport"};
    // Each argument counts its bytes plus 2. The fixed options come to 53, so with paths of 100
    // bytes 313 files (31979) still go on the command line and 314 (32081) go through the argument
    // file.
    size_t length = 0;
    for (const auto& a : args) length += a.size() + 2;
    for (const auto& f : files) length += f.size() + 2;

    std::string text;
    bool failed = false;
    if (length > kArgumentFileThreshold) {
        // Not under a temporary folder whose path holds a line break (the argument file
        // is line-based) or a '%' (a format code of the tool's output pattern, which has
        // no escape for it).
        TPrivateTempFolder folder("morvexiftool.", "\r\n%");
        const std::string outName = "morvexiftoolout.tmp";
        // "%0f" takes zero characters of each file's name, so the output of all files goes to one
        // file, and the "+" makes the tool append there. One option or path stands on each line.
        std::string argText = "-args\n-fast\n-w+!\n" + folder.Path() + "%0f" + outName +
                              "\n--UserComment\n-api\nLargeFileSupport\n";
        for (const auto& f : files) argText += f + "\n";
        if (folder.Ok() && folder.CreateFile("morvexiftool.tmp", argText) && folder.CreateFile(outName, std::string())) {
            Run({"-@", folder.Path() + "morvexiftool.tmp"}, true, failed);
            try {
                text = LoadTextFile(folder.Path() + outName, 0);  // as long as the batch needs
            } catch (const std::exception&) {
                // Unreadable output is treated as no output, which leads FinishRead to mark the
                // whole batch as failed.
                text.clear();
            }
        }
    } else {
        args.insert(args.end(), files.begin(), files.end());
        text = Run(args, true, failed);
    }
    return text;
}

// Takes the readList that PrepareRead filled. Conversion to UTF-8 comes before parsing because the
// paths in the output are compared with the items' paths.
void TExifToolUtil::FinishRead(std::string text, const TRenInfoList& readList) {
    if (!IsValidUtf8(text)) text = SystemAnsiToUtf8(text);
    if (!text.empty()) ParseOutput(text, readList);

    // ParseOutput set ExifToolLoaded on every item it found, so the ones still unset got no
    // answer. They are marked loaded as well, which keeps later reads from retrying them.
    for (TRenInfo* item : readList) {
        if (item->ExifToolLoaded) continue;
        item->ExifToolLoaded = true;
        item->ExifToolFailed = true;
        item->SetErrorCode(stExifToolError);
    }
}

void TExifToolUtil::ReadItemMetaData(TRenInfo& item) { ReadMetaData(TRenInfoList{&item}); }

// Raises when the tool is missing; returns false without running it when the tag name is refused.
bool TExifToolUtil::WriteTag(const std::string& fileName, const std::string& tagName, const std::string& value) {
    CheckTool(ToolPath);
    Timeout = kWriteTimeoutMs;
    // Tag names are words with group prefixes ("XMP-dc:Title") and a '#' for raw values;
    // anything else could turn the assignment into another option of the tool.
    if (tagName.empty() || tagName[0] == '-' ||
        tagName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_:-#") !=
            std::string::npos)
        return false;
    // A file name starting with '-' would be read as an option.
    const std::string file = (!fileName.empty() && fileName[0] == '-') ? "./" + fileName : fileName;
    bool failed = false;
    // "-overwrite_original" keeps the tool from leaving a backup copy beside the file. Name and
    // value form a single argument, so a value starting with '-' is not taken for an option.
    Run({"-overwrite_original", "-" + tagName + "=" + value, file}, false, failed);
    return !failed;
}

void TExifToolUtil::LoadCapabilities() {
    TCapabilities& c = Caps();
    bool global = false;
    const TJSON cache = LoadCache(global);
    c.Version = JSONGetInt(cache, "version", 0);
    SplitInto(JSONGetStr(cache, "readable.extensions"), c.Readable);
    SplitInto(JSONGetStr(cache, "writable.extensions"), c.Writable);
    SplitInto(JSONGetStr(cache, "writable.fields"), c.Fields);
    c.Global = global || JSONGetBool(cache, "global", false);

    std::vector<std::string> args = {"-ver"};
    // The listing is requested when the cache is from another program version or lacks any of the
    // three sets. Otherwise only the version is asked for.
    if (!c.Global && (c.Version != kCapabilityVersion || c.Readable.empty() || c.Writable.empty() || c.Fields.empty()))
        args = {"-ver", "-listf", "-listwf", "-listw"};
    Timeout = kCapabilityTimeoutMs;
    bool failed = false;
    const std::vector<std::string> lines = SplitLines(Run(args, true, failed));
    // A plain "-ver" prints a single line, so more than two lines means the listings arrived. If
    // they did not, the cached version stays as it was, and a mismatch makes the next load ask
    // again.
    if (lines.size() > 2) {
        c.Version = kCapabilityVersion;
        ReadSection(lines, "Supported file extensions:", true, c.Readable);
        ReadSection(lines, "Writable file extensions:", true, c.Writable);
        ReadSection(lines, "Writable tags:", false, c.Fields);
    }
    c.Refresh();
    // Set even when the run failed, so EnsureCapabilities does not launch the tool again until
    // ResetCapabilities is called.
    c.Loaded = true;

    if (c.Global) return;
    const std::string own = GetAppFilePath(TAppFileKind::afkToolCache);
    // Starts from the existing file so that keys other than the four written below survive.
    TJSON obj = TJSON::object();
    if (TPlatformUtils::FileExists(own)) {
        try {
            obj = LoadJSONFile(own);
        } catch (const std::exception&) {
            obj = TJSON::object();
        }
    }
    obj["version"] = c.Version;
    obj["readable.extensions"] = JoinSet(c.Readable);
    obj["writable.extensions"] = JoinSet(c.Writable);
    obj["writable.fields"] = JoinSet(c.Fields);
    try {
        SaveJSONFile(own, obj);
    } catch (const std::exception&) {
        // A cache that cannot be written is asked for again next time.
    }
}

std::vector<std::string> TExifToolUtil::GetWritableFields() const {
    const TCapabilities& c = Caps();
    return {c.Fields.begin(), c.Fields.end()};
}

// Case is ignored, but the leading dot is required: ".JPG" matches ".jpg", "jpg" does not. False
// for everything until the capabilities are loaded.
bool TExifToolUtil::IsWritableExtension(const std::string& extension) {
    return Caps().Writable.count(AsciiLowerCase(extension)) > 0;
}

void ReadExifToolValues(const TRenInfoList& items) {
    // An installed handler takes over the whole read, including any marking of the items; the tool
    // is not even looked up then.
    if (const TExifToolReadHandler& handler = ExifToolReadHandler()) {
        handler(items);
        return;
    }
    TExifToolUtil tool;
    tool.ReadMetaData(items);
}

}  // namespace morv

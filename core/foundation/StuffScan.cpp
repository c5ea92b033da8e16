#include "StuffScan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "Exception.h"
#include "FolderReader.h"
#include "NameHashSet.h"
#include "PlatformUtils.h"
#include "RegexSearch.h"
#include "StuffDates.h"
#include "Utf8.h"
#include "WorkerThreads.h"

namespace morv {

namespace {

std::string SkippedNameText(const std::string& path) {
    return "Skipped a name that is not valid UTF-8: " + PathForDisplay(path);
}

}  // namespace

namespace {

enum class EntryKind { File, Folder, Skip };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number of a run of digits; false when the run is too long to hold.
bool RunValue(std::string_view run, unsigned long long& value) {
    if (run.size() > 19) return false;
    value = 0;
    for (char c : run) {
        unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (9223372036854775807ULL - digit) / 10) return false;  // above the 64-bit signed range
        value = value * 10 + digit;
    }
    return true;
}

int NaturalCompareView(std::string_view s1, std::string_view s2) {
    const size_t p1 = std::find_if(s1.begin(), s1.end(), IsDigit) - s1.begin();
    const size_t p2 = std::find_if(s2.begin(), s2.end(), IsDigit) - s2.begin();
    if (p1 == s1.size() || p2 == s2.size() || p1 != p2) return CompareTextAscii(s1, s2);
    if (s1.substr(0, p1) != s2.substr(0, p2)) return CompareTextAscii(s1, s2);
    size_t e1 = p1, e2 = p2;
    while (e1 < s1.size() && IsDigit(s1[e1])) ++e1;
    while (e2 < s2.size() && IsDigit(s2[e2])) ++e2;
    unsigned long long n1 = 0, n2 = 0;
    if (!RunValue(s1.substr(p1, e1 - p1), n1) || !RunValue(s2.substr(p2, e2 - p2), n2)) return CompareTextAscii(s1, s2);
    if (n1 == n2) return NaturalCompareView(s1.substr(e1), s2.substr(e2));
    return n1 < n2 ? -1 : 1;
}

void Report(TScanProblems* problems, const std::string& message) {
    if (problems)
        problems->push_back(message);
    else {
        // As the standard error stream of C++ would: what is on standard output goes first.
        // (No iostreams here: their set-up at start costs every run.)
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

std::string WithSeparator(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::string_view WithoutSeparatorView(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}

std::string WithoutSeparator(const std::string& folder) { return std::string(WithoutSeparatorView(folder)); }

// Kind of a listed entry; links are followed only to see that they lead to a file.
EntryKind KindOf(const TFolderReader& reader, const char* name, TFolderEntryKind listed) {
    switch (listed) {
        case TFolderEntryKind::Folder: return EntryKind::Folder;
        case TFolderEntryKind::File: return EntryKind::File;
        case TFolderEntryKind::Link:
            return reader.EntryKind(name, true) == TFolderEntryKind::File ? EntryKind::File : EntryKind::Skip;
        case TFolderEntryKind::Unknown:
            switch (reader.EntryKind(name, false)) {
                case TFolderEntryKind::Folder: return EntryKind::Folder;
                case TFolderEntryKind::File: return EntryKind::File;
                case TFolderEntryKind::Link:
                    return reader.EntryKind(name, true) == TFolderEntryKind::File ? EntryKind::File : EntryKind::Skip;
                default: return EntryKind::Skip;
            }
        default: return EntryKind::Skip;  // devices, pipes, sockets
    }
}

// Counts one visible entry as CountFolderItems does: a link to a folder counts as a
// folder, though never followed.
void CountEntry(TItemCount& count, const TFolderReader& reader, const char* name, EntryKind kind) {
    if (kind == EntryKind::Folder ||
        (kind == EntryKind::Skip && reader.EntryKind(name, true) == TFolderEntryKind::Folder))
        ++count.SubFolders;
    else
        ++count.Files;
}

// Order of folder listings: letters compared without regard to case, then bytes.
bool ListingLess(const std::string& a, const std::string& b) {
    const int order = CompareTextAscii(a, b);
    return order != 0 ? order < 0 : a < b;
}

// One listing of a folder: the visible entries with valid names, each folder once.
class FolderLister {
public:
    explicit FolderLister(TScanProblems* problems) : problems_(problems) {}

    // Calls fn(name, kind, reader) for each visible entry; false when the folder could
    // not be listed (reported unless it is simply not there).
    template <typename Fn>
    bool List(const std::string& folderWithSep, Fn&& fn) {
        return List(folderWithSep, fn, [](const TFolderReader&) {});
    }
    // The same; then done(reader) before the folder is closed.
    template <typename Fn, typename Done>
    bool List(const std::string& folderWithSep, Fn&& fn, Done&& done) {
        TFolderReader reader(folderWithSep);
        if (!reader.IsOpen()) {
            const int err = reader.OpenError();
            if (err != ENOENT && err != ENOTDIR)
                Report(problems_, "Could not read folder: " + PathForDisplay(WithoutSeparator(folderWithSep)) +
                                      " (" + std::strerror(err) + ")");
            return false;
        }
        std::uint64_t dev = 0, ino = 0;
        if (reader.Identity(dev, ino) && !seen_.insert({dev, ino}).second) {
            Report(problems_, "Skipped a folder that was already scanned: " +
                                  PathForDisplay(WithoutSeparator(folderWithSep)));
            return false;
        }
        const char* name = nullptr;
        TFolderEntryKind listed;
        while (reader.Next(name, listed)) {
            if (listing_) Record(*listing_, name);
            if (name[0] == '.') continue;  // hidden entries
            if (!PathIsValidUtf8(name)) {
                Report(problems_, SkippedNameText(folderWithSep + name));
                continue;
            }
            if (PathHasControlChar(name)) {
                Report(problems_, "Skipped a name that holds a control character: " + PathForDisplay(folderWithSep + name));
                continue;
            }
            fn(name, KindOf(reader, name, listed), reader);
        }
        done(reader);
        return true;
    }

    TScanProblems* problems() const { return problems_; }

    // Every entry of the folders listed from now on goes into listing (none: nullptr).
    void RecordInto(TFolderListing* listing) { listing_ = listing; }

private:
    static void Record(TFolderListing& listing, const char* name) {
        const std::string_view n(name);
        listing.Hashes.push_back(TNameHashSet::Hash(n));
        if (listing.Sample.empty() && HasAsciiLetter(n)) listing.Sample.assign(n);
    }

    TScanProblems* problems_;
    TFolderListing* listing_ = nullptr;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};

// Case-insensitive.
std::unique_ptr<TCompiledRegex> CompileRegex(const std::string& expr) {
    try {
        return std::make_unique<TCompiledRegex>(expr, true);
    } catch (const ERegexCompileError& e) {
        throw Exception(std::string("Invalid regular expression: ") + e.what());
    }
}

// ---- Masks ------------------------------------------------------------------------
// Masks are matched by characters (code points), without regard to case (simple Unicode
// case folding), with no escape character. Written here rather than with fnmatch: in the
// "C" locale the programs run in fnmatch sees bytes, and even in a UTF-8 locale glibc's
// fnmatch lets '?' take a single byte of a character.

// A byte that does not start a valid UTF-8 sequence stands for itself, above every code point.
constexpr char32_t kInvalidByteBase = 0x110000;

std::u32string FoldedChars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        int len = 0;
        char32_t c = Utf8Decode(text, i, len);
        if (c == 0xFFFD && len == 1)
            c = kInvalidByteBase + static_cast<unsigned char>(text[i]);
        else
            c = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

struct MaskToken {
    enum Kind { Literal, AnyChar, Star, Set } kind = Literal;
    char32_t ch = 0;                                 // Literal
    bool negated = false;                            // Set
    std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: single characters are ranges of one

    bool Matches(char32_t c) const {
        switch (kind) {
            case Literal: return c == ch;
            case AnyChar: return true;
            case Star: return false;
            case Set: {
                bool in = false;
                for (const auto& [lo, hi] : ranges)
                    if (c >= lo && c <= hi) in = true;
                return in != negated;
            }
        }
        return false;
    }
};

// '*' any run (also none), '?' one character, "[abc]" one of the set, "[a-c]" one of the
// range, "[!a-c]" one character outside; a ']' right after "[" or "[!" belongs to the set,
// and a '[' without its ']' is an ordinary character.
std::vector<MaskToken> CompileMask(std::string_view mask) {
    const std::u32string m = FoldedChars(mask);
    std::vector<MaskToken> out;
    for (size_t i = 0; i < m.size(); ++i) {
        MaskToken t;
        if (m[i] == U'*') {
            if (!out.empty() && out.back().kind == MaskToken::Star) continue;
            t.kind = MaskToken::Star;
        } else if (m[i] == U'?') {
            t.kind = MaskToken::AnyChar;
        } else if (m[i] == U'[') {
            size_t j = i + 1;
            bool negated = j < m.size() && m[j] == U'!';
            if (negated) ++j;
            const size_t first = j;
            std::vector<std::pair<char32_t, char32_t>> ranges;
            bool closed = false;
            while (j < m.size()) {
                if (m[j] == U']' && j > first) {
                    closed = true;
                    break;
                }
                char32_t lo = m[j], hi = m[j];
                if (j + 2 < m.size() && m[j + 1] == U'-' && m[j + 2] != U']') {
                    hi = m[j + 2];
                    j += 2;
                }
                ranges.emplace_back(lo, hi);
                ++j;
            }
            if (closed) {
                t.kind = MaskToken::Set;
                t.negated = negated;
                t.ranges = std::move(ranges);
                i = j;
            } else {
                t.ch = m[i];
            }
        } else {
            t.ch = m[i];
        }
        out.push_back(std::move(t));
    }
    return out;
}

// A mask compiled once for a whole scan. "*" and "*.*" (the usual ones) are answered
// without folding the name: a name tested here always holds a dot.
struct TCompiledMask {
    std::vector<MaskToken> tokens;
    enum { General, All, WithDot } shortcut = General;
};

TCompiledMask CompileMaskOnce(const std::string& mask) {
    TCompiledMask m;
    m.tokens = CompileMask(mask);
    const auto& t = m.tokens;
    if (t.size() == 1 && t[0].kind == MaskToken::Star)
        m.shortcut = TCompiledMask::All;
    else if (t.size() == 3 && t[0].kind == MaskToken::Star && t[1].kind == MaskToken::Literal && t[1].ch == U'.' &&
             t[2].kind == MaskToken::Star)
        m.shortcut = TCompiledMask::WithDot;
    return m;
}

bool MatchTokens(const std::u32string& name, const std::vector<MaskToken>& mask) {
    // Iterative match: on a mismatch, let the last '*' take one character more.
    size_t n = 0, m = 0;
    size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m].kind == MaskToken::Star) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m].Matches(name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m].kind == MaskToken::Star) ++m;
    return m == mask.size();
}

bool MatchesCompiled(const std::string& name, const TCompiledMask& mask) {
    switch (mask.shortcut) {
        case TCompiledMask::All: return true;
        case TCompiledMask::WithDot: return name.find('.') != std::string::npos;
        case TCompiledMask::General: break;
    }
    return MatchTokens(FoldedChars(name), mask.tokens);
}

std::vector<TCompiledMask> CompileMasks(const std::vector<std::string>& masks) {
    std::vector<TCompiledMask> out;
    out.reserve(masks.size());
    for (const std::string& m : masks) out.push_back(CompileMaskOnce(m));
    return out;
}

struct FileScan {
    std::vector<TCompiledMask> masks;
    TCompiledRegex* regex;
    bool invert;
    bool recurse;
    FolderLister lister;
    TGatheredFiles* gathered = nullptr;  // with file information and folder counts
};

bool AcceptFile(const FileScan& scan, const char* name) {
    std::string copy = name;
    if (copy.find('.') == std::string::npos) copy += '.';  // so "*.*" matches names without extension
    for (const auto& mask : scan.masks) {
        if (!MatchesCompiled(copy, mask)) continue;
        if (!scan.regex) return true;
        return scan.regex->Match(name) != scan.invert;
    }
    return false;
}

// The order in which a folder's files are listed: by NaturalCompare of their full paths.
// The common folder part cannot change the result unless it holds a run of digits too
// long to be a number, so the names alone are compared then.
std::vector<uint32_t> NaturalOrder(const std::vector<std::string_view>& names, const std::string& folder) {
    bool namesDecide = true;
    for (size_t i = 0; i < folder.size();) {
        if (!IsDigit(folder[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < folder.size() && IsDigit(folder[j])) ++j;
        if (j - i > 18) namesDecide = false;
        i = j;
    }
    std::vector<std::string> full;
    if (!namesDecide) {
        full.reserve(names.size());
        for (std::string_view n : names) full.push_back(folder + std::string(n));
    }
    std::vector<std::string_view> texts;
    std::vector<TNaturalKey> keys;
    texts.reserve(names.size());
    keys.reserve(names.size());
    // What decides most pairs (a short prefix, then the number) in a small entry, so that
    // the sort moves little; other pairs are compared on their texts and keys.
    struct TEntry {
        unsigned long long head;
        unsigned long long number;
        uint32_t firstDigit;  // kNoFastKey when the entry has no short prefix with a number
        uint32_t index;
    };
    constexpr uint32_t kNoFastKey = ~0u;
    std::vector<TEntry> entries;
    entries.reserve(names.size());
    for (uint32_t i = 0; i < names.size(); ++i) {
        const std::string_view text = namesDecide ? names[i] : std::string_view(full[i]);
        const TNaturalKey& key = keys.emplace_back(MakeNaturalKey(text));
        texts.push_back(text);
        const bool fast = key.FirstDigit <= 8 && key.FirstDigit < text.size() && key.HasNumber;
        entries.push_back(TEntry{key.Head, key.Number, fast ? static_cast<uint32_t>(key.FirstDigit) : kNoFastKey, i});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        // NaturalCompareKeyed's own first step.
        if (a.firstDigit != kNoFastKey && a.firstDigit == b.firstDigit && a.head == b.head && a.number != b.number)
            return a.number < b.number;
        return NaturalCompareKeyed(texts[a.index], keys[a.index], texts[b.index], keys[b.index]) < 0;
    });
    std::vector<uint32_t> order;
    order.reserve(entries.size());
    for (const TEntry& e : entries) order.push_back(e.index);
    return order;
}

// Files in a folder from which their information is asked on worker threads, and the
// files each worker takes at a time.
constexpr size_t kParallelInfoFrom = 2048;
constexpr size_t kInfoChunk = 256;

// Worker threads that ask the files' information of a large folder. They are started
// while the folder is still being listed, so that they run as soon as its listing ends,
// and wait until Begin; without Begin they end having done nothing.
class TInfoWorkers {
public:
    TInfoWorkers() = default;
    TInfoWorkers(const TInfoWorkers&) = delete;
    TInfoWorkers& operator=(const TInfoWorkers&) = delete;
    ~TInfoWorkers() { Join(); }

    void Start(const std::function<void()>& ask) {
        const unsigned threads = std::max(1u, ProcessorCount() - 1);
        try {
            thread_ = std::thread([this, ask, threads] {
                try {
                    RunOnWorkers(threads, 1, threads, [&](size_t) {
                        if (Wait()) ask();
                    });
                } catch (...) {
                    // The chunks not taken are asked on the listing thread.
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: all chunks are asked on the listing thread.
        }
    }
    void Begin() { Open(true); }
    void Join() {
        Open(false);
        if (thread_.joinable()) thread_.join();
    }

private:
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return state_ != 0; });
        return state_ == 1;
    }
    void Open(bool work) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ != 0) return;
            state_ = work ? 1 : 2;
        }
        opened_.notify_all();
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable opened_;
    int state_ = 0;  // 0 waiting, 1 work, 2 nothing to do
};

void ScanFolder(const std::string& folder, FileScan& scan, std::vector<std::string>& result) {
    // The accepted names, each ended by a zero, in one buffer; the full paths are made
    // once, in their order, so that the items built from them lie in order in memory.
    std::string names;
    std::vector<std::pair<uint32_t, uint32_t>> spans;  // start and size in names
    std::vector<std::string> folders;
    TItemCount count;
    TFolderListing listing;
    // The information of the files is asked while the folder is open, in listing order, a
    // chunk at a time; in a large folder on worker threads while this one puts the paths
    // in order, and then here too until no chunk is left.
    std::vector<std::string_view> views;
    std::vector<TPlatformFileInfo> listedInfos;
    size_t chunks = 0;
    std::atomic<size_t> nextChunk{0};
    const TFolderReader* listedBy = nullptr;
    auto askInfos = [&] {
        TLocalTimeCache times;
        for (size_t chunk = nextChunk++; chunk < chunks; chunk = nextChunk++) {
            const size_t end = std::min(views.size(), (chunk + 1) * kInfoChunk);
            for (size_t i = chunk * kInfoChunk; i < end; ++i) listedBy->EntryInfo(views[i].data(), listedInfos[i], &times);
        }
    };
    TInfoWorkers workers;  // declared after what they use, so ended before it goes
    if (scan.gathered) scan.lister.RecordInto(&listing);
    const bool listed = scan.lister.List(
        folder,
        [&](const char* name, EntryKind kind, const TFolderReader& reader) {
            if (scan.gathered) CountEntry(count, reader, name, kind);
            if (kind == EntryKind::Folder) {
                if (scan.recurse) folders.push_back(folder + name);
            } else if (kind == EntryKind::File && !IsShortcutFile(name) && AcceptFile(scan, name)) {
                const size_t size = std::strlen(name);
                spans.emplace_back(static_cast<uint32_t>(names.size()), static_cast<uint32_t>(size));
                names.append(name, size + 1);
                if (scan.gathered && spans.size() == kParallelInfoFrom) workers.Start(askInfos);
            }
        },
        [&](const TFolderReader& reader) {
            struct TJoin {
                TInfoWorkers& workers;
                ~TJoin() { workers.Join(); }  // before the folder is closed
            } joinAtEnd{workers};
            views.reserve(spans.size());
            for (const auto& [at, size] : spans) views.emplace_back(names.data() + at, size);
            if (scan.gathered) listedInfos.resize(views.size());
            chunks = (listedInfos.size() + kInfoChunk - 1) / kInfoChunk;
            listedBy = &reader;
            workers.Begin();
            const std::vector<uint32_t> order = NaturalOrder(views, folder);
            const size_t first = result.size();
            result.reserve(first + order.size());
            for (uint32_t i : order) {
                std::string& path = result.emplace_back();
                path.reserve(folder.size() + views[i].size());
                path.append(folder).append(views[i]);
            }
            askInfos();
            workers.Join();
            if (!scan.gathered) return;
            auto& infos = scan.gathered->Infos;
            infos.reserve(first + order.size());
            for (uint32_t i : order) infos.push_back(listedInfos[i]);
        });
    workers.Join();
    scan.lister.RecordInto(nullptr);
    if (scan.gathered && listed) {
        scan.gathered->Counts.emplace_back(WithoutSeparator(folder), count);
        listing.Folder = WithoutSeparator(folder);
        scan.gathered->Listings.push_back(std::move(listing));
    }
    if (!scan.recurse) return;
    names.clear();
    names.shrink_to_fit();
    spans.clear();
    spans.shrink_to_fit();
    std::sort(folders.begin(), folders.end(), ListingLess);
    for (const auto& sub : folders) ScanFolder(sub + "/", scan, result);
}

void ListFolders(const std::string& folder, FolderLister& lister, std::vector<std::string>& result, bool recurse,
                 bool namesOnly) {
    std::vector<std::pair<std::string, std::string>> found;  // name, full path
    lister.List(folder, [&](const char* name, EntryKind kind, const TFolderReader&) {
        if (kind == EntryKind::Folder) found.emplace_back(name, folder + name);
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return ListingLess(a.first, b.first); });
    for (auto& [name, full] : found) {
        result.push_back(namesOnly ? name : full);
        if (recurse) ListFolders(full + "/", lister, result, true, false);
    }
}

void ScanFiles(const std::string& folder, bool recurse, std::vector<std::string>& result,
               const std::vector<std::string>& masks, const std::string& regExpr, bool invert,
               TScanProblems* problems, TGatheredFiles* gathered) {
    if (folder.empty()) return;
    if (!PathIsValidUtf8(folder)) {
        Report(problems, SkippedNameText(folder));
        return;
    }
    std::unique_ptr<TCompiledRegex> regex;
    if (!regExpr.empty()) regex = CompileRegex(regExpr);
    FileScan scan{CompileMasks(masks), regex.get(), invert, recurse, FolderLister(problems), gathered};
    ScanFolder(WithSeparator(folder), scan, result);
}

}  // namespace

void FindFilesInFolder(const std::string& folder, bool recurse, std::vector<std::string>& result,
                       const std::vector<std::string>& masks, const std::string& regExpr, bool invert,
                       TScanProblems* problems) {
    ScanFiles(folder, recurse, result, masks, regExpr, invert, problems, nullptr);
}

void GatherFilesInFolder(const std::string& folder, bool recurse, TGatheredFiles& result,
                         const std::vector<std::string>& masks, TScanProblems* problems) {
    ScanFiles(folder, recurse, result.Paths, masks, "", false, problems, &result);
    auto& cache = ItemCountCache();
    for (const auto& [counted, count] : result.Counts) cache.insert_or_assign(counted, count);
}

void FindFilesInFolderMask(const std::string& folder, bool recurse, std::vector<std::string>& result,
                           const std::string& mask, const std::string& regExpr, bool invert,
                           TScanProblems* problems) {
    FindFilesInFolder(folder, recurse, result, std::vector<std::string>{mask}, regExpr, invert, problems);
}

std::string FirstFileInFolder(const std::string& folder) {
    std::vector<std::string> files;
    TScanProblems ignored;  // the folder's own scan reports these
    FindFilesInFolder(folder, false, files, {"*"}, "", false, &ignored);
    return files.empty() ? std::string() : files.front();
}

void ListSubFolders(const std::string& folder, std::vector<std::string>& result, bool recurse,
                    TScanProblems* problems) {
    if (folder.empty()) return;
    if (!PathIsValidUtf8(folder)) {
        Report(problems, SkippedNameText(folder));
        return;
    }
    FolderLister lister(problems);
    ListFolders(WithSeparator(folder), lister, result, recurse, false);
}

void ListSubFolderNames(const std::string& folder, std::vector<std::string>& result, TScanProblems* problems) {
    if (folder.empty()) return;
    FolderLister lister(problems);
    ListFolders(WithSeparator(folder), lister, result, false, true);
}

TItemCount CountFolderItems(const std::string& folder) {
    TItemCount count;
    if (folder.empty()) return count;
    TScanProblems ignored;  // counting reports nothing
    FolderLister lister(&ignored);
    lister.List(WithSeparator(folder), [&](const char* name, EntryKind kind, const TFolderReader& reader) {
        CountEntry(count, reader, name, kind);
    });
    return count;
}

TItemCountCache& ItemCountCache() {
    static TItemCountCache cache;
    return cache;
}

TItemCount CachedFolderItemCount(std::string_view folder) {
    const std::string_view key = WithoutSeparatorView(folder);
    auto& cache = ItemCountCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::string path(key);
    TItemCount count = CountFolderItems(path);
    cache.emplace(std::move(path), count);
    return count;
}

void ClearItemCountCache() {
    ItemCountCache().clear();
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    return MatchTokens(FoldedChars(name), CompileMask(mask));
}

bool IsShortcutFile(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (auto& c : end)
        c = AsciiLowerChar(c);
    return end == ".lnk";
}

bool IsHiddenFile(const std::string& path) {
    if (path.empty() || !TPlatformUtils::EntryExists(path)) return true;
    std::string p = WithoutSeparator(path);
    auto pos = p.rfind('/');
    std::string name = pos == std::string::npos ? p : p.substr(pos + 1);
    return !name.empty() && name[0] == '.';
}

int NaturalCompare(const std::string& s1, const std::string& s2) {
    return NaturalCompareView(s1, s2);
}

TNaturalKey MakeNaturalKey(std::string_view text) {
    TNaturalKey key;
    const size_t p = std::find_if(text.begin(), text.end(), IsDigit) - text.begin();
    key.FirstDigit = p;
    if (p == text.size()) return key;
    size_t e = p;
    while (e < text.size() && IsDigit(text[e])) ++e;
    key.RunEnd = e;
    key.HasNumber = RunValue(text.substr(p, e - p), key.Number);
    if (p <= 8)
        for (size_t i = 0; i < p; ++i) key.Head = key.Head << 8 | static_cast<unsigned char>(text[i]);
    return key;
}

int NaturalCompareKeyed(std::string_view s1, const TNaturalKey& k1, std::string_view s2, const TNaturalKey& k2) {
    // NaturalCompareView's first step, on the parts computed before. Most pairs of a
    // folder differ in the number after a short equal prefix: answered from the keys alone.
    const size_t p = k1.FirstDigit;
    if (p == k2.FirstDigit && p <= 8 && p < s1.size() && p < s2.size() && k1.Head == k2.Head && k1.HasNumber &&
        k2.HasNumber && k1.Number != k2.Number)
        return k1.Number < k2.Number ? -1 : 1;
    if (p == s1.size() || k2.FirstDigit == s2.size() || p != k2.FirstDigit) return CompareTextAscii(s1, s2);
    if (s1.compare(0, p, s2, 0, p) != 0) return CompareTextAscii(s1, s2);
    if (!k1.HasNumber || !k2.HasNumber) return CompareTextAscii(s1, s2);
    if (k1.Number == k2.Number) return NaturalCompareView(s1.substr(k1.RunEnd), s2.substr(k2.RunEnd));
    return k1.Number < k2.Number ? -1 : 1;
}

int NaturalCompareListItems(const std::vector<std::string>& list, int index1, int index2) {
    return NaturalCompare(list.at(static_cast<size_t>(index1)), list.at(static_cast<size_t>(index2)));
}

}  // namespace morv

/*
 * Serves script reads of text files and PDFs from one process-wide map. A request is expanded to
 * an absolute path and turned into a key; a hit is answered at once, while a miss passes the path,
 * extension and size checks before an entry is added and filled. Refusals made before that point
 * leave no entry, but a failure while filling stays under the key as its error text. CachedBytes
 * must equal the sum of the entries' CountedBytes, which the read and removal methods keep up
 * together. Nothing here locks, so calls must not overlap between threads.
 */
#include "BatchFileStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "PlatformUtils.h"
#include "RenInfo.h"
#include "Stream.h"
#include "Utf8.h"
#include "pdfmeta.h"
#include "uConfig.h"

namespace morv {

namespace {

// Keeps a PDF's pages apart from a text read of the same path. ReadFilePdf relies on it: whatever
// lies under a prefixed key is cast to the pages type.
constexpr const char* kPdfKeyPrefix = "!!!PDF!!!";
// Applies to whole-file reads only; a slice is tested over its full length.
constexpr int64_t kBinaryTestBytes = 8192;

struct TStoreState {
    // The entries are held by pointer, so the address AddEntry hands out stays valid while other
    // keys are added.
    std::map<std::string, std::unique_ptr<TBatchStoreEntry>> Cache;  // keys compared exactly
    // Counts text reads only; PDF entries keep CountedBytes at 0.
    int64_t CachedBytes = 0;
};

TStoreState& State() {
    static TStoreState state;
    return state;
}

[[noreturn]] void Fail(const std::string& message) { throw EBatchFileStoreError(message); }

// The absolute path of a name, with "." and ".." resolved and links followed, so no
// spelling of a path can reach past the root test. A path that does not resolve (it
// does not exist) is made absolute and normalised by its text.
std::string ExpandFileName(const std::string& name) {
    if (name.empty()) return name;
    std::string real = TPlatformUtils::RealPath(name);
    if (!real.empty()) return real;
    return TPlatformUtils::AbsolutePath(name);
}

bool IsUncName(const std::string& s) {
    return s.size() >= 2 && ((s[0] == '\\' && s[1] == '\\') || (s[0] == '/' && s[1] == '/'));
}

// The name is tested as given too, since expanding it may fold a leading "//" into a single slash.
void CheckPath(const std::string& name, const std::string& full) {
    if (IsUncName(name) || IsUncName(full)) Fail("UNC path not allowed");
    TBatchFileStore::CheckRootFolder(full);
}

// A regular file (following links) with its size; false when there is none.
bool StatFile(const std::string& path, int64_t& size) {
    TPlatformFileInfo info;
    if (!TPlatformUtils::GetFileInfo(path, info) || !info.IsRegular) return false;
    size = info.Size;
    return true;
}

// A file that shrank after its size was taken raises an error here instead of giving a text padded
// with zero bytes.
void ReadExact(const TPlatformFile& file, int64_t offset, int64_t length, std::string& out) {
    out.assign(static_cast<std::size_t>(length), '\0');
    std::size_t done = 0;
    if (!file.ReadAt(out.data(), out.size(), offset, done)) Fail(std::string("Could not read file: ") + std::strerror(errno));
    if (done < out.size()) Fail("Could not read file: it ended early");
}

// Raises "File is binary" when one of the bytes from start (at most length of them)
// is a zero byte.
void BinaryTest(const TPlatformFile& file, int64_t fileSize, int64_t start, int64_t length) {
    // With a file of 100 bytes, start 90 and length 8192, the 10 remaining bytes are tested; start
    // 120 gives -20 and nothing to test.
    const int64_t n = std::min(fileSize - start, length);
    if (n <= 0) return;
    std::string buf;
    ReadExact(file, start, n, buf);
    if (buf.find('\0') != std::string::npos) Fail("File is binary");
}

// The open file with its size now.
TPlatformFile OpenFile(const std::string& path, int64_t& fileSize) {
    TPlatformFile file;
    if (!file.OpenRead(path)) Fail("Could not open file");
    TOpenFileInfo info;
    // The size of the opened file replaces the one found by path, which may be out of date by now;
    // if it cannot be had, the caller's earlier value stays.
    if (file.GetInfo(info)) fileSize = info.Size;
    return file;
}

TBatchStoreEntry* Find(const std::string& key) {
    auto& cache = State().Cache;
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second.get();
}

template <class T>
T* AddEntry(const std::string& key) {
    auto entry = std::make_unique<T>();
    // Marked as used from the start, or RemoveUnused would free it at the end of the batch that
    // read it.
    entry->Used = true;
    T* raw = entry.get();
    State().Cache[key] = std::move(entry);
    return raw;
}

std::string SizeLimitMessage() {
    return "File size exceeds limit (" + std::to_string(TBatchFileStore::kMaxFileBytes / (1024 * 1024)) + "mb)";
}


}  // namespace

// ---- entries ----

std::string TBatchStoreEntryPages::GetAllText() const {
    std::string out;
    for (std::size_t i = 0; i < Pages.size(); ++i) {
        if (i) out += "\r\n";
        out += Pages[i];
    }
    return out;
}

std::string TBatchStoreEntryPages::GetPage(int32_t n) const {
    if (n == 0) return GetAllText();
    // The cast comes after the test for n >= 1, so a negative page cannot wrap round to a huge
    // index.
    if (n >= 1 && static_cast<std::size_t>(n) <= Pages.size()) return Pages[n - 1];
    return {};
}

// ---- the store ----

const std::vector<std::string>& TBatchFileStore::ForbiddenRoots() {
    // "/lib32" and "/lib64" need entries of their own because CheckRootFolder matches whole folder
    // names, so "/lib" does not cover them.
    static const std::vector<std::string> roots = {"/bin", "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64",
                                                   "/proc", "/run", "/sbin", "/sys", "/usr", "/var"};
    return roots;
}

void TBatchFileStore::CheckRootFolder(const std::string& path) {
    for (const std::string& root : ForbiddenRoots()) {
        if (root.empty()) continue;  // an unset root would block every path
        if (path.size() < root.size() || !StartsTextAscii(root, path)) continue;
        // A root is a folder: "/variety" does not lie in "/var".
        if (path.size() > root.size() && path[root.size()] != '/') continue;
        Fail("Root folder \"" + root + "\" is not allowed");
    }
}

std::string TBatchFileStore::ReadFileText(const std::string& fileName, int64_t index, int64_t count) {
    const std::string full = ExpandFileName(fileName);
    // An empty name ends here as well, and so does "/a.c" with its four characters.
    if (Utf8Length(full) < 5) Fail("Invalid filename");
    // Clamped before the key is built, so index -3 and index 0 share one entry.
    if (index < 0) index = 0;
    const std::string key =
        count > 0 ? full + "???" + std::to_string(index) + "???" + std::to_string(count) : full;

    // A hit skips all checks and does not look at the disk, so a file changed meanwhile keeps its
    // old text until the entry is removed.
    if (TBatchStoreEntry* entry = Find(key)) {
        entry->Used = true;
        if (!entry->ReadError.empty()) Fail(entry->ReadError);
        return entry->Text;
    }

    CheckPath(fileName, full);

    const std::string ext = AsciiLowerCase(ExtractItemExt(full));
    const TDelimitedList& approved = Config().ScriptReadFileExtensions;
    // The extension includes its dot, so a length below 2 means none at all or a bare dot.
    if (ext.size() < 2 || !approved.Contains(ext))
        Fail("File extension not in approved list (see Settings). Allowed extensions: " + approved.DelimitedText());

    int64_t fileSize = 0;
    if (!StatFile(full, fileSize)) Fail("File not found");
    const TPlatformFile file = OpenFile(full, fileSize);

    // For a file of 100 bytes, index 90 with count 20 gives 10 bytes, and index 120 gives -20,
    // raised to 0 below.
    int64_t size = count > 0 ? std::min(fileSize - index, count) : fileSize;
    if (size < 0) size = 0;  // a slice past the end is empty
    if (size > kMaxFileBytes) Fail(SizeLimitMessage());
    if (State().CachedBytes + size > kMaxCachedBytes)
        Fail("File cache is full (limit: " + std::to_string(kMaxCachedBytes / (1024 * 1024)) + "mb)");

    // Added before reading so that a failure has an entry to be remembered in.
    TBatchStoreEntry* entry = AddEntry<TBatchStoreEntry>(key);
    std::string text;
    try {
        if (size > 0) {
            const int64_t start = count > 0 ? index : 0;
            if (count > 0)
                BinaryTest(file, fileSize, index, count);
            else
                BinaryTest(file, fileSize, 0, kBinaryTestBytes);
            ReadExact(file, start, size, text);
            // Counted only after the read succeeded, so a failed entry has nothing to give back
            // when it is removed.
            entry->CountedBytes = size;
            State().CachedBytes += size;
        }
    } catch (const std::exception& e) {
        entry->ReadError = e.what();
        // A non-empty ReadError is the only sign of failure; without this fallback the next hit
        // would return an empty text as if the read had worked.
        if (entry->ReadError.empty()) entry->ReadError = "Could not read file";
        Fail(entry->ReadError);
    }
    entry->Text = std::move(text);
    return entry->Text;
}

std::string TBatchFileStore::ReadFilePdf(const std::string& fileName, int32_t page) {
    const std::string full = ExpandFileName(fileName);
    if (Utf8Length(full) < 5) Fail("Invalid filename");
    const std::string key = kPdfKeyPrefix + full;

    if (TBatchStoreEntry* entry = Find(key)) {
        entry->Used = true;
        if (!entry->ReadError.empty()) Fail(entry->ReadError);
        return static_cast<TBatchStoreEntryPages*>(entry)->GetPage(page);
    }

    CheckPath(fileName, full);
    if (AsciiLowerCase(ExtractItemExt(full)) != ".pdf")
        Fail("This method can only be used on files with the .pdf file extension");

    int64_t fileSize = 0;
    if (!StatFile(full, fileSize)) Fail("File not found");
    const TPlatformFile file = OpenFile(full, fileSize);
    if (fileSize > kMaxFileBytes) Fail(SizeLimitMessage());

    // One entry holds all pages, so asking for page 3 and then page 1 parses the file once.
    auto* entry = AddEntry<TBatchStoreEntryPages>(key);
    try {
        TBufferedFileStream stream(full);
        TPdfMeta reader;
        reader.GetPageTexts(entry->Pages, stream);
    } catch (const std::exception& e) {
        // Drops pages gathered before the failure.
        entry->Pages.clear();
        entry->ReadError = e.what();
        if (entry->ReadError.empty()) entry->ReadError = "Could not read file";
        Fail(entry->ReadError);
    }
    return entry->GetPage(page);
}

void TBatchFileStore::MarkAllUnused() {
    for (auto& [key, entry] : State().Cache) entry->Used = false;
}

void TBatchFileStore::RemoveUnused() {
    auto& state = State();
    for (auto it = state.Cache.begin(); it != state.Cache.end();) {
        if (!it->second->Used) {
            // Subtracted before the erase, which destroys the entry; erase then gives the next
            // position.
            state.CachedBytes -= it->second->CountedBytes;
            it = state.Cache.erase(it);
        } else {
            ++it;
        }
    }
    if (state.CachedBytes < 0) state.CachedBytes = 0;
}

void TBatchFileStore::Clear() {
    auto& state = State();
    state.Cache.clear();
    state.CachedBytes = 0;
}

int64_t TBatchFileStore::CachedBytes() { return State().CachedBytes; }

std::size_t TBatchFileStore::EntryCount() { return State().Cache.size(); }

}  // namespace morv

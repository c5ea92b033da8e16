/*
 * Hands chosen entries of a ZIP archive to a callback, each unpacked into a memory stream. libzip
 * is loaded at run time on first use, and all calls go through one table of function pointers that
 * lives as long as the process. ExtractEntries opens the file, finds the names, then unpacks and
 * delivers one entry at a time, so one entry's data is held at once. Names that are not found and
 * entries over the size limit are passed over, while other failures raise EZipError.
 */
#include "ZipReader.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <zip.h>

#include "PlatformUtils.h"
#include "SharedLibrary.h"

namespace morv {

namespace {

// libzip, loaded with the first archive rather than at start.
struct TZipLibrary {
    static constexpr const char* kSoName = "libzip.so.4";

    // decltype takes each signature from zip.h, so the compiler checks calls through these
    // pointers.
    decltype(&zip_fdopen) fdopen = nullptr;
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_name_locate) name_locate = nullptr;
    decltype(&zip_fopen_index) fopen_index = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    decltype(&zip_stat_init) stat_init = nullptr;
    decltype(&zip_stat_index) stat_index = nullptr;
    decltype(&zip_strerror) strerror = nullptr;
    decltype(&zip_file_get_error) file_get_error = nullptr;
    decltype(&zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&zip_error_strerror) error_strerror = nullptr;
    decltype(&zip_error_fini) error_fini = nullptr;
    std::string Error;  // why the library cannot be used; empty when it can
};

// The process's libzip; raises EZipError when it cannot be loaded.
const TZipLibrary& Zip() {
    // Initialised once, even with several threads. A load error is stored with it, so later calls
    // raise the same error without trying again. The table is never deleted, which keeps it usable
    // for the closers below.
    static const TZipLibrary* const lib = [] {
        auto* z = new TZipLibrary;
        LoadSharedLibrary(TZipLibrary::kSoName, "Reading ZIP archives needs",
                          {{"zip_fdopen", z->fdopen},
                           {"zip_discard", z->discard},
                           {"zip_name_locate", z->name_locate},
                           {"zip_fopen_index", z->fopen_index},
                           {"zip_fread", z->fread},
                           {"zip_fclose", z->fclose},
                           {"zip_stat_init", z->stat_init},
                           {"zip_stat_index", z->stat_index},
                           {"zip_strerror", z->strerror},
                           {"zip_file_get_error", z->file_get_error},
                           {"zip_error_init_with_code", z->error_init_with_code},
                           {"zip_error_strerror", z->error_strerror},
                           {"zip_error_fini", z->error_fini}},
                          z->Error);
        return z;
    }();
    if (!lib->Error.empty()) throw EZipError(lib->Error);
    return *lib;
}

struct ArchiveCloser {
    // Discard closes the archive without writing anything back to the file.
    void operator()(zip_t* z) const { Zip().discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { Zip().fclose(f); }
};

std::string OpenErrorText(int code) {
    const TZipLibrary& zip = Zip();
    zip_error_t error;
    zip.error_init_with_code(&error, code);
    // Copied into a string before the next call, which may free the text that belongs to the
    // error.
    std::string text = zip.error_strerror(&error);
    zip.error_fini(&error);
    return text;
}

// The entry's bytes; false when it inflates to more than the limit.
bool ReadEntry(zip_t* archive, zip_uint64_t index, const std::string& name, std::string& data) {
    const TZipLibrary& zip = Zip();
    std::unique_ptr<zip_file_t, EntryCloser> file(zip.fopen_index(archive, index, 0));
    if (!file) throw EZipError("Cannot open ZIP entry \"" + name + "\": " + zip.strerror(archive));
    zip_stat_t st;
    zip.stat_init(&st);
    // libzip fills in only what it knows, so the size counts only when its valid bit is set.
    if (zip.stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        // An entry of exactly the limit is still accepted.
        if (st.size > static_cast<zip_uint64_t>(TZipReader::kMaxEntryBytes)) return false;
        data.reserve(static_cast<std::size_t>(st.size));
    }
    // The stated size may lie: the cap holds for what really comes out.
    char buf[65536];
    for (;;) {
        zip_int64_t got = zip.fread(file.get(), buf, sizeof buf);
        if (got < 0)
            throw EZipError("Cannot read ZIP entry \"" + name + "\": " +
                            zip.error_strerror(zip.file_get_error(file.get())));
        if (got == 0) break;
        // Checked before appending, so data never grows beyond the limit. On false it may hold
        // part of the entry, which the caller drops.
        if (static_cast<int64_t>(data.size()) + got > TZipReader::kMaxEntryBytes) return false;
        data.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

void TZipReader::ExtractEntries(const std::string& fileName, const std::vector<std::string>& names,
                                const TEntryHandler& onEntry) {
    const TZipLibrary& zip = Zip();
    TPlatformFile file;
    // No archive exists yet to ask for an error text, so errno is mapped to a libzip code.
    if (!file.OpenRead(fileName))
        throw EZipError("Cannot open ZIP archive \"" + fileName + "\": " +
                        OpenErrorText(errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN));
    int code = 0;
    // The archive owns the handle once it is open; after a failure the file still does.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip.fdopen(file.Handle(), 0, &code));
    if (!archive) throw EZipError("Cannot open ZIP archive \"" + fileName + "\": " + OpenErrorText(code));
    // Without this, both the archive and the file object would close the same handle.
    file.Release();

    std::vector<std::pair<zip_uint64_t, const std::string*>> found;
    for (const std::string& name : names) {
        zip_int64_t index = zip.name_locate(archive.get(), name.c_str(), 0);
        // Keeps a pointer to the caller's string, which stays valid because names outlives the
        // loop.
        if (index >= 0) found.emplace_back(static_cast<zip_uint64_t>(index), &name);
    }
    // Entries are delivered by their index in the archive, not in the order asked for. Sorting
    // also puts equal indexes side by side, as unique needs: indexes 7, 2, 7 become 2, 7, and a
    // name given twice is delivered once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    for (const auto& [index, name] : found) {
        std::string data;
        // An entry that is too large is skipped and the rest go on; an exception from ReadEntry or
        // the handler ends the whole run, and the archive is closed on the way out.
        if (!ReadEntry(archive.get(), index, *name, data)) continue;
        // The stream lives for this one call, so the handler must copy what it wants to keep.
        TMemoryStream stream(std::move(data));
        onEntry(stream, *name);
    }
}

}  // namespace morv

#include "ZipReader.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <zip.h>

#include "PlatformUtils.h"

namespace morv {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The entry's bytes; false when it inflates to more than the limit.
bool ReadEntry(zip_t* archive, zip_uint64_t index, const std::string& name, std::string& data) {
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) throw EZipError("Cannot open ZIP entry \"" + name + "\": " + zip_strerror(archive));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (st.size > static_cast<zip_uint64_t>(TZipReader::kMaxEntryBytes)) return false;
        data.reserve(static_cast<std::size_t>(st.size));
    }
    // The stated size may lie: the cap holds for what really comes out.
    char buf[65536];
    for (;;) {
        zip_int64_t got = zip_fread(file.get(), buf, sizeof buf);
        if (got < 0)
            throw EZipError("Cannot read ZIP entry \"" + name + "\": " +
                            zip_error_strerror(zip_file_get_error(file.get())));
        if (got == 0) break;
        if (static_cast<int64_t>(data.size()) + got > TZipReader::kMaxEntryBytes) return false;
        data.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

void TZipReader::ExtractEntries(const std::string& fileName, const std::vector<std::string>& names,
                                const TEntryHandler& onEntry) {
    TPlatformFile file;
    if (!file.OpenRead(fileName))
        throw EZipError("Cannot open ZIP archive \"" + fileName + "\": " +
                        OpenErrorText(errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN));
    int code = 0;
    // The archive owns the handle once it is open; after a failure the file still does.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_fdopen(file.Handle(), 0, &code));
    if (!archive) throw EZipError("Cannot open ZIP archive \"" + fileName + "\": " + OpenErrorText(code));
    file.Release();

    std::vector<std::pair<zip_uint64_t, const std::string*>> found;
    for (const std::string& name : names) {
        zip_int64_t index = zip_name_locate(archive.get(), name.c_str(), 0);
        if (index >= 0) found.emplace_back(static_cast<zip_uint64_t>(index), &name);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    for (const auto& [index, name] : found) {
        std::string data;
        if (!ReadEntry(archive.get(), index, *name, data)) continue;
        TMemoryStream stream(std::move(data));
        onEntry(stream, *name);
    }
}

}  // namespace morv

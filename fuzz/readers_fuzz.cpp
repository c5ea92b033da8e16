// libFuzzer target: every registered reader on arbitrary bytes, chosen through
// the registry by extension as an item chooses it. An input is the extension
// without its dot, a line feed, then the file's bytes ("png\n\x89PNG...").
// A damaged file may raise the system's own exceptions; anything else (a crash,
// a sanitizer report, another exception, a leak, a huge allocation) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "metafilefactory.h"

namespace {

// The readers load files: one scratch file per extension and process.
std::string ScratchFile(const std::string& ext) {
    static const std::string dir = [] {
        const char* t = std::getenv("TMPDIR");
        return std::string(t && *t ? t : "/tmp") + "/readers_fuzz." + std::to_string(getpid());
    }();
    return dir + ext;
}

void Touch(morv::TMetaData& reader) {
    for (const char* key : {"ImageWidth", "ImageHeight", "Make", "DateTimeOriginal", "Title", "Duration", "Artist"}) {
        (void)reader.GetValue(key);
        (void)reader.GetDate(key);
        (void)reader.GetInteger(key);
    }
    (void)reader.Values.GetNameValueList();
    for (const auto& child : reader.Children) Touch(*child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* nl = std::memchr(data, '\n', size < 9 ? size : 9);
    if (!nl) return 0;
    const size_t extLen = static_cast<const uint8_t*>(nl) - data;
    std::string ext = "." + std::string(reinterpret_cast<const char*>(data), extLen);
    if (ext.find_first_of("/\\", 0) != std::string::npos) return 0;
    auto reader = morv::TMetaFileFactory::CreateForExtension(ext);
    if (!reader) return 0;

    const std::string path = ScratchFile(morv::MetaLowerKey(ext));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + extLen + 1, 1, size - extLen - 1, f);
    std::fclose(f);
    try {
        reader->LoadFromFile(path);
    } catch (const morv::Exception&) {
        // Damaged data ends the read; the values read so far stay.
    }
    Touch(*reader);
    try {
        if (reader->HasEmbeddedData()) (void)reader->GetEmbeddedStream(path);
    } catch (const morv::Exception&) {
    }
    std::remove(path.c_str());
    return 0;
}

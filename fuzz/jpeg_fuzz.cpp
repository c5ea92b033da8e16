// libFuzzer target: the JPEG reader with all its child readers on arbitrary bytes.
// A damaged file may raise the system's own exceptions; anything else (a crash,
// a sanitizer report, another exception, a leak, a huge allocation) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "jpegmeta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    morv::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    morv::TJpegMeta reader;
    try {
        reader.LoadFromStream(stream);
    } catch (const morv::Exception&) {
        // Damaged data ends the read; the values read so far stay.
    }
    // Everything read must answer queries.
    for (const char* key : {"ImageWidth", "Make", "DateTimeOriginal", "GPSLatitude", "Title", "Keywords"}) {
        (void)reader.GetValue(key);
        (void)reader.GetDate(key);
        (void)reader.GetInteger(key);
    }
    for (const auto& child : reader.Children) (void)child->Values.GetNameValueList();
    (void)reader.Values.GetNameValueList();
    return 0;
}

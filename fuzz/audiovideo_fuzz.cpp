// libFuzzer target: the audio and video readers (MP3 with ID3, FLAC, AIFF, Ogg,
// Matroska, MPEG video, IVF) on arbitrary bytes, each reader on every input.
// A damaged file may raise the system's own exceptions; anything else (a crash,
// a sanitizer report, another exception, a leak, a huge allocation) is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "aiffmeta.h"
#include "flacmeta.h"
#include "ivfmeta.h"
#include "matroskameta.h"
#include "mp3meta.h"
#include "mpegmeta.h"
#include "oggmeta.h"

namespace {

template <class T>
void Run(const std::string& bytes) {
    morv::TMemoryStream stream(bytes);
    T reader;
    try {
        reader.LoadFromStream(stream);
    } catch (const morv::Exception&) {
        // Damaged data ends the read; the values read so far stay.
    }
    for (const char* key : {"Title", "Year", "AudioSampleRate", "Duration", "ImageWidth", "FrameRate"}) {
        (void)reader.GetValue(key);
        (void)reader.GetInteger(key);
    }
    for (const auto& child : reader.Children) (void)child->Values.GetNameValueList();
    (void)reader.Values.GetNameValueList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Run<morv::TMp3Meta>(bytes);
    Run<morv::TFlacMeta>(bytes);
    Run<morv::TAiffMeta>(bytes);
    Run<morv::TOggMeta>(bytes);
    Run<morv::TMatroskaMeta>(bytes);
    Run<morv::TMpegMeta>(bytes);
    Run<morv::TIvfMeta>(bytes);
    return 0;
}

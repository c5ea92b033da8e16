#pragma once
// RIFF reader: AVI video, WAVE audio and WebP images. Stream, audio and image
// values, INFO texts and Broadcast Wave fields; embedded XMP and EXIF go to
// child readers.
#include <cstdint>
#include <string>

#include "metadata.h"

namespace morv {

class TRiffMeta : public TMetaData {
public:
    uint16_t FormatTag = 0;   // of the last "fmt " or audio "strf"
    std::string StreamType;   // of the last "strh" ("vids", "auds" ...)
    uint16_t BlockAlign = 0;  // from "fmt "
    uint32_t SampleRate = 0;  // from "fmt "
    uint32_t FactSamples = 0; // from "fact"
    bool HasFormat = false;   // a "fmt " chunk has been read

    void LoadFromStream(TStream& stream) override;

private:
    void ReadChunk(TStream& s, int depth);
    void ReadList(TStream& s, uint32_t size, int depth);
    void ReadMainHeader(TStream& s, uint32_t size);
    void ReadStreamHeader(TStream& s, uint32_t size);
    void ReadStreamFormat(TStream& s, uint32_t size);
    void ReadWaveFormat(TStream& s, uint32_t size);
    void ReadWaveData(TStream& s, uint32_t size);
    void ReadBlock(TStream& s, uint32_t size, bool exif);
    void ReadWebPExtended(TStream& s, uint32_t size);
    void ReadWebPLossy(TStream& s, uint32_t size);
    void ReadWebPLossless(TStream& s, uint32_t size);
    void ReadBroadcastWave(TStream& s, uint32_t size);
};

}  // namespace morv

#pragma once
// Collects the chunks of an extended XMP packet spread over APP1 segments and,
// after the segment walk, checks the joined packet against its digest and reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "metadata.h"

namespace morv {

class TXmpExtended : public TMetaData {
public:
    // The packet once assembled (its length is the packet's full length).
    std::string ExtendedData;
    // GUID of the last chunk read: the packet's MD5 as 32 hexadecimal digits.
    std::string ExtendedGuid;

    // One chunk: the stream is positioned after the extended-XMP identifier's zero.
    void LoadFromStream(TStream& stream) override;
    // Joins the chunks; when they cover the whole packet and its MD5 equals the
    // GUID, reads it as XMP into this reader's values.
    void CompleteExtendedXmp();

private:
    struct TChunk {
        uint32_t Offset;
        std::string Data;
    };
    // Full length stated by the first chunk kept; every chunk must state the same.
    uint32_t fullLength_ = 0;
    std::vector<TChunk> chunks_;
};

}  // namespace morv

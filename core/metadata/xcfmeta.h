#pragma once
// GIMP XCF reader: header, compression and the metadata parasites (EXIF data,
// XMP packet and GIMP's own list of metadata tags).
#include <cstdint>

#include "metadata.h"

namespace morv {

class TXcfMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadParasites(TStream& stream, int64_t size);
    void ReadParasite(TStream& stream, const std::string& name, int64_t size);
    void ReadImageMetadata(const std::string& xml);
};

}  // namespace morv

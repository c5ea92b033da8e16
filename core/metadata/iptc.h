#pragma once
// Reader of an IPTC-IIM block: datasets become values under their names.
#include <cstdint>
#include <string>

#include "metadata.h"

namespace morv {

class TIptc : public TMetaData {
public:
    // Reads the datasets from the position to the end of the stream. When the
    // first byte is not a dataset marker, one 12-byte Photoshop image-resource
    // header is passed over first.
    void LoadFromStream(TStream& stream) override;

    // Name of a dataset; empty for a pair that has none.
    static std::string IptcDatasetName(uint8_t record, uint8_t dataset);

protected:
    void ReadIptcDataset(TStream& stream, uint8_t record, uint8_t dataset, uint32_t length);
    std::string ReadIptcValue(TStream& stream, uint8_t record, uint8_t dataset, uint32_t length);
};

}  // namespace morv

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
    // header is passed over first. Texts are US-ASCII, or UTF-8 after a coded
    // character set dataset (1:90) of ESC % G.
    void LoadFromStream(TStream& stream) override;

    // Name of a dataset; empty for a pair that has none.
    static std::string IptcDatasetName(uint8_t record, uint8_t dataset);

protected:
    // True when the coded character set dataset declares UTF-8.
    bool ReadCodedCharacterSet(TStream& stream, uint32_t length);
    void ReadIptcDataset(TStream& stream, uint8_t record, uint8_t dataset, uint32_t length,
                         bool utf8);
    std::string ReadIptcValue(TStream& stream, uint8_t record, uint8_t dataset, uint32_t length,
                              bool utf8);
};

}  // namespace morv

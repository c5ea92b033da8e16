#pragma once
// Matroska and WebM reader: the EBML tree up to the first cluster.
#include <cstdint>

#include "metadata.h"

namespace morv {

class TMatroskaMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    // The segment information and one simple tag, bounded by their sizes.
    void ReadInfo(TStream& stream, uint64_t size);
    void ReadSimpleTag(TStream& stream, uint64_t size);
};

}  // namespace morv

#pragma once
// SVG reader: the drawing's size, title, description and RDF metadata.
#include <cstdint>
#include <string>

#include "metadata.h"

namespace morv {

class TSvgMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

    // Whole pixels of a length attribute: "600px" and "99.5" give numbers, other
    // units and texts that are no number give 0.
    static int32_t LengthValue(const std::string& text);
};

}  // namespace morv

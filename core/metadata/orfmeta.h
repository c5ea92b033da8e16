#pragma once
// Olympus raw reader (.orf): a TIFF file whose magic is 20306 ("RO" after "II").
#include <cstdint>

#include "tiffmeta.h"

namespace morv {

class TOrfMeta : public TTiffMeta {
public:
    uint16_t GetTiffMagic() override;
};

}  // namespace morv

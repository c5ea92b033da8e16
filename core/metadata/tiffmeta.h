#pragma once
// TIFF reader: the whole file is one TIFF structure, read by the EXIF block
// reader. TIFF-based raw formats differ only in the magic after the byte order.
#include <cstdint>

#include "metadata.h"

namespace morv {

class TTiffMeta : public TMetaData {
public:
    // Hangs the EXIF child and lets it read the structure from the position;
    // the thumbnail or preview it finds becomes this reader's embedded range.
    void LoadFromStream(TStream& stream) override;
    // The 16-bit number the files carry after the byte-order mark.
    virtual uint16_t GetTiffMagic() { return 42; }
};

}  // namespace morv

#pragma once
// A camera maker's note read as a TIFF structure of its own (Nikon).
#include "exif.h"

namespace morv {

class TMakerNote : public TExif {
public:
    // The stream is on the note's own TIFF header; the owner has set
    // FirstDirKind and BaseOffset. Reads the first directory only.
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv

#pragma once
// GIF reader: header and logical screen; for GIF89a the frame count, the total
// delay and an XMP application extension.
#include <cstdint>

#include "metadata.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EGifError)  // an unknown block or a wrong extension size

class TGifMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadGraphicControl(TStream& stream);
    void ReadApplication(TStream& stream);

    uint32_t frameCount_ = 0;
    uint32_t delay_ = 0;  // hundredths of a second
};

}  // namespace morv

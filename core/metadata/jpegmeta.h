#pragma once
// JPEG reader: frame values and the embedded blocks of the APPn segments.
#include "metadata.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EJpegError)  // "Invalid marker"

class TJpegMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadTrailer(TStream& stream);
};

}  // namespace morv

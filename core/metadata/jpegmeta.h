#pragma once
// JPEG reader: frame values and the embedded blocks of the APPn segments.
#include <functional>

#include "metadata.h"

namespace morv {

MORV_DECLARE_EXCEPTION(EJpegError)  // "Invalid marker"

class TJpegMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadTrailer(TStream& stream);
};

// Reads the JPEG preview of a raw file with a temporary reader of the given
// media set; keep then takes what it needs from that reader, also when the read
// raised, after which the error goes on.
void ReadPreviewJpeg(TStream& preview, TMetaFileTypes mediaTypes, const std::function<void(TJpegMeta&)>& keep);

}  // namespace morv

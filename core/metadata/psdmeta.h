#pragma once
// Photoshop reader: header values and the IPTC, EXIF and XMP image resources.
#include "metadata.h"

namespace morv {

class TPsdMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadResources(TStream& stream);
};

}  // namespace morv

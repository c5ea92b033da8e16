#pragma once
// ASF (Windows Media) reader: file properties, extended content description
// attributes and stream properties of the header object.
#include "metadata.h"

namespace morv {

class TAsfMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;

private:
    void ReadFileProperties(TStream& s);
    void ReadExtendedContent(TStream& s);
    void ReadStreamProperties(TStream& s);
};

}  // namespace morv

#pragma once
// ICO and CUR reader: the number of images and the largest and smallest sizes.
#include "metadata.h"

namespace morv {

class TIcoMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv

#pragma once
// Outlook message reader: finds the transport headers stream of a .msg compound
// file and reads it with the e-mail reader (its child of priority 1).
#include "metadata.h"

namespace morv {

class TMsgMeta : public TMetaData {
public:
    void LoadFromStream(TStream& stream) override;
};

}  // namespace morv

#pragma once
// Windows program reader: product, version and company from the version resource.
#include "metadata.h"

namespace morv {

class TExeMeta : public TMetaData {
public:
    void LoadFromFile(const std::string& fileName) override;
};

}  // namespace morv

#pragma once
// Reader of the formats only the outside metadata tool understands: reads nothing
// itself; the tool's values are copied into it.
#include "metadata.h"

namespace morv {

class TExifToolMeta : public TMetaData {};

}  // namespace morv

/*
 * Overrides the TIFF magic number with 20306, which is 0x4F52.
 */
#include "orfmeta.h"

namespace morv {

uint16_t TOrfMeta::GetTiffMagic() { return 20306; }

}  // namespace morv

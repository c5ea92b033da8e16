/*
 * Walks one directory of a maker note, placed by adding ReadHeader's offset to the position where
 * the note starts.
 */
#include "makernote.h"

namespace morv {

void TMakerNote::LoadFromStream(TStream& stream) {
    BuildTagTables();
    ResetWalk();
    const int64_t headerPos = stream.GetPosition();
    uint32_t offset = 0;
    if (!ReadHeader(stream, offset)) return;
    stream.SetPosition(headerPos + offset);
    ReadDirectory(stream, FirstDirKind, 0);
}

}  // namespace morv

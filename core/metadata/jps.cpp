/*
 * Describes the stereo arrangement of a JPS picture from a few descriptor bytes and an optional
 * comment. The bytes are read in stored order first, because the meaning of the layout depends on
 * the media type that follows it.
 */
#include "jps.h"

#include "MetaStreamText.h"

namespace morv {

void TJPS::LoadFromStream(TStream& stream) {
    const uint16_t length = stream.ReadUInt16LE();
    const uint8_t flags = stream.ReadByte();
    const uint8_t layout = stream.ReadByte();
    const uint8_t mediaType = stream.ReadByte();
    stream.ReadByte();  // high byte of the comment length

    // Layout 1 is "Left Eye" for mono but "Interleaved" for stereo. Another media type adds
    // neither type nor layout, while flags and comment are still read.
    if (mediaType == 0) {
        AddValue("JPSType", "Mono");
        switch (layout) {
            case 0:
                AddValue("JPSLayout", "Both Eyes");
                break;
            case 1:
                AddValue("JPSLayout", "Left Eye");
                break;
            case 2:
                AddValue("JPSLayout", "Right Eye");
                break;
            default:
                break;
        }
    } else if (mediaType == 1) {
        AddValue("JPSType", "Stereo");
        switch (layout) {
            case 1:
                AddValue("JPSLayout", "Interleaved");
                break;
            case 2:
                AddValue("JPSLayout", "Side By Side");
                break;
            case 3:
                AddValue("JPSLayout", "Over Under");
                break;
            case 4:
                AddValue("JPSLayout", "Anaglyph");
                break;
            default:
                break;
        }
    }
    AddValue("JPSHeightFlag", (flags & 1) ? "Half height" : "Full height");
    AddValue("JPSWidthFlag", (flags & 2) ? "Half width" : "Full width");

    // The comment's high byte was read ahead, which leaves the count right: with a length of 6,
    // one of two extra bytes is already consumed, and skipping 2 passes the other and the high
    // byte.
    if (length > 4) SkipBytes(stream, length - 4);
    const uint8_t commentLength = stream.ReadByte();
    if (commentLength > 0) {
        std::string comment;
        ReadAnsiText(stream, comment, commentLength);
        AddValue("JPSComment", comment);
    }
}

}  // namespace morv

/*
 * Steps through length-prefixed texts and passes each name and value to the callback as soon as it
 * is read.
 */
#include "vorbiscomment.h"

#include "MetaStreamText.h"

namespace morv {

void ReadVorbisComments(TStream& stream, const std::function<void(const std::string&, const std::string&)>& add) {
    SkipBytes(stream, stream.ReadUInt32LE());  // vendor string
    const uint32_t count = stream.ReadUInt32LE();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = stream.ReadUInt32LE();
        std::string text;
        ReadUtf8Text(stream, text, length);
        // Later '=' characters stay in the value: "A=b=c" gives "A" and "b=c".
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        add(text.substr(0, eq), text.substr(eq + 1));
    }
}

}  // namespace morv

#pragma once
// Writes tEXt chunks into a PNG, as the desktop's thumbnailers do (Qt's own writer cannot
// store keys such as "Thumb::URI").
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>

namespace morvtest {

// The PNG with one tEXt chunk per entry right after its header chunk, or after the image
// data (before the end chunk), as ImageMagick writes them.
inline std::string WithPngTexts(std::string png, const std::map<std::string, std::string>& texts,
                                bool afterImageData = false) {
    std::string chunks;
    for (const auto& [key, value] : texts) {
        const std::string body = "tEXt" + key + std::string(1, '\0') + value;
        const auto len = static_cast<uint32_t>(body.size() - 4);
        const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
        for (int s = 24; s >= 0; s -= 8) chunks += static_cast<char>((len >> s) & 0xFF);
        chunks += body;
        for (int s = 24; s >= 0; s -= 8) chunks += static_cast<char>((crc >> s) & 0xFF);
    }
    png.insert(afterImageData ? png.size() - 12 : 33, chunks);  // IEND is 12 bytes; the signature and IHDR 33
    return png;
}

}  // namespace morvtest

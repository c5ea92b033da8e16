/*
 * Feeds the input to zlib and appends the output to out, 64 KB at most per round, until the stream
 * ends, fails, passes maxBytes or stalls. Only Z_STREAM_END counts as success; every exit from the
 * loop still releases the zlib state.
 */
#include "ZlibInflate.h"

#include <algorithm>

#include <zlib.h>

namespace morv {

bool InflateZlib(std::string_view data, std::string& out, int64_t maxBytes) {
    out.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    int ret = Z_OK;
    std::size_t inLeft = data.size();
    char buf[65536];
    while (ret != Z_STREAM_END) {
        if (zs.avail_in == 0 && inLeft > 0) {
            // uInt can be narrower than size_t, so input goes in slices of at most 1 GiB. inflate
            // itself advances next_in.
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
            inLeft -= zs.avail_in;
        }
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) break;
        std::size_t got = sizeof buf - zs.avail_out;
        if (static_cast<int64_t>(out.size() + got) > maxBytes) {
            // Fills out to exactly maxBytes: with a limit of 100000, a second full buffer adds
            // only 34464 bytes.
            out.append(buf, static_cast<std::size_t>(maxBytes - static_cast<int64_t>(out.size())));
            ret = Z_MEM_ERROR;
            break;
        }
        out.append(buf, got);
        // No progress and no input left: the data ends before the stream does.
        if (ret == Z_OK && got == 0 && zs.avail_in == 0 && inLeft == 0) {
            ret = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    return ret == Z_STREAM_END;
}

}  // namespace morv

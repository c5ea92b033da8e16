#pragma once
// A small ZIP writer for the tests of the ZIP-based readers: stored or deflated
// entries, and entries whose headers lie (for the damaged-archive cases).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvtest {

struct ZipEntry {
    std::string name;
    std::string data;         // the entry's bytes (ignored when raw is set)
    bool deflate = true;
    std::string raw;          // ready-made deflate data, used as is when not empty
    uint64_t size = 0;        // uncompressed size written in the headers when raw is set
    uint32_t crc = 0;         // CRC written when raw is set
};

inline void ZipPut16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void ZipPut32(std::string& s, uint32_t v) {
    ZipPut16(s, v & 0xFFFF);
    ZipPut16(s, v >> 16);
}

// Raw deflate data (no zlib header) of the bytes.
inline std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Raw deflate data of `megabytes` MiB of zero bytes, made without deflating them
// all: after a full flush the compressor starts afresh, so the block for one MiB
// is the same every time and can be repeated.
inline std::string DeflatedZeros(uint32_t megabytes, uint32_t& crc) {
    const std::string mib(1 << 20, '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string block(1 << 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.data()));
    zs.avail_in = static_cast<uInt>(mib.size());
    zs.next_out = reinterpret_cast<Bytef*>(block.data());
    zs.avail_out = static_cast<uInt>(block.size());
    deflate(&zs, Z_FULL_FLUSH);
    block.resize(block.size() - zs.avail_out);
    std::string tail(64, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(tail.data());
    zs.avail_out = static_cast<uInt>(tail.size());
    deflate(&zs, Z_FINISH);
    tail.resize(tail.size() - zs.avail_out);
    deflateEnd(&zs);
    std::string out;
    out.reserve(block.size() * megabytes + tail.size());
    for (uint32_t i = 0; i < megabytes; ++i) out += block;
    out += tail;
    const uLong one = crc32(0, reinterpret_cast<const Bytef*>(mib.data()), static_cast<uInt>(mib.size()));
    uLong all = 0;
    for (uint32_t i = 0; i < megabytes; ++i) all = crc32_combine(all, one, mib.size());
    crc = static_cast<uint32_t>(all);
    return out;
}

// The bytes of a ZIP archive holding the entries in the given order.
inline std::string BuildZip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const ZipEntry& e : entries) {
        std::string body;
        uint32_t crc;
        uint64_t size;
        uint16_t method;
        if (!e.raw.empty()) {
            body = e.raw;
            crc = e.crc;
            size = e.size;
            method = 8;
        } else {
            crc = static_cast<uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
            size = e.data.size();
            method = e.deflate ? 8 : 0;
            body = e.deflate ? RawDeflate(e.data) : e.data;
        }
        const uint32_t offset = static_cast<uint32_t>(out.size());
        std::string common;
        ZipPut16(common, 20);  // version needed
        ZipPut16(common, 0);   // flags
        ZipPut16(common, method);
        ZipPut16(common, 0);   // time
        ZipPut16(common, 0x21);  // date
        ZipPut32(common, crc);
        ZipPut32(common, static_cast<uint32_t>(body.size()));
        ZipPut32(common, static_cast<uint32_t>(size));
        ZipPut16(common, static_cast<uint32_t>(e.name.size()));
        ZipPut16(common, 0);  // extra length
        ZipPut32(out, 0x04034b50);
        out += common + e.name + body;

        ZipPut32(central, 0x02014b50);
        ZipPut16(central, 20);  // version made by
        central += common;
        ZipPut16(central, 0);  // comment length
        ZipPut16(central, 0);  // disk
        ZipPut16(central, 0);  // internal attributes
        ZipPut32(central, 0);  // external attributes
        ZipPut32(central, offset);
        central += e.name;
    }
    const uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out += central;
    ZipPut32(out, 0x06054b50);
    ZipPut16(out, 0);
    ZipPut16(out, 0);
    ZipPut16(out, static_cast<uint32_t>(entries.size()));
    ZipPut16(out, static_cast<uint32_t>(entries.size()));
    ZipPut32(out, static_cast<uint32_t>(central.size()));
    ZipPut32(out, cdOffset);
    ZipPut16(out, 0);
    return out;
}

}  // namespace morvtest

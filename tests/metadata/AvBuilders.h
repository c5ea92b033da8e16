#pragma once
// Byte-level generators for the audio and video reader tests: ID3 tags, FLAC
// blocks, AIFF chunks, Ogg pages, EBML elements, and a large stream of zeros
// behind a header that counts what a reader takes from it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MetaBlockBuilders.h"
#include "Stream.h"

namespace morvtest {

inline std::string U24BE(uint32_t v) {
    return std::string{static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string Synchsafe(uint32_t v) {
    return std::string{static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
                       static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// ---- ID3 ----

// One frame of a tag of the given major version (2: three-character ids).
inline std::string Id3Frame(int version, const std::string& id, const std::string& data, uint8_t format = 0) {
    const auto n = static_cast<uint32_t>(data.size());
    if (version <= 2) return id + U24BE(n) + data;
    return id + (version == 3 ? U32BE(n) : Synchsafe(n)) + std::string(1, '\0') + std::string(1, char(format)) + data;
}

// A text frame in encoding 0 (Latin-1) or 3 (UTF-8).
inline std::string Id3Text(int version, const std::string& id, const std::string& text, uint8_t encoding = 0) {
    return Id3Frame(version, id, std::string(1, char(encoding)) + text);
}

// A whole tag: header and body; size, when given, is written in place of the true one.
inline std::string Id3Tag(int version, const std::string& body, uint8_t flags = 0, int64_t size = -1) {
    return std::string("ID3") + char(version) + '\0' + char(flags) +
           Synchsafe(static_cast<uint32_t>(size < 0 ? body.size() : size)) + body;
}

// ---- FLAC and AIFF ----

inline std::string FlacBlock(int type, const std::string& data, bool last) {
    return std::string(1, char((last ? 0x80 : 0) | type)) + U24BE(static_cast<uint32_t>(data.size())) + data;
}

// Stream information: 44100 Hz, the channels and bits, the sample total.
inline std::string FlacStreamInfo(uint32_t rate, int channels, int bits, uint64_t total) {
    std::string d(10, '\0');
    const uint64_t packed = uint64_t(rate) << 44 | uint64_t(channels - 1) << 41 | uint64_t(bits - 1) << 36 | total;
    for (int i = 7; i >= 0; --i) d += static_cast<char>(packed >> (8 * i));
    d += std::string(16, '\0');  // MD5
    return d;
}

inline std::string VorbisComments(const std::vector<std::string>& comments, const std::string& vendor = "test") {
    std::string d = U32LE(static_cast<uint32_t>(vendor.size())) + vendor + U32LE(static_cast<uint32_t>(comments.size()));
    for (const auto& c : comments) d += U32LE(static_cast<uint32_t>(c.size())) + c;
    return d;
}

inline std::string AiffChunk(const std::string& id, const std::string& data) {
    std::string c = id + U32BE(static_cast<uint32_t>(data.size())) + data;
    if (data.size() & 1) c += '\0';
    return c;
}

inline std::string AiffForm(const std::string& chunks, const std::string& type = "AIFF") {
    return "FORM" + U32BE(static_cast<uint32_t>(chunks.size() + 4)) + type + chunks;
}

// ---- Ogg ----

inline uint32_t OggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= uint32_t(c) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One page holding body (split into lacing values of 255); the checksum is
// right unless badCrc.
inline std::string OggPage(uint8_t flags, int64_t granule, const std::string& body, uint32_t sequence = 0,
                           bool badCrc = false) {
    std::string lacing;
    std::size_t left = body.size();
    while (left >= 255) {
        lacing += '\xFF';
        left -= 255;
    }
    lacing += static_cast<char>(left);
    std::string p = "OggS";
    p += '\0';
    p += static_cast<char>(flags);
    for (int i = 0; i < 8; ++i) p += static_cast<char>(uint64_t(granule) >> (8 * i));
    p += U32LE(1) + U32LE(sequence) + U32LE(0);
    p += static_cast<char>(lacing.size());
    p += lacing + body;
    uint32_t crc = OggCrc(p) ^ (badCrc ? 1u : 0u);
    std::string c = U32LE(crc);
    p.replace(22, 4, c);
    return p;
}

// ---- EBML ----

// An element size as an 8-byte variable-length integer.
inline std::string EbmlSize(uint64_t size) {
    std::string s(1, '\x01');
    for (int i = 6; i >= 0; --i) s += static_cast<char>(size >> (8 * i));
    return s;
}

// An element: id bytes as written (marker included), size and payload.
inline std::string Ebml(uint32_t id, const std::string& payload) {
    std::string s;
    bool started = false;
    for (int i = 3; i >= 0; --i) {
        const auto b = static_cast<uint8_t>(id >> (8 * i));
        if (b || started) {
            s += static_cast<char>(b);
            started = true;
        }
    }
    return s + EbmlSize(payload.size()) + payload;
}

inline std::string EbmlUInt(uint32_t id, uint64_t v) {
    std::string p;
    for (int i = 7; i >= 0; --i) p += static_cast<char>(v >> (8 * i));
    return Ebml(id, p);
}

inline std::string EbmlFloat(uint32_t id, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::string p;
    for (int i = 7; i >= 0; --i) p += static_cast<char>(bits >> (8 * i));
    return Ebml(id, p);
}

// ---- a large stream ----

// A stream of `size` bytes: the header, then zeros. It counts the bytes read,
// so a test can tell whether a reader went through the data behind the headers.
class TZeroTailStream : public morv::TStream {
public:
    TZeroTailStream(std::string head, int64_t size) : head_(std::move(head)), size_(size) {}

    int64_t Read(void* buffer, int64_t count) override {
        if (pos_ < 0 || pos_ >= size_ || count <= 0) return 0;
        const int64_t n = std::min(count, size_ - pos_);
        auto* out = static_cast<char*>(buffer);
        std::memset(out, 0, static_cast<std::size_t>(n));
        const int64_t headSize = static_cast<int64_t>(head_.size());
        if (pos_ < headSize)
            std::memcpy(out, head_.data() + pos_, static_cast<std::size_t>(std::min(n, headSize - pos_)));
        pos_ += n;
        BytesRead += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, morv::TSeekOrigin origin) override {
        if (origin == morv::TSeekOrigin::soBeginning) pos_ = offset;
        else if (origin == morv::TSeekOrigin::soCurrent) pos_ += offset;
        else pos_ = size_ + offset;
        return pos_;
    }
    int64_t GetSize() override { return size_; }

    int64_t BytesRead = 0;

private:
    std::string head_;
    int64_t size_;
    int64_t pos_ = 0;
};

}  // namespace morvtest

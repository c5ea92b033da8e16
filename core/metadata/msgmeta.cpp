/*
 * Walks an Outlook compound file down to the stream holding the transport headers and hands its
 * text to the e-mail reader. The header leads to the FAT, the FAT links the sectors of the
 * directory, and the first directory entry locates the mini stream, in which small streams are
 * packed. The FAT must be loaded before any chain is followed, and the directory and mini FAT
 * before the entries are searched. A stream is then taken from the mini stream or from whole
 * sectors, depending on its size.
 */
#include "msgmeta.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "TextEncoding.h"
#include "Utf8.h"
#include "emlmeta.h"

namespace morv {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
// The list starts at byte 76 of the header, and 76 + 109 * 4 = 512, so it ends exactly with the
// header.
constexpr std::size_t kHeaderListSize = 109;
constexpr std::size_t kEntrySize = 128;
const char kHeadersStreamName[] = "__substg1.0_007D001F";

uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint64_t U64(const std::string& b, std::size_t at) {
    return static_cast<uint64_t>(U32(b, at)) | static_cast<uint64_t>(U32(b, at + 4)) << 32;
}

void AppendEntries(std::vector<uint32_t>& table, const std::string& sector) {
    for (std::size_t i = 0; i + 4 <= sector.size(); i += 4) table.push_back(U32(sector, i));
}

// The sectors of one compound file. Every chain visits a sector at most once, so
// no chain (and no table) holds more bytes than the file.
class TCompoundFile {
public:
    // Stream and header are held by reference and must outlive this object. The modulo keeps the
    // shift below 32; a stored 9 gives sectors of 512 bytes.
    TCompoundFile(TStream& stream, int64_t base, const std::string& header)
        : stream_(stream), base_(base), header_(header) {
        sectorSize_ = int64_t{1} << (static_cast<unsigned char>(header[30]) % 32);
    }

    std::string ReadSector(uint32_t n) {
        // Sector 0 lies behind the header, which takes up the first sector's room: with 512-byte
        // sectors, sector 2 starts at base + 1536.
        int64_t index = static_cast<int64_t>(n) + 1;
        // Sector numbers come from the file, so the offset is checked before the multiplication
        // could overflow.
        if (index > (std::numeric_limits<int64_t>::max() - base_) / sectorSize_) throw EReadError(kStreamReadErrorText);
        stream_.SetPosition(base_ + index * sectorSize_);
        return stream_.ReadBytes(sectorSize_);
    }

    // Fills the table that ReadChain and ReadMiniFat follow; entry n holds the number of the
    // sector after n. Until this has run the table is empty and both return nothing.
    void ReadFat() {
        uint32_t count = U32(header_, 44);
        std::vector<uint32_t> seen;
        for (std::size_t i = 0; i < count && i < kHeaderListSize; ++i) {
            uint32_t n = U32(header_, 76 + 4 * i);
            if (n == kFreeSect) break;
            // A sector listed twice holds no new part of the table.
            if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
            seen.push_back(n);
            AppendEntries(fat_, ReadSector(n));
        }
    }

    // The chain from a sector, whole sectors, until it ends, leaves the FAT, comes
    // back to a sector it has passed, or holds at least limit bytes.
    std::string ReadChain(uint32_t n, uint64_t limit = std::numeric_limits<uint64_t>::max()) {
        std::string data;
        std::vector<bool> visited(fat_.size());
        // The limit is tested before each sector, so the result can exceed it by part of a sector:
        // a limit of 700 with 512-byte sectors gives 1024 bytes. Callers cut the rest with
        // FitToSize.
        while (n != kEndOfChain && n < fat_.size() && !visited[n] && data.size() < limit) {
            visited[n] = true;
            data += ReadSector(n);
            n = fat_[n];
        }
        return data;
    }

    // The mini FAT is itself stored in ordinary sectors, so its own chain runs through the FAT. It
    // ends at the count in the header or at the first link that is out of range or already
    // visited.
    std::vector<uint32_t> ReadMiniFat() {
        std::vector<uint32_t> miniFat;
        uint32_t n = U32(header_, 60);
        uint32_t count = U32(header_, 64);
        std::vector<bool> visited(fat_.size());
        for (uint32_t i = 0; i < count && n < fat_.size() && !visited[n]; ++i) {
            visited[n] = true;
            AppendEntries(miniFat, ReadSector(n));
            n = fat_[n];
        }
        return miniFat;
    }

    // Data cut to size; a shorter chain is filled with zeros, never beyond the
    // size of the file.
    void FitToSize(std::string& data, uint64_t size) {
        // The declared size is not taken as given: with 4096 bytes read, 10000 declared and a file
        // of 6000, the data grows to 6000 only.
        uint64_t target = std::min<uint64_t>(size, static_cast<uint64_t>(stream_.GetSize()));
        if (data.size() > size)
            data.resize(static_cast<std::size_t>(size));
        else if (data.size() < target)
            data.resize(static_cast<std::size_t>(target), '\0');
    }

private:
    TStream& stream_;
    int64_t base_;
    const std::string& header_;
    int64_t sectorSize_;
    std::vector<uint32_t> fat_;
};

// The bytes of a stream kept in the mini stream.
std::string ReadMiniChain(uint32_t n, uint64_t size, const std::vector<uint32_t>& miniFat,
                          const std::string& miniStream, uint64_t miniSize) {
    std::string data;
    std::vector<bool> visited(miniFat.size());
    while (data.size() < size && n != kEndOfChain && n < miniFat.size() && !visited[n]) {
        // Widened to 64 bits before multiplying, as the product can pass 32 bits. Mini sector 3 of
        // 64 bytes starts at 192 in the mini stream.
        uint64_t at = static_cast<uint64_t>(n) * miniSize;
        if (at >= miniStream.size()) break;
        visited[n] = true;
        // The last piece is cut to what is still wanted: a size of 100 takes 64 bytes, then 36.
        uint64_t piece = std::min({miniSize, miniStream.size() - at, size - data.size()});
        data.append(miniStream, static_cast<std::size_t>(at), static_cast<std::size_t>(piece));
        n = miniFat[n];
    }
    return data;
}

}  // namespace

void TMsgMeta::LoadFromStream(TStream& stream) {
    // Sector offsets count from here, so the compound file need not start at the beginning of the
    // stream.
    const int64_t base = stream.GetPosition();
    if (stream.Remaining() < 512) return;
    std::string header = stream.ReadBytes(512);
    if (header.compare(0, 4, "\xD0\xCF\x11\xE0") != 0) return;

    TCompoundFile file(stream, base, header);
    file.ReadFat();
    std::string directory = file.ReadChain(U32(header, 48));
    std::size_t entries = directory.size() / kEntrySize;
    std::vector<uint32_t> miniFat = file.ReadMiniFat();
    std::string miniStream;
    if (entries > 0) {
        // Bytes 116 and 120 of a directory entry hold the start sector and the size; in the first
        // entry they describe the mini stream.
        miniStream = file.ReadChain(U32(directory, 116), U64(directory, 120));
        file.FitToSize(miniStream, U64(directory, 120));
    }
    const uint64_t miniSize = uint64_t{1} << (static_cast<unsigned char>(header[32]) % 32);
    const uint32_t cutoff = U32(header, 56);

    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = i * kEntrySize;
        // The length is in bytes and is capped at the 64 bytes of the name field, so a bad value
        // cannot pull later fields into the name.
        uint16_t nameLength = std::min<uint16_t>(U16(directory, at + 64), 64);
        std::string name;
        if (nameLength > 1) name = std::string(TrimControls(Utf16LEToUtf8(directory.substr(at, nameLength))));
        // Type 2 marks a stream; storages are passed over even if the name matches.
        if (name != kHeadersStreamName || directory[at + 66] != 2) continue;
        uint32_t start = U32(directory, at + 116);
        uint64_t size = U64(directory, at + 120);
        std::string bytes;
        if (size == 0) continue;
        // The cutoff decides what the start number means. With a cutoff of 4096, a stream of 3000
        // bytes starts at a mini sector, one of 4096 at an ordinary sector.
        if (size < cutoff) {
            bytes = ReadMiniChain(start, size, miniFat, miniStream, miniSize);
        } else {
            bytes = file.ReadChain(start, size);
            file.FitToSize(bytes, size);
        }
        std::string text = Utf16LEToUtf8(bytes);
        if (text.empty()) continue;
        TMemoryStream headers(std::move(text));
        GetOrAddChild<TEmlMeta>(cpMailHeaders)->LoadFromStream(headers);
    }
}

}  // namespace morv

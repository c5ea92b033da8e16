/*
 * Builds a small compound file in memory, from a list of named streams to the finished bytes. The
 * TCfbFile constructor does all the work: it lays out stream data, mini stream, mini FAT and
 * directory as sector chains, then adds the FAT that describes them, and fills the header last
 * because it refers to all of these. Bytes joins header and sectors, and the offset methods tell a
 * test where in that result to overwrite a chain or directory entry.
 */
#pragma once
// Compound files (the container of Outlook messages) built byte by byte, for the tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvtest {

// kEnd closes a chain and kFatSect marks the sectors of the FAT itself. kFree marks an unused FAT
// entry and also stands for "no sibling" or "no child" in the directory.
inline constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
inline const char kHeaders[] = "__substg1.0_007D001F";

// Writes little-endian over existing bytes, so b must already reach past at + 1: 0xFFFE becomes FE
// FF.
inline void Put16(std::string& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
inline void Put32(std::string& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void Put64(std::string& b, std::size_t at, uint64_t v) {
    Put32(b, at, static_cast<uint32_t>(v));
    Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Widens each byte with a zero, which is right for ASCII only. No terminator is added; Entry does
// that.
inline std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

// A storage gets a directory entry only; its Data is ignored.
struct TCfbStream {
    std::string Name;
    std::string Data;
    uint8_t Type = 2;  // 1 storage, 2 stream
};

// A version 3 compound file: 512-byte sectors, 64-byte mini sectors. Streams
// below the cutoff live in the mini stream. Sector numbers are kept so that tests
// can damage the chains.
class TCfbFile {
public:
    static constexpr uint32_t kSector = 512, kMini = 64;

    // The cutoff decides here where a stream goes and is also written to the header, so a reader
    // makes the same choice.
    TCfbFile(const std::vector<TCfbStream>& streams, uint32_t cutoff = 4096) {
        std::string miniStream;
        std::vector<uint32_t> miniFat;
        std::vector<std::pair<uint32_t, uint64_t>> placed;  // start, size per stream
        for (const TCfbStream& s : streams) {
            if (s.Type != 2 || s.Data.empty()) {
                placed.emplace_back(s.Type == 2 ? kEnd : 0, 0);
            } else if (s.Data.size() < cutoff) {
                uint32_t first = static_cast<uint32_t>(miniFat.size());
                // Rounds up to whole mini sectors. A first stream of 100 bytes takes (100 + 63) /
                // 64 = 2, giving the mini FAT entries 1 and kEnd.
                std::size_t count = (s.Data.size() + kMini - 1) / kMini;
                for (std::size_t i = 0; i < count; ++i)
                    miniFat.push_back(i + 1 == count ? kEnd : first + static_cast<uint32_t>(i) + 1);
                miniStream += s.Data;
                // Padding lets the next stream start on a mini sector boundary; the directory
                // still records the unpadded size.
                miniStream.resize(miniFat.size() * kMini, '\0');
                placed.emplace_back(first, s.Data.size());
            } else {
                placed.emplace_back(AddChain(s.Data), s.Data.size());
            }
        }
        // The mini stream is itself an ordinary chain, found through the start and size in the
        // root entry.
        uint32_t miniStreamStart = miniStream.empty() ? kEnd : AddChain(miniStream);
        std::string miniFatBytes;
        for (uint32_t v : miniFat) {
            std::string e(4, '\0');
            Put32(e, 0, v);
            miniFatBytes += e;
        }
        MiniFatStart = miniFatBytes.empty() ? kEnd : AddChain(miniFatBytes);
        uint32_t miniFatCount = static_cast<uint32_t>((miniFatBytes.size() + kSector - 1) / kSector);

        std::string dir = Entry("Root Entry", 5, miniStreamStart, miniStream.size(), streams.empty() ? kFree : 1,
                                kFree);
        // The root is entry 0, so stream i becomes entry i + 1 and names i + 2 as its right
        // sibling. Three streams give root child 1, then 1, 2, 3 in the order passed in, all
        // directly below the root.
        for (std::size_t i = 0; i < streams.size(); ++i)
            dir += Entry(streams[i].Name, streams[i].Type, placed[i].first, placed[i].second, kFree,
                         i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree);
        DirStart = AddChain(dir);

        // FAT sectors at the end, marked as such in the FAT itself.
        uint32_t fatCount = 1;
        while ((sectors_.size() + fatCount) > fatCount * (kSector / 4)) ++fatCount;
        // A FAT sector holds 128 entries and the FAT has to cover its own sectors too, hence the
        // growing count above. 127 other sectors fit with one FAT sector; 128 need two, since 128
        // + 1 exceeds 128.
        for (uint32_t i = 0; i < fatCount; ++i) {
            FatSectors.push_back(static_cast<uint32_t>(sectors_.size()));
            sectors_.emplace_back(kSector, '\0');
            fat_.push_back(kFatSect);
        }
        fat_.resize(fatCount * (kSector / 4), kFree);
        // Copied only now, when the entries of the FAT sectors themselves are in place.
        for (uint32_t i = 0; i < fatCount; ++i)
            for (uint32_t j = 0; j < kSector / 4; ++j) Put32(sectors_[FatSectors[i]], j * 4, fat_[i * (kSector / 4) + j]);

        Header.assign(512, '\0');
        Header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        Put16(Header, 24, 0x3E);
        Put16(Header, 26, 3);
        Put16(Header, 28, 0xFFFE);
        // Sector sizes as powers of two: 1 << 9 is kSector and 1 << 6 is kMini. Change them
        // together with the constants.
        Put16(Header, 30, 9);
        Put16(Header, 32, 6);
        Put32(Header, 44, fatCount);
        Put32(Header, 48, DirStart);
        Put32(Header, 56, cutoff);
        Put32(Header, 60, MiniFatStart);
        Put32(Header, 64, miniFatCount);
        Put32(Header, 68, kEnd);
        // The header has room for 109 FAT sector numbers and no further list is written, so a file
        // can have at most 109 * 128 = 13952 sectors.
        for (uint32_t i = 0; i < 109; ++i) Put32(Header, 76 + 4 * i, i < fatCount ? FatSectors[i] : kFree);
        // Counts the root and the streams, not the zero-filled slots behind them in the last
        // directory sector.
        DirEntries = static_cast<uint32_t>(dir.size() / 128);
    }

    std::string Bytes() const {
        std::string out = Header;
        for (const auto& s : sectors_) out += s;
        return out;
    }
    // File offset of sector n.
    static std::size_t SectorOffset(uint32_t n) { return (n + 1) * std::size_t{kSector}; }
    // File offset of the FAT entry of sector n.
    std::size_t FatEntryOffset(uint32_t n) const {
        // Sector 130, for example, is described in the second FAT sector, at entry 2, 8 bytes in.
        return SectorOffset(FatSectors[n / (kSector / 4)]) + (n % (kSector / 4)) * 4;
    }
    // File offset of directory entry i (the directory fits in its first sectors).
    std::size_t EntryOffset(uint32_t i) const { return SectorOffset(DirStart + i / 4) + (i % 4) * 128; }

    std::string Header;
    std::vector<uint32_t> FatSectors;
    uint32_t DirStart = 0, MiniFatStart = 0, DirEntries = 0;

private:
    // Appends data as consecutive sectors, zero-padded, and returns the first number. 1000 bytes
    // take two sectors, with the FAT entries first + 1 and kEnd. Callers must not pass empty data,
    // as the returned number would then belong to whatever is added next.
    uint32_t AddChain(const std::string& data) {
        uint32_t first = static_cast<uint32_t>(sectors_.size());
        std::size_t count = (data.size() + kSector - 1) / kSector;
        for (std::size_t i = 0; i < count; ++i) {
            std::string s = data.substr(i * kSector, kSector);
            s.resize(kSector, '\0');
            sectors_.push_back(s);
            fat_.push_back(i + 1 == count ? kEnd : first + static_cast<uint32_t>(i) + 1);
        }
        return first;
    }

    static std::string Entry(const std::string& name, uint8_t type, uint32_t start, uint64_t size, uint32_t child,
                             uint32_t right) {
        std::string e(128, '\0');
        // The terminator counts towards the stored length: "Root Entry" gives 22 bytes. A name may
        // have at most 31 characters, or it runs past the 64 bytes in front of the length field.
        std::string n = Utf16(name) + std::string(2, '\0');
        e.replace(0, n.size(), n);
        Put16(e, 64, static_cast<uint16_t>(n.size()));
        e[66] = static_cast<char>(type);
        e[67] = 1;  // black
        Put32(e, 68, kFree);
        Put32(e, 72, right);
        Put32(e, 76, child);
        Put32(e, 116, start);
        Put64(e, 120, size);
        return e;
    }

    // Both grow in step, so a sector's index here is also its FAT index.
    std::vector<std::string> sectors_;
    std::vector<uint32_t> fat_;
};

}  // namespace morvtest

#include "FileVersionInfo.h"

#include <algorithm>
#include <cstdio>

#include "PlatformUtils.h"
#include "TextEncoding.h"
#include "Utf8.h"

namespace morv {

namespace {

constexpr uint32_t kRtVersion = 16;
// The version resource's block lengths are 16-bit; nothing larger is read.
constexpr uint32_t kMaxResourceBytes = 0x10000;

// Bounded reads of a file; a range outside the file reads as missing.
class TFileBytes {
public:
    explicit TFileBytes(const std::string& fileName) {
        if (!file_.OpenRead(fileName)) throw EVersionInfoError(kCouldNotOpenFileText);
        TOpenFileInfo info;
        if (file_.GetInfo(info)) size_ = info.Size;
    }

    // count bytes at offset, or false when they are not all there.
    bool Read(uint64_t offset, uint32_t count, std::string& out) const {
        if (offset > static_cast<uint64_t>(size_) || count > static_cast<uint64_t>(size_) - offset) return false;
        out.resize(count);
        std::size_t done = 0;
        return file_.ReadAt(out.data(), count, static_cast<std::int64_t>(offset), done) && done == count;
    }

private:
    TPlatformFile file_;
    int64_t size_ = 0;
};

uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

struct TSection {
    uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// The file offset of a relative virtual address, or false when no section holds it.
bool RvaToOffset(const std::vector<TSection>& sections, uint32_t rva, uint64_t& offset) {
    for (const TSection& s : sections) {
        uint32_t span = std::max(s.VirtualSize, s.RawSize);
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < span) {
            offset = static_cast<uint64_t>(s.RawOffset) + (rva - s.VirtualAddress);
            return true;
        }
    }
    return false;
}

// One entry of a resource directory: its id (or name flag) and its target.
struct TDirEntry {
    uint32_t Name, Target;
};

bool ReadDirectory(const TFileBytes& file, uint64_t at, std::vector<TDirEntry>& entries) {
    std::string head;
    if (!file.Read(at, 16, head)) return false;
    uint32_t count = static_cast<uint32_t>(U16(head, 12)) + U16(head, 14);
    std::string body;
    if (!file.Read(at + 16, count * 8, body)) return false;
    entries.clear();
    for (uint32_t i = 0; i < count; ++i) entries.push_back({U32(body, i * 8), U32(body, i * 8 + 4)});
    return true;
}

// The bytes of the first RT_VERSION resource (first name, first language).
bool FindVersionResource(const TFileBytes& file, std::string& data) {
    std::string dos;
    if (!file.Read(0, 64, dos) || dos.compare(0, 2, "MZ") != 0) return false;
    uint32_t pe = U32(dos, 0x3C);
    std::string coff;
    if (!file.Read(pe, 24, coff) || coff.compare(0, 4, std::string("PE\0\0", 4)) != 0) return false;
    uint16_t sectionCount = U16(coff, 6);
    uint16_t optionalSize = U16(coff, 20);
    std::string opt;
    if (!file.Read(static_cast<uint64_t>(pe) + 24, optionalSize, opt) || opt.size() < 2) return false;
    std::size_t dirs;
    switch (U16(opt, 0)) {
        case 0x10B: dirs = 96; break;   // PE32
        case 0x20B: dirs = 112; break;  // PE32+
        default: return false;
    }
    if (opt.size() < dirs + 24 || U32(opt, dirs - 4) < 3) return false;
    uint32_t resourceRva = U32(opt, dirs + 16);
    if (resourceRva == 0) return false;
    std::string table;
    if (!file.Read(static_cast<uint64_t>(pe) + 24 + optionalSize, sectionCount * 40u, table)) return false;
    std::vector<TSection> sections;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        std::size_t at = i * 40u;
        sections.push_back({U32(table, at + 12), U32(table, at + 8), U32(table, at + 16), U32(table, at + 20)});
    }
    uint64_t root;
    if (!RvaToOffset(sections, resourceRva, root)) return false;

    // Type, then name, then language; the last level points at a data entry.
    std::vector<TDirEntry> entries;
    if (!ReadDirectory(file, root, entries)) return false;
    const TDirEntry* type = nullptr;
    for (const TDirEntry& e : entries)
        if (!(e.Name & 0x80000000u) && e.Name == kRtVersion) type = &e;
    if (!type || !(type->Target & 0x80000000u)) return false;
    uint64_t at = root + (type->Target & 0x7FFFFFFFu);
    for (int level = 0; level < 2; ++level) {
        if (!ReadDirectory(file, at, entries) || entries.empty()) return false;
        bool subdirectory = entries[0].Target & 0x80000000u;
        if (subdirectory != (level == 0)) return false;
        at = root + (entries[0].Target & 0x7FFFFFFFu);
    }
    std::string entry;
    if (!file.Read(at, 16, entry)) return false;
    uint64_t offset;
    if (!RvaToOffset(sections, U32(entry, 0), offset)) return false;
    uint32_t size = std::min(U32(entry, 4), kMaxResourceBytes);
    return file.Read(offset, size, data);
}

// One block of the version resource: length, value length, type, key, value
// and child blocks. Offsets count from the start of the resource (4-aligned).
struct TBlock {
    std::string Key;
    std::size_t Value = 0, ValueEnd = 0, Children = 0, End = 0;
};

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

bool ReadBlock(const std::string& data, std::size_t at, std::size_t limit, TBlock& block) {
    if (at + 6 > limit) return false;
    std::size_t length = U16(data, at);
    if (length < 6 || at + length > limit) return false;
    block.End = at + length;
    std::size_t valueLength = U16(data, at + 2);
    bool text = U16(data, at + 4) == 1;
    std::size_t p = at + 6;
    std::size_t keyStart = p;
    while (p + 2 <= block.End && U16(data, p) != 0) p += 2;
    block.Key = Utf16LEToUtf8(data.substr(keyStart, p - keyStart));
    p = Align4(p + 2);
    block.Value = std::min(p, block.End);
    block.ValueEnd = std::min(block.Value + (text ? valueLength * 2 : valueLength), block.End);
    block.Children = std::min(Align4(block.ValueEnd), block.End);
    return true;
}

// The child blocks of a block, in order.
std::vector<TBlock> ChildBlocks(const std::string& data, const TBlock& parent) {
    std::vector<TBlock> children;
    std::size_t at = parent.Children;
    TBlock child;
    while (ReadBlock(data, at, parent.End, child)) {
        children.push_back(child);
        at = Align4(child.End);
    }
    return children;
}

// A string block's value: its text up to the first zero, as far as the block goes
// (writers differ in whether the value length counts characters or bytes).
std::string StringValue(const std::string& data, const TBlock& block) {
    std::size_t p = block.Value;
    while (p + 2 <= block.End && U16(data, p) != 0) p += 2;
    return Utf16LEToUtf8(data.substr(block.Value, p - block.Value));
}

}  // namespace

void TFileVersionInfo::ReadFileInfo() {
    translations_.clear();
    strings_.clear();
    TFileBytes file(FileName);
    std::string data;
    TBlock root;
    if (!FindVersionResource(file, data) || !ReadBlock(data, 0, data.size(), root) ||
        root.Key != "VS_VERSION_INFO")
        throw EVersionInfoError("No version information found");

    std::vector<TBlock> tables;
    for (const TBlock& info : ChildBlocks(data, root)) {
        if (info.Key == "StringFileInfo") {
            for (const TBlock& t : ChildBlocks(data, info)) tables.push_back(t);
        } else if (info.Key == "VarFileInfo") {
            for (const TBlock& var : ChildBlocks(data, info)) {
                if (var.Key != "Translation") continue;
                for (std::size_t p = var.Value; p + 4 <= var.ValueEnd; p += 4)
                    translations_.push_back(static_cast<uint32_t>(U16(data, p)) << 16 | U16(data, p + 2));
            }
        }
    }
    // The first translation's table; without a translation list, the first table.
    const TBlock* table = nullptr;
    std::string wanted;
    if (!translations_.empty()) {
        char key[16];
        std::snprintf(key, sizeof key, "%04x%04x", translations_[0] >> 16, translations_[0] & 0xFFFF);
        wanted = key;
        for (const TBlock& t : tables)
            if (SameTextAscii(t.Key, wanted)) {
                table = &t;
                break;
            }
    } else if (!tables.empty()) {
        table = &tables[0];
    }
    if (!table) throw EVersionInfoError("Translation \"" + wanted + "\" not found in version strings.");
    for (const TBlock& s : ChildBlocks(data, *table)) strings_.emplace_back(s.Key, StringValue(data, s));
}

std::string TFileVersionInfo::GetVersionString(const std::string& name) const {
    for (const auto& [key, value] : strings_)
        if (SameTextAscii(key, name)) return value;
    return std::string();
}

}  // namespace morv

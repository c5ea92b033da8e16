#pragma once
// Reader of a TIFF structure (header and image file directories): the EXIF block
// of the image formats and the whole body of TIFF and TIFF-based raw files.
#include <cstdint>
#include <string>
#include <vector>

#include "metadata.h"

namespace morv {

// Which tag-name table and special handling a directory gets.
enum TExifDirKind : uint8_t {
    edkMain = 0,          // IFD0, IFD1 and the Exif directory
    edkGps = 1,           // the GPS directory
    edkMakerNote = 2,     // the maker note's directory
    edkPanasonicRaw = 3,  // the first directory of a Panasonic raw file
};

class TExif : public TMetaData {
public:
    // A second magic accepted besides 42 (85 Panasonic raw, 20306 Olympus raw);
    // 0 means none.
    uint16_t AltMagic = 0;
    // Kind of IFD1, and of IFD0 unless Panasonic raw applies.
    TExifDirKind FirstDirKind = edkMain;
    // Stream position of the TIFF header; all offsets count from it.
    int64_t BaseOffset = 0;
    // Byte order of the structure: false "II", true "MM".
    bool BigEndian = false;

    // The stream is on the first byte of the TIFF header.
    void LoadFromStream(TStream& stream) override;

    // Key name of a tag in a directory kind; empty when the table has none.
    static const std::string& GetTagName(uint16_t tag, TExifDirKind kind);

protected:
    // Sub-directories nested deeper than this are not followed.
    static constexpr int kMaxDirDepth = 8;

    static void BuildTagTables();
    // Byte-order mark, magic and first-directory offset from the position;
    // false when the header is not accepted.
    bool ReadHeader(TStream& stream, uint32_t& firstDirOffset);
    // Reads the directory at the position. False when nothing was read or the
    // entry count was out of range, so no next-directory offset follows.
    bool ReadDirectory(TStream& stream, TExifDirKind kind, int depth);
    void ReadEntry(TStream& stream, TExifDirKind kind, int depth);
    uint16_t ReadExifWord(TStream& stream);
    uint32_t ReadExifDWord(TStream& stream);
    void ReadMakerNote(TStream& stream, uint32_t count);
    void LoadEmbeddedXmp(TStream& stream, int64_t pos, uint32_t count);
    // count is a byte count.
    void LoadEmbeddedIptc(TStream& stream, int64_t pos, int64_t count);
    // Clears the record of directories read; called at the start of each load.
    void ResetWalk() { visitedDirs_.clear(); }

private:
    // The steps of ReadEntry, by field type and by tag family.
    struct TEntry;
    void ReadFieldValue(TStream& stream, TExifDirKind kind, TEntry& entry);
    std::string ReadTextField(TStream& stream, const TEntry& entry);
    void ReadRationalField(TStream& stream, TExifDirKind kind, TEntry& entry);
    void ReadUndefinedField(TStream& stream, TExifDirKind kind, TEntry& entry);
    void TakeEmbeddedRange(TStream& stream, const TEntry& entry);
    // Sub-directories, XMP, IPTC and the maker note; false for other tags.
    bool FollowPointerTag(TStream& stream, const TEntry& entry, int depth);
    // The thumbnail's offset and length; false for other tags.
    bool TakeThumbnailTag(const TEntry& entry);
    void MainValueText(TEntry& entry);

    // Stream positions of the directories read in this load (no directory twice).
    std::vector<int64_t> visitedDirs_;
};

// Float texts as the EXIF values use them ('.' as the decimal separator).
// General form, up to 15 significant digits, no trailing zeros.
std::string ExifFloatText(double value);
// Fixed pattern "0.##" (decimals 2) or "0.#" (decimals 1): at most that many
// decimals, halves rounded away from zero, no trailing zeros.
std::string ExifFormatFloat(double value, int decimals);

}  // namespace morv

/*
 * Reads the naming strings of a font. The offset table gives the number of table records, these
 * are scanned until the name table turns up, and each of its records with a known id becomes a
 * value. The methods depend on the stream position the previous one leaves behind, so they must
 * run in that order.
 */
#include "otfmeta.h"

#include <vector>

#include "MetaStreamText.h"

namespace morv {

// The name id is the index. Ids 6 and 20 share a key; id 15 and those above 22 give an empty one,
// which the caller skips.
std::string TOtfMeta::OtfNameKey(uint16_t nameId) {
    static const char* const kKeys[] = {
        "Copyright",          "FontFamily",     "FontSubfamily",      "FontSubfamilyID",   "FontName",
        "NameTableVersion",   "PostScriptFontName", "Trademark",      "Manufacturer",      "Designer",
        "Description",        "VendorURL",      "DesignerURL",        "License",           "LicenseInfoURL",
        "",                   "PreferredFamily", "PreferredSubfamily", "CompatibleFontName", "SampleText",
        "PostScriptFontName", "WWSFamilyName",  "WWSSubfamilyName",
    };
    return nameId < std::size(kKeys) ? kKeys[nameId] : "";
}

int32_t TOtfMeta::ReadOtfOffsetTable(TStream& stream) {
    std::string version;
    ReadAnsiText(stream, version, 4);
    // The third accepted version, 00 01 00 00, is binary, so it is read again as raw bytes. For
    // other content the -1 keeps the caller's loop from running.
    if (version != "OTTO" && version != "true") {
        SkipBytes(stream, -static_cast<int64_t>(version.size()));
        std::string raw;
        ReadRawText(stream, raw, 4);
        if (raw != std::string("\x00\x01\x00\x00", 4)) return -1;
    }
    uint16_t tables = stream.ReadUInt16BE();
    SkipBytes(stream, 6);  // search range, entry selector, range shift
    return tables;
}

bool TOtfMeta::ReadOtfTableRecord(TStream& stream) {
    std::string tag;
    ReadAnsiText(stream, tag, 4);
    SkipBytes(stream, 4);  // checksum
    uint32_t offset = stream.ReadUInt32BE();
    uint32_t length = stream.ReadUInt32BE();
    if (tag != "name") return false;
    // The name table lies elsewhere in the file; going back leaves the stream behind this record.
    int64_t back = stream.GetPosition();
    ReadOtfNameTable(stream, offset, length);
    stream.SetPosition(back);
    return true;
}

void TOtfMeta::ReadOtfNameTable(TStream& stream, uint32_t offset, uint32_t length) {
    // The offset counts from the start of the stream, so the font has to begin there.
    stream.SetPosition(offset);
    TMemoryStream table;
    // In a copy of the table, string positions can be used directly as they count from its start.
    table.CopyFrom(stream, length);
    table.SetPosition(0);
    SkipBytes(table, 2);  // format
    uint16_t count = table.ReadUInt16BE();
    uint16_t stringOffset = table.ReadUInt16BE();
    struct TNameRecord {
        uint16_t Platform, Encoding, NameId, Length, Offset;
    };
    // All records are collected first, because fetching a string moves the position away from the
    // record list.
    std::vector<TNameRecord> records;
    records.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        TNameRecord r;
        r.Platform = table.ReadUInt16BE();
        r.Encoding = table.ReadUInt16BE();
        table.ReadUInt16BE();  // language, not used
        r.NameId = table.ReadUInt16BE();
        r.Length = table.ReadUInt16BE();
        r.Offset = table.ReadUInt16BE();
        records.push_back(r);
    }
    for (const TNameRecord& r : records) {
        std::string key = OtfNameKey(r.NameId);
        if (key.empty()) continue;
        // With two records the strings usually start at 6 + 2 * 12 = 30, so a string at offset 10
        // is read from 40.
        table.SetPosition(static_cast<int64_t>(stringOffset) + r.Offset);
        std::string text;
        // Platform 0, and platform 3 with encoding 1, store UTF-16 big-endian; the length is in
        // bytes.
        if (r.Platform == 0 || (r.Platform == 3 && r.Encoding == 1))
            ReadUtf16BEText(table, text, r.Length);
        else
            ReadAnsiText(table, text, r.Length);
        AddValue(key, text);
    }
}

// Stops at the first name table; the records behind it are not read.
void TOtfMeta::LoadFromStream(TStream& stream) {
    int32_t tables = ReadOtfOffsetTable(stream);
    for (int32_t i = 0; i < tables; ++i)
        if (ReadOtfTableRecord(stream)) break;
}

}  // namespace morv

/*
 * Reads a block of IPTC datasets, each a marker byte, a record number, a dataset number, a length
 * and the data. Record and dataset select a name from the tables, which serves as the key of the
 * value; datasets without a name are skipped. The data is turned into text by number, date, time
 * or code rules, and repeated datasets are joined under one key. A character set dataset changes
 * how the texts after it are converted, so the order in the stream matters.
 */
#include "iptc.h"

#include <unordered_map>

#include "MetaStreamText.h"
#include "Utf8.h"

namespace morv {

namespace {

using TDatasetTable = std::unordered_map<uint8_t, const char*>;

const TDatasetTable& Record1Names() {
    static const TDatasetTable table = {
        {1, "Envelope"},      {2, "Application"}, {3, "NewsPhoto"},  {7, "PreObjectData"},
        {8, "ObjectData"},    {9, "PostObjectData"}, {240, "FotoStation"},
    };
    return table;
}

// Besides naming the values, the table decides what is read: LoadFromStream skips a record 2
// dataset that is absent here.
const TDatasetTable& Record2Names() {
    static const TDatasetTable table = {
        {0, "ApplicationRecordVersion"},
        {3, "ObjectTypeReference"},
        {4, "ObjectAttributeReference"},
        {5, "ObjectName"},
        {7, "EditStatus"},
        {8, "EditorialUpdate"},
        {10, "Urgency"},
        {12, "SubjectReference"},
        {15, "Category"},
        {20, "SupplementalCategories"},
        {22, "FixtureIdentifier"},
        {25, "Keywords"},
        {26, "ContentLocationCode"},
        {27, "ContentLocationName"},
        {30, "ReleaseDate"},
        {35, "ReleaseTime"},
        {37, "ExpirationDate"},
        {38, "ExpirationTime"},
        {40, "SpecialInstructions"},
        {42, "ActionAdvised"},
        {45, "ReferenceService"},
        {47, "ReferenceDate"},
        {50, "ReferenceNumber"},
        {55, "DateCreated"},
        {60, "TimeCreated"},
        {62, "DigitalCreationDate"},
        {63, "DigitalCreationTime"},
        {65, "OriginatingProgram"},
        {70, "ProgramVersion"},
        {75, "ObjectCycle"},
        {80, "By-line"},
        {85, "By-lineTitle"},
        {90, "City"},
        {92, "Sub-location"},
        {95, "Province-State"},
        {100, "Country-PrimaryLocationCode"},
        {101, "Country-PrimaryLocationName"},
        {103, "OriginalTransmissionReference"},
        {105, "Headline"},
        {110, "Credit"},
        {115, "Source"},
        {116, "CopyrightNotice"},
        {118, "Contact"},
        {120, "Caption-Abstract"},
        {121, "LocalCaption"},
        {122, "Writer-Editor"},
        {130, "ImageType"},
        {131, "ImageOrientation"},
        {135, "LanguageIdentifier"},
        {150, "AudioType"},
        {151, "AudioSamplingRate"},
        {152, "AudioSamplingResolution"},
        {153, "AudioDuration"},
        {154, "AudioOutcue"},
        {184, "JobID"},
        {185, "MasterDocumentID"},
        {186, "ShortDocumentID"},
        {187, "UniqueDocumentID"},
        {188, "OwnerID"},
        {221, "Prefs"},
        {225, "ClassifyState"},
        {228, "SimilarityIndex"},
        {230, "DocumentNotes"},
        {231, "DocumentHistory"},
        {232, "ExifCameraInfo"},
    };
    return table;
}

// The numeric datasets of this record are also listed in ReadIptcValue by their width. One added
// only here would be read as text.
const TDatasetTable& Record3Names() {
    static const TDatasetTable table = {
        {0, "NewsPhotoVersion"},
        {10, "PictureNumber"},
        {20, "ImageWidth"},
        {30, "ImageHeight"},
        {40, "PixelWidth"},
        {50, "PixelHeight"},
        {55, "SupplementalType"},
        {60, "ColorRepresentation"},
        {64, "InterchangeColorSpace"},
        {65, "ColorSequence"},
        {84, "NumIndexEntries"},
        {86, "BitsPerSample"},
        {90, "SampleStructure"},
        {100, "ScanningDirection"},
        {102, "ImageRotation"},
        {120, "QuantizationMethod"},
        {130, "ExcursionTolerance"},
        {135, "BitsPerComponent"},
        {140, "MaximumDensityRange"},
        {145, "GammaCompensatedValue"},
    };
    return table;
}

bool IsOneOf(uint8_t n, std::initializer_list<uint8_t> list) {
    for (uint8_t v : list)
        if (v == n) return true;
    return false;
}

}  // namespace

// An empty result tells ReadIptcDataset to skip the data.
std::string TIptc::IptcDatasetName(uint8_t record, uint8_t dataset) {
    const TDatasetTable* table = nullptr;
    switch (record) {
        case 1:
            table = &Record1Names();
            break;
        case 2:
            table = &Record2Names();
            break;
        case 3:
            table = &Record3Names();
            break;
        default:
            return {};
    }
    auto it = table->find(dataset);
    return it == table->end() ? std::string() : it->second;
}

void TIptc::LoadFromStream(TStream& stream) {
    // Texts are UTF-8 once the block's coded character set says so.
    bool utf8 = false;
    uint8_t first = 0;
    if (stream.Read(&first, 1) != 1) return;
    // A block that starts with the marker is read from that byte on. Otherwise 12 bytes in front
    // of the datasets are passed over, the one just read and 11 more.
    if (first == 0x1C)
        SkipBytes(stream, -1);
    else
        SkipBytes(stream, 11);

    // A dataset header takes 5 bytes; the loop goes on only while at least one more byte follows
    // it.
    while (stream.GetPosition() + 5 < stream.GetSize()) {
        const uint8_t marker = stream.ReadByte();
        const uint8_t record = stream.ReadByte();
        const uint8_t dataset = stream.ReadByte();
        uint32_t length = stream.ReadUInt16BE();
        // Without the marker the dataset boundaries are lost, so the rest of the block is given
        // up.
        if (marker != 0x1C) {
            stream.Seek(0, TSeekOrigin::soEnd);
            break;
        }
        // A set top bit means that the real length follows in 4 bytes: 80 04 00 00 04 00 gives
        // 1024.
        if (length & 0x8000) length = stream.ReadUInt32BE();
        if (record == 1 && dataset == 90)
            utf8 = ReadCodedCharacterSet(stream, length);
        else
            ReadIptcDataset(stream, record, dataset, length, utf8);
    }
}

bool TIptc::ReadCodedCharacterSet(TStream& stream, uint32_t length) {
    std::string bytes;
    ReadRawText(stream, bytes, length);
    // ESC % G is the escape sequence that selects UTF-8. Any other content switches the texts that
    // follow back to the plain conversion.
    return TrimRightControls(bytes) == "\x1B%G";
}

void TIptc::ReadIptcDataset(TStream& stream, uint8_t record, uint8_t dataset, uint32_t length,
                            bool utf8) {
    const std::string name = IptcDatasetName(record, dataset);
    if (name.empty()) {
        SkipBytes(stream, length);
        return;
    }
    // ReadIptcValue moves past the data even when it returns nothing, so the stream is on the next
    // dataset afterwards.
    const std::string value(TrimRightControls(ReadIptcValue(stream, record, dataset, length, utf8)));
    if (value.empty()) return;
    // Datasets such as Keywords may occur many times: "sea" followed by "sky" ends up as "sea,
    // sky".
    const std::string old = GetValue(name);
    if (!old.empty())
        Values.SetValue(name, old + ", " + value);
    else
        AddValue(name, value);
}

std::string TIptc::ReadIptcValue(TStream& stream, uint8_t record, uint8_t dataset,
                                 uint32_t length, bool utf8) {
    if (dataset == 0 || (record == 3 && IsOneOf(dataset, {20, 30, 40, 50, 60, 84, 86, 140, 145}))) {
        const uint16_t n = stream.ReadUInt16BE();
        // The test keeps the unsigned subtraction from wrapping for lengths below 2.
        if (length > 2) SkipBytes(stream, length - 2);
        return std::to_string(n);
    }
    if (record == 3 && IsOneOf(dataset, {55, 64, 65, 90, 100, 102, 120, 130, 135})) {
        const uint8_t n = stream.ReadByte();
        // The cast makes the subtraction signed, so a length of 0 gives -1 and not a huge skip.
        SkipBytes(stream, static_cast<int64_t>(length) - 1);
        return std::to_string(n);
    }
    // Data of 256 bytes or more gives an empty value, which the caller drops; the longest text
    // kept has 255 bytes.
    if (length >= 256) {
        SkipBytes(stream, length);
        return {};
    }
    std::string bytes;
    ReadRawText(stream, bytes, length);
    if (record == 2) {
        if (IsOneOf(dataset, {30, 37, 55, 62})) {
            // "20240131" becomes "2024-01-31"; a date of another length stays as it is.
            if (bytes.size() == 8) bytes = bytes.substr(0, 4) + "-" + bytes.substr(4, 2) + "-" + bytes.substr(6);
        } else if (IsOneOf(dataset, {35, 38, 60, 63})) {
            // A time with its zone has 11 characters: "143005+0200" becomes "14:30:05+02:00". The
            // piece of 5 holds the seconds, the sign and the zone's hours.
            if (bytes.size() == 11)
                bytes = bytes.substr(0, 2) + ":" + bytes.substr(2, 2) + ":" + bytes.substr(4, 5) + ":" +
                        bytes.substr(9);
        } else if (dataset == 75) {
            // Letters other than these three are passed on unchanged, as are unknown orientation
            // codes below.
            if (bytes == "a")
                bytes = "morning";
            else if (bytes == "p")
                bytes = "evening";
            else if (bytes == "b")
                bytes = "both";
        } else if (dataset == 131) {
            if (bytes == "P")
                bytes = "Portrait";
            else if (bytes == "L")
                bytes = "Landscape";
            else if (bytes == "S")
                bytes = "Square";
        }
    }
    // Conversion comes last, because the rules above count and cut single bytes.
    return utf8 ? SanitizeUtf8(bytes) : AsciiToUtf8(bytes);
}

}  // namespace morv

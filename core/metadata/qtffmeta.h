#pragma once
// QuickTime, ISO base media (MP4, M4A), HEIF/AVIF and Canon CR3 reader: walks
// the atom tree for movie and track headers, user-data texts, item lists and
// HEIF items; embedded XMP and EXIF go to child readers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "metadata.h"

namespace morv {

// One "infe" entry of a HEIF item information box.
struct TQtffInformation {
    uint8_t Version = 0;
    std::string ItemType;  // blanks removed ("Exif", "mime", "uri"); empty for versions 0 and 1
    std::string ItemName;
    std::string ContentType;
    std::string ContentEncoding;
    std::string ItemUriType;
    uint16_t ProtectionIndex = 0;
    uint32_t ItemID = 0;
};

struct TQtffItemLocationExtent {
    uint64_t Index = 0;
    uint64_t Offset = 0;
    uint64_t Length = 0;
};

// One item of an "iloc" box.
struct TQtffItemLocation {
    uint64_t BaseOffset = 0;
    uint8_t Version = 0;
    uint32_t ItemID = 0;
    uint16_t DataReferenceIndex = 0;
    uint8_t ConstructionMethod = 0;
    std::vector<TQtffItemLocationExtent> Extents;
};

class TQtffMeta : public TMetaData {
public:
    // Of the track whose "mdia" atom is being read; cleared outside it.
    std::string HandlerType;      // "soun", "vide" or empty
    uint32_t VideoTimescale = 0;  // of the current video track
    uint32_t MediaTimescale = 0;  // from the current track's "mdhd"

    void LoadFromStream(TStream& stream) override;
    // "LocationISO6709" and "GPSCoordinates" become GPSLatitude, GPSLongitude
    // and GPSAltitude; other keys are stored as they are.
    void AddValue(const std::string& key, const std::string& value) override;

private:
    // The working lists of one "meta" atom.
    struct TMetaLists {
        std::vector<std::string> Keys;
        std::vector<std::pair<std::string, std::string>> Items;  // name, value
        std::vector<std::pair<std::string, TQtffInformation>> Infos;
        std::vector<std::pair<std::string, TQtffItemLocation>> Locations;
    };

    bool ReadSignature(TStream& s);
    void ReadAtom(TStream& s, int depth);
    void ReadContainer(TStream& s, int64_t n, int depth);
    void ReadMovieHeader(TStream& s);
    void ReadUserData(TStream& s, int64_t n);
    void ReadMeta(TStream& s, int64_t n);
    void ReadKeys(TStream& s, int64_t n, TMetaLists& lists);
    void ReadItemList(TStream& s, int64_t n, TMetaLists& lists);
    void ResolveItems(const TMetaLists& lists);
    void ReadItemInfo(TStream& s, int64_t n, TMetaLists& lists);
    void ReadItemLocations(TStream& s, int64_t n, TMetaLists& lists);
    void ReadItemProperties(TStream& s, int64_t n, bool inIpco);
    void ReadItemData(TStream& s, const TMetaLists& lists);
    void ReadXmpPacket(TStream& s, int64_t n);
    void ReadUuid(TStream& s, int64_t n);
    void ReadCr3Boxes(TStream& s, int64_t n);
    void ReadTrackHeader(TStream& s, int64_t n);
    void ApplyImageSize(uint32_t width, uint32_t height);
    void ReadMedia(TStream& s, int64_t n, int depth);
    void ReadMediaHeader(TStream& s, int64_t n);
    void ReadHandler(TStream& s, int64_t n);
    void ReadSampleDescriptions(TStream& s, int64_t n, int depth);
    void ReadSoundEntry(TStream& s, int64_t r, const std::string& format, int depth);
    void ReadVideoEntry(TStream& s, int64_t r, const std::string& format);
    void ReadEsds(TStream& s, int64_t n);
    void ReadBitRate(TStream& s, int64_t n);
    void AddBitRate(uint32_t maximum, uint32_t average);
    void ReadTimeToSample(TStream& s, int64_t n);
    void ReadSampleSizes(TStream& s, int64_t n);
    void ClearTrack();
};

}  // namespace morv

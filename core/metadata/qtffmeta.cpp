/*
 * Walks the nested atoms of QuickTime, MP4, HEIF and CR3 streams and stores movie, track, tag and
 * image data as values, with EXIF and XMP going to child readers. ReadAtom dispatches on the atom
 * type and then moves to the atom's end, so its handlers may stop early. Track state (HandlerType
 * and the two timescales) is set by ReadMedia's header atoms and used by the sample tables below
 * them. Results therefore depend on file order: the movie header before the tracks, and "mdhd"
 * before "hdlr" before "minf".
 */
#include "qtffmeta.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "MetaStreamText.h"
#include "RegexSearch.h"
#include "StuffDates.h"
#include "exif.h"
#include "xmp.h"
#include "Utf8.h"

namespace morv {

namespace {

// Atoms nested deeper than this are stepped over unread.
constexpr int kMaxDepth = 32;
// Seconds from 1904-01-01 (the QuickTime epoch) to 1970-01-01.
constexpr double kQuickTimeEpochOffset = 2082844800.0;

// ReadUuid compares these ids as raw bytes with an explicit length of 16, which leaves out the
// literal's closing zero.
const char kXmpUuid[] = "\xbe\x7a\xcf\xcb\x97\xa9\x42\xe8\x9c\x71\x99\x94\x91\xe3\xaf\xac";
const char kCr3Uuid[] = "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48";

// Atom id (raw bytes, 0xA9 for the copyright sign) -> key, for the "udta" text
// atoms and the "ilst" items.
const std::unordered_map<std::string, std::string>& QtffNameTable() {
    // Built once, on the first call; the language makes the initialisation of a local static wait
    // for a thread that is already running it.
    static const std::unordered_map<std::string, std::string> table = [] {
        // The 0xA9 escape is a literal of its own because a hex escape takes in every hex digit
        // that follows: written in one piece, the c of "cpy" would become part of the number.
        static const char* const rows[][2] = {
            {"\xA9" "inf", "Information"},     {"\xA9" "cpy", "Copyright"},
            {"\xA9" "ART", "Artist"},          {"\xA9" "fmt", "Format"},
            {"\xA9" "alb", "Album"},           {"\xA9" "gen", "Genre"},
            {"\xA9" "mak", "Make"},            {"\xA9" "mod", "Model"},
            {"\xA9" "too", "Encoder"},         {"\xA9" "nam", "Title"},
            {"\xA9" "arg", "Arranger"},        {"\xA9" "ark", "ArrangerKeywords"},
            {"\xA9" "cmt", "Comment"},         {"\xA9" "swk", "SongWriterKeywords"},
            {"\xA9" "swr", "SoftwareVersion"}, {"\xA9" "cok", "ComposerKeywords"},
            {"\xA9" "com", "Composer"},        {"\xA9" "wrt", "Composer"},
            {"\xA9" "dir", "Director"},        {"trkn", "Track"},
            {"\xA9" "prf", "Performers"},      {"\xA9" "prk", "PerformerKeywords"},
            {"\xA9" "snk", "SubtitleKeywords"}, {"\xA9" "snm", "Subtitle"},
            {"\xA9" "src", "SourceCredits"},   {"\xA9" "swf", "SongWriter"},
            {"\xA9" "trk", "Track"},           {"\xA9" "xyz", "GPSCoordinates"},
            {"aART", "AlbumArtist"},           {"disk", "Disk"},
        };
        std::unordered_map<std::string, std::string> t(29);
        for (const auto& row : rows) t.emplace(row[0], row[1]);
        return t;
    }();
    return table;
}

// start + length, saturated at the largest position.
int64_t EndOf(int64_t start, int64_t length) {
    if (length > std::numeric_limits<int64_t>::max() - start) return std::numeric_limits<int64_t>::max();
    return start + length;
}

// Sets the position to start + length; a target past the end of the stream
// becomes the end (the walks treat both alike).
void MoveTo(TStream& s, int64_t start, int64_t length) {
    // The length is compared with the room left, so the sum is formed only when it fits. With 100
    // bytes in the stream, start 40 and length 70, 70 exceeds 60 and the position becomes 100.
    const int64_t size = s.GetSize();
    s.SetPosition(length > size - start ? std::max(size, start) : start + length);
}

void Skip(TStream& s, int64_t n) { MoveTo(s, s.GetPosition(), n); }

// At most n bytes, and none beyond end.
uint32_t Within(TStream& s, int64_t n, int64_t end) {
    // A negative n or a position already past end gives 0. With n 50 and 20 bytes left the result
    // is 20, and the cap keeps the cast to 32 bits from cutting off high bits.
    const int64_t left = end - s.GetPosition();
    const int64_t take = std::max<int64_t>(0, std::min({n, left, int64_t{0xFFFFFFFF}}));
    return static_cast<uint32_t>(take);
}

uint32_t BigEndian32(const std::string& four) {
    uint32_t v = 0;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the
    // higher bits. The bytes 0, 0, 1, 2 give 258.
    for (unsigned char c : four) v = (v << 8) | c;
    return v;
}

std::string CodeText(const std::string& four) { return SystemAnsiToUtf8(four); }

// Rounds to a whole number before formatting; under the default rounding mode a half goes to the
// even neighbour, so 12.5 becomes 12.
std::string IntegerText(double value) { return FormatFloatFixed(std::nearbyint(value), 0); }

// The subtraction is done in double, so a date before 1970 becomes a negative time instead of
// wrapping around. A stored 2082844800 is exactly 1970-01-01.
std::string QuickTimeDate(uint64_t seconds) {
    return FormatItemDateTime(UnixUtcToDateTime(static_cast<double>(seconds) - kQuickTimeEpochOffset));
}

// Reads an atom header at the position. False, with the position at the end,
// when no valid header is there.
bool ReadAtomHeader(TStream& s, std::string& type, int64_t& payload) {
    const int64_t size = s.GetSize();
    // Leaving the position at the end makes the loops of the callers stop as well, since they all
    // test the position.
    auto fail = [&] {
        s.SetPosition(size);
        return false;
    };
    if (s.GetPosition() + 8 > size) return fail();
    const uint32_t atomSize = s.ReadUInt32BE();
    type = s.ReadBytes(4);
    // The 8 header bytes are already read, so this compares the atom's end with the stream's end.
    // It runs before the special sizes 0 and 1, which pass unless the size word itself is the
    // problem.
    if (s.GetPosition() + static_cast<int64_t>(atomSize) - 8 > size) return fail();
    if (atomSize == 0) return fail();  // size 0 ends the walk
    if (atomSize == 1) {
        // Size 1 announces a 64-bit size after the type, and that size counts all 16 header bytes.
        // A value below 16 wraps around, turns negative as a signed number and is refused. The
        // payload is not held against the stream size here; MoveTo stops at the end for it.
        const uint64_t big = s.ReadUInt64BE() - 16;
        if (static_cast<int64_t>(big) < 0) return fail();
        payload = static_cast<int64_t>(big);
        return true;
    }
    // Sizes 2 to 7 could not even hold the header.
    if (atomSize < 8) return fail();
    payload = static_cast<int64_t>(atomSize) - 8;
    return true;
}

// Children laid out as in "meta", "iprp" and "ipco": a size above 8 has its type
// read and handled; a non-zero size moves to the child's end, a zero size moves
// on by the 4 bytes read (the version word of an ISO "meta" box).
template <class Handler>
void WalkBoxChildren(TStream& s, int64_t n, Handler handle) {
    // The walk advances on every pass, by 4 bytes for a zero size and otherwise to childStart +
    // size, so it ends even on damaged data. Handlers need not consume their child, because the
    // move is measured from childStart and not from where they stopped.
    const int64_t start = s.GetPosition();
    while (s.GetPosition() - start < n && s.Remaining() >= 4) {
        const int64_t childStart = s.GetPosition();
        const uint32_t size = s.ReadUInt32BE();
        if (size > 8) {
            const std::string type = s.ReadBytes(4);
            handle(type, static_cast<int64_t>(size) - 8);
        }
        if (size != 0) MoveTo(s, childStart, size);
    }
}

// Reads a field whose width the file itself declares. Width 0 means the field is absent: nothing
// is consumed and the value is 0.
uint64_t ReadSized(TStream& s, int bytes) {
    if (bytes == 4) return s.ReadUInt32BE();
    if (bytes == 8) return s.ReadUInt64BE();
    return 0;
}

// Reads a descriptor length of at most four bytes, each giving 7 bits, with the high bit set while
// more follow. The bytes 0x81 0x05 give 1 * 128 + 5 = 133.
uint32_t ReadExpandableSize(TStream& s) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = s.ReadByte();
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    return v;
}

// com.apple.quicktime.location.ISO6709 -> LocationISO6709.
std::string KeyNameOf(std::string name) {
    static const std::string prefix = "com.apple.quicktime.";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '.') continue;
        // The test looks at the source text and not at the output, because the dot that starts a
        // new word has already been dropped there.
        if ((i == 0 || name[i - 1] == '.') && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

// One ISO 6709 angle as "37 deg 47' 8.88\" N"; empty when the digits have an
// unexpected layout.
std::string Iso6709Angle(const std::string& digits, const char* hemisphere, bool longitude) {
    const std::size_t dot = digits.find('.');
    // p is the 1-based place of the decimal point, or 0 without one. It tells the layouts apart by
    // the count of digits before the point: degrees, degrees with minutes, or all three parts. A
    // longitude has one more degree digit, so its limits are one higher.
    const int p = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    // The start is clamped to the length because substr throws when it begins past the end.
    auto num = [&](std::size_t from, std::size_t count = std::string::npos) {
        return StrToFloatDef(digits.substr(std::min(from, digits.size()), count), 0);
    };
    double deg = 0, min = 0, sec = 0;
    // Decimal degrees: 37.7858 leaves 0.7858 * 60 = 47.148 minutes, and 0.148 * 60 = 8.88 seconds.
    if (p < 4 || (longitude && p == 4)) {
        deg = num(0);
        min = (deg - std::trunc(deg)) * 60;
        sec = (min - std::trunc(min)) * 60;
    } else if (p == (longitude ? 6 : 5)) {
        deg = num(0, static_cast<std::size_t>(p - 3));
        min = num(static_cast<std::size_t>(p - 3));
        sec = (min - std::trunc(min)) * 60;
    } else if (p == (longitude ? 8 : 7)) {
        // All three parts: in 374708.88 p is 7, so the degrees are 37, the minutes the two digits
        // 47, and the seconds 08.88.
        deg = num(0, static_cast<std::size_t>(p - 5));
        min = num(static_cast<std::size_t>(p - 5), 2);
        sec = num(static_cast<std::size_t>(p - 3));
    } else {
        return std::string();
    }
    // Degrees and minutes are cut off before formatting, since their fractions are already carried
    // in the smaller units and rounding would count them twice.
    return FormatFloatFixed(std::trunc(deg), 0) + " deg " + FormatFloatFixed(std::trunc(min), 0) + "' " +
           FormatFloatFixed(sec, 2) + "\" " + hemisphere;
}

}  // namespace

// Every value that the handlers add through this override passes here, so a location from a "keys"
// name or from a user data atom is split the same way. The text "+37.7858-122.4064+012.5/" becomes
// a latitude N, a longitude W and the altitude 12.5. A location that does not match the pattern
// adds nothing, and text after the matched part is ignored.
void TQtffMeta::AddValue(const std::string& key, const std::string& value) {
    if (key != "LocationISO6709" && key != "GPSCoordinates") {
        TMetaData::AddValue(key, value);
        return;
    }
    // Readers run on several threads at once: the compiled form is the thread's own.
    std::vector<TRegexGroup> groups;
    if (!RegexSearch("^([+\\-])([\\d\\.]+)([+\\-])([\\d\\.]+)([+\\-])?([\\d\\.]+)?/?", value, false, groups))
        return;
    // The altitude groups are optional; one that took no part in the match reads as empty.
    auto group = [&](size_t g) {
        return g < groups.size() && groups[g].matched ? value.substr(groups[g].offset, groups[g].length)
                                                      : std::string();
    };
    const std::string latSign = group(1), lat = group(2), lonSign = group(3), lon = group(4);
    const std::string altSign = group(5);
    std::string alt = group(6);
    TMetaData::AddValue("GPSLatitude", Iso6709Angle(lat, latSign == "+" ? "N" : "S", false));
    TMetaData::AddValue("GPSLongitude", Iso6709Angle(lon, lonSign == "+" ? "E" : "W", true));
    // Leading zeros go, so 012.5 becomes 12.5. For all zeros the search finds nothing, the minimum
    // turns that into the full length, and the altitude is left empty.
    alt.erase(0, std::min(alt.find_first_not_of('0'), alt.size()));
    if (!alt.empty() && altSign == "-") alt = "-" + alt;
    TMetaData::AddValue("GPSAltitude", alt);
}

// The first atom decides whether the stream is read at all. ReadSignature consumes it, and the
// loop takes the atoms after it at depth 0.
void TQtffMeta::LoadFromStream(TStream& stream) {
    QtffNameTable();
    if (!ReadSignature(stream)) return;
    while (stream.GetPosition() + 8 <= stream.GetSize()) ReadAtom(stream, 0);
}

bool TQtffMeta::ReadSignature(TStream& s) {
    if (s.Remaining() < 8) return false;
    const uint32_t size = s.ReadUInt32BE();
    const std::string type = s.ReadBytes(4);
    if (type == "moov") return true;  // its children follow
    if (type == "ftyp") {
        if (s.Remaining() < 4) return false;
        // The major brand directly follows the header. Header and brand are the 12 bytes taken off
        // below, so an atom of 24 bytes has 12 more to skip.
        Values.AddValue("HeaderFileType", std::string(TrimControls(CodeText(s.ReadBytes(4)))));
        Skip(s, static_cast<int64_t>(size) - 12);
        return true;
    }
    if (type == "pnot") {
        Skip(s, static_cast<int64_t>(size) - 8);
        return true;
    }
    return false;
}

// Reads one atom and leaves the stream behind it, except for "moov", where it stops after the
// header. A movie's tracks are thus read by the caller's loop, at the same depth as "moov" itself.
void TQtffMeta::ReadAtom(TStream& s, int depth) {
    std::string type;
    int64_t len = 0;
    if (!ReadAtomHeader(s, type, len)) return;
    const int64_t start = s.GetPosition();
    // Only the handlers that can lead back here receive the depth. Beyond the limit the atom is
    // still stepped over below, so the walk goes on behind it.
    if (depth <= kMaxDepth) {
        if (type == "mvhd") ReadMovieHeader(s);
        else if (type == "udta") ReadUserData(s, len);
        else if (type == "trak" || type == "minf" || type == "stbl") ReadContainer(s, len, depth);
        else if (type == "meta") ReadMeta(s, len);
        else if (type == "XMP_") ReadXmpPacket(s, len);
        else if (type == "uuid") ReadUuid(s, len);
        else if (type == "tkhd") ReadTrackHeader(s, len);
        else if (type == "mdia") ReadMedia(s, len, depth);
        else if (type == "stsd") ReadSampleDescriptions(s, len, depth);
        else if (type == "stts") ReadTimeToSample(s, len);
        else if (type == "esds") ReadEsds(s, len);
        else if (type == "btrt") ReadBitRate(s, len);
        else if (type == "stsz") ReadSampleSizes(s, len);
    }
    // "moov" is entered wherever it stands: its children are read next.
    if (type != "moov") MoveTo(s, start, len);
}

// Reads child atoms until n bytes are used up, each one level deeper.
void TQtffMeta::ReadContainer(TStream& s, int64_t n, int depth) {
    const int64_t start = s.GetPosition();
    while (s.GetPosition() - start < n) {
        const int64_t before = s.GetPosition();
        ReadAtom(s, depth + 1);
        // A 64-bit size can claim more than the stream holds. At the end of the stream ReadAtom no
        // longer advances, and without this test the loop would never finish.
        if (s.GetPosition() <= before) {
            s.SetPosition(s.GetSize());
            return;
        }
    }
}

void TQtffMeta::ReadMovieHeader(TStream& s) {
    const uint8_t version = s.ReadByte();
    SkipBytes(s, 3);
    uint64_t created = 0, modified = 0, duration = 0;
    uint32_t scale = 0;
    // Version 1 widens both dates and the duration to 64 bits, while the time scale stays at 32.
    if (version == 1) {
        created = s.ReadUInt64BE();
        modified = s.ReadUInt64BE();
        scale = s.ReadUInt32BE();
        duration = s.ReadUInt64BE();
    } else {
        created = s.ReadUInt32BE();
        modified = s.ReadUInt32BE();
        scale = s.ReadUInt32BE();
        duration = s.ReadUInt32BE();
    }
    // The duration counts units of 1 / scale second: 90000 at scale 600 is 150 seconds.
    // ReadSampleSizes reads this whole number back, so the movie header has to come before the
    // tracks.
    if (scale != 0 && duration != 0) AddValue("Duration", IntegerText(static_cast<double>(duration) / scale));
    // Zero means that no date was stored; converting it would give 1904.
    if (created != 0) AddValue("CreationTime", QuickTimeDate(created));
    if (modified != 0) AddValue("ModifyTime", QuickTimeDate(modified));
}

void TQtffMeta::ReadUserData(TStream& s, int64_t n) {
    if (n < 8) return;  // no child fits
    const int64_t start = s.GetPosition();
    const auto& table = QtffNameTable();
    while (true) {
        const uint32_t size = s.ReadUInt32BE();
        // A size below 8 is no atom. This also catches the zero word that may close a user data
        // list.
        if (size < 8) return;
        const std::string type = s.ReadBytes(4);
        auto it = table.find(type);
        if (it != table.end()) {
            const uint16_t length = s.ReadUInt16BE();
            const uint16_t language = s.ReadUInt16BE();
            // Macintosh language codes (below 0x400) go with Mac Roman text; a
            // packed ISO 639 code goes with UTF-8.
            std::string text;
            if (language < 0x400)
                ReadMacRomanText(s, text, length);
            else
                ReadUtf8Text(s, text, length);
            AddValue(it->second, text);
        } else if (type == "meta") {
            ReadMeta(s, static_cast<int64_t>(size) - 8);
        } else if (type == "XMP_") {
            ReadXmpPacket(s, static_cast<int64_t>(size) - 8);
        } else {
            // The 8 bytes taken off are the size and type already read.
            Skip(s, static_cast<int64_t>(size) - 8);
        }
        if (StreamAtEnd(s) || size == 8 || s.GetPosition() >= EndOf(start, n)) return;
    }
}

void TQtffMeta::ReadMeta(TStream& s, int64_t n) {
    // The lists belong to this one "meta" atom. They are collected first and combined after the
    // walk, because an item may stand before the names or locations it refers to.
    TMetaLists lists;
    WalkBoxChildren(s, n, [&](const std::string& type, int64_t len) {
        if (type == "keys") ReadKeys(s, len, lists);
        else if (type == "ilst") ReadItemList(s, len, lists);
        else if (type == "iinf") ReadItemInfo(s, len, lists);
        else if (type == "iloc") ReadItemLocations(s, len, lists);
        else if (type == "iprp") ReadItemProperties(s, len, false);
    });
    if (!lists.Items.empty()) ResolveItems(lists);
    if (!lists.Infos.empty() && !lists.Locations.empty()) ReadItemData(s, lists);
}

void TQtffMeta::ReadKeys(TStream& s, int64_t n, TMetaLists& lists) {
    const int64_t start = s.GetPosition();
    const int64_t end = EndOf(start, n);
    if (s.ReadUInt32BE() != 0) {
        // Another version or flags word means an unknown layout; of the n bytes, 4 are already
        // read.
        Skip(s, n - 4);
        return;
    }
    SkipBytes(s, 4);  // entry count
    while (s.GetPosition() - start < n) {
        const uint32_t size = s.ReadUInt32BE();
        SkipBytes(s, 4);  // namespace
        if (size < 8) return;
        std::string name;
        // The stored size includes its own word and the namespace, hence the 8 taken off. Within
        // keeps a wrong size from reading past the atom.
        ReadUtf8Text(s, name, Within(s, static_cast<int64_t>(size) - 8, end));
        // The place in this list is the meaning: item index 1 refers to the first name, so an
        // entry must not be left out or moved.
        lists.Keys.push_back(KeyNameOf(name));
    }
}

void TQtffMeta::ReadItemList(TStream& s, int64_t n, TMetaLists& lists) {
    const int64_t start = s.GetPosition();
    while (s.GetPosition() - start < n) {
        const uint32_t size = s.ReadUInt32BE();
        const std::string type = s.ReadBytes(4);
        const int64_t payload = s.GetPosition();
        if (size < 8) return;  // would read the same item again
        const int64_t itemEnd = EndOf(payload, static_cast<int64_t>(size) - 8);
        // A first byte of 0 makes the type a 1-based index into the "keys" names.
        const std::string name = type[0] == 0 ? std::to_string(BigEndian32(type)) : type;
        // Only the first child of an item is looked at, and it has to be "data"; what remains of
        // the item is skipped at the end of the loop.
        const uint32_t childSize = s.ReadUInt32BE();
        if (s.ReadBytes(4) == "data") {
            const uint32_t indicator = s.ReadUInt32BE();
            const uint32_t locale = s.ReadUInt32BE();
            if (locale == 0) {
                // The child's size counts 16 bytes before the value: size, type, indicator and
                // locale.
                const int64_t dataLen = static_cast<int64_t>(childSize) - 16;
                std::string value;
                // Indicator 1 marks UTF-8 text.
                if (indicator == 1) {
                    ReadUtf8Text(s, value, Within(s, dataLen, itemEnd));
                    value = std::string(TrimControls(value));
                } else if (indicator == 0 && (name == "trkn" || name == "disk")) {
                    if (dataLen >= 1) {
                        // Track and disk numbers are binary: two unused bytes, the number, then
                        // the total. The bytes 0, 0, 0, 3, 0, 12 give "3 of 12".
                        SkipBytes(s, 2);
                        value = std::to_string(s.ReadUInt16BE());
                        if (dataLen >= 2) value += " of " + std::to_string(s.ReadUInt16BE());
                    }
                }
                // An item of another kind is stored with an empty value.
                lists.Items.emplace_back(name, value);
            }
        }
        MoveTo(s, payload, static_cast<int64_t>(size) - 8);
    }
}

// Four-character names are looked up as atom ids; other names are indexes into Keys. With the keys
// Make and Model, item "2" sets Model.
void TQtffMeta::ResolveItems(const TMetaLists& lists) {
    const auto& table = QtffNameTable();
    for (const auto& [name, value] : lists.Items) {
        if (name.size() == 4) {
            auto it = table.find(name);
            if (it != table.end()) AddValue(it->second, value);
        } else {
            const int32_t index = StrToIntDef(name, 0);
            // Text that is no number becomes 0 and fails the lower bound, and an index beyond the
            // list is dropped.
            if (index >= 1 && static_cast<std::size_t>(index) <= lists.Keys.size())
                AddValue(lists.Keys[static_cast<std::size_t>(index) - 1], value);
        }
    }
}

void TQtffMeta::ReadItemInfo(TStream& s, int64_t n, TMetaLists& lists) {
    const int64_t start = s.GetPosition();
    // The entry count is 32 bits wide when the version word is not zero, else 16. Its value is not
    // needed, because the loop runs by length.
    if (s.ReadUInt32BE() != 0)
        s.ReadUInt32BE();
    else
        s.ReadUInt16BE();
    while (s.GetPosition() - start < n) {
        const uint32_t size = s.ReadUInt32BE();
        const std::string type = s.ReadBytes(4);
        const int64_t payload = s.GetPosition();
        if (size < 8) return;  // would read the same entry again
        if (type == "infe") {
            TQtffInformation info;
            info.Version = s.ReadByte();
            SkipBytes(s, 3);
            if (info.Version <= 1) {
                info.ItemID = s.ReadUInt16BE();
                info.ProtectionIndex = s.ReadUInt16BE();
                ReadZeroTerminatedUtf8(s, info.ItemName);
                ReadZeroTerminatedUtf8(s, info.ContentType);
                ReadZeroTerminatedUtf8(s, info.ContentEncoding);
            } else if (info.Version <= 3) {
                // Version 2 stores the item id in 16 bits and version 3 in 32.
                info.ItemID = info.Version == 2 ? s.ReadUInt16BE() : s.ReadUInt32BE();
                info.ProtectionIndex = s.ReadUInt16BE();
                info.ItemType = std::string(TrimControls(CodeText(s.ReadBytes(4))));
                ReadZeroTerminatedUtf8(s, info.ItemName);
                if (info.ItemType == "mime") {
                    ReadZeroTerminatedUtf8(s, info.ContentType);
                    ReadZeroTerminatedUtf8(s, info.ContentEncoding);
                } else if (info.ItemType == "uri") {
                    ReadZeroTerminatedAscii(s, info.ItemUriType);
                }
            }
            // Only the kinds that ReadItemData can use are kept. Writing the id first does no harm
            // to the move, since std::move is only a cast and the entry is taken over inside
            // emplace_back.
            if (info.ItemType == "Exif" || info.ItemType == "mime")
                lists.Infos.emplace_back(std::to_string(info.ItemID), std::move(info));
        }
        MoveTo(s, payload, static_cast<int64_t>(size) - 8);
    }
}

void TQtffMeta::ReadItemLocations(TStream& s, int64_t n, TMetaLists& lists) {
    const int64_t start = s.GetPosition();
    const int64_t end = EndOf(start, n);
    const uint8_t version = s.ReadByte();
    SkipBytes(s, 3);
    const uint16_t sizes = s.ReadUInt16BE();
    // Four 4-bit widths share one word: 0x4400 means 4-byte offsets and lengths, with no base
    // offset and no index.
    const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15,
              indexSize = sizes & 15;
    auto valid = [](int v) { return v == 0 || v == 4 || v == 8; };
    // With a width other than 0, 4 or 8 the entries could not be told apart, so the whole list is
    // skipped.
    if (version <= 2 && valid(offsetSize) && valid(lengthSize) && valid(baseSize)) {
        const uint32_t count = version == 2 ? s.ReadUInt32BE() : s.ReadUInt16BE();
        // Items lie inside the box: a count that runs past it ends the list.
        for (uint32_t i = 0; i < count && s.GetPosition() < end; ++i) {
            TQtffItemLocation loc;
            loc.Version = version;
            loc.ItemID = version == 2 ? s.ReadUInt32BE() : s.ReadUInt16BE();
            // The construction method is the low 4 bits of its word.
            if (version >= 1) loc.ConstructionMethod = static_cast<uint8_t>(s.ReadUInt16BE() & 15);
            loc.DataReferenceIndex = s.ReadUInt16BE();
            loc.BaseOffset = ReadSized(s, baseSize);
            const uint16_t extents = s.ReadUInt16BE();
            for (uint16_t e = 0; e < extents; ++e) {
                TQtffItemLocationExtent ext;
                if (version >= 1 && indexSize != 0) ext.Index = ReadSized(s, indexSize);
                ext.Offset = ReadSized(s, offsetSize);
                ext.Length = ReadSized(s, lengthSize);
                // An empty extent adds no bytes to the item.
                if (ext.Length != 0) loc.Extents.push_back(ext);
            }
            if (!loc.Extents.empty()) lists.Locations.emplace_back(std::to_string(loc.ItemID), std::move(loc));
        }
    }
    // Also corrects the position when the last entry ran past the end of the box.
    MoveTo(s, start, n);
}

// Called twice on the way down: first for the children of "iprp", then with inIpco set for those
// of "ipco". Image sizes count only at the second level.
void TQtffMeta::ReadItemProperties(TStream& s, int64_t n, bool inIpco) {
    WalkBoxChildren(s, n, [&](const std::string& type, int64_t len) {
        if (!inIpco && type == "ipco") {
            ReadItemProperties(s, len, true);
        } else if (inIpco && type == "ispe" && len == 12) {
            SkipBytes(s, 4);
            const uint32_t width = s.ReadUInt32BE();
            const uint32_t height = s.ReadUInt32BE();
            ApplyImageSize(width, height);
        }
    });
}

// Puts each EXIF or XMP item together from its extents in memory and passes it to a child reader.
// An item without a location, or with an extent outside the file, is left out while the others are
// still read.
void TQtffMeta::ReadItemData(TStream& s, const TMetaLists& lists) {
    const int64_t saved = s.GetPosition();
    const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(s.GetSize(), 0));
    for (const auto& entry : lists.Infos) {
        const std::string& id = entry.first;
        const TQtffInformation& info = entry.second;
        const bool exif = info.ItemType == "Exif";
        // A "mime" item counts as XMP only with the RDF content type.
        if (!exif && !(info.ItemType == "mime" && info.ContentType == "application/rdf+xml")) continue;
        auto loc = std::find_if(lists.Locations.begin(), lists.Locations.end(),
                                [&](const auto& l) { return l.first == id; });
        if (loc == lists.Locations.end() || loc->second.Extents.empty()) continue;
        // Every byte of the item must lie in the file.
        bool inside = true;
        uint64_t total = 0;
        for (const auto& ext : loc->second.Extents) {
            const uint64_t from = loc->second.BaseOffset + ext.Offset;
            // The first test catches a sum that wrapped around 64 bits. The second has to come
            // before the third, because size - from is meaningful only when from is not past the
            // end.
            if (from < ext.Offset || from > size || ext.Length > size - from) inside = false;
            // Extents may overlap, so each can fit while the sum is far larger than the file; the
            // total limits the copy to the file's size. Taking the minimum keeps the sum itself
            // from overflowing.
            total += std::min(ext.Length, size);
            if (total > size) inside = false;
        }
        if (!inside) continue;
        TMemoryStream data;
        for (const auto& ext : loc->second.Extents) {
            s.SetPosition(static_cast<int64_t>(loc->second.BaseOffset + ext.Offset));
            data.CopyFrom(s, static_cast<int64_t>(ext.Length));
        }
        // Copying leaves the position behind the last byte, and the readers below start from the
        // current one.
        data.SetPosition(0);
        if (data.GetSize() == 0) continue;
        if (exif) {
            SkipBytes(data, 4);  // offset of the TIFF header
            char sig[4];
            if (data.Read(sig, 4) != 4 || std::memcmp(sig, "Exif", 4) != 0) continue;
            const std::string& bytes = data.Data();
            std::size_t p = static_cast<std::size_t>(data.GetPosition());
            while (p < bytes.size() && bytes[p] == 0) ++p;
            data.SetPosition(static_cast<int64_t>(p));
            GetOrAddChild<TExif>(cpExif)->LoadFromStream(data);
        } else {
            GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(data);
        }
    }
    // ReadUserData goes on from the current position after ReadMeta, so the jumps to the item data
    // must be undone.
    s.SetPosition(saved);
}

void TQtffMeta::ReadXmpPacket(TStream& s, int64_t n) {
    if (n <= 0) return;
    TMemoryStream packet;
    CopyBlock(s, packet, n);
    GetOrAddChild<TXmp>(cpXmp)->LoadFromStream(packet);
}

void TQtffMeta::ReadUuid(TStream& s, int64_t n) {
    if (n < 16) {
        Skip(s, n);
        return;
    }
    const std::string id = s.ReadBytes(16);
    if (id == std::string(kXmpUuid, 16))
        ReadXmpPacket(s, n - 16);
    else if (id == std::string(kCr3Uuid, 16))
        ReadCr3Boxes(s, n - 16);
    else
        Skip(s, n - 16);
}

// Reads the boxes inside the CR3 "uuid" atom. "CMT1" and "CMT2" hold separate EXIF blocks and are
// loaded into the same child.
void TQtffMeta::ReadCr3Boxes(TStream& s, int64_t n) {
    const int64_t start = s.GetPosition();
    while (true) {
        const uint32_t size = s.ReadUInt32BE();
        if (size < 8) return;
        const std::string type = s.ReadBytes(4);
        const int64_t payload = s.GetPosition();
        const int64_t len = static_cast<int64_t>(size) - 8;
        if (type == "CMT1" || type == "CMT2") {
            if (len > 0) {
                TMemoryStream block;
                CopyBlock(s, block, len);
                GetOrAddChild<TExif>(cpExif)->LoadFromStream(block);
            }
        } else if (type == "THMB") {
            // The thumbnail JPEG follows the box's own 16-byte header.
            if (len > 16) {
                // The offset is a position in the whole stream and not in the box. With the
                // payload at 1000 and a len of 5016, the image starts at 1016 and has 5000 bytes.
                EmbeddedOffset = payload + 16;
                EmbeddedLength = len - 16;
            }
            Skip(s, len);
        } else {
            Skip(s, len);
        }
        // An empty box ends the list, as does the end of the atom or of the stream.
        if (StreamAtEnd(s) || len == 0 || s.GetPosition() >= EndOf(start, n)) return;
    }
}

void TQtffMeta::ReadTrackHeader(TStream& s, int64_t n) {
    if (n != 84) return;  // version 0 only
    // Width and height are the last 8 of the 84 bytes. Both are 16.16 fixed-point numbers, so the
    // whole part is read and the 2 fraction bytes are skipped.
    SkipBytes(s, 76);
    const uint16_t width = s.ReadUInt16BE();
    SkipBytes(s, 2);
    const uint16_t height = s.ReadUInt16BE();
    SkipBytes(s, 2);
    ApplyImageSize(width, height);
}

// Keeps one size for the file out of those that tracks and image properties offer. The 0 by 0 of a
// sound track may be stored first, but a real size replaces it later.
void TQtffMeta::ApplyImageSize(uint32_t width, uint32_t height) {
    auto clamp = [](uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, 0x7FFFFFFF)); };
    std::string w, h;
    if (Values.TryGetValue("ImageWidth", w) && Values.TryGetValue("ImageHeight", h)) {
        // One larger side is enough, and both values change together so that they stay a pair from
        // one source: after 1920 by 1080, a size of 1080 by 1920 wins by its height.
        if (width > StrToInt64Def(w, 0) || height > StrToInt64Def(h, 0)) {
            Values.SetValue("ImageWidth", std::to_string(clamp(width)));
            Values.SetValue("ImageHeight", std::to_string(clamp(height)));
        }
        return;
    }
    AddInteger("ImageWidth", clamp(width));
    AddInteger("ImageHeight", clamp(height));
}

// Called before and after each "mdia", so no track sees the handler or the timescales of another
// one.
void TQtffMeta::ClearTrack() {
    HandlerType.clear();
    VideoTimescale = 0;
    MediaTimescale = 0;
}

void TQtffMeta::ReadMedia(TStream& s, int64_t n, int depth) {
    ClearTrack();
    const int64_t start = s.GetPosition();
    while (s.GetPosition() - start < n) {
        const uint32_t size = s.ReadUInt32BE();
        if (size < 8) break;
        const std::string type = s.ReadBytes(4);
        const int64_t len = static_cast<int64_t>(size) - 8;
        // The tables under "minf" need the handler type and timescale, which the other two
        // branches set. They are read with those values only when "mdhd" and "hdlr" stand before
        // "minf".
        if (type == "minf")
            ReadContainer(s, len, depth + 1);
        else if (type == "hdlr")
            ReadHandler(s, len);
        else if (type == "mdhd")
            ReadMediaHeader(s, len);
        else
            Skip(s, len);
    }
    ClearTrack();
}

void TQtffMeta::ReadMediaHeader(TStream& s, int64_t n) {
    const int64_t payload = s.GetPosition();
    const uint8_t version = s.ReadByte();
    SkipBytes(s, 3);
    // Skips the creation and modification dates, which are 64 bits each in version 1 and 32
    // otherwise.
    SkipBytes(s, version == 1 ? 16 : 8);
    MediaTimescale = s.ReadUInt32BE();
    MoveTo(s, payload, n);
}

void TQtffMeta::ReadHandler(TStream& s, int64_t n) {
    const int64_t payload = s.GetPosition();
    if (n >= 24) {
        SkipBytes(s, 8);
        const std::string type = s.ReadBytes(4);
        // Other handler types are stored as empty, which makes the sample table methods pass over
        // the track.
        HandlerType = (type == "soun" || type == "vide") ? type : std::string();
        // Takes the value that ReadMediaHeader left behind; without one, ReadTimeToSample gives no
        // frame rate.
        if (HandlerType == "vide" && MediaTimescale != 0) VideoTimescale = MediaTimescale;
    }
    MoveTo(s, payload, n);
}

void TQtffMeta::ReadSampleDescriptions(TStream& s, int64_t n, int depth) {
    const int64_t payload = s.GetPosition();
    SkipBytes(s, 4);
    // Only the first description is read. Its 16 leading bytes (size, format, reserved bytes and
    // reference index) are taken off the entry size to give rest.
    if (s.ReadUInt32BE() >= 1) {
        const uint32_t entrySize = s.ReadUInt32BE();
        const std::string format = CodeText(s.ReadBytes(4));
        SkipBytes(s, 8);  // reserved, data reference index
        const int64_t rest = static_cast<int64_t>(entrySize) - 16;
        if (HandlerType == "soun")
            ReadSoundEntry(s, rest, format, depth);
        else if (HandlerType == "vide")
            ReadVideoEntry(s, rest, format);
    }
    MoveTo(s, payload, n);
}

void TQtffMeta::ReadSoundEntry(TStream& s, int64_t r, const std::string& format, int depth) {
    // The fixed fields below take exactly 20 bytes.
    if (r < 20) return;
    const int64_t end = EndOf(s.GetPosition(), r);
    AddValue("AudioFormat", format);
    SkipBytes(s, 8);
    AddInteger("AudioChannels", s.ReadUInt16BE());
    const uint16_t sampleSize = s.ReadUInt16BE();
    if (sampleSize != 0) AddValue("AudioSampleType", std::to_string(sampleSize) + "bit");
    SkipBytes(s, 4);
    // The rate is a 16.16 fixed-point number: 0xAC440000 shifted by 16 is 44100.
    AddInteger("AudioSampleRate", static_cast<int32_t>(s.ReadUInt32BE() >> 16));
    while (end - s.GetPosition() >= 8) {
        const uint32_t size = s.ReadUInt32BE();
        if (size < 8) break;
        const std::string type = s.ReadBytes(4);
        const int64_t payload = s.GetPosition();
        const int64_t len = static_cast<int64_t>(size) - 8;
        if (type == "wave") {
            // A "wave" atom wraps further atoms, so an "esds" inside it is reached through
            // ReadAtom.
            ReadContainer(s, len, depth + 1);
            continue;
        }
        if (type == "esds")
            ReadEsds(s, len);
        else if (type == "btrt")
            ReadBitRate(s, len);
        MoveTo(s, payload, len);
    }
}

void TQtffMeta::ReadVideoEntry(TStream& s, int64_t r, const std::string& format) {
    // The fixed fields add up to 70 bytes.
    if (r < 70) return;
    AddValue("CompressorID", format);
    SkipBytes(s, 20);  // version, revision, vendor, quality words, width, height
    AddInteger("XResolution", s.ReadUInt16BE());
    SkipBytes(s, 2);
    AddInteger("YResolution", s.ReadUInt16BE());
    SkipBytes(s, 2);
    SkipBytes(s, 6);  // data size, frame count
    const uint8_t nameLength = s.ReadByte();
    // The name field always takes 31 bytes after its length byte, whatever the length says, or the
    // bit depth would be read from the wrong place. A length above 31 is cut by substr.
    const std::string name = s.ReadBytes(31);
    if (nameLength != 0) AddValue("CompressorName", SystemAnsiToUtf8(name.substr(0, nameLength)));
    AddInteger("BitDepth", s.ReadUInt16BE());
    SkipBytes(s, 2);
}

void TQtffMeta::ReadEsds(TStream& s, int64_t n) {
    const int64_t payload = s.GetPosition();
    if (n > 3) {
        s.ReadUInt32BE();  // version and flags
        // Two nested descriptors lead to the bit rates: tag 3, then tag 4 inside it. The skipped
        // bytes are their fixed fields, and the lengths are read only to get past them.
        if (s.ReadByte() == 3) {
            ReadExpandableSize(s);
            SkipBytes(s, 3);
            if (s.ReadByte() == 4) {
                ReadExpandableSize(s);
                SkipBytes(s, 5);
                const uint32_t maximum = s.ReadUInt32BE();
                const uint32_t average = s.ReadUInt32BE();
                AddBitRate(maximum, average);
            }
        }
    }
    MoveTo(s, payload, n);
}

void TQtffMeta::ReadBitRate(TStream& s, int64_t n) {
    if (n < 12) {
        Skip(s, n);
        return;
    }
    s.ReadUInt32BE();  // buffer size
    const uint32_t maximum = s.ReadUInt32BE();
    const uint32_t average = s.ReadUInt32BE();
    AddBitRate(maximum, average);
}

void TQtffMeta::AddBitRate(uint32_t maximum, uint32_t average) {
    // The average is preferred: average 0 with maximum 128000 gives 128000. If both are 0 nothing
    // is stored, and ReadSampleSizes can still work out a rate.
    const uint32_t rate = average != 0 ? average : maximum;
    if (rate != 0) AddValue("AudioBitrate", std::to_string(rate));
}

void TQtffMeta::ReadTimeToSample(TStream& s, int64_t n) {
    const int64_t payload = s.GetPosition();
    if (HandlerType == "vide") {
        const int64_t end = EndOf(payload, n);
        SkipBytes(s, 4);
        const uint32_t count = s.ReadUInt32BE();
        // At most 11 table entries are used, so the rate can rest on the start of the track alone.
        const uint32_t entries = std::min<uint32_t>(count, 11);
        uint64_t samples = 0, time = 0;
        for (uint32_t i = 0; i < entries && s.GetPosition() < end; ++i) {
            const uint32_t sampleCount = s.ReadUInt32BE();
            const uint32_t sampleDelta = s.ReadUInt32BE();
            samples += sampleCount;
            // Widened before multiplying, as the product of two 32-bit numbers can need 64 bits.
            time += static_cast<uint64_t>(sampleCount) * sampleDelta;
        }
        if (samples != 0 && time != 0 && VideoTimescale != 0) {
            // Samples per second: with timescale 30000 and 300 samples of 1001 units each, 30000 *
            // 300 / 300300 is 29.97.
            const double rate = static_cast<double>(VideoTimescale) * static_cast<double>(samples) /
                                static_cast<double>(time);
            // Rates outside 1 to 120 are dropped. Two decimals would turn 23.976 into 23.98, so
            // that rate alone gets three.
            if (rate >= 1 && rate <= 120)
                AddValue("FrameRate", ExifFormatFloat(rate, rate > 23.97 && rate < 23.98 ? 3 : 2));
        }
    }
    MoveTo(s, payload, n);
}

void TQtffMeta::ReadSampleSizes(TStream& s, int64_t n) {
    const int64_t payload = s.GetPosition();
    // The sizes only serve a sound track that has no bit rate yet.
    std::string duration;
    // Needs the movie duration and any stored bit rate to be known already, so "mvhd" and "stsd"
    // must have been read before.
    const bool wanted = HandlerType == "soun" && !Values.ContainsKey("AudioBitrate") &&
                        Values.TryGetValue("Duration", duration) && StrToInt64Def(duration, 0) > 0;
    if (n > 11 && wanted) {
        SkipBytes(s, 4);
        const uint32_t common = s.ReadUInt32BE();
        const uint32_t count = s.ReadUInt32BE();
        uint64_t total = 0;
        // A common size means that all samples are equal and no table follows.
        if (common != 0) {
            total = static_cast<uint64_t>(common) * count;
        } else {
            uint64_t sum = 0;
            const uint32_t read = std::min<uint32_t>(count, 1000);
            for (uint32_t i = 0; i < read && s.Remaining() >= 4; ++i) sum += s.ReadUInt32BE();
            if (count > 1000) {
                Skip(s, static_cast<int64_t>(count - 1000) * 4);
                // Long tables are estimated from their first 1000 sizes: a sum of 400000 is 400 on
                // average, and 5000 samples then make 2000000 bytes. Over 100 seconds that is
                // 160000 bits per second.
                total = static_cast<uint64_t>(count) * (sum / 1000);
            } else {
                total = sum;
            }
        }
        if (total != 0)
            AddValue("AudioBitrate", IntegerText(static_cast<double>(total) * 8 / StrToInt64Def(duration, 0)));
    }
    MoveTo(s, payload, n);
}

}  // namespace morv

/*
 * Reads an ID3 version 2 tag and turns its text-like frames into values. The tag header gives the
 * version, the flags and the size, which bound a walk over the frames; the version decides how
 * wide ids and sizes are and what the flag bits mean. Frames with a known id are cut out as bytes
 * and decoded by kind, while the rest are stepped over. Unsynchronisation is undone for the whole
 * tag before the walk in versions below 4, but frame by frame in version 4. MajorVersion must
 * therefore be set before any frame is read.
 */
#include "id3.h"

#include <algorithm>
#include <unordered_map>

#include "MetaStreamText.h"
#include "StuffPositions.h"

namespace morv {

namespace {

// Joins four groups of 7 bits, ignoring the top bit of each byte: 00 00 02 01 gives 2 * 128 + 1 =
// 257.
uint32_t Synchsafe(uint32_t v) {
    return ((v >> 24) & 0x7F) << 21 | ((v >> 16) & 0x7F) << 14 | ((v >> 8) & 0x7F) << 7 | (v & 0x7F);
}

// Ids of both widths share the table without clashing, as one has three characters and the other
// four. The table is also the filter of what is read: ReadFrames steps over an id without an
// entry, such as APIC or TXXX.
const std::unordered_map<std::string, const char*>& FrameTable() {
    static const std::unordered_map<std::string, const char*> table = {
        // Version 3 and 4 frames.
        {"COMM", "Comments"}, {"GEOB", "General encapsulated object"}, {"MCDI", "Music CD identifier"},
        {"OWNE", "Ownership frame"}, {"PRIV", "Private frame"}, {"PCNT", "Play counter"},
        {"POPM", "Popularimeter"}, {"SYLT", "Synchronised lyric"}, {"TALB", "Album"}, {"TBPM", "BPM"},
        {"TCOM", "Composer"}, {"TCON", "Genre"}, {"TCOP", "Copyright message"}, {"TDEN", "Encoding time"},
        {"TDLY", "Playlist delay"}, {"TDOR", "Original release time"}, {"TDRC", "Recording time"},
        {"TDRL", "Release time"}, {"TDTG", "Tagging time"}, {"TENC", "Encoded by"}, {"TEXT", "Lyricist"},
        {"TFLT", "File type"}, {"TIPL", "Involved people list"}, {"TIT1", "Content group description"},
        {"TIT2", "Title"}, {"TIT3", "Subtitle"}, {"TKEY", "Initial key"}, {"TLAN", "Language(s)"},
        {"TLEN", "Length"}, {"TMCL", "Musician credits list"}, {"TMED", "Media type"}, {"TMOO", "Mood"},
        {"TOAL", "Original album"}, {"TOFN", "Original filename"}, {"TOLY", "Original lyricist"},
        {"TOPE", "Original artist"}, {"TOWN", "File owner"}, {"TPE1", "Lead performer"}, {"TPE2", "Band"},
        {"TPE3", "Conductor"}, {"TPE4", "Interpreted by"}, {"TPOS", "Part of a set"},
        {"TPRO", "Produced notice"}, {"TPUB", "Publisher"}, {"TRCK", "Track number"},
        {"TRSN", "Internet radio station name"}, {"TRSO", "Internet radio station owner"},
        {"TSOA", "Album sort order"}, {"TSOP", "Performer sort order"}, {"TSOT", "Title sort order"},
        {"TSRC", "ISRC (international standard recording code)"}, {"TSSE", "Software"},
        {"TSST", "Set subtitle"}, {"USER", "Terms of use"}, {"USLT", "Unsynchronised lyric"},
        {"WCOM", "Commercial information"}, {"WCOP", "Copyright"}, {"WOAF", "Official audio file webpage"},
        {"WOAR", "Official artist"}, {"WOAS", "Official audio source webpage"},
        {"WORS", "Official Internet radio station homepage"}, {"WPAY", "Payment"},
        {"WPUB", "Publishers official webpage"},
        // Version 3 keeps the year in TYER; the item reads it as "Year", the key the
        // version 2 frame TYE gives.
        {"TYER", "Year"},
        // Version 2 frames.
        {"CNT", "PlayCounter"}, {"COM", "Comment"}, {"IPL", "InvolvedPeople"}, {"POP", "Popularimeter"},
        {"SLT", "SynLyrics"}, {"TAL", "Album"}, {"TBP", "BeatsPerMinute"}, {"TCM", "Composer"},
        {"TCO", "Genre"}, {"TCP", "Compilation"}, {"TCR", "Copyright"}, {"TDA", "Date"},
        {"TDY", "PlaylistDelay"}, {"TEN", "EncodedBy"}, {"TFT", "FileType"}, {"TIM", "Time"},
        {"TKE", "InitialKey"}, {"TLA", "Language"}, {"TLE", "Length"}, {"TMT", "Media"},
        {"TOA", "OriginalArtist"}, {"TOF", "OriginalFileName"}, {"TOL", "OriginalLyricist"},
        {"TOR", "OriginalReleaseYear"}, {"TOT", "OriginalAlbum"}, {"TP1", "Artist"}, {"TP2", "Band"},
        {"TP3", "Conductor"}, {"TP4", "InterpretedBy"}, {"TPA", "PartOfSet"}, {"TPB", "Publisher"},
        {"TRC", "ISRC"}, {"TRD", "RecordingDates"}, {"TRK", "Track"}, {"TSI", "Size"},
        {"TSS", "EncoderSettings"}, {"TT1", "Grouping"}, {"TT2", "Title"}, {"TT3", "Subtitle"},
        {"TXT", "Lyricist"}, {"TYE", "Year"}, {"ULT", "Lyrics"}, {"WAF", "FileURL"}, {"WAR", "ArtistURL"},
        {"WAS", "SourceURL"}, {"WCM", "CommercialURL"}, {"WCP", "CopyrightURL"}, {"WPB", "PublisherURL"},
    };
    return table;
}

// The position in the array is the genre number, so entries must keep their order; number 17 is
// "Rock".
const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave",
    "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical",
    "Rock & Roll", "Hard Rock",
    // 80-191
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "Acapella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
    "Hardcore", "Terror", "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
    "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue",
    "Salsa", "Thrash Metal", "Anime", "JPop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra",
    "Big Beat", "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro", "Electroclash",
    "Emo", "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band", "Krautrock",
    "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock", "Psytrance",
    "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook", "Audio Theatre",
    "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock", "Psybient",
};
// Catches a name lost or added by an edit, but not two names swapped.
static_assert(sizeof kGenres / sizeof kGenres[0] == 192, "genres 0 to 191");

enum class TFrameKind { Text, Comment, Url, Counter, Binary };

// Chooses the data layout AddFrame decodes. The tests run from exact ids to the first letter, and
// whatever is left counts as text, so a new table entry with another layout must be named here as
// well. The id must not be empty.
TFrameKind KindOf(const std::string& id) {
    if (id == "COMM" || id == "USLT" || id == "COM" || id == "ULT") return TFrameKind::Comment;
    if (id == "PCNT" || id == "CNT") return TFrameKind::Counter;
    if (id == "GEOB" || id == "MCDI" || id == "OWNE" || id == "PRIV" || id == "POPM" || id == "SYLT" ||
        id == "POP" || id == "SLT")
        return TFrameKind::Binary;
    if (id[0] == 'W') return TFrameKind::Url;
    return TFrameKind::Text;
}

// Text of the given ID3 encoding; empty for an unknown encoding byte.
std::string DecodeText(uint8_t encoding, const std::string& bytes) {
    TMemoryStream s(bytes);
    const auto n = static_cast<uint32_t>(bytes.size());
    std::string text;
    switch (encoding) {
        case 0: ReadAnsiText(s, text, n); break;
        case 1: ReadUtf16Text(s, text, n); break;
        case 2: ReadUtf16BEText(s, text, n); break;
        case 3: ReadRawText(s, text, n); break;
        default: break;
    }
    return text;
}

// Length of a zero-terminated description at the start of bytes, terminator
// included (two zero bytes on a 2-byte boundary for the UTF-16 encodings).
std::size_t DescriptionLength(uint8_t encoding, const std::string& bytes) {
    if (encoding == 1 || encoding == 2) {
        // Steps by whole 2-byte units, since zeros of two neighbouring characters can touch: the
        // little-endian bytes 41 00 00 01 hold a pair of zeros at offset 1 but no terminator.
        // Without a terminator everything counts as description, which leaves the caller an empty
        // text.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i + 2;
        return bytes.size();
    }
    const std::size_t zero = bytes.find('\0');
    return zero == std::string::npos ? bytes.size() : zero + 1;
}

}  // namespace

const char* Id3FrameKey(const std::string& id) {
    const auto& table = FrameTable();
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

const char* Id3GenreName(int number) {
    if (number < 0 || number >= static_cast<int>(sizeof kGenres / sizeof kGenres[0])) return nullptr;
    return kGenres[number];
}

// "(17)" and "(17)Rock" both become "Rock": once the number resolves, the text behind the bracket
// is dropped. A number beyond the list, such as "(200)", leaves the text as it is.
std::string Id3ResolveGenre(const std::string& text) {
    const std::size_t close = text.find(')');
    // The ')' must stand at position 3 or later (counting from 1) behind a '('.
    if (close == std::string::npos || close + 1 <= 2 || text[0] != '(') return text;
    const std::string digits = text.substr(1, close - 1);
    // At most 9 digits fit an int, so std::stoi cannot throw for a long run of digits.
    const int number = digits.size() <= 9 && IsAllDigits(digits) ? std::stoi(digits) : 0;
    const char* name = number >= 1 ? Id3GenreName(number) : nullptr;
    return name ? std::string(name) : text;
}

std::string Id3Resynchronise(const std::string& data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        // Only one zero is dropped for each FF, so FF 00 00 becomes FF 00, and an FF at the very
        // end stays.
        if (data[i] == '\xFF' && i + 1 < data.size() && data[i + 1] == '\0') ++i;
    }
    return out;
}

void TID3::LoadFromStream(TStream& stream) {
    // The tag header takes 10 bytes; shorter data is left untouched.
    if (stream.Remaining() < 10) return;
    char sig[3];
    stream.ReadBuffer(sig, 3);
    if (sig[0] != 'I' || sig[1] != 'D' || sig[2] != '3') return;
    const uint8_t major = stream.ReadByte();
    if (major == 0 || major > 4) return;
    MajorVersion = major;
    Revision = stream.ReadByte();
    const uint8_t flags = stream.ReadByte();
    // The size does not include these 10 header bytes.
    int64_t size = Synchsafe(stream.ReadUInt32BE());

    if ((major == 3 || major == 4) && (flags & 0x40)) {
        // The extended header counts towards the tag size.
        const uint32_t field = stream.ReadUInt32BE();
        // The size field of version 4 is synchsafe and counts its own 4 bytes, that of version 3
        // does not. A field of 6 thus skips 2 more bytes in version 4 and 6 in version 3. The
        // lower bound of 0 keeps a version 4 field below 4 from moving the stream backwards.
        const int64_t skip = major == 4 ? std::max<int64_t>(int64_t(Synchsafe(field)) - 4, 0) : int64_t(field);
        SkipBytes(stream, skip);
        size -= 4 + skip;
    }

    // The size may be negative after the subtraction above or larger than what the stream still
    // holds; both are brought into range here.
    const int64_t count = std::clamp<int64_t>(size, 0, stream.Remaining());
    const int64_t start = stream.GetPosition();
    if ((flags & 0x80) && major < 4) {
        // Versions 2 and 3 unsynchronise the whole tag: it is walked resynchronised.
        TMemoryStream tag;
        tag.CopyFrom(stream, count);
        tag.Data() = Id3Resynchronise(tag.Data());
        tag.SetPosition(0);
        // The end is the size after resynchronising, which is smaller than count by the zeros
        // dropped.
        ReadFrames(tag, tag.GetSize(), flags);
    } else {
        // Walked in place, so the padding of a tag that claims a large size is
        // never read.
        ReadFrames(stream, start + count, flags);
    }
    // Set from count and not from where the walk stopped, because padding or a broken frame ends
    // the walk early and the buffered branch has its own position.
    stream.SetPosition(start + count);
}

// Each round starts on a frame header and must end right behind that frame's data, whether the
// frame is used or not. Positions and end belong to the stream passed in, which is either the
// original one or the resynchronised copy.
void TID3::ReadFrames(TStream& tag, int64_t end, uint8_t headerFlags) {
    const uint32_t idWidth = MajorVersion <= 2 ? 3 : 4;
    const int64_t headerSize = MajorVersion <= 2 ? 6 : 10;
    while (tag.GetPosition() < end) {
        uint8_t first;
        if (tag.Read(&first, 1) != 1) break;
        if (first == 0) break;  // padding
        tag.Seek(-1, TSeekOrigin::soCurrent);
        // A frame header cut by the end of the tag.
        if (end - tag.GetPosition() < headerSize) throw EReadError("Stream read error");
        std::string id;
        ReadRawText(tag, id, idWidth);
        int64_t size;
        if (MajorVersion <= 2) {
            // Version 2 sizes are 3 bytes, high byte first: 00 01 10 gives 272. No flag bytes
            // follow them.
            size = int64_t(tag.ReadByte()) << 16;
            size |= int64_t(tag.ReadByte()) << 8;
            size |= tag.ReadByte();
        } else {
            const uint32_t raw = tag.ReadUInt32BE();
            // The same bytes differ by version: 00 00 01 00 means 256 in version 3 and 128 in
            // version 4.
            size = MajorVersion == 3 ? int64_t(raw) : int64_t(Synchsafe(raw));
        }

        uint8_t format = 0;
        bool skip = false;
        if (MajorVersion >= 3) {
            tag.ReadByte();  // status flags
            format = tag.ReadByte();
            if (MajorVersion == 3) {
                // A group byte stands between header and data and is counted in the frame size, so
                // it is taken from both the stream and the size.
                if (format & 0x20) {
                    SkipBytes(tag, 1);
                    --size;
                }
                // Compressed or encrypted data is not decoded; the frame is stepped over as a
                // whole.
                if (format & 0xC0) skip = true;
            } else {
                if (format & 0x40) {
                    SkipBytes(tag, 1);
                    --size;
                }
                // Here 4 bytes with the data's length precede the data and are likewise part of
                // the frame size.
                if (format & 0x01) {
                    SkipBytes(tag, 4);
                    size -= 4;
                }
                if (format & 0x0C) skip = true;
                // The tag-wide flag is handed to AddFrame as if each frame had set its own
                // unsynchronisation bit.
                if (headerFlags & 0x80) format |= 0x02;
            }
            // The frame was too small for the extra bytes its flags announce, so the start of the
            // next frame is unknown.
            if (size < 0) break;
        }

        const char* key = Id3FrameKey(id);
        if (!key || skip) {
            SkipBytes(tag, size);
            continue;
        }
        if (size == 0) continue;
        std::string data;
        // A frame that claims more than the tag holds is cut at end, so bytes behind the tag do
        // not get into a value. The loop condition then stops the walk.
        ReadRawText(tag, data, static_cast<uint32_t>(std::clamp<int64_t>(end - tag.GetPosition(), 0, size)));
        if (!data.empty()) AddFrame(id, key, std::move(data), format);
    }
}

void TID3::AddFrame(const std::string& id, const std::string& key, std::string data, uint8_t formatFlags) {
    // Has to come before any decoding, as the inserted zeros would shift the 2-byte units of
    // UTF-16 text. The version is tested because bit 0x02 has this meaning only in version 4.
    if (MajorVersion == 4 && (formatFlags & 0x02)) data = Id3Resynchronise(data);
    std::string value;
    switch (KindOf(id)) {
        case TFrameKind::Binary:
            // These ids are known but hold no plain text, so they add no value.
            return;
        case TFrameKind::Counter: {
            uint64_t n = 0;
            // The counter is stored high byte first: 00 00 01 02 gives 258.
            for (std::size_t i = 0; i < data.size() && i < 8; ++i) n = n << 8 | static_cast<uint8_t>(data[i]);
            value = std::to_string(n);
            break;
        }
        case TFrameKind::Url:
            // Link frames have no encoding byte. The text ends at the first zero, or with the data
            // if there is none.
            value = SystemAnsiToUtf8(data.substr(0, data.find('\0')));
            break;
        case TFrameKind::Comment: {
            // Encoding, language (3 bytes), zero-terminated description, text.
            if (data.size() < 4) return;
            const auto encoding = static_cast<uint8_t>(data[0]);
            // The language is dropped along with the encoding byte, and the description next, so
            // only the text itself becomes the value.
            std::string rest = data.substr(4);
            rest.erase(0, DescriptionLength(encoding, rest));
            value = DecodeText(encoding, rest);
            break;
        }
        case TFrameKind::Text:
            if (data.empty()) return;
            value = DecodeText(static_cast<uint8_t>(data[0]), data.substr(1));
            // Version 3 and 4 tags may give the genre as a number in brackets.
            if (id == "TCON") value = Id3ResolveGenre(value);
            break;
    }
    AddValue(key, value);
}

}  // namespace morv

// Readers on many threads at once: every reader's files read on all worker threads give
// what each file gives read alone, so no reader keeps state that another thread changes;
// the same for items whose file information the worker pool reads.
// scripts/tsan.sh runs this program under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AvBuilders.h"
#include "CfbBuilder.h"
#include "MediaTestUtil.h"
#include "MetaTestUtil.h"
#include "PdfBuilder.h"
#include "TestUtil.h"
#include "WorkerThreads.h"
#include "ZipBuilder.h"
#include "MetadataPrefetch.h"
#include "RenInfo.h"
#include "StuffDates.h"
#include "metafilefactory.h"

using namespace morv;
using namespace morvtest;

namespace {

// ---- fixtures: one small file per reader, with embedded blocks where the format has them ----

std::string Le16(uint16_t v) { return U16LE(v); }

// Only the title varies, so a packet that ends up in another file's dump shows by its number. The
// same packet is wrapped by many of the builders below, each in its format's own container.
std::string XmpPacket(const std::string& title) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Tool 1.0\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
           title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// A TIFF block with camera fields, a date and a GPS position that differs per n.
std::string CameraTiff(int n, uint16_t magic = 42, bool be = false) {
    TiffBuilder t(be, magic);
    // All three directories are added before any field, because the pointer fields in ifd0 need
    // the numbers of the other two.
    const int ifd0 = t.AddIfd();
    const int exif = t.AddIfd();
    const int gps = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Maker");
    t.Ascii(ifd0, 0x0110, "Model " + std::to_string(n));
    t.Short(ifd0, 0x0112, 6);
    t.Pointer(ifd0, 0x8769, exif);
    t.Pointer(ifd0, 0x8825, gps);
    // The seconds run from 10 to 59, so they are always two valid digits: n = 49 gives 59 and n =
    // 50 starts again at 10.
    t.Ascii(exif, 0x9003, "2021:07:04 10:20:" + std::to_string(10 + n % 50));
    t.Ascii(gps, 0x0001, "N");
    // Degrees, minutes and seconds as fractions over 1. The remainders keep them in range: n = 65
    // gives 65 degrees 5 minutes north.
    t.Rationals(gps, 0x0002, {{static_cast<uint32_t>(n % 90), 1}, {static_cast<uint32_t>(n % 60), 1}, {0, 1}});
    t.Ascii(gps, 0x0003, "E");
    t.Rationals(gps, 0x0004, {{static_cast<uint32_t>(n % 180), 1}, {7, 1}, {0, 1}});
    return t.Build();
}

// Stacks JFIF, Exif, XMP and Photoshop/IPTC segments ahead of the frame header, so one read goes
// through the JPEG reader and the readers of its embedded blocks. RAF files wrap the same bytes.
std::string Jpeg(int n) {
    std::string out = "\xFF\xD8";
    // The explicit length is needed wherever a literal holds zero bytes; without it the string
    // would end at the first one, here after "JFIF". The same holds for the other counted literals
    // in these builders.
    out += JpegSeg(0xE0, std::string("JFIF\0\x01\x02\x01\x00\x48\x00\x48\x00\x00", 14));
    out += JpegSeg(0xE1, std::string("Exif\0\0", 6) + CameraTiff(n));
    out += JpegSeg(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + XmpPacket("Photo " + std::to_string(n)));
    out += JpegSeg(0xED, std::string("Photoshop 3.0\0", 14) +
                             PhotoshopResource(0x0404, IptcDataset(2, 5, "Object " + std::to_string(n)) +
                                                           IptcDataset(2, 25, "key")));
    // Sample precision 8, then height before width: the picture is 9 wide and 6 high, with one
    // component.
    std::string sof = "\x08" + U16BE(6) + U16BE(9) + "\x01" + std::string("\x01\x11\x00", 3);
    out += JpegSeg(0xC0, sof);
    out += JpegSeg(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
    return out + "\x12\x34\xFF\xD9";
}

std::string Png(int n) {
    // The 22 bytes before the XMP packet are the 17-character keyword and five zeros: its
    // terminator, compression flag and method, and the empty language and translated keyword.
    return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", U32BE(12) + U32BE(8) + std::string("\x08\x02\x00\x00\x00", 5)) +
           PngChunk("tEXt", std::string("Title\0Picture ", 14) + std::to_string(n)) +
           PngChunk("eXIf", CameraTiff(n)) +
           PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + XmpPacket("Png " + std::to_string(n))) +
           PngChunk("IEND", "");
}

// The 0x80 flag announces a global colour table of two entries, which are the six 0x11 bytes; a
// reader must step over them to reach the first block.
std::string Gif(int n) {
    std::string s = "GIF89a" + Le16(6) + Le16(4) + std::string("\x80\x00\x00", 3) + std::string(6, '\x11');
    // n goes into the delay field of the graphic control block, so the copies differ in timing as
    // well as in title.
    s += std::string("\x21\xF9\x04\x00", 4) + Le16(static_cast<uint16_t>(n)) + std::string(2, '\0');
    // The three data bytes include 0x3B and 0x21, which elsewhere mark the end of the file and an
    // extension. Only a reader that goes by the sub-block length of 3 gets past them correctly.
    s += "\x2C" + std::string(8, '\0') + std::string(1, '\0') + "\x02\x03\x2A\x3B\x21" + std::string(1, '\0');
    const std::string xmp = XmpPacket("Gif " + std::to_string(n));
    s += std::string("\x21\xFF\x0B", 3) + "XMP DataXMP" + xmp;
    // The XMP packet is not cut into sub-blocks, so a decoder that takes its bytes for lengths
    // needs a way out. In the run from 0xFF down to 0x00 each nonzero byte counts exactly the
    // bytes left before the final zero: landing on 0x10 skips 16 bytes and meets the terminator.
    std::string magic(1, '\x01');
    for (int i = 0xFF; i >= 0; --i) magic += static_cast<char>(i);
    return s + magic + std::string("\x00\x3B", 2);
}

// A 40-byte info header after the 14-byte file header, 54 bytes in all with no pixels; the width
// carries n.
std::string Bmp(int n) {
    std::string s = "BM" + std::string(12, '\0');
    PutU32(s, 40, false);
    PutU32(s, static_cast<uint32_t>(10 + n), false);
    PutU32(s, 7, false);
    return s + std::string(28, '\0');
}

std::string Ico(int n) {
    std::string s;
    PutU16(s, 0, false);
    PutU16(s, 1, false);
    PutU16(s, 2, false);
    // The first entry stays between 16 and 31, so it never ties with the 32 beside it: the largest
    // size is the same in all copies and the smallest one varies.
    for (uint8_t w : {static_cast<uint8_t>(16 + n % 16), static_cast<uint8_t>(32)}) {
        s += static_cast<char>(w);
        s += static_cast<char>(w);
        s += std::string(14, '\0');
    }
    return s;
}

std::string Psd(int n) {
    const std::string resources = PhotoshopResource(0x0404, IptcDataset(2, 5, "Layered " + std::to_string(n))) +
                                  PhotoshopResource(0x0424, XmpPacket("Psd " + std::to_string(n)));
    // Height comes before width here, so n changes the width. The four "cmap" bytes fill the
    // colour mode section, which a reader has to skip by its length to find the image resources;
    // the resource length is taken from the built block.
    return "8BPS" + U16BE(1) + std::string(6, '\0') + U16BE(3) + U32BE(20) + U32BE(30 + n) + U16BE(8) + U16BE(3) +
           U32BE(4) + "cmap" + U32BE(static_cast<uint32_t>(resources.size())) + resources + U32BE(0) +
           std::string(16, '\0');
}

std::string Xcf(int n) {
    auto prop = [](uint32_t type, const std::string& payload) {
        return U32BE(type) + U32BE(static_cast<uint32_t>(payload.size())) + payload;
    };
    // The stored length counts the closing zero: "gimp-metadata" has 13 characters and is written
    // with length 14.
    auto str = [](const std::string& s) { return U32BE(static_cast<uint32_t>(s.size() + 1)) + s + '\0'; };
    const std::string xmp = XmpPacket("Xcf " + std::to_string(n));
    auto parasite = [&](const std::string& name, const std::string& data) {
        return str(name) + U32BE(1) + U32BE(static_cast<uint32_t>(data.size())) + data;
    };
    // XMP and Exif travel as named parasites inside one property, each with its own prefix ahead
    // of the data. The parasite data is sized from the built string, so either block can change
    // freely.
    const std::string parasites =
        parasite("gimp-metadata", "GIMP_XMP_1" + xmp) + parasite("exif-data", std::string("Exif\0\0", 6) + CameraTiff(n));
    // The one-byte property 17 stands before the parasites, so the reader must walk the property
    // list by length. The type 0, length 0 pair ends that list.
    return "gimp xcf v011" + std::string(1, '\0') + U32BE(640 + n) + U32BE(480) + U32BE(0) + U32BE(150) +
           prop(17, "\x02") +
           prop(21, parasites) + U32BE(0) + U32BE(0) + std::string(8, '\0');
}

// The width has no unit and the height has "px", so both spellings of a length are read. The
// attributes are in single quotes.
std::string Svg(int n) {
    return "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(80 + n) +
           "' height='60px'><title>Logo " + std::to_string(n) +
           "</title><desc>d</desc><metadata><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'><rdf:Description><dc:creator><rdf:Seq><rdf:li>Ann</rdf:li>"
           "</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></metadata></svg>";
}

std::string Tiff(int n) { return CameraTiff(n); }
// The same directories as the TIFF fixture behind another magic number, so only the header check
// and the choice of reader differ.
std::string Orf(int n) { return CameraTiff(n, 20306); }
std::string Rw2(int n) { return CameraTiff(n, 85); }
std::string Raf(int n) { return RafFile(Jpeg(n)); }

std::string Jp2(int n) {
    // The XMP box is recognised by the 16-byte identifier at its start, not by a name; the packet
    // follows directly.
    return J2kSignature() + FtypBox("jp2 ") + J2kBox("jp2h", IhdrBox(100 + n, 200)) +
           J2kBox("uuid", std::string("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC", 16) +
                              XmpPacket("Jp2 " + std::to_string(n)));
}

// The movie's position differs per file: a reader that shares its parse between threads
// gives one file another's position, or none.
std::string Iso6709(int n) {
    char text[64];
    // Zero padding keeps two latitude and three longitude digits before the point, as the notation
    // requires. n = 1 gives -59.8766+099.9383+001.500/. A latitude step of 0.1234 survives
    // rounding to four decimals, so no two files share a latitude.
    std::snprintf(text, sizeof text, "%+08.4f%+09.4f+%03d.500/", -60.0 + n * 0.1234, 100.0 - n * 0.0617, n % 1000);
    return text;
}

std::string Mov(int n) {
    // 600 units per second and 3000 + n * 600 units: the movie lasts 5 + n seconds, so n = 2 gives
    // 4200 / 600 = 7.
    auto mvhd = FullAtom("mvhd", 0, U32BE(0) + U32BE(0) + U32BE(600) + U32BE(3000 + n * 600) + Zeros(80));
    auto udta = [&](const std::string& id, const std::string& text) {
        return Atom(id, U16BE(static_cast<uint16_t>(text.size())) + U16BE(0) + text);
    };
    auto keys = U32BE(0) + U32BE(2);
    // The order of the names matters, because the items below refer to them by position. An
    // entry's size covers its own four bytes, the "mdta" tag and the name, hence the 8.
    for (const std::string name : {"com.apple.quicktime.make", "com.apple.quicktime.location.ISO6709"})
        keys += U32BE(static_cast<uint32_t>(8 + name.size())) + "mdta" + name;
    // The type of an item atom is the key's number, counted from 1, in place of four letters: 1 is
    // the make and 2 the location.
    auto item = [](uint32_t index, const std::string& text) {
        return Atom(std::string(U32BE(index)), Atom("data", U32BE(1) + U32BE(0) + text));
    };
    const std::string meta = FullAtom("meta", 0, FullAtom("hdlr", 0, Zeros(4) + "mdta" + Zeros(13)) + Atom("keys", keys) +
                                                     Atom("ilst", item(1, "Maker") + item(2, Iso6709(n + 1))));
    // The movie holds two positions: the keyed one is that of n + 1 and the one in udta that of n.
    // Whichever of them a reader prefers, the latitudes differ from file to file.
    return Atom("ftyp", "qt  " + U32BE(0x200) + "qt  ") +
           Atom("moov", mvhd + meta +
                            Atom("udta", udta("\xA9nam", "Clip " + std::to_string(n)) + udta("\xA9xyz", Iso6709(n)) +
                                             Atom("XMP_", XmpPacket("Mov " + std::to_string(n)))));
}

std::string Avi(int n) {
    // Scale 1001 and rate 30000 give about 29.97 frames per second, and the stream length of 100 +
    // n frames makes each duration different.
    const std::string strh = Chunk("strh", "vids" + std::string("DIVX") + Zeros(12) + U32LE(1001) + U32LE(30000) +
                                               Zeros(4) + U32LE(static_cast<uint32_t>(100 + n)) + Zeros(20));
    const std::string hdrl =
        List("hdrl", Chunk("avih", Zeros(32) + U32LE(640) + U32LE(480) + Zeros(16)) + List("strl", strh));
    return Riff("AVI ", hdrl + List("INFO", Chunk("INAM", "Avi " + std::to_string(n))) + List("movi", Zeros(16)));
}

std::string Wav(int n) {
    const std::string fmt = Chunk("fmt ", U16LE(1) + U16LE(2) + U32LE(44100) + U32LE(44100 * 4) + U16LE(4) + U16LE(16));
    // The data chunk is only announced: its length is written by hand and no samples follow.
    // Length over byte rate gives the duration, 4000 / 176400 or about 0.02 seconds for n = 0,
    // growing with n.
    return Riff("WAVE", fmt + List("INFO", Chunk("IART", "Artist " + std::to_string(n))) + "data" +
                            U32LE(static_cast<uint32_t>(4000 * (n + 1))));
}

std::string Asf(int n) {
    const std::string header("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
    const std::string fileProps("\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65", 16);
    const std::string extended("\x40\xa4\xd0\xd2\x07\xe3\xd2\x11\x97\xf0\x00\xa0\xc9\x5e\xa8\x50", 16);
    auto utf16 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += std::string(1, c) + '\0';
        return out;
    };
    // Names and values end in a two-byte zero, and the sizes written below count bytes with that
    // terminator: 13 characters become 28 bytes.
    const std::string name = utf16("WM/AlbumTitle") + std::string(2, '\0');
    const std::string value = utf16("Album " + std::to_string(n)) + std::string(2, '\0');
    // Times are in units of 100 nanoseconds: adding n * 10000000 moves the creation date by n
    // seconds, and the play length of 600000000 is one minute.
    const std::string objects =
        AsfObject(fileProps, Zeros(24) + U64LE(132000000000000000ull + static_cast<uint64_t>(n) * 10000000ull) +
                                 Zeros(8) + U64LE(600000000ull) + Zeros(32)) +
        AsfObject(extended, U16LE(1) + U16LE(static_cast<uint16_t>(name.size())) + name + U16LE(0) +
                                U16LE(static_cast<uint16_t>(value.size())) + value);
    // The header object's size includes its own 30 bytes: 16 for the identifier, 8 for the size, 4
    // for the object count and 2 reserved. The count must stay at 2 while there are two objects
    // above.
    return header + U64LE(30 + objects.size()) + U32LE(2) + "\x01\x02" + objects;
}

std::string Mp3(int n) {
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Song " + std::to_string(n)) + Id3Text(3, "TYER", "2020") +
                                          Id3Text(3, "TPE1", "Band"));
    // An audio frame header follows the tag directly, so the reader finds sound data where the
    // tag's length says it ends.
    return tag + "\xFF\xFB\x90\x64" + std::string(400, '\0');
}

std::string Flac(int n) {
    // The stream info block has to come first, and the last argument marks the final metadata
    // block. 44100 * (n + 1) samples at 44100 Hz make n + 1 seconds.
    return "fLaC" + FlacBlock(0, FlacStreamInfo(44100, 2, 16, 44100ull * (n + 1)), false) +
           FlacBlock(4, VorbisComments({"TITLE=Flac " + std::to_string(n), "ARTIST=Band"}), true);
}

std::string Aiff(int n) {
    // AIFF stores the rate as an 80-bit float: exponent 0x400E is 15 after the bias, and the
    // leading mantissa bits 0xAC44 are 44100.
    const std::string rate("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
    return AiffForm(AiffChunk("COMM", U16BE(2) + U32BE(static_cast<uint32_t>(44100 * (n + 1))) + U16BE(16) + rate) +
                    AiffChunk("ID3 ", Id3Tag(3, Id3Text(3, "TIT2", "Aiff " + std::to_string(n)))));
}

std::string Ogg(int n) {
    const std::string id = std::string("\x01vorbis") + U32LE(0) + char(2) + U32LE(44100) + std::string(13, '\0');
    // The duration comes from the position on the last page: 44100 * (n + 1) samples, or n + 1
    // seconds. The comment and setup packets share the middle page.
    return OggPage(0x02, 0, id) +
           OggPage(0, 0, std::string("\x03vorbis") + VorbisComments({"TITLE=Ogg " + std::to_string(n)}) +
                             "\x05vorbis setup") +
           OggPage(0x04, 44100 * (n + 1), "audio");
}

std::string Mkv(int n) {
    // A tick is 1000000 nanoseconds, so the duration of 1000 * (n + 1) ticks is n + 1 seconds.
    const std::string info = Ebml(0x1549A966, EbmlUInt(0x2AD7B1, 1000000) + EbmlFloat(0x4489, 1000.0 * (n + 1)) +
                                                  Ebml(0x4D80, "mux") + Ebml(0x7BA9, "Film " + std::to_string(n)));
    const std::string track =
        Ebml(0xAE, EbmlUInt(0xD7, 1) + EbmlUInt(0x83, 1) + Ebml(0x86, "V_VP9") +
                       Ebml(0xE0, EbmlUInt(0xB0, static_cast<uint64_t>(320 + n)) + EbmlUInt(0xBA, 240)));
    return Ebml(0x1A45DFA3, EbmlUInt(0x4286, 1) + Ebml(0x4282, "webm")) +
           Ebml(0x18538067, info + Ebml(0x1654AE6B, track));
}

std::string Mpeg(int n) {
    // Just three headers take turns, so copies n and n + 3 are byte for byte the same; a mix-up
    // shows only between files with different remainders.
    const char* headers[] = {"\x2D\x02\x40\x23", "\x5A\x04\x38\x34", "\x16\x81\x20\x11"};
    return std::string("\0\0\x01\xB3", 4) + headers[n % 3] + std::string(8, '\0');
}

std::string Ivf(int n) {
    // The second 16-bit field is the header's own length, 32, which is also the size of this whole
    // file: no frames follow although ten are announced.
    return std::string("DKIF") + U16LE(0) + U16LE(32) + "VP80" + U16LE(static_cast<uint16_t>(1280 + n)) + U16LE(720) +
           U32LE(30) + U32LE(1) + U32LE(10) + U32LE(0);
}

std::string Otf(int n) {
    auto be16 = [](uint16_t v) { return U16BE(v); };
    auto utf16be = [](const std::string& ascii) {
        std::string s;
        for (char c : ascii) s += std::string(1, '\0') + c;
        return s;
    };
    const std::vector<std::pair<uint16_t, std::string>> records = {{1, "Family " + std::to_string(n)},
                                                                   {2, "Regular"}, {4, "Full Name"}};
    // The third field is where the strings start: 6 bytes of header and three 12-byte records give
    // 42. It follows the record count by itself.
    std::string head = be16(0) + be16(static_cast<uint16_t>(records.size())) +
                       be16(static_cast<uint16_t>(6 + 12 * records.size()));
    std::string strings;
    for (const auto& [id, text] : records) {
        const std::string bytes = utf16be(text);
        head += be16(3) + be16(1) + be16(0x409) + be16(id) + be16(static_cast<uint16_t>(bytes.size())) +
                be16(static_cast<uint16_t>(strings.size()));
        strings += bytes;
    }
    const std::string name = head + strings;
    // One table, at offset 28: 12 bytes of font header plus a single 16-byte directory entry.
    return std::string("\x00\x01\x00\x00", 4) + be16(1) + be16(0) + be16(0) + be16(0) + "name" + U32BE(0) +
           U32BE(28) + U32BE(static_cast<uint32_t>(name.size())) + name;
}

std::string Eml(int n) {
    return "From: \"Ann Smith\" <ann@example.org>\r\nTo: Bob <bob@example.com>, carol@example.com\r\n"
           "Subject: Note " + std::to_string(n) + "\r\nDate: Tue, 5 Mar 2024 10:00:" + std::to_string(10 + n % 50) +
           " +0100\r\n\r\nBody text.\r\n";
}

// The subject stream says "Subject n" while the transport headers say "Note n", so the dump can
// tell which source a value came from. The properties stream holds only 32 zero bytes and no
// entries.
std::string Msg(int n) {
    const std::string transport = Eml(n);
    const std::vector<TCfbStream> streams = {{"__substg1.0_0037001F", Utf16("Subject " + std::to_string(n))},
                                             {"__properties_version1.0", std::string(32, '\0')},
                                             {kHeaders, Utf16(transport)}};
    return TCfbFile(streams).Bytes();
}

// Compresses unless told otherwise, so the archive readers go through inflation too. The
// "mimetype" entries pass false, as OpenDocument and EPUB want that entry first and uncompressed.
ZipEntry Entry(const std::string& name, const std::string& data, bool deflate = true) {
    ZipEntry e;
    e.name = name;
    e.data = data;
    e.deflate = deflate;
    return e;
}

const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"></Types>";

std::string Docx(int n) {
    const std::string core =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
        "<dc:title>Report " + std::to_string(n) + "</dc:title><dc:creator>Jane Doe</dc:creator>"
        "<dcterms:created>2024-01-15T10:30:00Z</dcterms:created></cp:coreProperties>";
    // The title and the page count sit in different parts, so both must be read from the same
    // archive for a dump to match. n + 1 keeps the page count above zero.
    const std::string app =
        "<?xml version=\"1.0\"?>\n<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "extended-properties\"><Pages>" + std::to_string(n + 1) + "</Pages><Company>ACME</Company></Properties>";
    return BuildZip({Entry("[Content_Types].xml", kContentTypes), Entry("docProps/core.xml", core),
                     Entry("docProps/app.xml", app)});
}

std::string Odt(int n) {
    const std::string meta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<office:meta><dc:title>Letter " + std::to_string(n) + "</dc:title><meta:initial-creator>Ann</meta:initial-creator>"
        "<meta:document-statistic meta:page-count=\"2\"/></office:meta></office:document-meta>";
    return BuildZip({Entry("mimetype", "application/vnd.oasis.opendocument.text", false), Entry("meta.xml", meta)});
}

std::string Epub(int n) {
    // The reader has to follow full-path to find the metadata, so this path and the third entry's
    // name must change together.
    const std::string container =
        "<?xml version=\"1.0\"?>\n<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>";
    const std::string opf =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Book " + std::to_string(n) +
        "</dc:title><dc:creator>Author</dc:creator><dc:date>2020-05-01</dc:date></metadata><manifest/><spine/></package>";
    return BuildZip({Entry("mimetype", "application/epub+zip", false), Entry("META-INF/container.xml", container),
                     Entry("OEBPS/content.opf", opf)});
}

std::string Pdf(int n) {
    // The text goes into the document information dictionary, where parentheses delimit strings; a
    // title with an unbalanced one would break the syntax.
    return SimplePdf({"BT /F1 12 Tf (Page) Tj ET"},
                     "/Title (Paper " + std::to_string(n) + ") /Author (Ann) /CreationDate (D:20210704102030)");
}

// A Windows program with a version resource, built by mingw-w64 when it is installed
// (empty otherwise).
std::string Exe(const TempDir& dir) {
    // The block name "040904b0" is language 0x409 followed by code page 1200 in hex, the same pair
    // the Translation value lists. The two must agree for the strings to be found through it.
    const std::string rc =
        "1 VERSIONINFO\nFILEVERSION 4,25,1,7\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904b0\"\n"
        "    BEGIN\n      VALUE \"CompanyName\", \"Quorbel Test\"\n      VALUE \"FileVersion\", \"4.25.1.7\"\n"
        "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n";
    WriteFile(dir / "p.c", "int main(void) { return 0; }\n");
    WriteFile(dir / "p.rc", rc);
    // Opens a single quote that each use closes after the file name, so a folder with spaces
    // works. A quote character in the path would end it early.
    const std::string q = "'" + dir.path() + "/";
    const std::string cmd = "x86_64-w64-mingw32-windres " + q + "p.rc' -O coff -o " + q + "p.o' 2>/dev/null && " +
                            "x86_64-w64-mingw32-gcc -s -o " + q + "p.exe' " + q + "p.c' " + q + "p.o' 2>/dev/null";
    // A missing tool and a failed build end the same way, with an empty string, and their messages
    // are discarded.
    if (std::system(cmd.c_str()) != 0) return std::string();
    return ReadFile(dir / "p.exe");
}

// Make is called with 0 to Copies - 1. With 0 copies no file is written, but the reader for Ext is
// still looked up.
struct TFixture {
    const char* Ext;
    std::function<std::string(int)> Make;
    int Copies;
};

// Everything a reader holds after a read: its values (sorted), what it found of an
// embedded block, its children in order, and the error that ended the read.
void Dump(const TMetaData& r, std::string& out, int depth = 0) {
    // Sorted in a copy, so two reads that stored the same values in a different order still
    // compare equal.
    std::vector<std::pair<std::string, std::string>> values(r.Values.begin(), r.Values.end());
    std::sort(values.begin(), values.end());
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (const auto& [k, v] : values) out += indent + k + "=" + v + "\n";
    out += indent + "embedded " + std::to_string(r.EmbeddedOffset) + "+" + std::to_string(r.EmbeddedLength) +
           (r.FrameSizeStored ? " frame\n" : "\n");
    // Children keep their order, so unlike the values a changed order counts as a difference. The
    // class name and priority are printed because two readers could hold equal values.
    for (const auto& child : r.Children) {
        out += indent + "child " + std::to_string(child->Priority) + " " + typeid(*child).name() + "\n";
        Dump(*child, out, depth + 1);
    }
}

std::string ReadAndDump(const std::string& path) {
    std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateForFile(path);
    if (!reader) return "no reader";
    std::string out = typeid(*reader).name() + std::string("\n");
    try {
        reader->LoadFromFile(path);
    } catch (const std::exception& e) {
        // The error becomes part of the text, and whatever was stored before it is still dumped. A
        // read that fails on only one thread therefore shows up as a plain text difference.
        out += std::string("raised: ") + e.what() + "\n";
    }
    Dump(*reader, out);
    return out;
}

// Writes each fixture's copies into the folder; returns their paths.
std::vector<std::string> WriteFixtures(const TempDir& dir) {
    // Built once and captured below, so all copies of the program have the same bytes and the
    // compiler does not run per file.
    const std::string exe = Exe(dir);
    const std::vector<TFixture> fixtures = {
        {".jpg", Jpeg, 40},  {".png", Png, 20},  {".gif", Gif, 20},   {".bmp", Bmp, 10},  {".ico", Ico, 10},
        {".psd", Psd, 20},   {".xcf", Xcf, 20},  {".svg", Svg, 20},   {".tif", Tiff, 20}, {".orf", Orf, 10},
        {".rw2", Rw2, 10},   {".raf", Raf, 20},  {".jp2", Jp2, 20},   {".mov", Mov, 600}, {".avi", Avi, 10},
        {".wav", Wav, 10},   {".wma", Asf, 20},  {".mp3", Mp3, 20},   {".flac", Flac, 20}, {".aif", Aiff, 20},
        {".ogg", Ogg, 20},   {".mkv", Mkv, 20},  {".mpg", Mpeg, 10},  {".ivf", Ivf, 10},  {".otf", Otf, 20},
        {".eml", Eml, 20},   {".msg", Msg, 20},  {".docx", Docx, 20}, {".odt", Odt, 20},  {".epub", Epub, 20},
        {".pdf", Pdf, 20},   {".exe", [&](int) { return exe; }, exe.empty() ? 0 : 10},
    };
    std::vector<std::string> paths;
    for (const TFixture& f : fixtures) {
        for (int n = 0; n < f.Copies; ++n) {
            char name[32];
            // The number repeats across formats, so a path is unique only because each extension
            // occurs once in the table.
            std::snprintf(name, sizeof name, "f%d%s", n, f.Ext);
            paths.push_back(dir / name);
            WriteFile(paths.back(), f.Make(n));
        }
        // Checked even with 0 copies: an extension without a reader would otherwise dump as "no
        // reader" in each run and agree with itself.
        EXPECT_NE(TMetaFileFactory::CreateForExtension(f.Ext), nullptr) << f.Ext;
    }
    return paths;
}

// What an item holds after its file information was read: its reader's values and the
// fields taken from them.
std::string ItemDump(const TRenInfo& item) {
    std::string out = "size " + std::to_string(item.Size) + " " + std::to_string(item.Width()) + "x" +
                      std::to_string(item.Height()) + (item.GpsExists ? " gps " : " no gps ") +
                      FormatFloatFixed(item.GpsLatitudeDegrees(), 0) + " " + FormatFloatFixed(item.GpsLatitudeMinutes(), 0) +
                      " " + FormatFloatFixed(item.GpsLatitudeSeconds(), 4) + " " +
                      FormatFloatFixed(item.GpsLongitudeDegrees(), 0) + " " + FormatFloatFixed(item.GpsLongitudeSeconds(), 4) +
                      " " + FormatFloatFixed(item.GpsAltitude(), 3) + "\n";
    if (item.MetaReader) Dump(*item.MetaReader, out);
    return out;
}

// Items of the files with their file information read by the given number of workers.
std::vector<std::string> ReadItems(const std::vector<std::string>& paths, int workers) {
    // The list handed to the reading code holds plain pointers, so the objects are kept alive here
    // until the dumps are made.
    std::vector<std::unique_ptr<TRenInfo>> owned;
    TRenInfoList items;
    for (const std::string& path : paths) {
        owned.push_back(std::make_unique<TRenInfo>(path, true));
        items.push_back(owned.back().get());
    }
    // The thread count is a setting reached by reference and shared by the whole program, so it is
    // put back after the read.
    const int saved = MetadataReadThreads();
    MetadataReadThreads() = workers;
    ReadItemsFileInfo(items, 0, items.size());
    MetadataReadThreads() = saved;
    std::vector<std::string> dumps;
    for (const TRenInfo* item : items) dumps.push_back(ItemDump(*item));
    return dumps;
}

}  // namespace

TEST(ConcurrentRead, EveryReaderOnAllWorkerThreadsReadsAsAlone) {
    TempDir dir;
    const std::vector<std::string> paths = WriteFixtures(dir);

    std::vector<std::string> alone(paths.size());
    // Finished on this thread before any worker starts, so the expected texts cannot be touched by
    // the races being looked for.
    for (size_t i = 0; i < paths.size(); ++i) alone[i] = ReadAndDump(paths[i]);
    // Each fixture gives its reader something to read, and the files differ where they should.
    for (size_t i = 0; i < paths.size(); ++i) {
        // A read that always fails, or finds nothing, would match itself on the workers and prove
        // nothing, so the expected texts are checked first.
        EXPECT_EQ(alone[i].find("raised"), std::string::npos) << paths[i] << "\n" << alone[i];
        EXPECT_NE(alone[i].find('='), std::string::npos) << paths[i] << " gave no value\n" << alone[i];
    }
    std::set<std::string> latitudes;
    for (const std::string& dump : alone) {
        const size_t at = dump.find("gpslatitude=");
        // Photos and raw files have latitudes too; the class name in the dump limits the count to
        // movies. As this is a set, one missing or repeated latitude brings it below 600.
        if (at != std::string::npos && dump.rfind("TQtffMeta") != std::string::npos)
            latitudes.insert(dump.substr(at, dump.find('\n', at) - at));
    }
    EXPECT_EQ(latitudes.size(), 600u);  // every movie has a position of its own

    // All at once, each file twice, one file per task, on every worker thread.
    for (int round = 0; round < 3; ++round) {
        // Sized before the workers start: each task assigns its own element and nothing moves, so
        // no lock is needed.
        std::vector<std::string> together(paths.size() * 2);
        // With 1150 files there are 2300 tasks, and task 1150 reads file 0 again. The remainder
        // maps a task to its file here and in the comparison below.
        RunOnWorkers(together.size(), 1, 0, [&](size_t i) { together[i] = ReadAndDump(paths[i % paths.size()]); });
        size_t differing = 0;
        for (size_t i = 0; i < together.size(); ++i) {
            if (together[i] == alone[i % paths.size()]) continue;
            // All differences are counted but only the first three are printed, as the dumps are
            // long.
            if (++differing <= 3)
                ADD_FAILURE() << paths[i % paths.size()] << " read on the workers:\n"
                              << together[i] << "alone:\n"
                              << alone[i % paths.size()];
        }
        ASSERT_EQ(differing, 0u) << "round " << round;
    }
}

TEST(ConcurrentRead, ItemsReadOnTheWorkerPoolHoldWhatTheyHoldReadOneByOne) {
    // The road of a batch: items whose file information is read on all workers, their
    // fields (sizes, positions) taken from the readers' values there.
    TempDir dir;
    // Both ways of reading use the same files on disk, so a difference can come only from the
    // reading.
    const std::vector<std::string> paths = WriteFixtures(dir);
    // One worker gives the expected texts; the rounds below pass 0.
    const std::vector<std::string> alone = ReadItems(paths, 1);
    size_t withGps = 0;
    for (const std::string& dump : alone) withGps += dump.find(" gps ") != std::string::npos;
    EXPECT_GE(withGps, 600u);  // every movie at least
    for (int round = 0; round < 3; ++round) {
        // ReadItems makes new items each time, so a round cannot pass on values left over from an
        // earlier one.
        const std::vector<std::string> together = ReadItems(paths, 0);
        // Stops here on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(together.size(), alone.size());
        size_t differing = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            if (together[i] == alone[i]) continue;
            if (++differing <= 3)
                ADD_FAILURE() << paths[i] << " read on the workers:\n" << together[i] << "alone:\n" << alone[i];
        }
        ASSERT_EQ(differing, 0u) << "round " << round;
    }
}

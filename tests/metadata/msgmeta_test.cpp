// Outlook message reader: compound files built byte by byte.
#include "msgmeta.h"

#include <gtest/gtest.h>

#include <chrono>

#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "emlmeta.h"
#include "metafilefactory.h"

using namespace morv;

namespace {

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
const char kHeaders[] = "__substg1.0_007D001F";

void Put16(std::string& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& b, std::size_t at, uint64_t v) {
    Put32(b, at, static_cast<uint32_t>(v));
    Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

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

    TCfbFile(const std::vector<TCfbStream>& streams, uint32_t cutoff = 4096) {
        std::string miniStream;
        std::vector<uint32_t> miniFat;
        std::vector<std::pair<uint32_t, uint64_t>> placed;  // start, size per stream
        for (const TCfbStream& s : streams) {
            if (s.Type != 2 || s.Data.empty()) {
                placed.emplace_back(s.Type == 2 ? kEnd : 0, 0);
            } else if (s.Data.size() < cutoff) {
                uint32_t first = static_cast<uint32_t>(miniFat.size());
                std::size_t count = (s.Data.size() + kMini - 1) / kMini;
                for (std::size_t i = 0; i < count; ++i)
                    miniFat.push_back(i + 1 == count ? kEnd : first + static_cast<uint32_t>(i) + 1);
                miniStream += s.Data;
                miniStream.resize(miniFat.size() * kMini, '\0');
                placed.emplace_back(first, s.Data.size());
            } else {
                placed.emplace_back(AddChain(s.Data), s.Data.size());
            }
        }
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
        for (std::size_t i = 0; i < streams.size(); ++i)
            dir += Entry(streams[i].Name, streams[i].Type, placed[i].first, placed[i].second, kFree,
                         i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree);
        DirStart = AddChain(dir);

        // FAT sectors at the end, marked as such in the FAT itself.
        uint32_t fatCount = 1;
        while ((sectors_.size() + fatCount) > fatCount * (kSector / 4)) ++fatCount;
        for (uint32_t i = 0; i < fatCount; ++i) {
            FatSectors.push_back(static_cast<uint32_t>(sectors_.size()));
            sectors_.emplace_back(kSector, '\0');
            fat_.push_back(kFatSect);
        }
        fat_.resize(fatCount * (kSector / 4), kFree);
        for (uint32_t i = 0; i < fatCount; ++i)
            for (uint32_t j = 0; j < kSector / 4; ++j) Put32(sectors_[FatSectors[i]], j * 4, fat_[i * (kSector / 4) + j]);

        Header.assign(512, '\0');
        Header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        Put16(Header, 24, 0x3E);
        Put16(Header, 26, 3);
        Put16(Header, 28, 0xFFFE);
        Put16(Header, 30, 9);
        Put16(Header, 32, 6);
        Put32(Header, 44, fatCount);
        Put32(Header, 48, DirStart);
        Put32(Header, 56, cutoff);
        Put32(Header, 60, MiniFatStart);
        Put32(Header, 64, miniFatCount);
        Put32(Header, 68, kEnd);
        for (uint32_t i = 0; i < 109; ++i) Put32(Header, 76 + 4 * i, i < fatCount ? FatSectors[i] : kFree);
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
        return SectorOffset(FatSectors[n / (kSector / 4)]) + (n % (kSector / 4)) * 4;
    }
    // File offset of directory entry i (the directory fits in its first sectors).
    std::size_t EntryOffset(uint32_t i) const { return SectorOffset(DirStart + i / 4) + (i % 4) * 128; }

    std::string Header;
    std::vector<uint32_t> FatSectors;
    uint32_t DirStart = 0, MiniFatStart = 0, DirEntries = 0;

private:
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

    std::vector<std::string> sectors_;
    std::vector<uint32_t> fat_;
};

const std::string kTransport =
    "Received: from mx.example.org (mx.example.org [192.0.2.1])\r\n"
    " by mail.example.com with ESMTP; Tue, 5 Mar 2024 10:00:00 +0100\r\n"
    "From: \"Ann Smith\" <ann@example.org>\r\n"
    "To: Bob <bob@example.com>, carol@example.com\r\n"
    "Subject: =?iso-8859-1?Q?Caf=E9_au_lait?=\r\n"
    "Date: Tue, 5 Mar 2024 10:00:00 +0100\r\n"
    "Thread-Topic: Coffee\r\n"
    "X-Mailer: Microsoft Outlook 16.0\r\n"
    "MIME-Version: 1.0\r\n"
    "\r\n";

std::vector<TCfbStream> Message(const std::string& transport) {
    return {{"__substg1.0_0037001F", Utf16("Cafe au lait")},
            {"__substg1.0_1000001F", Utf16(std::string(5000, 'b'))},
            {"__properties_version1.0", std::string(32, '\0')},
            {kHeaders, Utf16(transport)}};
}

void Load(TMsgMeta& msg, const std::string& bytes) {
    TMemoryStream s(bytes);
    msg.LoadFromStream(s);
}

}  // namespace

TEST(MsgMeta, ReceivedMessageGivesItsInternetHeaders) {
    TMsgMeta msg;
    Load(msg, TCfbFile(Message(kTransport)).Bytes());
    EXPECT_EQ(msg.Values.Count(), 0u);  // the values are the child's
    ASSERT_NE(msg.FindChild<TEmlMeta>(), nullptr);
    EXPECT_EQ(msg.FindChild<TEmlMeta>()->Priority, 1);
    EXPECT_EQ(msg.GetValue("Subject"), "Caf\xC3\xA9 au lait");
    EXPECT_EQ(msg.GetValue("FromName"), "\"Ann Smith\"");
    EXPECT_EQ(msg.GetValue("FromEmail"), "ann@example.org");
    EXPECT_EQ(msg.GetValue("ToName"), "Bob,carol@example.com");
    EXPECT_EQ(msg.GetValue("ToEmail"), "bob@example.com,carol@example.com");
    EXPECT_EQ(msg.GetValue("DateTime"), "2024-03-05T10:00:00+01:00");
    EXPECT_EQ(msg.GetValue("Thread-Topic"), "Coffee");
    EXPECT_EQ(msg.GetValue("X-Mailer"), "Microsoft Outlook 16.0");
}

TEST(MsgMeta, HeadersAtTheCutoffComeFromRegularSectors) {
    // 4096 bytes: regular sectors; 4095 bytes (an odd last byte dropped): mini stream.
    for (std::size_t size : {std::size_t{4096}, std::size_t{4095}, std::size_t{64}, std::size_t{20000}}) {
        std::string text = "Subject: s" + std::to_string(size) + "\r\nX-Mailer: m\r\n\r\n";
        std::string data = Utf16(text);
        std::string filler = Utf16("x");
        while (data.size() < size) data += filler;
        data.resize(size);
        TMsgMeta msg;
        Load(msg, TCfbFile({{"__substg1.0_0037001F", Utf16("other")}, {kHeaders, data}}).Bytes());
        EXPECT_EQ(msg.GetValue("Subject"), "s" + std::to_string(size)) << size;
    }
}

TEST(MsgMeta, FilesThatAreNoMessages) {
    struct Case {
        const char* What;
        std::string Bytes;
    } const cases[] = {
        {"office document", TCfbFile({{"WordDocument", std::string(5000, 'w')},
                                      {"\x05SummaryInformation", std::string(200, 's')}})
                                .Bytes()},
        {"headers stream as storage", TCfbFile({TCfbStream{kHeaders, "", 1}}).Bytes()},
        {"empty headers stream", TCfbFile({TCfbStream{kHeaders, ""}}).Bytes()},
        {"name in other case", TCfbFile({{"__SUBSTG1.0_007D001F", Utf16(kTransport)}}).Bytes()},
        {"shorter than 512 bytes", TCfbFile(Message(kTransport)).Bytes().substr(0, 511)},
        {"other signature", "PK" + TCfbFile(Message(kTransport)).Bytes().substr(2)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        TMsgMeta msg;
        EXPECT_NO_THROW(Load(msg, c.Bytes)) << c.What;
        EXPECT_EQ(msg.GetValue("Subject"), "") << c.What;
        EXPECT_EQ(msg.Children.Count(), 0u) << c.What;
    }
}

TEST(MsgMeta, AttachedMessagesFillInKeysTheFirstLacks) {
    TMsgMeta msg;
    Load(msg, TCfbFile({{kHeaders, Utf16("Subject: outer\r\nX: y\r\n\r\n")},
                        {"__substg1.0_3701000D", "", 1},
                        {kHeaders, Utf16("Subject: inner\r\nX-Mailer: inner mailer\r\n\r\n")}})
                  .Bytes());
    EXPECT_EQ(msg.Children.Count(), 1u);
    EXPECT_EQ(msg.GetValue("Subject"), "outer");
    EXPECT_EQ(msg.GetValue("X-Mailer"), "inner mailer");
}

TEST(MsgMeta, DamagedChainsEndEarly) {
    auto loadsQuickly = [](const std::string& bytes, const char* what) {
        TMsgMeta msg;
        auto t0 = std::chrono::steady_clock::now();
        try {
            Load(msg, bytes);
        } catch (const EReadError&) {
        }
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(s, 2.0) << what;
        return msg.GetValue("Subject");
    };
    std::string big = kTransport + std::string(6000, ' ');  // regular sectors
    {
        // The directory chain (two sectors) loops back to its first sector.
        TCfbFile f(Message(kTransport));
        std::string b = f.Bytes();
        Put32(b, f.FatEntryOffset(f.DirStart + 1), f.DirStart);
        EXPECT_EQ(loadsQuickly(b, "directory loop"), "Caf\xC3\xA9 au lait");
    }
    {
        // The headers' regular chain loops and the entry claims a terabyte.
        TCfbFile f({{kHeaders, Utf16(big)}});
        std::string b = f.Bytes();
        uint32_t start = 0;
        Put32(b, f.FatEntryOffset(start + 3), start);
        Put64(b, f.EntryOffset(1) + 120, uint64_t{1} << 40);
        EXPECT_EQ(loadsQuickly(b, "stream loop"), "Caf\xC3\xA9 au lait");
    }
    {
        // The mini chain loops and the cutoff lets a huge size through to it.
        TCfbFile f({{kHeaders, Utf16(kTransport)}});
        std::string b = f.Bytes();
        Put32(b, 56, 0xFFFFFFFF);
        Put64(b, f.EntryOffset(1) + 120, 0xFFFFFFF0u);
        std::size_t miniSectors = (Utf16(kTransport).size() + 63) / 64;
        Put32(b, TCfbFile::SectorOffset(f.MiniFatStart) + 4 * (miniSectors - 1), 0);
        EXPECT_EQ(loadsQuickly(b, "mini loop"), "Caf\xC3\xA9 au lait");
    }
    {
        // The root entry claims a mini stream of 2^62 bytes; the FAT lists one sector 109 times.
        TCfbFile f(Message(kTransport));
        std::string b = f.Bytes();
        Put64(b, f.EntryOffset(0) + 120, uint64_t{1} << 62);
        Put32(b, 44, 109);
        for (int i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, f.FatSectors[0]);
        EXPECT_EQ(loadsQuickly(b, "huge sizes"), "Caf\xC3\xA9 au lait");
    }
    {
        // A chain into a sector number far outside the file, and sector shift 31.
        TCfbFile f(Message(kTransport));
        std::string b = f.Bytes();
        Put32(b, f.EntryOffset(4) + 116, 0x7FFFFFF0);
        EXPECT_EQ(loadsQuickly(b, "start outside"), "");
        b[30] = 31;
        EXPECT_EQ(loadsQuickly(b, "2 GB sectors"), "");
    }
}

TEST(MsgMeta, TruncatedFileRaisesTheReadError) {
    std::string bytes = TCfbFile(Message(kTransport)).Bytes();
    for (std::size_t keep : {std::size_t{512}, std::size_t{1000}, bytes.size() / 2, bytes.size() - 1}) {
        TMsgMeta msg;
        EXPECT_THROW(Load(msg, bytes.substr(0, keep)), EReadError) << keep;
    }
}

TEST(MsgMeta, RegisteredForMsgFiles) {
    morvtest::TempDir dir;
    std::string path = dir / "mail.msg";
    morvtest::WriteFile(path, TCfbFile(Message(kTransport)).Bytes());
    auto reader = TMetaFileFactory::CreateForFile(path);
    ASSERT_NE(dynamic_cast<TMsgMeta*>(reader.get()), nullptr);
    reader->LoadFromFile(path);
    EXPECT_EQ(reader->GetValue("fromemail"), "ann@example.org");
    EXPECT_TRUE(reader->FindChild<TEmlMeta>()->MediaTypes.Contains(mftDocument));
}

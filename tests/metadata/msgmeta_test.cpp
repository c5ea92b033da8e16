// Outlook message reader: compound files built byte by byte.
#include "msgmeta.h"

#include <gtest/gtest.h>

#include <chrono>

#include "CfbBuilder.h"
#include "MetaTestUtil.h"
#include "TestUtil.h"
#include "emlmeta.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::kEnd;
using morvtest::kFatSect;
using morvtest::kFree;
using morvtest::kHeaders;
using morvtest::Put16;
using morvtest::Put32;
using morvtest::Put64;
using morvtest::TCfbFile;
using morvtest::TCfbStream;
using morvtest::Utf16;

namespace {

// Holds a folded line, an encoded word, and addresses with and without a display name. The empty
// line at the end closes the header block.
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

// The subject property has no accent while the header has one, so a test can tell which source was
// read. The body takes 10000 bytes and lies in regular sectors. The headers come last, which makes
// them directory entry 4 after the root; the damage tests rely on that index.
std::vector<TCfbStream> Message(const std::string& transport) {
    return {{"__substg1.0_0037001F", Utf16("Cafe au lait")},
            {"__substg1.0_1000001F", Utf16(std::string(5000, 'b'))},
            {"__properties_version1.0", std::string(32, '\0')},
            {kHeaders, Utf16(transport)}};
}

// Exceptions from the reader pass through, so callers can expect either a throw or none.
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
    // The encoded byte E9 is ISO 8859-1 and comes out as the UTF-8 pair C3 A9.
    EXPECT_EQ(msg.GetValue("Subject"), "Caf\xC3\xA9 au lait");
    // The quotation marks are kept as part of the name.
    EXPECT_EQ(msg.GetValue("FromName"), "\"Ann Smith\"");
    EXPECT_EQ(msg.GetValue("FromEmail"), "ann@example.org");
    // Carol has no display name, so her address stands in for it and both lists keep two entries
    // in the same order.
    EXPECT_EQ(msg.GetValue("ToName"), "Bob,carol@example.com");
    EXPECT_EQ(msg.GetValue("ToEmail"), "bob@example.com,carol@example.com");
    // The date is rewritten in ISO form with its own offset, not converted to local time.
    EXPECT_EQ(msg.GetValue("DateTime"), "2024-03-05T10:00:00+01:00");
    EXPECT_EQ(msg.GetValue("Thread-Topic"), "Coffee");
    EXPECT_EQ(msg.GetValue("X-Mailer"), "Microsoft Outlook 16.0");
}

TEST(MsgMeta, HeadersAtTheCutoffComeFromRegularSectors) {
    // 4096 bytes: regular sectors; 4095 bytes (an odd last byte dropped): mini stream.
    for (std::size_t size : {std::size_t{4096}, std::size_t{4095}, std::size_t{64}, std::size_t{20000}}) {
        // The subject carries the size, so each round expects a different value. For 64 the text
        // takes 58 bytes in UTF-16, so even the smallest stream holds the headers whole.
        std::string text = "Subject: s" + std::to_string(size) + "\r\nX-Mailer: m\r\n\r\n";
        std::string data = Utf16(text);
        std::string filler = Utf16("x");
        while (data.size() < size) data += filler;
        // The loop adds two bytes at a time, so 4095 is first overshot to 4096 and then cut in the
        // middle of a character.
        data.resize(size);
        TMsgMeta msg;
        Load(msg, TCfbFile({{"__substg1.0_0037001F", Utf16("other")}, {kHeaders, data}}).Bytes());
        EXPECT_EQ(msg.GetValue("Subject"), "s" + std::to_string(size)) << size;
    }
}

// Each case misses one thing a message needs, and all must end quietly without a child. The stream
// name is compared with its case. With 511 bytes not even the compound file header is complete,
// and this too is no error.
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
    // The second headers stream stands for an attached message. Both are read into the same child,
    // where the first value of a key wins, so the outer subject stays and only the missing
    // X-Mailer is filled in.
    Load(msg, TCfbFile({{kHeaders, Utf16("Subject: outer\r\nX: y\r\n\r\n")},
                        {"__substg1.0_3701000D", "", 1},
                        {kHeaders, Utf16("Subject: inner\r\nX-Mailer: inner mailer\r\n\r\n")}})
                  .Bytes());
    EXPECT_EQ(msg.Children.Count(), 1u);
    EXPECT_EQ(msg.GetValue("Subject"), "outer");
    EXPECT_EQ(msg.GetValue("X-Mailer"), "inner mailer");
}

TEST(MsgMeta, DamagedChainsEndEarly) {
    // A read error is allowed here, but another exception fails the test. The time limit catches a
    // reader that follows a damaged chain or a false size for long, and the subject is returned so
    // that each case can check what was still recovered.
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
    // The blanks follow the empty line that ends the headers, so they enlarge the stream past the
    // cutoff without changing a value.
    std::string big = kTransport + std::string(6000, ' ');  // regular sectors
    {
        // The directory chain (two sectors) loops back to its first sector.
        TCfbFile f(Message(kTransport));
        std::string b = f.Bytes();
        // Four entries of 128 bytes fill a sector of 512, so the headers, as the fifth entry, lie
        // in the second one. That sector must be read before the loop is noticed.
        Put32(b, f.FatEntryOffset(f.DirStart + 1), f.DirStart);
        EXPECT_EQ(loadsQuickly(b, "directory loop"), "Caf\xC3\xA9 au lait");
    }
    {
        // The headers' regular chain loops and the entry claims a terabyte.
        TCfbFile f({{kHeaders, Utf16(big)}});
        std::string b = f.Bytes();
        uint32_t start = 0;
        // The chain runs 0, 1, 2, 3 and then back to 0. The header text lies wholly in the part
        // before the loop.
        Put32(b, f.FatEntryOffset(start + 3), start);
        Put64(b, f.EntryOffset(1) + 120, uint64_t{1} << 40);
        EXPECT_EQ(loadsQuickly(b, "stream loop"), "Caf\xC3\xA9 au lait");
    }
    {
        // The mini chain loops and the cutoff lets a huge size through to it.
        TCfbFile f({{kHeaders, Utf16(kTransport)}});
        std::string b = f.Bytes();
        // With the cutoff at its maximum, the size 0xFFFFFFF0 set below still counts as small and
        // sends the reader to the mini chain.
        Put32(b, 56, 0xFFFFFFFF);
        Put64(b, f.EntryOffset(1) + 120, 0xFFFFFFF0u);
        // Rounded up to whole mini sectors of 64 bytes: 130 bytes would take three. The last of
        // them is then linked back to the first.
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
        // The list in the header starts at byte 76 and has 109 places of four bytes, which end
        // exactly at 512.
        for (int i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, f.FatSectors[0]);
        EXPECT_EQ(loadsQuickly(b, "huge sizes"), "Caf\xC3\xA9 au lait");
    }
    {
        // A chain into a sector number far outside the file, and sector shift 31.
        TCfbFile f(Message(kTransport));
        std::string b = f.Bytes();
        // Entry 4 is the headers stream. Its data cannot be reached, so no subject is expected.
        Put32(b, f.EntryOffset(4) + 116, 0x7FFFFFF0);
        EXPECT_EQ(loadsQuickly(b, "start outside"), "");
        // The damage from the step above is still in the buffer, so both faults apply at once.
        b[30] = 31;
        EXPECT_EQ(loadsQuickly(b, "2 GB sectors"), "");
    }
}

TEST(MsgMeta, TruncatedFileRaisesTheReadError) {
    std::string bytes = TCfbFile(Message(kTransport)).Bytes();
    // The cuts leave the header alone, part of the first sector, half the file, and all but the
    // last byte. From 512 bytes on the file is recognised, so missing data is an error, unlike the
    // 511 bytes above.
    for (std::size_t keep : {std::size_t{512}, std::size_t{1000}, bytes.size() / 2, bytes.size() - 1}) {
        TMsgMeta msg;
        EXPECT_THROW(Load(msg, bytes.substr(0, keep)), EReadError) << keep;
    }
}

TEST(MsgMeta, RegisteredForMsgFiles) {
    morvtest::TempDir dir;
    std::string path = dir / "mail.msg";
    morvtest::WriteFile(path, TCfbFile(Message(kTransport)).Bytes());
    // The reader comes from the factory, so this fails if the extension is not registered.
    auto reader = TMetaFileFactory::CreateForFile(path);
    ASSERT_NE(dynamic_cast<TMsgMeta*>(reader.get()), nullptr);
    reader->LoadFromFile(path);
    EXPECT_EQ(reader->GetValue("fromemail"), "ann@example.org");
    // The child receives its kinds from the reader, which the factory has marked as a document.
    EXPECT_TRUE(reader->FindChild<TEmlMeta>()->MediaTypes.Contains(mftDocument));
}

// E-mail reader: header section, encoded words, dates and address lists.
#include "emlmeta.h"

#include <gtest/gtest.h>

#include "MetaTestUtil.h"
#include "StuffDates.h"
#include "TestUtil.h"
#include "metafilefactory.h"

using namespace morv;
using morvtest::Own;

namespace {

// The lines joined by CR LF, with a blank line and a body after them.
std::string Message(const std::vector<std::string>& headers, const std::string& body = "Body text.\r\n") {
    // The blank line matters to the reader: a last header line with nothing behind it is not
    // counted as a header. Two cases in HeaderLines therefore write their bytes by hand instead of
    // calling this.
    std::string s;
    for (const auto& h : headers) s += h + "\r\n";
    return s + "\r\n" + body;
}

// Lets an exception from LoadFromStream pass to the caller. The reader belongs to the caller, so
// values stored before the exception can still be examined.
void Load(TEmlMeta& eml, const std::string& bytes) {
    TMemoryStream s(bytes);
    eml.LoadFromStream(s);
}

}  // namespace

// The sixteen values are three each for From, To, Cc and Bcc (the header as it stands, names,
// addresses), plus Subject, Thread-Topic, DateTime and X-Mailer. Return-Path, Received, Message-ID
// and MIME-Version add nothing, which the final count confirms.
TEST(EmlMeta, ReceivedMessage) {
    TEmlMeta eml;
    Load(eml, Message({
                  "Return-Path: <ann@example.org>",
                  "Received: from mx.example.org by mail.example.com",
                  "From: \"Ann Smith\" <ann@example.org>",
                  "To: bob@example.com, \"Carol, Dr.\" <carol@example.com>",
                  "Cc: Dave <dave@example.net>",
                  "Bcc: eve@example.net",
                  "Subject: =?utf-8?B?UsOpc3Vtw6kgZHUgcHJvamV0?=",
                  "Thread-Topic: Project",
                  "Date: Mon, 4 Mar 2024 09:05:07 -0500",
                  "X-Mailer: Morv Mailer 1.0",
                  "Message-ID: <1@example.org>",
                  "MIME-Version: 1.0",
              }));
    EXPECT_EQ(Own(eml, "From"), "\"Ann Smith\" <ann@example.org>");
    EXPECT_EQ(Own(eml, "FromName"), "\"Ann Smith\"");
    EXPECT_EQ(Own(eml, "FromEmail"), "ann@example.org");
    EXPECT_EQ(Own(eml, "To"), "bob@example.com, \"Carol, Dr.\" <carol@example.com>");
    // The comma inside the quotes does not split the list. An address without a name stands in as
    // its own name, and entries are joined by a bare comma, without the blank the header had.
    EXPECT_EQ(Own(eml, "ToName"), "bob@example.com,\"Carol, Dr.\"");
    EXPECT_EQ(Own(eml, "ToEmail"), "bob@example.com,carol@example.com");
    EXPECT_EQ(Own(eml, "CcName"), "Dave");
    EXPECT_EQ(Own(eml, "CcEmail"), "dave@example.net");
    EXPECT_EQ(Own(eml, "BccName"), "eve@example.net");
    EXPECT_EQ(Own(eml, "BccEmail"), "eve@example.net");
    EXPECT_EQ(Own(eml, "Subject"), "R\xC3\xA9sum\xC3\xA9 du projet");
    EXPECT_EQ(Own(eml, "Thread-Topic"), "Project");
    // The local time is kept and the offset only respelled, so nothing is converted to UTC. The
    // one-digit day is padded, 4 becoming 04.
    EXPECT_EQ(Own(eml, "DateTime"), "2024-03-04T09:05:07-05:00");
    EXPECT_EQ(Own(eml, "Date"), "<none>");
    EXPECT_EQ(Own(eml, "X-Mailer"), "Morv Mailer 1.0");
    EXPECT_EQ(Own(eml, "Message-ID"), "<none>");
    EXPECT_EQ(Own(eml, "Received"), "<none>");
    EXPECT_EQ(eml.Values.Count(), 16u);
}

// Folded lines are joined without a blank, so "Hello" and " World" give "HelloWorld". A line that
// is no header ends the section, and whatever follows counts as body. Outside encoded words each
// byte above 127 becomes one replacement character, so the two bytes of a UTF-8 é give two of
// them.
TEST(EmlMeta, HeaderLines) {
    struct Case {
        const char* What;
        // A string and not a pointer, because Message returns a temporary whose characters would
        // be gone by the time the loop runs.
        std::string Bytes;
        const char* Key;
        const char* Expected;
    } const cases[] = {
        {"folded", Message({"Subject: Hello", " World"}), "Subject", "HelloWorld"},
        {"folded with tab", Message({"Subject: a", "\tb", "  c  "}), "Subject", "abc"},
        {"first of two wins", Message({"Subject: one", "Subject: two"}), "Subject", "one"},
        {"name with blank", Message({"Subject : x"}), "Subject", "<none>"},
        {"name in other case", Message({"SUBJECT: Loud"}), "Subject", "Loud"},
        {"blanks around value", Message({"Subject: \t x y \t"}), "Subject", "x y"},
        {"LF breaks", "Subject: lf\nTo: a@b.c\n\nbody", "Subject", "lf"},
        {"CR breaks", "Subject: cr\rTo: a@b.c\r\rbody", "Subject", "cr"},
        {"last line is no header", "To: a@b.c\r\nSubject: last\r\n", "Subject", "<none>"},
        {"line before the last", "To: a@b.c\r\nSubject: last\r\n", "To", "a@b.c"},
        {"non-header line ends the section", Message({"Garbage", "Subject: late"}), "Subject", "<none>"},
        {"colon first ends the section", Message({":x", "Subject: late"}), "Subject", "<none>"},
        {"headers after blank line are body", "To: a@b.c\r\n\r\nSubject: body\r\n\r\n", "Subject", "<none>"},
        {"8-bit bytes outside words", Message({"Subject: Caf\xC3\xA9"}), "Subject", "Caf\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty value", Message({"Subject:", "To: a@b.c"}), "Subject", "<none>"},
    };
    for (const Case& c : cases) {
        // A fresh reader for each case, so that a value left by an earlier case cannot answer for
        // a later one.
        TEmlMeta eml;
        Load(eml, c.Bytes);
        EXPECT_EQ(Own(eml, c.Key), c.Expected) << c.What;
    }
}

// When the text begins with "=", as in "?Q?=FF?=", the characters "?=" already appear right behind
// the encoding letter and must not be taken for the end of the word. In "=zz=4" the escape with
// wrong digits turns into one question mark, while "=4", too short for an escape, stays as text.
// Words of a wrong shape come back unchanged.
TEST(EmlMeta, EncodedWords) {
    struct Case {
        const char* In;
        const char* Out;
    } const cases[] = {
        {"=?iso-8859-1?Q?Caf=E9_au_lait?=", "Caf\xC3\xA9 au lait"},
        {"=?UTF-8?b?w6l0w6k=?=", "\xC3\xA9t\xC3\xA9"},
        {"=?utf-8?B?w6l0w6k?=", "\xC3\xA9t\xC3\xA9"},  // padding missing
        {"=?windows-1252?Q?=80?= and =?koi8-r?B?8tXT08vJyg==?=", "\xE2\x82\xAC and \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"a =?utf-8?Q?x?= =?utf-8?Q?y?= b", "a x y b"},  // blanks between words kept
        {"=?utf-8?Q?=zz=4?=", "?=4"},                 // not hexadecimal; too short
        {"=?utf-8?X?abc?=", "=?utf-8?X?abc?="},       // unknown encoding letter
        {"=?utf-8?Q?a?b?=", "=?utf-8?Q?a?b?="},       // four parts
        {"x =?utf-8?Q?open", "x =?utf-8?Q?open"},     // no end
        {"=?utf-8?Q?=FF?=", "\xEF\xBF\xBD"},          // not UTF-8 after all
        {"=?x-no-such-set?Q?Caf=C3=A9?=", "Caf\xC3\xA9"},  // unknown set: bytes as they are
        {"=?utf-7//x?Q?a=FF?=", "a\xEF\xBF\xBD"},     // a name the converter would read as options
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(TEmlMeta::DecodeEncodedWords(c.In), c.Out) << c.In;
}

// Two kinds of bad date are kept apart. Text without the expected parts comes back unchanged,
// while text with the right parts but an impossible value raises EConvertError. Weekday and
// trailing comment are dropped, month names match in either case, and GMT becomes +00:00.
TEST(EmlMeta, Dates) {
    struct Case {
        const char* In;
        const char* Out;
    } const cases[] = {
        {"Tue, 5 Mar 2024 10:00:00 +0100", "2024-03-05T10:00:00+01:00"},
        {"Mon, 4 Mar 2024 09:05:07 -0500", "2024-03-04T09:05:07-05:00"},
        {"5 Mar 2024 10:00:00 GMT", "2024-03-05T10:00:00+00:00"},
        {"Sun, 31 DEC 2023 23:59:59 +0530 (IST)", "2023-12-31T23:59:59+05:30"},
        {"5 Mar 2024 10:00 +0100", "5 Mar 2024 10:00 +0100"},  // two time parts
        {"5 Mar 2024 10:00:00", "5 Mar 2024 10:00:00"},        // no zone
        {"yesterday", "yesterday"},
    };
    for (const Case& c : cases) EXPECT_EQ(TEmlMeta::RewriteDate(c.In), c.Out) << c.In;
    // Each of these has the right number of parts and fails on one value: a month name that is not
    // the three-letter form, day 0, and hour 24.
    for (const char* bad : {"5 March 2024 10:00:00 +0100", "0 Mar 2024 10:00:00 +0100", "5 Mar 2024 24:00:00 +0100"})
        EXPECT_THROW(TEmlMeta::RewriteDate(bad), EConvertError) << bad;
}

// Headers are stored one by one as they are read, so the exception from the date leaves Subject in
// place and To is not reached. A caller that catches it can still use what came before.
TEST(EmlMeta, ImpossibleDateEndsTheLoadKeepingEarlierValues) {
    TEmlMeta eml;
    EXPECT_THROW(Load(eml, Message({"Subject: kept", "Date: 5 March 2024 10:00:00 +0100", "To: lost@x.org"})),
                 EConvertError);
    EXPECT_EQ(Own(eml, "Subject"), "kept");
    EXPECT_EQ(Own(eml, "To"), "<none>");
}

TEST(EmlMeta, Addresses) {
    struct Case {
        const char* Value;
        const char* Names;
        const char* Emails;
    } const cases[] = {
        {"\"Doe, John\" <j@d.org>, Ann <a@x.org>", "\"Doe, John\",Ann", "j@d.org,a@x.org"},
        {"bare@x.org", "bare@x.org", "bare@x.org"},
        {"<only@x.org>", "only@x.org", "only@x.org"},
        {"a@x.org,, b@y.org,", "a@x.org,b@y.org", "a@x.org,b@y.org"},
        {"Nobody <>", "<none>", "<none>"},
        {"=?utf-8?Q?J=C3=B6rg?= <j@x.de>", "J\xC3\xB6rg", "j@x.de"},
        // The older form with the name as a comment behind the address.
        {"joe@x.org (Joe Bloggs)", "Joe Bloggs", "joe@x.org"},
        {"joe@x.org (Joe (the Bloke) Bloggs), ann@y.org", "Joe (the Bloke) Bloggs,ann@y.org", "joe@x.org,ann@y.org"},
        {"(Joe Bloggs) joe@x.org", "Joe Bloggs", "joe@x.org"},
        {"joe@x.org ( )", "joe@x.org", "joe@x.org"},
        {"joe@x.org (Joe \\) Bloggs)", "Joe \\) Bloggs", "joe@x.org"},
        {"joe@x.org (unclosed", "joe@x.org (unclosed", "joe@x.org (unclosed"},
        {"(a comment alone)", "<none>", "<none>"},
        {"Ann <a@x.org> (work)", "Ann", "a@x.org"},
    };
    for (const Case& c : cases) {
        TEmlMeta eml;
        Load(eml, Message({std::string("To: ") + c.Value}));
        EXPECT_EQ(Own(eml, "ToName"), c.Names) << c.Value;
        EXPECT_EQ(Own(eml, "ToEmail"), c.Emails) << c.Value;
    }
    // The keys follow the header's spelling.
    TEmlMeta eml;
    Load(eml, Message({"CC: x@y.z"}));
    // The lookup ignores case, so a key built from "CC" is found in small letters.
    EXPECT_EQ(Own(eml, "ccemail"), "x@y.z");
}

TEST(EmlMeta, HugeHeaderLineIsCutAndTheRestStillRead) {
    // 10 MB in one line: the value keeps its first megabyte, later headers count.
    std::string line = "Subject: " + std::string(10u << 20, 'x');
    std::string bytes = Message({"To: a@b.c", line, "X-Mailer: after"});
    TEmlMeta eml;
    Load(eml, bytes);
    std::string subject = Own(eml, "Subject");
    EXPECT_LE(subject.size(), 1u << 20);
    // The lower bound makes sure that the long value was cut and not dropped altogether.
    EXPECT_GT(subject.size(), 1000u);
    // The rest of the long line has to be skipped up to its break. If it were taken as a new line
    // it would be no header and would end the section, as "Garbage" does in HeaderLines, and
    // X-Mailer would be lost.
    EXPECT_EQ(Own(eml, "X-Mailer"), "after");
    // Continuation lines that add up to more than a megabyte are cut the same way.
    std::vector<std::string> folded{"Subject: start"};
    // 300 lines of 8000 characters make 2,400,000, well over the limit of 1,048,576, though each
    // line alone is far below it. The limit must therefore hold for the joined value and not just
    // for a single line.
    for (int i = 0; i < 300; ++i) folded.push_back(" " + std::string(8000, 'y'));
    folded.push_back("To: z@z.z");
    TEmlMeta eml2;
    Load(eml2, Message(folded));
    EXPECT_LE(Own(eml2, "Subject").size(), 1u << 20);
    EXPECT_EQ(Own(eml2, "To"), "z@z.z");
}

TEST(EmlMeta, EmptyOrForeignInput) {
    // The second input starts with a blank line, so its header section is empty and the Subject
    // belongs to the body. Foreign bytes must give no values and no exception either.
    for (std::string bytes : {std::string(), std::string("\r\n\r\nSubject: x\r\n\r\n"), std::string("\x89PNG\r\n\x1a\n", 8),
                              std::string(1000, '\0')}) {
        TEmlMeta eml;
        Load(eml, bytes);
        EXPECT_EQ(eml.Values.Count(), 0u);
    }
}

TEST(EmlMeta, RegisteredForEmlFiles) {
    morvtest::TempDir dir;
    std::string path = dir / "mail.eml";
    morvtest::WriteFile(path, Message({"From: Ann <ann@x.org>", "Subject: Hi"}));
    auto reader = TMetaFileFactory::CreateForFile(path);
    // Stops the test here if the factory gave no reader or one of another type, before the pointer
    // is used below.
    ASSERT_NE(dynamic_cast<TEmlMeta*>(reader.get()), nullptr);
    reader->LoadFromFile(path);
    EXPECT_EQ(reader->GetValue("fromname"), "Ann");
    EXPECT_EQ(reader->GetValue("subject"), "Hi");
    EXPECT_TRUE(reader->MediaTypes.Contains(mftDocument));
}

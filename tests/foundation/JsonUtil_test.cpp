/*
 * Checks the JSON and text file helpers: saving, loading, limits on what is read, typed getters,
 * form bodies and string escaping. File tests work in a folder of their own and compare whole
 * contents byte for byte, so indentation, key order and line ends are part of what is fixed here.
 * Failures are told apart by exception type: opening, creating, parsing and a wrong root value
 * each raise their own. The getters do not raise for a missing or mistyped value but hand back the
 * caller's default or a null pointer.
 */
#include "JsonUtil.h"

#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <unistd.h>
#include <sys/stat.h>

#include "TestUtil.h"

using namespace morv;
using morvtest::ReadFile;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

TEST(JsonFiles, SaveWritesOrderedTwoSpaceJsonWithoutBom) {
    TempDir dir;
    const std::string path = dir / "out.json";
    TJSON obj;
    obj["type"] = "undo";
    obj["program"] = "Morvane 4.25";
    obj["list"] = TJSON::array({1, 2});
    obj["name"] = "K\xC3\xB6ln";
    SaveJSONFile(path, obj);
    EXPECT_EQ(ReadFile(path),
              "{\n  \"type\": \"undo\",\n  \"program\": \"Morvane 4.25\",\n  \"list\": [\n    1,\n    2\n  ],\n"
              "  \"name\": \"K\xC3\xB6ln\"\n}");

    // Written anew: a shorter value leaves nothing of the old contents behind.
    SaveJSONFile(path, TJSON::object({{"a", 1}}));
    EXPECT_EQ(ReadFile(path), "{\n  \"a\": 1\n}");
    EXPECT_EQ(LoadJSONFile(path), TJSON::object({{"a", 1}}));
}

TEST(JsonFiles, FormatOptions) {
    TJSON obj = TJSON::object({{"a", TJSON::array({1})}});
    // The indent width of 2 plays no part on a single line, nor with tabs, where one tab stands
    // for each level.
    EXPECT_EQ(FormatJSON(obj, jfoSingleLine, 2), "{\"a\":[1]}");
    EXPECT_EQ(FormatJSON(obj, jfoUseTabChar, 2), "{\n\t\"a\": [\n\t\t1\n\t]\n}");
    EXPECT_EQ(FormatJSON(obj, jfoNone, 4), "{\n    \"a\": [\n        1\n    ]\n}");
}

TEST(JsonFiles, LoadKeepsKeyOrderAndSkipsBom) {
    TempDir dir;
    WriteFile(dir / "a.json", "\xEF\xBB\xBF{\"z\": 1, \"a\": {\"k\": \"v\"}}");
    TJSON v = LoadJSONFile(dir / "a.json");
    ASSERT_TRUE(v.is_object());
    // The first key tells the order: a container that sorts its keys would give a here.
    EXPECT_EQ(v.begin().key(), "z");
    EXPECT_EQ(v["a"]["k"], "v");
}

TEST(JsonFiles, LoadErrors) {
    TempDir dir;
    WriteFile(dir / "bad.json", "{\"a\": ");
    WriteFile(dir / "array.json", "[1, 2]");
    WriteFile(dir / "empty.json", "");
    EXPECT_THROW(LoadJSONFile(dir / "missing.json"), EFileOpenError);
    // Linux lets a folder be opened for reading and fails only at the read, yet the caller must
    // still see an open error.
    EXPECT_THROW(LoadJSONFile(dir.path()), EFileOpenError);
    EXPECT_THROW(LoadJSONFile(dir / "bad.json"), EJSONParser);
    // An empty file is a syntax error, not an empty object. The array in the next check is valid
    // JSON, so it fails later, on the type of its root.
    EXPECT_THROW(LoadJSONFile(dir / "empty.json"), EJSONParser);
    EXPECT_THROW(LoadJSONFile(dir / "array.json"), EJSONInvalidCast);
}

TEST(JsonFiles, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir dir;
    const std::string fifo = dir / "fifo.json", zero = dir / "zero.json", big = dir / "big.json";
    // Opening a pipe for reading waits until a writer comes, and /dev/zero never ends, so a loader
    // that just opens and reads would hang on the first and fill memory on the second.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // Sparse: past the limit without taking the room.
    WriteFile(big, "{}");
    ASSERT_EQ(::truncate(big.c_str(), kMaxReadFileBytes + 1), 0);
    for (const std::string& path : {fifo, zero, big}) {
        SCOPED_TRACE(path);
        // The load runs on a thread of its own so that a hang turns into a failed wait here
        // instead of stopping the whole test program.
        auto reading = std::async(std::launch::async, [&] {
            try {
                LoadJSONFile(path);
                return std::string("read");
            } catch (const EFileOpenError& e) {
                return std::string(e.what());
            } catch (const std::exception& e) {
                return std::string("other error: ") + e.what();
            }
        });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading";
            // Lets a reader that waits for a writer of the pipe go on.
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) ::close(w);
        }
        const std::string error = reading.get();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The other error text built above fails it.
        EXPECT_EQ(error.rfind("Unable to ", 0), 0u) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // The limit itself is read.
    ASSERT_EQ(::truncate(big.c_str(), kMaxReadFileBytes), 0);
    EXPECT_EQ(LoadTextFile(big).size(), static_cast<size_t>(kMaxReadFileBytes));
}

TEST(JsonFiles, NestingPastTheLimitIsRefusedBeforeParsing) {
    TempDir dir;
    // The object itself is level 1 and holds depth - 1 arrays, so nested(3) ends in [[]]. The
    // escaped quote inside the string must not be taken for its end, or the brackets after it
    // would be counted.
    const auto nested = [](int depth) {
        // Brackets inside a string do not count.
        return "{\"s\": \"[[[[{{{{\\\"[[\", \"a\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    WriteFile(dir / "ok.json", nested(kMaxJSONDepth));
    EXPECT_NO_THROW(LoadJSONFile(dir / "ok.json"));
    WriteFile(dir / "deep.json", nested(kMaxJSONDepth + 1));
    try {
        LoadJSONFile(dir / "deep.json");
        ADD_FAILURE() << "read";
    } catch (const EJSONParser& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 512 levels"), std::string::npos) << e.what();
    }
    // Forty megabytes of brackets fail at once, without building anything.
    const std::string flood(40 << 20, '[');
    // The text comes from memory here, so the depth check has to sit in the parser call and not
    // only in the file loader.
    EXPECT_THROW(ParseJSONText(flood), EJSONParser);
}

TEST(JsonFiles, SaveErrors) {
    TempDir dir;
    EXPECT_THROW(SaveJSONFile(dir / "no/such/folder/x.json", TJSON::object()), EFileCreateError);
    EXPECT_THROW(SaveTextFile(dir.path(), "x"), EFileCreateError);
}

TEST(TextFiles, SaveTextFileEmptiesAndWritesBytes) {
    TempDir dir;
    const std::string path = dir / "t.txt";
    WriteFile(path, "old contents");
    SaveTextFile(path, "");
    EXPECT_EQ(ReadFile(path), "");
    // The length is given because a string made from the bare literal would stop at the NUL. CR
    // and LF must also pass through unchanged.
    SaveTextFile(path, std::string("a\0b\r\n", 5));
    EXPECT_EQ(ReadFile(path), std::string("a\0b\r\n", 5));
}

TEST(TextFiles, AtomicSaveReplacesWholeAndKeepsModeAndLinks) {
    TempDir dir;
    const std::string path = dir / "config.json";
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    SaveTextFileAtomic(path, "new contents");
    EXPECT_EQ(ReadFile(path), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. Replacing a file by a new one would otherwise give it the
    // new file's mode, so 0640 shows that the old mode was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A link stays a link; the file it points to gets the text.
    const std::string link = dir / "link.json";
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    SaveTextFileAtomic(link, "through the link");
    // lstat looks at the link itself, where stat would report the file behind it and hide a
    // replaced link.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(path), "through the link");
    // A new file is made; a place that cannot take the file raises and leaves no
    // temporary file behind.
    SaveTextFileAtomic(dir / "fresh.txt", "x");
    EXPECT_EQ(ReadFile(dir / "fresh.txt"), "x");
    std::filesystem::create_directories(dir / "taken");
    EXPECT_THROW(SaveTextFileAtomic(dir / "taken", "x"), EFileCreateError);
    EXPECT_THROW(SaveTextFileAtomic(dir / "no/such/folder/x", "x"), EFileCreateError);
    // The scan comes after both failing saves and the good ones, so a leftover of either kind
    // would be found.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST(TextFiles, ReadFileTextRange) {
    TempDir dir;
    const std::string path = dir / "r.bin";
    WriteFile(path, "0123456789");
    struct Case {
        int64_t offset, count;
        std::string want;
    } cases[] = {
        {0, 4, "0123"},
        {6, 4, "6789"},  // exactly up to the end
        {7, 4, ""},      // past the end: empty, not the shorter rest
        {10, 1, ""},
        {50, 1, ""},
        {3, 0, ""},
        {-1, 2, ""},
    };
    // A range is given whole or not at all: 6 + 4 = 10 just fits the ten bytes, while 7 + 4 = 11
    // does not and gives an empty string.
    for (const auto& c : cases) EXPECT_EQ(ReadFileTextRange(path, c.offset, c.count), c.want) << c.offset;
    EXPECT_THROW(ReadFileTextRange(dir / "missing", 0, 1), EFileOpenError);
}

TEST(TextFiles, ReadFileLineSplitsAtCrLfAndCrLf) {
    TempDir dir;
    WriteFile(dir / "empty.txt", "");
    WriteFile(dir / "two.txt", "one\ntwo\n");
    WriteFile(dir / "mixed.txt", "a\r\nb\rc\n\nlast");
    EXPECT_EQ(ReadFileLine(dir / "empty.txt", 0), "");
    EXPECT_EQ(ReadFileLine(dir / "two.txt", 1), "two");
    // An index past the last line gives an empty string, the same as a line that is empty, so
    // callers cannot tell the two apart.
    EXPECT_EQ(ReadFileLine(dir / "two.txt", 2), "");
    const char* mixed[] = {"a", "b", "c", "", "last", ""};
    // CRLF counts as one break, a lone CR or LF as one each, so the two LFs in a row leave the
    // empty line at index 3.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadFileLine(dir / "mixed.txt", i), mixed[i]) << i;
    EXPECT_THROW(ReadFileLine(dir / "missing", 0), EFileOpenError);
}

TEST(JsonGetters, WrongTypeCountsAsMissing) {
    TJSON obj = TJSON::parse(R"({
        "s": "text", "i": 42, "neg": -7, "big": 4294967296, "f": 2.5, "whole": 3.0,
        "b": true, "o": {"k": 1}, "a": [1], "n": null
    })");
    EXPECT_EQ(JSONGetStr(obj, "s", "d"), "text");
    EXPECT_EQ(JSONGetStr(obj, "i", "d"), "d");
    EXPECT_EQ(JSONGetStr(obj, "n", "d"), "d");
    EXPECT_EQ(JSONGetStr(obj, "missing", "d"), "d");

    EXPECT_EQ(JSONGetInt(obj, "i", -1), 42);
    EXPECT_EQ(JSONGetInt(obj, "neg", -1), -7);
    // 3.0 has no fraction and is accepted as the integer 3, unlike 2.5 below.
    EXPECT_EQ(JSONGetInt(obj, "whole", -1), 3);
    EXPECT_EQ(JSONGetInt(obj, "f", -1), -1);    // a fraction is no integer
    EXPECT_EQ(JSONGetInt(obj, "big", -1), -1);  // does not fit 32 bits
    // 4294967296 is 2 to the power of 32, so it needs the 64-bit getter.
    EXPECT_EQ(JSONGetInt64(obj, "big", -1), 4294967296LL);
    EXPECT_EQ(JSONGetInt(obj, "s", -1), -1);
    // True is not taken as 1, just as a number is not taken as a Boolean further down.
    EXPECT_EQ(JSONGetInt(obj, "b", -1), -1);

    EXPECT_DOUBLE_EQ(JSONGetFloat(obj, "f", 0), 2.5);
    EXPECT_DOUBLE_EQ(JSONGetFloat(obj, "i", 0), 42.0);
    EXPECT_DOUBLE_EQ(JSONGetFloat(obj, "s", 9), 9.0);

    EXPECT_TRUE(JSONGetBool(obj, "b", false));
    EXPECT_FALSE(JSONGetBool(obj, "i", false));  // 42 is no Boolean

    ASSERT_NE(JSONGetObject(obj, "o"), nullptr);
    EXPECT_EQ(JSONGetObject(obj, "a"), nullptr);
    ASSERT_NE(JSONGetArray(obj, "a"), nullptr);
    EXPECT_EQ(JSONGetArray(obj, "o"), nullptr);

    // A value that is not an object gives the defaults.
    TJSON arr = TJSON::array({1});
    EXPECT_EQ(JSONGetInt(arr, "i", 5), 5);
    EXPECT_EQ(JSONFind(arr, "i"), nullptr);
}

TEST(FormBody, ValuesAreEncodedNamesAreNot) {
    EXPECT_EQ(BuildFormBody({"name=John Doe", "city=K\xC3\xB6ln"}), "name=John+Doe&city=K%C3%B6ln");
    // The split is at the first equals sign, so q gets the value a=b&c, whose = and & become %3D
    // and %26. An entry without an equals sign gets one, and the space in the name stays.
    EXPECT_EQ(BuildFormBody({"q=a=b&c", "empty=", "bare", "na me=x"}), "q=a%3Db%26c&empty=&bare=&na me=x");
    EXPECT_EQ(BuildFormBody({}), "");
}

TEST(JsonGetters, StringsToArrayKeepsOrder) {
    EXPECT_EQ(StringsToArray({"-b", "x y", ""}), TJSON::array({"-b", "x y", ""}));
    EXPECT_EQ(StringsToArray({}), TJSON::array());
}

}  // namespace

TEST(JsonFiles, AppendedStringsAreEscapedAsTheWriterDoes) {
    // Escapes at the start, in the middle and at the end of a text, next to each other,
    // and the characters around the escaped ranges.
    const std::string texts[] = {"",
                                 "plain/path with spaces.txt",
                                 "\"quoted\"",
                                 "back\\slash\\",
                                 std::string("nul\0byte", 8),
                                 "\x01\x1f\x20\x7f",
                                 "tab\there\nnew\rline\b\f",
                                 "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80 \"\\\""};
    for (const std::string& text : texts) {
        // The bracket put in first shows that the call appends, quotes included, and leaves what
        // is already there.
        std::string out = "[";
        AppendJSONString(out, text);
        EXPECT_EQ(out, "[" + TJSON(text).dump()) << text;
    }
    // Invalid UTF-8 becomes U+FFFD, as in a whole document.
    std::string out;
    // The literal is split because the b would otherwise be read as another hex digit of the
    // escape.
    AppendJSONString(out, "a\xFF" "b");
    // By default dump raises on invalid UTF-8, so the replacing handler has to be asked for to get
    // a text to compare with.
    EXPECT_EQ(out, TJSON("a\xFF" "b").dump(-1, ' ', false, TJSON::error_handler_t::replace));
}

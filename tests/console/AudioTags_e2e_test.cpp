// End-to-end runs of morvc over MP3 files written by ffmpeg: the audio tags of
// the new names come from the files' ID3 tags, in version 2.3 and 2.4 alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ConsoleTestUtil.h"

using namespace morvtest;
using Lines = std::vector<std::string>;

namespace {

bool HaveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

void MakeMp3(const std::string& path, const std::string& id3Version, const std::string& year,
             const std::string& title) {
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i sine=duration=0.2 -metadata 'artist=The Singer' -metadata 'title=" +
                            title + "' -metadata album=Record -metadata track=3/12 -metadata date=" + year +
                            " -id3v2_version " + id3Version + " '" + path + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace

class AudioTagsE2E : public TConsoleTest {};

TEST_F(AudioTagsE2E, AudioYearArtistAndTitleFromVersion23And24Tags) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg missing";
    const std::string in = Path("in");
    std::filesystem::create_directories(in);
    MakeMp3(in + "/a.mp3", "3", "2019", "Old Tag");
    MakeMp3(in + "/b.mp3", "4", "2021", "New Tag");
    // No tag at all: the audio tags are empty. Tracks are zero-padded to the digits of the count.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i sine=duration=0.2 -write_id3v2 0 '" + in + "/c.mp3'").c_str()), 0);

    const std::string list = Path("list.morv");
    WriteMethodList(list, {NewNameMethod("<Audio Year> <Artist> - <Title> (<Album>, <Audio Track> of <Audio TrackCount>)")});
    const TMorvcResult r = Run({"-v", "-e", list, "-p", in});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    Lines results = r.ResultLines();
    std::sort(results.begin(), results.end());
    auto res = [&](const std::string& from, const std::string& to) {
        return "Result: OK, \"" + in + "/" + from + "\" -> \"" + in + "/" + to + "\"";
    };
    EXPECT_EQ(results, (Lines{res("a.mp3", "2019 The Singer - Old Tag (Record, 03 of 12).mp3"),
                              res("b.mp3", "2021 The Singer - New Tag (Record, 03 of 12).mp3"),
                              res("c.mp3", "  -  (,  of 0).mp3")}))
        << r.Out;
}

// Items of audio and video files that the encoders write with a date: the audio
// year and the video date, compared with what ExifTool reads from the files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RenInfo.h"
#include "StuffDates.h"
#include "TestUtil.h"

using namespace morv;
using morvtest::TempDir;

namespace {

// The shell's own lookup exits with 0 when it finds the program, so nothing is started just to
// test for it.
bool Have(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a program run with its arguments quoted for the shell.
std::string RunTool(const std::vector<std::string>& args) {
    std::string cmd;
    for (const std::string& a : args) {
        cmd += '\'';
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        for (char ch : a) cmd += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        cmd += "' ";
    }
    cmd += "2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    // A failing program marks the test as failed but does not stop it; the caller still gets
    // whatever was printed.
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    return out;
}

}  // namespace

TEST(RenInfoMediaTools, AudioYearAndVideoDateFromTheDatesEncodersWrite) {
    for (const char* t : {"ffmpeg", "exiftool", "flac", "oggenc", "opusenc"})
        if (!Have(t)) GTEST_SKIP() << t << " missing (scripts/setup.sh installs it)";
    TempDir dir;
    const std::string wav = dir / "a.wav";
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", wav});
    const std::vector<std::string> ff = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1"};
    auto ffmpeg = [&](std::vector<std::string> args) {
        std::vector<std::string> cmd = ff;
        cmd.insert(cmd.end(), args.begin(), args.end());
        return cmd;
    };
    // Make ends where the output path belongs. Flac and oggenc therefore end with -o, while ffmpeg
    // and opusenc take the path as a bare last argument.
    struct Case {
        const char* File;
        std::vector<std::string> Make;  // the encoder's command; the output follows
        const char* Tool;               // ExifTool's name of the date
    };
    const std::vector<Case> cases = {
        {"flac.flac", {"flac", "-s", "-f", "--tag=DATE=2019-05-04", wav, "-o"}, "Date"},
        {"oggenc.ogg", {"oggenc", "-Q", "-d", "2018-03-02", wav, "-o"}, "Date"},
        {"opusenc.opus", {"opusenc", "--quiet", "--date", "2017-06-07", wav}, "Date"},
        {"ffmpeg.mka", ffmpeg({"-metadata", "date=2016-01-02"}), "Date"},
        {"ffmpeg.wav", ffmpeg({"-metadata", "date=2003-04-05"}), "DateCreated"},
        {"v24.mp3", ffmpeg({"-metadata", "date=2004-05-06", "-id3v2_version", "4"}), "RecordingTime"},
        // WebM is a video: its tags give the year too.
        {"music.webm", ffmpeg({"-metadata", "date=2015", "-c:a", "libopus"}), "Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string path = dir / c.File;
        std::vector<std::string> cmd = c.Make;
        cmd.push_back(path);
        RunTool(cmd);
        TRenInfo item(path, true);
        ASSERT_NE(item.MetaReader, nullptr);
        item.ReadFileInfo();
        const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-" + std::string(c.Tool), path}))[0];
        ASSERT_TRUE(j.contains(c.Tool));
        // ExifTool's JSON gives a full date as a string and may give a bare year as a number. The
        // dump of a string starts with a quote sign, so four characters are taken from position 1;
        // for a number such as 2015 they start at 0.
        EXPECT_EQ(item.id3Year(), j[c.Tool].dump(-1).substr(j[c.Tool].is_string() ? 1 : 0, 4));
    }

    // Matroska's date in UTC is the video date, in local time.
    const char* tz = std::getenv("TZ");
    // Copied before the zone is changed, because the pointer from getenv may not survive a change
    // of the environment.
    const std::string oldTz = tz ? tz : "";
    // With UTC as local time the item's local date must equal the time stored in the file, so no
    // shift enters the comparison.
    morvtest::SetTimeZone("UTC");
    const std::string webm = dir / "dated.webm";
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v",
         "libvpx-vp9", "-metadata", "creation_time=2021-03-04T05:06:07Z", webm});
    TRenInfo clip(webm, true);
    clip.ReadFileInfo();
    const nlohmann::json j = nlohmann::json::parse(RunTool({"exiftool", "-j", "-DateTimeOriginal", webm}))[0];
    ASSERT_TRUE(j.contains("DateTimeOriginal"));
    std::string theirs = j["DateTimeOriginal"].get<std::string>();  // 2021:03:04 05:06:07Z
    // Date parts are joined again with dashes; the nine characters from position 10 are the blank
    // and the time, which leaves out the trailing Z.
    EXPECT_EQ(FormatItemDateTime(clip.MediaDate()),
              theirs.substr(0, 4) + "-" + theirs.substr(5, 2) + "-" + theirs.substr(8, 2) + theirs.substr(10, 9));
    // An unset zone and an empty one are both restored as unset.
    if (oldTz.empty()) {
        unsetenv("TZ");
        tzset();
    } else {
        morvtest::SetTimeZone(oldTz.c_str());
    }
}

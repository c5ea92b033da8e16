/*
 * Checks the item that stands for one file or folder to be renamed: how it splits its path, picks
 * a metadata reader, reads size, dates and folder counts, and turns the raw keys of a reader into
 * typed fields. Many tests use paths that do not exist, put a plain reader with chosen values into
 * the item and call one of the field-reading methods, so that just the mapping is checked. Others
 * create real files and go through ReadFileInfo, which runs these steps together. Settings, the
 * tool handler, the count cache and the time zone belong to the process, so a change reaches later
 * tests unless it is put back.
 */
#include "RenInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "StuffScan.h"
#include "TestUtil.h"
#include "metadata.h"
#include "uConfig.h"

using namespace morv;
using morvtest::TempDir;
using morvtest::WriteFile;

namespace {

// Gives the item a plain reader holding the values.
TMetaData& GiveReader(TRenInfo& item, const std::vector<std::pair<std::string, std::string>>& values) {
    // Any reader chosen by the constructor is dropped, so the item holds these values and nothing
    // else. The returned reference is valid as long as the item keeps this reader.
    item.MetaReader = std::make_unique<TMetaData>();
    for (const auto& [k, v] : values) item.MetaReader->AddValue(k, v);
    return *item.MetaReader;
}

void SetMtime(const std::string& path, time_t t) {
    // Access and modification time are both set, with no fraction of a second, so a date read back
    // can be compared with whole seconds. A failed assertion leaves just this helper, not the
    // calling test.
    struct timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
}

// Item dates count days, with the time as the fraction; this is the day number of 1 January 1970,
// used to convert Unix seconds.
constexpr TDateTime kUnixEpoch = 25569.0;

}  // namespace

TEST(RenInfo, NamePartsFromPath) {
    // The last dot of the last path part starts the extension, unless it is that part's first
    // character. So archive.tar.gz splits before .gz, .bashrc has no extension, report. has a lone
    // dot, and the dot in /p.d/ does not count. A folder keeps its full name, 2023.summer,
    // although .summer is also reported as its extension.
    struct Case {
        std::string path;
        bool isFile;
        std::string name, ext, lowerExt, folder;
    } cases[] = {
        {"/p/photo.JPG", true, "photo", ".JPG", ".jpg", "/p/"},
        {"/p/README", true, "README", "", "", "/p/"},
        {"/p/.bashrc", true, ".bashrc", "", "", "/p/"},
        {"/p/.bashrc.old", true, ".bashrc", ".old", ".old", "/p/"},
        {"/p/archive.tar.gz", true, "archive.tar", ".gz", ".gz", "/p/"},
        {"/p/report.", true, "report", ".", ".", "/p/"},
        {"/p.d/file", true, "file", "", "", "/p.d/"},
        {"/p/2023.summer", false, "2023.summer", ".summer", ".summer", "/p/"},
        {"/p/Été.Mp3", true, "Été", ".Mp3", ".mp3", "/p/"},
    };
    for (const Case& c : cases) {
        TRenInfo item(c.path, c.isFile);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(item.Filename, c.path);
        EXPECT_EQ(item.Name(), c.name);
        EXPECT_EQ(item.Extension(), c.ext);
        EXPECT_EQ(item.Ext(), c.ext);
        EXPECT_EQ(item.LowerCaseExt(), c.lowerExt);
        EXPECT_EQ(item.Path(), c.folder);
        EXPECT_EQ(item.isFile, c.isFile);
        // Minus one marks a size that has not been read; the constructor does not ask the file
        // system for it.
        EXPECT_EQ(item.Size, -1);
        EXPECT_TRUE(item.Checked);
        EXPECT_EQ(item.IconIndex, -1);
    }
}

TEST(RenInfo, LowerFilenameIsUtf8Aware) {
    // The umlaut takes two bytes in UTF-8, so lowering byte by byte in ASCII would leave it
    // unchanged.
    TRenInfo item("/Fotos/ÄRGER.JPG", true);
    EXPECT_EQ(item.LowerFilename(), "/fotos/ärger.jpg");
    TRenInfo plain("/x/a.jpg", true);
    EXPECT_EQ(plain.LowerFilename(), "/x/a.jpg");
}

TEST(RenInfo, PathThatIsNotUtf8IsRefusedWithItsName) {
    try {
        // The byte E9 followed by a dot is no valid UTF-8 sequence. The message must show it as a
        // written escape, which keeps the message itself readable.
        TRenInfo item(std::string("/x/caf\xE9.jpg"), true);
        FAIL() << "no exception";
    } catch (const EInvalidFileName& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("UTF-8"), std::string::npos) << msg;
        EXPECT_NE(msg.find("/x/caf\\xE9.jpg"), std::string::npos) << msg;
    }
}

TEST(RenInfo, MediaKindsFromReaderOrExtension) {
    // The files do not exist: the extension alone, in either letter case, decides on the reader
    // and the kind. A video counts as audio too, but its media type is video. The repeated
    // extensions alternate between kinds, so a result wrongly carried over from the previous item
    // would show.
    struct Case {
        std::string path;
        bool hasReader, image, video, audio, document;
        std::string mediaType;
    } cases[] = {
        {"/x/IMG_1.JPG", true, true, false, false, false, "image"},
        {"/x/clip.MP4", true, false, true, true, false, "video"},
        {"/x/song.mp3", true, false, false, true, false, "audio"},
        {"/x/notes.txt", false, false, false, false, true, "document"},
        {"/x/data.xyz", false, false, false, false, false, "other"},
        // The same extensions again, one after the other.
        {"/x/more.xyz", false, false, false, false, false, "other"},
        {"/x/a.txt", false, false, false, false, true, "document"},
        {"/x/b.txt", false, false, false, false, true, "document"},
        {"/x/IMG_2.jpg", true, true, false, false, false, "image"},
        {"/x/IMG_3.jpg", true, true, false, false, false, "image"},
        {"/x/IMG_4.JPG", true, true, false, false, false, "image"},
        {"/x/c.TXT", false, false, false, false, true, "document"},
    };
    for (const Case& c : cases) {
        TRenInfo item(c.path, true);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(item.MetaReader != nullptr, c.hasReader);
        EXPECT_EQ(item.IsImage, c.image);
        EXPECT_EQ(item.IsVideo, c.video);
        EXPECT_EQ(item.IsAudio, c.audio);
        EXPECT_EQ(item.IsDocument, c.document);
        EXPECT_EQ(item.MediaType(), c.mediaType);
    }
    TRenInfo doc("/x/notes.txt", true);
    EXPECT_FALSE(doc.IsMedia());
    TRenInfo clip("/x/clip.mp4", true);
    EXPECT_TRUE(clip.IsMedia());
}

TEST(RenInfo, FolderTakesMetadataFromItsFirstFile) {
    TempDir dir;
    std::string folder = dir / "2023.summer";
    // Names are ordered by the value of their numbers, so b9 comes before b10, where a plain text
    // comparison would put b10 first. The hidden audio file must be passed over, or the folder
    // would count as audio.
    WriteFile(folder + "/b10.jpg", "x");
    WriteFile(folder + "/b9.jpg", "x");
    WriteFile(folder + "/.hidden.mp3", "x");
    TRenInfo item(folder, false);
    EXPECT_EQ(item.Name(), "2023.summer");
    EXPECT_EQ(item.Extension(), ".summer");
    EXPECT_EQ(item.MetaSourceFile(), folder + "/b9.jpg");
    ASSERT_NE(item.MetaReader, nullptr);
    EXPECT_TRUE(item.IsImage);

    std::string empty = dir / "2023.winter";
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    TRenInfo none(empty, false);
    EXPECT_EQ(none.MetaSourceFile(), "");
    // An extension without a known media kind and no file inside leave the folder without a
    // reader, so users of MetaReader must expect null.
    EXPECT_EQ(none.MetaReader, nullptr);
    EXPECT_FALSE(none.IsImage);

    // With no file inside, the folder's own extension decides.
    std::string jpgFolder = dir / "shots.jpg";
    ASSERT_EQ(mkdir(jpgFolder.c_str(), 0755), 0);
    TRenInfo byExt(jpgFolder, false);
    EXPECT_NE(byExt.MetaReader, nullptr);
    EXPECT_TRUE(byExt.IsImage);
}

TEST(RenInfo, ReadFileInfoTakesSizeTimesAndCounts) {
    // In this zone rule local time is one hour ahead of UTC and two in summer, from the last
    // Sunday of March to the last Sunday of October.
    morvtest::SetTimeZone("CET-1CEST,M3.5.0,M10.5.0/3");
    TempDir dir;
    std::string file = dir / "a.dat";
    WriteFile(file, "12345");
    WriteFile(dir / "b.dat", "");
    WriteFile(dir / ".hidden", "");
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    const time_t t = 1625394030;  // 2021-07-04 10:20:30 UTC, 12:20:30 in summer-time CET
    SetMtime(file, t);

    TRenInfo item(file, true);
    item.ReadFileInfo();
    EXPECT_EQ(item.Size, 5);
    EXPECT_EQ(item.SizeText(), "5 b");
    // The July date falls in summer time, hence 7200 seconds are added before dividing by the
    // 86400 of a day. The tolerance of 1e-8 days is just under a millisecond.
    EXPECT_NEAR(item.ModifiedDate, kUnixEpoch + (t + 7200) / 86400.0, 1e-8);
    EXPECT_EQ(item.ModifiedText(), "2021-07-04 12:20:30");
    // The new dates start equal to the dates read, so an item that was only read does not count as
    // changed by its dates.
    EXPECT_EQ(item.NewModifiedDate, item.ModifiedDate);
    EXPECT_EQ(item.NewCreatedDate, item.CreatedDate);
    EXPECT_EQ(item.NewAccessedDate, item.AccessedDate);
    EXPECT_GT(item.CreatedDate, 0);
    // A file reports the counts of the folder it lies in: a.dat and b.dat, without the hidden
    // file, and the one folder sub.
    EXPECT_EQ(item.FilesInDir, 2);
    EXPECT_EQ(item.DirsInDir, 1);

    // A folder keeps size -1 and counts its own entries.
    WriteFile(dir / "sub/x.txt", "");
    // Counts are cached between items, so they are dropped before the changed folder is counted.
    ClearItemCountCache();
    TRenInfo folder(dir / "sub", false);
    folder.ReadFileInfo();
    EXPECT_EQ(folder.Size, -1);
    EXPECT_EQ(folder.SizeText(), "");
    EXPECT_EQ(folder.FilesInDir, 1);
    EXPECT_EQ(folder.DirsInDir, 0);
    EXPECT_GT(folder.ModifiedDate, 0);
}

TEST(RenInfo, FolderCountsTakenOverFromAnItemOfTheSameFolderOnly) {
    TempDir dir;
    WriteFile(dir / "a/1.txt", "");
    WriteFile(dir / "a/2.txt", "");
    WriteFile(dir / "b/1.txt", "");
    ASSERT_EQ(mkdir((dir / "b/sub").c_str(), 0755), 0);
    ClearItemCountCache();
    TRenInfo a1(dir / "a/1.txt", true), a2(dir / "a/2.txt", true), b1(dir / "b/1.txt", true);
    a1.ReadFileSystemInfo();
    // The second argument offers an item that was read before. It lies in folder a, so its counts
    // of two files and no folders must not be used; b has one of each.
    b1.ReadFileSystemInfo(nullptr, &a1);
    EXPECT_EQ(b1.FilesInDir, 1);
    EXPECT_EQ(b1.DirsInDir, 1);
    a2.ReadFileSystemInfo(nullptr, &b1);
    EXPECT_EQ(a2.FilesInDir, 2);
    EXPECT_EQ(a2.DirsInDir, 0);
    // From an item of the same folder, without asking the folder.
    TRenInfo b2(dir / "b/2.txt", true);
    b2.ReadFileSystemInfo(nullptr, &b1);
    EXPECT_EQ(b2.FilesInDir, 1);
    EXPECT_EQ(b2.DirsInDir, 1);
    // A folder item counts its own entries, whatever came before.
    TRenInfo sub(dir / "b/sub", false);
    // The item offered lies in the parent folder b, whose counts are 1 and 1; the empty folder
    // itself must give 0 and 0.
    sub.ReadFileSystemInfo(nullptr, &b1);
    EXPECT_EQ(sub.FilesInDir, 0);
    EXPECT_EQ(sub.DirsInDir, 0);
    ClearItemCountCache();
}

TEST(RenInfo, ReadFileInfoOfMissingOrDamagedFileKeepsTheItem) {
    TempDir dir;
    TRenInfo missing(dir / "gone.jpg", true);
    EXPECT_NO_THROW(missing.ReadFileInfo());
    // Reading a missing file turns the size from -1 into 0 and the dates into 0. The item itself
    // stays usable and no exception leaves the call.
    EXPECT_EQ(missing.Size, 0);
    EXPECT_EQ(missing.SizeText(), "0 b");
    EXPECT_EQ(missing.ModifiedDate, 0);
    EXPECT_EQ(missing.CreatedDate, 0);
    EXPECT_EQ(missing.AccessedDate, 0);
    EXPECT_EQ(missing.NewModifiedDate, 0);

    // A JPEG whose segments run past the end of the file.
    std::string bad = dir / "bad.jpg";
    // The segment claims 7FFF hex, or 32767 bytes, in a file of 16. The literal is split before
    // Exif because the hex escape would otherwise take in the letter E. The length is given since
    // the text holds zero bytes.
    WriteFile(bad, std::string("\xFF\xD8\xFF\xE1\x7F\xFF" "Exif\0\0MM\0*", 16));
    TRenInfo damaged(bad, true);
    EXPECT_NO_THROW(damaged.ReadFileInfo());
    EXPECT_EQ(damaged.Size, 16);
}

TEST(RenInfo, SwitchedOffMediaKindIsNotRead) {
    TempDir dir;
    std::string file = dir / "a.crw";  // read only through the outside tool
    WriteFile(file, "x");
    int runs = 0;
    // The handler refers to the local counter, so it must be taken out again before this test
    // ends. This extension is read by calling it, which makes the runs countable.
    ExifToolReadHandler() = [&](const TRenInfoList&) { ++runs; };
    // The setting is global; it is switched back below before the second item, which must then
    // cause the single run.
    Config().ImageDontAnalyze = true;
    TRenInfo off(file, true);
    off.ReadFileInfo();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(off.DPI(), 72);  // the canonical values are still taken
    Config().ImageDontAnalyze = false;
    TRenInfo on(file, true);
    on.ReadFileInfo();
    EXPECT_EQ(runs, 1);
    ExifToolReadHandler() = nullptr;
}

TEST(RenInfo, ImageFields) {
    TRenInfo item("/x/a.jpg", true);
    // Readers name the same thing differently, so each field has a list of accepted keys. The
    // values found are stored again under one common name: PixelXDimension gives Width,
    // ImageLength gives Height, and the description fills both Subject and Title when neither is
    // given.
    TMetaData& r = GiveReader(item, {{"PixelXDimension", "4000"}, {"ImageLength", "3000"},
                                     {"Creator", "Ann"}, {"ImageDescription", "Dunes"},
                                     {"CameraModel", "X100"}, {"DateTimeOriginal", "2021:07:04 10:20:30"},
                                     {"SubSecTimeOriginal", "42"}, {"CreateDate", "2020:01:02 03:04:05"},
                                     {"SubSecCreateDate", "7"}});
    Config().ImageDateField = idfDateTaken;
    item.ReadImageFields();
    EXPECT_EQ(item.Width(), 4000);
    EXPECT_EQ(item.Height(), 3000);
    EXPECT_EQ(r.GetValue("Width"), "4000");
    EXPECT_EQ(r.GetValue("Height"), "3000");
    EXPECT_EQ(r.GetValue("Author"), "Ann");
    EXPECT_EQ(r.GetValue("Subject"), "Dunes");
    EXPECT_EQ(r.GetValue("Title"), "Dunes");
    EXPECT_EQ(r.GetValue("Model"), "X100");
    // With no resolution among the values, 72 is the default.
    EXPECT_EQ(item.DPI(), 72);
    // DateTaken prefers createdate over datetimeoriginal.
    EXPECT_EQ(r.GetValue("DateTaken"), "2020:01:02 03:04:05");
    EXPECT_EQ(item.MediaDate(), TMetaData::ParseDate("2020:01:02 03:04:05"));
    // The fraction belongs to the date that was chosen: 7 goes with the creation date, not 42 from
    // the original date.
    EXPECT_EQ(item.Subsecond(), "7");
}

TEST(RenInfo, ImageMediaDateFollowsTheDateFieldSetting) {
    // The setting picks the date and its matching fraction separately. The GPS date has no
    // fraction, so the result is empty; the digitized date is missing, so the date is 0 although
    // its fraction 3 is still taken.
    struct Case {
        TImageDateField field;
        std::string date, subsec;
    } cases[] = {
        {idfDateTimeOriginal, "2021:07:04 10:20:30", "42"},
        {idfCreateDate, "2020:01:02 03:04:05", "7"},
        {idfGpsDateTime, "2019:05:06 07:08:09", ""},
        {idfDateDigitized, "", "3"},
    };
    for (const Case& c : cases) {
        TRenInfo item("/x/a.jpg", true);
        GiveReader(item, {{"DateTimeOriginal", "2021:07:04 10:20:30"}, {"SubSecTimeOriginal", "42"},
                          {"CreateDate", "2020:01:02 03:04:05"}, {"SubSecCreateDate", "7"},
                          {"GPSDateTime", "2019:05:06 07:08:09"}, {"SubSecTimeDigitized", "3"}});
        // A leftover value shows whether the read really replaces the fraction, also when there is
        // none to store.
        item.SetSubsecond("old");
        Config().ImageDateField = c.field;
        item.ReadImageFields();
        EXPECT_EQ(item.MediaDate(), c.date.empty() ? 0 : TMetaData::ParseDate(c.date)) << c.field;
        EXPECT_EQ(item.Subsecond(), c.subsec) << c.field;
    }
    // Puts back the value the other image tests work with.
    Config().ImageDateField = idfDateTaken;
}

TEST(RenInfo, AudioTrackAndDiscNumbers) {
    // Track and disc follow the same rule, so one text feeds both. A slash, backslash, blank or
    // the word "of" separates number and count. With a third part, as in 3/12/1, the number is
    // kept and the count is 0; a part that is no number, as in x/5, gives 0.
    struct Case {
        std::string text;
        int32_t number, count;
    } cases[] = {
        {"3/12", 3, 12}, {"3 of 12", 3, 12}, {"3", 3, 0}, {"3/12/1", 3, 0},
        {"3\\12", 3, 12}, {"x/5", 0, 5}, {"07 12", 7, 12},
    };
    for (const Case& c : cases) {
        TRenInfo item("/x/a.mp3", true);
        TMetaData& r = GiveReader(item, {{"TrackNumber", c.text}, {"PartOfSet", c.text}, {"Year", "1999"}});
        item.ReadAudioFields();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(item.Track(), c.number);
        EXPECT_EQ(item.TrackCount(), c.count);
        EXPECT_EQ(item.Disc(), c.number);
        EXPECT_EQ(item.DiscCount(), c.count);
        EXPECT_EQ(item.id3Year(), "1999");
        // Zero values are not stored.
        EXPECT_EQ(r.Values.ContainsKey("trackcount"), c.count != 0);
        EXPECT_EQ(r.Values.ContainsKey("track"), c.number != 0);
    }
}

TEST(RenInfo, AudioAndVideoChannelsAndNames) {
    TRenInfo song("/x/a.flac", true);
    // These keys are alternative names too; reading must add the common ones. The channel number
    // also gives a text, here Stereo for 2.
    TMetaData& r = GiveReader(song, {{"Lead Performer", "Bo"}, {"AlbumTitle", "Live"},
                                     {"AudioChannels", "2"}, {"AudioSampleRate", "44100"}});
    song.ReadAudioFields();
    EXPECT_EQ(r.GetValue("Artist"), "Bo");
    EXPECT_EQ(r.GetValue("Album"), "Live");
    EXPECT_EQ(r.GetValue("Channels"), "2");
    EXPECT_EQ(r.GetValue("SampleRate"), "44100");
    EXPECT_EQ(r.GetValue("AudioChannelsText"), "Stereo");

    TRenInfo clip("/x/a.mov", true);
    // Width arrives under an alternative key and height under its common one; both must end up in
    // the same fields as for images.
    TMetaData& v = GiveReader(clip, {{"SourceImageWidth", "1920"}, {"Height", "1080"},
                                     {"FrameRate", "25"}, {"CreationTime", "2022:03:04 05:06:07"},
                                     {"Channels", "6"}});
    clip.ReadVideoFields();
    EXPECT_EQ(clip.Width(), 1920);
    EXPECT_EQ(clip.Height(), 1080);
    EXPECT_EQ(clip.VideoFrameRate(), "25");
    EXPECT_EQ(v.GetValue("FrameRate"), "25");
    EXPECT_EQ(clip.MediaDate(), TMetaData::ParseDate("2022:03:04 05:06:07"));
    // Six channels stay as they are, since the key already has the common name.
    EXPECT_EQ(v.GetValue("Channels"), "6");
    // The channel text is made from "audiochannels" only.
    EXPECT_EQ(v.GetValue("AudioChannelsText"), "");

    TRenInfo doc("/x/a.pdf", true);
    TMetaData& d = GiveReader(doc, {{"PageCount", "12"}});
    doc.ReadDocumentFields();
    EXPECT_EQ(d.GetValue("Pages"), "12");
}

TEST(RenInfo, GpsPosition) {
    TRenInfo item("/x/a.jpg", true);
    // Latitude is 52 + 22/60 + 12.72/3600 = 52.3702, and longitude 4 + 53/60 + 42.72/3600 =
    // 4.8952, made negative by the W. The degree, minute and second fields themselves stay
    // positive, and the direction is held apart.
    GiveReader(item, {{"GPSLatitude", "52 deg 22' 12.72\" N"}, {"GPSLongitude", "4 deg 53' 42.72\" W"},
                      {"GPSAltitude", "12.5 m Above Sea Level"}});
    item.ReadGpsFields();
    EXPECT_TRUE(item.GpsExists);
    EXPECT_TRUE(item.GpsAnalysed);
    EXPECT_DOUBLE_EQ(item.GpsLatitudeDegrees(), 52);
    EXPECT_DOUBLE_EQ(item.GpsLatitudeMinutes(), 22);
    EXPECT_DOUBLE_EQ(item.GpsLatitudeSeconds(), 12.72);
    EXPECT_EQ(item.GpsLatitudeDirection(), "N");
    EXPECT_EQ(item.GpsLongitudeDirection(), "W");
    EXPECT_DOUBLE_EQ(item.GpsAltitude(), 12.5);
    EXPECT_EQ(item.LatitudeStr(), "52.3702");
    EXPECT_EQ(item.LongitudeStr(), "-4.8952");

    // Parsed once: a second read leaves the values alone.
    item.SetGpsLatitudeDegrees(1);
    item.ReadGpsFields();
    EXPECT_DOUBLE_EQ(item.GpsLatitudeDegrees(), 1);
}

TEST(RenInfo, GpsEdgeCases) {
    // Zero on both axes is no position.
    TRenInfo zero("/x/a.jpg", true);
    // The seconds are not exactly zero: 0.4 seconds are about 0.0001 degrees. Such a tiny offset
    // on both axes still counts as no position.
    GiveReader(zero, {{"GPSLatitude", "0 deg 0' 0.4\" N"}, {"GPSLongitude", "0 deg 0' 0.5\" E"}});
    zero.ReadGpsFields();
    EXPECT_FALSE(zero.GpsExists);

    // Only one axis: no position, no altitude.
    TRenInfo half("/x/a.jpg", true);
    // The altitude is valid by itself, but it is taken along only with a complete position.
    GiveReader(half, {{"GPSLatitude", "52 deg 22' 12.72\" N"}, {"GPSAltitude", "3"}});
    half.ReadGpsFields();
    EXPECT_FALSE(half.GpsExists);
    EXPECT_EQ(half.GpsAltitude(), 0);

    // The direction must be exactly "S" or "W" to negate.
    TRenInfo lower("/x/a.jpg", true);
    lower.SetGpsLatitudeDegrees(10);
    lower.SetGpsLatitudeDirection("s");
    EXPECT_EQ(lower.LatitudeStr(), "10.0000");
    lower.SetGpsLatitudeDirection("S");
    EXPECT_EQ(lower.LatitudeStr(), "-10.0000");

    // A second ReadFileInfo does not parse again.
    TempDir dir;
    std::string file = dir / "p.jpg";
    WriteFile(file, "x");
    TRenInfo item(file, true);
    // Setting the mark by hand stands in for an earlier read. The two texts added next would give
    // a valid position, so GpsExists staying false proves that they were not parsed.
    item.GpsAnalysed = true;
    item.MetaReader->AddValue("GPSLatitude", "52 deg 22' 12.72\" N");
    item.MetaReader->AddValue("GPSLongitude", "4 deg 53' 42.72\" E");
    item.ReadFileInfo();
    EXPECT_FALSE(item.GpsExists);
}

TEST(RenInfo, AudioAndVideoFieldsTakeTheKeysTheReadersWrite) {
    // Year is tried before Recording time, and that before Date. A text counts when it starts with
    // four digits that no fifth digit follows: 2004-05-06T10:20 gives 2004. A text that fails is
    // skipped for the next key, so 05/04/2019 gives way to 1998, while 20190504 alone leaves the
    // year empty. The disc number is looked up in the same way under several keys, with PartOfSet
    // before Part of a set.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        std::string year;
        int32_t disc, discCount;
    } cases[] = {
        {"ID3 2.4 recording time", {{"Recording time", "2004-05-06T10:20"}, {"Part of a set", "2/3"}}, "2004", 2, 3},
        {"recording time of a year alone", {{"Recording time", "2004"}}, "2004", 0, 0},
        {"own keys first", {{"Year", "1999"}, {"Recording time", "2004"}, {"PartOfSet", "1/2"}, {"Part of a set", "5/6"}},
         "1999", 1, 2},
        {"Vorbis comment and Matroska tag date", {{"Date", "2019-05-04"}}, "2019", 0, 0},
        {"RIFF INFO creation date", {{"DateCreated", "2003-04-05"}}, "2003", 0, 0},
        {"recording time before the other dates", {{"Date", "2001"}, {"Recording time", "2004-01-01"}}, "2004", 0, 0},
        {"a date that does not start with its year", {{"Date", "05/04/2019"}, {"DateCreated", "1998"}}, "1998", 0, 0},
        {"a year of more than four digits", {{"Date", "20190504"}}, "", 0, 0},
        {"QuickTime disk", {{"Disk", "1 of 2"}}, "", 1, 2},
        {"Vorbis comment", {{"Discnumber", "4"}}, "", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRenInfo song("/x/a.mp3", true);
        TMetaData& r = GiveReader(song, c.values);
        song.ReadAudioFields();
        EXPECT_EQ(song.id3Year(), c.year);
        EXPECT_EQ(song.Disc(), c.disc);
        EXPECT_EQ(song.DiscCount(), c.discCount);
        // A disc number of 0 means none was found and must not be stored in the reader as text.
        EXPECT_EQ(r.GetValue("Disc"), c.disc ? std::to_string(c.disc) : "");
    }

    // Every video reader stores "FrameRate"; the own keys still come first.
    TRenInfo clip("/x/a.mp4", true);
    GiveReader(clip, {{"FrameRate", "29.97"}});
    clip.ReadVideoFields();
    EXPECT_EQ(clip.VideoFrameRate(), "29.97");
    TRenInfo both("/x/b.mp4", true);
    // The specific key wins for the item's field, whatever the order in which the reader stored
    // the two.
    TMetaData& v = GiveReader(both, {{"FrameRate", "30"}, {"VideoFrameRate", "25"}});
    both.ReadVideoFields();
    EXPECT_EQ(both.VideoFrameRate(), "25");
    EXPECT_EQ(v.GetValue("FrameRate"), "30");  // the reader's own value stays
}

TEST(RenInfo, MatroskaDateAndYearOfAVideo) {
    const char* tz = std::getenv("TZ");
    // The text is copied because changing the zone may invalidate what getenv returned.
    const std::string oldTz = tz ? tz : "";
    morvtest::SetTimeZone("EST5");  // five hours behind UTC all year
    // Matroska's date is in UTC; the item's dates are local.
    TRenInfo clip("/x/a.webm", true);
    TMetaData& v = GiveReader(clip, {{"DateUTC", "2021-03-04 02:06:07"}, {"Date", "2020-01-02"}});
    clip.ReadVideoFields();
    // Five hours before 02:06:07 is 21:06:07 on the day before, so the shift must carry into the
    // date. The year comes from the separate tag date, not from this one.
    EXPECT_EQ(v.GetValue("DateTaken"), "2021-03-03 21:06:07");
    EXPECT_EQ(clip.MediaDate(), EncodeDate(2021, 3, 3) + EncodeTime(21, 6, 7, 0));
    EXPECT_EQ(clip.id3Year(), "2020");
    // The other readers' dates come first.
    TRenInfo mov("/x/a.mov", true);
    // CreationTime is already taken as local and stays unshifted, though DateUTC is present as
    // well.
    TMetaData& m = GiveReader(mov, {{"CreationTime", "2019-01-01 10:00:00"}, {"DateUTC", "2021-03-04 02:06:07"}});
    mov.ReadVideoFields();
    EXPECT_EQ(m.GetValue("DateTaken"), "2019-01-01 10:00:00");
    // A video that is an audio item as well keeps the year of the audio fields.
    TRenInfo both("/x/a.mp4", true);
    GiveReader(both, {{"Year", "1999"}, {"Date", "2020"}});
    // The order matters: the audio fields set 1999 first, and the video fields fill the year only
    // while it is empty, so the 2020 of the date is not used.
    both.ReadAudioFields();
    both.ReadVideoFields();
    EXPECT_EQ(both.id3Year(), "1999");
    if (oldTz.empty()) {
        unsetenv("TZ");
        tzset();
    } else {
        morvtest::SetTimeZone(oldTz.c_str());
    }
}

TEST(RenInfo, GpsTextsInEveryFormTheReadersWrite) {
    // Whatever the notation, the fields end up as whole degrees, whole minutes and seconds. For
    // 48.137 the fraction times 60 is 8.22 minutes, and 0.22 times 60 is 13.2 seconds; 33.8688
    // gives 52 minutes and 7.68 seconds. A letter in the text gives the direction, else the
    // reference, else the sign of a plain decimal. With none of them the direction is empty and
    // the value counts as positive. The E of 1E-7 is an exponent and must not be read as east.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> values;
        double latDeg, latMin, latSec;
        std::string latDir;
        double lonDeg, lonMin, lonSec;
        std::string lonDir, latStr, lonStr;
    } cases[] = {
        {"EXIF, fractional degrees",
         {{"GPSLatitude", "48.137 deg 0' 0\" N"}, {"GPSLongitude", "11.575 deg 0' 0\" E"}},
         48, 8, 13.2, "N", 11, 34, 30, "E", "48.1370", "11.5750"},
        {"EXIF, decimal minutes",
         {{"GPSLatitude", "48 deg 8.22' 0\" S"}, {"GPSLongitude", "11 deg 34.5' 0\" W"}},
         48, 8, 13.2, "S", 11, 34, 30, "W", "-48.1370", "-11.5750"},
        {"EXIF, seconds in exponent form",
         {{"GPSLatitude", "48 deg 8' 1E-7\" N"}, {"GPSLongitude", "11 deg 34' 30\" E"}},
         48, 8, 1e-7, "N", 11, 34, 30, "E", "48.1333", "11.5750"},
        {"no letter: the references of the outside tool",
         {{"GPSLatitude", "48 deg 8' 13.20\""}, {"GPSLongitude", "11 deg 34' 30.00\""},
          {"GPSLatitudeRef", "South"}, {"GPSLongitudeRef", "West"}},
         48, 8, 13.2, "S", 11, 34, 30, "W", "-48.1370", "-11.5750"},
        {"no letter and no reference", {{"GPSLatitude", "48 deg 8' 13.2\""}, {"GPSLongitude", "11 deg 34' 30\""}},
         48, 8, 13.2, "", 11, 34, 30, "", "48.1370", "11.5750"},
        {"XMP, decimal minutes", {{"GPSLatitude", "48,8.22N"}, {"GPSLongitude", "11,34.5W"}},
         48, 8, 13.2, "N", 11, 34, 30, "W", "48.1370", "-11.5750"},
        {"XMP, minutes and seconds", {{"GPSLatitude", "48,8,13.2N"}, {"GPSLongitude", "11,34,30E"}},
         48, 8, 13.2, "N", 11, 34, 30, "E", "48.1370", "11.5750"},
        {"signed decimal degrees", {{"GPSLatitude", "-33.8688"}, {"GPSLongitude", "151.2093"}},
         33, 52, 7.68, "S", 151, 12, 33.48, "E", "-33.8688", "151.2093"},
        {"decimal degrees with letters", {{"GPSLatitude", "33.8688 S"}, {"GPSLongitude", "151.2093W"}},
         33, 52, 7.68, "S", 151, 12, 33.48, "W", "-33.8688", "-151.2093"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRenInfo item("/x/a.jpg", true);
        GiveReader(item, c.values);
        item.ReadGpsFields();
        EXPECT_TRUE(item.GpsExists);
        EXPECT_DOUBLE_EQ(item.GpsLatitudeDegrees(), c.latDeg);
        EXPECT_DOUBLE_EQ(item.GpsLatitudeMinutes(), c.latMin);
        // Seconds come from repeated subtraction and multiplication, so a small rounding error is
        // allowed here; degrees and minutes must be whole.
        EXPECT_NEAR(item.GpsLatitudeSeconds(), c.latSec, 1e-9);
        EXPECT_EQ(item.GpsLatitudeDirection(), c.latDir);
        EXPECT_DOUBLE_EQ(item.GpsLongitudeDegrees(), c.lonDeg);
        EXPECT_DOUBLE_EQ(item.GpsLongitudeMinutes(), c.lonMin);
        EXPECT_NEAR(item.GpsLongitudeSeconds(), c.lonSec, 1e-9);
        EXPECT_EQ(item.GpsLongitudeDirection(), c.lonDir);
        EXPECT_EQ(item.LatitudeStr(), c.latStr);
        EXPECT_EQ(item.LongitudeStr(), c.lonStr);
    }

    // Texts that hold no position still give none.
    TRenInfo junk("/x/a.jpg", true);
    // The second text contains the unit but no number, so finding the unit alone must not be
    // enough.
    GiveReader(junk, {{"GPSLatitude", "unknown"}, {"GPSLongitude", "n/a deg"}});
    junk.ReadGpsFields();
    EXPECT_FALSE(junk.GpsExists);
}

TEST(RenInfo, GpsAltitudeInEveryFormTheReadersWrite) {
    // The altitude is the number at the start, or a quotient: 1039/2 is 519.5. Reference 1, or the
    // words Below Sea Level in the text or the reference, make it negative, and just once when
    // both say so. A division by zero, as in 5/0, and a text without a number give 0.
    struct Case {
        std::string text, ref;
        double altitude;
    } cases[] = {
        {"519.5", "", 519.5},                      // EXIF
        {"519.5", "0", 519.5},
        {"10", "1", -10},                          // EXIF below sea level
        {"1039/2", "0", 519.5},                    // XMP rational
        {"1039/2", "1", -519.5},
        {"519.5 m", "Above Sea Level", 519.5},     // outside tool
        {"10 m Below Sea Level", "Below Sea Level", -10},
        {"10 m Below Sea Level", "", -10},
        {"-12.5", "", -12.5},                      // QuickTime
        {".000", "", 0},
        {"5/0", "", 0},
        {"high", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.ref);
        TRenInfo item("/x/a.jpg", true);
        // A full position is supplied because the altitude is ignored without one.
        GiveReader(item, {{"GPSLatitude", "48 deg 8' 13.2\" N"}, {"GPSLongitude", "11 deg 34' 30\" E"},
                          {"GPSAltitude", c.text}, {"GPSAltitudeRef", c.ref}});
        item.ReadGpsFields();
        EXPECT_DOUBLE_EQ(item.GpsAltitude(), c.altitude);
    }
}

namespace {

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program with its arguments quoted for the shell; true on exit code 0.
bool RunTool(const std::vector<std::string>& args) {
    std::string cmd;
    for (const std::string& a : args) {
        cmd += '\'';
        // A quote sign in an argument ends the quoted part, is added escaped and starts a new one,
        // so the shell passes the argument on unchanged.
        for (char ch : a) cmd += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        cmd += "' ";
    }
    cmd += ">/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // The system call returns a wait status rather than the exit code, and a program ended by a
    // signal must count as failed too.
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

}  // namespace

TEST(RenInfo, GpsOfJpegFilesWrittenByExifTool) {
    if (!HaveTool("convert") || !HaveTool("exiftool")) GTEST_SKIP() << "ImageMagick or ExifTool missing";
    // The options in exiftool are written to a fresh image, and the rest is what the item must
    // read back. The # in the altitude reference makes ExifTool take the raw number 1, which is
    // below sea level. Without references the direction stays empty and the position is positive;
    // in XMP the letter is part of the coordinate.
    struct Case {
        const char* what;
        std::vector<std::string> exiftool;
        double latDeg, latMin, latSec;
        std::string latDir;
        double lonDeg, lonMin, lonSec;
        std::string lonDir;
        double altitude;
        std::string latStr, lonStr;
    } cases[] = {
        {"north and east",
         {"-GPSLatitude=48.137", "-GPSLatitudeRef=N", "-GPSLongitude=11.575", "-GPSLongitudeRef=E",
          "-GPSAltitude=519.5"},
         48, 8, 13.2, "N", 11, 34, 30, "E", 519.5, "48.1370", "11.5750"},
        {"south and west, below sea level",
         {"-GPSLatitude=33.8688", "-GPSLatitudeRef=S", "-GPSLongitude=151.2093", "-GPSLongitudeRef=W",
          "-GPSAltitude=10", "-GPSAltitudeRef#=1"},
         33, 52, 7.68, "S", 151, 12, 33.48, "W", -10, "-33.8688", "-151.2093"},
        {"no references", {"-GPSLatitude=48.137", "-GPSLongitude=11.575"},
         48, 8, 13.2, "", 11, 34, 30, "", 0, "48.1370", "11.5750"},
        {"XMP", {"-XMP:GPSLatitude=48.137", "-XMP:GPSLongitude=11.575", "-XMP:GPSAltitude=519.5"},
         48, 8, 13.2, "N", 11, 34, 30, "E", 519.5, "48.1370", "11.5750"},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own for each case keeps tags of an earlier case from reaching the next.
        const std::string path = dir / ("gps" + std::to_string(++n) + ".jpg");
        ASSERT_TRUE(RunTool({"convert", "-size", "8x8", "xc:white", path}));
        // This option stops ExifTool from leaving a backup copy next to the image.
        std::vector<std::string> et = {"exiftool", "-q", "-overwrite_original"};
        et.insert(et.end(), c.exiftool.begin(), c.exiftool.end());
        et.push_back(path);
        ASSERT_TRUE(RunTool(et));

        TRenInfo item(path, true);
        // The constructor picks the reader from the extension; if it is missing, the case cannot
        // go on.
        ASSERT_NE(item.MetaReader, nullptr);
        item.ReadFileInfo();
        EXPECT_TRUE(item.GpsExists);
        EXPECT_DOUBLE_EQ(item.GpsLatitudeDegrees(), c.latDeg);
        EXPECT_DOUBLE_EQ(item.GpsLatitudeMinutes(), c.latMin);
        EXPECT_NEAR(item.GpsLatitudeSeconds(), c.latSec, 1e-9);
        EXPECT_EQ(item.GpsLatitudeDirection(), c.latDir);
        EXPECT_DOUBLE_EQ(item.GpsLongitudeDegrees(), c.lonDeg);
        EXPECT_DOUBLE_EQ(item.GpsLongitudeMinutes(), c.lonMin);
        EXPECT_NEAR(item.GpsLongitudeSeconds(), c.lonSec, 1e-9);
        EXPECT_EQ(item.GpsLongitudeDirection(), c.lonDir);
        EXPECT_DOUBLE_EQ(item.GpsAltitude(), c.altitude);
        EXPECT_EQ(item.LatitudeStr(), c.latStr);
        EXPECT_EQ(item.LongitudeStr(), c.lonStr);
    }
}

TEST(RenInfo, MovedPathBecomesTheFilename) {
    // The path must be too long for the string's internal buffer. Only then does a move hand over
    // the heap block, which keeps its address; a short text would be copied into the new object.
    std::string path = "/home/someone/pictures/holidays/2023/IMG_0001.JPG";
    const char* buffer = path.data();
    TRenInfo item(std::move(path), true);
    EXPECT_EQ(item.Filename.data(), buffer);  // taken over, not copied
    EXPECT_EQ(item.Name(), "IMG_0001");
    EXPECT_EQ(item.Path(), "/home/someone/pictures/holidays/2023/");
    EXPECT_EQ(item.LowerCaseExt(), ".jpg");

    // A refused path stays with the caller, who reports it.
    std::string bad("/x/caf\xE9.jpg");
    // The check must come before the path is moved into the item, otherwise the caller would be
    // left with an emptied string.
    EXPECT_THROW(TRenInfo(std::move(bad), true), EInvalidFileName);
    EXPECT_EQ(bad, "/x/caf\xE9.jpg");
}

TEST(RenInfo, PlaceNamesRunTheLookupOnce) {
    TRenInfo item("/x/a.jpg", true);
    int calls = 0;
    item.SetOnPlaceLookup([&](TRenInfo& i) {
        ++calls;
        i.SetGpsCity("Amsterdam");
        // The callback itself marks the lookup as done. The country stays empty afterwards, yet
        // asking for it must not start a second lookup.
        i.GpsLocationFetched = true;
    });
    EXPECT_EQ(item.GpsCity(), "");  // no position: no lookup
    EXPECT_EQ(calls, 0);
    // The position mark alone opens the way to the lookup; no coordinates are needed.
    item.GpsExists = true;
    EXPECT_EQ(item.GpsCity(), "Amsterdam");
    EXPECT_EQ(item.GpsCountry(), "");
    EXPECT_EQ(calls, 1);
}

TEST(RenInfo, HashesOfContents) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    WriteFile(dir / "one", "a");
    TRenInfo empty(dir / "empty", true);
    empty.ReadFileInfo();
    // An empty file gives no hash at all, although both algorithms define one for empty input.
    EXPECT_EQ(empty.Md5(), "");
    EXPECT_EQ(empty.Sha1(), "");

    TRenInfo one(dir / "one", true);
    // The size is still -1, so nothing is hashed. This empty answer must not be kept, since the
    // same call succeeds once the size is known.
    EXPECT_EQ(one.Md5(), "");  // size not read yet
    one.ReadFileInfo();
    EXPECT_EQ(one.Md5(), "0cc175b9c0f1b6a831c399e269772661");
    // The two hashes differ in letter case: MD5 is given in lower case, SHA-1 in upper case.
    EXPECT_EQ(one.Sha1(), "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8");
    // Kept once computed.
    WriteFile(dir / "one", "b");
    // The file now holds other contents, but the first result stays for the life of this item.
    EXPECT_EQ(one.Md5(), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(RenInfo, StatusAndErrorText) {
    TRenInfo item("/x/a.jpg", true);
    item.SetErrorMessage("Error");
    item.SetErrorCode(101);
    // For the unknown error the stored message is appended to the status text after a colon.
    EXPECT_EQ(item.GetErrorText(), "Unknown error: Error");
    item.SetErrorCode(116);
    EXPECT_EQ(item.ErrorMessage(), "Error");
    // Setting the success code wipes the message, so an old error cannot appear beside OK.
    item.SetErrorCode(100);
    EXPECT_EQ(item.ErrorMessage(), "");
    EXPECT_EQ(item.GetErrorText(), "OK");
    item.SetErrorCode(102);
    EXPECT_EQ(item.GetErrorText(), "<>:\"/\\|*? is not supported in filenames");
    item.SetErrorCode(99);
    // A code without a text yields an empty result even when a message is stored.
    item.SetErrorMessage("x");
    EXPECT_EQ(item.GetErrorText(), "");
}

TEST(RenInfo, NewNameParts) {
    // The new name splits by the same rule as the path: at the last dot, unless it comes first.
    // The parts follow NewName and are not set by hand.
    struct Case {
        std::string newName, ext, base;
    } cases[] = {
        {"a.b.c", ".c", "a.b"}, {"plain", "", "plain"}, {".hidden", "", ".hidden"}, {"x.", ".", "x"},
    };
    for (const Case& c : cases) {
        TRenInfo item("/x/a.jpg", true);
        item.NewName = c.newName;
        EXPECT_EQ(item.NewExt(), c.ext) << c.newName;
        EXPECT_EQ(item.NewBasename(), c.base) << c.newName;
    }
}

TEST(RenInfo, NewFilenameAndIsChanged) {
    TRenInfo item("/x/a.jpg", true);
    item.SetNewPath("/x");
    item.NewName = "a.jpg";
    // The missing slash between folder and name is added in the joined path, but the stored folder
    // stays as given, which matters for the next check.
    EXPECT_EQ(item.GetNewFilename(), "/x/a.jpg");
    EXPECT_TRUE(item.IsChanged());  // the folder differs from "/x/" byte for byte
    item.SetNewPath("/x/");
    EXPECT_FALSE(item.IsChanged());
    item.NewName = "A.jpg";
    EXPECT_TRUE(item.IsChanged());  // a change of letter case counts
    item.NewName = "a.jpg";
    // Path and name are back to the original here, so the date alone must make the item count as
    // changed.
    item.SetNewModifiedDate(1);
    EXPECT_TRUE(item.IsChanged());
}

TEST(RenInfo, FolderNameByLevel) {
    TRenInfo file("/home/u/pics/a.jpg", true);
    TRenInfo folder("/home/u/pics", false);
    // Positive levels count upwards from the innermost folder, negative ones downwards from the
    // root. For the file the folders are home, u and pics, so 1 is pics and -1 is home. A folder
    // item does not count itself, which leaves home and u. Zero and levels beyond the depth fall
    // back to the innermost folder: level 3 of the folder gives u.
    struct Case {
        int level;
        std::string ofFile, ofFolder;
    } cases[] = {
        {1, "pics", "u"}, {2, "u", "home"}, {3, "home", "u"}, {4, "pics", "u"},
        {-1, "home", "home"}, {-2, "u", "u"}, {-3, "pics", "u"}, {0, "pics", "u"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.GetFolderName(c.level), c.ofFile) << c.level;
        EXPECT_EQ(folder.GetFolderName(c.level), c.ofFolder) << c.level;
    }
}

TEST(RenInfo, CsvValues) {
    TRenInfo item("/x/a.jpg", true);
    EXPECT_EQ(item.CsvValues(), nullptr);
    // Asking for a value before there are any gives an empty text, although the list itself is
    // null.
    EXPECT_EQ(item.GetCsvValue(1), "");
    item.SetCsvValues({"one", "two"});
    EXPECT_EQ(item.GetCsvValue(1), "one");
    EXPECT_EQ(item.GetCsvValue(2), "two");
    // Numbering starts at 1, so 0 is out of range just like 3 with two values.
    EXPECT_EQ(item.GetCsvValue(0), "");
    EXPECT_EQ(item.GetCsvValue(3), "");
}

TEST(RenInfo, MetadataFallsBackToPairGroup) {
    TRenInfo head("/x/a.mp4", true);
    TRenInfo photo("/x/a.jpg", true);
    TRenInfo side("/x/a.xmp", true);
    GiveReader(head, {{"Duration", "5.5"}});
    GiveReader(photo, {{"Make", "Fuji"}});
    GiveReader(side, {{"Make", "Other"}, {"Rating", "4"}});
    EXPECT_EQ(head.MetaDataValue("make"), "");
    // PairGroup just points to this list, which includes the head itself, so the list must outlive
    // its use.
    TRenInfoList group{&head, &photo, &side};
    head.PairGroup = &group;
    EXPECT_EQ(head.MetaDataValue("make"), "Fuji");  // first non-empty in group order
    // The photo has no rating, so the search goes on to the third item; for the make it stops at
    // the photo and never uses Other.
    EXPECT_EQ(head.MetaDataValue("rating"), "4");
    // The fraction of 5.5 is cut off, and a text that is no number, such as the make, gives 0.
    EXPECT_EQ(head.MetaDataValueInt("duration"), 5);
    EXPECT_EQ(head.MetaDataValueInt("make"), 0);
    TRenInfo bare("/x/b.xyz", true);
    EXPECT_EQ(bare.MetaDataValue("make"), "");
}

TEST(RenInfo, ExifToolValuesLoadOnDemandWithPairFallback) {
    TRenInfo head("/x/a.jpg", true);
    TRenInfo other("/x/a.cr2", true);
    int loads = 0;
    auto loader = [&](TRenInfo& i) {
        ++loads;
        if (&i == &other) i.ExifToolData().AddValue("LensModel", "50mm");
        // The loader sets the mark even when it found nothing; the head, which gets no value,
        // would otherwise be loaded again with each request.
        i.ExifToolLoaded = true;
    };
    head.SetOnExifToolLoad(loader);
    other.SetOnExifToolLoad(loader);
    EXPECT_EQ(head.ExifToolValue("LensModel"), "");
    EXPECT_EQ(loads, 1);
    TRenInfoList group{&head, &other};
    head.PairGroup = &group;
    EXPECT_EQ(head.ExifToolValue("LENSMODEL"), "50mm");
    // The head was loaded before, so the second load is that of the other item. The next request
    // finds both loaded and needs none. Names match in any letter case.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(head.ExifToolValue("lensmodel"), "50mm");
    EXPECT_EQ(loads, 2);
}

TEST(RenInfo, ReloadExifToolDataReadsBatchOrItem) {
    std::vector<size_t> runs;
    // The handler records only how many items it was given and does not mark them as loaded, so
    // the mark cleared by the reload stays false.
    ExifToolReadHandler() = [&](const TRenInfoList& items) { runs.push_back(items.size()); };
    TRenInfo a("/x/a.crw", true);
    TRenInfo b("/x/b.crw", true);
    a.ExifToolData().AddValue("Old", "1");
    a.ExifToolLoaded = true;
    a.ReloadExifToolData();
    EXPECT_FALSE(a.ExifToolLoaded);
    EXPECT_EQ(a.ExifToolData().Count(), 0u);
    TRenInfoList batch{&a, &b};
    // With a batch set, reloading one item asks for the whole batch in a single run; without it
    // the run holds the item alone, hence 1 and then 2.
    a.ExifToolBatch = &batch;
    a.ReloadExifToolData();
    ExifToolReadHandler() = nullptr;
    EXPECT_EQ(runs, (std::vector<size_t>{1, 2}));
}

TEST(RenInfo, ExifToolOnlyFormatsAreReadThroughTheTool) {
    TempDir dir;
    WriteFile(dir / "a.crw", "x");
    WriteFile(dir / "b.crw", "x");
    WriteFile(dir / "c.crw", "x");
    std::vector<std::vector<TRenInfo*>> runs;
    // This replaces the outside tool: it marks the items as loaded and supplies a width. The width
    // must arrive before the image fields are taken, or a would end up without it.
    ExifToolReadHandler() = [&](const TRenInfoList& items) {
        runs.push_back(items);
        for (TRenInfo* i : items) {
            i->ExifToolLoaded = true;
            i->MetaReader->AddValue("ImageWidth", "320");
        }
    };
    TRenInfo a(dir / "a.crw", true), b(dir / "b.crw", true), c(dir / "c.crw", true);
    TRenInfo txt(dir / "n.txt", true);
    // An item already loaded is left out of the run, as is the text file, which does not need the
    // tool. Of the four items in the batch, a and b remain.
    c.ExifToolLoaded = true;
    TRenInfoList batch{&a, &txt, &b, &c};
    a.ExifToolBatch = &batch;
    a.ReadFileInfo();
    ExifToolReadHandler() = nullptr;
    // One run for the batch's items that need the tool.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<TRenInfo*>{&a, &b}));
    EXPECT_EQ(a.Width(), 320);
}

TEST(RenInfo, SubFoldersSortedWithoutCase) {
    TempDir dir;
    for (const char* d : {"beta", "Alpha", "gamma", ".hid"}) ASSERT_EQ(mkdir((dir / d).c_str(), 0755), 0);
    WriteFile(dir / "file.txt", "");
    TRenInfo item(dir / "file.txt", true);
    // A file lists the folders beside it. The hidden folder and the file itself are left out, and
    // the order in which they were created does not matter.
    EXPECT_EQ(item.SubFolders(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    ASSERT_EQ(mkdir((dir / "delta").c_str(), 0755), 0);
    EXPECT_EQ(item.SubFolders().size(), 3u);  // built once
}

TEST(RenInfo, FileTypeDescription) {
    TRenInfo folder("/x/pics", false);
    EXPECT_EQ(folder.FileTypeDescription(), "Folder");
    TRenInfo file("/x/a.zzqq", true);
    // The description of an unknown extension depends on the system, so it is only required not to
    // be empty.
    EXPECT_FALSE(file.FileTypeDescription().empty());
}

TEST(RenInfo, ScriptLogAndOverride) {
    TRenInfo item("/x/a.jpg", true);
    EXPECT_EQ(item.ScriptLog(), "");
    item.AppendScriptLog("one");
    item.AppendScriptLog("two");
    // Each entry gets its own line end, the last one too, so a later entry can be added without a
    // check.
    EXPECT_EQ(item.ScriptLog(), "one\r\ntwo\r\n");
    item.SetScriptLog("");
    EXPECT_EQ(item.ScriptLog(), "");
    EXPECT_EQ(item.NewNameOverride(), "");
    item.SetNewNameOverride("b.jpg");
    EXPECT_EQ(item.NewNameOverride(), "b.jpg");
    // The short name is here the full path unchanged.
    EXPECT_EQ(item.ShortFilename(), "/x/a.jpg");
}

TEST(RenInfo, PublishedPropertiesByName) {
    const auto& props = TRenInfo::PublishedProperties();
    ASSERT_EQ(props.size(), 64u);
    // The first and last name fix the order of the table along with its size; the set below shows
    // that no name occurs twice.
    EXPECT_STREQ(props.front().Name, "ShortFilename");
    EXPECT_STREQ(props.back().Name, "SubFolders");
    std::set<std::string> names;
    for (const auto& p : props) names.insert(p.Name);
    EXPECT_EQ(names.size(), props.size());

    TempDir dir;
    WriteFile(dir / "a.jpg", "abc");
    TRenInfo item(dir / "a.jpg", true);
    item.ReadFileInfo();
    item.NewName = "b.JPEG";
    TRenInfoValue v;
    // Names are found in any letter case. Reading the value with a fixed type also checks its
    // kind, as a wrong one would throw.
    ASSERT_TRUE(item.GetPublishedValue("newbasename", v));
    EXPECT_EQ(std::get<std::string>(v), "b");
    ASSERT_TRUE(item.GetPublishedValue("Ext", v));
    EXPECT_EQ(std::get<std::string>(v), ".jpg");
    ASSERT_TRUE(item.GetPublishedValue("Size", v));
    EXPECT_EQ(std::get<int64_t>(v), 3);
    ASSERT_TRUE(item.GetPublishedValue("MediaType", v));
    EXPECT_EQ(std::get<std::string>(v), "image");
    EXPECT_FALSE(item.GetPublishedValue("NoSuchThing", v));

    // Writes go through the setters.
    item.SetErrorMessage("detail");
    // Code 100 clears the message just as a direct call of the setter does, which shows that the
    // field is not written behind its back.
    EXPECT_TRUE(item.SetPublishedValue("ErrorCode", TRenInfoValue(int32_t{100})));
    EXPECT_EQ(item.ErrorMessage(), "");
    EXPECT_TRUE(item.SetPublishedValue("NEWNAME", TRenInfoValue(std::string("c.png"))));
    EXPECT_EQ(item.NewName, "c.png");
    // A whole number given as floating point is accepted for an integer property, while the text
    // 640 is refused below.
    EXPECT_TRUE(item.SetPublishedValue("Width", TRenInfoValue(640.0)));
    EXPECT_EQ(item.Width(), 640);
    EXPECT_TRUE(item.SetPublishedValue("GpsCity", TRenInfoValue(std::string("Oslo"))));
    EXPECT_EQ(item.GpsCity(), "Oslo");
    // Read-only names, unknown names and values of the wrong kind are refused.
    EXPECT_FALSE(item.SetPublishedValue("NewExt", TRenInfoValue(std::string(".x"))));
    EXPECT_FALSE(item.SetPublishedValue("Nope", TRenInfoValue(true)));
    EXPECT_FALSE(item.SetPublishedValue("Width", TRenInfoValue(std::string("640"))));
    EXPECT_FALSE(item.SetPublishedValue("NewName", TRenInfoValue(int32_t{1})));
    // The refused number must leave the name from the earlier write in place.
    EXPECT_EQ(item.NewName, "c.png");
}

// Path, Name and Extension are parts of the full path until one is written; a new
// full path leaves the parts as they were, and each part keeps its own value.
TEST(RenInfoPublished, PathPartsWrittenApartFromTheFullPath) {
    TRenInfo item("/photos/2023/IMG_0001.JPG", true);
    auto text = [&](const char* name) {
        TRenInfoValue v;
        EXPECT_TRUE(item.GetPublishedValue(name, v)) << name;
        return std::get<std::string>(v);
    };
    // Writing the full path changes that one text. The parts were fixed by the path given to the
    // constructor and are not cut anew from /elsewhere/x.
    EXPECT_TRUE(item.SetPublishedValue("Filename", TRenInfoValue(std::string("/elsewhere/x"))));
    EXPECT_EQ(item.Filename, "/elsewhere/x");
    EXPECT_EQ(text("Path"), "/photos/2023/");
    EXPECT_EQ(text("Name"), "IMG_0001");
    EXPECT_EQ(text("Extension"), ".JPG");
    EXPECT_EQ(text("LowerCaseExt"), ".jpg");

    TRenInfo other("/photos/a.b.txt", true);
    ASSERT_TRUE(other.SetPublishedValue("Name", TRenInfoValue(std::string("renamed"))));
    // Ext and Extension are two names for one value; the lower-case form must follow what is
    // written.
    ASSERT_TRUE(other.SetPublishedValue("Ext", TRenInfoValue(std::string(".MD"))));
    EXPECT_EQ(other.Name(), "renamed");
    EXPECT_EQ(other.Extension(), ".MD");
    EXPECT_EQ(other.LowerCaseExt(), ".md");
    EXPECT_EQ(other.Path(), "/photos/");
    // Writes to the parts do not flow back into the full path either.
    EXPECT_EQ(other.Filename, "/photos/a.b.txt");
    // A new folder equal to the folder keeps its value when the folder is written.
    other.SetNewPath(other.Path());
    EXPECT_EQ(other.NewPath(), "/photos/");
    // The new folder was set from the old one and must not change along with it, so after this
    // write the two differ.
    ASSERT_TRUE(other.SetPublishedValue("Path", TRenInfoValue(std::string("/p/"))));
    EXPECT_EQ(other.Path(), "/p/");
    EXPECT_EQ(other.NewPath(), "/photos/");
    EXPECT_EQ(other.Name(), "renamed");
    EXPECT_TRUE(other.IsChanged());
    other.SetNewPath("");
    EXPECT_EQ(other.NewPath(), "");
}

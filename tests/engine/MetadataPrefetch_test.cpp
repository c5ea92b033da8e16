// Metadata read on worker threads gives what reading one item after the other gives: the
// same values, and a run over the items the same new names and statuses, over a folder of
// JPEG files of every sort (dated, undated, damaged, empty, not a JPEG at all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../metadata/MetaBlockBuilders.h"
#include "BatchMethod_NewName.h"
#include "MetadataPrefetch.h"
#include "RunnerTestUtil.h"
#include "metadata.h"

using namespace morv;
using morvtest::WriteFile;

namespace {

std::string DatedExif(int n) {
    morvtest::TiffBuilder t(n % 2 == 0);
    const int ifd0 = t.AddIfd();
    const int exif = t.AddIfd();
    t.Ascii(ifd0, 0x010F, "Maker" + std::to_string(n % 3));
    if (n % 5 != 0) t.Ascii(ifd0, 0x0110, "Model" + std::to_string(n % 4));
    t.Pointer(ifd0, 0x8769, exif);
    // Every seventh file shares its date with the one before: names clash.
    const int minute = (n % 7 == 0 ? n - 1 : n) % 60;
    char date[32];
    std::snprintf(date, sizeof date, "2021:03:%02d 10:%02d:07", 1 + n / 60, minute);
    t.Ascii(exif, 0x9003, date);
    return t.Build();
}

// The bytes of file n of the folder.
std::string JpegFile(int n) {
    switch (n % 11) {
        case 3: return std::string();                                        // empty
        case 5: return morvtest::ExifJpeg(DatedExif(n)).substr(0, 40);      // cut inside its EXIF block
        case 7: return "not a JPEG at all " + std::to_string(n);             // wrong kind
        case 9: return morvtest::ExifJpeg(std::string(), 16, 9);             // no EXIF
        default: return morvtest::ExifJpeg(DatedExif(n), static_cast<uint16_t>(8 + n), 8);
    }
}

struct TRunResult {
    std::vector<std::string> names, values;
    std::vector<int32_t> codes;
};

// Items for the folder's files, their metadata read with the given number of workers,
// then a test run naming them by date and model.
TRunResult ReadAndRun(const std::string& folder, int files, int workers) {
    morvtest::TBatchFixture<> f;
    TBatchMethodNewName method;
    method.Mask = "<Img DateOriginal:yyyymmdd_hhnnss>_<Img Model>";
    f.runner.Methods = {&method};
    for (int n = 0; n < files; ++n) {
        auto* item = new TRenInfo(folder + "/IMG_" + std::to_string(1000 + n) + ".jpg", true);
        f.list.Add(item);
    }
    for (TRenInfo* item : f.list.Items()) item->ReadFileSystemInfo();
    MetadataReadThreads() = workers;
    ReadItemsMetaData(f.list.Items(), 0, f.list.Items().size());
    MetadataReadThreads() = 0;
    f.runner.Run(true);

    TRunResult r;
    for (TRenInfo* item : f.list.Items()) {
        r.names.push_back(item->NewName);
        r.codes.push_back(item->ErrorCode);
        std::string all;
        for (const std::string& line : item->MetaReader ? item->MetaReader->Values.GetNameValueList()
                                                        : std::vector<std::string>())
            all += line + ";";
        r.values.push_back(all + std::to_string(item->Width()) + "x" + std::to_string(item->Height()));
    }
    return r;
}

}  // namespace

TEST(MetadataPrefetch, WorkersGiveTheNamesAndStatusesOfOneByOne) {
    morvtest::TRunnerEnv env;
    Config().ImageDontAnalyze = false;
    morvtest::TempDir dir;
    constexpr int kFiles = 300;
    for (int n = 0; n < kFiles; ++n) WriteFile(dir.path() + "/IMG_" + std::to_string(1000 + n) + ".jpg", JpegFile(n));

    const TRunResult one = ReadAndRun(dir.path(), kFiles, 1);
    const TRunResult many = ReadAndRun(dir.path(), kFiles, 8);
    ASSERT_EQ(one.names.size(), static_cast<size_t>(kFiles));
    EXPECT_EQ(one.names, many.names);
    EXPECT_EQ(one.codes, many.codes);
    EXPECT_EQ(one.values, many.values);

    // The mix did what it should: dated names, clashes and damaged files among them.
    EXPECT_EQ(one.names[1], "20210301_100107_Model1.jpg");
    EXPECT_NE(std::count(one.codes.begin(), one.codes.end(), stOk), kFiles);
    EXPECT_NE(std::find(one.codes.begin(), one.codes.end(), stOk), one.codes.end());
}

TEST(MetadataPrefetch, KeySpellingIsTheOneTheEarlierFileRegistered) {
    // Place 2 registers first, as a fast worker would; place 1 comes from an earlier file.
    const uint64_t base = TKeyRegistrationOrder::Reserve(3);
    {
        TKeyRegistrationOrder order(base + 2);
        RegisterKey("prefetchspellingtest", "PrefetchSPELLINGTest", TMetaFileTypes(mftAudio));
    }
    {
        TKeyRegistrationOrder order(base + 1);
        RegisterKey("prefetchspellingtest", "PrefetchSpellingTest", TMetaFileTypes(mftImage));
        RegisterKey("prefetchspellingtest", "prefetchspellingTEST", TMetaFileTypes(mftImage));
    }
    // Outside a batch of files a later spelling never wins.
    RegisterKey("prefetchspellingtest", "PREFETCHSPELLINGTEST", TMetaFileTypes(mftVideo));
    const TMetaKey& key = MetaKeyRegistry().at("prefetchspellingtest");
    EXPECT_EQ(key.Name, "PrefetchSpellingTest");
    EXPECT_EQ(key.MediaTypes, TMetaFileTypes({mftAudio, mftImage, mftVideo}));
}

// The runner binds the items' place lookup and outside-tool read: place-name and
// outside-tool tags in a New Name pattern get their values during a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "BatchMethod_NewName.h"
#include "ExifToolUtil.h"
#include "ItemStatus.h"
#include "ProcessUtil.h"
#include "RunnerTestUtil.h"
#include "TlsServer.h"
#include "uGPSCacher.h"
#include "windownloadfile.h"

using namespace morv;
using namespace morvtest;

namespace {

class RunnerOutside : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkOptions().CaFile = TTestCertificates::Get().CaCert;
        Config().ImageGpsHost = server.Host();
        TGPSCacher::FailureCount() = 0;
        TExifToolUtil::ResetCapabilities();
        ExifToolReadHandler() = nullptr;
        f.runner.Methods.clear();
        f.runner.Methods.push_back(&newName);
    }
    void TearDown() override {
        NetworkOptions() = TNetworkOptions();
        Config().ImageGpsHost.clear();
        TGPSCacher::FailureCount() = 0;
        TExifToolUtil::ResetCapabilities();
        TExifToolUtil::SetToolPathOverride("");
    }
    TRenInfo& Photo(const std::string& name, const std::vector<std::string>& tags) {
        const std::string path = f.Path(name);
        EXPECT_TRUE(RunQuiet({"convert", "-size", "8x6", "xc:blue", "jpg:" + path}));
        std::vector<std::string> args = {"exiftool", "-q", "-overwrite_original"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(path);
        EXPECT_TRUE(RunQuiet(args));
        return f.AddItem(path, true);
    }
    TRunnerEnv env;
    TTlsServer server;
    TBatchFixture<> f;
    TBatchMethodNewName newName;
};

}  // namespace

TEST_F(RunnerOutside, PlaceNamesAndToolValuesInAPattern) {
    TRenInfo& a = Photo("a.jpg", {"-Artist=Ann", "-GPSLatitude=12.5", "-GPSLatitudeRef=N", "-GPSLongitude=3.25",
                                  "-GPSLongitudeRef=W"});
    TRenInfo& b = Photo("b.jpg", {"-Artist=Bob"});
    newName.Mask = "<GPS City>_<GPS Country Short>_<exiftool:Artist>";
    f.runner.Run(true);
    EXPECT_EQ(a.NewName, "City 12.5000,-3.2500_CO_Ann.jpg");
    EXPECT_EQ(a.ErrorCode, stOk);
    EXPECT_EQ(b.NewName, "__Bob.jpg");
    EXPECT_EQ(b.ErrorCode, stNoGps);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The place-lookup event is cleared after the run; the tool's stays bound.
    EXPECT_FALSE(a.OnPlaceLookup());
    EXPECT_TRUE(a.OnExifToolLoad());
}

TEST_F(RunnerOutside, FailedLookupFailsTheItem) {
    Config().ImageGpsHost = server.Host() + "/empty";
    TRenInfo& a = Photo("a.jpg", {"-GPSLatitude=1", "-GPSLatitudeRef=N", "-GPSLongitude=2", "-GPSLongitudeRef=E"});
    newName.Mask = "<GPS City>x";
    f.runner.Run(true);
    EXPECT_EQ(a.ErrorCode, stNoGeoResult);
    EXPECT_EQ(f.runner.ErrorCount, 1);
    EXPECT_EQ(TGPSCacher::FailureCount(), 1);
}

TEST_F(RunnerOutside, EveryItemTheToolFailedToReadGetsTheToolError) {
    // A tool that lists its formats but reads nothing (as one ended by its time-out):
    // the file that only the tool reads was read when it was added, before the run; the
    // JPEG is read during the run. Both say the tool failed.
    TempDir tools;
    const std::string tool = tools / "exiftool";
    WriteFile(tool, "#!/bin/sh\nif [ \"$1\" = -ver ]; then\n"
                    "printf '12.40\\nSupported file extensions:\\n  JPG PCX\\nWritable file extensions:\\n  JPG\\n"
                    "Writable tags:\\n  Artist\\n'\nexit 0\nfi\nexit 1\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
    TExifToolUtil::SetToolPathOverride(tool);
    WriteFile(f.Path("scan.pcx"), "not really a picture");
    TRenInfo& pcx = f.AddItem(f.Path("scan.pcx"), true);
    TRenInfo& jpg = Photo("a.jpg", {"-Artist=Ann"});
    EXPECT_EQ(pcx.ErrorCode, stExifToolError);
    newName.Mask = "<exiftool:Artist>x";
    for (const bool test : {true, false}) {
        SCOPED_TRACE(test ? "test run" : "real run");
        f.runner.Run(test);
        EXPECT_EQ(pcx.ErrorCode, stExifToolError) << pcx.GetErrorText();
        EXPECT_EQ(jpg.ErrorCode, stExifToolError) << jpg.GetErrorText();
        if (!test) EXPECT_TRUE(f.Has("x.pcx"));
    }
}

// The runner binds the items' place lookup and outside-tool read: place-name and
// outside-tool tags in a New Name pattern get their values during a run.
#include <gtest/gtest.h>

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

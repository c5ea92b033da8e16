#include "windownloadfile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "CurlLibrary.h"
#include "JsonUtil.h"
#include "TlsServer.h"

using namespace morv;

namespace {

// Trusts the test authority for the test's requests and restores the defaults after.
class Https : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkOptions() = TNetworkOptions();
        NetworkOptions().CaFile = morvtest::TTestCertificates::Get().CaCert;
    }
    void TearDown() override { NetworkOptions() = TNetworkOptions(); }
    morvtest::TTlsServer server;
};

}  // namespace

TEST_F(Https, FormPostEncodingAndHeaders) {
    const std::string reply = PostForm(server.Url("/form?x=1&y=2"), {"name=John Doe", "city=Köln"});
    EXPECT_EQ(reply,
              "/form?x=1&y=2\n"
              "application/x-www-form-urlencoded\n"
              "Morvane 4.25\n"
              "name=John+Doe&city=K%C3%B6ln");
    // A URL with host and no path posts to "/".
    EXPECT_EQ(TWinDownloadFile::SendFormPost("https://" + server.Host(), "a=1").substr(0, 2), "/\n");
}

TEST_F(Https, UrlMustStartWithHttps) {
    for (const std::string& url : {"HTTPS://" + server.Host() + "/x", "http://" + server.Host() + "/x", std::string("ftp://a/b")}) {
        try {
            TWinDownloadFile::SendFormPost(url, "a=1");
            ADD_FAILURE() << url;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "URL must start with https://");
        }
    }
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/big"), "");
}

TEST_F(Https, Download) {
    EXPECT_EQ(DownloadFile(server.Url("/big")), std::string(3000, 'x'));
    EXPECT_EQ(DownloadFile(server.Url("/missing")), "");
}

TEST_F(Https, CertificatesAreVerified) {
    // The system's store does not know the test authority; another authority does not
    // vouch for the server either.
    NetworkOptions().CaFile.clear();
    EXPECT_EQ(TWinDownloadFile::SendFormPost(server.Url("/form"), "a=1"), "");
    EXPECT_EQ(DownloadFile(server.Url("/big")), "");
    NetworkOptions().CaFile = morvtest::TTestCertificates::Get().OtherCaCert;
    EXPECT_EQ(TWinDownloadFile::SendFormPost(server.Url("/form"), "a=1"), "");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Https, CertificateForAnotherNameIsRefused) {
    // Signed by the trusted authority, but for wrong.example, not for the host asked.
    morvtest::TTlsServer other(true);
    std::string error;
    EXPECT_EQ(TWinDownloadFile::SendFormPost(other.Url("/form"), "a=1", &error), "");
    EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
    EXPECT_EQ(DownloadFile(other.Url("/big")), "");
    EXPECT_TRUE(other.Requests().empty());
    // The same authority's certificate for the right name is taken.
    EXPECT_EQ(DownloadFile(server.Url("/big"), &error), std::string(3000, 'x'));
    EXPECT_EQ(error, "");
}

TEST_F(Https, RepliesPastTheLimitFail) {
    std::string error;
    EXPECT_EQ(TWinDownloadFile::SendFormPost(server.Url("/huge/geo"), "xy=1,2", &error), "");
    EXPECT_EQ(error, "The reply is larger than 16 MB");
    // The limit is a setting; a reply of exactly the limit is kept.
    NetworkOptions().MaxReplyBytes = 3000;
    EXPECT_EQ(DownloadFile(server.Url("/big"), &error), std::string(3000, 'x'));
    NetworkOptions().MaxReplyBytes = 2999;
    EXPECT_EQ(DownloadFile(server.Url("/big"), &error), "");
    EXPECT_EQ(error, "The reply is larger than 2999 bytes");
}

TEST_F(Https, FailuresGiveEmptyReplies) {
    // Nothing listens on port 1.
    EXPECT_EQ(TWinDownloadFile::SendFormPost("https://127.0.0.1:1/geo", "a=1"), "");
    EXPECT_EQ(DownloadFile("https://127.0.0.1:1/big"), "");
    // A server slower than the time-out.
    NetworkOptions().TotalTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TWinDownloadFile::SendFormPost(server.Url("/slow/form"), "a=1"), "");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.9);
    // An error page is returned like any body.
    NetworkOptions().TotalTimeoutMs = 60000;
    EXPECT_EQ(TWinDownloadFile::SendFormPost(server.Url("/fail/geo"), "xy=1,2"),
              "<html><body>Internal error</body></html>");
}

TEST(CurlLibrary, LoadFailuresSayWhy) {
    std::string error;
    EXPECT_EQ(TCurlLibrary::Load("libmorv-no-such-curl.so.4", error), nullptr);
    EXPECT_EQ(error.rfind("Network requests need libmorv-no-such-curl.so.4, which could not be loaded: ", 0), 0u)
        << error;
    EXPECT_NE(error.find("libmorv-no-such-curl.so.4: cannot open shared object file"), std::string::npos) << error;
    // A library that is not libcurl.
    EXPECT_EQ(TCurlLibrary::Load("libz.so.1", error), nullptr);
    EXPECT_EQ(error, "Network requests need libz.so.1, which lacks curl_version_info");
}

TEST(CurlLibrary, TheSystemsLibraryLoads) {
    std::string error;
    const auto lib = TCurlLibrary::Load(TCurlLibrary::kSoName, error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_NE(CurlLibrary(), nullptr);
}

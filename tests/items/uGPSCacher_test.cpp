/*
 * Runs LookupGpsPlaces over a list of items and checks both ends of it: the requests a TLS test
 * server recorded, and the status, places and flags left on the items. A test fills the list
 * through Add, may adjust the configured host or the network options, calls the lookup and then
 * reads the results. The options, configuration and failure counter are shared beyond a single
 * test, so the fixture sets them up before each test. The host string can carry a path prefix such
 * as "/short", which selects how the server misbehaves.
 */
#include "uGPSCacher.h"

#include <gtest/gtest.h>

#include <memory>

#include "BatchList.h"
#include "ItemStatus.h"
#include "RenInfo.h"
#include "TlsServer.h"
#include "uConfig.h"
#include "windownloadfile.h"

using namespace morv;

namespace {

// A list of items at positions i/1000 degrees north, i/1000 east (the first n with GPS).
class GpsLookup : public ::testing::Test {
protected:
    void SetUp() override {
        NetworkOptions() = TNetworkOptions();
        // Must follow the reset above, which would otherwise discard the CA file. The lookup needs
        // this certificate to accept the test server.
        NetworkOptions().CaFile = morvtest::TTestCertificates::Get().CaCert;
        Config().ImageGpsHost = server.Host();
        // At a minimum of 1000 the request carries no population field, which PopulationField
        // relies on for its first request.
        Config().ImageGpsPopulationMin = 1000;
        TGPSCacher::FailureCount() = 0;
    }
    void TearDown() override {
        list.Clear();
        NetworkOptions() = TNetworkOptions();
        Config().ImageGpsHost.clear();
        TGPSCacher::FailureCount() = 0;
    }
    // Appends one item and hands its ownership over with release(). The reference points at the
    // heap object, so later additions do not move it, but it must not be used after list.Clear().
    // The name takes the count before the addition: p0, p1 and so on.
    TRenInfo& Add(double lat, double lng, bool gps = true) {
        auto item = std::make_unique<TRenInfo>("/x/p" + std::to_string(list.Count()) + ".jpg", true);
        item->GpsExists = gps;
        item->SetGpsLatitudeDegrees(lat);
        item->SetGpsLongitudeDegrees(lng);
        item->SetGpsLatitudeDirection("N");
        item->SetGpsLongitudeDirection("E");
        TRenInfo& ref = *item;
        list.Add(item.release());
        return ref;
    }
    // The "xy" field of each request, split into positions.
    std::vector<std::vector<std::string>> Sent() {
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : server.Requests()) {
            const std::string body = TJSON::parse(line)["body"].get<std::string>();
            const size_t at = body.find("xy=");
            // Takes everything behind "xy=" up to the end, so xy has to be the last field of the
            // body.
            std::string xy = body.substr(at + 3);
            std::vector<std::string> pos;
            size_t start = 0;
            // The text is still URL encoded: %3B is the semicolon between positions and %2C the
            // comma inside one. "1.0000%2C1.5000%3B2.0000%2C1.5000" gives two entries. At the last
            // one end is the text size, so start lands three past it and the loop stops.
            while (start <= xy.size()) {
                size_t end = xy.find("%3B", start);
                if (end == std::string::npos) end = xy.size();
                pos.push_back(xy.substr(start, end - start));
                start = end + 3;
            }
            out.push_back(pos);
        }
        return out;
    }
    morvtest::TTlsServer server;
    TBatchList list;
};

}  // namespace

TEST_F(GpsLookup, RequestsOfSeventyInListOrder) {
    for (int i = 0; i < 150; ++i) Add(i / 1000.0, 1.5);
    // Neither this item nor the next may be sent: one has no GPS data, the other is already marked
    // as fetched. If they counted, the last request would hold 12 positions, not 10.
    TRenInfo& none = Add(1, 1, false);
    TRenInfo& done = Add(2, 2);
    done.GpsLocationFetched = true;
    LookupGpsPlaces(list);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size(), 70u);
    EXPECT_EQ(sent[1].size(), 70u);
    EXPECT_EQ(sent[2].size(), 10u);
    EXPECT_EQ(sent[0][0], "0.0000%2C1.5000");
    // Item 149 is the last of the third request: 70 + 70 + 9, at latitude 149 / 1000.
    EXPECT_EQ(sent[2][9], "0.1490%2C1.5000");
    for (int i = 0; i < 150; ++i) {
        TRenInfo& item = *list.Items()[i];
        EXPECT_TRUE(item.GpsLocationFetched);
        EXPECT_EQ(item.ErrorCode, stOk);
        // The city repeats the position asked for, so a place assigned to the wrong item would
        // show here.
        EXPECT_EQ(item.GpsCity(), "City " + item.LatitudeStr() + "," + item.LongitudeStr());
        EXPECT_EQ(item.GpsCountryShort(), "CO");
    }
    EXPECT_EQ(none.GpsCity(), "");
    EXPECT_FALSE(none.GpsLocationFetched);
    EXPECT_EQ(done.GpsCity(), "");
    // A second lookup finds nothing pending.
    LookupGpsPlaces(list);
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(GpsLookup, PopulationField) {
    Add(1, 1);
    LookupGpsPlaces(list);
    Config().ImageGpsPopulationMin = 5000;
    Add(2, 2);
    LookupGpsPlaces(list);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(TJSON::parse(requests[0])["body"], "xy=1.0000%2C1.0000");
    // The field is one below the configured minimum, 5000 - 1. Only the second position is sent,
    // because the first item was fetched by the earlier lookup.
    EXPECT_EQ(TJSON::parse(requests[1])["body"], "population=4999&xy=2.0000%2C2.0000");
    EXPECT_EQ(TJSON::parse(requests[1])["path"], "/geo");
}

TEST_F(GpsLookup, WrongAnswersAndPerPositionErrors) {
    TRenInfo& a = Add(1, 1);
    // An error for one position stays with its item; the neighbours in the same request keep their
    // places.
    TRenInfo& bad = Add(99, 1);  // the service answers "no data" for it
    TRenInfo& c = Add(3, 1);
    LookupGpsPlaces(list);
    EXPECT_EQ(a.ErrorCode, stOk);
    EXPECT_EQ(a.GpsCity(), "City 1.0000,1.0000");
    EXPECT_EQ(bad.ErrorCode, stInvalidGeoResult);
    EXPECT_EQ(bad.ErrorMessage(), "no data");
    EXPECT_EQ(bad.GpsCity(), "");
    EXPECT_EQ(c.GpsState(), "State");

    // One object too few: every item of the request gets 120, none gets places.
    list.Clear();
    Config().ImageGpsHost = server.Host() + "/short";
    // Seventy items fill exactly one request, so a reply one object short yields the 69 and 70 in
    // the message.
    for (int i = 0; i < 70; ++i) Add(i, 1);
    LookupGpsPlaces(list);
    for (TRenInfo* item : list.Items()) {
        EXPECT_EQ(item->ErrorCode, stInvalidGeoResult);
        EXPECT_EQ(item->GpsCity(), "");
        EXPECT_EQ(item->ErrorMessage(), "The server sent 69 places for 70 positions");
    }
    // A reply that arrives but does not fit is not a failed request and leaves the counter alone.
    EXPECT_EQ(TGPSCacher::FailureCount(), 0);
}

TEST_F(GpsLookup, FailedRequestsAndTheLimitOfTen) {
    struct Case {
        std::string prefix;
        int32_t timeoutMs;
        // Entries such as "imed out" and "onnect" leave out the first letter, so they match with a
        // capital or a small one.
        std::string reason;  // a part of what follows the status text
        bool otherAuthority = false;
    };
    // An error page, an empty reply, a server past the time-out, nothing listening, a
    // certificate from an authority not trusted, a reply past the size limit, brackets
    // nested past the depth limit.
    const Case cases[] = {
        {"/fail", 60000, "The reply is no JSON: "},
        {"/empty", 60000, "The server sent an empty reply"},
        {"/slow", 800, "imed out"},
        {"", 60000, "onnect"},
        {"", 60000, "certificate", true},
        {"/huge", 60000, "The reply is larger than 16 MB"},
        {"/nested2000", 60000, "The reply is no JSON: JSON nested deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + " " + c.reason);
        list.Clear();
        // Reset per case, so that the check for exactly 1 below holds and the cases do not add up
        // towards the limit.
        TGPSCacher::FailureCount() = 0;
        NetworkOptions().TotalTimeoutMs = c.timeoutMs;
        NetworkOptions().CaFile = c.otherAuthority ? morvtest::TTestCertificates::Get().OtherCaCert
                                                   : morvtest::TTestCertificates::Get().CaCert;
        // Two cases have an empty prefix. The one with otherAuthority goes to the running server
        // with the wrong CA file; the other goes to port 1 on the loopback address.
        Config().ImageGpsHost =
            c.prefix.empty() && !c.otherAuthority ? std::string("127.0.0.1:1") : server.Host() + c.prefix;
        TRenInfo& item = Add(5, 5);
        LookupGpsPlaces(list);
        EXPECT_EQ(item.ErrorCode, stNoGeoResult);
        // A failed item still counts as fetched, so a later lookup does not take it as pending.
        EXPECT_TRUE(item.GpsLocationFetched);
        EXPECT_EQ(item.GpsCity(), "");
        EXPECT_EQ(TGPSCacher::FailureCount(), 1);
        const std::string text = item.GetErrorText();
        // rfind from position 0 can only match at the very start, which makes this a prefix check.
        EXPECT_EQ(text.rfind("No result from geo server: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    NetworkOptions().CaFile = morvtest::TTestCertificates::Get().CaCert;
    // After ten failed requests nothing is sent and every pending item gets 119.
    NetworkOptions().TotalTimeoutMs = 60000;
    Config().ImageGpsHost = server.Host();
    list.Clear();
    TGPSCacher::FailureCount() = 10;
    // Some cases above did reach the server, so the count is compared with its earlier value and
    // not with zero.
    const size_t before = server.Requests().size();
    TRenInfo& late = Add(6, 6);
    LookupGpsPlaces(list);
    EXPECT_EQ(late.ErrorCode, stNoGeoResult);
    EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(GpsLookup, NoServiceSet) {
    Config().ImageGpsHost.clear();
    TRenInfo& item = Add(1, 1);
    LookupGpsPlaces(list);
    EXPECT_EQ(item.ErrorCode, stNoGeoResult);
    // The message names the setting that the user has to fill in.
    EXPECT_NE(item.ErrorMessage().find("image.gps.host"), std::string::npos);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(GpsLookup, OnlyTheFirstTenThousandItems) {
    // The limit counts places in the list, not pending items: these 10000 have no GPS data, yet
    // they use it up. The item at index 10000 is given an error without a request.
    for (int i = 0; i < 10000; ++i) Add(0, 0, false);
    TRenInfo& last = Add(7, 7);
    LookupGpsPlaces(list);
    EXPECT_EQ(last.ErrorCode, stInvalidGeoResult);
    EXPECT_TRUE(last.GpsLocationFetched);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(GpsLookup, PlaceGetterRunsTheBoundLookup) {
    TRenInfo& a = Add(1, 1);
    TRenInfo& b = Add(2, 2);
    // The callback ignores the item it is given and looks up the whole list, so one getter call
    // serves all the pending items.
    for (TRenInfo* item : list.Items()) item->SetOnPlaceLookup([this](TRenInfo&) { LookupGpsPlaces(list); });
    // Has to come before the check of a: reading the city of b is what starts the lookup that also
    // fetches a.
    EXPECT_EQ(b.GpsCity(), "City 2.0000,2.0000");
    EXPECT_TRUE(a.GpsLocationFetched);
    EXPECT_EQ(server.Requests().size(), 1u);
}

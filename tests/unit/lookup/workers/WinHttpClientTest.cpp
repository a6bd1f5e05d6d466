#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <thread>

#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/PageText.h"
#include "lookup/workers/WinHttpClient.h"
#include "text/Codec.h"

using namespace tokoroya::lookup;
using tokoroya::text::utf8ToSjis;

// These talk to the licence stand-in started with
// tests/fixtures/testbed/licence.csv; TOKOROYA_LICENCE_STANDIN holds its base
// address, e.g. http://127.0.0.1:PORT.

namespace {

std::string standinBase()
{
    const char* base = std::getenv("TOKOROYA_LICENCE_STANDIN");
    return base ? base : "";
}

std::wstring requestFor(const std::string& base, const std::string& callsignUtf8)
{
    return tokoroya::text::sjisToWide(licenceRequestUrl(base, utf8ToSjis(callsignUtf8)));
}

class WinHttpClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = standinBase();
        if (base_.empty())
            GTEST_SKIP() << "TOKOROYA_LICENCE_STANDIN is not set";
    }

    std::optional<HttpAnswer> search(const std::string& callsign)
    {
        return client_.get(requestFor(base_, callsign), {});
    }

    std::string base_;
    std::stop_source stop_;  // of the fetch a test stops
    WinHttpClient client_{tokoroya::text::utf8ToWide(std::string(licenceUserAgent))};
};

// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
int closedPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    WSACleanup();
    return ntohs(address.sin_port);
}

} // namespace

TEST_F(WinHttpClientTest, FetchesAnAddressPageInShiftJis)
{
    const auto answer = search("JA1WHA");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const std::string page = pageTextFromBody(answer->body);
    EXPECT_NE(page.find(utf8ToSjis("（JA1WHA）")), std::string::npos);
    const auto read = readLicencePage(page, "JA1WHA");
    EXPECT_EQ(read.verdict, Verdict::AddressFound);
    EXPECT_EQ(read.address, utf8ToSjis("東京都港区芝公園４丁目"));
    EXPECT_EQ(read.address, "\x93\x8C\x8B\x9E\x93\x73\x8D\x60\x8B\xE6\x8E\xC5\x8C\xF6\x89\x80\x82\x53\x92\x9A\x96\xDA");
}

TEST_F(WinHttpClientTest, CallsignWithQuerySyntaxArrivesWhole)
{
    const auto answer = search("7J1&MA=JA1WHA#%+ =テスト");
    ASSERT_TRUE(answer);
    const auto read = readLicencePage(pageTextFromBody(answer->body), utf8ToSjis("7J1&MA=JA1WHA#%+ =テスト"));
    EXPECT_EQ(read.verdict, Verdict::AddressFound);
    EXPECT_EQ(read.address, utf8ToSjis("符号検査県"));
}

TEST_F(WinHttpClientTest, ServerErrorIsAnAnswerWithItsStatus)
{
    const auto answer = search("JA1WHE");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_NE(answer->body.find("Internal Server Error"), std::string::npos);
}

TEST_F(WinHttpClientTest, OtherPagesOfTheService)
{
    struct Case { const char* callsign; Verdict verdict; };
    const Case cases[] = {{"JA1WHB", Verdict::ServiceBusy}, {"JA1WHM", Verdict::Maintenance},
                          {"JA9ZZZ", Verdict::NoRecord}};
    for (const Case& c : cases) {
        const auto answer = search(c.callsign);
        ASSERT_TRUE(answer) << c.callsign;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(readLicencePage(pageTextFromBody(answer->body), c.callsign).verdict, c.verdict) << c.callsign;
    }
}

TEST_F(WinHttpClientTest, ConnectionDroppedMidBodyIsNoAnswer)
{
    EXPECT_FALSE(search("JA1WHD"));
    EXPECT_TRUE(search("JA1WHA")) << "the client goes on after a broken answer";
}

TEST_F(WinHttpClientTest, RefusedConnectionIsNoAnswer)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort());
    EXPECT_FALSE(client_.get(requestFor(refused, "JA1WHA"), {}));
}

TEST_F(WinHttpClientTest, UnusableAddressesAreNoAnswer)
{
    EXPECT_FALSE(client_.get(L"", {}));
    EXPECT_FALSE(client_.get(L"ftp://127.0.0.1/x", {}));
    EXPECT_FALSE(client_.get(L"not an address", {}));
}

// The stand-in holds this answer for 20 s; the fetch's stop must end the
// wait long before, so the fetch ends without the page. A stop belongs to
// its fetch: a get whose stop was requested before never fetches, and the
// next fetch with a stop of its own goes as usual.
TEST_F(WinHttpClientTest, AStoppedFetchEndsWithoutAnswerAndTheNextGoesAsUsual)
{
    std::optional<HttpAnswer> answer{HttpAnswer{}};
    std::thread fetching([&] { answer = client_.get(requestFor(base_, "JA1WHS"), stop_.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stopped = std::chrono::steady_clock::now();
    stop_.request_stop();
    fetching.join();
    EXPECT_FALSE(answer);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    EXPECT_FALSE(client_.get(requestFor(base_, "JA1WHA"), stop_.get_token())) << "a stopped fetch never starts";
    EXPECT_TRUE(search("JA1WHA")) << "the next fetch is not stopped by the last one's stop";
}

// A client that goes while the fetch it gave up still waits for the server
// ends that fetch by closing its request and joins its thread, long before
// the stand-in would answer (20 s).
TEST_F(WinHttpClientTest, AClientThatGoesJoinsTheThreadOfAFetchItGaveUp)
{
    auto client = std::make_unique<WinHttpClient>(tokoroya::text::utf8ToWide(std::string(licenceUserAgent)));
    std::thread fetching([&] { EXPECT_FALSE(client->get(requestFor(base_, "JA1WHS"), stop_.get_token())); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop_.request_stop();
    fetching.join();
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Only a redirect over https to the same host is followed; this one, over
// http, is the answer itself: no page to read an address from.
TEST_F(WinHttpClientTest, ARedirectOverHttpIsNotFollowed)
{
    const auto answer = search("JA1WHR");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(answer->body, "");
}

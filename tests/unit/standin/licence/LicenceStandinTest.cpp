/*
 * Runs LicenceStandin in-process on a free port and queries it with the URLs licenceRequestUrl
 * builds. The answers are read with the program's own readLicencePage, so each fixture kind is
 * checked against the verdict the program would draw. RunningStandin and RunningTlsStandin bind,
 * start serve() on a thread and wait for running() before any request; on destruction they stop
 * the server and join the thread. Other tests cover how FixtureTable parses lines, and check that
 * StallingServer never finishes a search yet still answers /stats until stop() ends it.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "licence/FixtureTable.h"
#include "licence/LicenceStandin.h"
#include "licence/StallingServer.h"
#include "licence/TestCertificates.h"
#include "lookup/LicencePage.h"
#include "lookup/LicenceRequest.h"
#include "lookup/workers/PageText.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::standin;
using tokoroya::lookup::Verdict;

namespace {

// The stand-in serving on a free port for the length of a test.
class RunningStandin {
public:
    RunningStandin(const std::string& fixtures, const std::filesystem::path& log = {})
        : standin_(table(fixtures), log)
    {
        // Port 0 asks the system for any free port. The port actually bound is returned, and a
        // value ≤ 0 means binding failed.
        port_ = standin_.bind(0);
        if (port_ <= 0)
            throw std::runtime_error("cannot bind");
        serving_ = std::thread([this] { standin_.serve(); });
        // Waits until serve() is accepting, so the first request of a test is not sent before the
        // server listens.
        while (!standin_.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~RunningStandin()
    {
        // stop() must come before join(), or serve() would never return and the join would block.
        standin_.stop();
        serving_.join();
    }

    httplib::Result search(const std::string& callsign)
    {
        // The callsign is converted to Shift JIS before the URL is built, as the program sends it.
        const std::string url = tokoroya::lookup::licenceRequestUrl("", tokoroya::text::utf8ToSjis(callsign));
        return client().Get(url.c_str());
    }
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
    LicenceStandin& standin() { return standin_; }

private:
    static FixtureTable table(const std::string& text)
    {
        FixtureTable fixtures;
        fixtures.addText(text, "test");
        return fixtures;
    }

    LicenceStandin standin_;
    int port_ = 0;
    std::thread serving_;
};

// Each line is callsign, answer kind, then any argument. In "delay:300:大阪府大阪市", the answer comes
// after 300 ms with that address. The last callsign holds &, =, #, %, +, a space and non-ASCII
// text, to check they survive URL encoding.
const char* fixtures = "# test table\n"
                       "JA1ABC,address,東京都港区芝公園\n"
                       "JA1NOR,norecord\n"
                       "JA1BSY,busy\n"
                       "JA1MNT,maintenance\n"
                       "JA1ERR,http500\n"
                       "JA1DRP,drop,東京都\n"
                       "JA1DLY,delay:300:大阪府大阪市\n"
                       "7J1&MA=X#%+ テスト,address,符号県\n";

// What the program would make of the stand-in's answer.
tokoroya::lookup::LicencePage readAnswer(const httplib::Result& result, const std::string& callsign)
{
    // Reads the body as the program does; the callsign is passed in Shift JIS to match what
    // readLicencePage expects.
    return tokoroya::lookup::readLicencePage(tokoroya::lookup::pageTextFromBody(result->body),
                                             tokoroya::text::utf8ToSjis(callsign));
}

} // namespace

TEST(LicenceStandin, AnswersEachKindAsThePageReaderExpects)
{
    RunningStandin server(fixtures);
    struct Case { std::string callsign; int status; Verdict verdict; std::string address; };
    const Case cases[] = {
        {"JA1ABC", 200, Verdict::AddressFound, "東京都港区芝公園"},
        {"JA1DLY", 200, Verdict::AddressFound, "大阪府大阪市"},
        {"JA1NOR", 200, Verdict::NoRecord, ""},
        {"JA9UNK", 200, Verdict::NoRecord, ""},
        {"", 200, Verdict::NoRecord, ""},
        {"JA1BSY", 200, Verdict::ServiceBusy, ""},
        {"JA1MNT", 200, Verdict::Maintenance, ""},
        {"JA1ERR", 500, Verdict::NoRecord, ""},
        {"7J1&MA=X#%+ テスト", 200, Verdict::AddressFound, "符号県"},
    };
    for (const Case& c : cases) {
        const auto result = server.search(c.callsign);
        ASSERT_TRUE(result) << c.callsign;
        EXPECT_EQ(result->status, c.status) << c.callsign;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=UTF-8");
        const auto page = readAnswer(result, c.callsign);
        EXPECT_EQ(page.verdict, c.verdict) << c.callsign;
        EXPECT_EQ(page.address, tokoroya::text::utf8ToSjis(c.address)) << c.callsign;
    }
    // Every search is counted, one per case.
    EXPECT_EQ(server.standin().stats().requests, static_cast<int>(std::size(cases)));
}

TEST(LicenceStandin, DropsTheConnectionInTheMiddleOfTheBody)
{
    RunningStandin server(fixtures);
    const auto result = server.search("JA1DRP");
    EXPECT_FALSE(result);
    // The "drop" answer closes the connection partway through the body, so the client gets no
    // result and reports a read error.
    EXPECT_EQ(result.error(), httplib::Error::Read);
}

// A server that writes the headers and the body of an answer apart, with
// Nagle's algorithm on, holds every body on a kept-alive connection until
// the client's delayed acknowledgement of the headers: some 40 ms, ten
// times the program's own work per row, in every figure measured against
// the stand-in.
TEST(LicenceStandin, AnswersRequestsOnAKeptAliveConnectionWithoutWaitingForAcknowledgements)
{
    RunningStandin server(fixtures);
    httplib::Client client = server.client();
    client.set_keep_alive(true);
    const std::string url = tokoroya::lookup::licenceRequestUrl("", "JA1ABC");
    constexpr int kRequests = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int request = 0; request < kRequests; ++request)
        ASSERT_TRUE(client.Get(url.c_str()));
    const auto took = std::chrono::steady_clock::now() - start;
    // Held back, they take 40 ms each; answered at once, a millisecond or two.
    EXPECT_LT(took, kRequests * std::chrono::milliseconds(10));
    // The requests are sequential on one connection, so no more than one is ever open at once.
    EXPECT_EQ(formatStats(server.standin().stats()), "max_concurrent=1 requests=20");
}

TEST(LicenceStandin, CountsRequestsOpenAtOnce)
{
    // Here the delay is written "delay,800:大阪府", so each JA1DLY answer waits 800 ms. The two
    // sequential searches for other callsigns leave the peak at 1.
    RunningStandin server("JA1DLY,delay,800:大阪府\n");
    EXPECT_TRUE(server.search("JA1ABC"));
    EXPECT_TRUE(server.search("JA1XYZ"));
    EXPECT_EQ(formatStats(server.standin().stats()), "max_concurrent=1 requests=2");

    std::vector<std::thread> clients;
    for (int i = 0; i < 3; ++i)
        clients.emplace_back([&server] { EXPECT_TRUE(server.search("JA1DLY")); });
    for (auto& client : clients)
        client.join();
    const auto stats = server.client().Get("/stats");
    ASSERT_TRUE(stats);
    // The three 800 ms JA1DLY searches overlap, giving a peak of 3 and 2 + 3 = 5 requests. The
    // /stats request itself is not counted, and its body ends with a newline that formatStats
    // omits.
    EXPECT_EQ(stats->body, "max_concurrent=3 requests=5\n");
}

TEST(LicenceStandin, LogsEveryRequest)
{
    tokoroya::test::TempDir dir;
    const auto log = dir.path() / "requests.log";
    {
        RunningStandin server(fixtures, log);
        server.search("JA1ABC");
        server.search("JA1ERR");
        server.search("JA9UNK");
    }
    const std::string text = tokoroya::test::readFile(log);
    const std::vector<std::string> expected = {" JA1ABC address\n", " JA1ERR http500\n", " JA9UNK norecord\n"};
    std::size_t pos = 0;
    for (const std::string& line : expected) {
        const std::size_t found = text.find(line, pos);
        ASSERT_NE(found, std::string::npos) << line << " in " << text;
        pos = found + line.size();
    }
    // The lines are found in request order and must end the file, so nothing else was logged. What
    // precedes each line's space is not checked.
    EXPECT_EQ(pos, text.size());
}

TEST(FixtureTable, ReadsLinesOfEachForm)
{
    FixtureTable table;
    // Covers a byte-order mark, CRLF endings, a comment and a blank line, spaces around fields,
    // both delay forms and an address containing a comma. JA1A appears twice, so six entries hold
    // five callsigns.
    table.addText("\xEF\xBB\xBF# comment\r\n"
                  "\r\n"
                  "JA1A,address,東京都, 港区\r\n"
                  " JA1B , delay , 800:大阪府\n"
                  "JA1C,delay:50:京都府\n"
                  "JA1D,drop:札幌市\n"
                  "JA1E,busy\n"
                  "JA1A,maintenance\n",
                  "t");
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.answerFor("JA1A").kind, AnswerKind::Maintenance) << "a later line wins";
    const Answer b = table.answerFor("JA1B");
    EXPECT_EQ(b.kind, AnswerKind::Delay);
    EXPECT_EQ(b.delayMs, 800);
    EXPECT_EQ(b.address, "大阪府");
    const Answer c = table.answerFor("JA1C");
    EXPECT_EQ(c.delayMs, 50);
    EXPECT_EQ(c.address, "京都府");
    EXPECT_EQ(table.answerFor("JA1D").address, "札幌市");
    EXPECT_EQ(table.answerFor("JA1E").kind, AnswerKind::Busy);
    // Lookups are case-sensitive: a lowercase callsign is not found and reads as no record.
    EXPECT_EQ(table.answerFor("ja1e").kind, AnswerKind::NoRecord);

    FixtureTable commas;
    commas.addText("JA1A,address,東京都, 港区", "t");
    EXPECT_EQ(commas.answerFor("JA1A").address, "東京都, 港区");
}

TEST(FixtureTable, NamesTheLineItCannotRead)
{
    // Covers a missing kind, a misspelled kind, a delay that is not a number, a delay without
    // arguments and a negative delay.
    const char* bad[] = {"JA1A\n", "JA1A,adress,x\n", "JA1A,delay,abc:x\n", "JA1A,delay\n", "JA1A,delay,-5:x\n"};
    for (const char* text : bad) {
        FixtureTable table;
        try {
            table.addText(std::string("# first\n") + text, "fixtures.csv");
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("fixtures.csv:2: ", 0), 0u) << error.what();
        }
    }
}

TEST(LicenceStandin, RedirectsToTheSameSearchElsewhere)
{
    // The redirect argument is the target origin, then a space, then the address served at the
    // moved path.
    RunningStandin server("JA1FOL,redirect,https://localhost:18521 東京都文京区\n");
    const auto moved = server.search("JA1FOL");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    const std::string location = moved->get_header_value("Location");
    const std::string expectedStart = "https://localhost:18521/moved/musen/SearchServlet?";
    ASSERT_EQ(location.rfind(expectedStart, 0), 0u) << location;
    EXPECT_NE(location.find("&MA=JA1FOL&"), std::string::npos) << location;

    // Only the path is requested, from this same plain server, which also answers the moved search
    // with the address.
    const auto followed = server.client().Get(location.substr(location.find("/moved")).c_str());
    ASSERT_TRUE(followed);
    const auto page = readAnswer(followed, "JA1FOL");
    EXPECT_EQ(page.verdict, Verdict::AddressFound);
    EXPECT_EQ(page.address, tokoroya::text::utf8ToSjis("東京都文京区"));
}

namespace {

// The test authority and certificates, made once for these tests.
const tokoroya::test::TempDir& certificates()
{
    static const tokoroya::test::TempDir folder;
    // A function-local static is initialised once, even with concurrent callers, so
    // makeTestCertificates runs once. The folder lasts until the program exits.
    static const bool made = [] {
        makeTestCertificates(folder.path());
        return true;
    }();
    (void)made;
    return folder;
}

// A stand-in that also serves TLS with `name`.pem, up to `maxVersion`.
class RunningTlsStandin {
public:
    RunningTlsStandin(const std::string& name, const std::string& maxVersion)
        : standin_(fixtureTable(), {})
    {
        TlsSettings tls{certificates().path() / (name + ".pem"), certificates().path() / (name + ".key"), maxVersion};
        // The plain port must bind too, though only the TLS port is kept.
        if (standin_.bind(0) <= 0 || (tlsPort_ = standin_.bindTls(0, tls)) <= 0)
            throw std::runtime_error("cannot bind");
        serving_ = std::thread([this] { standin_.serve(); });
        while (!standin_.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~RunningTlsStandin()
    {
        standin_.stop();
        serving_.join();
    }

    // A search over TLS with the test authority trusted, the client held to
    // at most `clientMaxVersion`.
    httplib::Result search(const std::string& host, int clientMaxVersion = TLS1_3_VERSION)
    {
        httplib::SSLClient client(host, tlsPort_);
        client.set_ca_cert_path((certificates().path() / "ca.pem").c_str());
        client.enable_server_certificate_verification(true);
        // Security level 0 and a minimum of TLS 1.0 let the client go below OpenSSL's defaults, so
        // a server capped at 1.1 can still be reached.
        SSL_CTX_set_security_level(client.ssl_context(), 0);
        SSL_CTX_set_min_proto_version(client.ssl_context(), TLS1_VERSION);
        SSL_CTX_set_max_proto_version(client.ssl_context(), clientMaxVersion);
        return client.Get(tokoroya::lookup::licenceRequestUrl("", "JA1ABC").c_str());
    }

private:
    static FixtureTable fixtureTable()
    {
        FixtureTable table;
        table.addText(fixtures, "test");
        return table;
    }

    LicenceStandin standin_;
    int tlsPort_ = 0;
    std::thread serving_;
};

} // namespace

// The certificates are what their names say, and the old-TLS server really
// speaks TLS 1.1, so the program's tests that refuse them refuse them for
// the right reason.
TEST(LicenceStandin, ServesTlsWithTheTestCertificates)
{
    struct Case {
        const char* certificate;
        const char* maxVersion;
        const char* host;
        int clientMaxVersion;
        bool answered;
    };
    const Case cases[] = {
        {"localhost", "1.3", "localhost", TLS1_3_VERSION, true},
        {"localhost", "1.3", "127.0.0.1", TLS1_3_VERSION, true},
        {"self-signed", "1.3", "localhost", TLS1_3_VERSION, false},
        {"other-host", "1.3", "localhost", TLS1_3_VERSION, false},
        {"localhost", "1.1", "localhost", TLS1_1_VERSION, true},
        {"localhost", "1.1", "localhost", TLS1_3_VERSION, true},
        {"localhost", "1.3", "localhost", TLS1_1_VERSION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " " + c.maxVersion + " as " + c.host);
        RunningTlsStandin server(c.certificate, c.maxVersion);
        const httplib::Result result = server.search(c.host, c.clientMaxVersion);
        EXPECT_EQ(static_cast<bool>(result), c.answered) << httplib::to_string(result.error());
        if (result) {
            EXPECT_EQ(readAnswer(result, "JA1ABC").verdict, Verdict::AddressFound);
        }
    }
}

TEST(StallingServer, NeverFinishesASearchButAnswersStats)
{
    // Each name selects a different way of stalling, from sending nothing to sending a body
    // shorter than announced.
    for (const char* name : {"silent", "headers", "trickle", "short-body"}) {
        SCOPED_TRACE(name);
        StallingServer server(*stallFromName(name));
        const int port = server.bind(0);
        ASSERT_GT(port, 0);
        std::thread serving([&server] { server.serve(); });

        // `ended` is read while the search thread may still write it, so it is atomic. `answered`
        // is read only after join, which orders the access.
        std::atomic<bool> ended{false};
        bool answered = false;
        std::thread searching([&] {
            const auto search =
                httplib::Client("127.0.0.1", port).Get(tokoroya::lookup::licenceRequestUrl("", "JA1ABC").c_str());
            answered = static_cast<bool>(search);
            ended = true;
        });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_FALSE(ended) << "the search ended by itself";
        const auto stats = httplib::Client("127.0.0.1", port).Get("/stats");
        ASSERT_TRUE(stats);
        // The stalled search is counted as one request for one callsign while it is still open.
        EXPECT_EQ(stats->body, "max_concurrent=1 requests=1 callsigns=1\n");

        // Stopping ends the stalled connection too: no answer came.
        server.stop();
        searching.join();
        EXPECT_FALSE(answered) << "a stalled search was answered";
        // A second stop() after the first has already ended the connection must also return
        // normally before the serving thread is joined.
        server.stop();
        serving.join();
    }
}

// The program as the release asks the service: over HTTPS, against the
// stand-in's TLS listener with certificates made for this run. The test
// certificate authority is trusted in this Wine prefix's root store only
// while these tests run.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <string>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "rows/Columns.h"
#include "support/TestSupport.h"
#include "text/Codec.h"

using namespace tokoroya::e2e;
using tokoroya::test::TempDir;

namespace {

using tokoroya::rows::colLicenceAddress;
constexpr int kTlsPort = TOKOROYA_HTTPS_PORT;
const std::wstring kConnectionError = L" 免許情報ホストへの接続エラーです。";

// The test authority in one root store of this Wine prefix while it lives.
class StoreEntry {
public:
    StoreEntry(DWORD location, const std::string& der)
    {
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, location, L"Root");
        if (!store_)
            throw std::runtime_error("cannot open a root certificate store");
        if (!CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                              static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                              &added_))
            throw std::runtime_error("cannot add the test authority to a root store");
        // Wine writes a registry store's changes out only when asked or at
        // its close; the program under test reads the registry.
        if (!CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr))
            throw std::runtime_error("cannot save a root store");
    }
    ~StoreEntry()
    {
        CertDeleteCertificateFromStore(added_); // frees the context as well
        CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        CertCloseStore(store_, 0);
    }
    StoreEntry(const StoreEntry&) = delete;
    StoreEntry& operator=(const StoreEntry&) = delete;

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT added_ = nullptr;
};

// The test authority, trusted by the user and the machine while it lives.
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::string& der)
        : machine_(CERT_SYSTEM_STORE_LOCAL_MACHINE, der), user_(CERT_SYSTEM_STORE_CURRENT_USER, der)
    {
    }

private:
    StoreEntry machine_;
    StoreEntry user_;
};

class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificates_ = new TempDir;
        LicenceStandin::makingCertificates(certificates_->path()).reset();
        authority_ = new TrustedAuthority(tokoroya::test::readFile(certificates_->path() / "ca.der"));
        tokoroya::test::writeFile(fixturesPath(), withPorts(tokoroya::test::readFile(
                                                      tokoroya::test::fixturesDir() / "e2e" / "licence-https.csv")));
    }

    static void TearDownTestSuite()
    {
        delete authority_;
        authority_ = nullptr;
        delete certificates_;
        certificates_ = nullptr;
    }

    static std::filesystem::path fixturesPath() { return certificates_->path() / "licence-https.csv"; }

    // The answers with this build's ports in place of {tls-port} and {port}.
    static std::string withPorts(std::string fixtures)
    {
        const std::pair<std::string, std::string> ports[] = {
            {"{tls-port}", std::to_string(kTlsPort)},
            {"{port}", tokoroya::text::wideToUtf8(licenceBaseUrl().substr(licenceBaseUrl().rfind(L':') + 1))},
        };
        for (const auto& [placeholder, port] : ports) {
            for (auto at = fixtures.find(placeholder); at != std::string::npos; at = fixtures.find(placeholder, at))
                fixtures.replace(at, placeholder.size(), port);
        }
        return fixtures;
    }

    // A stand-in serving `name`.pem over TLS up to `maxVersion`.
    std::unique_ptr<LicenceStandin> standinWith(const std::string& name, const std::string& maxVersion = "1.3")
    {
        TlsListener tls;
        tls.fixtureFiles = {tokoroya::text::wideToUtf8(unixPath(fixturesPath()))};
        tls.port = kTlsPort;
        tls.certificate = (certificates_->path() / (name + ".pem")).wstring();
        tls.key = (certificates_->path() / (name + ".key")).wstring();
        tls.maxVersion = maxVersion;
        return LicenceStandin::withTls(tls);
    }

    void prepare(const std::vector<std::string>& calls)
    {
        folder.prepare(todaysLog(calls), TOKOROYA_HTTPS_PROGRAM);
        logBefore = folder.dumpLog();
    }

    // Clicks "無線局情報検索" and waits for the run's last status line.
    std::wstring lookUp(ProgramUnderTest& program)
    {
        postClick(program.control(L"Button1"));
        program.waitUntil([&] {
            const std::wstring status = program.status();
            return status == kConnectionError || status.find(kLookupFinished) != std::wstring::npos;
        });
        return program.status();
    }

    static TempDir* certificates_;
    static TrustedAuthority* authority_;
    HamlogFolder folder;
    std::string logBefore;
};

TempDir* HttpsTest::certificates_ = nullptr;
TrustedAuthority* HttpsTest::authority_ = nullptr;

} // namespace

TEST_F(HttpsTest, ATrustedCertificateFillsTheAddressColumn)
{
    prepare({"JA1AAA"});
    const auto standin = standinWith("localhost");
    ProgramUnderTest program(folder);

    EXPECT_NE(lookUp(program).find(kLookupFinished), std::wstring::npos);
    EXPECT_EQ(program.cell(0, colLicenceAddress), L"東京都千代田区");
    EXPECT_TRUE(program.checked(0));
    EXPECT_EQ(standin->requestCount(), 1);
}

// Each stops the run at its first row, as no answer at all.
TEST_F(HttpsTest, AnUntrustworthyServerIsAConnectionError)
{
    struct Case {
        const char* what;
        const char* certificate;
        const char* maxVersion;
    };
    const Case cases[] = {
        {"self-signed certificate", "self-signed", "1.3"},
        {"certificate for another host name", "other-host", "1.3"},
        {"server offering only TLS 1.0 and 1.1", "localhost", "1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare({"JA1AAA", "JA1FOL"});
        const auto standin = standinWith(c.certificate, c.maxVersion);
        ProgramUnderTest program(folder);

        EXPECT_EQ(lookUp(program), kConnectionError);
        EXPECT_EQ(program.cell(0, colLicenceAddress), L"");
        EXPECT_EQ(program.cell(1, colLicenceAddress), L"");
        EXPECT_TRUE(program.checked(0));
        EXPECT_EQ(standin->requestCount(), 0) << "the search reached the service";
        EXPECT_EQ(program.close(), 0u);
        EXPECT_EQ(folder.dumpLog(), logBefore);
    }
}

// A redirect over https to the service's own host is followed; one down to
// http or to another host is no page: the row is busy.
TEST_F(HttpsTest, RedirectsAreFollowedOnlyToTheSameHostOverHttps)
{
    prepare({"JA1FOL", "JA1DWN", "JA1OTH"});
    const auto standin = standinWith("localhost");
    ProgramUnderTest program(folder);

    EXPECT_NE(lookUp(program).find(kLookupFinished), std::wstring::npos);
    EXPECT_EQ(program.cell(0, colLicenceAddress), L"東京都文京区");
    EXPECT_TRUE(program.checked(0));
    for (int row : {1, 2}) {
        EXPECT_EQ(program.cell(row, colLicenceAddress), L"≪混み合っている≫") << row;
        EXPECT_FALSE(program.checked(row)) << row;
    }
    EXPECT_EQ(standin->requestCount(), 4) << "three searches and the one followed redirect";
    EXPECT_EQ(program.close(), 0u);
    EXPECT_EQ(folder.dumpLog(), logBefore);
}

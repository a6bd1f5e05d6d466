/*
 * Checks readLicencePage, which reads a Shift-JIS result page for a Shift-JIS callsign and gives a
 * verdict, an address and an unclear flag. Cases are written in UTF-8 and converted with
 * utf8ToSjis. The expected rules are these. Maintenance text anywhere wins. Otherwise the callsign
 * in full-width parentheses is the key, the first address cell after it starts the address, and
 * the first <br> after that ends it. Busy text counts after the key, or when the key is absent.
 * Searches move by whole Shift-JIS characters, even through cut, noisy or megabyte-long pages.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lookup/LicencePage.h"
#include "lookup/workers/PageText.h"
#include "text/Codec.h"

using tokoroya::lookup::readLicencePage;
using tokoroya::lookup::Verdict;
using tokoroya::text::utf8ToSjis;

namespace {

// Only this exact opening tag marks the address cell; the same colour after another attribute is
// not recognised.
const std::string cell = R"(<td bgcolor="#e5f5eb">)";
// The megabyte filler below holds only a shorter piece of this phrase, which gives no ServiceBusy.
const std::string busy = "ただいま混み合っておりますので、しばらくしてからアクセスしてください";

// The station's record as the service shows it: callsign in full-width
// parentheses, then the address cell.
std::string record(const std::string& callsign, const std::string& address)
{
    // Text after the first <br> in the cell is not part of the address, so the trailing note never
    // reaches it.
    return "<tr><td>（" + callsign + "）</td></tr>\r\n<tr><th>常置場所</th>" + cell + "\r\n " + address +
           "<br>\r\n（移動しない局）</td></tr>\r\n";
}

// Names make EXPECT_STREQ failures readable, and "?" covers any value outside the four listed.
const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Maintenance: return "Maintenance";
    case Verdict::AddressFound: return "AddressFound";
    case Verdict::ServiceBusy: return "ServiceBusy";
    case Verdict::NoRecord: return "NoRecord";
    }
    return "?";
}

struct PageCase {
    const char* name;
    std::string page; // UTF-8 here, read as Shift-JIS
    std::string callsign;
    Verdict verdict;
    std::string address; // UTF-8
};

} // namespace

TEST(LicencePage, ReadsWhatThePageSays)
{
    // Some cases show less obvious rules. A cell opening with <br> gives AddressFound with an
    // empty address. No-result text turns a later record into NoRecord. Busy text before a present
    // key is ignored but counts when the key is missing. An empty callsign matches only empty
    // full-width parentheses.
    const PageCase cases[] = {
        {"address", "<html>" + record("JA1ABC", "東京都港区") + "</html>", "JA1ABC", Verdict::AddressFound, "東京都港区"},
        {"empty page", "", "JA1ABC", Verdict::NoRecord, ""},
        {"maintenance alone", "只今メンテナンス中です", "JA1ABC", Verdict::Maintenance, ""},
        {"maintenance inside a result page", record("JA1ABC", "東京都港区") + "<p>メンテナンス予定</p>", "JA1ABC",
         Verdict::Maintenance, ""},
        {"maintenance wins over busy", busy + "メンテナンス", "JA1ABC", Verdict::Maintenance, ""},
        {"no result", "<p>検索結果が0件です。</p>", "JA1ABC", Verdict::NoRecord, ""},
        {"no result and busy", "<p>検索結果が0件です。</p><p>" + busy + "</p>", "JA1ABC", Verdict::ServiceBusy, ""},
        {"no result ignores a record", "検索結果が0件です" + record("JA1ABC", "東京都港区"), "JA1ABC",
         Verdict::NoRecord, ""},
        {"busy alone", busy, "JA1ABC", Verdict::ServiceBusy, ""},
        {"busy after the address cell", record("JA1ABC", "東京都港区") + busy, "JA1ABC", Verdict::ServiceBusy, ""},
        {"busy only before the key", busy + record("JA1ABC", "東京都港区"), "JA1ABC", Verdict::AddressFound,
         "東京都港区"},
        {"busy before the key, no cell after it", busy + "（JA1ABC）<td>東京<br>", "JA1ABC", Verdict::NoRecord, ""},
        {"busy before the key, no <br> after the cell", busy + "（JA1ABC）" + cell + "東京", "JA1ABC",
         Verdict::NoRecord, ""},
        {"busy before a key that is missing", busy + record("JA1XYZ", "東京"), "JA1ABC", Verdict::ServiceBusy, ""},
        {"busy inside the address cell", "（JA1ABC）" + cell + "東京<br>" + busy, "JA1ABC", Verdict::ServiceBusy, ""},
        {"first key counts", record("JA1ABC", "東京都") + record("JA1ABC", "大阪府"), "JA1ABC", Verdict::AddressFound,
         "東京都"},
        {"cell before the key is not read", cell + "北海道<br>" + record("JA1ABC", "東京都"), "JA1ABC",
         Verdict::AddressFound, "東京都"},
        {"first cell after the key", "（JA1ABC）<td>x</td>" + cell + "沖縄県<br>" + cell + "大阪府<br>", "JA1ABC",
         Verdict::AddressFound, "沖縄県"},
        {"first <br> after the cell", "（JA1ABC）" + cell + "福岡県<br>博多区<br>", "JA1ABC", Verdict::AddressFound,
         "福岡県"},
        {"other station only", record("JA1XYZ", "東京都"), "JA1ABC", Verdict::NoRecord, ""},
        {"lower-case callsign in page", record("ja1abc", "東京都"), "JA1ABC", Verdict::NoRecord, ""},
        {"full-width callsign in page", record("ＪＡ１ＡＢＣ", "東京都"), "JA1ABC", Verdict::NoRecord, ""},
        {"callsign with suffix in page", record("JA1ABC/1", "東京都"), "JA1ABC", Verdict::NoRecord, ""},
        {"half-width parentheses", "(JA1ABC)" + cell + "東京都<br>", "JA1ABC", Verdict::NoRecord, ""},
        {"cell marker with another attribute", "（JA1ABC）<td colspan=\"2\" bgcolor=\"#e5f5eb\">東京<br>", "JA1ABC",
         Verdict::NoRecord, ""},
        {"cell opening with <br>", "（JA1ABC）" + cell + " \r\n\t<br>東京都", "JA1ABC", Verdict::AddressFound, ""},
        // A tab inside stays as the blank it is, turned into a space like
        // every other control character there.
        {"blanks around the address go, inside stay", "（JA1ABC）" + cell + "\r\n\t 東京都 港区\t芝\r\n <br>", "JA1ABC",
         Verdict::AddressFound, "東京都 港区 芝"},
        {"full-width spaces stay", "（JA1ABC）" + cell + "　東京都　<br>", "JA1ABC", Verdict::AddressFound,
         "　東京都　"},
        {"empty callsign needs empty parentheses", "（）" + cell + "不明<br>", "", Verdict::AddressFound, "不明"},
        {"empty callsign, no empty parentheses", record("JA1ABC", "東京"), "", Verdict::NoRecord, ""},
    };
    for (const PageCase& c : cases) {
        const auto page = readLicencePage(utf8ToSjis(c.page), utf8ToSjis(c.callsign));
        EXPECT_STREQ(verdictName(page.verdict), verdictName(c.verdict)) << c.name;
        EXPECT_EQ(page.address, utf8ToSjis(c.address)) << c.name;
        // No address in these pages loses anything, so unclear stays false throughout.
        EXPECT_FALSE(page.unclear) << c.name;
    }
}

// The address as it may come: character references, control characters,
// markup and characters Shift-JIS lacks. Only the address changes; the
// verdict stays AddressFound.
TEST(LicencePage, CleansTheAddressForTheLog)
{
    struct Case {
        const char* name;
        std::string raw;     // UTF-8 here, the page's text in the cell
        std::string address; // UTF-8
        bool unclear;
    };
    // References are decoded once. Only a few names and decimal or hexadecimal numbers count;
    // unknown or malformed ones stay as written. Each run of control characters becomes one space,
    // so tab, 01, 1F and 7F followed by a real space give two spaces. Blanks at the ends are
    // trimmed. "<", raw or decoded, makes the address unclear.
    const Case cases[] = {
        {"plain", "東京都港区", "東京都港区", false},
        {"ampersand", "A&amp;B", "A&B", false},
        {"quote and apostrophe", "&quot;荘&quot; &#39;6&#39;", "\"荘\" '6'", false},
        {"greater-than alone", "3&gt;2", "3>2", false},
        {"less-than is unclear", "1&lt;2", "1<2", true},
        {"decimal reference", "&#26481;京都", "東京都", false},
        {"hexadecimal reference", "&#x6771;&#X4EAC;", "東京", false},
        {"no-break space", "港区&nbsp;芝", "港区 芝", false},
        {"decoded once only", "&amp;lt;", "&lt;", false},
        {"unknown name stays", "&copy;&foo", "&copy;&foo", false},
        {"not a reference", "& b; &#; &#x; &#12a;", "& b; &#; &#x; &#12a;", false},
        {"CR LF inside", "東京都\r\n港区", "東京都 港区", false},
        {"run of controls is one space", "a\t\x01\x1F\x7F b", "a  b", false},
        {"NUL inside", std::string("a\0b", 3), "a b", false},
        {"control from a reference", "a&#10;&#13;b", "a b", false},
        {"controls at the ends trimmed", "\x7F&#9;東京&nbsp;\x01", "東京", false},
        {"markup is unclear", "東京都<b>港区</b>", "東京都<b>港区</b>", true},
        {"sign reference is unclear", "港区&#9786;", "港区?", true},
        // Beyond U+FFFF: two question marks, as Windows converts them.
        {"emoji reference is unclear", "港区&#128512;", "港区??", true},
        {"tag character is unclear", "港区&#917601;", "港区??", true},
        {"no character at all is unclear", "&#x110000;&#xD800;", "??", true},
        {"a question mark is no loss", "港区?", "港区?", false},
    };
    for (const Case& c : cases) {
        // Each raw text is wrapped in the same record, so only the cell differs from case to case.
        const auto page = readLicencePage(utf8ToSjis(record("JA1ABC", c.raw)), "JA1ABC");
        EXPECT_STREQ(verdictName(page.verdict), "AddressFound") << c.name;
        EXPECT_EQ(page.address, utf8ToSjis(c.address)) << c.name;
        EXPECT_EQ(page.unclear, c.unclear) << c.name;
    }
}

// A character the page had but Shift-JIS lacks reaches the reader as a
// reference (from the fetch worker) and makes the address unclear.
TEST(LicencePage, AnAddressWithACharacterShiftJisLacksIsUnclear)
{
    // The body arrives as UTF-8, as served. Its four-byte character has no Shift-JIS form, so two
    // question marks take its place in the address.
    const std::string page = tokoroya::lookup::pageTextFromBody(record("JA1ABC", "港区\xF0\x9F\x98\x80芝"));
    const auto read = readLicencePage(page, "JA1ABC");
    EXPECT_EQ(read.verdict, Verdict::AddressFound);
    EXPECT_EQ(read.address, utf8ToSjis("港区??芝"));
    EXPECT_TRUE(read.unclear);
}

// Shift-JIS has trail bytes that look like the first byte of a marker; a
// search that went byte by byte would find "（" (81 69) inside 88 81 69.
TEST(LicencePage, NeverMatchesAtSecondByteOfCharacter)
{
    const std::string tail = "JA1ABC" + utf8ToSjis("）") + cell + "X<br>";
    // 88 81 form one character, so the 81 69 that starts at the 81 is never a parenthesis.
    EXPECT_EQ(readLicencePage("\x88\x81\x69" + tail, "JA1ABC").verdict, Verdict::NoRecord);
    // With 88 81 complete, the next 81 69 starts on a boundary and is the parenthesis.
    EXPECT_EQ(readLicencePage("\x88\x81\x81\x69" + tail, "JA1ABC").verdict, Verdict::AddressFound);
    // "<br>" after a lead byte is no end of the address.
    const std::string keyAndCell = utf8ToSjis("（JA1ABC）") + cell;
    // The 81 takes "<" as its trail byte, so this <br> is never seen and the address has no end.
    EXPECT_EQ(readLicencePage(keyAndCell + "A\x81<br>", "JA1ABC").verdict, Verdict::NoRecord);
    // 81 40 is a whole character, so it stays in the address before the <br>.
    const auto found = readLicencePage(keyAndCell + "A\x81\x40<br>", "JA1ABC");
    EXPECT_EQ(found.verdict, Verdict::AddressFound);
    EXPECT_EQ(found.address, "A\x81\x40");
}

// The page is cut at every byte. It reads NoRecord until the cut takes in the whole <br> that ends
// the address, and the full address from then on. A partial address is never returned.
TEST(LicencePage, TruncatedPageIsReadUpToWhereItEnds)
{
    const std::string page = utf8ToSjis("<html><p>検索結果</p>" + record("JA1ABC", "東京都港区") + "</html>");
    // The first <br> in this page ends the address, and + 4 steps past its four bytes.
    const std::size_t addressEnd = page.find("<br>") + 4;
    for (std::size_t cut = 0; cut <= page.size(); ++cut) {
        const auto result = readLicencePage(page.substr(0, cut), "JA1ABC");
        if (cut >= addressEnd) {
            ASSERT_EQ(result.verdict, Verdict::AddressFound) << cut;
            ASSERT_EQ(result.address, utf8ToSjis("東京都港区")) << cut;
        } else {
            ASSERT_EQ(result.verdict, Verdict::NoRecord) << cut;
        }
    }
}

TEST(LicencePage, SurvivesBinaryNoiseAndLoneLeadByte)
{
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(20240501);
    std::string noise(1 << 20, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    // The reader is expected to cross the whole mebibyte of noise and find no key.
    EXPECT_EQ(readLicencePage(noise, "JA1ABC").verdict, Verdict::NoRecord);

    // Whatever the noise ends with, "\n" ends its last character, so the
    // record after it stands on a character boundary.
    const std::string withRecord = noise + "\n" + utf8ToSjis(record("JA1ABC", "東京都"));
    const auto found = readLicencePage(withRecord, "JA1ABC");
    EXPECT_EQ(found.verdict, Verdict::AddressFound);
    EXPECT_EQ(found.address, utf8ToSjis("東京都"));

    const std::string page = utf8ToSjis(record("JA1ABC", "東京都"));
    // A lone lead byte after a complete record does not undo the address already found.
    EXPECT_EQ(readLicencePage(page + "\x81", "JA1ABC").verdict, Verdict::AddressFound);
    // A lone lead byte where the address should be leaves no <br>, so the result is NoRecord.
    EXPECT_EQ(readLicencePage(utf8ToSjis("（JA1ABC）") + cell + "\x81", "JA1ABC").verdict, Verdict::NoRecord);
    EXPECT_EQ(readLicencePage("\x81", "JA1ABC").verdict, Verdict::NoRecord);
    // A callsign ending in a lead byte never matches the page's key.
    EXPECT_EQ(readLicencePage(page, "JA1ABC\x81").verdict, Verdict::NoRecord);
    // 4096 NUL bytes before the page do not stop the search.
    EXPECT_EQ(readLicencePage(std::string(4096, '\0') + page, "JA1ABC").verdict, Verdict::AddressFound);
}

// Over two mebibytes of rows, each with the shorter key JA1AB, a cell of another colour and short
// pieces of the no-result and busy phrases. None of these should match.
TEST(LicencePage, ReadsMegabytesLongPages)
{
    std::string filler;
    const std::string line = utf8ToSjis("<tr><td bgcolor=\"#ffffff\">（JA1AB）東京都 検索結果 混み合って</td></tr>\r\n");
    while (filler.size() < (2u << 20))
        filler += line;
    const std::string recordText = utf8ToSjis(record("JA1ABC", "東京都港区"));

    const auto atEnd = readLicencePage(filler + recordText, "JA1ABC");
    EXPECT_EQ(atEnd.verdict, Verdict::AddressFound);
    EXPECT_EQ(atEnd.address, utf8ToSjis("東京都港区"));

    // Busy text two mebibytes after the record still gives ServiceBusy.
    EXPECT_EQ(readLicencePage(recordText + filler + utf8ToSjis(busy), "JA1ABC").verdict, Verdict::ServiceBusy);
    EXPECT_EQ(readLicencePage(filler, "JA1ABC").verdict, Verdict::NoRecord);
    EXPECT_EQ(readLicencePage(filler + utf8ToSjis("メンテナンス"), "JA1ABC").verdict, Verdict::Maintenance);
}

/*
 * Checks how the lookup request address is built. licenceRequestUrl puts a fixed path and twenty
 * query keys, in fixed order, after the base, with the callsign only in MA. encodeQueryValue
 * percent-encodes every byte except ASCII letters and digits, in upper-case hex. prepareCallsign
 * turns a list cell into the callsign to send. The query is split here as a server would split it,
 * to show no callsign can change the keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/LicenceRequest.h"
#include "text/Codec.h"

using namespace tokoroya::lookup;

namespace {

const std::string base = "https://licence.example";
const std::string path = "/musen/SearchServlet?";

struct QueryPair {
    std::string key, value;
    bool operator==(const QueryPair&) const = default;
};

// Splits the query of a request address at "&" and "=", as a server would.
std::vector<QueryPair> queryPairs(const std::string& url)
{
    std::vector<QueryPair> pairs;
    std::string query = url.substr(url.find('?') + 1);
    EXPECT_EQ(query.find('#'), std::string::npos) << "a fragment would cut the query short";
    std::size_t pos = 0;
    while (pos <= query.size()) {
        // When no "&" is left, find gives npos and min clamps it to the size, so the last piece
        // runs to the end.
        const std::size_t end = std::min(query.find('&', pos), query.size());
        const std::string pair = query.substr(pos, end - pos);
        const std::size_t equals = pair.find('=');
        pairs.push_back({pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1)});
        pos = end + 1;
    }
    return pairs;
}

// Only a "%" with at least two bytes after it is decoded, as hex; "+" stays "+".
std::string percentDecode(const std::string& encoded)
{
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

const std::vector<std::string> expectedKeys = {"SC", "pageID", "SelectID", "CONFIRM", "SelectOW", "IT", "HC", "HV",
                                               "FF", "TF", "HZ", "NA", "MA", "FC", "DFY", "DFM", "DFD", "DTY",
                                               "DTM", "DTD"};

} // namespace

TEST(LicenceRequest, AddressOfPlainCallsign)
{
    EXPECT_EQ(licenceRequestUrl(base, "JA1ABC"),
              "https://licence.example/musen/SearchServlet?SC=1&pageID=3&SelectID=1&CONFIRM=0&SelectOW=01"
              "&IT=&HC=&HV=&FF=&TF=&HZ=3&NA=&MA=JA1ABC&FC=&DFY=&DFM=&DFD=&DTY=&DTM=&DTD=");
    // A base without a trailing slash takes the path directly, and an empty callsign still builds
    // an address.
    EXPECT_EQ(licenceRequestUrl("http://127.0.0.1:8080", "").substr(0, 31), "http://127.0.0.1:8080/musen/Sea");
}

TEST(LicenceRequest, EncodesEveryByteButLettersAndDigits)
{
    struct Case { std::string value, encoded; };
    // A Shift-JIS trail byte that is a letter is encoded along with its lead byte, while plain
    // letters and digits around it stay. So A 83 41 1 gives A%83%411. The literal is split after
    // \x41 so that the 1 is not read into the escape.
    const Case cases[] = {
        {"JA1ABC", "JA1ABC"},
        {"7k4xyz09", "7k4xyz09"},
        {"&", "%26"},
        {"=", "%3D"},
        {"#", "%23"},
        {"+", "%2B"},
        {"%", "%25"},
        {" ", "%20"},
        {"/", "%2F"},
        {"?", "%3F"},
        {"-._~", "%2D%2E%5F%7E"},
        {"\x83\x41", "%83%41"},   // ア, trail byte 'A'
        {"\xEA\xA4", "%EA%A4"},   // 熙
        {"A\x83\x41" "1", "A%83%411"},
        {"\x83\x61z", "%83%61z"}, // ャ, trail byte 'a'
        {"\x83", "%83"},           // a lone lead byte at the end
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"JA1&SC=2", "JA1%26SC%3D2"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeQueryValue(c.value), c.encoded) << c.value;
}

TEST(LicenceRequest, NoCallsignCanAddOrChangeAQueryKey)
{
    std::vector<std::string> callsigns = {"JA1ABC", "", "JA1&SC=2", "A=B&MA=C#x", "%26MA%3D", "? &&==##",
                                          tokoroya::text::utf8ToSjis("７Ｊ１あ表ソ")};
    std::string everyByte;
    // One callsign holding every byte value from 0 to 255.
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    callsigns.push_back(everyByte);

    for (const std::string& callsign : callsigns) {
        const std::string url = licenceRequestUrl(base, callsign);
        ASSERT_EQ(url.substr(0, base.size() + path.size()), base + path);
        const auto pairs = queryPairs(url);
        ASSERT_EQ(pairs.size(), expectedKeys.size()) << callsign;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].key, expectedKeys[i]) << callsign;
            if (pairs[i].key == "MA") {
                EXPECT_EQ(percentDecode(pairs[i].value), callsign);
            } else if (pairs[i].key == "SC" || pairs[i].key == "SelectID") {
                EXPECT_EQ(pairs[i].value, "1");
            }
        }
        // Bytes 0x80 and up fail whichever way char is signed: as negatives they fail the first
        // test, and as 128 to 255 the second.
        for (const char c : url)
            EXPECT_TRUE(c > 0x20 && c < 0x7F) << "not plain ASCII in " << url;
    }
}

// The callsign is cut at its first "/" and upper-cased, but Shift-JIS trail bytes keep their case.
// The part before the slash stays even when it is a prefix, so 3d2/ja1abc gives 3D2.
TEST(LicenceRequest, PreparesCallsignOfListRow)
{
    struct Case { std::string cell, prepared; };
    const Case cases[] = {
        {"JA1ABC", "JA1ABC"},
        {"ja1abc", "JA1ABC"},
        {"ja1abc/3", "JA1ABC"},
        {"JA1ABC/P/QRP", "JA1ABC"},
        {"7j4aaa/", "7J4AAA"},
        {"/1", ""},
        {"/", ""},
        {"", ""},
        {"3d2/ja1abc", "3D2"},
        {"\x83\x61z", "\x83\x61Z"}, // ャ keeps its trail byte 'a'
    };
    for (const Case& c : cases)
        EXPECT_EQ(prepareCallsign(c.cell), c.prepared) << c.cell;
}

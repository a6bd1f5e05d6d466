// What the write-back and the take-back tell the user: the question says
// what OK will do, with its numbers, and the guide quotes every line the
// program adds, exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "rows/ContactRows.h"
#include "rows/Counters.h"
#include "text/Codec.h"
#include "writeback/Messages.h"
#include "writeback/TakeBack.h"

namespace tokoroya::writeback {
namespace {

using test::sjis;

rows::ContactRow row(bool checked, rows::Lookup lookup, const std::string& qsl)
{
    rows::ContactRow made;
    made.checked = checked;
    made.log.qsl = qsl;
    made.lookup = lookup;
    // Only rows with a found address get one, stored as Shift-JIS bytes as the log holds it.
    if (lookup == rows::Lookup::AddressFound)
        made.address = sjis("東京都千代田区");
    return made;
}

TEST(WriteBackPlan, CountsTheRowsToWriteTheQslsToReplaceAndTheBusyRows)
{
    rows::ContactRows rows;
    using rows::Lookup;
    rows.add(row(true, Lookup::AddressFound, "JE"));
    rows.add(row(true, Lookup::NoRecord, "JE"));     // J becomes N
    rows.add(row(true, Lookup::NoRecord, "E"));      // no J: stays
    rows.add(row(true, Lookup::NoRecord, ""));       // empty: stays
    rows.add(row(false, Lookup::NoRecord, "J"));     // unchecked
    rows.add(row(true, Lookup::ServiceBusy, "J"));   // unchecked by the write-back
    rows.add(row(false, Lookup::AddressFound, ""));
    // Contacts more than a year old: checked ones with a licence answer count.
    for (const auto lookup : {Lookup::AddressFound, Lookup::NoRecord, Lookup::ServiceBusy}) {
        for (const bool checked : {true, false}) {
            rows::ContactRow old = row(checked, lookup, "");
            old.answerAge.contactYears = 3;
            rows.add(old);
        }
    }

    const WriteBackPlan on = writeBackPlan(rows, QslReplacement{true, "J", "N"});
    // The six are the four young checked non-busy rows plus the checked AddressFound and NoRecord
    // old rows. Busy rows are left out.
    EXPECT_EQ(on.rows, 6);
    // Only the second row counts: it is checked, has no record, and its QSL holds J. The unchecked
    // "J" row is skipped.
    EXPECT_EQ(on.qslRows, 1);
    // Checked busy rows count, one young and one old. The unchecked old busy row does not.
    EXPECT_EQ(on.busyRows, 2);
    // Only the checked, non-busy rows older than a year count: the old AddressFound and NoRecord
    // rows.
    EXPECT_EQ(on.oldContacts, 2);
    EXPECT_EQ(on.qslFrom, L"J");
    EXPECT_EQ(on.qslTo, L"N");

    EXPECT_EQ(writeBackPlan(rows, QslReplacement{false, "J", "N"}).qslRows, 0) << "QSL置換 off";
    // An empty letter to look for turns the QSL count off, as the switch does.
    EXPECT_EQ(writeBackPlan(rows, QslReplacement{true, "", "N"}).qslRows, 0) << "no letter to look for";
}

struct QuestionCase {
    const char* what;
    // Going by the expected texts, the plan lists rows, QSL rows, from letter, to letter, busy
    // rows and then old contacts.
    WriteBackPlan plan;
    std::wstring question;
};

class WriteBackQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(WriteBackQuestion, SaysWhatOkWillDo)
{
    EXPECT_EQ(writeBackQuestion(GetParam().plan), GetParam().question);
}

const std::wstring kAsked = L"ログを更新しますか？\n\n";
const std::wstring kTheseRows = L" 件の交信の\nQTH 欄と Code 欄を書き換えます。";
const std::wstring kNotChanged = L"\n一覧を出した後に変わった交信は書き換えません。";
const std::wstring kCopied = L"\n\n書き換える前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";
// With no rows, the question says nothing changes and mentions neither kNotChanged nor the backup.
// Only a busy line may follow.
const std::wstring kNone = L"チェックのある交信はありません。\nログは変わりません。";

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteBackQuestion,
    ::testing::Values(
        QuestionCase{"Rows", {12, 0, L"J", L"N", 0}, kAsked + L"チェックのある 12" + kTheseRows + kNotChanged + kCopied},
        QuestionCase{"RowsAndQsl", {12, 3, L"J", L"N", 0},
                     kAsked + L"チェックのある 12" + kTheseRows
                         + L"\nそのうち「【免許情報なし】」の 3 件は、\nQSL 欄の J を N に置き換えます。" + kNotChanged
                         + kCopied},
        QuestionCase{"RowsAndBusy", {1, 0, L"J", L"N", 2},
                     kAsked + L"チェックのある 1" + kTheseRows
                         + L"\n「≪混み合っている≫」の 2 件は、\n書き換えずにチェックを外します。" + kNotChanged + kCopied},
        QuestionCase{"RowsAndOldContacts", {12, 3, L"J", L"N", 0, 5},
                     kAsked + L"チェックのある 12" + kTheseRows
                         + L"\nうち 5 件は 1 年以上前の交信です\n（住所はいまの免許のものです）"
                         + L"\nそのうち「【免許情報なし】」の 3 件は、\nQSL 欄の J を N に置き換えます。" + kNotChanged
                         + kCopied},
        QuestionCase{"Nothing", {0, 0, L"J", L"N", 0}, kAsked + kNone},
        QuestionCase{"OnlyBusy", {0, 0, L"J", L"N", 1},
                     kAsked + kNone + L"\n「≪混み合っている≫」の 1 件は、\n書き換えずにチェックを外します。"}),
    [](const ::testing::TestParamInfo<QuestionCase>& c) { return std::string(c.param.what); });

TEST(TakeBackQuestion, NamesTheWriteBackItsCountAndTheCopy)
{
    const std::wstring after = L"QTH・Code・QSL を、書き換える前の値に戻します。\n"
                               L"その後に変更された交信は、そのままにします。\n\n"
                               L"戻す前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";
    EXPECT_EQ(takeBackQuestion(TakeBackOffer{3, L"2026/12/17 09:30:15", 12, 0}),
              L"2026/12/17 09:30:15 のログ更新を元に戻しますか？\n\n"
              L"そのとき書き換えた 12 件の交信の\n" + after);
    // The fourth value counts rows already taken back, so 12 minus 5 gives the 7 still to undo.
    // The first value does not appear in the text.
    EXPECT_EQ(takeBackQuestion(TakeBackOffer{3, L"2026/12/17 09:30:15", 12, 5}),
              L"2026/12/17 09:30:15 のログ更新を元に戻しますか？\n\n"
              L"そのとき書き換えた 12 件のうち、\nまだ戻していない 7 件の交信の\n" + after);
}

std::wstring guide()
{
    // The file is read in binary so line endings reach the UTF-8 decoding unchanged. If the file
    // is missing the text is empty, which the test asserts against.
    std::ifstream file(test::sourceDir() / "tools" / "dist" / "README.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return text::utf8ToWide(bytes.str());
}

// The guide writes a status line without its leading space and with letters
// for its figures: "A／B／C" for the three counts, then N and M.
std::wstring asTheGuideWritesIt(std::wstring line)
{
    const rows::ContactRows none;
    // With both counts at kWidestCount, counters.text gives the exact prefix a counts status would
    // start with.
    rows::Counters counters(none);
    counters.listedCount = kWidestCount;
    counters.periodCount = kWidestCount;
    const std::wstring counts = counters.text(kWidestCount);
    if (line.starts_with(counts))
        line = L" ログ更新対象 A／B／C" + line.substr(counts.size());
    const std::wstring widest = std::to_wstring(kWidestCount);
    // Up to three occurrences of the widest number become N, M and K, in that order.
    for (const wchar_t* letter : {L"N", L"M", L"K"}) {
        if (const auto at = line.find(widest); at != std::wstring::npos)
            line.replace(at, widest.size(), letter);
    }
    if (const auto at = line.find(L"100%"); at != std::wstring::npos)
        line.replace(at, 3, L"N");
    // Dropping the first character removes the status's leading space.
    return line.substr(1);
}

bool guideHasLine(const std::wstring& guideText, const std::wstring& line)
{
    // Guide lines are indented by two spaces and must match between newlines, so a partial match
    // is not enough.
    return guideText.find(L"\n  " + line + L"\n") != std::wstring::npos;
}

TEST(Guide, QuotesEveryAddedStatusLineExactly)
{
    const std::wstring text = guide();
    ASSERT_FALSE(text.empty());
    for (const AddedText& line : addedStatusLines()) {
        const std::wstring quoted = asTheGuideWritesIt(line.text);
        EXPECT_TRUE(guideHasLine(text, quoted)) << line.name << ": " << text::wideToUtf8(quoted);
    }
}

TEST(Guide, ShowsBothQuestionsAsTheyAreAsked)
{
    const std::wstring text = guide();
    const std::vector<std::wstring> questions{
        writeBackQuestion(WriteBackPlan{12, 3, L"J", L"N", 0, 5}),
        takeBackQuestion(TakeBackOffer{3, L"2026/12/17 09:30:15", 12, 0}),
    };
    for (const std::wstring& question : questions) {
        std::wistringstream lines(question);
        for (std::wstring line; std::getline(lines, line);) {
            // Blank lines from the questions' "\n\n" are skipped. The other lines must appear in
            // the guide indented by six spaces.
            if (!line.empty()) {
                EXPECT_TRUE(text.find(L"\n      " + line + L"\n") != std::wstring::npos) << text::wideToUtf8(line);
            }
        }
    }
}

} // namespace
} // namespace tokoroya::writeback

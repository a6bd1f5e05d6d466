// The write-back's and the take-back's status lines and questions.
#include "writeback/Messages.h"

#include "rows/Counters.h"
#include "text/Codec.h"
#include "writeback/TakeBack.h"

namespace tokoroya::writeback {
namespace {

std::wstring count(int n) { return std::to_wstring(n); }

// The rows whose QSL field the write-back would change: the replacement
// applies to the address as listed and the QSL as listed.
bool qslChanges(const rows::ContactRow& row, const QslReplacement& replacement)
{
    const auto replaced = replacedQsl(replacement, row.licenceAddress(), row.log.qsl);
    return replaced && *replaced != row.log.qsl;
}

} // namespace

std::wstring backupRunningStatus(int percent)
{
    std::wstring status(kBackupRunningStatus);
    if (percent >= 0)
        status += L"  " + count(percent) + L"%";
    return status;
}

std::wstring journalFailedStatus(int written)
{
    std::wstring status(kJournalFailedStatusFormat);
    status.replace(status.find(L"%d"), 2, count(written));
    return status;
}

std::wstring journalFailedDuringTakeBack(int putBack)
{
    return L" 更新記録に書き込めないため、元に戻すを中止しました。  戻した件数 " + count(putBack)
           + L"  （ 空き容量を確認してください ）";
}

std::wstring refusedDuringTakeBack(int putBack)
{
    return L" ログに書き込めないため、元に戻すを中止しました。  戻した件数 " + count(putBack)
           + L"  （ HAMLOG を終了してから、もう一度押してください ）";
}

std::wstring takeBackProgressStatus(const std::wstring& counts, int putBack)
{
    return counts + L"   元に戻し中...  件数 " + count(putBack) + L"  ( ESCキー：中止 )";
}

std::wstring writeBackFinishedStatus(const std::wstring& counts, int written, int unchanged, int notWritten)
{
    std::wstring status = counts + L"  【 更新終了  件数 " + count(written) + L" 】";
    // Both remarks at once share the room of the first one alone; the
    // shorter words are those of the rows' 結果.
    if (unchanged > 0 && notWritten > 0)
        status += L"  ≪ 同じ内容 " + count(unchanged) + L" 件 ≫";
    else if (unchanged > 0)
        status += L"  ≪ 同じ内容のため変更なし " + count(unchanged) + L" 件 ≫";
    if (notWritten > 0)
        status += L"  ≪ 書かなかった " + count(notWritten) + L" 件 ≫";
    return status;
}

std::wstring takeBackFinishedStatus(const std::wstring& counts, int putBack, int leftAlone, int unreadable)
{
    std::wstring status = counts + L"  【 元に戻す終了  件数 " + count(putBack) + L" 】";
    // Both remarks at once have to share the room of one.
    if (unreadable == 0) {
        if (leftAlone > 0)
            status += L"  ≪ 変更済みのため戻さなかった件数 " + count(leftAlone) + L" ≫";
        return status;
    }
    if (leftAlone > 0)
        status += L"  ≪ 変更済み " + count(leftAlone) + L" 件 ≫";
    return status + L"  ≪ 読めない行 " + count(unreadable) + L" 件：未完了 ≫";
}

std::wstring takeBackStoppedStatus(const std::wstring& counts, int putBack)
{
    return counts + L"  【 元に戻す中止  件数 " + count(putBack) + L" 】  （ もう一度押すと残りを戻します ）";
}

// The list that follows a take-back is no listing of a period: its line
// carries no counts of one, which leaves room to say where the list comes
// from and how to get back to the day's.
std::wstring takeBackListedStatus(const TakeBackResult& result)
{
    constexpr std::wstring_view kListNote = L"  （ 一覧はそのログ更新の交信。F5 か日付で戻ります ）";
    std::wstring status;
    switch (result.end) {
    case TakeBackEnd::Finished:
        status = L" 【 元に戻す終了  件数 " + count(result.putBack) + L" 】";
        // Lines that can no longer be read are told only here; the rows left
        // alone tell it themselves, so their count gives way when both
        // would not fit.
        if (result.unreadable > 0)
            status += L"  ≪ 読めない行 " + count(result.unreadable) + L" 件：未完了 ≫";
        else if (result.leftAlone > 0)
            status += L"  ≪ 戻さず " + count(result.leftAlone) + L" 件 ≫";
        break;
    case TakeBackEnd::Stopped:
        status = L" 【 元に戻す中止  件数 " + count(result.putBack) + L" 】  （ もう一度押すと残りを戻します ）";
        break;
    case TakeBackEnd::Failed:
        return result.failure;
    case TakeBackEnd::Closing:
        return {};
    }
    return status + std::wstring(kListNote);
}

WriteBackPlan writeBackPlan(const rows::ContactRows& rows, const QslReplacement& replacement)
{
    WriteBackPlan plan;
    plan.qslFrom = text::sjisToWide(replacement.from);
    plan.qslTo = text::sjisToWide(replacement.to);
    for (int row = 0; row < rows.size(); ++row) {
        const rows::ContactRow& listed = rows.at(row);
        if (!listed.checked)
            continue;
        if (listed.licenceAddress() == rows::kBusyMarker) {
            ++plan.busyRows;
            continue;
        }
        ++plan.rows;
        if (qslChanges(listed, replacement))
            ++plan.qslRows;
        if (listed.isOldContactWithLicenceAnswer())
            ++plan.oldContacts;
    }
    return plan;
}

// The lines are short: a message box wraps a long one wherever it runs out
// of room.
std::wstring writeBackQuestion(const WriteBackPlan& plan)
{
    std::wstring question = L"ログを更新しますか？\n";
    if (plan.rows == 0)
        question += L"\nチェックのある交信はありません。\nログは変わりません。";
    else
        question += L"\nチェックのある " + count(plan.rows) + L" 件の交信の\nQTH 欄と Code 欄を書き換えます。";
    // The licence service answers with today's licensee, which an old
    // contact's station may no longer be; the user decides.
    if (plan.oldContacts > 0)
        question += L"\nうち " + count(plan.oldContacts) + L" 件は 1 年以上前の交信です\n（住所はいまの免許のものです）";
    if (plan.qslRows > 0)
        question += L"\nそのうち「【免許情報なし】」の " + count(plan.qslRows) + L" 件は、\nQSL 欄の " + plan.qslFrom
                    + L" を " + plan.qslTo + L" に置き換えます。";
    if (plan.busyRows > 0)
        question += L"\n「≪混み合っている≫」の " + count(plan.busyRows) + L" 件は、\n書き換えずにチェックを外します。";
    if (plan.rows > 0)
        question += L"\n一覧を出した後に変わった交信は書き換えません。"
                    L"\n\n書き換える前に、ログのコピーを\nTokoroya-backup フォルダーに作ります。";
    return question;
}

namespace {

TakeBackResult widestTakeBack(TakeBackEnd end, int unreadable)
{
    TakeBackResult result;
    result.end = end;
    result.putBack = kWidestCount;
    result.leftAlone = kWidestCount;
    result.unreadable = unreadable;
    return result;
}

} // namespace

std::vector<AddedText> addedStatusLines()
{
    const rows::ContactRows none;
    rows::Counters counters(none);
    counters.listedCount = kWidestCount;
    counters.periodCount = kWidestCount;
    const std::wstring counts = counters.text(kWidestCount);
    return {
        {"kJournalNotOpenedStatus", std::wstring(kJournalNotOpenedStatus)},
        {"kJournalNotOpenedForTakeBackStatus", std::wstring(kJournalNotOpenedForTakeBackStatus)},
        {"kBackupFailedStatus", std::wstring(kBackupFailedStatus)},
        {"kBackupFailedForTakeBackStatus", std::wstring(kBackupFailedForTakeBackStatus)},
        {"backupRunningStatus", backupRunningStatus(100)},
        {"kNothingToTakeBackStatus", std::wstring(kNothingToTakeBackStatus)},
        {"kLogHeldStatus", std::wstring(kLogHeldStatus)},
        {"kLogNotOpenedStatus", std::wstring(kLogNotOpenedStatus)},
        {"journalFailedStatus", journalFailedStatus(kWidestCount)},
        {"journalFailedDuringTakeBack", journalFailedDuringTakeBack(kWidestCount)},
        {"refusedDuringTakeBack", refusedDuringTakeBack(kWidestCount)},
        {"takeBackProgressStatus", takeBackProgressStatus(counts, kWidestCount)},
        {"writeBackFinishedStatus", writeBackFinishedStatus(counts, kWidestCount, kWidestCount, 0)},
        {"writeBackFinishedStatus, rows not written",
         writeBackFinishedStatus(counts, kWidestCount, kWidestCount, kWidestCount)},
        {"takeBackFinishedStatus", takeBackFinishedStatus(counts, kWidestCount, kWidestCount, 0)},
        {"takeBackFinishedStatus, lines unreadable",
         takeBackFinishedStatus(counts, kWidestCount, kWidestCount, kWidestCount)},
        {"takeBackStoppedStatus", takeBackStoppedStatus(counts, kWidestCount)},
        {"takeBackListedStatus", takeBackListedStatus(widestTakeBack(TakeBackEnd::Finished, 0))},
        {"takeBackListedStatus, lines unreadable",
         takeBackListedStatus(widestTakeBack(TakeBackEnd::Finished, kWidestCount))},
        {"takeBackListedStatus, stopped", takeBackListedStatus(widestTakeBack(TakeBackEnd::Stopped, 0))},
    };
}

std::vector<AddedText> longestQuestions()
{
    const WriteBackPlan everything{kWidestCount, kWidestCount, L"Ｗ", L"Ｗ", kWidestCount, kWidestCount};
    const TakeBackOffer partlyPutBack{1, L"2026/12/31 23:59:59", kWidestCount, kWidestCount - 1};
    return {
        {"writeBackQuestion", writeBackQuestion(everything)},
        {"takeBackQuestion", takeBackQuestion(partlyPutBack)},
    };
}

} // namespace tokoroya::writeback

#pragma once
// What the write-back and the take-back tell the user beyond the listing's
// and the lookup's own lines: their status lines and the two confirmation
// questions.
//
// A status line has to fit the status bar of the window at its first size:
// what happened and how many records come first, then at most a short
// advice in brackets. The guide (README.txt) quotes every line and gives
// the longer advice. A question says what OK will do, with its numbers.
#include <string>
#include <string_view>
#include <vector>

#include "rows/ContactRows.h"
#include "writeback/WriteBack.h"
#include "writeback/WriteBackRules.h"

namespace tokoroya::writeback {

// --- before anything is written --------------------------------------------

// The journal cannot be opened: another program holds it, or it cannot be
// made. Nothing is written then.
inline constexpr std::wstring_view kJournalNotOpenedStatus =
    L" 更新記録 Tokoroya-journal.csv が開けないため、ログを更新しませんでした。 （ 開いている Excel などを閉じてください ）";
inline constexpr std::wstring_view kJournalNotOpenedForTakeBackStatus =
    L" 更新記録 Tokoroya-journal.csv が開けないため、元に戻しませんでした。 （ 開いている Excel などを閉じてください ）";

// No copy of the log could be made; nothing is written then.
inline constexpr std::wstring_view kBackupFailedStatus =
    L" ログのバックアップが作れないため、ログを更新しませんでした。 （ 空き容量と書き込み権限を確認してください ）";
inline constexpr std::wstring_view kBackupFailedForTakeBackStatus =
    L" ログのバックアップが作れないため、元に戻しませんでした。 （ 空き容量と書き込み権限を確認してください ）";

// While the copy runs; with its percentage where the platform tells it
// (negative: not told).
inline constexpr std::wstring_view kBackupRunningStatus = L" ログのバックアップを作成中...";
std::wstring backupRunningStatus(int percent);

// The journal holds no write-back left to take back (it changed since the
// window last looked, or after the question).
inline constexpr std::wstring_view kNothingToTakeBackStatus =
    L" 元に戻せるログ更新が更新記録（Tokoroya-journal.csv）にありません";

// The log is missing or HAMLOG holds it, so it can be neither copied nor
// opened: nothing is written, and another press may succeed.
inline constexpr std::wstring_view kLogHeldStatus =
    L" データベースが開けないため、ログを更新しませんでした。 （ HAMLOG を終了してから、もう一度押してください ）";

// The log cannot be opened for the take-back.
inline constexpr std::wstring_view kLogNotOpenedStatus =
    L" データベースが開けないため、元に戻しませんでした。 （ HAMLOG を終了してから、もう一度押してください ）";

// --- a run stopped half-way, with what it had done ----------------------------

// A line could not be added to the journal: the write-back stops before the
// next record, so that no write goes unrecorded. Filled with the number of
// records written in this run.
inline constexpr std::wstring_view kJournalFailedStatusFormat =
    L" 更新記録に書き込めないため、ログ更新を中止しました。  更新済み件数 %d  （ 空き容量を確認してください ）";
std::wstring journalFailedStatus(int written);

// The same during a take-back, with the records put back so far.
std::wstring journalFailedDuringTakeBack(int putBack);

// The log library refused to put a record back.
std::wstring refusedDuringTakeBack(int putBack);

// --- the final lines, after the three figures ----------------------------------
// `counts`: " ログ更新対象 %d／%d／%d" as the counters stand.

// "【 更新終了  件数 N 】", the records that would have stayed as they
// were, which were not written, and the checked rows passed over for any
// other reason (each row's 結果 tells which); with both, the first in the
// shorter words of the rows.
std::wstring writeBackFinishedStatus(const std::wstring& counts, int written, int unchanged, int notWritten);

std::wstring takeBackProgressStatus(const std::wstring& counts, int putBack);
// `leftAlone`: records changed since the write-back, left as they are;
// `unreadable`: its journal lines that can no longer be read, whose records
// were not put back.
std::wstring takeBackFinishedStatus(const std::wstring& counts, int putBack, int leftAlone, int unreadable);
// ESC stopped it between records; pressing "元に戻す" again goes on.
std::wstring takeBackStoppedStatus(const std::wstring& counts, int putBack);

// While the list shows the contacts of the write-back a take-back went
// through: what it did, that the list holds those contacts, and the way
// back to the day's list. A failure's own line says what to do instead.
struct TakeBackResult;
std::wstring takeBackListedStatus(const TakeBackResult& result);

// --- the write-back's question ------------------------------------------------

// What "ログ更新" will do with the rows as they stand.
struct WriteBackPlan {
    int rows = 0;       // checked rows it tries to write
    int qslRows = 0;    // of those, rows whose QSL field gets its letter replaced
    std::wstring qslFrom;
    std::wstring qslTo;
    int busyRows = 0;   // checked rows that met a busy service: unchecked, not written
    int oldContacts = 0;  // of `rows`, contacts more than a year old that get today's licence answer
};

WriteBackPlan writeBackPlan(const rows::ContactRows& rows, const QslReplacement& replacement);

// "ログを更新しますか？", then what OK will do.
std::wstring writeBackQuestion(const WriteBackPlan& plan);

// --- every added text, for the tests that fit them into the window -------------

struct AddedText {
    std::string_view name;
    std::wstring text;
};

// The largest count a line is measured with: four digits.
inline constexpr int kWidestCount = 9999;

// Every status line above, each filled with its widest figures.
std::vector<AddedText> addedStatusLines();

// Both confirmation questions at their longest.
std::vector<AddedText> longestQuestions();

} // namespace tokoroya::writeback

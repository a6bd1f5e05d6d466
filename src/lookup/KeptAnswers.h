#pragma once
// The licence answers kept across lookup runs, so that a station is asked
// again only when its answer is old: an address for 30 days, "no record"
// for 7. Only those two answers say something about the station; a busy,
// maintenance, error or unclear page is never kept.
//
// The file "Tokoroya-licence.csv" beside the program holds them: UTF-8 with
// a byte-order mark, CR LF line ends, a heading, then one line per prepared
// callsign (upper case, cut at "/") with the newest answer and the local
// date it was received:
//
//   コールサイン,受信日,回答,住所
//   JA1AAA,2026/12/17,住所,東京都千代田区
//   JE3EEE,2026/12/10,免許情報なし,
//
// This part reads and makes that text; KeptAnswersFile.h reads and writes
// the file.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tokoroya::lookup {

inline constexpr int kAddressKeptDays = 30;
inline constexpr int kNoRecordKeptDays = 7;

enum class KeptKind { Address, NoRecord };

struct KeptAnswer {
    KeptKind kind = KeptKind::Address;
    std::string address;  // Shift-JIS; for Address only
    std::chrono::year_month_day received;  // the local date
    bool operator==(const KeptAnswer&) const = default;
};

// Days from the answer's date to `today`: 0 for one received today.
int ageInDays(const KeptAnswer& answer, std::chrono::year_month_day today);

// The answer is young enough on `today` to be used without asking.
bool isFresh(const KeptAnswer& answer, std::chrono::year_month_day today);

// One line of the file (without its line end) as callsign and answer;
// nothing when the line is damaged: not four fields of well-formed CSV, not
// UTF-8, a callsign that is empty or not as the request prepares it, an
// unknown answer, an address that Shift-JIS cannot hold or that holds
// control characters, an empty address, "no record" with an address, a date that is no date
// or lies after `today`.
struct KeptLine {
    std::string callsign;  // Shift-JIS, prepared
    KeptAnswer answer;
};
std::optional<KeptLine> parseKeptLine(std::string_view line, std::chrono::year_month_day today);
// The line of one answer, with its CR LF.
std::string keptLineText(const std::string& callsign, const KeptAnswer& answer);

class KeptAnswers {
public:
    // The answers of a file's bytes. A damaged line is passed over (its
    // callsign will be asked); of two lines for one callsign the newer
    // answer stays.
    static KeptAnswers fromText(std::string_view text, std::chrono::year_month_day today);

    // The whole file: byte-order mark, heading, one line per callsign in
    // callsign order.
    std::string text() const;

    // The answer kept for a prepared callsign, fresh or not.
    const KeptAnswer* find(const std::string& callsign) const;
    // Keeps `answer` as the newest one for the callsign, replacing any
    // other. An empty callsign is never kept; an empty address is no
    // answer: it drops whatever was kept for the callsign.
    void keep(const std::string& callsign, KeptAnswer answer);

    int size() const { return static_cast<int>(answers_.size()); }
    // Lines of the text read that were damaged.
    int damagedLines() const { return damagedLines_; }

private:
    std::map<std::string, KeptAnswer> answers_;  // by prepared callsign
    int damagedLines_ = 0;
};

} // namespace tokoroya::lookup

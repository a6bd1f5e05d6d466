#pragma once
// The file of the kept licence answers, "Tokoroya-licence.csv" beside the
// program. A file that is missing, unreadable or locked counts as empty;
// the file is only ever replaced whole (written under a temporary name in
// the same folder, then renamed over the old one), so a crash or a full
// disk leaves the old file or the new one, never half of one.
#include <optional>
#include <string>
#include <string_view>

#include "lookup/KeptAnswers.h"

namespace tokoroya::lookup {

inline constexpr std::string_view kKeptAnswersFileName = "Tokoroya-licence.csv";

class KeptAnswersFile {
public:
    // The file in `programFolder` (Shift-JIS, with its trailing separator).
    explicit KeptAnswersFile(const std::string& programFolder);

    // The answers the file holds on `today`; what it cannot give costs only
    // requests. Removes the temporary file a crash left beside it.
    KeptAnswers load(std::chrono::year_month_day today);
    // Writes `answers` whole unless the file already holds exactly that
    // text (also repairing a file that had damaged lines). False when the
    // file could not be written.
    bool save(const KeptAnswers& answers);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<std::string> loaded_;
};

} // namespace tokoroya::lookup

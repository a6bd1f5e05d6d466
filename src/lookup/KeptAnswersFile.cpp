#include "lookup/KeptAnswersFile.h"

#include <utility>

#include "platform/Files.h"

namespace tokoroya::lookup {

KeptAnswersFile::KeptAnswersFile(const std::string& programFolder)
    : path_(programFolder + std::string(kKeptAnswersFileName))
{
}

KeptAnswers KeptAnswersFile::load(std::chrono::year_month_day today)
{
    // A temporary file left by a crash while the file was replaced.
    platform::files::removeReplacementLeftover(path_);
    loaded_ = platform::files::readWholeFile(path_);
    return KeptAnswers::fromText(loaded_.value_or(std::string{}), today);
}

bool KeptAnswersFile::save(const KeptAnswers& answers)
{
    // No file is made for nothing.
    if (!loaded_ && answers.size() == 0)
        return true;
    std::string text = answers.text();
    if (loaded_ == text)
        return true;
    if (!platform::files::replaceWholeFile(path_, text))
        return false;
    loaded_ = std::move(text);
    return true;
}

} // namespace tokoroya::lookup

/*
 * Holds the write-back's decisions that need no library: recordMatchesRow compares the fourteen
 * texts in column order through comparedFields' pointers, and textToWrite, codeToWrite and
 * replacedQsl pick what the QTH, Code and QSL fields receive.
 */
#include "writeback/WriteBackRules.h"

#include "rows/ContactRow.h"

namespace tokoroya::writeback {

std::array<const std::string*, kComparedFieldCount> comparedFields(const loglib::LogFields& f)
{
    return {&f.call, &f.qth, &f.code, &f.date, &f.time, &f.his, &f.my,
            &f.freq, &f.mode, &f.gl, &f.qsl, &f.name, &f.remarks1, &f.remarks2};
}

bool recordMatchesRow(const loglib::LogFields& record, const loglib::LogFields& listed)
{
    const auto recorded = comparedFields(record);
    const auto shown = comparedFields(listed);
    for (std::size_t i = 0; i < kComparedFieldCount; ++i) {
        // The first unequal text ends the check with false.
        if (*recorded[i] != *shown[i])
            return false;
    }
    return true;
}

std::string_view textToWrite(std::string_view newText, std::string_view oldText)
{
    return newText.empty() ? oldText : newText;
}

std::string_view codeToWrite(std::string_view newCode, std::string_view oldCode, bool qthChanged)
{
    // With no Code found, the old Code stays while the QTH stays; once the QTH changed, the empty
    // new Code is returned.
    return newCode.empty() && !qthChanged ? oldCode : newCode;
}

std::optional<std::string> replacedQsl(const QslReplacement& replacement, std::string_view newQth,
                                       std::string_view oldQsl)
{
    if (!replacement.enabled || newQth != rows::kNoLicenceMarker || replacement.from.empty() || replacement.to.empty()
        || oldQsl.empty())
        return std::nullopt;
    std::string result;
    for (const char byte : oldQsl) {
        // Only a one-byte `from` is replaced, so a longer one leaves the text as it was.
        if (replacement.from.size() == 1 && byte == replacement.from.front())
            result += replacement.to;
        else
            result += byte;
    }
    // A result too long for the field keeps the old QSL. For example, three matching bytes with a
    // two-byte `to` make six bytes.
    if (result.size() > loglib::record::kQslMaxBytes)
        return std::nullopt;
    return result;
}

} // namespace tokoroya::writeback

#include "writeback/WriteBackRules.h"

#include "text/Codec.h"

namespace tokoroya::writeback {
namespace {

constexpr std::string_view kNoLicenceMarker = "\x81\x79\x96\xc6\x8b\x96\x8f\xee\x95\xf1\x82\xc8\x82\xb5\x81\x7a";  // 【免許情報なし】

// The box's offset from the button, and the margin it keeps from the
// screen's right and bottom edges.
constexpr int kLeftOfButton = 150;
constexpr int kBelowButton = 100;
constexpr int kFarEdgeMargin = 200;
constexpr int kNearEdgeLimit = 10;
constexpr int kNearEdgePosition = 20;

int keptOnScreen(int position, int screenExtent)
{
    if (position > screenExtent - kFarEdgeMargin)
        return screenExtent - kFarEdgeMargin;
    if (position < kNearEdgeLimit)
        return kNearEdgePosition;
    return position;
}

} // namespace

ui::Point confirmationPosition(ui::Point formOrigin, ui::Bounds button, ui::Size screen)
{
    return {keptOnScreen(formOrigin.x + button.left - kLeftOfButton, screen.width),
            keptOnScreen(formOrigin.y + button.top + kBelowButton, screen.height)};
}

bool recordMatchesRow(const loglib::LogFields& record, const ListedContact& row)
{
    const std::array<const std::string*, kComparedColumnCount> fields = {
        &record.call, &record.qth,  &record.code, &record.date, &record.time, &record.his,      &record.my,
        &record.freq, &record.mode, &record.gl,   &record.qsl,  &record.name, &record.remarks1, &record.remarks2,
    };
    for (std::size_t i = 0; i < kComparedColumnCount; ++i) {
        if (text::sjisToWide(*fields[i]) != row[i])
            return false;
    }
    return true;
}

std::string_view textToWrite(std::string_view newText, std::string_view oldText)
{
    return newText.empty() ? oldText : newText;
}

std::optional<std::string> replacedQsl(const QslReplacement& replacement, std::string_view newQth,
                                       std::string_view oldQsl)
{
    if (!replacement.enabled || newQth != kNoLicenceMarker || replacement.from.empty() || replacement.to.empty()
        || oldQsl.empty())
        return std::nullopt;
    std::string result;
    for (const char byte : oldQsl) {
        if (replacement.from.size() == 1 && byte == replacement.from.front())
            result += replacement.to;
        else
            result += byte;
    }
    if (result.size() > loglib::record::kQslMaxBytes)
        return std::nullopt;
    return result;
}

} // namespace tokoroya::writeback

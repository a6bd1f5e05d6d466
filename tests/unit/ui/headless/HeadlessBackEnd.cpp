// The headless back end under the contract tests: the user's actions are
// the headless controls' own.
#include "unit/ui/ControlsContract.h"
#include "ui/headless/Application.h"
#include "ui/headless/Controls.h"

namespace tokoroya::test {
namespace {

using ui::headless::asHeadless;

class HeadlessBackEnd final : public WidgetBackEnd {
public:
    ui::Application& application() override { return application_; }
    bool click(ui::Button& button) override { return asHeadless(button).click(); }
    bool click(ui::CheckBox& box) override { return asHeadless(box).click(); }
    bool type(ui::Edit& edit, const std::wstring& typed) override { return asHeadless(edit).type(typed); }
    bool pick(ui::DatePicker& picker, std::chrono::year_month_day date) override
    {
        auto& control = asHeadless(picker);
        const bool reached = control.reachable();
        control.pick(date); // false also for a date it cannot take
        return reached;
    }
    bool clickRowBox(ui::ListView& list, int row) override { return asHeadless(list).toggleCheck(row); }

private:
    ui::headless::Application application_;
};

std::unique_ptr<WidgetBackEnd> makeHeadlessBackEnd() { return std::make_unique<HeadlessBackEnd>(); }

} // namespace

INSTANTIATE_TEST_SUITE_P(Headless, ControlsContract, ::testing::Values(&makeHeadlessBackEnd));

} // namespace tokoroya::test

#pragma once
// The contract test suite of the widget back ends (ControlsContract.cpp):
// a back end's test program instantiates it with its factory, e.g.
//   INSTANTIATE_TEST_SUITE_P(Headless, ControlsContract, ::testing::Values(&makeHeadlessBackEnd));
#include <gtest/gtest.h>

#include <memory>

#include "support/WidgetBackEnd.h"

namespace tokoroya::test {

class ControlsContract : public ::testing::TestWithParam<WidgetBackEndFactory> {
protected:
    ControlsContract();
    ~ControlsContract() override;

    WidgetBackEnd& backEnd() { return *backEnd_; }
    ui::Form& form() { return *form_; }
    ui::Panel& panel() { return *panel_; }

private:
    std::unique_ptr<WidgetBackEnd> backEnd_;
    std::unique_ptr<ui::Form> form_;
    std::unique_ptr<ui::Panel> panel_;
};

} // namespace tokoroya::test

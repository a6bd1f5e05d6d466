#pragma once
// Where the write-back's confirmation box goes.
#include "ui/Widgets.h"

namespace tokoroya::shell {

// Top-left corner of the confirmation box: a little left of and below the
// button, kept on the screen (`screen`: the full-screen client area).
ui::Point confirmationPosition(ui::Point formOrigin, ui::Bounds button, ui::Size screen);

} // namespace tokoroya::shell

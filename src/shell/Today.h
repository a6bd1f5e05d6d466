#pragma once
// Today's date from the system clock.
#include "ui/Widgets.h"

namespace tokoroya::shell {

ui::Date todayUtc();
ui::Date todayLocal();

} // namespace tokoroya::shell

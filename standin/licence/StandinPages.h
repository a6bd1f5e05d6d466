#pragma once
// The HTML pages the stand-in serves: UTF-8, shaped like the service's own,
// with the service's markers among ordinary tables, cells and text.
#include <string>
#include <string_view>

namespace tokoroya::standin {

// The result page of one station: the callsign in full-width parentheses,
// then the address cell, with other cells of the same colour before and
// after.
std::string addressPage(std::string_view callsign, std::string_view address);
std::string noRecordPage(std::string_view callsign);
std::string busyPage();
std::string maintenancePage();
// The page that goes with HTTP status 500.
std::string serverErrorPage();

} // namespace tokoroya::standin

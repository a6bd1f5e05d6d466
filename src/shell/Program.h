#pragma once
// The program's steps between the platform's entry point and the end: make
// the main window, start it, run the message loop.
#include "shell/TForm1.h"
#include "ui/Widgets.h"

namespace tokoroya::shell {

// Creates the main window, runs FormCreate, shows the window and runs the
// message loop until it has closed. An exception escaping these steps goes
// to the application's error box. Returns the program's exit code, 0.
// `licenceBaseUrl`: scheme, host and optional port of the licence search
// service.
int runProgram(ui::Application& application, HttpClientFactory makeHttpClient,
               std::string licenceBaseUrl = TOKOROYA_LICENCE_BASE_URL);

} // namespace tokoroya::shell

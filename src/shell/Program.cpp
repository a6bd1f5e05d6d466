/*
 * The main window lives on the stack, so it is destroyed, stopping its workers, before either
 * catch block runs.
 */
#include "shell/Program.h"

#include <exception>

#include "shell/UnknownException.h"

namespace tokoroya::shell {

int runProgram(ui::Application& application, HttpClientFactory makeHttpClient, std::string licenceBaseUrl)
{
    try {
        TForm1 Form1(application, std::move(makeHttpClient), std::move(licenceBaseUrl));
        Form1.FormCreate();
        Form1.show();
        application.run();
    } catch (const std::exception& error) {
        application.showException(error);
    } catch (...) {
        application.showException(UnknownException{});
    }
    // Returns 0 whether the steps ended normally or an exception was shown.
    return 0;
}

} // namespace tokoroya::shell

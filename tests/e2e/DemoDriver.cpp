// Drives the running program for the demo, one step per call:
//   demo_driver wait                  until the window shows its first listing
//   demo_driver click NAME            clicks a control (e.g. Button1)
//   demo_driver wait-status TEXT      until the status line contains TEXT
//   demo_driver confirm ok|cancel     answers the confirmation box
//   demo_driver status                prints the status line
//   demo_driver rows                  prints the list, one row per line, cells tab-separated
//   demo_driver close                 closes the window
// Texts are UTF-8 on the command line and on standard output.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ProgramUnderTest.h"
#include "RemoteControl.h"

using namespace tokoroya::e2e;

namespace {

void print(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    utf8 += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int usage()
{
    print(L"usage: demo_driver wait | click NAME | wait-status TEXT | confirm ok|cancel | status | rows | close");
    return 2;
}

int drive(int argc, wchar_t** argv)
{
    if (argc < 2)
        return usage();
    const std::wstring command = argv[1];
    auto program = ProgramUnderTest::attach(std::chrono::seconds(60));
    if (!program) {
        print(L"the program's window was not found");
        return 1;
    }
    if (command == L"wait")
        return 0;
    if (command == L"click" && argc == 3) {
        PostMessageW(program->control(argv[2]), BM_CLICK, 0, 0);
        return 0;
    }
    if (command == L"wait-status" && argc == 3) {
        const std::wstring wanted = argv[2];
        const bool seen = program->waitUntil([&] { return program->status().find(wanted) != std::wstring::npos; },
                                             std::chrono::minutes(5));
        print(program->status());
        return seen ? 0 : 1;
    }
    if (command == L"confirm" && argc == 3) {
        program->answerConfirmation(std::wstring(argv[2]) == L"ok");
        return 0;
    }
    if (command == L"status") {
        print(program->status());
        return 0;
    }
    if (command == L"rows") {
        for (int row = 0; row < program->rowCount(); ++row) {
            std::wstring line = program->checked(row) ? L"[x]" : L"[ ]";
            for (int column = 0; column < 19; ++column)
                line += L"\t" + program->cell(row, column);
            print(line);
        }
        return 0;
    }
    if (command == L"close") {
        PostMessageW(program->window(), WM_CLOSE, 0, 0);
        return 0;
    }
    return usage();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    try {
        return drive(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "demo_driver: %s\n", error.what());
        return 1;
    }
}

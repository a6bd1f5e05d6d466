// The program ends soon after its window is closed, after each of the
// operations that start threads or hold the log library: every thread it
// started is joined and every library released by then. Each case prints
// the time from the close request to the program's end.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "LicenceStandin.h"
#include "ProgramUnderTest.h"
#include "RemoteControl.h"
#include "support/TestSupport.h"

using namespace tokoroya::e2e;
using namespace std::chrono_literals;

namespace {

// Far above what ending takes (tens of milliseconds) and below the 2 s that
// a wait for something that never comes (a worker's join, a library's
// release, a fetch thread) would take at its shortest.
constexpr auto kEndLimit = 1s;

enum class Before { FirstListing, Lookup, WriteBack };

struct EndCase {
    const char* name;
    Before before;
};

constexpr EndCase kEndCases[] = {
    {"after_the_first_listing", Before::FirstListing},
    {"after_a_lookup", Before::Lookup},
    {"after_a_write_back", Before::WriteBack},
};

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {
protected:
    HamlogFolder folder;
};

} // namespace

TEST_P(ProgramEndTest, EndsSoonAfterTheWindowIsClosed)
{
    folder.prepare(workflowLog());
    LicenceStandin standin({"licence-lookup.csv"});
    ProgramUnderTest program(folder);
    if (GetParam().before != Before::FirstListing) {
        ASSERT_TRUE(program.lookUp());
    }
    if (GetParam().before == Before::WriteBack) {
        ASSERT_TRUE(program.writeBack());
    }

    const auto start = std::chrono::steady_clock::now();
    program.postClose();
    const bool ended = WaitForSingleObject(program.process(), static_cast<DWORD>(std::chrono::milliseconds(kEndLimit).count()))
                       == WAIT_OBJECT_0;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "[ figure   ] " << GetParam().name << ": " << took.count()
              << " ms from the close request to the program's end" << std::endl;
    EXPECT_TRUE(ended) << "the program still runs " << kEndLimit.count() << " s after its window was closed";
    EXPECT_EQ(program.close(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

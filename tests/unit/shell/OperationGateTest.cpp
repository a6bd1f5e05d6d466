// What the gate answers to each command while each operation runs.
#include <gtest/gtest.h>

#include "shell/OperationGate.h"

namespace tokoroya::shell {
namespace {

using Answer = OperationGate::Answer;

// This is the column order of every answers array in kTable.
constexpr Operation kOperations[] = {Operation::Listing, Operation::Lookup, Operation::WriteBack,
                                     Operation::TakeBack};

// Rows: the running operation; columns: the one asked for, in kOperations order.
struct Row {
    Operation running;
    Answer answers[4];
};

// Nothing running lets everything run. A listing is deferred only while Listing or WriteBack runs.
// Lookup and TakeBack refuse every request.
constexpr Row kTable[] = {
    {Operation::None, {Answer::Run, Answer::Run, Answer::Run, Answer::Run}},
    {Operation::Listing, {Answer::Defer, Answer::Refuse, Answer::Refuse, Answer::Refuse}},
    {Operation::Lookup, {Answer::Refuse, Answer::Refuse, Answer::Refuse, Answer::Refuse}},
    {Operation::WriteBack, {Answer::Defer, Answer::Refuse, Answer::Refuse, Answer::Refuse}},
    {Operation::TakeBack, {Answer::Refuse, Answer::Refuse, Answer::Refuse, Answer::Refuse}},
};

TEST(OperationGate, AnswersEachRequestAsTheTableSays)
{
    // Each pair gets a new gate, so no deferral or abort carries over from the case before it.
    for (const Row& row : kTable) {
        for (int asked = 0; asked < 4; ++asked) {
            SCOPED_TRACE(testing::Message() << "running " << static_cast<int>(row.running) << ", asked "
                                            << static_cast<int>(kOperations[asked]));
            OperationGate gate;
            if (row.running != Operation::None)
                gate.begin(row.running);
            EXPECT_EQ(gate.request(kOperations[asked]), row.answers[asked]);
            // Refresh depends only on whether an operation runs, not on what was asked.
            EXPECT_EQ(gate.refreshAllowed(), row.running == Operation::None);
            gate.end();
            // The listing is handed over at end exactly when it was deferred; for example,
            // WriteBack running with Listing asked.
            EXPECT_EQ(gate.takeDeferredListing(), row.answers[asked] == Answer::Defer) << "deferred once";
            EXPECT_FALSE(gate.takeDeferredListing()) << "and only once";
        }
    }
}

// A close asked during an operation is remembered rather than granted. At the operation's end, it
// drops the deferred listing, makes the close due, and refuses every request until closed() is
// called.
TEST(OperationGate, ACloseDuringAnOperationWaitsForItsEndAndThenRefusesEverything)
{
    OperationGate gate;
    gate.begin(Operation::WriteBack);
    EXPECT_EQ(gate.request(Operation::Listing), Answer::Defer);
    EXPECT_FALSE(gate.mayClose());
    EXPECT_TRUE(gate.closeRequested());
    EXPECT_FALSE(gate.closeDue()) << "the write-back still runs";
    gate.end();
    EXPECT_FALSE(gate.takeDeferredListing()) << "no listing after a close request";
    EXPECT_TRUE(gate.closeDue());
    for (const Operation operation : kOperations)
        EXPECT_EQ(gate.request(operation), Answer::Refuse);
    EXPECT_FALSE(gate.refreshAllowed());
    gate.closed();
    EXPECT_FALSE(gate.closeDue());
}

TEST(OperationGate, BetweenOperationsTheWindowClosesAtOnce)
{
    OperationGate gate;
    EXPECT_TRUE(gate.mayClose());
    EXPECT_FALSE(gate.closeRequested());
}

// The abort flag outlives end, so a check made after the operation still sees it; only the next
// begin clears it.
TEST(OperationGate, EscapeStaysAskedUntilTheNextOperationBegins)
{
    OperationGate gate;
    gate.begin(Operation::Lookup);
    gate.escape();
    EXPECT_TRUE(gate.abortRequested());
    gate.end();
    EXPECT_TRUE(gate.abortRequested());
    gate.begin(Operation::Lookup);
    EXPECT_FALSE(gate.abortRequested());
}

} // namespace
} // namespace tokoroya::shell

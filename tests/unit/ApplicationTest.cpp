#include <gtest/gtest.h>

#include "Application.h"
#include "Fakes.h"

namespace kippwerk {
namespace {

TEST(ApplicationTest, TerminationRequestIsQueuedOnceAndStopsNothing) {
    testing::FakeMessageLoop loop;
    TApplication app(loop);
    EXPECT_TRUE(app.ShowMainForm);
    EXPECT_FALSE(app.TerminateRequested());

    app.Terminate();  // before the loop: kept, not acted on yet
    app.Terminate();
    EXPECT_TRUE(app.TerminateRequested());
    EXPECT_EQ(loop.QuitsPosted, 1);
    EXPECT_EQ(loop.Runs, 0);

    app.Run();
    EXPECT_EQ(loop.Runs, 1);
    EXPECT_TRUE(loop.EndedAtRun);  // ends at the first turn, also when the quit was lost
}

TEST(ApplicationTest, TheFirstRequestIsToldAtOnce) {
    testing::FakeMessageLoop loop;
    TApplication app(loop);
    int told = 0;
    app.OnTerminate = [&] {
        ++told;
        EXPECT_EQ(loop.QuitsPosted, 0) << "told after the quit was queued";
    };
    app.Terminate();
    app.Terminate();
    EXPECT_EQ(told, 1);
}

TEST(ApplicationTest, LoopRunsUntilTerminationIsRequested) {
    testing::FakeMessageLoop loop;
    TApplication app(loop);
    app.Run();
    EXPECT_FALSE(loop.EndedAtRun);
}

}  // namespace
}  // namespace kippwerk

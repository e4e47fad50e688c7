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
}

}  // namespace
}  // namespace kippwerk

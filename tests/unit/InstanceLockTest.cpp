#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "InstanceLock.h"

namespace kippwerk {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kippwerk-lock-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// flock locks belong to the open file: two locks in one process contend as two processes do.
TEST_F(InstanceLockTest, SecondStartFindsTheFirstAndTakesOverOnceItLetsGo) {
    InstanceLock first(dir, "KippwerkMutex");
    ASSERT_FALSE(first.AlreadyRunning());
    InstanceLock second(dir, "KippwerkMutex");
    ASSERT_TRUE(second.AlreadyRunning());
    EXPECT_FALSE(second.TakeOver(milliseconds(0)));  // the first still runs
    EXPECT_TRUE(second.AlreadyRunning());

    first.Release();
    EXPECT_TRUE(second.TakeOver(milliseconds(5000)));
    EXPECT_FALSE(second.AlreadyRunning());
    InstanceLock third(dir, "KippwerkMutex");
    EXPECT_TRUE(third.AlreadyRunning());  // and holds it now
}

TEST_F(InstanceLockTest, TheHolderSaysWhenItEnds) {
    InstanceLock first(dir, "KippwerkMutex");
    InstanceLock second(dir, "KippwerkMutex");
    EXPECT_FALSE(second.HolderEnds());  // runs on: the second start ends at once
    second.MarkEnding();                // not the holder: says nothing
    EXPECT_FALSE(InstanceLock(dir, "KippwerkMutex").HolderEnds());

    first.MarkEnding();
    EXPECT_TRUE(second.HolderEnds());
    EXPECT_TRUE(InstanceLock(dir, "KippwerkMutex").HolderEnds());
    first.Release();
    EXPECT_TRUE(second.TakeOver(milliseconds(5000)));
    EXPECT_FALSE(InstanceLock(dir, "KippwerkMutex").HolderEnds());  // the new holder runs on
}

TEST_F(InstanceLockTest, NoSafePlaceCountsAsHeldByThisStart) {
    InstanceLock nowhere({}, "KippwerkMutex");
    EXPECT_FALSE(nowhere.AlreadyRunning());
    InstanceLock badName(dir, "../KippwerkMutex");
    EXPECT_FALSE(badName.AlreadyRunning());
}

}  // namespace
}  // namespace kippwerk

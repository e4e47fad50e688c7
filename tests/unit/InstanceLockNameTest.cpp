/*
 * Checks that InstanceLockName gives equal names for spellings of one display, and names without
 * slashes or control characters for odd input.
 */
#include <gtest/gtest.h>

#include "InstanceLockName.h"

namespace kippwerk {
namespace {

struct LockNameCase {
    std::string Display;
    std::string Name;
};

class InstanceLockNameTest : public ::testing::TestWithParam<LockNameCase> {};

TEST_P(InstanceLockNameTest, OneNamePerDisplay) {
    EXPECT_EQ(InstanceLockName(GetParam().Display), GetParam().Name);
}

// The screen is dropped, so :0.1 gives the name of :0, and leading zeros go, so :007 ends in 7.
// Text that does not end in a display number is encoded whole, its colon included: ":0/.." becomes
// "%3A0%2F..".
INSTANTIATE_TEST_SUITE_P(
    Displays, InstanceLockNameTest,
    ::testing::Values(
        LockNameCase{":0", "KippwerkMutex-0"}, LockNameCase{":0.1", "KippwerkMutex-0"},
        LockNameCase{"unix:0", "KippwerkMutex-0"}, LockNameCase{":007", "KippwerkMutex-7"},
        LockNameCase{":10", "KippwerkMutex-10"},
        LockNameCase{"remote.example:10.0", "KippwerkMutex-remote.example-10"},
        LockNameCase{"[::1]:3", "KippwerkMutex-%5B%3A%3A1%5D-3"},
        // Nothing can leave the lock's directory or hide in a control character.
        LockNameCase{"../../etc/passwd:0", "KippwerkMutex-..%2F..%2Fetc%2Fpasswd-0"},
        LockNameCase{"/tmp/.X11-unix/X0", "KippwerkMutex-%2Ftmp%2F.X11-unix%2FX0"},
        LockNameCase{":0/..", "KippwerkMutex-%3A0%2F.."},
        LockNameCase{"a\nb:1", "KippwerkMutex-a%0Ab-1"}, LockNameCase{"", "KippwerkMutex-"},
        LockNameCase{"100%:1", "KippwerkMutex-100%25-1"}));

TEST(InstanceLockNameTest, LongDisplaysAreCutButStayApart) {
    // The two differ only in the 301st character, far behind the 64 kept after the prefix. A plain
    // cut would make them equal, so the name has to depend on the whole text.
    const std::string a = std::string(300, 'h') + "a:0";
    const std::string b = std::string(300, 'h') + "b:0";
    const std::string nameA = InstanceLockName(a);
    EXPECT_EQ(nameA.size(), std::string("KippwerkMutex-").size() + 64);
    EXPECT_NE(nameA, InstanceLockName(b));
    EXPECT_EQ(nameA, InstanceLockName(a));
    EXPECT_EQ(nameA.find('/'), std::string::npos);
}

}  // namespace
}  // namespace kippwerk

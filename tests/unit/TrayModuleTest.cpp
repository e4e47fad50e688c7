#include "TrayModule.h"

#include <gtest/gtest.h>

namespace kippwerk {
namespace {

TEST(TrayModuleTest, BesideTheProgramFirstThenWhereItIsInstalled) {
    const auto candidates = TrayModuleCandidates("/opt/kw/bin/kippwerk");
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], "/opt/kw/bin/kippwerk-tray.so");
    for (const auto& candidate : candidates) {
        EXPECT_TRUE(candidate.is_absolute()) << candidate;
        EXPECT_EQ(candidate.filename(), "kippwerk-tray.so") << candidate;
        EXPECT_EQ(candidate, candidate.lexically_normal()) << candidate;
    }
}

// /proc/self/exe unreadable, or a name that is not a path: the working
// folder must never be searched for code to load.
TEST(TrayModuleTest, AnUnknownPlaceSearchesOnlyTheInstalledFolder) {
    for (const char* executable : {"", "kippwerk", "bin/kippwerk"}) {
        const auto candidates = TrayModuleCandidates(executable);
        ASSERT_EQ(candidates.size(), 1u) << executable;
        EXPECT_TRUE(candidates[0].is_absolute()) << executable;
    }
}

}  // namespace
}  // namespace kippwerk

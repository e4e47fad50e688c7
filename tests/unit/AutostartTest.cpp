/*
 * Runs the autostart functions against a fake store and compares the calls it logged, the values
 * left in it and the failure returned. Modes are numbers: 0 for no entry, 1 for an entry in the
 * user's store, 2 for one in the machine's; a bool picks the store, true being the machine's.
 * ApplyAutostartMode puts a mode in force, ApplyStoredAutostartMode does the same at a start but
 * leaves an entry whose program still exists, and AutostartModeInForce only reads. The machine's
 * store is handled before the user's, so the order of the logged calls is part of what is tested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Autostart.h"
#include "Fakes.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using testing::FakeAutostartStore;

// Quoted already, since the path holds a space. It has to stay above kNew, kOff and the case
// tables: they copy it while the file's globals are initialized, which happens from top to bottom.
const std::string kCommand = "\"C:\\Program Files\\Kippwerk\\Kippwerk.exe\"";

struct ModeCase {
    std::uint8_t Mode;
    bool MachineWritable;
    // Calls in the exact order expected; User and Machine are the contents after the run, not
    // before it.
    std::vector<std::string> Calls;
    std::map<std::string, std::string> User;
    std::map<std::string, std::string> Machine;
};

class ApplyAutostartModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ApplyAutostartModeTest, BringsBothStoresInLine) {
    FakeAutostartStore store;
    store.MachineWritable = GetParam().MachineWritable;
    // Stale values in both stores, as after an earlier run or a hand edit.
    store.Values[false]["Kippwerk"] = "old";
    store.Values[true]["Kippwerk"] = "old";
    // An entry under another name, which has to survive whichever mode is applied.
    store.Values[false]["Other"] = "kept";

    ApplyAutostartMode(store, GetParam().Mode, "Kippwerk", kCommand);

    EXPECT_EQ(store.Calls, GetParam().Calls);
    // The cases list only the program's own entry, so the foreign one is added before comparing.
    auto user = GetParam().User;
    user["Other"] = "kept";
    EXPECT_EQ(store.Values[false], user);
    EXPECT_EQ(store.Values[true], GetParam().Machine);
}

// kOld is what a store still holds when nothing changed it, kNew what it holds once the command
// was written over the stale value.
const std::map<std::string, std::string> kOld{{"Kippwerk", "old"}};
const std::map<std::string, std::string> kNew{{"Kippwerk", kCommand}};

// A refusal by the machine's store does not end modes 0 and 1: they go on to the user's store.
// Mode 2 stops there, because deleting the user's entry after a failed machine write would leave
// the user with no new entry in exchange for the old one.
INSTANTIATE_TEST_SUITE_P(
    Modes, ApplyAutostartModeTest,
    ::testing::Values(
        ModeCase{0, true, {"machine delete Kippwerk", "user delete Kippwerk"}, {}, {}},
        ModeCase{1, true, {"machine delete Kippwerk", "user set Kippwerk=" + kCommand}, kNew, {}},
        ModeCase{2, true, {"machine set Kippwerk=" + kCommand, "user delete Kippwerk"}, {}, kNew},
        // Without the right to change the machine's store:
        ModeCase{0, false, {"machine refused", "user delete Kippwerk"}, {}, kOld},
        ModeCase{1, false, {"machine refused", "user set Kippwerk=" + kCommand}, kNew, kOld},
        // The refused write comes first and leaves the user's entry in force.
        ModeCase{2, false, {"machine refused"}, kOld, kOld}));

struct ResultCase {
    const char* Name;
    std::uint8_t Mode;
    bool MachineWritable;
    bool RefuseWrites;
    bool CanHide;
    // False means that a failure is expected back.
    bool InForce;
    std::vector<std::string> Calls;
};

class ApplyAutostartResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ApplyAutostartResultTest, SaysWhetherTheModeIsInForce) {
    FakeAutostartStore store;
    store.MachineWritable = GetParam().MachineWritable;
    store.RefuseWrites = GetParam().RefuseWrites;
    store.CanHide = GetParam().CanHide;
    // The function returns a failure or nothing, so an empty result is success and has to be
    // negated to compare with InForce.
    EXPECT_EQ(!ApplyAutostartMode(store, GetParam().Mode, "Kippwerk", kCommand),
              GetParam().InForce);
    EXPECT_EQ(store.Calls, GetParam().Calls);
}

// Both stores start without entries here. With CanHide set, mode 0 answers a refusal by the
// machine's store with a hide in place of the user delete seen in the table above, and the result
// then depends on the hide: it succeeds in NoneHidesTheMachineEntry and fails in HidingRefused,
// where RefuseWrites blocks it too.
INSTANTIATE_TEST_SUITE_P(
    Results, ApplyAutostartResultTest,
    ::testing::Values(
        ResultCase{"AllUsersRefused", 2, false, false, false, false, {"machine refused"}},
        ResultCase{"UserRefused",
                   1,
                   true,
                   true,
                   false,
                   false,
                   {"machine delete Kippwerk", "user set Kippwerk=" + kCommand}},
        // A machine-wide entry that stays is hidden from this user where the platform can.
        ResultCase{"NoneHidesTheMachineEntry",
                   0,
                   false,
                   false,
                   true,
                   true,
                   {"machine refused", "user hide Kippwerk"}},
        ResultCase{"HidingRefused",
                   0,
                   false,
                   true,
                   true,
                   false,
                   {"machine refused", "user hide Kippwerk"}},
        ResultCase{"NoneWithRightsNeedsNoHiding",
                   0,
                   true,
                   false,
                   true,
                   true,
                   {"machine delete Kippwerk", "user delete Kippwerk"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AutostartEntryTest, ResultsSayWhetherTheStoreOpenedAndTheValueWasWritten) {
    FakeAutostartStore store;
    store.MachineWritable = false;
    // These two functions return true for success, the reverse of a failure result tested as a
    // bool. The last argument picks the store, true for the machine's.
    EXPECT_FALSE(AddAutostartEntry(store, "Kippwerk", kCommand, true));
    EXPECT_FALSE(RemoveAutostartEntry(store, "Kippwerk", true));
    EXPECT_TRUE(RemoveAutostartEntry(store, "Kippwerk", false));  // missing value: success
    store.RefuseWrites = true;
    EXPECT_FALSE(AddAutostartEntry(store, "Kippwerk", kCommand, false));
}

TEST(AutostartEntryTest, StoreErrorsAreCaughtInside) {
    // Everything but Location throws, so each function below meets an exception at its first real
    // use of the store. The overrides are private here but still reached, because access is
    // checked on the interface through which they are called.
    class ThrowingStore : public IAutostartStore {
        std::unique_ptr<IAutostartKey> Open(bool) override { throw std::runtime_error("boom"); }
        std::string Location(bool) const override { return "nowhere"; }
        AutostartEntry Inspect(bool, const std::string&, const std::string&) const override {
            throw std::runtime_error("boom");
        }
        std::optional<AutostartFailure> HideMachineEntry(const std::string&) override {
            throw std::runtime_error("boom");
        }
    } store;
    EXPECT_FALSE(AddAutostartEntry(store, "Kippwerk", kCommand, false));
    EXPECT_FALSE(RemoveAutostartEntry(store, "Kippwerk", false));
    // True now means a failure came back: the exception has to be turned into a result, not passed
    // on to the caller.
    EXPECT_TRUE(ApplyAutostartMode(store, 2, "Kippwerk", kCommand));
    EXPECT_TRUE(ApplyAutostartMode(store, 0, "Kippwerk", kCommand));
    EXPECT_TRUE(ApplyStoredAutostartMode(store, 1, "Kippwerk", kCommand));
    // Stores that cannot be read count as holding no entry.
    EXPECT_EQ(AutostartModeInForce(store, "Kippwerk", kCommand), 0);
}

// A refusal names the store that refused and why.
TEST(AutostartFailureTest, NamesTheStoreAndTheCause) {
    FakeAutostartStore store;
    store.MachineWritable = false;
    auto failure = ApplyAutostartMode(store, 2, "Kippwerk", kCommand);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Why, WriteResult::NoRights);
    EXPECT_TRUE(failure->AllUsers);

    // The machine's store is still not writable at this point. Mode 1 nevertheless reports the
    // user's store and its cause, so a refused machine delete is not what this mode fails on.
    store.RefuseWrites = true;
    store.WhyRefused = WriteResult::NoSpace;
    failure = ApplyAutostartMode(store, 1, "Kippwerk", kCommand);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Why, WriteResult::NoSpace);
    EXPECT_FALSE(failure->AllUsers);
}

// Without a way to hide it, a machine-wide entry that may not be removed keeps
// starting the program: "none" is refused, naming the machine's store.
TEST(AutostartFailureTest, NoneRefusedWhereAMachineEntryStaysInForce) {
    FakeAutostartStore store;
    store.MachineWritable = false;
    store.Values[true]["Kippwerk"] = kCommand;
    store.Values[false]["Kippwerk"] = kCommand;
    const auto failure = ApplyAutostartMode(store, 0, "Kippwerk", kCommand);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Why, WriteResult::NoRights);
    EXPECT_TRUE(failure->AllUsers);
    // The user's entry is removed although the mode as a whole is refused. Only the machine's
    // entry is left, so the mode read back is 2 and not the 0 that was asked for.
    EXPECT_FALSE(store.Values[false].contains("Kippwerk"));
    EXPECT_EQ(AutostartModeInForce(store, "Kippwerk", kCommand), 2);
}

struct InForceCase {
    const char* Name;
    bool UserOverridesMachine;
    // Contents before the read; an empty optional means that the store has no entry at all, which
    // differs from an entry that is hidden, switched off or stale.
    std::optional<std::string> User;
    std::optional<std::string> Machine;
    std::uint8_t Mode;
};

class AutostartModeInForceTest : public ::testing::TestWithParam<InForceCase> {};

TEST_P(AutostartModeInForceTest, ReadsTheStoresAsTheLogonDoes) {
    FakeAutostartStore store;
    store.CanHide = GetParam().UserOverridesMachine;
    if (GetParam().User) store.Values[false]["Kippwerk"] = *GetParam().User;
    if (GetParam().Machine) store.Values[true]["Kippwerk"] = *GetParam().Machine;
    // The log is compared with this copy, so the check covers just the calls made by the read
    // itself.
    const auto callsBefore = store.Calls;
    EXPECT_EQ(AutostartModeInForce(store, "Kippwerk", kCommand), GetParam().Mode);
    EXPECT_EQ(store.Calls, callsBefore);  // nothing opened for writing
}

// The fake keeps an entry's state inside its value: kHidden is a whole value, while kDisabled and
// kMissing are prefixes put before a command.
const std::string kHidden = FakeAutostartStore::kHidden;
const std::string kOff = std::string(FakeAutostartStore::kDisabled) + kCommand;
const std::string kGone = std::string(FakeAutostartStore::kMissing) + "\"C:\\alt\\K.exe\"";

// The user's entry is looked at first, and one that would start a program gives 1, whatever its
// path. Otherwise the flag decides: a hidden entry with the flag set gives 0 although the machine
// has kCommand, while kOff without the flag falls through to the machine's kCommand and gives 2. A
// machine entry that is switched off or whose program is gone gives 0.
INSTANTIATE_TEST_SUITE_P(
    Stores, AutostartModeInForceTest,
    ::testing::Values(InForceCase{"Nothing", true, {}, {}, 0},
                      InForceCase{"UsersOwn", true, kCommand, {}, 1},
                      InForceCase{"UsersOwnOfAnotherCopy", false, "\"D:\\K.exe\"", {}, 1},
                      InForceCase{"UserBeforeMachine", false, kCommand, kCommand, 1},
                      InForceCase{"MachineAlone", true, {}, kCommand, 2},
                      InForceCase{"MachineHiddenByTheUser", true, kHidden, kCommand, 0},
                      InForceCase{"UsersSwitchedOffDoesNotHideOnWindows", false, kOff, kCommand, 2},
                      InForceCase{"MachineSwitchedOff", true, {}, kOff, 0},
                      // An entry of a program that is gone starts nothing.
                      InForceCase{"UsersEntryOfARemovedProgram", false, kGone, kCommand, 2},
                      InForceCase{"MachineEntryOfARemovedProgram", false, {}, kGone, 0},
                      InForceCase{"MachineEntryOfAnotherCopy", false, {}, "\"D:\\K.exe\"", 2}),
    [](const auto& info) { return std::string(info.param.Name); });

// A start writes nothing where the stored mode is in force already; a click always does.
struct StoredCase {
    const char* Name;
    std::uint8_t Mode;
    // Contents before the call, unlike the members of the same name in ModeCase, which hold the
    // result.
    std::optional<std::string> User;
    std::optional<std::string> Machine;
    std::vector<std::string> Calls;
};

class ApplyStoredAutostartModeTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(ApplyStoredAutostartModeTest, LeavesEntriesThatStartTheProgram) {
    FakeAutostartStore store;
    store.CanHide = true;
    if (GetParam().User) store.Values[false]["Kippwerk"] = *GetParam().User;
    if (GetParam().Machine) store.Values[true]["Kippwerk"] = *GetParam().Machine;
    EXPECT_FALSE(ApplyStoredAutostartMode(store, GetParam().Mode, "Kippwerk", kCommand));
    EXPECT_EQ(store.Calls, GetParam().Calls);
    // Entries outside both stores go only where the mode had to be put in force.
    const bool written =
        GetParam().Mode == 0 ||
        std::any_of(GetParam().Calls.begin(), GetParam().Calls.end(), [](const std::string& call) {
            // The spaces on both sides pick out the verb in a logged call such as "user set
            // Kippwerk=...". Mode 0 logs deletes only, so it is counted separately above.
            return call.find(" set ") != std::string::npos;
        });
    // One removal of stray entries when the mode had to be put in force, none when the entry was
    // kept.
    EXPECT_EQ(store.StrayRemovals.size(), written ? 1u : 0u);
}

// Keeping an entry spares only the write: the other store's entry is deleted in any case. In mode
// 1 a value with the kMissing prefix leads to "user set" with the current command, while a plain
// path of another copy leaves just "machine delete".
INSTANTIATE_TEST_SUITE_P(
    Starts, ApplyStoredAutostartModeTest,
    ::testing::Values(StoredCase{"UsersEntryKept", 1, kCommand, {}, {"machine delete Kippwerk"}},
                      // Switched off in the desktop's startup settings: stays off.
                      StoredCase{
                          "UsersSwitchedOffEntryKept", 1, kOff, {}, {"machine delete Kippwerk"}},
                      // The program was moved: its entry is written anew.
                      StoredCase{"UsersEntryOfAMovedProgramRewritten",
                                 1,
                                 std::string(FakeAutostartStore::kMissing) + "\"/old/kippwerk\"",
                                 {},
                                 {"machine delete Kippwerk", "user set Kippwerk=" + kCommand}},
                      // Another copy that exists (an installed one, seen by a portable one).
                      StoredCase{"UsersEntryOfAnotherCopyKept",
                                 1,
                                 "\"/usr/bin/kippwerk\"",
                                 {},
                                 {"machine delete Kippwerk"}},
                      StoredCase{"MachineEntryOfAnotherCopyKept",
                                 2,
                                 {},
                                 "\"C:\\Programme\\Kippwerk\\Kippwerk.exe\"",
                                 {"user delete Kippwerk"}},
                      StoredCase{"MachineEntryOfAMovedProgramRewritten",
                                 2,
                                 {},
                                 std::string(FakeAutostartStore::kMissing) + "\"C:\\alt.exe\"",
                                 {"machine set Kippwerk=" + kCommand, "user delete Kippwerk"}},
                      StoredCase{"MachineEntryKept", 2, {}, kCommand, {"user delete Kippwerk"}},
                      StoredCase{"MachineEntryMissingWritten",
                                 2,
                                 {},
                                 {},
                                 {"machine set Kippwerk=" + kCommand, "user delete Kippwerk"}},
                      StoredCase{"NoneAsAtAClick",
                                 0,
                                 kCommand,
                                 {},
                                 {"machine delete Kippwerk", "user delete Kippwerk"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without the quotes, the space in the path would split the command.
TEST(AutostartEntryTest, CommandIsThePathInQuotes) {
    EXPECT_EQ(QuotedCommand("C:\\Program Files\\Kippwerk.exe"),
              "\"C:\\Program Files\\Kippwerk.exe\"");
}

}  // namespace
}  // namespace kippwerk

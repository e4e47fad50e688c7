/*
 * Pins the layout of a 32-bit hotkey code and the way THotKeyManager registers codes and reports
 * presses. Registering splits the code into flags and key, adds an atom for the code's name and
 * passes that atom to the platform as the id. A hotkey message travels back the other way: its
 * flags and key are rebuilt into a code, which is looked up among the registered entries before
 * the handler is called. The tests read the fake platform's call log and atom table, so the order
 * of calls and the atom references are checked too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fakes.h"
#include "HotKeyCode.h"
#include "HotKeyManager.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using testing::FakeHotKeyPlatform;

// One code with the registration flags and key it must split into.
struct SplitCase {
    std::uint32_t Code;
    std::uint16_t Modifiers;
    std::uint16_t Key;
};

class SplitHotKeyCodeTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitHotKeyCodeTest, GivesRegistrationFlagsAndKey) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(SplitHotKeyCode(c.Code), (SplitCode{c.Modifiers, c.Key}));
}

// The key is in bits 0-7, and four higher bits map to flags: 13 Shift to 4, 14 Ctrl to 2, 15 Alt
// to 1, 16 Win to 8. So 0x1E0FF has all four set and gives 8 + 1 + 2 + 4 = 15 with key 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Codes, SplitHotKeyCodeTest,
    ::testing::Values(SplitCase{0xC054, 3, 0x54},                    // Ctrl+Alt+T
                      SplitCase{0x10000 + 0x2000 + 0x70, 12, 0x70},  // Win+Shift+F1
                      SplitCase{0x1000 + 0x54, 0, 0x54},     // spare bit 12 never reaches the key
                      SplitCase{0xFFFE0000 | 0x2000, 4, 0},  // spare high bits ignored
                      SplitCase{0x1F00, 0, 0},               // bits 8-12 are spare
                      SplitCase{0x1E0FF, 15, 0xFF}));

// The reverse of the split: flags 12 are Win 8 and Shift 4, giving 0x10000 + 0x2000, and key 0x70
// makes 0x12070. A key above 0xFF is no exact mirror, as it spills into the spare bits that the
// split ignores.
TEST(HotKeyCodeTest, RebuildsTheCodeFromAMessage) {
    EXPECT_EQ(HotKeyCodeFromMessage(HotKeyMessageLParam(3, 0x54)), 0xC054u);
    EXPECT_EQ(HotKeyCodeFromMessage(HotKeyMessageLParam(12, 0x70)), 0x12070u);
    // The key is taken as a whole 16-bit value, not cut to a byte.
    EXPECT_EQ(HotKeyCodeFromMessage(HotKeyMessageLParam(0, 0x154)), 0x154u);
}

// The name is built from the whole code as an unsigned number, spare bits included, so 0x54 and
// 0x1054 get different atoms though they split into the same key.
TEST(HotKeyCodeTest, AtomNameIsTheDecimalCode) {
    EXPECT_EQ(HotKeyAtomName(0xC054), "HotKeyManagerHotKey49236");
    EXPECT_EQ(HotKeyAtomName(0xFFFFFFFF), "HotKeyManagerHotKey4294967295");
    EXPECT_EQ(HotKeyAtomName(0), "HotKeyManagerHotKey0");
}

// Takes registration flags, not code bits. Id and combination are set independently, so a test can
// pair a registered id with a combination that is not.
TMessage HotKeyMessage(std::uint16_t id, std::uint16_t modifiers, std::uint16_t key) {
    TMessage message;
    message.Msg = WM_HOTKEY_MESSAGE;
    message.WParam = id;
    message.LParam = static_cast<std::intptr_t>(HotKeyMessageLParam(modifiers, key));
    return message;
}

class HotKeyManagerTest : public ::testing::Test {
  protected:
    // Must be declared before the manager: the manager's destructor still releases its hotkeys
    // through the platform.
    FakeHotKeyPlatform platform;
    THotKeyManager manager{platform};
    std::vector<std::pair<std::uint32_t, std::uint16_t>> presses;

    // Left to each test, so that messages can also be sent while no handler is attached.
    void Attach() {
        manager.OnHotKeyPressed = [this](std::uint32_t code, std::uint16_t index) {
            presses.emplace_back(code, index);
        };
    }
};

TEST_F(HotKeyManagerTest, RegistersCtrlAltTUnderItsAtomAndReportsAPress) {
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    ASSERT_NE(atom, 0);
    // The atom comes first because its value is the id of the registration; 3 is Ctrl+Alt and 84
    // is 0x54, 'T'.
    EXPECT_THAT(platform.Calls, ElementsAre("AddAtom HotKeyManagerHotKey49236",
                                            "Register " + std::to_string(atom) + " 3 84"));
    EXPECT_THAT(manager.Entries(), ElementsAre(HotKeyEntry{0xC054, atom}));

    Attach();
    TMessage message = HotKeyMessage(atom, 3, 0x54);
    manager.WindowProcedure(message);
    EXPECT_THAT(presses, ElementsAre(std::make_pair(0xC054u, atom)));
    EXPECT_EQ(message.Result, 77);  // default handling also for a hotkey message
}

TEST_F(HotKeyManagerTest, RefusedRegistrationReturnsZeroAndDropsItsAtomReference) {
    platform.Taken.insert({3, 0x54});  // another program holds Ctrl+Alt+T
    EXPECT_EQ(manager.RegisterHotKeyCode(0xC054), 0);
    EXPECT_TRUE(manager.Entries().empty());
    // rfind with position 0 can only match at the start, so a result of 0 means "begins with".
    EXPECT_EQ(platform.Calls.back().rfind("DeleteAtom ", 0), 0u);
    EXPECT_EQ(platform.Atoms.Name(0xC000), "");  // no reference left
}

TEST_F(HotKeyManagerTest, SecondRegistrationOfTheSameCombinationIsRefused) {
    // Both attempts add the same name and so share one atom, counted twice. The refused one may
    // give back only its own reference; otherwise the first hotkey would lose its atom while still
    // registered.
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    EXPECT_EQ(manager.RegisterHotKeyCode(0xC054), 0);
    EXPECT_THAT(manager.Entries(), ElementsAre(HotKeyEntry{0xC054, atom}));
    EXPECT_EQ(platform.Atoms.Name(atom), "HotKeyManagerHotKey49236");  // first reference kept
}

TEST_F(HotKeyManagerTest, SpareBitRegistersThePlainKeyButNeverFires) {
    // 0x1054 splits into flags 0 and key 0x54, but is stored unsplit. The message rebuilds 0x54,
    // which equals no entry, so the press finds nothing.
    const std::uint16_t atom = manager.RegisterHotKeyCode(0x1000 + 0x54);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey4180");
    EXPECT_EQ(platform.Calls.back(), "Register " + std::to_string(atom) + " 0 84");
    Attach();
    TMessage message = HotKeyMessage(atom, 0, 0x54);
    manager.WindowProcedure(message);
    EXPECT_TRUE(presses.empty());
}

TEST_F(HotKeyManagerTest, NoHandlerAttachedRaisesNothingButStillDefaultHandles) {
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    TMessage message = HotKeyMessage(atom, 3, 0x54);
    manager.WindowProcedure(message);
    EXPECT_EQ(message.Result, 77);

    Attach();
    // The handler may be absent at any message, so WindowProcedure has to test for it each time
    // rather than once.
    manager.OnHotKeyPressed = nullptr;  // detached again
    manager.WindowProcedure(message);
    EXPECT_TRUE(presses.empty());
}

TEST_F(HotKeyManagerTest, OtherMessagesAndUnknownCodesRaiseNothing) {
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    Attach();
    // Atom and combination match a registered hotkey here, so only the message number can keep the
    // handler from running.
    TMessage other = HotKeyMessage(atom, 3, 0x54);
    other.Msg = 0x0100;
    manager.WindowProcedure(other);
    // Carries the registered atom, but flags 2 rebuild to 0x4054: the lookup goes by code, not by
    // id.
    TMessage unknown = HotKeyMessage(atom, 2, 0x54);  // Ctrl+T is not registered
    manager.WindowProcedure(unknown);
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(other.Result, 77);
}

TEST_F(HotKeyManagerTest, HandlerMayDetachItselfWhileRunning) {
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    int calls = 0;
    manager.OnHotKeyPressed = [&](std::uint32_t, std::uint16_t) {
        ++calls;
        // Clearing the handler destroys the stored function during its own call, so the manager
        // must not be running that stored object itself.
        manager.OnHotKeyPressed = nullptr;
    };
    TMessage message = HotKeyMessage(atom, 3, 0x54);
    manager.WindowProcedure(message);
    manager.WindowProcedure(message);
    EXPECT_EQ(calls, 1);
}

TEST_F(HotKeyManagerTest, UnregisterAllReleasesLastToFirstAndMayRunTwice) {
    const std::uint16_t first = manager.RegisterHotKeyCode(0xC054);
    const std::uint16_t second = manager.RegisterHotKeyCode(0x12070);
    // Forgets the calls made by registering, leaving only the releases to compare.
    platform.Calls.clear();

    manager.UnregisterAll();
    manager.UnregisterAll();
    // Each hotkey is unregistered before its atom goes, since the atom is the id it is registered
    // under. The second UnregisterAll finds no entries and adds no calls.
    EXPECT_THAT(
        platform.Calls,
        ElementsAre("Unregister " + std::to_string(second), "DeleteAtom " + std::to_string(second),
                    "Unregister " + std::to_string(first), "DeleteAtom " + std::to_string(first)));
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_TRUE(platform.Registered.empty());

    // Usable again afterwards.
    EXPECT_NE(manager.RegisterHotKeyCode(0xC054), 0);
}

TEST_F(HotKeyManagerTest, FailedUnregistrationStillDropsTheEntryAndAtom) {
    const std::uint16_t atom = manager.RegisterHotKeyCode(0xC054);
    platform.Registered.clear();  // the platform no longer knows it
    // A failure to unregister must not stop the clean-up, or the entry would stay behind and its
    // atom reference would never be returned.
    manager.UnregisterAll();
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_EQ(platform.Atoms.Name(atom), "");
}

TEST(HotKeyManagerLifetimeTest, DestructorReleasesEverything) {
    FakeHotKeyPlatform platform;
    {
        // The inner block ends the manager's life while the platform lives on to be inspected.
        THotKeyManager manager(platform);
        manager.RegisterHotKeyCode(0xC054);
    }
    EXPECT_TRUE(platform.Registered.empty());
    EXPECT_EQ(platform.Calls.back().rfind("DeleteAtom ", 0), 0u);
}

// Adding a name again returns the same atom and raises its count, so "x" needs two deletes before
// its name is gone.
TEST(AtomTableTest, CountsReferencesPerName) {
    AtomTable atoms;
    const std::uint16_t a = atoms.Add("x");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(atoms.Add("x"), a);
    EXPECT_NE(atoms.Add("y"), a);
    atoms.Delete(a);
    EXPECT_EQ(atoms.Name(a), "x");
    atoms.Delete(a);
    EXPECT_EQ(atoms.Name(a), "");
    atoms.Delete(a);  // unknown: ignored
}

}  // namespace
}  // namespace kippwerk

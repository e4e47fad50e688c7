/*
 * Drives the tray form against fakes of the message loop, hotkey platform, tray, window system,
 * autostart store, timer and settings file, and compares what the form asked of them. A test sets
 * up the fakes and the stored values, runs the creation, then sends menu clicks, hotkey messages,
 * timer ticks or file changes. The form is built at its first use, so options that are read while
 * wiring it must be set before that; the state of the fakes can also change between two calls.
 * Expectations mostly compare whole recorded sequences, so an extra call or another order fails
 * them too. Derived fixtures add parameters or windows that rules act on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Fakes.h"
#include "KippForm.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using namespace kippwerk::testing;

// The quotes belong to the value: the autostart entries expected below are put together from this
// string and must hold it unaltered.
const std::string kCommand = "\"C:\\Kippwerk\\Kippwerk.exe\"";

// GoogleTest builds a new fixture for each test, so recorded calls, stored values and the form
// never carry over from one test to the next.
class KippFormTest : public ::testing::Test {
  protected:
    KippFormTest() { app.Title = "Kippwerk"; }

    // Builds the form on the first call and returns the same one afterwards. The rules' windows,
    // the later-answer flag and the tooltip flag are read during that first call, so a test sets
    // them before it calls Form() or Create().
    TKippF& Form() {
        if (!form) {
            KippFormPlatform wired{app,
                                   manager,
                                   tray,
                                   windows,
                                   autostart,
                                   [this](const std::string& title) {
                                       openedTitles.push_back(title);
                                       // The form gets a store of its own, but the values stay in
                                       // the fixture's ini. That is how a test can edit the file
                                       // behind a running form and see what was written to it.
                                       return std::make_unique<FakeProfileStore>(ini);
                                   },
                                   [] { return kCommand; },
                                   [this](std::uint32_t code) { return localizedText(code); },
                                   timer,
                                   characterKey};
            wired.RuledWindows = ruled;
            wired.HotKeyAnsweredLater = answeredLater;
            wired.TrayHostShowsTooltips = trayHostShowsTooltips;
            form = std::make_unique<TKippF>(std::move(wired));
        }
        return *form;
    }

    // Building the form reads no settings and takes no hotkey; that happens in FormCreate. Tests
    // that need a state before the creation call Form() alone.
    void Create() { Form().FormCreate(); }

    // A press of Ctrl+Alt+T as the platform delivers it.
    void Press() {
        // Entries()[0] below needs a registered hotkey. A failed ASSERT leaves only this helper,
        // not the test that called it, so the test's later expectations still run.
        ASSERT_FALSE(manager.Entries().empty());
        TMessage message;
        message.Msg = WM_HOTKEY_MESSAGE;
        // The manager finds the pressed hotkey by the atom it was registered under, so the atom is
        // taken from the live entry and not written as a constant.
        message.WParam = manager.Entries()[0].Atom;
        // The modifiers 3 and the key 0x54 are fixed, so this helper fits only a form that holds
        // Ctrl+Alt+T. The test that switches to another key builds its own message.
        message.LParam = static_cast<std::intptr_t>(HotKeyMessageLParam(3, 0x54));
        manager.WindowProcedure(message);
    }

    // Registrations of Ctrl+Alt+T asked of the platform, refused or not.
    long Attempts() const {
        // Compares the start and the end of the recorded call and leaves the part between them
        // open. The 84 at the end is 0x54, the key T, in decimal.
        return std::count_if(platform.Calls.begin(), platform.Calls.end(), [](const auto& call) {
            return call.starts_with("Register ") && call.ends_with(" 3 84");
        });
    }

    // Goes through the form pointer, as a const method cannot call Form(), so the form must exist
    // already. The result follows the order of the menu.
    std::vector<MenuItemId> CheckedItems() const {
        std::vector<MenuItemId> checked;
        for (const TMenuItem& item : form->PopupMenu1.Items())
            if (item.Checked) checked.push_back(item.Id);
        return checked;
    }

    // What holds after the creation and after every handler.
    void ExpectInvariants() {
        // Needs a created form, and one that holds its hotkey: the last check fails where the
        // platform refused the registration.
        const TKippF& f = *form;
        EXPECT_EQ(f.PopupMenu1.Checked(MenuItemId::Aktiv1), f.ActiveEnabled);
        // Switching off detaches the handler and leaves the registration alone, which is why a
        // press then reaches the manager but has no effect.
        EXPECT_EQ(static_cast<bool>(manager.OnHotKeyPressed), f.ActiveEnabled);
        // Compares the whole tooltip, so this helper does not fit a state in which a notice adds a
        // second line.
        EXPECT_EQ(tray.Hints.back(), f.ActiveEnabled ? "Kippwerk - Aktiv" : "Kippwerk - Inaktiv");
        EXPECT_EQ(f.PopupMenu1.Checked(MenuItemId::Sound1), f.SoundEnabled);
        const MenuItemId radios[] = {MenuItemId::Autostart0, MenuItemId::Autostart1,
                                     MenuItemId::Autostart2};
        // Comparing every radio item with the mode also proves that exactly one of them is marked
        // as long as the mode is 0, 1 or 2.
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(f.PopupMenu1.Checked(radios[mode]), f.AutostartMode == mode);
        EXPECT_THAT(platform.Registered,
                    ::testing::SizeIs(1));  // registered once, whatever Aktiv says
    }

    FakeMessageLoop loop;
    TApplication app{loop};
    FakeHotKeyPlatform platform;
    // Takes the platform in its constructor, so the platform has to be declared above it.
    THotKeyManager manager{platform};
    FakeTray tray;
    FakeWindowSystem windows;
    FakeAutostartStore autostart;
    FakeTimer timer;
    KeyOfCharacter characterKey;
    MemoryIni ini;
    std::vector<std::string> openedTitles;
    // Uses the low byte as a character and ignores the modifier bits: 0xC054 & 0xFF is 0x54, which
    // gives "Strg+Alt+T". That works for letters and digits only. The form calls it through the
    // fixture, so a test may replace it or change what it captures.
    std::function<std::string(std::uint32_t)> localizedText = [](std::uint32_t code) {
        return "Strg+Alt+" + std::string(1, static_cast<char>(code & 0xFF));
    };
    // The windows that rules act on; none unless a test wires them.
    IRuledWindows* ruled = nullptr;
    // When true, an accepted registration is not final: HotKeyGranted or HotKeyLost brings the
    // real answer afterwards.
    bool answeredLater = false;
    // When false, notices that would otherwise stand only in the tooltip have to go out as
    // messages.
    bool trayHostShowsTooltips = true;
    // Declared last and therefore destroyed first, while the fakes above, which it was wired to,
    // still exist.
    std::unique_ptr<TKippF> form;
};

TEST_F(KippFormTest, CreationWithoutSettingsFile) {
    Create();
    EXPECT_THAT(openedTitles, ElementsAre("Kippwerk"));
    // With nothing stored the defaults are in force: "Aktiv" and "Sound" on, and the autostart
    // mode 0.
    EXPECT_THAT(CheckedItems(),
                ElementsAre(MenuItemId::Aktiv1, MenuItemId::Sound1, MenuItemId::Autostart0));
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
    // The atom's name ends in the whole hotkey code in decimal: 0xC054 is 49152 + 84 = 49236.
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey49236");
    // No stored choice: no autostart entry is touched.
    EXPECT_TRUE(autostart.Calls.empty());
    EXPECT_TRUE(ini.Writes.empty());  // reading writes nothing
    ExpectInvariants();
}

// Without a stored "Autostart", a start changes no entry and marks the mode
// that the entries put in force; the next save stores that mode.
struct FirstStartCase {
    const char* Name;
    // An empty optional means that there is no entry at all, which is not the same as an entry
    // that hides the machine's.
    std::optional<std::string> User;
    std::optional<std::string> Machine;
    bool MachineWritable;
    // The expected mode: 0 for no autostart, 1 for the user's entry, 2 for the machine's.
    std::uint8_t Marked;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in ::testing::Test a
// second time, since KippFormTest derives from it already.
class FirstStartTest : public KippFormTest, public ::testing::WithParamInterface<FirstStartCase> {};

TEST_P(FirstStartTest, ChangesNoEntryAndMarksTheModeInForce) {
    autostart.CanHide = true;  // the XDG rule: a user's entry stands for the machine's
    autostart.MachineWritable = GetParam().MachineWritable;
    // The store is keyed by a flag: false selects the user's entries, true the machine's.
    if (GetParam().User) autostart.Values[false]["Kippwerk"] = *GetParam().User;
    if (GetParam().Machine) autostart.Values[true]["Kippwerk"] = *GetParam().Machine;
    const auto entriesBefore = autostart.Values;
    ini.Values["General"]["Sound"] = "0";  // a file, but no "Autostart" in it
    Create();
    EXPECT_TRUE(autostart.Calls.empty());
    EXPECT_TRUE(autostart.StrayRemovals.empty());  // nor another build's entry
    EXPECT_EQ(autostart.Values, entriesBefore);
    EXPECT_EQ(Form().AutostartMode, GetParam().Marked);
    ExpectInvariants();
    // Any menu change saves the three settings together, so a click on "Sound" also stores the
    // marked mode. Storing it must not apply it, which the last expectation checks.
    Form().MenuClick(MenuItemId::Sound1);
    EXPECT_EQ(ini.Values["General"]["Autostart"], std::to_string(GetParam().Marked));
    EXPECT_TRUE(autostart.Calls.empty());
}

// A machine entry alone gives mode 2 whether or not it could be written. In the hidden case the
// machine entry exists too, but the user's entry stands for it, so the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, FirstStartTest,
    ::testing::Values(FirstStartCase{"AdministratorsEntryAsUser", {}, kCommand, false, 2},
                      FirstStartCase{"AdministratorsEntryAsRoot", {}, kCommand, true, 2},
                      FirstStartCase{"UsersOwnEntry", kCommand, {}, false, 1},
                      FirstStartCase{"EntryHiddenByTheUser", FakeAutostartStore::kHidden, kCommand,
                                     false, 0},
                      FirstStartCase{"NoEntry", {}, {}, true, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// A refused "none" that leaves an entry in force: the mark stays on the mode
// in force, the refusal is told, and that mode is what is stored.
TEST_F(KippFormTest, RefusedNoneKeepsTheMarkOnTheModeInForce) {
    // Choosing "none" would have to remove the machine's entry, which is refused here. Nothing is
    // stored yet, so the start takes mode 2 from that entry.
    autostart.MachineWritable = false;
    autostart.Values[true]["Kippwerk"] = kCommand;
    Create();
    ASSERT_EQ(Form().AutostartMode, 2);
    Form().MenuClick(MenuItemId::Autostart0);
    EXPECT_EQ(Form().AutostartMode, 2);
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: \u201EKein Autostart\u201C war nicht m\u00F6glich: keine "
                            "Schreibrechte f\u00FCr machine-store. Es bleibt bei \u201EAutostart "
                            "f\u00FCr alle Benutzer\u201C."));
    // Stores the mode that is really in force. A stored 0 would claim a choice that never took
    // effect.
    EXPECT_EQ(ini.Values["General"]["Autostart"], "2");
    ExpectInvariants();
}

// A settings file that exists but cannot be read: told once, in the tooltip
// and a message; the defaults apply; a save leaves the file alone and says why.
TEST_F(KippFormTest, UnreadableSettingsFileIsToldOnceAndLeftAlone) {
    // Fails the way an unreadable file does: it reports itself unreadable, refuses each write and
    // gives that as the cause. The inherited constructor lets it share the fixture's values.
    class UnreadableStore : public FakeProfileStore {
      public:
        using FakeProfileStore::FakeProfileStore;
        bool Unreadable() const override { return true; }
        bool WriteString(std::string_view, std::string_view, std::string_view) override {
            return false;
        }
        WriteResult WhyNotWritten() const override { return WriteResult::Unreadable; }
    };
    // Set directly, so that Form() finds a form already there and does not build one with the
    // ordinary store.
    form = std::make_unique<TKippF>(KippFormPlatform{
        app, manager, tray, windows, autostart,
        [this](const std::string&) { return std::make_unique<UnreadableStore>(ini); },
        [] { return kCommand; }, localizedText, timer, characterKey});
    Create();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv\nmemory.ini nicht lesbar, es gelten die "
                                        "Voreinstellungen"));
    EXPECT_THAT(tray.Messages, ElementsAre("Kippwerk: Die Einstellungen in memory.ini sind nicht "
                                           "lesbar; es gelten die Voreinstellungen."));
    EXPECT_TRUE(autostart.Calls.empty());
    // Two clicks mean two refused saves, but only one more message. The wildcard below stands for
    // the message already told at the start.
    Form().MenuClick(MenuItemId::Sound1);
    Form().MenuClick(MenuItemId::Sound1);
    EXPECT_THAT(tray.Messages, ElementsAre(::testing::_,
                                           "Kippwerk: Die Einstellungen konnten nicht gespeichert "
                                           "werden: memory.ini ist nicht lesbar und bleibt, wie "
                                           "sie ist."));
}

// A refused save names its cause.
TEST_F(KippFormTest, RefusedSaveSaysWhy) {
    // A lack of rights concerns the folder, the other causes the file itself. A bare file name has
    // no folder part, so the text names the current folder as ".".
    const std::pair<WriteResult, std::string> cases[] = {
        {WriteResult::NoRights, "der Ordner . ist nicht beschreibbar"},
        {WriteResult::NoSpace, "auf dem Datenträger ist kein Platz mehr für memory.ini"},
        {WriteResult::ReadOnlyFile, "memory.ini ist schreibgeschützt"},
        {WriteResult::Failed, "memory.ini ist nicht beschreibbar"},
    };
    for (const auto& [why, text] : cases) EXPECT_EQ(SaveFailureText(why, "memory.ini"), text);
    // The folder is cut off at the last separator, and both the slash and the backslash count as
    // one.
    EXPECT_EQ(SaveFailureText(WriteResult::NoRights, "/home/u/.config/Kippwerk.ini"),
              "der Ordner /home/u/.config ist nicht beschreibbar");
    EXPECT_EQ(SaveFailureText(WriteResult::NoRights, "C:\\K\\Kippwerk.ini"),
              "der Ordner C:\\K ist nicht beschreibbar");
}

TEST_F(KippFormTest, AktivOffKeepsTheHotKeyRegisteredButPressesDoNothing) {
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    EXPECT_THAT(CheckedItems(), ElementsAre(MenuItemId::Sound1, MenuItemId::Autostart0));
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv"));
    EXPECT_TRUE(ini.Writes.empty());  // restoring "Aktiv" is no change to save
    ExpectInvariants();
    windows.Foreground = 5;
    // The message still arrives at the manager, but no handler is attached, so not even the
    // foreground window is touched.
    Press();
    EXPECT_TRUE(windows.Calls.empty());
}

TEST_F(KippFormTest, StoredModeOutsideTheRangeMeansNoAutostart) {  // and is applied
    // 258 is 256 + 2. Cut down to a byte before the range check it would pass as mode 2 and write
    // a machine entry; the expected 0 shows that the full number is checked.
    ini.Values["General"]["Autostart"] = "258";
    Create();
    EXPECT_EQ(Form().AutostartMode, 0);
    EXPECT_THAT(autostart.Calls, ElementsAre("machine delete Kippwerk", "user delete Kippwerk"));
    ExpectInvariants();
}

TEST_F(KippFormTest, StoredModeTwoWritesTheMachineEntryFromTheCurrentCommand) {
    // Numbers may be stored in hexadecimal: "0x2" is read as mode 2.
    ini.Values["General"]["Autostart"] = "0x2";
    Create();
    // The machine's entry is written before the user's is deleted. If that write is refused, the
    // user's entry is still there and autostart goes on working as before.
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine set Kippwerk=" + kCommand, "user delete Kippwerk"));
    ExpectInvariants();
}

TEST_F(KippFormTest, PressFlipsTheForegroundWindowWithSoundUnlessSoundIsOff) {
    Create();
    windows.Foreground = 5;
    Press();
    // The first press puts the window on top and sounds. The second finds it on top and takes it
    // down, silently because "Sound" was switched off in between.
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
    Form().Sound1Click();
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep", "NoTopMost 5"));
    ExpectInvariants();
}

TEST_F(KippFormTest, HandlerComparesWithTheHotKeyHolder) {
    Create();
    windows.Foreground = 5;
    // Called directly with a code that differs from the held one by one key. The handler compares
    // the code itself and does not rely on the manager to pass on only the right one.
    Form().HotKeyManager1HotKeyPressed(0xC055, 1);
    EXPECT_TRUE(windows.Calls.empty());
    Form().HotKeyManager1HotKeyPressed(0xC054, 1);
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
}

TEST_F(KippFormTest, AktivOffAndOnAgainWorksWithoutANewRegistration) {
    Create();
    windows.Foreground = 5;
    Form().MenuClick(MenuItemId::Aktiv1);
    ExpectInvariants();
    Press();
    EXPECT_TRUE(windows.Calls.empty());
    Form().MenuClick(MenuItemId::Aktiv1);
    ExpectInvariants();
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
    // Counts registrations of any combination. The one from the creation serves both periods in
    // which "Aktiv" is on.
    EXPECT_EQ(std::count_if(platform.Calls.begin(), platform.Calls.end(),
                            [](const std::string& call) { return call.starts_with("Register"); }),
              1);
    EXPECT_THAT(tray.Hints,
                ElementsAre("Kippwerk - Aktiv", "Kippwerk - Inaktiv", "Kippwerk - Aktiv"));
}

TEST_F(KippFormTest, RadioItemsApplyTheModeAtOnceEvenWhenAlreadyChecked) {
    Create();
    autostart.Calls.clear();
    Form().MenuClick(MenuItemId::Autostart1);
    ExpectInvariants();
    // A click on the marked item is not skipped: it writes the entries and the file once more,
    // which restores an entry that something else removed in the meantime.
    Form().MenuClick(MenuItemId::Autostart1);
    ExpectInvariants();
    Form().MenuClick(MenuItemId::Autostart2);
    ExpectInvariants();
    // Mode 1 removes the machine's entry and sets the user's; mode 2 sets the machine's first and
    // then removes the user's. The middle pair comes from the repeated click.
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine delete Kippwerk", "user set Kippwerk=" + kCommand,
                            "machine delete Kippwerk", "user set Kippwerk=" + kCommand,
                            "machine set Kippwerk=" + kCommand, "user delete Kippwerk"));
    // The file at once, so that the next start keeps the entry just written.
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=1", "Autostart=1", "Sound=1", "Aktiv=1",
                                        "Autostart=1", "Sound=1", "Aktiv=1", "Autostart=2"));
}

// The item to click, and the texts that the three stored settings must hold afterwards.
struct MenuChangeCase {
    MenuItemId Item;
    const char* Sound;
    const char* Aktiv;
    const char* Autostart;
};

class MenuChangeTest : public KippFormTest, public ::testing::WithParamInterface<MenuChangeCase> {};

// A kill right after the click must not lose it: the file holds it before the close.
TEST_P(MenuChangeTest, IsInTheFileAtOnce) {
    // Starting from mode 2 makes the items for 0 and 1 real changes, while the item for 2 checks
    // that a repeated choice is saved as well.
    ini.Values["General"]["Autostart"] = "2";
    Create();
    ASSERT_TRUE(ini.Writes.empty());
    Form().MenuClick(GetParam().Item);
    EXPECT_EQ(ini.Values["General"]["Sound"], GetParam().Sound);
    EXPECT_EQ(ini.Values["General"]["Aktiv"], GetParam().Aktiv);
    EXPECT_EQ(ini.Values["General"]["Autostart"], GetParam().Autostart);
    // Three writes are exactly one save, as each save writes "Sound", "Aktiv" and "Autostart".
    EXPECT_EQ(ini.Writes.size(), 3u);
    EXPECT_FALSE(app.TerminateRequested());
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Items, MenuChangeTest,
                         ::testing::Values(MenuChangeCase{MenuItemId::Aktiv1, "1", "0", "2"},
                                           MenuChangeCase{MenuItemId::Sound1, "0", "1", "2"},
                                           MenuChangeCase{MenuItemId::Autostart0, "1", "1", "0"},
                                           MenuChangeCase{MenuItemId::Autostart1, "1", "1", "1"},
                                           MenuChangeCase{MenuItemId::Autostart2, "1", "1", "2"}));

TEST_F(KippFormTest, RefusedSaveOfAMenuChangeFailsAndTheChangeStaysInForce) {
    Create();
    EXPECT_TRUE(Form().SaveSettingsFile());
    // The number of writes still allowed: 0 refuses each one, and -1 sets no limit.
    ini.WritesAllowed = 0;
    Form().MenuClick(MenuItemId::Aktiv1);
    EXPECT_FALSE(Form().SaveSettingsFile());
    EXPECT_FALSE(Form().ActiveEnabled);
    ExpectInvariants();
    ini.WritesAllowed = -1;  // the next change, or the close, writes what is in force
    // A save writes the whole state and not just the item clicked, so the earlier change of
    // "Aktiv", whose save was refused, reaches the file together with this one.
    Form().MenuClick(MenuItemId::Sound1);
    EXPECT_EQ(ini.Values["General"]["Aktiv"], "0");
    EXPECT_EQ(ini.Values["General"]["Sound"], "0");
}

TEST_F(KippFormTest, NoSaveBeforeCreationOrAfterDestruction) {
    // The form exists here but has read no settings. A save at this point would replace the user's
    // values with defaults.
    EXPECT_FALSE(Form().SaveSettingsFile());
    Create();
    Form().FormDestroy();
    EXPECT_FALSE(Form().SaveSettingsFile());
    EXPECT_TRUE(ini.Writes.empty());
}

TEST_F(KippFormTest, ExitItemSavesThenEndsTheApplication) {
    Create();
    Form().MenuClick(MenuItemId::Sound1);
    Form().MenuClick(MenuItemId::Autostart1);
    Form().MenuClick(MenuItemId::Kippwerkbeenden1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=0", "Aktiv=1", "Autostart=0",    // "Sound"
                                        "Sound=0", "Aktiv=1", "Autostart=1",    // the radio item
                                        "Sound=0", "Aktiv=1", "Autostart=1"));  // the close
    EXPECT_TRUE(app.TerminateRequested());
    // Asking to terminate posts a single quit message, although the exit item both closes the form
    // and ends the application.
    EXPECT_EQ(loop.QuitsPosted, 1);
}

TEST_F(KippFormTest, RefusedSaveStillEndsTheApplication) {
    Create();
    // The first of the three writes gets through and the second is refused. Closing must not
    // depend on the save, or a file that cannot be written would keep the program running.
    ini.WritesAllowed = 1;
    Form().Close();
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1"));
    EXPECT_TRUE(app.TerminateRequested());
}

TEST_F(KippFormTest, EndOfSessionSavesAndAlwaysAgrees) {
    Create();
    // 1 is the agreement to end the session. A 0 would hold up the logoff.
    EXPECT_EQ(Form().FormQueryEndSession(), 1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=1", "Autostart=0"));
    EXPECT_TRUE(app.TerminateRequested());
}

TEST_F(KippFormTest, DestroyFlushesTheFileAndReleasesTheHotKeyAfterTheSave) {
    Create();
    // Close saves, and FormDestroy then flushes the file and gives the hotkey back. Destroying
    // alone would save nothing.
    Form().Close();
    Form().FormDestroy();
    EXPECT_EQ(ini.Flushes, 1);
    EXPECT_TRUE(platform.Registered.empty());
    EXPECT_TRUE(manager.Entries().empty());
}

TEST_F(KippFormTest, RefusedHotKeyLeavesMenuSettingsAndExitWorking) {
    // Pairs of modifiers and key that the platform refuses, as if another program held them.
    platform.Taken.insert({3, 0x54});
    Create();
    // A refused registration leaves no entry behind, so the number of entries tells whether the
    // hotkey is held.
    EXPECT_TRUE(manager.Entries().empty());
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().MenuClick(MenuItemId::Kippwerkbeenden1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=0", "Autostart=0", "Sound=1", "Aktiv=0",
                                        "Autostart=0"));
    Form().FormDestroy();
}

TEST_F(KippFormTest, StartThatEndsAtOnceTakesNoHotKeyButDoesTheRest) {
    ini.Values["General"]["Autostart"] = "1";
    app.Terminate();  // "/KippSetAndTerminate", or another instance runs
    Create();
    // Not even the atom is added. Another running instance may hold the same combination, and an
    // attempt would only be refused.
    EXPECT_TRUE(platform.Calls.empty());
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
    // The stored mode is still applied, so a start that ends at once is enough to bring the
    // autostart entries into line with the file.
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine delete Kippwerk", "user set Kippwerk=" + kCommand));
    EXPECT_TRUE(Form().PopupMenu1.Checked(MenuItemId::Autostart1));
    EXPECT_TRUE(ini.Writes.empty());
}

TEST_F(KippFormTest, ChosenHotKeyIsRegisteredAndComparedWith) {
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+Y";
    Create();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC059u);
    // 49241 is 0xC059, the code for Ctrl+Alt+Y. Platform and handler must both work with the
    // chosen code, so the old default 0xC054 no longer acts.
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey49241");
    EXPECT_EQ(platform.Registered.begin()->second,
              std::make_pair(std::uint16_t{3}, std::uint16_t{'Y'}));
    windows.Foreground = 5;
    Form().HotKeyManager1HotKeyPressed(0xC054, 1);
    EXPECT_TRUE(windows.Calls.empty());
    Form().HotKeyManager1HotKeyPressed(0xC059, 1);
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));  // accepted: no second line

    Form().Close();  // the chosen key is never written
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=1", "Autostart=0"));
    EXPECT_EQ(ini.Values["General"]["HotKey"], "Ctrl+Alt+Y");
}

TEST_F(KippFormTest, UnusableHotKeyValueKeepsCtrlAltT) {
    // The modifiers are fine but the key's name is unknown. The value is dropped as a whole, and
    // no part of it is mixed with the default.
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+Foo";
    Create();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC054u);
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey49236");
}

// The tooltip tells an unreadable value and the combination in force, in both states.
TEST_F(KippFormTest, UnreadableHotKeyValueIsTold) {
    ini.Values["General"]["HotKey"] = "A";  // a typing key alone
    Create();
    Form().MenuClick(MenuItemId::Aktiv1);
    EXPECT_THAT(
        tray.Hints,
        ElementsAre("Kippwerk - Aktiv\nHotKey \u201EA\u201C nicht lesbar, es gilt Strg+Alt+T",
                    "Kippwerk - Inaktiv\nHotKey \u201EA\u201C nicht lesbar, es gilt "
                    "Strg+Alt+T"));
    EXPECT_EQ(platform.Registered.begin()->second,
              std::make_pair(std::uint16_t{3}, std::uint16_t{'T'}));
    // The default was registered without trouble. Trying again helps only against a combination
    // held elsewhere, not against a value that cannot be read.
    EXPECT_TRUE(timer.Calls.empty());
}

TEST_F(KippFormTest, BlankHotKeyValueChoosesNothingAndSaysNothing) {
    // Spaces alone count as no choice, so the default applies without the notice that an
    // unreadable value gets.
    ini.Values["General"]["HotKey"] = "  ";
    Create();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
}

TEST_F(KippFormTest, UnreadableValueAndTakenDefaultGiveTwoLines) {
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+Foo";
    platform.Taken.insert({3, 0x54});
    Create();
    // The order of the lines is fixed: the state, then the unreadable value with the combination
    // used in its place, then the refusal of that combination.
    EXPECT_THAT(tray.Hints,
                ElementsAre("Kippwerk - Aktiv\nHotKey \u201ECtrl+Alt+Foo\u201C nicht "
                            "lesbar, es gilt Strg+Alt+T\nStrg+Alt+T ist bereits belegt"));
}

TEST_F(KippFormTest, LetterOfTheActiveLayoutIsAskedFor) {
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+\u00C4";
    // A letter outside the basic set has no fixed key, so the form asks this lookup. 0xDE together
    // with the modifier bits 0xC000 gives 0xC0DE.
    characterKey = [](char32_t c) -> std::optional<std::uint32_t> {
        return c == U'\u00C4' ? std::optional<std::uint32_t>(0xDE) : std::nullopt;
    };
    Create();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC0DEu);
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
}

// A layout switched while running: a value the old layout could not read is
// read again and taken, and the tooltip names the keys anew.
TEST_F(KippFormTest, LayoutChangeReadsTheValueAgainAndRendersTheNamesAnew) {
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+\u00C4";
    // Captured by reference, so the lookup changes its answer when the test switches the layout,
    // without being replaced.
    bool german = false;
    characterKey = [&german](char32_t c) -> std::optional<std::uint32_t> {
        return german && c == U'\u00C4' ? std::optional<std::uint32_t>(0xDE) : std::nullopt;
    };
    localizedText = [](std::uint32_t) { return std::string("Ctrl+Alt+T"); };
    Create();
    ASSERT_EQ(Form().HotKey1.HotKey, 0xC054u);
    EXPECT_THAT(tray.Hints.back(), ::testing::HasSubstr("es gilt Ctrl+Alt+T"));

    german = true;
    Form().KeyboardLayoutChanged();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC0DEu);
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv");
    // One registration left means that Ctrl+Alt+T was given back. Had the new key merely been
    // added, there would be two.
    ASSERT_EQ(platform.Registered.size(), 1u);
    EXPECT_EQ(platform.Registered.begin()->second,
              std::make_pair(std::uint16_t{3}, std::uint16_t{0xDE}));
    // A press of the new combination flips; the old one is given back.
    windows.Foreground = 5;
    // Built by hand because Press() always sends the key T. The atom again comes from the live
    // entry.
    TMessage message;
    message.Msg = WM_HOTKEY_MESSAGE;
    message.WParam = manager.Entries()[0].Atom;
    message.LParam = static_cast<std::intptr_t>(HotKeyMessageLParam(3, 0xDE));
    manager.WindowProcedure(message);
    EXPECT_FALSE(windows.Calls.empty());
}

TEST_F(KippFormTest, LayoutChangeNamesATakenCombinationInTheNewNames) {
    platform.Taken.insert({3, 0x54});
    std::string names = "Ctrl";
    localizedText = [&names](std::uint32_t) { return names + "+Alt+T"; };
    Create();
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt");
    names = "Strg";
    // The combination is still refused after the switch. Only its name changes, so a tooltip put
    // together once and kept would show the old keys.
    Form().KeyboardLayoutChanged();
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv\nStrg+Alt+T ist bereits belegt");
}

// No timer at all while the hotkey is ours, or when a start ends at once.
TEST_F(KippFormTest, NoRetryTimerWhenTheHotKeyIsOurs) {
    Create();
    // Switching off and on again with the hotkey held must neither start the timer nor stop one
    // that never ran.
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().FormDestroy();
    EXPECT_TRUE(timer.Calls.empty());
}

TEST_F(KippFormTest, NoRetryTimerForAStartThatEndsAtOnce) {
    // The combination is taken, but a start that ends at once never asks for it, so there is no
    // refusal to retry.
    platform.Taken.insert({3, 0x54});
    app.Terminate();
    Create();
    Form().FormDestroy();
    EXPECT_TRUE(timer.Calls.empty());
    EXPECT_TRUE(platform.Calls.empty());
}

TEST_F(KippFormTest, TakenHotKeyIsTriedAgainWhenAktivIsSwitchedOn) {
    platform.Taken.insert({3, 0x54});
    Create();
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000"));
    Form().MenuClick(MenuItemId::Aktiv1);  // off: no attempt
    EXPECT_TRUE(manager.Entries().empty());
    Form().MenuClick(MenuItemId::Aktiv1);  // on, still taken: the timer runs on
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000"));

    platform.Taken.clear();  // the other program ends
    // The first click switches off and attempts nothing; the second switches on and registers the
    // freed combination, which also stops the timer.
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().MenuClick(MenuItemId::Aktiv1);
    EXPECT_EQ(manager.Entries().size(), 1u);
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000", "Stop"));
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv");
    ExpectInvariants();
    windows.Foreground = 7;
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 7", "Beep"));
    // The creation, the switch to on while the keys were taken, and the switch to on after they
    // were free. The clicks to off add none.
    EXPECT_EQ(Attempts(), 3);
}

TEST_F(KippFormTest, TakenHotKeyIsTriedAgainOnEveryTickEvenWithAktivOff) {
    platform.Taken.insert({3, 0x54});
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    const std::size_t hints = tray.Hints.size();
    // Ticks try the registration even with "Aktiv" off, because the hotkey is meant to be held in
    // both states. A refused try sets no tooltip, as the text would be the same.
    Form().RetryTimer1Timer();  // still taken: nothing changes
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_EQ(tray.Hints.size(), hints);
    EXPECT_TRUE(timer.Running);

    platform.Taken.clear();
    Form().RetryTimer1Timer();
    EXPECT_EQ(manager.Entries().size(), 1u);
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Inaktiv");
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000", "Stop"));
    Form().RetryTimer1Timer();  // a tick already queued does nothing more
    EXPECT_EQ(manager.Entries().size(), 1u);
    // The creation, the refused tick and the successful one. The fourth tick finds the hotkey held
    // and asks nothing.
    EXPECT_EQ(Attempts(), 3);
}

TEST_F(KippFormTest, LostHotKeyIsToldAndTriedAgain) {
    Create();
    platform.Taken.insert({3, 0x54});  // held by another program, under a new keyboard mapping
    // Empties the platform's own list without telling the manager, so the manager still believes
    // it holds the key until HotKeyLost is called.
    platform.Registered.clear();
    Form().HotKeyLost();
    EXPECT_TRUE(manager.Entries().empty());
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv\nStrg+Alt+T ist bereits belegt");
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000"));
    Form().HotKeyLost();  // told once
    // One tooltip from the creation and one from the loss. The second call has nothing new to
    // tell.
    EXPECT_EQ(tray.Hints.size(), 2u);

    platform.Taken.clear();
    Form().RetryTimer1Timer();
    EXPECT_EQ(tray.Hints.back(), "Kippwerk - Aktiv");
    EXPECT_FALSE(timer.Running);
}

TEST_F(KippFormTest, WayNoticeStaysInTheTooltipUntilTakenBack) {
    Create();
    Form().WayNotice("GNOME-Erweiterung: bitte ab- und wieder anmelden");
    // The same text again is not sent to the tray, so five steps give four tooltips.
    Form().WayNotice("GNOME-Erweiterung: bitte ab- und wieder anmelden");  // shown once
    Form().MenuClick(MenuItemId::Aktiv1);
    // An empty optional takes the notice back, and the tooltip returns to the state line alone.
    Form().WayNotice(std::nullopt);
    EXPECT_THAT(tray.Hints,
                ElementsAre("Kippwerk - Aktiv",
                            "Kippwerk - Aktiv\nGNOME-Erweiterung: bitte ab- und wieder anmelden",
                            "Kippwerk - Inaktiv\nGNOME-Erweiterung: bitte ab- und wieder anmelden",
                            "Kippwerk - Inaktiv"));
    // Tell goes out as a message with the program's name in front. It leaves the tooltip as it is.
    Form().Tell("Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.");
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet."));
}

TEST_F(KippFormTest, WithoutATooltipTheTakenKeysAreToldOnceAndAgainWhenLostAgain) {
    platform.Taken.insert({3, 0x54});
    // Set before the creation, so that the refusal at the start already finds no tooltip to stand
    // in.
    Form().TrayHostPresent(false);
    Create();
    Form().RetryTimer1Timer();  // still taken
    Form().MenuClick(MenuItemId::Aktiv1);
    ASSERT_EQ(tray.Messages.size(), 1u);
    EXPECT_TRUE(tray.Messages[0].starts_with("Kippwerk: Strg+Alt+T ist bereits belegt: "))
        << tray.Messages[0];
    EXPECT_THAT(tray.MessageKinds, ElementsAre(MessageKind::Warning));

    platform.Taken.clear();
    // Getting the keys makes a later loss news again. Without this success in between, HotKeyLost
    // would add no second message.
    Form().RetryTimer1Timer();
    platform.Taken.insert({3, 0x54});
    platform.Registered.clear();
    Form().HotKeyLost();
    EXPECT_EQ(tray.Messages.size(), 2u);
    EXPECT_EQ(tray.Messages[1], tray.Messages[0]);
}

TEST_F(KippFormTest, KeysAnsweredLaterAreNewsAgainOnlyOnceGranted) {
    answeredLater = true;
    Form().TrayHostPresent(false);
    Create();
    Form().HotKeyLost();  // the compositor refuses what it was asked
    EXPECT_EQ(tray.Messages.size(), 1u);
    // Each retry is accepted at once and refused later: the same news.
    for (int retry = 0; retry < 3; ++retry) {
        // Accepted at once, but not granted yet. If this alone counted as success, each refusal
        // that follows would repeat the message.
        Form().RetryTimer1Timer();
        Form().HotKeyLost();
    }
    EXPECT_EQ(tray.Messages.size(), 1u);
    Form().RetryTimer1Timer();
    // The real answer: only now are the keys held, so the next loss is told again.
    Form().HotKeyGranted();
    Form().HotKeyLost();  // held, then lost to another program
    EXPECT_EQ(tray.Messages.size(), 2u);
    EXPECT_NE(tray.Messages[1].find("ist bereits belegt"), std::string::npos);
}

TEST_F(KippFormTest, ATrayHostThatGoesLeavesTheTooltipsNoticesToAMessage) {
    platform.Taken.insert({3, 0x54});
    Create();
    EXPECT_TRUE(tray.Messages.empty());  // the tooltip tells it
    // What stood only in the tooltip can no longer be seen once the host is gone, so the pending
    // notice is sent as a message at that moment.
    Form().TrayHostPresent(false);
    ASSERT_EQ(tray.Messages.size(), 1u);
    EXPECT_NE(tray.Messages[0].find("ist bereits belegt"), std::string::npos);
}

TEST_F(KippFormTest, AWayNoticeToldInFullIsOneMessage) {
    Form().TrayHostPresent(false);
    Create();
    // The short text is meant for the tooltip and the long one for the message. Without a tooltip
    // only the long one is told, not both.
    Form().WayNotice("GNOME-Erweiterung: bitte ab- und wieder anmelden",
                     "Die GNOME-Erweiterung von Kippwerk ist neu: bitte einmal ab- und wieder "
                     "anmelden.");
    Form().WayNotice(std::nullopt);
    // Without a long text the short one becomes the message, with a full stop added. Taking the
    // previous notice back told nothing.
    Form().WayNotice("GNOME-Erweiterung ist ausgeschaltet");
    Form().Tell("Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.",
                MessageKind::Information);
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: Die GNOME-Erweiterung von Kippwerk ist neu: bitte einmal "
                            "ab- und wieder anmelden.",
                            "Kippwerk: GNOME-Erweiterung ist ausgeschaltet.",
                            "Kippwerk: Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet."));
    // Notices go out as warnings, while Tell passes on the kind that its caller gave.
    EXPECT_THAT(tray.MessageKinds,
                ElementsAre(MessageKind::Warning, MessageKind::Warning, MessageKind::Information));
}

TEST_F(KippFormTest, LossIsIgnoredByAStartThatEndsAtOnceAndAfterDestroy) {
    app.Terminate();
    Create();
    // This start never held the hotkey, and after FormDestroy it is given up for good. Taking
    // either call for a loss would start a timer that nothing stops.
    Form().HotKeyLost();
    Form().FormDestroy();
    Form().HotKeyLost();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
    EXPECT_TRUE(timer.Calls.empty());
}

TEST_F(KippFormTest, DestroyStopsTheRetryTimer) {
    platform.Taken.insert({3, 0x54});
    Create();
    // The timer must not outlive the form's work: a tick after this point would register the
    // hotkey again.
    Form().FormDestroy();
    EXPECT_THAT(timer.Calls, ElementsAre("Start 60000", "Stop"));
}

TEST_F(KippFormTest, RefusedHotKeyIsNamedInTheTooltipInBothStates) {
    platform.Taken.insert({3, 0x54});
    Create();
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().MenuClick(MenuItemId::Aktiv1);
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv\nStrg+Alt+T ist bereits belegt",
                                        "Kippwerk - Inaktiv\nStrg+Alt+T ist bereits belegt",
                                        "Kippwerk - Aktiv\nStrg+Alt+T ist bereits belegt"));
}

TEST_F(KippFormTest, RefusalWithAktivOffFromTheFile) {
    platform.Taken.insert({3, 0x59});
    // Lower case and spaces around the plus signs are accepted. The value is the same as
    // Ctrl+Alt+Y, whose key is 0x59.
    ini.Values["General"]["HotKey"] = "ctrl + alt + y";
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv\nStrg+Alt+Y ist bereits belegt"));
}

TEST_F(KippFormTest, TooltipStaysWithin127Characters) {
    platform.Taken.insert({3, 0x54});
    // The state line and its line break take 17 characters, the 100 x make 117 and the umlaut 118,
    // so the limit lies behind the umlaut. It takes two bytes in UTF-8, so a limit counted in
    // bytes would cut one character too early.
    localizedText = [](std::uint32_t) {
        return std::string(100, 'x') + "ä" + std::string(100, 'y');
    };
    Create();
    const std::string& hint = tray.Hints.back();
    std::size_t characters = 0;
    // Counts the bytes that do not continue a UTF-8 character, which have the form 10xxxxxx. The
    // sum is the number of characters, not of bytes.
    for (unsigned char c : hint) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 127u);
    EXPECT_EQ(hint.rfind("Kippwerk - Aktiv\n", 0), 0u);
}

TEST_F(KippFormTest, PressOnTheDesktopOrAPanelDoesNothing) {
    Create();
    windows.Foreground = 8;
    // The desktop and panels are windows too and can be in the foreground, so the kind is checked
    // before a press acts.
    windows.Kinds[8] = WindowKind::Desktop;
    Press();
    windows.Kinds[8] = WindowKind::Panel;
    Press();
    EXPECT_TRUE(windows.Calls.empty());
}

// The mode before the click, and the caption that the message names as kept.
struct RefusedModeCase {
    MenuItemId Before;
    std::uint8_t ModeBefore;
    const char* KeptCaption;
};

class RefusedAllUsersTest : public KippFormTest,
                            public ::testing::WithParamInterface<RefusedModeCase> {};

TEST_P(RefusedAllUsersTest, MarkStaysOnTheModeInForceAndAMessageSaysWhy) {
    Create();
    Form().MenuClick(GetParam().Before);
    // The rights are withdrawn only after the first click, so that the earlier mode could be
    // applied without a refusal.
    autostart.MachineWritable = false;
    Form().MenuClick(MenuItemId::Autostart2);
    EXPECT_EQ(Form().AutostartMode, GetParam().ModeBefore);
    ExpectInvariants();
    EXPECT_THAT(
        tray.Messages,
        ElementsAre(std::string("Kippwerk: „Autostart für alle Benutzer“ war nicht möglich: "
                                "keine Schreibrechte für machine-store. Es bleibt bei „") +
                    GetParam().KeptCaption + "“."));
    Form().MenuClick(MenuItemId::Autostart2);  // each refusal is told once
    EXPECT_EQ(tray.Messages.size(), 2u);
    Form().Close();
    // The close stores the mode kept, so the next start does not try the refused one again.
    EXPECT_EQ(ini.Values["General"]["Autostart"], std::to_string(GetParam().ModeBefore));
}

INSTANTIATE_TEST_SUITE_P(Modes, RefusedAllUsersTest,
                         ::testing::Values(RefusedModeCase{MenuItemId::Autostart0, 0,
                                                           "Kein Autostart"},
                                           RefusedModeCase{MenuItemId::Autostart1, 1,
                                                           "Autostart für aktuellen Benutzer"}));

TEST_F(KippFormTest, RefusedStoredModeIsToldAtTheStartAndStaysChosen) {
    ini.Values["General"]["Autostart"] = "2";
    autostart.MachineWritable = false;
    Create();
    // At the start there is no earlier mode to fall back to, so the choice from the file stays,
    // and the message lacks the sentence that names a kept mode.
    EXPECT_EQ(Form().AutostartMode, 2);
    ExpectInvariants();
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: „Autostart für alle Benutzer“ war nicht möglich: "
                            "keine Schreibrechte für machine-store."));
}

TEST_F(KippFormTest, UnwritableSettingsFileIsToldOncePerFailure) {
    Create();
    ini.WritesAllowed = 0;
    EXPECT_FALSE(Form().SaveSettingsFile());
    EXPECT_FALSE(Form().SaveSettingsFile());
    // The close tries a third save, which fails for the same reason and is not told again.
    Form().Close();
    EXPECT_THAT(tray.Messages, ElementsAre("Kippwerk: Die Einstellungen konnten nicht gespeichert "
                                           "werden: memory.ini ist nicht beschreibbar."));
    ini.WritesAllowed = -1;
    // A successful save ends the series of failures, so the next refusal counts as a new one.
    EXPECT_TRUE(Form().SaveSettingsFile());
    ini.WritesAllowed = 0;
    EXPECT_FALSE(Form().SaveSettingsFile());  // a new failure after a success
    EXPECT_EQ(tray.Messages.size(), 2u);
}

TEST(PopupMenuTest, ItemsCaptionsAndRadioGroup) {
    TPopupMenu menu;
    std::vector<std::string> captions;
    for (const TMenuItem& item : menu.Items()) captions.push_back(item.Caption);
    EXPECT_THAT(captions, ElementsAre("Aktiv", "Sound", "-", "Kein Autostart",
                                      "Autostart für aktuellen Benutzer",
                                      "Autostart für alle Benutzer", "-", "Kippwerk beenden"));

    std::vector<std::pair<MenuItemId, bool>> changes;
    menu.OnCheckChanged = [&](MenuItemId id, bool checked) { changes.emplace_back(id, checked); };
    // No radio item is marked in a new menu, so this first call reports one change. The next one
    // reports two, the old mark going before the new one comes, so a listener never sees two marks
    // in the group.
    menu.SetChecked(MenuItemId::Autostart0, true);
    menu.SetChecked(MenuItemId::Autostart2, true);
    menu.SetChecked(MenuItemId::Autostart2, true);  // already set: nothing
    EXPECT_THAT(changes, ElementsAre(std::make_pair(MenuItemId::Autostart0, true),
                                     std::make_pair(MenuItemId::Autostart0, false),
                                     std::make_pair(MenuItemId::Autostart2, true)));
    // Both are ticked in a new menu already. Setting a radio item clears only the items of its own
    // group.
    EXPECT_TRUE(menu.Checked(MenuItemId::Aktiv1));  // not a radio item: untouched
    EXPECT_TRUE(menu.Checked(MenuItemId::Sound1));
}

// A value written by hand while the program runs is put in force as the
// file is read anew; the program writes nothing back and tells nothing.
struct HandEditCase {
    // Key and Value are what the user writes under "General"; the two flags are what must be in
    // force after the file is read.
    const char* Name;
    const char* Key;
    const char* Value;
    bool ActiveEnabled;
    bool SoundEnabled;
};

class HandEditTest : public KippFormTest, public ::testing::WithParamInterface<HandEditCase> {};

TEST_P(HandEditTest, AppliesWithoutASave) {
    const HandEditCase& c = GetParam();
    Create();
    // Changes the stored values directly, which the list of writes does not record. That list
    // therefore shows only what the form itself wrote.
    ini.Values["General"][c.Key] = c.Value;
    Form().SettingsFileChanged();
    EXPECT_EQ(Form().ActiveEnabled, c.ActiveEnabled);
    EXPECT_EQ(Form().SoundEnabled, c.SoundEnabled);
    ExpectInvariants();
    EXPECT_TRUE(ini.Writes.empty());
    EXPECT_TRUE(tray.Messages.empty());
    // The press acts on "Aktiv" and sounds on "Sound" as the file says.
    windows.Foreground = 5;
    Press();
    const std::vector<std::string> acted = {"TopMost 5", "Beep"};
    const std::vector<std::string> actedSilently = {"TopMost 5"};
    // Off means no call at all, with the sound setting playing no part. On, the press flips the
    // window, and the beep follows the sound setting.
    EXPECT_EQ(windows.Calls, !c.ActiveEnabled ? std::vector<std::string>{}
                             : c.SoundEnabled ? acted
                                              : actedSilently);
}

// A text that is no number is read as the default, so "nein" leaves "Aktiv" on.
INSTANTIATE_TEST_SUITE_P(Values, HandEditTest,
                         ::testing::Values(HandEditCase{"AktivOff", "Aktiv", "0", false, true},
                                           HandEditCase{"SoundOff", "Sound", "0", true, false},
                                           HandEditCase{"NotANumberIsTheDefault", "Aktiv", "nein",
                                                        true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KippFormTest, AktivWrittenBackOnByHandActsAgain) {
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    ini.Values["General"]["Aktiv"] = "1";
    Form().SettingsFileChanged();
    // Exactly two tooltips: the one from the creation and the one from reading the file again.
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv", "Kippwerk - Aktiv"));
    windows.Foreground = 5;
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
    EXPECT_TRUE(ini.Writes.empty());
}

// The program's own save comes back as a change of the file: read back, it
// changes nothing and tells nothing.
TEST_F(KippFormTest, OwnSaveReadBackChangesNothing) {
    Create();
    Form().MenuClick(MenuItemId::Aktiv1);
    // Copies, not references, so that they keep the state before the file is read back.
    const auto hints = tray.Hints;
    const auto writes = ini.Writes;
    // Were this to save again, the save would be reported as another change of the file, and the
    // two would go on triggering each other.
    Form().SettingsFileChanged();
    EXPECT_EQ(tray.Hints, hints);
    EXPECT_EQ(ini.Writes, writes);
    EXPECT_TRUE(tray.Messages.empty());
    EXPECT_FALSE(Form().ActiveEnabled);
    ExpectInvariants();
}

// A file that went away or cannot be read keeps what is in force, and is not
// written anew by the change.
struct LostFileCase {
    // Missing stands for a file that went away, Unreadable for one that is there but cannot be
    // read.
    const char* Name;
    bool Missing;
    bool Unreadable;
};

class LostFileTest : public KippFormTest, public ::testing::WithParamInterface<LostFileCase> {};

TEST_P(LostFileTest, KeepsWhatIsInForce) {
    ini.Values["General"]["Aktiv"] = "0";
    ini.Values["General"]["Sound"] = "0";
    Create();
    // Without the stored values, a plain read would give the defaults and switch both settings on.
    // That both stay off shows that the form checks the state of the file first.
    ini.Values.clear();
    ini.Missing = GetParam().Missing;
    ini.Unreadable = GetParam().Unreadable;
    Form().SettingsFileChanged();
    EXPECT_FALSE(Form().ActiveEnabled);
    EXPECT_FALSE(Form().SoundEnabled);
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv"));
    EXPECT_TRUE(tray.Messages.empty());
    EXPECT_TRUE(ini.Writes.empty());
    ExpectInvariants();
    // Back with a value changed by hand: followed again.
    ini.Missing = ini.Unreadable = false;
    ini.Values["General"]["Aktiv"] = "1";
    ini.Values["General"]["Sound"] = "0";
    Form().SettingsFileChanged();
    EXPECT_TRUE(Form().ActiveEnabled);
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Values, LostFileTest,
                         ::testing::Values(LostFileCase{"Deleted", true, false},
                                           LostFileCase{"Unreadable", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The rules' items as the menu shows them when it opens over a window.
class KippFormRulesTest : public KippFormTest {
  protected:
    // Runs before any test can build the form, so the address is in place when the wiring reads
    // it.
    KippFormRulesTest() { ruled = &ruledWindows; }
    // Turns the rules' part of the menu into plain lines: "[x] " for a tick, two spaces for an
    // item of the submenu, " (grey)" for one that cannot be clicked.
    std::vector<std::string> HeadCaptions() const {
        std::vector<std::string> captions;
        for (const TMenuItem& item : form->PopupMenu1.Head()) {
            captions.push_back((item.Checked ? "[x] " : "") + item.Caption +
                               (item.Enabled ? "" : " (grey)"));
            for (const TMenuItem& sub : item.SubItems)
                captions.push_back("  " + std::string(sub.Checked ? "[x] " : "") + sub.Caption +
                                   (sub.Enabled ? "" : " (grey)"));
        }
        return captions;
    }
    FakeRuledWindows ruledWindows;
};

TEST_F(KippFormRulesTest, TickingMakesARuleAndUntickingEndsIt) {
    ruledWindows.Add(1, "Rechner", "Rechner");
    ruledWindows.Add(2, "Rechner", "Zweites");
    ruledWindows.Add(3, "xterm", "Terminal", true);
    Create();
    // The argument is the window the menu opens over; its program gets the first item. The list
    // below holds only windows that are on top, so neither of the two "Rechner" windows is in it
    // yet.
    Form().MenuOpening(1);
    EXPECT_THAT(HeadCaptions(),
                ElementsAre("\u201ERechner\u201C immer im Vordergrund", "Immer im Vordergrund",
                            "  Alle lösen", "  -", "  Terminal \u2013 xterm", "-"));
    Form().MenuClick(MenuItemId::ProgramRule);
    // The rule acts on both windows of the program, not just the one the menu was opened over.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1", "up 2"));
    EXPECT_THAT(ini.Writes, ElementsAre("Regel1=Rechner"));
    EXPECT_TRUE(windows.Calls.empty());  // no sound for a rule

    // The captions and ticks are made anew at each opening, so the effect of the click shows only
    // after this call. Window 2 belongs to the same program, so the item is the same.
    Form().MenuOpening(2);
    EXPECT_THAT(
        HeadCaptions(),
        ElementsAre("[x] \u201ERechner\u201C immer im Vordergrund", "Immer im Vordergrund",
                    "  Alle lösen", "  -", "  [x] Rechner \u2013 Rechner (per Regel)",
                    "  [x] Zweites \u2013 Rechner (per Regel)", "  Terminal \u2013 xterm", "-"));
    ruledWindows.Calls.clear();
    Form().MenuClick(MenuItemId::ProgramRule);
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("down 1", "down 2"));
    // The second record, with a minus, is the removal of the line. The other settings are not
    // written for a rule.
    EXPECT_THAT(ini.Writes, ElementsAre("Regel1=Rechner", "-Regel1"));
    EXPECT_FALSE(Form().Rules().HasProgramRule("Rechner"));
}

// The program's item owns the whole-program line only: a title pattern
// written by hand neither ticks it nor goes with it.
TEST_F(KippFormRulesTest, TheProgramsItemLeavesTitlePatternsAlone) {
    ini.Values["Immer im Vordergrund"]["Regel1"] = "Viele | *Besprechung*";
    ruledWindows.Add(1, "Viele", "Besprechung");
    ruledWindows.Add(2, "Viele", "Posteingang");
    Create();  // the pattern puts its window up
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1"));
    Form().MenuOpening(2);
    // No tick, although a rule for "Viele" exists: it covers only some of the program's windows.
    EXPECT_EQ(HeadCaptions().front(), "\u201EViele\u201C immer im Vordergrund");

    Form().MenuClick(MenuItemId::ProgramRule);
    // The new line gets the next free number, so the pattern in "Regel1" is not overwritten.
    EXPECT_THAT(ini.Writes, ElementsAre("Regel2=Viele"));
    // Window 1 is up through the pattern already, so the new rule has only window 2 left to raise.
    EXPECT_EQ(ruledWindows.Calls.back(), "up 2");
    Form().MenuOpening(2);
    EXPECT_EQ(HeadCaptions().front(), "[x] \u201EViele\u201C immer im Vordergrund");

    ruledWindows.Calls.clear();
    Form().MenuClick(MenuItemId::ProgramRule);
    EXPECT_THAT(ini.Writes, ElementsAre("Regel2=Viele", "-Regel2"));
    EXPECT_EQ(ini.Values["Immer im Vordergrund"]["Regel1"], "Viele | *Besprechung*");
    // The window the pattern keeps stays up.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("down 2"));
}

// i3 keeps no window on top: the item is greyed and says why, and rules in
// the file are told once instead of kept in silence.
TEST_F(KippFormRulesTest, AWindowManagerThatKeepsNothingOnTopGreysTheItemAndSaysWhy) {
    // Makes the window manager one that cannot keep windows above others. The rule in the file is
    // then known but has no effect.
    ruledWindows.WindowManagerKeepsAbove = false;
    ini.Values["Immer im Vordergrund"]["Regel1"] = "Rechner";
    ruledWindows.Add(1, "Rechner", "Rechner");
    Create();
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: Die Regeln wirken hier nicht: Dieser Fenstermanager "
                            "h\u00E4lt keine Fenster im Vordergrund."));
    Form().MenuOpening(1);
    EXPECT_THAT(HeadCaptions(),
                ElementsAre("[x] \u201ERechner\u201C immer im Vordergrund (grey)",
                            "Dieser Fenstermanager h\u00E4lt keine Fenster im Vordergrund (grey)",
                            "Immer im Vordergrund", "  Alle l\u00F6sen", "  -",
                            "  [x] Rechner \u2013 Rechner (per Regel)", "-"));
    // Sends the click past the greyed item. The rule must stay as it is, or it would be lost by a
    // click that the menu does not offer.
    Form().MenuClick(MenuItemId::ProgramRule);  // a click that got through anyway
    EXPECT_TRUE(ini.Writes.empty());
    Form().MenuOpening(1);
    EXPECT_EQ(tray.Messages.size(), 1u);
}

TEST_F(KippFormRulesTest, NoProgramItemWithoutAnApplicationWindowAndNoneOnTop) {
    Create();
    Form().MenuOpening(0);
    EXPECT_THAT(HeadCaptions(), ElementsAre("Immer im Vordergrund", "  (keine) (grey)", "-"));
    // An unknown window is treated like 0, no window at all: there is no item for a program, and
    // the empty list is shown greyed.
    Form().MenuOpening(42);  // not an application window
    EXPECT_THAT(HeadCaptions(), ElementsAre("Immer im Vordergrund", "  (keine) (grey)", "-"));
}

TEST_F(KippFormRulesTest, TheListTakesDownAndRulesDoNotFightIt) {
    ini.Values["Immer im Vordergrund"]["Regel1"] = "Rechner";
    ruledWindows.Add(1, "Rechner");
    ruledWindows.Add(2, "xterm", "", true);
    ruledWindows.Add(3, "xclock", "", true);
    Create();  // the rule puts the existing window up
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1"));
    Form().MenuOpening(0);
    // The 0 is a place in the list that the last opening built, not a window's number. It picks
    // window 1, the first of the three on top.
    Form().MenuClick(MenuItemId::OnTopWindow, 0);
    // Activating the window does not bring the rule back into play: once the user has taken a
    // window down, the rule leaves it there.
    Form().WindowActivated(1);
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1", "down 1"));
    Form().MenuOpening(0);
    Form().MenuClick(MenuItemId::AllDown);
    // Taking everything down skips window 1, which is down already. The rule itself stays, as the
    // next check shows.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1", "down 1", "down 2", "down 3"));
    EXPECT_TRUE(Form().Rules().HasProgramRule("Rechner"));
    // A new window of the program still goes up.
    ruledWindows.Add(4, "Rechner");
    // The user's decision belongs to the one window taken down. Window 4 is new, so the rule
    // raises it.
    Form().WindowAppeared(4);
    EXPECT_EQ(ruledWindows.Calls.back(), "up 4");
}

TEST_F(KippFormRulesTest, OffAppliesNoRuleAndTheHotKeysTakeDownHolds) {
    ini.Values["Immer im Vordergrund"]["Regel1"] = "Rechner";
    ini.Values["General"]["Aktiv"] = "0";
    ruledWindows.Add(1, "Rechner");
    Create();
    Form().WindowAppeared(1);
    EXPECT_TRUE(ruledWindows.Calls.empty());
    // Switching on runs the rules over the windows already open, which makes up for the window
    // that appeared while off.
    Form().MenuClick(MenuItemId::Aktiv1);  // on again: the rule applies
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1"));
    // The hotkey takes it down: it stays down when activated.
    windows.Foreground = 1;
    // The two fakes keep their own state. The window is marked as on top here so that the press
    // takes it down, not up.
    windows.TopMost.insert(1);
    Press();
    // Carries the result of the press over to the rules' fake by hand, as the press changed only
    // the other one. The activation then finds the window down and must leave it there.
    ruledWindows.Windows.at(1).Above = false;
    Form().WindowActivated(1);
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1"));
}

TEST_F(KippFormRulesTest, AnUnreadableRuleIsToldInTheTooltip) {
    // There is no program before the bar, so the line cannot be read. It is skipped and reported,
    // but stays in the file for the user to correct.
    ini.Values["Immer im Vordergrund"]["Regel1"] = "| nur Muster";
    Create();
    EXPECT_EQ(tray.Hints.back(),
              "Kippwerk - Aktiv\nRegel \u201ERegel1=| nur Muster\u201C nicht lesbar, übersprungen");
    EXPECT_TRUE(ini.Writes.empty());  // kept as it is
}

// Rules written by hand while the program runs: a window newly ruled goes up
// as at the start, one that only a removed rule kept goes down as when the
// item is unticked, and the rest is left alone.
TEST_F(KippFormRulesTest, RulesWrittenByHandApplyAndTheirRemovalTakesDown) {
    ruledWindows.Add(1, "Rechner", "Rechner");
    ruledWindows.Add(2, "Viele", "Besprechung");
    ruledWindows.Add(3, "Viele", "Posteingang");
    ruledWindows.Add(4, "xterm", "Terminal", true);  // up by a press: no rule's
    Create();
    auto& rules = ini.Values["Immer im Vordergrund"];
    rules["Regel1"] = "Rechner";
    rules["Regel2"] = "Viele | *Besprechung*";
    Form().SettingsFileChanged();
    // Window 3 does not match the pattern, and window 4 belongs to a program without a rule, so
    // neither is touched.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("up 1", "up 2"));
    Form().MenuOpening(1);
    EXPECT_EQ(HeadCaptions().front(), "[x] \u201ERechner\u201C immer im Vordergrund");

    ruledWindows.Calls.clear();
    rules.erase("Regel1");
    rules["Regel2"] = "Viele";  // now every window of it
    Form().SettingsFileChanged();
    // Window 1 lost its rule and goes down. Window 3 is newly covered and goes up, while window 2
    // was up before and stays covered, so it gets no call.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("down 1", "up 3"));
    Form().MenuOpening(1);
    EXPECT_EQ(HeadCaptions().front(), "\u201ERechner\u201C immer im Vordergrund");
    EXPECT_TRUE(ini.Writes.empty());
    EXPECT_TRUE(tray.Messages.empty());
}

// Written while "Aktiv" is off, a rule waits for it as at the start; a window
// the user took down yields to the new rule as to one made in the menu.
TEST_F(KippFormRulesTest, ARuleWrittenByHandWaitsForAktivAndOutranksATakeDown) {
    ini.Values["General"]["Aktiv"] = "0";
    ruledWindows.Add(1, "Rechner", "", true);
    Create();
    Form().MenuOpening(0);
    // The take-down comes before the rule is written. That order matters: with a rule that exists
    // already, the window would stay down.
    Form().MenuClick(MenuItemId::OnTopWindow, 0);  // taken down by the user
    ini.Values["Immer im Vordergrund"]["Regel1"] = "Rechner";
    Form().SettingsFileChanged();
    // The rule has been read but waits, as "Aktiv" is still off. The single call is the take-down
    // from the menu.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("down 1"));
    ini.Values["General"]["Aktiv"] = "1";
    Form().SettingsFileChanged();
    // Two things had to happen for this: the new rule cancelled the earlier take-down, and
    // switching on through the file applied it as a click would.
    EXPECT_THAT(ruledWindows.Calls, ElementsAre("down 1", "up 1"));
}

// A damaged line written by hand is told as at the start, once however often
// the file is read again.
TEST_F(KippFormRulesTest, AnUnreadableRuleWrittenByHandIsToldOnce) {
    // Set before the creation, which builds the form. The tooltip is still written, but since the
    // host does not show it, the notice also goes out as a message.
    trayHostShowsTooltips = false;
    Create();
    ini.Values["Immer im Vordergrund"]["Regel1"] = "| nur Muster";
    Form().SettingsFileChanged();
    // The second reading finds the same damaged line, and neither a tooltip nor a message is
    // added.
    Form().SettingsFileChanged();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv",
                                        "Kippwerk - Aktiv\nRegel \u201ERegel1=| nur "
                                        "Muster\u201C nicht lesbar, übersprungen"));
    EXPECT_THAT(tray.Messages,
                ElementsAre("Kippwerk: Die Regel \u201ERegel1=| nur Muster\u201C in memory.ini "
                            "ist nicht lesbar und wird übersprungen."));
    EXPECT_TRUE(ini.Writes.empty());
}

}  // namespace
}  // namespace kippwerk

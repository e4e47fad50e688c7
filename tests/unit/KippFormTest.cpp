#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Fakes.h"
#include "KippForm.h"

namespace kippwerk {
namespace {

using ::testing::ElementsAre;
using namespace kippwerk::testing;

const std::string kCommand = "\"C:\\Kippwerk\\Kippwerk.exe\"";

class KippFormTest : public ::testing::Test {
  protected:
    KippFormTest() { app.Title = "Kippwerk"; }

    TKippF& Form() {
        if (!form) {
            form = std::make_unique<TKippF>(
                KippFormPlatform{app, manager, tray, windows, autostart,
                                 [this](const std::string& title) {
                                     openedTitles.push_back(title);
                                     return std::make_unique<FakeProfileStore>(ini);
                                 },
                                 [] { return kCommand; },
                                 [this](std::uint32_t code) { return localizedText(code); }});
        }
        return *form;
    }

    void Create() { Form().FormCreate(); }

    // A press of Ctrl+Alt+T as the platform delivers it.
    void Press() {
        ASSERT_FALSE(manager.Entries().empty());
        TMessage message;
        message.Msg = WM_HOTKEY_MESSAGE;
        message.WParam = manager.Entries()[0].Atom;
        message.LParam = static_cast<std::intptr_t>(HotKeyMessageLParam(3, 0x54));
        manager.WindowProcedure(message);
    }

    std::vector<MenuItemId> CheckedItems() const {
        std::vector<MenuItemId> checked;
        for (const TMenuItem& item : form->PopupMenu1.Items())
            if (item.Checked) checked.push_back(item.Id);
        return checked;
    }

    // What holds after the creation and after every handler.
    void ExpectInvariants() {
        const TKippF& f = *form;
        EXPECT_EQ(f.PopupMenu1.Checked(MenuItemId::Aktiv1), f.ActiveEnabled);
        EXPECT_EQ(static_cast<bool>(manager.OnHotKeyPressed), f.ActiveEnabled);
        EXPECT_EQ(tray.Hints.back(), f.ActiveEnabled ? "Kippwerk - Aktiv" : "Kippwerk - Inaktiv");
        EXPECT_EQ(f.PopupMenu1.Checked(MenuItemId::Sound1), f.SoundEnabled);
        const MenuItemId radios[] = {MenuItemId::Autostart0, MenuItemId::Autostart1,
                                     MenuItemId::Autostart2};
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(f.PopupMenu1.Checked(radios[mode]), f.AutostartMode == mode);
        EXPECT_THAT(platform.Registered,
                    ::testing::SizeIs(1));  // registered once, whatever Aktiv says
    }

    FakeMessageLoop loop;
    TApplication app{loop};
    FakeHotKeyPlatform platform;
    THotKeyManager manager{platform};
    FakeTray tray;
    FakeWindowSystem windows;
    FakeAutostartStore autostart;
    MemoryIni ini;
    std::vector<std::string> openedTitles;
    std::function<std::string(std::uint32_t)> localizedText = [](std::uint32_t code) {
        return "Strg+Alt+" + std::string(1, static_cast<char>(code & 0xFF));
    };
    std::unique_ptr<TKippF> form;
};

TEST_F(KippFormTest, CreationWithoutSettingsFile) {
    Create();
    EXPECT_THAT(openedTitles, ElementsAre("Kippwerk"));
    EXPECT_THAT(CheckedItems(),
                ElementsAre(MenuItemId::Aktiv1, MenuItemId::Sound1, MenuItemId::Autostart0));
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey49236");
    EXPECT_THAT(autostart.Calls, ElementsAre("machine delete Kippwerk", "user delete Kippwerk"));
    EXPECT_TRUE(ini.Writes.empty());  // reading writes nothing
    ExpectInvariants();
}

TEST_F(KippFormTest, AktivOffKeepsTheHotKeyRegisteredButPressesDoNothing) {
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    EXPECT_THAT(CheckedItems(), ElementsAre(MenuItemId::Sound1, MenuItemId::Autostart0));
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv"));
    ExpectInvariants();
    windows.Foreground = 5;
    Press();
    EXPECT_TRUE(windows.Calls.empty());
}

TEST_F(KippFormTest, StoredModeOutsideTheRangeMeansNoAutostart) {
    ini.Values["General"]["Autostart"] = "258";
    Create();
    EXPECT_EQ(Form().AutostartMode, 0);
    EXPECT_THAT(autostart.Calls, ElementsAre("machine delete Kippwerk", "user delete Kippwerk"));
    ExpectInvariants();
}

TEST_F(KippFormTest, StoredModeTwoWritesTheMachineEntryFromTheCurrentCommand) {
    ini.Values["General"]["Autostart"] = "0x2";
    Create();
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine set Kippwerk=" + kCommand, "user delete Kippwerk"));
    ExpectInvariants();
}

TEST_F(KippFormTest, PressFlipsTheForegroundWindowWithSoundUnlessSoundIsOff) {
    Create();
    windows.Foreground = 5;
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep"));
    Form().Sound1Click();
    Press();
    EXPECT_THAT(windows.Calls, ElementsAre("TopMost 5", "Beep", "NoTopMost 5"));
    ExpectInvariants();
}

TEST_F(KippFormTest, HandlerComparesWithTheHotKeyHolder) {
    Create();
    windows.Foreground = 5;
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
    Form().MenuClick(MenuItemId::Autostart1);
    ExpectInvariants();
    Form().MenuClick(MenuItemId::Autostart2);
    ExpectInvariants();
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine delete Kippwerk", "user set Kippwerk=" + kCommand,
                            "machine delete Kippwerk", "user set Kippwerk=" + kCommand,
                            "machine set Kippwerk=" + kCommand, "user delete Kippwerk"));
    EXPECT_TRUE(ini.Writes.empty());  // the file only at the close
}

TEST_F(KippFormTest, ExitItemSavesThenEndsTheApplication) {
    Create();
    Form().MenuClick(MenuItemId::Sound1);
    Form().MenuClick(MenuItemId::Autostart1);
    Form().MenuClick(MenuItemId::Kippwerkbeenden1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=0", "Aktiv=1", "Autostart=1"));
    EXPECT_TRUE(app.TerminateRequested());
    EXPECT_EQ(loop.QuitsPosted, 1);
}

TEST_F(KippFormTest, RefusedSaveStillEndsTheApplication) {
    Create();
    ini.WritesAllowed = 1;
    Form().Close();
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1"));
    EXPECT_TRUE(app.TerminateRequested());
}

TEST_F(KippFormTest, EndOfSessionSavesAndAlwaysAgrees) {
    Create();
    EXPECT_EQ(Form().FormQueryEndSession(), 1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=1", "Autostart=0"));
    EXPECT_TRUE(app.TerminateRequested());
}

TEST_F(KippFormTest, DestroyFlushesTheFileAndReleasesTheHotKeyAfterTheSave) {
    Create();
    Form().Close();
    Form().FormDestroy();
    EXPECT_EQ(ini.Flushes, 1);
    EXPECT_TRUE(platform.Registered.empty());
    EXPECT_TRUE(manager.Entries().empty());
}

TEST_F(KippFormTest, RefusedHotKeyLeavesMenuSettingsAndExitWorking) {
    platform.Taken.insert({3, 0x54});
    Create();
    EXPECT_TRUE(manager.Entries().empty());
    Form().MenuClick(MenuItemId::Aktiv1);
    Form().MenuClick(MenuItemId::Kippwerkbeenden1);
    EXPECT_THAT(ini.Writes, ElementsAre("Sound=1", "Aktiv=0", "Autostart=0"));
    Form().FormDestroy();
}

TEST_F(KippFormTest, StartThatEndsAtOnceTakesNoHotKeyButDoesTheRest) {
    ini.Values["General"]["Autostart"] = "1";
    app.Terminate();  // "/KippSetAndTerminate", or another instance runs
    Create();
    EXPECT_TRUE(platform.Calls.empty());
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Aktiv"));
    EXPECT_THAT(autostart.Calls,
                ElementsAre("machine delete Kippwerk", "user set Kippwerk=" + kCommand));
    EXPECT_TRUE(Form().PopupMenu1.Checked(MenuItemId::Autostart1));
    EXPECT_TRUE(ini.Writes.empty());
}

TEST_F(KippFormTest, ChosenHotKeyIsRegisteredAndComparedWith) {
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+Y";
    Create();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC059u);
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
    ini.Values["General"]["HotKey"] = "Ctrl+Alt+Foo";
    Create();
    EXPECT_EQ(Form().HotKey1.HotKey, 0xC054u);
    EXPECT_EQ(platform.Calls.front(), "AddAtom HotKeyManagerHotKey49236");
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
    ini.Values["General"]["HotKey"] = "ctrl + alt + y";
    ini.Values["General"]["Aktiv"] = "0";
    Create();
    EXPECT_THAT(tray.Hints, ElementsAre("Kippwerk - Inaktiv\nStrg+Alt+Y ist bereits belegt"));
}

TEST_F(KippFormTest, TooltipStaysWithin127Characters) {
    platform.Taken.insert({3, 0x54});
    localizedText = [](std::uint32_t) {
        return std::string(100, 'x') + "ä" + std::string(100, 'y');
    };
    Create();
    const std::string& hint = tray.Hints.back();
    std::size_t characters = 0;
    for (unsigned char c : hint) characters += (c & 0xC0) != 0x80;
    EXPECT_EQ(characters, 127u);
    EXPECT_EQ(hint.rfind("Kippwerk - Aktiv\n", 0), 0u);
}

TEST_F(KippFormTest, PressOnTheDesktopOrAPanelDoesNothing) {
    Create();
    windows.Foreground = 8;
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
    Form().Close();
    EXPECT_THAT(tray.Messages, ElementsAre("Kippwerk: Die Einstellungen konnten nicht gespeichert "
                                           "werden: memory.ini ist nicht beschreibbar."));
    ini.WritesAllowed = -1;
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
    menu.SetChecked(MenuItemId::Autostart0, true);
    menu.SetChecked(MenuItemId::Autostart2, true);
    menu.SetChecked(MenuItemId::Autostart2, true);  // already set: nothing
    EXPECT_THAT(changes, ElementsAre(std::make_pair(MenuItemId::Autostart0, true),
                                     std::make_pair(MenuItemId::Autostart0, false),
                                     std::make_pair(MenuItemId::Autostart2, true)));
    EXPECT_TRUE(menu.Checked(MenuItemId::Aktiv1));  // not a radio item: untouched
    EXPECT_TRUE(menu.Checked(MenuItemId::Sound1));
}

}  // namespace
}  // namespace kippwerk

// The hotkey as the settings file chooses it and as another program holds it:
// an unreadable value is told, a typing key is never taken, a taken hotkey is
// tried again when "Aktiv" is switched on and by the retry timer.

#include <windows.h>

#include <string>

#include "CaseSteps.h"
#include "Desktop.h"
#include "DriverCases.h"
#include "Files.h"
#include "KippwerkProcess.h"
#include "TargetWindow.h"

namespace e2e {
namespace {

using namespace steps;

// Under Wine's US layout the Ctrl key is named "Control".
const std::wstring kCtrlAltT = L"Control+Alt+T";

// A hotkey of the driver's own thread, as another program would hold it.
class HeldHotKey {
  public:
    HeldHotKey(UINT modifiers, UINT key) : Held_(RegisterHotKey(nullptr, kId, modifiers, key)) {}
    ~HeldHotKey() { Release(); }
    HeldHotKey(const HeldHotKey&) = delete;
    HeldHotKey& operator=(const HeldHotKey&) = delete;

    bool Held() const { return Held_; }
    void Release() {
        if (Held_) UnregisterHotKey(nullptr, kId);
        Held_ = false;
    }

  private:
    static constexpr int kId = 0x0B11;
    bool Held_;
};

bool Free(UINT modifiers, UINT key) {
    return HeldHotKey(modifiers, key).Held();
}

// The retry timer's interval for the programs that the case starts.
class RetryInterval {
  public:
    explicit RetryInterval(const wchar_t* milliseconds) {
        SetEnvironmentVariableW(L"KIPPWERK_RETRY_MS", milliseconds);
    }
    ~RetryInterval() { SetEnvironmentVariableW(L"KIPPWERK_RETRY_MS", nullptr); }
    RetryInterval(const RetryInterval&) = delete;
    RetryInterval& operator=(const RetryInterval&) = delete;
};

void ExpectFlip(TargetWindow& target, int flips) {
    target.ToForeground();
    PressHotKey();
    Check(WaitFor([&] { return target.Flips() >= flips; }, 10000), "the press did not flip");
}

// "A" alone would take the letter from every program: Ctrl+Alt+T applies and the tooltip says so.
void UnreadableHotKey(const Setting& setting) {
    const auto place = PrepareCase(setting, "unreadable-hotkey");
    WriteFileBytes(place.Ini, "[General]\r\nHotKey=A\r\n");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Aktiv\nHotKey \u201EA\u201C nicht lesbar, es gilt " + kCtrlAltT);
    Check(Free(0, 'A'), "Kippwerk took the plain A key");
    Check(!Free(MOD_CONTROL | MOD_ALT, 'T'), "Kippwerk does not hold Ctrl+Alt+T");
    TargetWindow target;
    ExpectFlip(target, 1);
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Inaktiv\nHotKey \u201EA\u201C nicht lesbar, es gilt " + kCtrlAltT);
    ExitThroughMenu(program);
}

// A value with an umlaut as Notepad saves it since Windows 10 1903 (UTF-8
// without a mark), and as older editors did (the ANSI code page): both read
// as "Ä". Wine's US layout has no key that types it, so the tooltip names
// the value as it was read.
void UmlautHotKeyInEitherEncoding(const Setting& setting) {
    const auto place = PrepareCase(setting, "umlaut-hotkey-in-either-encoding");
    const std::wstring told =
        L"Kippwerk - Aktiv\nHotKey \u201EStrg+Alt+\u00C4\u201C nicht lesbar, es gilt " + kCtrlAltT;
    for (const char* umlaut : {"\xC3\x84", "\xC4"}) {
        WriteFileBytes(place.Ini, std::string("[General]\r\nHotKey=Strg+Alt+") + umlaut + "\r\n");
        KippwerkProcess program(place.Exe);
        program.WaitReady();
        ExpectToolTip(told);
        ExitThroughMenu(program);
        Check(
            IniValue(SettingsText(place), "General", "HotKey") == std::string("Strg+Alt+") + umlaut,
            "the save changed the HotKey line");
    }
}

// The other program ends its hold; switching "Aktiv" on takes the hotkey at once.
void TakenHotKeyRetriedOnAktiv(const Setting& setting) {
    const auto place = PrepareCase(setting, "taken-hotkey-retried-on-aktiv");
    HeldHotKey other(MOD_CONTROL | MOD_ALT, 'T');
    Check(other.Held(), "Ctrl+Alt+T is already taken before the test");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    const std::wstring taken = L"\n" + kCtrlAltT + L" ist bereits belegt";
    ExpectToolTip(L"Kippwerk - Aktiv" + taken);

    other.Release();
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Inaktiv" + taken);  // switching off tries nothing
    Choose(Aktiv);
    ExpectToolTip(L"Kippwerk - Aktiv");
    Check(!Free(MOD_CONTROL | MOD_ALT, 'T'), "Kippwerk does not hold Ctrl+Alt+T after the retry");
    TargetWindow target;
    ExpectFlip(target, 1);
    ExitThroughMenu(program);
}

// Nobody touches the menu: the retry timer takes the hotkey once it is free.
void TakenHotKeyRetriedByTimer(const Setting& setting) {
    const auto place = PrepareCase(setting, "taken-hotkey-retried-by-timer");
    WriteFileBytes(place.Ini, "[General]\r\nAktiv=0\r\n");
    RetryInterval interval(L"700");
    HeldHotKey other(MOD_CONTROL | MOD_ALT, 'T');
    Check(other.Held(), "Ctrl+Alt+T is already taken before the test");
    KippwerkProcess program(place.Exe);
    program.WaitReady();
    ExpectToolTip(L"Kippwerk - Inaktiv\n" + kCtrlAltT + L" ist bereits belegt");
    Sleep(1500);  // a few ticks while it is still taken: nothing changes
    ExpectToolTip(L"Kippwerk - Inaktiv\n" + kCtrlAltT + L" ist bereits belegt");

    other.Release();
    ExpectToolTip(L"Kippwerk - Inaktiv");
    Check(!Free(MOD_CONTROL | MOD_ALT, 'T'), "Kippwerk does not hold Ctrl+Alt+T after the retry");
    Choose(Aktiv);
    TargetWindow target;
    ExpectFlip(target, 1);
    ExitThroughMenu(program);
}

}  // namespace

const std::vector<Case>& HotKeyChoiceCases() {
    static const std::vector<Case> cases = {
        {"unreadable-hotkey-told", UnreadableHotKey},
        {"umlaut-hotkey-in-either-encoding", UmlautHotKeyInEitherEncoding},
        {"taken-hotkey-retried-on-aktiv", TakenHotKeyRetriedOnAktiv},
        {"taken-hotkey-retried-by-timer", TakenHotKeyRetriedByTimer},
    };
    return cases;
}

}  // namespace e2e

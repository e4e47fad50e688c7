#pragma once
// The end-to-end cases: each starts Kippwerk from its own directory and acts
// on it as a user, the shell or another program would.

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Setting {
    std::wstring SourceExe;  // the Kippwerk.exe under test
    std::wstring WorkDir;    // each case gets a directory below it
};

struct Case {
    std::string Name;
    std::function<void(const Setting&)> Run;
    // Needs a set-up of its own (another user, a file made by root, a
    // screenshot taker) or ends what others need: run only when named.
    bool OnlyWhenNamed = false;
};

// The cases of the program's everyday use: hotkey, menu, settings, autostart, endings.
const std::vector<Case>& Cases();
// The hotkey that the settings file chooses, and a taken hotkey tried again.
const std::vector<Case>& HotKeyChoiceCases();
// Acting only on the user's window; a refused write told (UserWindowCases.cpp).
const std::vector<Case>& UserWindowCases();

}  // namespace e2e

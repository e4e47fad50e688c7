#pragma once
// The desktop's windows for the rules: visible top-level windows that show in
// the taskbar, each named by its program's file name without ".exe".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RuleKeeper.h"
#include "WindowSystem.h"

namespace kippwerk {

class Win32RuledWindows : public IRuledWindows {
  public:
    explicit Win32RuledWindows(WindowSystem& windows) : Windows_(windows) {}

    // In the desktop's order, topmost first.
    std::vector<RuledWindow> ApplicationWindows() override;
    std::optional<RuledWindow> Describe(WindowHandle window) override;
    // Never activates the window and makes no sound.
    bool SetAbove(WindowHandle window, bool above) override;

  private:
    WindowSystem& Windows_;
};

// "C:\Programme\Rechner.EXE" is "Rechner"; another extension stays.
std::wstring ProgramOfImagePath(std::wstring_view path);

}  // namespace kippwerk

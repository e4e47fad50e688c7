#pragma once
// The driver's own visible window: the foreground window that Kippwerk flips.
// It counts every move into or out of the topmost band that it is asked for.

#include <windows.h>

namespace e2e {

class TargetWindow {
  public:
    TargetWindow();
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    HWND Handle() const { return Handle_; }
    bool TopMost() const;
    // Moves into or out of the topmost band asked of this window so far.
    int Flips() const { return Flips_; }
    // Presses of a hotkey that this window registered.
    int HotKeys() const { return HotKeys_; }

    // Brings the window to the foreground and waits until it is there.
    void ToForeground();
    // Holds a hotkey (MOD_ flags and a virtual key) as another program
    // would; false when it is taken.
    bool HoldHotKey(UINT modifiers = MOD_CONTROL | MOD_ALT, UINT key = 'T');

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Handle_ = nullptr;
    int Flips_ = 0;
    int HotKeys_ = 0;
    bool HotKeyHeld_ = false;
};

}  // namespace e2e

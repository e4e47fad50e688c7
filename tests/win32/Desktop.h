#pragma once
// What the driver does on the desktop as a person would: waiting while its
// own window stays responsive, keys and mouse clicks through SendInput, the
// tray icon and its menu, and what the shell holds of the icon.

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace e2e {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Check(bool condition, const std::string& what);

// Polls the condition, handling the driver's own messages meanwhile; false on timeout.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 15000);
// Handles whatever messages are waiting.
void Pump();

// Ctrl+Alt and the key pressed and released.
void PressHotKey(WORD key = 'T');
// Ctrl+Alt+T held down: T repeats as a keyboard does, then everything is released.
void HoldHotKey(int repeats);
void TapKey(WORD virtualKey);

// Where the shell shows the (single) notification-area icon.
POINT TrayIconPoint();
// A right click on the icon; the menu is open when this returns.
void OpenTrayMenu();
// The pointer moved there, as a hand moves the mouse.
void MoveMouseTo(POINT at);
// A left click at that point of the screen.
void LeftClickAt(POINT at);
// A left click, or a left double click, on the icon.
void LeftClickTrayIcon(bool twice);
// Picks the item that stands `fromBottom` items above the last one (0: the
// last; separators not counted) of the open menu with arrow keys and Enter.
// Counted from the bottom: the items at the menu's top change with the windows.
void ChooseMenuItem(int fromBottom);
bool MenuOpen();

// The tooltip text that the shell holds for the icon.
std::wstring TrayToolTip();
// The text of the balloon that the shell shows beside an icon, read from the
// shell's own memory as its tooltip is; empty while none is shown.
std::wstring ShellBalloonText();

// Asks the shell whether it holds the icon of that window and id.
bool ShellHasIcon(HWND owner, UINT id);
// Makes the shell forget the icon, as a restarted taskbar would have.
void ShellForgetIcon(HWND owner, UINT id);
// The announcement of a new taskbar to every top-level window.
void BroadcastTaskbarCreated();

}  // namespace e2e

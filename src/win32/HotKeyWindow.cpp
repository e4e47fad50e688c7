#include "HotKeyWindow.h"

#include "Utf.h"

namespace kippwerk {

namespace {

constexpr UINT_PTR kReleaseTimer = 1;
// Short enough that a quick second press is not lost, and it runs only while a key is down.
constexpr UINT kReleasePollMilliseconds = 20;

}  // namespace

HotKeyWindow::HotKeyWindow() : Window_(L"KippwerkHotKeyWindow", L"", HWND_MESSAGE, 0) {
    Window_.OnMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return Receive(message, wParam, lParam);
    };
}

void HotKeyWindow::Bind(THotKeyManager* manager) {
    Manager_ = manager;
}

std::uint16_t HotKeyWindow::AddAtom(const std::string& name) {
    return GlobalAddAtomW(Utf16(name).c_str());
}

void HotKeyWindow::DeleteAtom(std::uint16_t atom) {
    GlobalDeleteAtom(atom);
}

bool HotKeyWindow::RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                                  std::uint16_t virtualKey) {
    // MOD_NOREPEAT: one message per press where the system honours it.
    return ::RegisterHotKey(Window_.Handle(), id, modifiers | MOD_NOREPEAT, virtualKey) != 0;
}

bool HotKeyWindow::UnregisterHotKey(std::uint16_t id) {
    Held_.erase(id);
    return ::UnregisterHotKey(Window_.Handle(), id) != 0;
}

std::intptr_t HotKeyWindow::DefaultHandling(const TMessage& message) {
    return DefWindowProcW(Window_.Handle(), message.Msg, message.WParam, message.LParam);
}

std::optional<LRESULT> HotKeyWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kReleaseTimer) {
        ForgetReleasedKeys();
        return 0;
    }
    if (message == WM_HOTKEY && SwallowRepeat(wParam, lParam))
        return DefWindowProcW(Window_.Handle(), message, wParam, lParam);
    if (!Manager_) return std::nullopt;

    TMessage record;
    record.Msg = message;
    record.WParam = wParam;
    record.LParam = lParam;
    Manager_->WindowProcedure(record);
    return record.Result;
}

// One flip per physical press: some systems ignore MOD_NOREPEAT and repeat the
// message while the keys are held, so further messages of a registration are
// dropped until its key has been seen released.
bool HotKeyWindow::SwallowRepeat(WPARAM id, LPARAM lParam) {
    if (Held_.contains(id)) return true;
    Held_[id] = HIWORD(lParam);
    SetTimer(Window_.Handle(), kReleaseTimer, kReleasePollMilliseconds, nullptr);
    return false;
}

void HotKeyWindow::ForgetReleasedKeys() {
    std::erase_if(Held_, [](const auto& held) {
        return (GetAsyncKeyState(static_cast<int>(held.second)) & 0x8000) == 0;
    });
    if (Held_.empty()) KillTimer(Window_.Handle(), kReleaseTimer);
}

}  // namespace kippwerk

#pragma once
// The hotkey manager's platform: a message-only window that holds the
// registrations, global atoms, and the default handling of its messages.

#include "WindowsApi.h"

#include <cstdint>
#include <map>

#include "HiddenWindow.h"
#include "HotKeyManager.h"

namespace kippwerk {

class HotKeyWindow : public IHotKeyPlatform {
  public:
    HotKeyWindow();

    // Every message of the window goes to this manager (none while null).
    void Bind(THotKeyManager* manager);

    std::uint16_t AddAtom(const std::string& name) override;
    void DeleteAtom(std::uint16_t atom) override;
    bool RegisterHotKey(std::uint16_t id, std::uint16_t modifiers,
                        std::uint16_t virtualKey) override;
    bool UnregisterHotKey(std::uint16_t id) override;
    std::intptr_t DefaultHandling(const TMessage& message) override;

  private:
    std::optional<LRESULT> Receive(UINT message, WPARAM wParam, LPARAM lParam);
    bool SwallowRepeat(WPARAM id, LPARAM lParam);
    void ForgetReleasedKeys();

    HiddenWindow Window_;
    THotKeyManager* Manager_ = nullptr;
    // Registrations whose key is still down since their last press, with that key.
    std::map<WPARAM, UINT> Held_;
};

// The manager with its window, in the order that keeps the window alive longer.
class HotKeyComponent {
  public:
    HotKeyComponent() { Window.Bind(&Manager); }
    ~HotKeyComponent() { Window.Bind(nullptr); }
    HotKeyComponent(const HotKeyComponent&) = delete;
    HotKeyComponent& operator=(const HotKeyComponent&) = delete;

    HotKeyWindow Window;
    THotKeyManager Manager{Window};
};

}  // namespace kippwerk

#pragma once
// Key names on X. The "scan code" of a key is its X keycode in the active
// layout; the US English layout is a built-in table whose codes are the
// virtual keys themselves. Neither needs loading, so nothing is ever unloaded.

#include <xcb/xcb_keysyms.h>

#include <memory>

#include "HotKeyText.h"
#include "XConnection.h"

namespace kippwerk {

class XKeyboardLayouts : public IKeyboardLayouts {
  public:
    static constexpr LayoutHandle kActiveLayout = 1;
    static constexpr LayoutHandle kUsEnglishLayout = 0x0409;

    explicit XKeyboardLayouts(XConnection& x);

    std::uint32_t ScanCode(std::uint32_t virtualKey) override;
    std::uint32_t ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) override;
    std::string KeyNameText(std::uint32_t value) override;
    LayoutHandle ActiveLayout() override { return Current_; }
    void ActivateLayout(LayoutHandle layout) override { Current_ = layout; }
    LayoutHandle LoadLayout(const std::string& id, std::uint32_t flags) override;
    void UnloadLayout(LayoutHandle) override {}
    std::vector<LayoutHandle> LoadedLayouts(int maxCount) override;

  private:
    // The keysym column of the active XKB group's unshifted level.
    int ActiveColumn();

    XConnection& X_;
    std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> Symbols_;
    LayoutHandle Current_ = kActiveLayout;
};

}  // namespace kippwerk

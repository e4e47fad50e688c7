#pragma once
// Key names on X. The "scan code" of a key is its X keycode in the active
// layout; the US English layout is a built-in table whose codes are the
// virtual keys themselves. Neither needs loading, so nothing is ever unloaded.
// Keys without a character get German names while the active layout is German.

#include <xcb/xcb_keysyms.h>

#include <memory>
#include <optional>
#include <string>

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

    // The virtual key of the key that types a character in the active layout.
    std::optional<std::uint32_t> KeyOfCharacter(char32_t character);

  private:
    using Symbols = std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)>;
    // The keyboard map as it is now: it changes with the layout while the program runs.
    Symbols CurrentSymbols() const;
    // The active XKB group; 0 without XKB.
    int ActiveGroup();
    // The keysym column of the active group's unshifted level.
    int ActiveColumn();
    // The active group's name says German ("German", "German (Austria)").
    bool GermanLayout();

    XConnection& X_;
    LayoutHandle Current_ = kActiveLayout;
};

}  // namespace kippwerk

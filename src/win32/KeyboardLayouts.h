#pragma once
// The keyboard-layout functions behind the hotkey text.

#include <optional>

#include "HotKeyText.h"

namespace kippwerk {

class KeyboardLayouts : public IKeyboardLayouts {
  public:
    std::uint32_t ScanCode(std::uint32_t virtualKey) override;
    std::uint32_t ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) override;
    std::string KeyNameText(std::uint32_t value) override;
    LayoutHandle ActiveLayout() override;
    void ActivateLayout(LayoutHandle layout) override;
    LayoutHandle LoadLayout(const std::string& id, std::uint32_t flags) override;
    void UnloadLayout(LayoutHandle layout) override;
    std::vector<LayoutHandle> LoadedLayouts(int maxCount) override;

    // The virtual key of the key that types a character, alone or with Shift,
    // in the calling thread's active layout.
    std::optional<std::uint32_t> KeyOfCharacter(char32_t character);
};

// Startup when made, Finish when gone: the unit's steps around the whole program.
class HotKeyTextUnit {
  public:
    explicit HotKeyTextUnit(THotKeyText& text) : Text_(text) { Text_.Startup(); }
    ~HotKeyTextUnit() { Text_.Finish(); }
    HotKeyTextUnit(const HotKeyTextUnit&) = delete;
    HotKeyTextUnit& operator=(const HotKeyTextUnit&) = delete;

  private:
    THotKeyText& Text_;
};

}  // namespace kippwerk

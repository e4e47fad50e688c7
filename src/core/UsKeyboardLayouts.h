#pragma once
// Key names where the compositor keeps the keyboard to itself: every layout
// is the US English one, whose "scan codes" are the virtual keys themselves.

#include "HotKeyText.h"

namespace kippwerk {

class UsKeyboardLayouts : public IKeyboardLayouts {
  public:
    static constexpr LayoutHandle kUsEnglishLayout = 0x0409;

    std::uint32_t ScanCode(std::uint32_t virtualKey) override;
    std::uint32_t ScanCodeIn(std::uint32_t virtualKey, LayoutHandle) override {
        return ScanCode(virtualKey);
    }
    std::string KeyNameText(std::uint32_t value) override;
    LayoutHandle ActiveLayout() override { return kUsEnglishLayout; }
    void ActivateLayout(LayoutHandle) override {}
    LayoutHandle LoadLayout(const std::string& id, std::uint32_t flags) override;
    void UnloadLayout(LayoutHandle) override {}
    std::vector<LayoutHandle> LoadedLayouts(int maxCount) override;
};

}  // namespace kippwerk

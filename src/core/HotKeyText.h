#pragma once
// Hotkey codes as text ("Ctrl+Alt+T"), in English or in the names of the
// active keyboard layout, and the unit's start-up and finishing steps.

#include <cstdint>
#include <string>
#include <vector>

namespace kippwerk {

using LayoutHandle = std::uintptr_t;

inline constexpr std::uint32_t kKlfNoTellShell = 0x80;
inline constexpr const char* kEnglishLayoutId = "00000409";

// The keyboard-layout operations that the rendering needs. Texts are UTF-8.
class IKeyboardLayouts {
  public:
    virtual ~IKeyboardLayouts() = default;
    // Scan code of a virtual key in the calling thread's active layout; 0 when none.
    virtual std::uint32_t ScanCode(std::uint32_t virtualKey) = 0;
    // The same in the given layout.
    virtual std::uint32_t ScanCodeIn(std::uint32_t virtualKey, LayoutHandle layout) = 0;
    // Name of the key whose scan code is in bits 16-23, bit 24 marking an extended key;
    // from the active layout.
    virtual std::string KeyNameText(std::uint32_t value) = 0;
    virtual LayoutHandle ActiveLayout() = 0;
    virtual void ActivateLayout(LayoutHandle layout) = 0;
    // Loads without activating and without telling the shell; the handle of an
    // already loaded layout equals its handle in the list.
    virtual LayoutHandle LoadLayout(const std::string& id, std::uint32_t flags) = 0;
    virtual void UnloadLayout(LayoutHandle layout) = 0;
    virtual std::vector<LayoutHandle> LoadedLayouts(int maxCount) = 0;
};

// "Browser Back" ... "Start Application 2" for virtual keys 166-183; empty otherwise.
std::string MediaKeyName(std::uint32_t virtualKey);

// The unit's state: one per process, started before the entry and finished at exit.
class THotKeyText {
  public:
    explicit THotKeyText(IKeyboardLayouts& layouts) : Layouts_(layouts) {}

    // Learns the localized modifier names and loads the US English layout.
    void Startup();
    // Unloads the US English layout when Startup loaded it.
    void Finish();

    std::string FormatHotKeyCode(std::uint32_t Code, bool Localized);

    std::string ShiftName = "Shift";
    std::string CtrlName = "Ctrl";
    std::string AltName = "Alt";
    std::string WinName = "Win";
    LayoutHandle EnglishLayout = 0;
    bool EnglishLayoutOwned = false;

  private:
    std::string KeyName(std::uint32_t virtualKey, bool localized);

    IKeyboardLayouts& Layouts_;
};

}  // namespace kippwerk

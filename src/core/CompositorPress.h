#pragma once
// One hotkey press as a compositor's helper (KWin's script, Kippwerk's GNOME
// Shell extension) reports it: the active window's state as the helper saw it,
// stood in for the window system while the core decides, and the answer that
// goes back. The sound waits until the helper reports the flip.

#include <functional>
#include <optional>
#include <string_view>

#include "TopMost.h"

namespace kippwerk {

// The answers to a press; anything else leaves the window alone.
inline constexpr std::string_view kPressAnswerAbove = "above";
inline constexpr std::string_view kPressAnswerNormal = "normal";

// The answer that puts a window up (true) or down (false); nothing leaves it alone.
constexpr std::string_view PressAnswer(std::optional<bool> above) {
    if (!above) return {};
    return *above ? kPressAnswerAbove : kPressAnswerNormal;
}

class CompositorPress : public IWindowSystem {
  public:
    // Where the sound goes once the helper has reported what it did.
    explicit CompositorPress(std::function<void(BeepKind)> sound) : Sound_(std::move(sound)) {}

    // A new press: whether a window may be flipped at all, and its state;
    // `window` names it where the helper's windows are known (0 where not), so
    // that the rules learn what the user did to it.
    void Begin(bool hasWindow, bool above, WindowHandle window = 0);
    // The answer for the helper: "above", "normal", or empty to leave the window alone.
    std::string_view Answer() const;
    // The helper's report: true when the window took the state it was given.
    void Flipped(bool changed);

    WindowHandle GetForegroundWindow() override { return HasWindow_ ? Window_ : 0; }
    // The helper offers only application windows: the desktop, panels and
    // Kippwerk's own windows never reach a press.
    WindowKind KindOf(WindowHandle) override { return WindowKind::Application; }
    bool IsTopMost(WindowHandle) override { return Above_; }
    bool SetTopMost(WindowHandle window, bool topMost) override;
    void Beep(BeepKind) override { SoundWanted_ = true; }

  private:
    // Stands for the active window where the helper's windows are not known.
    static constexpr WindowHandle kActiveWindow = ~WindowHandle{0};

    std::function<void(BeepKind)> Sound_;
    bool HasWindow_ = false;
    WindowHandle Window_ = kActiveWindow;
    bool Above_ = false;
    // The state the core gave the window; nothing while it gave none.
    std::optional<bool> Wanted_;
    // Set by the core's toggle, kept until the helper reports the flip.
    bool SoundWanted_ = false;
};

}  // namespace kippwerk

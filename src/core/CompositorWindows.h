#pragma once
// The windows that a compositor's helper (KWin's script, Kippwerk's GNOME Shell
// extension) reports, for the rules. Kippwerk cannot look at a Wayland
// compositor's windows itself, so it keeps what the helper told: each window
// under the helper's id, its program, title and state, and which one is
// active. A window that a rule puts up while the helper's report about it is
// being answered goes up through the answer, without a second call; any other
// change is sent.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RuleKeeper.h"
#include "TakenDownMarks.h"

namespace kippwerk {

class CompositorWindows : public IRuledWindows {
  public:
    // Sends a change to the helper; false when it cannot be sent.
    using Send = std::function<bool(const std::string& id, bool above)>;
    explicit CompositorWindows(Send send) : Send_(std::move(send)) {}
    // Marks of windows taken down kept in a file in this folder, for the next
    // run too; none without a folder.
    CompositorWindows(Send send, const std::filesystem::path& folder);

    // The helper's reports. Those that may bring a rule's change return the
    // answer for the helper: "above", "normal", or empty to leave the window alone.
    std::string_view Appeared(const std::string& id, std::string program, std::string title,
                              bool above);
    void Changed(const std::string& id, std::string title, bool above);
    // An empty id: no application window is active (the desktop is).
    std::string_view Activated(const std::string& id);
    void Closed(const std::string& id);
    // The helper is gone: what it told no longer holds.
    void Forget();

    // The application window that was active last; 0 when none is.
    WindowHandle Active() const { return Active_; }

    std::function<void(WindowHandle)> OnAppeared;
    std::function<void(WindowHandle)> OnActivated;
    std::function<void(WindowHandle)> OnTitleChanged;
    std::function<void(WindowHandle)> OnClosed;
    // A reported window's above state changed other than as Kippwerk set it.
    std::function<void(WindowHandle, bool)> OnAboveChanged;

    std::vector<RuledWindow> ApplicationWindows() override;
    std::optional<RuledWindow> Describe(WindowHandle window) override;
    bool SetAbove(WindowHandle window, bool above) override;
    void MarkTakenDown(WindowHandle window, bool taken) override;

  private:
    struct Known {
        std::string Id;
        RuledWindow Window;
    };
    // Runs `report` while the helper waits for an answer about `window`.
    std::string_view Answer(WindowHandle window, const std::function<void(WindowHandle)>& report);
    // What was told of the window no longer holds; its mark stays.
    void Drop(std::map<WindowHandle, Known>::iterator known);

    Send Send_;
    // In the order the windows appeared, which is the order they are listed in.
    std::map<WindowHandle, Known> ByHandle_;
    std::unordered_map<std::string, WindowHandle> ById_;
    WindowHandle Next_ = 1;
    WindowHandle Active_ = 0;
    WindowHandle Answering_ = 0;
    std::optional<bool> Wanted_;
    std::optional<TakenDownMarks> Marks_;
};

}  // namespace kippwerk

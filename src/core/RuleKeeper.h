#pragma once
// TRuleKeeper: puts the windows of ruled programs on top as they appear, as
// they are activated and as their titles come to match, and remembers which of
// them the user took down and which of them a rule put up.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "TopMost.h"
#include "WindowRules.h"

namespace kippwerk {

// One application window as the rules see it.
struct RuledWindow {
    WindowHandle Window = 0;
    std::string Program;
    std::string Title;
    bool Above = false;
    // Marked on the window as taken down by the user, by an earlier run too.
    bool TakenDown = false;
};

// The platform's windows, for the rules: only application windows, never the
// desktop, a panel or this program's own.
class IRuledWindows {
  public:
    virtual ~IRuledWindows() = default;
    // Every application window there is now, in the platform's order.
    virtual std::vector<RuledWindow> ApplicationWindows() = 0;
    // Nothing when the window is gone or not an application's.
    virtual std::optional<RuledWindow> Describe(WindowHandle window) = 0;
    // Without a sound; false when refused.
    virtual bool SetAbove(WindowHandle window, bool above) = 0;
    // False where the window manager says it cannot keep a window on top at
    // all (i3 on X11): rules would be made in vain there.
    virtual bool KeepsAbove() { return true; }
    // A mark on the window itself that outlives this program, so that a
    // restart does not raise what the user took down; none where the platform
    // keeps no such mark.
    virtual void MarkTakenDown(WindowHandle /*window*/, bool /*taken*/) {}
};

class TRuleKeeper {
  public:
    TRuleKeeper(IRuledWindows& windows, const TWindowRules& rules)
        : Windows_(windows), Rules_(rules) {}

    // Off: nothing is applied (windows already on top stay). Switching on
    // applies the rules to every window there is.
    void SetActive(bool active);
    bool Active() const { return Active_; }
    // Every window there is: at the start, and when a rule is made.
    void ApplyAll();
    void WindowAppeared(WindowHandle window);
    // A ruled window that went down unreported (a Windows program dropping its
    // own topmost band) goes up again here.
    void WindowActivated(WindowHandle window);
    // A window whose title comes to match goes up; one that a rule put up goes
    // down when its title stops matching. One the user put up, or one that was
    // on top before a rule put it there, is not the rule's to take down.
    void TitleChanged(WindowHandle window);
    // Its mark goes too: a window shown again later is a new one.
    void WindowClosed(WindowHandle window) {
        Release(window);
        RaisedByRule_.erase(window);
    }
    // The user put a window up or down: one taken down stays down until it
    // closes, whatever the rules say.
    void UserSet(WindowHandle window, bool above);
    bool TakenDownByUser(WindowHandle window) const { return TakenDown_.contains(window); }
    // Anyone put a window up or took it down (the window manager's menu,
    // another program): a ruled window taken down counts as the user's doing.
    void AboveChanged(WindowHandle window, bool above);
    // A new rule for the program: the user's earlier choice for its windows yields.
    void RuleMade(const std::string& program);
    // The rules were read anew from a file changed by hand. A window they
    // newly keep goes up as at the start, the user's earlier choice yielding
    // as it does to a rule made in the menu; one that only the old rules kept
    // goes down, as when the program's item is unticked.
    void RulesChanged(const TWindowRules& before);

  private:
    void Apply(const RuledWindow& window);
    void TakeDown(WindowHandle window);
    void Release(WindowHandle window);

    IRuledWindows& Windows_;
    const TWindowRules& Rules_;
    bool Active_ = true;
    std::unordered_set<WindowHandle> TakenDown_;
    // Put up by a rule and not touched by the user since.
    std::unordered_set<WindowHandle> RaisedByRule_;
};

}  // namespace kippwerk

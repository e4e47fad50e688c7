/*
 * Decides from window events, the rules and the user's choices when a window goes on top or comes
 * down. Whatever may raise a window ends in Apply, which passes over one already up or marked as
 * taken down. Two sets of handles carry the memory between events: TakenDown_ blocks raising, and
 * RaisedByRule_ lets a title change lower a window again.
 */
#include "RuleKeeper.h"

namespace kippwerk {

void TRuleKeeper::SetActive(bool active) {
    const bool switchedOn = active && !Active_;
    Active_ = active;
    if (switchedOn) ApplyAll();
}

void TRuleKeeper::ApplyAll() {
    if (!Active_ || Rules_.Count() == 0) return;
    for (const RuledWindow& window : Windows_.ApplicationWindows()) Apply(window);
}

void TRuleKeeper::WindowAppeared(WindowHandle window) {
    if (!Active_ || Rules_.Count() == 0) return;
    if (const auto described = Windows_.Describe(window)) Apply(*described);
}

void TRuleKeeper::WindowActivated(WindowHandle window) {
    WindowAppeared(window);
}

void TRuleKeeper::TitleChanged(WindowHandle window) {
    if (!Active_ || Rules_.Count() == 0) return;
    const auto described = Windows_.Describe(window);
    if (!described) return;
    if (Rules_.Matches(described->Program, described->Title)) {
        Apply(*described);
    } else if (RaisedByRule_.contains(window) && described->Above &&
               Windows_.SetAbove(window, false)) {
        // Forgotten only once SetAbove has succeeded, so that a refused attempt is made again at
        // the next title change.
        RaisedByRule_.erase(window);
    }
}

void TRuleKeeper::UserSet(WindowHandle window, bool above) {
    // Up or down, the window's state is the user's now.
    RaisedByRule_.erase(window);
    if (above)
        Release(window);
    else
        TakeDown(window);
}

void TRuleKeeper::AboveChanged(WindowHandle window, bool above) {
    if (above) {
        Release(window);
        return;
    }
    // One no rule keeps needs no mark: nothing would raise it.
    const auto described = Windows_.Describe(window);
    if (described && Rules_.Matches(described->Program, described->Title)) TakeDown(window);
}

void TRuleKeeper::TakeDown(WindowHandle window) {
    TakenDown_.insert(window);
    Windows_.MarkTakenDown(window, true);
}

void TRuleKeeper::Release(WindowHandle window) {
    TakenDown_.erase(window);
    Windows_.MarkTakenDown(window, false);
}

void TRuleKeeper::RuleMade(const std::string& program) {
    // The marks go first, since ApplyAll would pass over windows still marked as taken down.
    for (const RuledWindow& window : Windows_.ApplicationWindows())
        if (Rules_.SameProgram(window.Program, program)) Release(window.Window);
    ApplyAll();
}

void TRuleKeeper::RulesChanged(const TWindowRules& before) {
    for (const RuledWindow& window : Windows_.ApplicationWindows()) {
        const bool was = before.Matches(window.Program, window.Title);
        const bool is = Rules_.Matches(window.Program, window.Title);
        if (is && !was) {
            Release(window.Window);
            RuledWindow released = window;
            // The copy was read before Release, so its own mark must be cleared too, or Apply
            // would return early.
            released.TakenDown = false;
            if (Active_) Apply(released);
        } else if (was && !is && window.Above) {
            Windows_.SetAbove(window.Window, false);
        }
    }
}

void TRuleKeeper::Apply(const RuledWindow& window) {
    // The set knows what was taken down in this run, the window's own mark also what an earlier
    // run left.
    if (window.Above || window.TakenDown || TakenDown_.contains(window.Window)) return;
    // A window already on top returned above and is never recorded here, so a later title change
    // does not lower it.
    if (Rules_.Matches(window.Program, window.Title) && Windows_.SetAbove(window.Window, true))
        RaisedByRule_.insert(window.Window);
}

}  // namespace kippwerk

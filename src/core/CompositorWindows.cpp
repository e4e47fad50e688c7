#include "CompositorWindows.h"

#include "CompositorPress.h"

namespace kippwerk {

std::string_view CompositorWindows::Appeared(const std::string& id, std::string program,
                                             std::string title, bool above) {
    if (id.empty() || program.empty()) return {};
    auto [found, isNew] = ById_.try_emplace(id, Next_);
    if (isNew) ++Next_;
    const WindowHandle handle = found->second;
    ByHandle_[handle] = Known{id, RuledWindow{handle, std::move(program), std::move(title), above}};
    return Answer(handle, OnAppeared);
}

void CompositorWindows::Changed(const std::string& id, std::string title, bool above) {
    const auto found = ById_.find(id);
    if (found == ById_.end()) return;
    RuledWindow& window = ByHandle_.at(found->second).Window;
    window.Above = above;
    // The helper reports the above state through the same call: only a new
    // title is the rules' business.
    if (window.Title == title) return;
    window.Title = std::move(title);
    if (OnTitleChanged) OnTitleChanged(found->second);
}

std::string_view CompositorWindows::Activated(const std::string& id) {
    const auto found = ById_.find(id);
    // The desktop or a window that is not an application's: no window is the user's.
    Active_ = found == ById_.end() ? 0 : found->second;
    if (Active_ == 0) return {};
    return Answer(Active_, OnActivated);
}

void CompositorWindows::Closed(const std::string& id) {
    const auto found = ById_.find(id);
    if (found == ById_.end()) return;
    const WindowHandle handle = found->second;
    if (OnClosed) OnClosed(handle);
    if (Active_ == handle) Active_ = 0;
    ByHandle_.erase(handle);
    ById_.erase(found);
}

void CompositorWindows::Forget() {
    while (!ByHandle_.empty()) Closed(ByHandle_.begin()->second.Id);
}

std::vector<RuledWindow> CompositorWindows::ApplicationWindows() {
    std::vector<RuledWindow> windows;
    windows.reserve(ByHandle_.size());
    for (const auto& [handle, known] : ByHandle_) windows.push_back(known.Window);
    return windows;
}

std::optional<RuledWindow> CompositorWindows::Describe(WindowHandle window) {
    const auto found = ByHandle_.find(window);
    if (found == ByHandle_.end()) return std::nullopt;
    return found->second.Window;
}

bool CompositorWindows::SetAbove(WindowHandle window, bool above) {
    const auto found = ByHandle_.find(window);
    if (found == ByHandle_.end()) return false;
    if (window == Answering_) {
        Wanted_ = above;
    } else if (!Send_ || !Send_(found->second.Id, above)) {
        return false;
    }
    // The helper reports the state the window really took.
    found->second.Window.Above = above;
    return true;
}

std::string_view CompositorWindows::Answer(WindowHandle window,
                                           const std::function<void(WindowHandle)>& report) {
    Answering_ = window;
    Wanted_.reset();
    if (report) report(window);
    Answering_ = 0;
    return PressAnswer(Wanted_);
}

}  // namespace kippwerk

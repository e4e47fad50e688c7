#include "CompositorWindows.h"

#include "CompositorPress.h"

namespace kippwerk {

CompositorWindows::CompositorWindows(Send send, const std::filesystem::path& folder)
    : Send_(std::move(send)) {
    if (!folder.empty()) Marks_.emplace(folder / "kippwerk-taken-down");
}

std::string_view CompositorWindows::Appeared(const std::string& id, std::string program,
                                             std::string title, bool above) {
    if (id.empty() || program.empty()) return {};
    auto [found, isNew] = ById_.try_emplace(id, Next_);
    if (isNew) ++Next_;
    const WindowHandle handle = found->second;
    const bool marked = Marks_ && Marks_->Has(id);
    ByHandle_[handle] =
        Known{id, RuledWindow{handle, std::move(program), std::move(title), above, marked}};
    return Answer(handle, OnAppeared);
}

void CompositorWindows::Changed(const std::string& id, std::string title, bool above) {
    const auto found = ById_.find(id);
    if (found == ById_.end()) return;
    RuledWindow& window = ByHandle_.at(found->second).Window;
    // Kippwerk's own changes were noted as they were sent.
    const bool flipped = window.Above != above;
    window.Above = above;
    const bool retitled = window.Title != title;
    window.Title = std::move(title);
    if (flipped && OnAboveChanged) OnAboveChanged(found->second, above);
    if (retitled && OnTitleChanged) OnTitleChanged(found->second);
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
    if (Marks_) Marks_->Set(id, false);
    Drop(ByHandle_.find(found->second));
}

// Windows the helper no longer reports may be there still, under the same
// ids when it reports them again: their marks stay.
void CompositorWindows::Forget() {
    while (!ByHandle_.empty()) Drop(ByHandle_.begin());
}

void CompositorWindows::Drop(std::map<WindowHandle, Known>::iterator known) {
    const WindowHandle handle = known->first;
    if (OnClosed) OnClosed(handle);
    if (Active_ == handle) Active_ = 0;
    ById_.erase(known->second.Id);
    ByHandle_.erase(known);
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

void CompositorWindows::MarkTakenDown(WindowHandle window, bool taken) {
    const auto found = ByHandle_.find(window);
    if (found == ByHandle_.end()) return;
    found->second.Window.TakenDown = taken;
    // Unsaved, the mark still holds while this Kippwerk runs: the keeper keeps it too.
    if (Marks_) Marks_->Set(found->second.Id, taken);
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

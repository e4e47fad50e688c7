/*
 * Turns system-wide window events into calls of the handlers. The hooks deliver through the
 * message loop of the thread that set them, so that thread must keep pumping messages. Their
 * callback carries no user data; the static Receiver_ leads it to the one live object. Until a
 * first show event proves that such events arrive, new windows are also watched by a timer, which
 * is then given up for good.
 */
#include "WindowEvents.h"

#include <algorithm>
#include <stdexcept>

namespace kippwerk {

namespace {

// The first look follows at once, the later ones farther apart: about ten
// wake-ups in all for a window that is never shown.
constexpr UINT kFirstLookMs = USER_TIMER_MINIMUM;
// Doubling from 10 ms gets here in eight steps, and the nine waits add up to 5110 ms, just past
// kLookForMs.
constexpr UINT kLastLookMs = 2560;
constexpr ULONGLONG kLookForMs = 5000;

bool TopLevel(HWND window) {
    return GetAncestor(window, GA_PARENT) == GetDesktopWindow();
}

}  // namespace

WindowEvents::Hook::Hook(DWORD first, DWORD last)
    : Handle_(SetWinEventHook(first, last, nullptr, &WindowEvents::Receive, 0, 0,
                              WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS)) {}

WindowEvents::Hook::~Hook() {
    if (Handle_) UnhookWinEvent(Handle_);
}

// A second object throws before it changes Receiver_, so the first goes on receiving.
WindowEvents::Registration::Registration(WindowEvents* receiver) {
    if (Receiver_) throw std::logic_error("only one WindowEvents at a time");
    Receiver_ = receiver;
}

// Create, destroy and show are neighbouring event numbers, so the one range of Objects_ covers all
// three.
WindowEvents::WindowEvents(Handlers handlers)
    : Handlers_(std::move(handlers)),
      Registration_(this),
      Foreground_(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND),
      Objects_(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW),
      NameChange_(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE) {}

WindowEvents::~WindowEvents() {
    StopTimer();
}

void CALLBACK WindowEvents::Receive(HWINEVENTHOOK, DWORD event, HWND window, LONG object,
                                    LONG child, DWORD, DWORD) {
    // Only whole windows: no carets, cursors, scroll bars or other parts.
    if (!Receiver_ || !window || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    WindowEvents& self = *Receiver_;
    const auto handle = reinterpret_cast<WindowHandle>(window);
    switch (event) {
        case EVENT_OBJECT_CREATE:
            self.Created(window);
            break;
        case EVENT_OBJECT_SHOW:
            // Comes before the top-level test: a show event of a child window proves just as well
            // that they arrive.
            self.FirstShowEvent();
            if (TopLevel(window) && self.Handlers_.Shown) self.Handlers_.Shown(handle);
            break;
        case EVENT_SYSTEM_FOREGROUND:
            if (self.Handlers_.Foreground) self.Handlers_.Foreground(handle);
            break;
        case EVENT_OBJECT_NAMECHANGE:
            if (TopLevel(window) && self.Handlers_.TitleChanged)
                self.Handlers_.TitleChanged(handle);
            break;
        case EVENT_OBJECT_DESTROY:
            if (self.Handlers_.Destroyed) self.Handlers_.Destroyed(handle);
            break;
        default:
            break;
    }
}

void WindowEvents::Created(HWND window) {
    if (ShowEvents_ || !TopLevel(window)) return;
    if (IsWindowVisible(window)) {
        if (Handlers_.Shown) Handlers_.Shown(reinterpret_cast<WindowHandle>(window));
        return;
    }
    Pending_.push_back({window, GetTickCount64() + kLookForMs});
    // A slowed timer goes back to the shortest wait for the new window. One already at that pace
    // is left alone, since restarting it for each window of a burst would keep putting off the
    // tick.
    if (!Timer_ || Interval_ > kFirstLookMs) SetLookTimer(kFirstLookMs);
}

void WindowEvents::SetLookTimer(UINT interval) {
    // Without a window, SetTimer makes a new timer each time, so the old one must be stopped or
    // both would tick.
    StopTimer();
    Interval_ = interval;
    Timer_ = SetTimer(nullptr, 0, interval, &WindowEvents::Tick);
}

void WindowEvents::FirstShowEvent() {
    if (ShowEvents_) return;
    ShowEvents_ = true;
    Pending_.clear();
    StopTimer();
}

void CALLBACK WindowEvents::Tick(HWND, UINT, UINT_PTR, DWORD) {
    // A tick already queued can still arrive after its timer was stopped.
    if (Receiver_) Receiver_->LookAgain();
}

void WindowEvents::LookAgain() {
    const ULONGLONG now = GetTickCount64();
    std::vector<HWND> shown;
    std::erase_if(Pending_, [&](const Pending& pending) {
        if (!IsWindow(pending.Window)) return true;
        // Tested before the deadline, so a window that shows up just at its end is still reported.
        if (IsWindowVisible(pending.Window)) {
            shown.push_back(pending.Window);
            return true;
        }
        return now >= pending.Until;
    });
    if (Pending_.empty())
        StopTimer();
    else if (Interval_ < kLastLookMs)
        SetLookTimer(Interval_ * 2);
    // Called only once the list and timer are settled: a handler that pumps messages can let in
    // events that change Pending_.
    for (const HWND window : shown)
        if (Handlers_.Shown) Handlers_.Shown(reinterpret_cast<WindowHandle>(window));
}

void WindowEvents::StopTimer() {
    if (Timer_) KillTimer(nullptr, Timer_);
    Timer_ = 0;
}

}  // namespace kippwerk

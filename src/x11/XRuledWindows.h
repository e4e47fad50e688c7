#pragma once
// The X server's windows for the rules: the window manager's client list,
// each window's WM_CLASS class as its program's name, and what the root's
// properties tell of windows that appear, close and become active.

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "RuleKeeper.h"
#include "XConnection.h"
#include "XWindowSystem.h"

namespace kippwerk {

class XRuledWindows : public IRuledWindows {
  public:
    XRuledWindows(XConnection& x, XWindowSystem& windows) : X_(x), Windows_(windows) {}

    std::vector<RuledWindow> ApplicationWindows() override;
    std::optional<RuledWindow> Describe(WindowHandle window) override;
    bool SetAbove(WindowHandle window, bool above) override {
        return Windows_.SetTopMost(window, above);
    }
    // A window manager that lists what it supports without the above state;
    // one that lists nothing may yet keep windows on top.
    bool KeepsAbove() override;
    // A property of this program's own on the client window, which the window
    // keeps when this program ends.
    void MarkTakenDown(WindowHandle window, bool taken) override;

    // From now on the root's and the listed windows' property changes arrive;
    // the client list as it is now is the one that later lists are compared with.
    void Watch();
    // An event of the connection; only property changes matter.
    void HandleEvent(const xcb_generic_event_t& event);

    std::function<void(WindowHandle)> OnAppeared;
    std::function<void(WindowHandle)> OnActivated;
    // A listed window's _NET_WM_NAME or WM_NAME changed.
    std::function<void(WindowHandle)> OnTitleChanged;
    std::function<void(WindowHandle)> OnClosed;
    // A listed window's above state changed, whoever changed it.
    std::function<void(WindowHandle, bool)> OnAboveChanged;
    // What the menu's rules' items show changed: the active window, the list
    // of windows, or a listed window's program, title or above state.
    std::function<void()> OnChanged;

  private:
    std::vector<xcb_window_t> ClientList();
    void WatchWindow(xcb_window_t window);
    xcb_atom_t TakenDownAtom();
    bool AboveNow(xcb_window_t window);
    // Compared with the last known state; a change is told.
    void StateChanged(xcb_window_t window);
    // A listed window's property that the menu shows.
    bool Shown(xcb_atom_t property) const;
    bool IsTitle(xcb_atom_t property) const;
    // Every window's description in one round trip; nothing for those that are
    // not an application's.
    std::vector<std::optional<RuledWindow>> DescribeAll(const std::vector<xcb_window_t>& windows);

    XConnection& X_;
    XWindowSystem& Windows_;
    std::unordered_set<xcb_window_t> Known_;
    // The above state last seen of each listed window.
    std::unordered_map<xcb_window_t, bool> Above_;
    xcb_atom_t TakenDownAtom_ = XCB_ATOM_NONE;
};

}  // namespace kippwerk

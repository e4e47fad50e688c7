// Kippwerk's KWin script: flips keep-above of the active window, only as
// Kippwerk answers. It flips nothing on its own, so a script left behind by a
// Kippwerk that was killed does nothing.
//
// The prelude that Kippwerk puts before this file defines:
//   kippwerkActiveWindow()  the active window, in the spelling of this Plasma
//   kippwerkCallee          [service, path, interface] of Kippwerk on the session bus
//   kippwerkShortcuts       [[name, keys], ...] to register
//   kippwerkAskAtOnce       true for a start switch's single flip

// The desktop, panels, other special windows and Kippwerk's own are left alone.
function kippwerkTarget() {
    var w = kippwerkActiveWindow();
    if (!w || w.desktopWindow || w.dock || w.specialWindow) return null;
    if (String(w.resourceClass).toLowerCase() === "kippwerk") return null;
    return w;
}

// Asks Kippwerk whether to flip; acts on the answer and reports the outcome.
function kippwerkPress(name) {
    var w = kippwerkTarget();
    var service = kippwerkCallee[0], path = kippwerkCallee[1], iface = kippwerkCallee[2];
    callDBus(service, path, iface, "Press", name, w !== null, w !== null && w.keepAbove === true,
        function (answer) {
            if (w === null) return;
            var above = answer === "above";
            if (!above && answer !== "normal") return;
            w.keepAbove = above;
            callDBus(service, path, iface, "Flipped", w.keepAbove === above);
        });
}

kippwerkShortcuts.forEach(function (shortcut) {
    var name = shortcut[0];
    registerShortcut(name, name, shortcut[1], function () { kippwerkPress(name); });
});

if (kippwerkAskAtOnce) kippwerkPress("");

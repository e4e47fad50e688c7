// Kippwerk's KWin script: flips keep-above of the active window, only as
// Kippwerk answers. It flips nothing on its own, so a script left behind by a
// Kippwerk that was killed does nothing. Loaded to report the windows, it
// tells Kippwerk of every application window and puts a window on top or
// down only as Kippwerk answers its report; loaded with changes, it gives
// those windows their states and is done.
//
// The prelude that Kippwerk puts before this file defines:
//   kippwerkActiveWindow()  the active window, in the spelling of this Plasma
//   kippwerkWindowList()    every window there is
//   kippwerkOnWindowAdded(f), kippwerkOnWindowRemoved(f), kippwerkOnWindowActivated(f)
//                           f follows the workspace's signal of that name
//   kippwerkCallee          [service, path, interface] of Kippwerk on the session bus
//   kippwerkShortcuts       [[name, keys], ...] to register
//   kippwerkAskAtOnce       true for a start switch's single flip
//   kippwerkReportWindows   true to report the windows
//   kippwerkChanges         [[id, above], ...] to give windows at once

// A window that is not the user's work: the desktop, a panel, another
// special window, a popup or menu, or Kippwerk's own. A panel of the layer
// shell (waybar's bar, say) is a normal window to KWin that no task bar,
// pager or switcher shows.
function kippwerkNotApplication(w) {
    return !w || w.desktopWindow || w.dock || w.specialWindow || w.popupWindow || w.popupMenu ||
        w.dropdownMenu || w.menu || w.tooltip || w.comboBox || w.dndIcon || w.managed === false ||
        (w.skipTaskbar && w.skipPager && w.skipSwitcher) ||
        String(w.resourceClass).toLowerCase() === "kippwerk";
}

// The desktop, panels, other special windows and Kippwerk's own are left alone.
function kippwerkTarget() {
    var w = kippwerkActiveWindow();
    return kippwerkNotApplication(w) ? null : w;
}

// Calls Kippwerk with up to four arguments; `answered` gets the answer. KWin
// leaves out the arguments that are undefined.
function kippwerkCall(method, args, answered) {
    callDBus(kippwerkCallee[0], kippwerkCallee[1], kippwerkCallee[2], method,
        args[0], args[1], args[2], args[3], answered);
}

// Asks Kippwerk whether to flip; acts on the answer and reports the outcome.
function kippwerkPress(name) {
    var w = kippwerkTarget();
    kippwerkCall("Press", [name, w !== null, w !== null && w.keepAbove === true],
        function (answer) {
            if (w === null) return;
            var above = answer === "above";
            if (!above && answer !== "normal") return;
            w.keepAbove = above;
            kippwerkCall("Flipped", [w.keepAbove === above]);
        });
}

kippwerkShortcuts.forEach(function (shortcut) {
    var name = shortcut[0];
    registerShortcut(name, name, shortcut[1], function () { kippwerkPress(name); });
});

if (kippwerkAskAtOnce) kippwerkPress("");

// The reported windows by their ids, while they are there: an answer that
// comes after its window closed finds nothing to act on.
var kippwerkReported = {};

function kippwerkId(w) {
    return String(w.internalId);
}

// Kippwerk's answer to a report about the window: "above", "normal", or
// anything else to leave it alone.
function kippwerkAnswered(id) {
    return function (answer) {
        var w = kippwerkReported[id];
        if (!w) return;
        if (answer === "above") w.keepAbove = true;
        else if (answer === "normal") w.keepAbove = false;
    };
}

function kippwerkAppeared(w) {
    if (kippwerkNotApplication(w)) return;
    var id = kippwerkId(w);
    if (kippwerkReported[id]) return;
    kippwerkReported[id] = w;
    var changed = function () {
        if (kippwerkReported[id] !== w) return;
        kippwerkCall("WindowChanged", [id, String(w.caption), w.keepAbove === true]);
    };
    w.keepAboveChanged.connect(changed);
    w.captionChanged.connect(changed);
    kippwerkCall("WindowAppeared",
        [id, String(w.resourceClass), String(w.caption), w.keepAbove === true],
        kippwerkAnswered(id));
}

function kippwerkRemoved(w) {
    if (!w) return;
    var id = kippwerkId(w);
    if (!kippwerkReported[id]) return;
    delete kippwerkReported[id];
    kippwerkCall("WindowClosed", [id]);
}

// The desktop leaves no application window active; a panel, a popup or
// Kippwerk's own (its tray menu) leaves the last one as it was, so that the
// menu names the window the user had before. So does no window at all: KWin
// takes the focus away when a panel that takes no focus (waybar) is clicked.
function kippwerkActivated(w) {
    if (!w) return;
    if (w.desktopWindow) return kippwerkCall("WindowActivated", [""]);
    if (kippwerkNotApplication(w)) return;
    var id = kippwerkId(w);
    if (!kippwerkReported[id]) kippwerkAppeared(w);
    if (!kippwerkReported[id]) return;
    kippwerkCall("WindowActivated", [id], kippwerkAnswered(id));
}

if (kippwerkReportWindows) {
    kippwerkOnWindowAdded(kippwerkAppeared);
    kippwerkOnWindowRemoved(kippwerkRemoved);
    kippwerkOnWindowActivated(kippwerkActivated);
    kippwerkWindowList().forEach(kippwerkAppeared);
    kippwerkActivated(kippwerkActiveWindow());
}

// Kippwerk's own changes (a list entry taken down, a rule made for open
// windows, "Alle lösen"): windows that closed meanwhile are not there.
if (kippwerkChanges.length > 0) {
    var kippwerkWanted = {};
    kippwerkChanges.forEach(function (change) { kippwerkWanted[change[0]] = change[1]; });
    kippwerkWindowList().forEach(function (w) {
        var id = kippwerkId(w);
        if (Object.prototype.hasOwnProperty.call(kippwerkWanted, id)) w.keepAbove = kippwerkWanted[id];
    });
}

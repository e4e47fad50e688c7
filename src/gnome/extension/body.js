// Kippwerk's GNOME Shell extension: grabs the keys Kippwerk asks for and flips
// keep-above of the focused window, only as Kippwerk answers. While Kippwerk is
// on the bus, it also tells Kippwerk of the application windows (for the
// rules: which appear, change, get the focus, close) and applies its answers.
// It flips nothing on its own, and lets every key and window go once Kippwerk
// leaves the bus, so that a Kippwerk that was killed leaves nothing behind and
// the next one can take over.
//
// The frame around this body brings Gio, GLib, Meta, Shell and Main into scope
// and hands ExtensionBody to the shell in the form of its generation.

const KIPPWERK_NAME = 'org.kippwerk.Kippwerk';
const KIPPWERK_PATH = '/Kippwerk';
const KIPPWERK_INTERFACE = 'org.kippwerk.Kippwerk';
const EXTENSION_PATH = '/org/kippwerk/Extension';
// The extension's object on the bus, as dbus/org.kippwerk.Extension.xml
// describes it; put in when the extension is built.
const EXTENSION_INTERFACE = `@EXTENSION_INTERFACE@`;

// Kippwerk answers at once; a flip that came later than this would surprise
// the person who pressed.
const CALL_TIMEOUT_MS = 5000;

// Ordinary windows only: not the desktop, docks, panels, menus or tooltips.
function isTargetType(type) {
    return [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
        Meta.WindowType.UTILITY].includes(type);
}

// Window types that, given the focus, leave the window the user had before as
// the one Kippwerk acts on: the top bar, a dock, a menu or a popup.
function isPassingType(type) {
    return [Meta.WindowType.DOCK, Meta.WindowType.TOOLBAR, Meta.WindowType.MENU,
        Meta.WindowType.DROPDOWN_MENU, Meta.WindowType.POPUP_MENU, Meta.WindowType.COMBO,
        Meta.WindowType.TOOLTIP, Meta.WindowType.NOTIFICATION, Meta.WindowType.DND,
        Meta.WindowType.OVERRIDE_OTHER].includes(type);
}

function isKippwerks(window) {
    return String(window.get_wm_class()).toLowerCase() === 'kippwerk';
}

// A window Kippwerk may act on: an application's ordinary window, not its own.
function isTarget(window) {
    return window !== null && isTargetType(window.get_window_type()) && !isKippwerks(window);
}

// Flips keep-above as Kippwerk answered; any other answer leaves the window alone.
function applyAnswer(window, answer) {
    if (answer === 'above')
        window.make_above();
    else if (answer === 'normal')
        window.unmake_above();
}

// The keys work on the desktop and in the overview, never on the lock screen.
function allowedModes() {
    return Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW;
}

// Calls Kippwerk without starting it; reply gets the answer's values, or
// nothing at all when Kippwerk is gone or fails.
function callKippwerk(method, parameters, replyType, reply) {
    Gio.DBus.session.call(KIPPWERK_NAME, KIPPWERK_PATH, KIPPWERK_INTERFACE, method, parameters,
        replyType, Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS, null,
        (connection, result) => {
            let values;
            try {
                values = connection.call_finish(result).deepUnpack();
            } catch (e) {
                return;
            }
            if (reply)
                reply(values);
        });
}

// Tells Kippwerk of the application windows while it is on the bus: each
// once it has a program name (a Wayland window may get its app_id only after
// it was created), every change of its title or keep-above state, the focus,
// and its end; applies Kippwerk's answers. Nothing runs while it is stopped.
class WindowReports {
    constructor() {
        this._windows = new Map(); // window -> {id, handlers, reported}
        this._display = [];
    }

    get running() {
        return this._display.length > 0;
    }

    // Every window there is, then the focused one.
    start() {
        if (this.running)
            return;
        this._display = [
            global.display.connect('window-created', (display, window) => this._track(window)),
            global.display.connect('notify::focus-window', () => this._focusChanged()),
        ];
        // In the order they were created, which is the order Kippwerk lists them in.
        const windows = global.display.list_all_windows()
            .sort((a, b) => a.get_stable_sequence() - b.get_stable_sequence());
        for (const window of windows)
            this._track(window);
        this._focusChanged();
    }

    stop() {
        for (const handler of this._display)
            global.display.disconnect(handler);
        this._display = [];
        for (const window of [...this._windows.keys()])
            this._untrack(window);
    }

    // Keep-above of the reported window with this id; false when there is none
    // or it kept its state.
    setAbove(id, above) {
        for (const [window, known] of this._windows) {
            if (known.id !== id || !known.reported)
                continue;
            applyAnswer(window, above ? 'above' : 'normal');
            return window.is_above() === above;
        }
        return false;
    }

    _track(window) {
        if (this._windows.has(window))
            return;
        const known = {id: String(window.get_id()), handlers: [], reported: false};
        this._windows.set(window, known);
        known.handlers = [
            window.connect('notify::wm-class', () => this._appeared(window, true)),
            window.connect('notify::title', () => this._changed(window)),
            window.connect('notify::above', () => this._changed(window)),
            window.connect('unmanaged', () => this._closed(window)),
        ];
        this._appeared(window);
    }

    _untrack(window) {
        const known = this._windows.get(window);
        for (const handler of known.handlers)
            window.disconnect(handler);
        this._windows.delete(window);
    }

    // `named`: the window got its name only now.
    _appeared(window, named = false) {
        const known = this._windows.get(window);
        if (known.reported || !isTarget(window) || !window.get_wm_class())
            return;
        known.reported = true;
        this._ask(window, 'WindowAppeared', new GLib.Variant('(sssb)',
            [known.id, window.get_wm_class(), window.get_title() ?? '', window.is_above()]));
        // Focused before it had a name, it is the active one only now.
        if (named && global.display.focus_window === window)
            this._focusChanged();
    }

    _changed(window) {
        const known = this._windows.get(window);
        if (known?.reported) {
            callKippwerk('WindowChanged', new GLib.Variant('(ssb)',
                [known.id, window.get_title() ?? '', window.is_above()]), null, null);
        }
    }

    _closed(window) {
        const known = this._windows.get(window);
        this._untrack(window);
        if (known.reported)
            callKippwerk('WindowClosed', new GLib.Variant('(s)', [known.id]), null, null);
    }

    // The desktop or no window at all: no application window is active; the
    // top bar, a menu or Kippwerk's own leave the last one as it was.
    _focusChanged() {
        const window = global.display.focus_window;
        const known = window ? this._windows.get(window) : undefined;
        if (known?.reported) {
            this._ask(window, 'WindowActivated', new GLib.Variant('(s)', [known.id]));
            return;
        }
        // An application's window still without a name is reported once it has one.
        const type = window?.get_window_type();
        if (window && (isPassingType(type) || isTargetType(type) || isKippwerks(window)))
            return;
        callKippwerk('WindowActivated', new GLib.Variant('(s)', ['']), null, null);
    }

    // A report whose answer may put a rule into effect on the window.
    _ask(window, method, parameters) {
        callKippwerk(method, parameters, new GLib.VariantType('(s)'), ([answer]) => {
            if (this._windows.get(window)?.reported)
                applyAnswer(window, answer);
        });
    }
}

class ExtensionBody {
    constructor() {
        this._grabs = new Map(); // name -> action
        this._exported = null;
        this._watch = 0;
        this._activated = 0;
        this._enabled = false;
        this._reports = new WindowReports();
    }

    enable() {
        this._enabled = true;
        this._activated = global.display.connect('accelerator-activated',
            (display, action) => this._onActivated(action));
        this._exported = Gio.DBusExportedObject.wrapJSObject(EXTENSION_INTERFACE, {
            Grab: (name, accelerator) => this._grab(name, accelerator),
            Ungrab: name => this._ungrab(name),
            FlipNow: () => this._press(''),
            SetAbove: (id, above) => this._reports.setAbove(id, above),
        });
        this._exported.export(Gio.DBus.session, EXTENSION_PATH);
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, KIPPWERK_NAME,
            Gio.BusNameWatcherFlags.NONE, () => this._reports.start(), () => {
                this._ungrabAll();
                this._reports.stop();
            });
    }

    disable() {
        this._enabled = false;
        Gio.bus_unwatch_name(this._watch);
        this._watch = 0;
        this._exported.unexport();
        this._exported = null;
        this._ungrabAll();
        this._reports.stop();
        global.display.disconnect(this._activated);
        this._activated = 0;
    }

    // A second grab under the same name replaces the first.
    _grab(name, accelerator) {
        this._ungrab(name);
        const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
        if (action === Meta.KeyBindingAction.NONE)
            return false;
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), allowedModes());
        this._grabs.set(name, action);
        return true;
    }

    _ungrab(name) {
        const action = this._grabs.get(name);
        if (action === undefined)
            return false;
        this._grabs.delete(name);
        global.display.ungrab_accelerator(action);
        Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
            Shell.ActionMode.NONE);
        return true;
    }

    _ungrabAll() {
        for (const name of [...this._grabs.keys()])
            this._ungrab(name);
    }

    _onActivated(action) {
        for (const [name, grabbed] of this._grabs) {
            if (grabbed === action) {
                this._press(name);
                return;
            }
        }
    }

    // The window a press is about, or null when it should be left alone.
    _target() {
        const window = global.display.focus_window;
        return window && isTarget(window) ? window : null;
    }

    // Asks Kippwerk whether to flip; acts on its answer and reports the outcome.
    _press(name) {
        const window = this._target();
        const above = window !== null && window.is_above();
        callKippwerk('Press', new GLib.Variant('(sbb)', [name, window !== null, above]),
            new GLib.VariantType('(s)'), ([answer]) => this._onAnswer(window, answer));
    }

    _onAnswer(window, answer) {
        if (!this._enabled || window === null)
            return;
        const wanted = answer === 'above';
        if (!wanted && answer !== 'normal')
            return;
        // A window closed meanwhile has no actor left; it cannot be flipped.
        let flipped = false;
        if (window.get_compositor_private()) {
            applyAnswer(window, answer);
            flipped = window.is_above() === wanted;
        }
        callKippwerk('Flipped', new GLib.Variant('(b)', [flipped]), null, null);
    }
}

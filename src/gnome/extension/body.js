// Kippwerk's GNOME Shell extension: grabs the keys Kippwerk asks for and flips
// keep-above of the focused window, only as Kippwerk answers. It flips nothing
// on its own, and lets every key go once Kippwerk leaves the bus, so that a
// Kippwerk that was killed leaves nothing behind and the next one can take over.
//
// The frame around this body brings Gio, GLib, Meta, Shell and Main into scope
// and hands ExtensionBody to the shell in the form of its generation.

const KIPPWERK_NAME = 'org.kippwerk.Kippwerk';
const KIPPWERK_PATH = '/Kippwerk';
const KIPPWERK_INTERFACE = 'org.kippwerk.Kippwerk';
const EXTENSION_PATH = '/org/kippwerk/Extension';
const EXTENSION_INTERFACE = `<node>
  <interface name="org.kippwerk.Extension">
    <method name="Grab">
      <arg type="s" name="name" direction="in"/>
      <arg type="s" name="accelerator" direction="in"/>
      <arg type="b" name="grabbed" direction="out"/>
    </method>
    <method name="Ungrab">
      <arg type="s" name="name" direction="in"/>
      <arg type="b" name="released" direction="out"/>
    </method>
    <method name="FlipNow"/>
  </interface>
</node>`;

// Kippwerk answers at once; a flip that came later than this would surprise
// the person who pressed.
const CALL_TIMEOUT_MS = 5000;

// Ordinary windows only: not the desktop, docks, panels, menus or tooltips.
function isTargetType(type) {
    return [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
        Meta.WindowType.UTILITY].includes(type);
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

class ExtensionBody {
    constructor() {
        this._grabs = new Map(); // name -> action
        this._exported = null;
        this._watch = 0;
        this._activated = 0;
        this._enabled = false;
    }

    enable() {
        this._enabled = true;
        this._activated = global.display.connect('accelerator-activated',
            (display, action) => this._onActivated(action));
        this._exported = Gio.DBusExportedObject.wrapJSObject(EXTENSION_INTERFACE, {
            Grab: (name, accelerator) => this._grab(name, accelerator),
            Ungrab: name => this._ungrab(name),
            FlipNow: () => this._press(''),
        });
        this._exported.export(Gio.DBus.session, EXTENSION_PATH);
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, KIPPWERK_NAME,
            Gio.BusNameWatcherFlags.NONE, null, () => this._ungrabAll());
    }

    disable() {
        this._enabled = false;
        Gio.bus_unwatch_name(this._watch);
        this._watch = 0;
        this._exported.unexport();
        this._exported = null;
        this._ungrabAll();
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
        if (!window || !isTargetType(window.get_window_type()))
            return null;
        if (String(window.get_wm_class()).toLowerCase() === 'kippwerk')
            return null;
        return window;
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
            if (wanted)
                window.make_above();
            else
                window.unmake_above();
            flipped = window.is_above() === wanted;
        }
        callKippwerk('Flipped', new GLib.Variant('(b)', [flipped]), null, null);
    }
}

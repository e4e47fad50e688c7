// The tests' eyes and second hand inside the shell (never shipped): the
// focused window and any window by title, the overview, the shell's own
// environment (the X display it started), screenshots, and a grab of its own that holds
// a combination against Kippwerk.
//
// The frame around this body brings Gio, GLib, Meta, Shell and Main into scope.

const PROBE_PATH = '/org/kippwerk/Probe';
const PROBE_INTERFACE = `<node>
  <interface name="org.kippwerk.Probe">
    <method name="Focus">
      <arg type="s" name="title" direction="out"/>
      <arg type="s" name="wmclass" direction="out"/>
      <arg type="b" name="above" direction="out"/>
    </method>
    <method name="Window">
      <arg type="s" name="title" direction="in"/>
      <arg type="b" name="found" direction="out"/>
      <arg type="b" name="above" direction="out"/>
      <arg type="b" name="focused" direction="out"/>
    </method>
    <method name="StartedUp">
      <arg type="b" name="done" direction="out"/>
    </method>
    <method name="Overview">
      <arg type="b" name="visible" direction="out"/>
    </method>
    <method name="ShowOverview">
      <arg type="b" name="show" direction="in"/>
    </method>
    <!-- a modal grab in an action mode (a name of Shell.ActionMode), as the lock screen takes one -->
    <method name="PushModal">
      <arg type="s" name="mode" direction="in"/>
      <arg type="b" name="pushed" direction="out"/>
    </method>
    <method name="PopModal">
      <arg type="b" name="popped" direction="out"/>
    </method>
    <method name="ActionMode">
      <arg type="u" name="mode" direction="out"/>
    </method>
    <method name="Screenshot">
      <arg type="s" name="path" direction="in"/>
    </method>
    <method name="Getenv">
      <arg type="s" name="name" direction="in"/>
      <arg type="s" name="value" direction="out"/>
    </method>
    <method name="Grab">
      <arg type="s" name="accelerator" direction="in"/>
      <arg type="b" name="grabbed" direction="out"/>
    </method>
    <method name="Ungrab">
      <arg type="b" name="released" direction="out"/>
    </method>
    <!-- presses of the combination grabbed last -->
    <method name="Presses">
      <arg type="u" name="count" direction="out"/>
    </method>
  </interface>
</node>`;

class ExtensionBody {
    constructor() {
        this._action = Meta.KeyBindingAction.NONE;
        this._presses = 0;
        this._modal = null;
    }

    enable() {
        this._activated = global.display.connect('accelerator-activated', (display, action) => {
            if (action === this._action)
                this._presses++;
        });
        this._exported = Gio.DBusExportedObject.wrapJSObject(PROBE_INTERFACE, {
            Focus: () => {
                const w = global.display.focus_window;
                return w ? [w.get_title() ?? '', w.get_wm_class() ?? '', w.is_above()]
                    : ['', '', false];
            },
            Window: title => {
                const w = global.get_window_actors().map(a => a.meta_window)
                    .find(m => m.get_title() === title);
                return w ? [true, w.is_above(), w === global.display.focus_window]
                    : [false, false, false];
            },
            StartedUp: () => !Main.layoutManager._startingUp,
            Overview: () => Main.overview.visible,
            ShowOverview: show => (show ? Main.overview.show() : Main.overview.hide()),
            PushModal: mode => {
                if (this._modal || !(mode in Shell.ActionMode))
                    return false;
                this._modal = Main.pushModal(Main.uiGroup, {actionMode: Shell.ActionMode[mode]});
                return true;
            },
            PopModal: () => {
                if (!this._modal)
                    return false;
                Main.popModal(this._modal);
                this._modal = null;
                return true;
            },
            ActionMode: () => Main.actionMode,
            ScreenshotAsync: ([path], invocation) => this._screenshot(path, invocation),
            Getenv: name => GLib.getenv(name) ?? '',
            Grab: accelerator => {
                this._ungrab();
                this._presses = 0;
                this._action = global.display.grab_accelerator(accelerator,
                    Meta.KeyBindingFlags.NONE);
                if (this._action === Meta.KeyBindingAction.NONE)
                    return false;
                Main.wm.allowKeybinding(Meta.external_binding_name_for_action(this._action),
                    Shell.ActionMode.ALL);
                return true;
            },
            Ungrab: () => this._ungrab(),
            Presses: () => this._presses,
        });
        this._exported.export(Gio.DBus.session, PROBE_PATH);
    }

    disable() {
        this._exported.unexport();
        this._ungrab();
        global.display.disconnect(this._activated);
    }

    // The whole screen as a PNG file.
    _screenshot(path, invocation) {
        try {
            const stream = Gio.File.new_for_path(path).replace(null, false,
                Gio.FileCreateFlags.NONE, null);
            new Shell.Screenshot().screenshot(false, stream, (shot, result) => {
                try {
                    shot.screenshot_finish(result);
                    stream.close(null);
                    invocation.return_value(null);
                } catch (e) {
                    invocation.return_dbus_error('org.kippwerk.Probe.Failed', e.message);
                }
            });
        } catch (e) {
            invocation.return_dbus_error('org.kippwerk.Probe.Failed', e.message);
        }
    }

    _ungrab() {
        if (this._action === Meta.KeyBindingAction.NONE)
            return false;
        global.display.ungrab_accelerator(this._action);
        this._action = Meta.KeyBindingAction.NONE;
        return true;
    }
}

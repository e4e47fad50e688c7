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
    <!-- keeps the window with this title from staying above, as a shell that refuses -->
    <method name="Refuse">
      <arg type="s" name="title" direction="in"/>
      <arg type="b" name="found" direction="out"/>
    </method>
    <!-- the shell forgets an extension, as one installed after it started; Remember undoes it -->
    <method name="Forget">
      <arg type="s" name="uuid" direction="in"/>
      <arg type="b" name="forgotten" direction="out"/>
    </method>
    <method name="Remember">
      <arg type="b" name="remembered" direction="out"/>
    </method>
    <!-- opens the menu of a program's tray icon in the top bar (by its bus name) and
         gives the labels of the items it shows, hidden ones left out; an empty name
         closes it again -->
    <method name="TrayMenu">
      <arg type="s" name="bus_name" direction="in"/>
      <arg type="as" name="labels" direction="out"/>
    </method>
    <!-- the labels the submenu with this label shows in that menu -->
    <method name="TraySubmenu">
      <arg type="s" name="bus_name" direction="in"/>
      <arg type="s" name="label" direction="in"/>
      <arg type="as" name="labels" direction="out"/>
    </method>
    <!-- gives the window with this title the focus, as a click on it does -->
    <method name="Activate">
      <arg type="s" name="title" direction="in"/>
      <arg type="b" name="found" direction="out"/>
    </method>
    <!-- keeps the window with this title above, as a program that asks for it itself -->
    <method name="MakeAbove">
      <arg type="s" name="title" direction="in"/>
      <arg type="b" name="found" direction="out"/>
    </method>
    <!-- takes the window with this title down, as the shell's window menu does -->
    <method name="UnmakeAbove">
      <arg type="s" name="title" direction="in"/>
      <arg type="b" name="found" direction="out"/>
    </method>
    <!-- when the window with this title was created and first went above, in
         microseconds of the shell's monotonic clock (0: not yet) -->
    <method name="Timing">
      <arg type="s" name="title" direction="in"/>
      <arg type="x" name="created" direction="out"/>
      <arg type="x" name="above" direction="out"/>
    </method>
    <!-- presses of the combination grabbed last -->
    <method name="Presses">
      <arg type="u" name="count" direction="out"/>
    </method>
  </interface>
</node>`;

// The extension Forget took from the shell, kept outside the body: unloading
// another extension, the shell may disable and enable the probe anew (GNOME 50).
let forgotten = null;

class ExtensionBody {
    constructor() {
        this._action = Meta.KeyBindingAction.NONE;
        this._presses = 0;
        this._modal = null;
        this._timings = new Map(); // window -> {created, above}
    }

    enable() {
        this._created = global.display.connect('window-created', (display, window) => {
            const timing = {created: GLib.get_monotonic_time(), above: 0};
            this._timings.set(window, timing);
            window.connect('notify::above', () => {
                if (window.is_above() && !timing.above)
                    timing.above = GLib.get_monotonic_time();
            });
            window.connect('unmanaged', () => this._timings.delete(window));
        });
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
            Refuse: title => this._refuse(title),
            Activate: title => {
                const window = this._byTitle(title);
                window?.activate(global.get_current_time());
                return Boolean(window);
            },
            MakeAbove: title => {
                const window = this._byTitle(title);
                window?.make_above();
                return Boolean(window);
            },
            UnmakeAbove: title => {
                const window = this._byTitle(title);
                window?.unmake_above();
                return Boolean(window);
            },
            Timing: title => {
                const timing = this._timings.get(this._byTitle(title));
                return timing ? [timing.created, timing.above] : [0, 0];
            },
            TrayMenu: busName => this._trayMenu(busName),
            TraySubmenu: (busName, label) => this._traySubmenu(busName, label),
            Forget: uuid => {
                const extension = Main.extensionManager.lookup(uuid);
                if (!extension || forgotten)
                    return false;
                forgotten = {uuid, dir: extension.dir, type: extension.type};
                return Main.extensionManager.unloadExtension(extension);
            },
            Remember: () => {
                if (!forgotten)
                    return false;
                const {uuid, dir, type} = forgotten;
                forgotten = null;
                Main.extensionManager.loadExtension(
                    Main.extensionManager.createExtensionObject(uuid, dir, type));
                return true;
            },
        });
        this._exported.export(Gio.DBus.session, PROBE_PATH);
    }

    disable() {
        this._exported.unexport();
        this._ungrab();
        global.display.disconnect(this._activated);
        global.display.disconnect(this._created);
    }

    _byTitle(title) {
        return global.get_window_actors().map(a => a.meta_window)
            .find(m => m.get_title() === title) ?? null;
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

    // The items shown of the menu of a program's tray icon, opened.
    _trayMenuItems(busName) {
        const icons = Object.entries(Main.panel.statusArea)
            .filter(([role, icon]) => icon && role.startsWith('appindicator-'));
        for (const [, icon] of icons) {
            if (busName === '') {
                icon.menu.close();
                continue;
            }
            if (!icon.uniqueId.includes(busName))
                continue;
            if (!icon.menu.isOpen)
                icon.menu.open();
            return icon.menu._getMenuItems().filter(item => item.visible);
        }
        return [];
    }

    _trayMenu(busName) {
        return this._trayMenuItems(busName).map(item => item.label?.text ?? '');
    }

    _traySubmenu(busName, label) {
        const submenu = this._trayMenuItems(busName)
            .find(item => item.menu && item.label?.text === label);
        return submenu ? submenu.menu._getMenuItems().filter(item => item.visible)
            .map(item => item.label?.text ?? '') : [];
    }

    _refuse(title) {
        const window = global.get_window_actors().map(a => a.meta_window)
            .find(m => m.get_title() === title);
        if (!window)
            return false;
        window.connect('notify::above', () => {
            if (window.is_above())
                window.unmake_above();
        });
        return true;
    }

    _ungrab() {
        if (this._action === Meta.KeyBindingAction.NONE)
            return false;
        global.display.ungrab_accelerator(this._action);
        this._action = Meta.KeyBindingAction.NONE;
        return true;
    }
}

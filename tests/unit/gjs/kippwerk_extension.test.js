// Kippwerk's GNOME Shell extension, both generations as built, run under gjs
// against stand-ins of the shell: what it exports and grabs, what it asks
// Kippwerk on a press, that it flips only on Kippwerk's answer, and what it
// tells Kippwerk of the windows while Kippwerk is on the bus.
//     KIPPWERK_EXTENSION_CLASSIC=.../classic/kippwerk@kippwerk.org/extension.js \
//     KIPPWERK_EXTENSION_MODULES=.../modules/kippwerk@kippwerk.org/extension.js \
//     KIPPWERK_BUS_CONTRACT=dbus \
//     gjs -m tests/unit/gjs/kippwerk_extension.test.js
// Every call it makes to Kippwerk, and the interface it exports, are checked
// against the bus contract's files.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

// --- the bus contract ------------------------------------------------------------

function contractInterface(file, name) {
    const [, bytes] = GLib.file_get_contents(`${GLib.getenv('KIPPWERK_BUS_CONTRACT')}/${file}`);
    return Gio.DBusNodeInfo.new_for_xml(new TextDecoder().decode(bytes)).lookup_interface(name);
}

const KIPPWERK = contractInterface('org.kippwerk.Kippwerk.xml', 'org.kippwerk.Kippwerk');
const EXTENSION = contractInterface('org.kippwerk.Extension.xml', 'org.kippwerk.Extension');
const signature = args => `(${args.map(a => a.signature).join('')})`;
const methods = iface => iface.methods.map(m => [m.name, signature(m.in_args), signature(m.out_args)]);

// What a call to Kippwerk breaks of the contract; nothing when it keeps it.
function contractBreak(iface, method, parameters, replyType) {
    const m = KIPPWERK.lookup_method(method);
    const given = parameters?.get_type_string() ?? '()';
    if (iface !== KIPPWERK.name || !m)
        return `${iface}.${method} is not in the contract`;
    if (given !== signature(m.in_args))
        return `${method} called with ${given}, the contract says ${signature(m.in_args)}`;
    if (replyType && replyType.dup_string() !== signature(m.out_args))
        return `${method} expects ${replyType.dup_string()}, the contract says ${signature(m.out_args)}`;
    return null;
}

// --- stand-ins of the shell ---------------------------------------------------

const WindowType = {
    NORMAL: 0, DESKTOP: 1, DOCK: 2, DIALOG: 3, MODAL_DIALOG: 4, TOOLBAR: 5, MENU: 6,
    UTILITY: 7, SPLASHSCREEN: 8, DROPDOWN_MENU: 9, POPUP_MENU: 10, TOOLTIP: 11,
    NOTIFICATION: 12, COMBO: 13, DND: 14, OVERRIDE_OTHER: 15,
};
const ActionMode = {
    NONE: 0, NORMAL: 1 << 0, OVERVIEW: 1 << 1, LOCK_SCREEN: 1 << 2, UNLOCK_SCREEN: 1 << 3,
    LOGIN_SCREEN: 1 << 4, SYSTEM_MODAL: 1 << 5, LOOKING_GLASS: 1 << 6, POPUP: 1 << 7,
    ALL: ~0,
};

let nextWindowId = 1001;

// A window as mutter hands it over; `stubborn` keeps its state, `gone` was closed.
function makeWindow({type = WindowType.NORMAL, wmClass = 'xterm', above = false,
    stubborn = false, title = 'Fenster'} = {}) {
    const id = nextWindowId++;
    const w = {
        above, gone: false, title, wmClass,
        handlers: new Map(),
        nextHandler: 1,
        get_id: () => id,
        get_stable_sequence: () => id,
        get_title: () => w.title,
        get_window_type: () => type,
        get_wm_class: () => w.wmClass,
        is_above: () => w.above,
        make_above: () => w.setAbove(true),
        unmake_above: () => w.setAbove(false),
        get_compositor_private: () => (w.gone ? null : {}),
        connect: (signal, handler) => {
            w.handlers.set(w.nextHandler, {signal, handler});
            return w.nextHandler++;
        },
        disconnect: handler => w.handlers.delete(handler),
        emit: signal => {
            for (const {signal: s, handler} of [...w.handlers.values()]) {
                if (s === signal)
                    handler(w);
            }
        },
        // What mutter does on a change: the property, then its notify signal.
        setAbove: value => {
            if (stubborn || w.above === value)
                return;
            w.above = value;
            w.emit('notify::above');
        },
        setTitle: value => {
            w.title = value;
            w.emit('notify::title');
        },
        setWmClass: value => {
            w.wmClass = value;
            w.emit('notify::wm-class');
        },
    };
    return w;
}

class Shell {
    constructor() {
        this.reset();
    }

    reset() {
        this.handlers = new Map();
        this.nextHandler = 1;
        this.grabs = new Map(); // action -> accelerator
        this.held = new Set(['<Control><Alt>h']); // held by another program
        this.nextAction = 100;
        this.allowed = new Map(); // binding name -> action modes
        this.focus = null;
        this.exported = null;
        this.unexported = 0;
        this.contractBreaks = [];
        this.watches = new Map();
        this.calls = []; // [method, ...args] to Kippwerk
        this.pending = [];
        this.windows = [];
    }

    // global.display
    get display() {
        const shell = this;
        return {
            get focus_window() {
                return shell.focus;
            },
            connect: (signal, handler) => {
                this.handlers.set(this.nextHandler, {signal, handler});
                return this.nextHandler++;
            },
            disconnect: id => this.handlers.delete(id),
            // Not in the order of their creation.
            list_all_windows: () => [...this.windows].reverse(),
            grab_accelerator: (accelerator, flags) => {
                if (flags !== 0 || this.held.has(accelerator) ||
                    [...this.grabs.values()].includes(accelerator) || !accelerator.includes('>'))
                    return 0;
                this.grabs.set(this.nextAction, accelerator);
                return this.nextAction++;
            },
            ungrab_accelerator: action => this.grabs.delete(action),
        };
    }

    activate(action) {
        for (const {signal, handler} of this.handlers.values()) {
            if (signal === 'accelerator-activated')
                handler(this.display, action, 3, 1234);
        }
    }

    emit(signal, ...args) {
        for (const {signal: s, handler} of [...this.handlers.values()]) {
            if (s === signal)
                handler(this.display, ...args);
        }
    }

    // A window the shell manages from now on.
    open(window) {
        this.windows.push(window);
        this.emit('window-created', window);
        return window;
    }

    setFocus(window) {
        this.focus = window;
        this.emit('notify::focus-window', null);
    }

    close(window) {
        this.windows = this.windows.filter(w => w !== window);
        window.gone = true;
        if (this.focus === window)
            this.setFocus(null);
        window.emit('unmanaged');
    }

    actionOf(accelerator) {
        return [...this.grabs].find(([, a]) => a === accelerator)?.[0];
    }

    // Gio as the extension sees it: its bus calls, exports and watches here.
    get Gio() {
        if (!this._gio)
            this._gio = this._makeGio();
        return this._gio;
    }

    _makeGio() {
        const shell = this;
        const session = {
            call(name, path, iface, method, parameters, replyType, flags, timeout, cancellable,
                callback) {
                const broken = contractBreak(iface, method, parameters, replyType);
                if (broken)
                    shell.contractBreaks.push(broken);
                shell.calls.push({name, path, iface, method, args: parameters.deepUnpack(),
                    replyType: replyType?.dup_string() ?? null, flags, timeout});
                shell.pending.push({method, callback});
            },
            call_finish(result) {
                if (result.error)
                    throw result.error;
                return result.reply;
            },
        };
        return {
            DBus: {session},
            DBusCallFlags: Gio.DBusCallFlags,
            BusType: Gio.BusType,
            BusNameWatcherFlags: Gio.BusNameWatcherFlags,
            DBusExportedObject: {
                wrapJSObject(xml, impl) {
                    return {
                        export(connection, path) {
                            shell.exported = {xml, impl, connection, path};
                        },
                        unexport() {
                            shell.exported = null;
                            shell.unexported++;
                        },
                    };
                },
            },
            bus_watch_name(busType, name, flags, appeared, vanished) {
                const id = shell.watches.size + 1;
                shell.watches.set(id, {busType, name, appeared, vanished});
                return id;
            },
            bus_unwatch_name: id => shell.watches.delete(id),
        };
    }

    // Kippwerk's reply to the oldest call not yet answered (of that method, where named).
    reply(answer, method = null) {
        const at = this.pending.findIndex(p => method === null || p.method === method);
        const [{callback}] = this.pending.splice(at, 1);
        callback(this.Gio.DBus.session, {reply: new GLib.Variant('(s)', [answer])});
    }

    fail() {
        const {callback} = this.pending.shift();
        callback(this.Gio.DBus.session,
            {error: new GLib.Error(Gio.DBusError, Gio.DBusError.SERVICE_UNKNOWN, 'gone')});
    }

    // Kippwerk takes its name on the bus.
    appear() {
        for (const watch of this.watches.values())
            watch.appeared(this.Gio.DBus.session, watch.name, ':1.42');
    }

    vanish() {
        for (const watch of this.watches.values())
            watch.vanished(this.Gio.DBus.session, watch.name);
    }

    method(name, ...args) {
        return this.exported.impl[name](...args);
    }

    sent() {
        return this.calls.map(c => [c.method, ...c.args]);
    }
}

const shell = new Shell();
const standIns = {
    Gio: shell.Gio,
    GLib,
    Meta: {
        KeyBindingFlags: {NONE: 0},
        KeyBindingAction: {NONE: 0},
        WindowType,
        external_binding_name_for_action: action => `external-grab-${action}`,
    },
    Shell: {ActionMode},
    Main: {wm: {allowKeybinding: (name, modes) => shell.allowed.set(name, modes)}},
};
globalThis.kippwerkStandIns = standIns;
globalThis.global = {
    get display() {
        return shell.display;
    },
};

// --- loading each generation ----------------------------------------------------

const workDir = GLib.dir_make_tmp('kippwerk-extension-XXXXXX');

function writeFile(name, text) {
    const path = GLib.build_filenamev([workDir, name]);
    GLib.file_set_contents(path, text);
    return path;
}

function readExtension(variable) {
    const path = GLib.getenv(variable);
    if (!path)
        throw new Error(`${variable} names no extension.js`);
    return new TextDecoder().decode(GLib.file_get_contents(path)[1]);
}

// Every import the frame makes must be one the test stands in for.
function replaceAll(text, replacements) {
    for (const [from, to] of replacements) {
        if (!text.includes(from))
            throw new Error(`the extension no longer has ${from}`);
        text = text.split(from).join(to);
    }
    return text;
}

function loadClassic() {
    const text = replaceAll(readExtension('KIPPWERK_EXTENSION_CLASSIC'), [
        ['imports.gi;', 'globalThis.kippwerkStandIns;'],
        ['imports.ui.main;', 'globalThis.kippwerkStandIns.Main;'],
    ]);
    writeFile('kippwerkClassic.js', text);
    imports.searchPath.unshift(workDir);
    const module = imports.kippwerkClassic;
    imports.searchPath.shift();
    return () => module.init();
}

async function loadModules() {
    const standIn = (name, body) => `'${GLib.filename_to_uri(writeFile(name, body), null)}'`;
    const text = replaceAll(readExtension('KIPPWERK_EXTENSION_MODULES'), [
        ["'gi://Gio'", standIn('gio.js', 'export default globalThis.kippwerkStandIns.Gio;')],
        ["'gi://Meta'", standIn('meta.js', 'export default globalThis.kippwerkStandIns.Meta;')],
        ["'gi://Shell'", standIn('shell.js', 'export default globalThis.kippwerkStandIns.Shell;')],
        ["'resource:///org/gnome/shell/ui/main.js'",
            standIn('main.js', 'export const wm = globalThis.kippwerkStandIns.Main.wm;')],
        ["'resource:///org/gnome/shell/extensions/extension.js'",
            standIn('extension-base.js',
                'export class Extension { constructor(metadata) { this.metadata = metadata; } }')],
    ]);
    const module = await import(GLib.filename_to_uri(writeFile('extension.js', text), null));
    return () => new module.default({uuid: 'kippwerk@kippwerk.org'});
}

// --- the cases --------------------------------------------------------------------

const NAME = 'Kippwerk 49236';
const T = '<Control><Alt>t';
const cases = [];
const test = (name, body) => cases.push({name, body});

function assertEqual(actual, expected, what = '') {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e)
        throw new Error(`${what}\n  expected ${e}\n  actual   ${a}`);
}

function assert(condition, what) {
    if (!condition)
        throw new Error(what);
}

test('enable exports the interface on the shell\'s bus and watches Kippwerk', make => {
    const ext = make();
    ext.enable();
    assertEqual(shell.exported.path, '/org/kippwerk/Extension');
    assert(shell.exported.connection === shell.Gio.DBus.session, 'not the shell\'s own connection');
    const iface = Gio.DBusNodeInfo.new_for_xml(shell.exported.xml)
        .lookup_interface('org.kippwerk.Extension');
    assert(iface, 'no interface org.kippwerk.Extension');
    assertEqual(methods(iface), methods(EXTENSION), 'the interface is not the contract\'s');
    assertEqual(methods(iface).map(([name]) => typeof shell.exported.impl[name]),
        methods(iface).map(() => 'function'), 'a method without its handler');
    assertEqual([...shell.watches.values()].map(w => [w.busType, w.name]),
        [[Gio.BusType.SESSION, 'org.kippwerk.Kippwerk']]);
    assertEqual([...shell.handlers.values()].map(h => h.signal), ['accelerator-activated']);
});

test('disable lets every key go, unexports and stops watching', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    shell.method('Grab', 'Kippwerk 49237', '<Control><Alt>u');
    ext.disable();
    assertEqual([shell.grabs.size, shell.exported, shell.unexported, shell.watches.size,
        shell.handlers.size], [0, null, 1, 0, 0]);
    assertEqual([...shell.allowed.values()], [ActionMode.NONE, ActionMode.NONE]);
});

test('enabled again after disable, it works as before', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    ext.disable();
    ext.enable();
    assertEqual([shell.watches.size, shell.handlers.size, shell.grabs.size], [1, 1, 0]);
    assertEqual(shell.method('Grab', NAME, T), true);
    shell.focus = makeWindow();
    shell.activate(shell.actionOf(T));
    shell.reply('above');
    assertEqual(shell.sent(), [['Press', NAME, true, false], ['Flipped', true]]);
});

test('a grab works on the desktop and in the overview, never on the lock screen', make => {
    const ext = make();
    ext.enable();
    assertEqual(shell.method('Grab', NAME, T), true);
    const action = shell.actionOf(T);
    const modes = shell.allowed.get(`external-grab-${action}`);
    assert(modes & ActionMode.NORMAL && modes & ActionMode.OVERVIEW, `modes ${modes}`);
    assert(!(modes & (ActionMode.LOCK_SCREEN | ActionMode.UNLOCK_SCREEN | ActionMode.LOGIN_SCREEN)),
        `modes ${modes}`);
});

test('a grab the shell refuses answers false and allows nothing', make => {
    const ext = make();
    ext.enable();
    for (const accelerator of ['<Control><Alt>h', 'nonsense', '']) {
        assertEqual(shell.method('Grab', NAME, accelerator), false, accelerator);
        assertEqual(shell.allowed.size, 0, accelerator);
    }
    shell.activate(0);
    assertEqual(shell.calls, []);
});

test('a second grab under a name lets the first combination go', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    const first = shell.actionOf(T);
    assertEqual(shell.method('Grab', NAME, '<Control><Alt>u'), true);
    assertEqual([...shell.grabs.values()], ['<Control><Alt>u']);
    assertEqual(shell.allowed.get(`external-grab-${first}`), ActionMode.NONE);
    shell.activate(first);
    assertEqual(shell.calls, [], 'the old combination still asks');
    // And the same combination again under the same name is no conflict.
    assertEqual(shell.method('Grab', NAME, '<Control><Alt>u'), true);
});

test('ungrab lets the key go once', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    const action = shell.actionOf(T);
    assertEqual(shell.method('Ungrab', NAME), true);
    assertEqual(shell.method('Ungrab', NAME), false);
    assertEqual(shell.method('Ungrab', 'never grabbed'), false);
    assertEqual(shell.grabs.size, 0);
    shell.activate(action);
    assertEqual(shell.calls, []);
});

test('a press asks Kippwerk without starting it, flips on its answer and reports', make => {
    for (const [answer, before, after] of [['above', false, true], ['normal', true, false]]) {
        shell.reset();
        const ext = make();
        ext.enable();
        shell.method('Grab', NAME, T);
        shell.focus = makeWindow({above: before});
        shell.activate(shell.actionOf(T));
        const press = shell.calls[0];
        assertEqual([press.name, press.path, press.iface, press.replyType],
            ['org.kippwerk.Kippwerk', '/Kippwerk', 'org.kippwerk.Kippwerk', '(s)']);
        assert(press.flags & Gio.DBusCallFlags.NO_AUTO_START, 'Kippwerk would be started');
        assertEqual(shell.focus.above, before, 'flipped before the answer');
        shell.reply(answer);
        assertEqual(shell.focus.above, after, answer);
        assertEqual(shell.sent(), [['Press', NAME, true, before], ['Flipped', true]], answer);
    }
});

test('a window that keeps its state is reported as not flipped', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    shell.focus = makeWindow({stubborn: true});
    shell.activate(shell.actionOf(T));
    shell.reply('above');
    assertEqual(shell.sent(), [['Press', NAME, true, false], ['Flipped', false]]);
});

test('a window closed before the answer is not touched, and not flipped', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    const window = makeWindow();
    shell.focus = window;
    shell.activate(shell.actionOf(T));
    window.gone = true;
    shell.focus = null;
    shell.reply('above');
    assertEqual(window.above, false);
    assertEqual(shell.sent(), [['Press', NAME, true, false], ['Flipped', false]]);
});

test('any other answer, an error or an answer after disable does nothing', make => {
    for (const answer of ['', 'Above', 'no', null, 'after disable']) {
        shell.reset();
        const ext = make();
        ext.enable();
        shell.method('Grab', NAME, T);
        shell.focus = makeWindow();
        shell.activate(shell.actionOf(T));
        if (answer === null) {
            shell.fail();
        } else if (answer === 'after disable') {
            ext.disable();
            shell.reply('above');
        } else {
            shell.reply(answer);
        }
        assertEqual(shell.focus.above, false, String(answer));
        assertEqual(shell.sent(), [['Press', NAME, true, false]], String(answer));
    }
});

test('windows that are not ordinary ones, and Kippwerk\'s own, are left alone', make => {
    const table = [
        [null, false],
        [makeWindow({type: WindowType.DESKTOP}), false],
        [makeWindow({type: WindowType.DOCK}), false],
        [makeWindow({type: WindowType.MENU}), false],
        [makeWindow({type: WindowType.TOOLTIP}), false],
        [makeWindow({type: WindowType.NOTIFICATION}), false],
        [makeWindow({wmClass: 'kippwerk'}), false],
        [makeWindow({wmClass: 'Kippwerk'}), false],
        [makeWindow({wmClass: null}), true],
        [makeWindow({type: WindowType.DIALOG}), true],
        [makeWindow({type: WindowType.MODAL_DIALOG}), true],
        [makeWindow({type: WindowType.UTILITY}), true],
    ];
    for (const [window, target] of table) {
        shell.reset();
        const ext = make();
        ext.enable();
        shell.method('Grab', NAME, T);
        shell.focus = window;
        shell.activate(shell.actionOf(T));
        shell.reply('above');
        const what = window ? `${window.get_window_type()} ${window.get_wm_class()}` : 'none';
        assertEqual(shell.sent()[0], ['Press', NAME, target, false], what);
        assertEqual(shell.sent().length, target ? 2 : 1, what);
        if (window)
            assertEqual(window.above, target, what);
    }
});

test('each grabbed combination asks under its own name; others ask nothing', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    shell.method('Grab', 'Kippwerk 49237', '<Control><Alt>u');
    shell.activate(shell.actionOf('<Control><Alt>u'));
    shell.activate(shell.actionOf(T));
    shell.activate(4711);
    assertEqual(shell.sent(), [['Press', 'Kippwerk 49237', false, false], ['Press', NAME, false, false]]);
});

test('Kippwerk leaving the bus lets every key go', make => {
    const ext = make();
    ext.enable();
    shell.method('Grab', NAME, T);
    shell.method('Grab', 'Kippwerk 49237', '<Control><Alt>u');
    const action = shell.actionOf(T);
    shell.vanish();
    assertEqual(shell.grabs.size, 0);
    assertEqual(shell.method('Ungrab', NAME), false);
    shell.activate(action);
    assertEqual(shell.calls, []);
    // The next Kippwerk takes the keys over.
    assertEqual(shell.method('Grab', NAME, T), true);
});

test('FlipNow flips once as a press without a name', make => {
    const ext = make();
    ext.enable();
    shell.focus = makeWindow();
    shell.method('FlipNow');
    shell.reply('above');
    assertEqual(shell.sent(), [['Press', '', true, false], ['Flipped', true]]);
    assertEqual(shell.focus.above, true);
});

// --- the windows, for Kippwerk's rules --------------------------------------------

const reports = () => shell.sent().filter(([m]) => m.startsWith('Window'));
const idOf = window => String(window.get_id());
const handlersLeft = windows => windows.reduce((n, w) => n + w.handlers.size, 0);

test('nothing is told before Kippwerk is on the bus; then every window, then the focus', make => {
    const ext = make();
    ext.enable();
    const a = shell.open(makeWindow({wmClass: 'Rechner', title: 'Rechner eins'}));
    const b = shell.open(makeWindow({wmClass: 'gedit', title: 'Notiz', above: true}));
    shell.open(makeWindow({type: WindowType.DOCK, wmClass: 'panel'}));
    shell.open(makeWindow({type: WindowType.DESKTOP, wmClass: 'desktop'}));
    shell.open(makeWindow({wmClass: 'Kippwerk'}));
    shell.setFocus(b);
    b.setTitle('Notiz 2');
    assertEqual(shell.calls, [], 'told while Kippwerk is not there');
    shell.appear();
    assertEqual(reports(), [
        ['WindowAppeared', idOf(a), 'Rechner', 'Rechner eins', false],
        ['WindowAppeared', idOf(b), 'gedit', 'Notiz 2', true],
        ['WindowActivated', idOf(b)],
    ]);
    const call = shell.calls[0];
    assertEqual([call.name, call.path, call.iface, call.replyType],
        ['org.kippwerk.Kippwerk', '/Kippwerk', 'org.kippwerk.Kippwerk', '(s)']);
    assert(call.flags & Gio.DBusCallFlags.NO_AUTO_START, 'Kippwerk would be started');
});

test('a new window is told as it appears, a nameless one once it has its name', make => {
    const ext = make();
    ext.enable();
    shell.appear();
    const named = shell.open(makeWindow({wmClass: 'Rechner', title: 'R'}));
    const later = shell.open(makeWindow({wmClass: null, title: 'Wayland'}));
    shell.setFocus(later);
    assertEqual(reports().slice(1), [['WindowAppeared', idOf(named), 'Rechner', 'R', false]],
        'a window without a name was told, or its focus');
    later.setWmClass('org.gnome.Calculator');
    later.setWmClass('org.gnome.Calculator');
    assertEqual(reports().slice(2), [
        ['WindowAppeared', idOf(later), 'org.gnome.Calculator', 'Wayland', false],
        ['WindowActivated', idOf(later)],
    ]);
});

test('Kippwerk\'s answer to a report is applied to that window', make => {
    // [report, window above before, answer, above after]
    const table = [
        ['WindowAppeared', false, 'above', true],
        ['WindowAppeared', true, 'normal', false],
        ['WindowAppeared', false, '', false],
        ['WindowActivated', false, 'above', true],
        ['WindowActivated', true, 'normal', false],
        ['WindowActivated', false, 'Above', false],
    ];
    for (const [report, before, answer, after] of table) {
        shell.reset();
        const ext = make();
        ext.enable();
        const window = shell.open(makeWindow({wmClass: 'Rechner', above: before}));
        shell.setFocus(window);
        shell.appear();
        shell.reply(answer, report);
        assertEqual(window.above, after, `${report} ${before} ${answer}`);
    }
});

test('an answer after the window closed, or after Kippwerk left, touches nothing', make => {
    for (const end of ['closed', 'vanished', 'disabled']) {
        shell.reset();
        const ext = make();
        ext.enable();
        shell.appear();
        const window = shell.open(makeWindow({wmClass: 'Rechner'}));
        if (end === 'closed')
            shell.close(window);
        else if (end === 'vanished')
            shell.vanish();
        else
            ext.disable();
        shell.reply('above', 'WindowAppeared');
        assertEqual(window.above, false, end);
    }
});

test('title and keep-above changes and the end are told; the end lets the window go', make => {
    const ext = make();
    ext.enable();
    shell.appear();
    const window = shell.open(makeWindow({wmClass: 'Rechner', title: 'eins'}));
    window.setTitle('zwei');
    window.make_above();
    shell.close(window);
    window.setTitle('danach');
    assertEqual(reports().slice(1), [
        ['WindowAppeared', idOf(window), 'Rechner', 'eins', false],
        ['WindowChanged', idOf(window), 'zwei', false],
        ['WindowChanged', idOf(window), 'zwei', true],
        ['WindowClosed', idOf(window)],
    ]);
    assertEqual(window.handlers.size, 0);
    // A window never told is never told closed.
    const dock = shell.open(makeWindow({type: WindowType.DOCK, wmClass: 'panel'}));
    shell.close(dock);
    assertEqual(reports().length, 5);
});

test('the focus: an application\'s window by id, none or the desktop empty, a panel, a menu or Kippwerk\'s own nothing', make => {
    const table = [
        [makeWindow({wmClass: 'Rechner'}), 'id'],
        [makeWindow({type: WindowType.DIALOG, wmClass: 'Rechner'}), 'id'],
        [null, ''],
        [makeWindow({type: WindowType.DESKTOP, wmClass: 'desktop'}), ''],
        [makeWindow({type: WindowType.SPLASHSCREEN, wmClass: 'splash'}), ''],
        [makeWindow({type: WindowType.DOCK, wmClass: 'panel'}), null],
        [makeWindow({type: WindowType.POPUP_MENU, wmClass: 'Rechner'}), null],
        [makeWindow({type: WindowType.DROPDOWN_MENU, wmClass: 'Rechner'}), null],
        [makeWindow({wmClass: 'kippwerk'}), null],
    ];
    for (const [window, told] of table) {
        shell.reset();
        const ext = make();
        ext.enable();
        shell.appear();
        if (window)
            shell.open(window);
        const before = reports().length;
        shell.setFocus(window);
        const what = window ? `${window.get_window_type()} ${window.get_wm_class()}` : 'none';
        const expected = told === null ? [] : [['WindowActivated', told === 'id' ? idOf(window) : '']];
        assertEqual(reports().slice(before), expected, what);
    }
});

test('SetAbove flips a told window; false for one unknown, gone or refusing', make => {
    const ext = make();
    ext.enable();
    shell.appear();
    const window = shell.open(makeWindow({wmClass: 'Rechner'}));
    const stubborn = shell.open(makeWindow({wmClass: 'Rechner', stubborn: true}));
    const nameless = shell.open(makeWindow({wmClass: null}));
    assertEqual(shell.method('SetAbove', idOf(window), true), true);
    assertEqual(window.above, true);
    assertEqual(shell.method('SetAbove', idOf(window), false), true);
    assertEqual(window.above, false);
    assertEqual(shell.method('SetAbove', idOf(stubborn), true), false);
    assertEqual(shell.method('SetAbove', idOf(nameless), true), false);
    assertEqual(nameless.above, false);
    assertEqual(shell.method('SetAbove', '4711', true), false);
    shell.close(window);
    assertEqual(shell.method('SetAbove', idOf(window), true), false);
});

test('Kippwerk leaving stops every report; coming back, it is told every window anew', make => {
    const ext = make();
    ext.enable();
    shell.appear();
    const window = shell.open(makeWindow({wmClass: 'Rechner', title: 'R'}));
    shell.setFocus(window);
    shell.vanish();
    const told = shell.calls.length;
    assertEqual([shell.handlers.size, window.handlers.size], [1, 0], 'handlers left');
    window.setTitle('S');
    const other = shell.open(makeWindow({wmClass: 'gedit', title: 'G'}));
    shell.setFocus(other);
    assertEqual(shell.method('SetAbove', idOf(window), true), false);
    assertEqual(shell.calls.length, told, 'told while Kippwerk was gone');
    shell.appear();
    assertEqual(reports().slice(told), [
        ['WindowAppeared', idOf(window), 'Rechner', 'S', false],
        ['WindowAppeared', idOf(other), 'gedit', 'G', false],
        ['WindowActivated', idOf(other)],
    ]);
    ext.disable();
    assertEqual([shell.handlers.size, handlersLeft([window, other])], [0, 0]);
    window.setTitle('T');
    shell.open(makeWindow({wmClass: 'Rechner'}));
    assertEqual(reports().length, told + 3, 'told after disable');
});

// --- running ------------------------------------------------------------------------

const generations = [['classic', loadClassic()], ['modules', await loadModules()]];
let failed = 0;
for (const [generation, make] of generations) {
    for (const {name, body} of cases) {
        shell.reset();
        try {
            body(make);
            assertEqual(shell.contractBreaks, [], 'calls outside the bus contract');
            print(`ok - ${generation}: ${name}`);
        } catch (e) {
            failed++;
            print(`not ok - ${generation}: ${name}\n${e.message}\n${e.stack}`);
        }
    }
}
GLib.spawn_command_line_sync(`rm -rf ${GLib.shell_quote(workDir)}`);
print(`${failed} of ${generations.length * cases.length} failed`);
System.exit(failed ? 1 : 0);

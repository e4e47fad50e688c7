// Kippwerk's KWin script (src/kwin/kippwerk.js) run against stand-ins of
// KWin's scripting API: what it registers, what it asks Kippwerk, and that it
// flips only on Kippwerk's answer. Every call it makes is checked against
// the bus contract's file.
//     node --test tests/unit/js/kippwerk_script.test.mjs [path/to/kippwerk.js]

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { afterEach, test } from "node:test";
import vm from "node:vm";

const scriptPath =
    process.env.KIPPWERK_SCRIPT ?? new URL("../../../src/kwin/kippwerk.js", import.meta.url);
const body = readFileSync(scriptPath, "utf8");

// The interface Kippwerk offers the script, from the bus contract's file:
// its name, and each method's in and out signatures.
function contract() {
    const file = process.env.KIPPWERK_BUS_CONTRACT
        ? `${process.env.KIPPWERK_BUS_CONTRACT}/org.kippwerk.Kippwerk.xml`
        : new URL("../../../dbus/org.kippwerk.Kippwerk.xml", import.meta.url);
    const xml = readFileSync(file, "utf8").replace(/<!--[\s\S]*?-->/g, "");
    const methods = new Map();
    for (const [, name, inner = ""] of
        xml.matchAll(/<method name="([^"]+)"\s*(?:\/>|>([\s\S]*?)<\/method>)/g)) {
        const args = [...inner.matchAll(/<arg\b([^>]*)\/>/g)].map(([, attrs]) => ({
            type: /type="([^"]+)"/.exec(attrs)[1],
            out: /direction="out"/.test(attrs),
        }));
        const signature = (out) => args.filter((a) => a.out === out).map((a) => a.type).join("");
        methods.set(name, { in: signature(false), out: signature(true) });
    }
    return { name: /<interface name="([^"]+)"/.exec(xml)[1], methods };
}

const KIPPWERK = contract();
// What KWin makes of a script's values on the bus.
const busType = (value) =>
    ({ string: "s", boolean: "b" })[typeof value] ?? `(${typeof value})`;

// What calls of the last test broke of the contract.
let contractBreaks = [];
afterEach(() => {
    const broken = contractBreaks;
    contractBreaks = [];
    assert.deepEqual(broken, [], "calls outside the bus contract");
});

function checkCall([, , iface, method, ...args], reply) {
    const m = KIPPWERK.methods.get(method);
    const given = args.map(busType).join("");
    if (iface !== KIPPWERK.name || !m) contractBreaks.push(`${iface}.${method} is not in the contract`);
    else if (given !== m.in) contractBreaks.push(`${method}(${given}), the contract says (${m.in})`);
    else if (typeof reply === "function" && m.out !== "s")
        contractBreaks.push(`${method} waits for an answer the contract does not give`);
}

// A signal of KWin's scripting API: connect() adds a handler, a call emits.
function makeSignal() {
    const handlers = [];
    const signal = (...args) => handlers.forEach((handler) => handler(...args));
    signal.connect = (handler) => handlers.push(handler);
    return signal;
}

let nextId = 1;

// A window as KWin hands it to scripts; `stubborn` keeps its state.
function makeWindow(props = {}, stubborn = false) {
    let above = props.keepAbove ?? false;
    let caption = props.caption ?? "window";
    const w = { resourceClass: "xterm", desktopWindow: false, dock: false, specialWindow: false,
                internalId: `{0000000${nextId++}-uuid}`, keepAboveChanged: makeSignal(),
                captionChanged: makeSignal(), ...props };
    delete w.keepAbove;
    delete w.caption;
    Object.defineProperty(w, "keepAbove", {
        get: () => above,
        set: (value) => {
            if (stubborn || value === above) return;
            above = value;
            w.keepAboveChanged(value);
        },
    });
    Object.defineProperty(w, "caption", {
        get: () => caption,
        set: (value) => { caption = value; w.captionChanged(); },
    });
    return w;
}

// The workspace in the spelling of a Plasma generation, and its prelude.
const generations = {
    6: { active: "activeWindow", list: "windowList", event: (e) => `window${e}` },
    5: { active: "activeClient", list: "clientList", event: (e) => `client${e}` },
};

// Loads the script as KWin would, with the prelude Kippwerk writes before it.
// `answers` gives Kippwerk's answer by method (Press: `answer`); `hold`
// keeps the answers back until `release()`.
function load({ active = null, shortcuts = [["Kippwerk 49236", "Ctrl+Alt+T"]], askAtOnce = false,
                answer = "above", answers = {}, windows = [], reportWindows = false, changes = [],
                generation = 6, hold = false } = {}) {
    const calls = [];
    const held = [];
    const registered = new Map();
    const g = generations[generation];
    const events = { Added: makeSignal(), Removed: makeSignal(), Activated: makeSignal() };
    const workspace = { [g.active]: active, [g.list]: () => [...windows] };
    for (const [name, signal] of Object.entries(events)) workspace[g.event(name)] = signal;
    const context = vm.createContext({
        workspace,
        // KWin leaves out undefined arguments; a function last gets the answer.
        callDBus: (...all) => {
            const args = all.filter((a) => a !== undefined);
            calls.push(args.filter((a) => typeof a !== "function"));
            const reply = args.at(-1);
            checkCall(calls.at(-1), reply);
            if (typeof reply !== "function") return;
            const given = args[3] === "Press" ? answer : (answers[args[3]] ?? "");
            if (hold) held.push(() => reply(given));
            else reply(given);
        },
        registerShortcut: (name, text, keys, handler) => registered.set(name, { text, keys, handler }),
    });
    const prelude = `function kippwerkActiveWindow() { return workspace.${g.active}; }\n` +
        `function kippwerkWindowList() { return workspace.${g.list}(); }\n` +
        ["Added", "Removed", "Activated"].map((e) =>
            `function kippwerkOnWindow${e}(f) { workspace.${g.event(e)}.connect(f); }\n`).join("") +
        'var kippwerkCallee = ["org.kippwerk.Kippwerk", "/Kippwerk", "org.kippwerk.Kippwerk"];\n' +
        `var kippwerkShortcuts = ${JSON.stringify(shortcuts)};\n` +
        `var kippwerkAskAtOnce = ${askAtOnce};\n` +
        `var kippwerkReportWindows = ${reportWindows};\n` +
        `var kippwerkChanges = ${JSON.stringify(changes)};\n`;
    vm.runInContext(prelude + body, context, { filename: "kippwerk.js" });
    const press = (name = "Kippwerk 49236") => registered.get(name).handler();
    const release = () => held.splice(0).forEach((reply) => reply());
    // KWin's workspace: a window added, removed, activated.
    const add = (w) => { windows.push(w); events.Added(w); };
    const remove = (w) => { windows.splice(windows.indexOf(w), 1); events.Removed(w); };
    const activate = (w) => { workspace[g.active] = w; events.Activated(w); };
    return { calls, registered, press, release, add, remove, activate };
}

const bus = ["org.kippwerk.Kippwerk", "/Kippwerk", "org.kippwerk.Kippwerk"];

test("registers every shortcut by its name and keys, and asks nothing by itself", () => {
    const { registered, calls } = load({
        shortcuts: [["Kippwerk 49236", "Ctrl+Alt+T"], ["Kippwerk 49237", "Ctrl+Alt+U"]],
    });
    assert.deepEqual([...registered].map(([n, r]) => [n, r.text, r.keys]),
        [["Kippwerk 49236", "Kippwerk 49236", "Ctrl+Alt+T"],
         ["Kippwerk 49237", "Kippwerk 49237", "Ctrl+Alt+U"]]);
    assert.deepEqual(calls, []);
});

test("a press asks Kippwerk, flips on its answer and reports the outcome", () => {
    for (const [answer, before, after] of [["above", false, true], ["normal", true, false]]) {
        const window = makeWindow({ keepAbove: before });
        const { calls, press } = load({ active: window, answer });
        press();
        assert.equal(window.keepAbove, after, answer);
        assert.deepEqual(calls, [[...bus, "Press", "Kippwerk 49236", true, before],
                                 [...bus, "Flipped", true]]);
    }
});

test("any other answer leaves the window alone and reports nothing", () => {
    for (const answer of ["", "no", null]) {
        const window = makeWindow();
        const { calls, press } = load({ active: window, answer });
        press();
        assert.equal(window.keepAbove, false);
        assert.equal(calls.length, 1);
    }
});

test("a window that keeps its state is reported as unchanged", () => {
    const window = makeWindow({}, true);
    const { calls, press } = load({ active: window, answer: "above" });
    press();
    assert.deepEqual(calls.at(-1), [...bus, "Flipped", false]);
});

test("the desktop, panels, special windows, Kippwerk's own and no window are left alone", () => {
    const others = [makeWindow({ desktopWindow: true }), makeWindow({ dock: true }),
                    makeWindow({ specialWindow: true }), makeWindow({ resourceClass: "Kippwerk" }),
                    null];
    for (const active of others) {
        const { calls, press } = load({ active, answer: "above" });
        press();
        if (active) assert.equal(active.keepAbove, false);
        assert.deepEqual(calls, [[...bus, "Press", "Kippwerk 49236", false, false]]);
    }
});

test("a start switch's script asks at once and registers nothing", () => {
    const window = makeWindow();
    const { calls, registered } = load({ active: window, shortcuts: [], askAtOnce: true });
    assert.equal(registered.size, 0);
    assert.deepEqual(calls, [[...bus, "Press", "", true, false], [...bus, "Flipped", true]]);
    assert.equal(window.keepAbove, true);
});

const appeared = (w, above = false) =>
    [...bus, "WindowAppeared", w.internalId, w.resourceClass, w.caption, above];

test("reports every window there is at the start, then the active one, in both generations", () => {
    for (const generation of [5, 6]) {
        const rechner = makeWindow({ resourceClass: "Rechner", caption: "Rechner eins" });
        const oben = makeWindow({ resourceClass: "fremd", caption: "Oben", keepAbove: true });
        const { calls } = load({ generation, windows: [rechner, oben], active: rechner,
                                 reportWindows: true, shortcuts: [] });
        assert.deepEqual(calls, [appeared(rechner), appeared(oben, true),
                                 [...bus, "WindowActivated", rechner.internalId]], `Plasma ${generation}`);
    }
});

test("the desktop, panels, popups, special windows and Kippwerk's own are not reported", () => {
    const others = [{ desktopWindow: true }, { dock: true }, { specialWindow: true },
                    { popupWindow: true }, { popupMenu: true }, { dropdownMenu: true },
                    { tooltip: true }, { managed: false }, { resourceClass: "kippwerk" },
                    { skipTaskbar: true, skipPager: true, skipSwitcher: true }];
    const { calls, add } = load({ reportWindows: true, shortcuts: [] });
    calls.length = 0;
    for (const props of others) add(makeWindow(props));
    assert.deepEqual(calls, []);
});

test("a window added, changed and closed is reported; Kippwerk's answer is applied to it", () => {
    for (const generation of [5, 6]) {
        const { calls, add, remove } = load({ generation, reportWindows: true, shortcuts: [],
                                              answers: { WindowAppeared: "above" } });
        assert.deepEqual(calls.splice(0), [], "none active at first: nothing to tell");
        const w = makeWindow({ resourceClass: "Rechner", caption: "Rechner" });
        const first = appeared(w);
        add(w);
        assert.equal(w.keepAbove, true, "the answer puts it on top");
        w.caption = "Rechner – 42";
        remove(w);
        assert.deepEqual(calls, [first, [...bus, "WindowChanged", w.internalId, "Rechner", true],
                                 [...bus, "WindowChanged", w.internalId, "Rechner – 42", true],
                                 [...bus, "WindowClosed", w.internalId]], `Plasma ${generation}`);
    }
});

test("activation: an application window by its id, the desktop as empty, a panel, popup, Kippwerk's own or none not at all", () => {
    const { calls, add, activate } = load({ reportWindows: true, shortcuts: [],
                                            answers: { WindowActivated: "above" } });
    const w = makeWindow({ caption: "Editor" });
    add(w);
    calls.length = 0;
    activate(w);
    assert.equal(w.keepAbove, true, "the answer to an activation is applied");
    activate(makeWindow({ dock: true }));
    activate(makeWindow({ resourceClass: "waybar", skipTaskbar: true, skipPager: true,
                          skipSwitcher: true }));
    activate(makeWindow({ resourceClass: "Kippwerk" }));
    activate(makeWindow({ popupMenu: true }));
    activate(makeWindow({ desktopWindow: true }));
    activate(null);
    assert.deepEqual(calls, [[...bus, "WindowActivated", w.internalId],
                             [...bus, "WindowChanged", w.internalId, "Editor", true],
                             [...bus, "WindowActivated", ""]]);
});

test("a window that only the task bar leaves out (a dialog) is an application's", () => {
    const { calls, add } = load({ reportWindows: true, shortcuts: [] });
    calls.length = 0;
    const w = makeWindow({ skipTaskbar: true });
    add(w);
    assert.deepEqual(calls, [appeared(w)]);
});

test("a window activated before it was added is reported once, first as appeared", () => {
    const { calls, add, activate } = load({ reportWindows: true, shortcuts: [] });
    const w = makeWindow();
    calls.length = 0;
    activate(w);
    add(w);
    assert.deepEqual(calls, [appeared(w), [...bus, "WindowActivated", w.internalId]]);
});

test("an answer that comes after its window closed acts on nothing, and a closed window reports no more", () => {
    const { calls, add, remove, release } = load({ reportWindows: true, shortcuts: [], hold: true,
                                                   answers: { WindowAppeared: "above" } });
    calls.length = 0;
    const w = makeWindow();
    add(w);
    remove(w);
    release();
    assert.equal(w.keepAbove, false);
    w.caption = "later";
    assert.deepEqual(calls.map((c) => c[3]), ["WindowAppeared", "WindowClosed"]);
});

test("a script that reports nothing follows no window", () => {
    const { calls, add, activate } = load({});
    const w = makeWindow();
    add(w);
    activate(w);
    w.keepAbove = true;
    assert.deepEqual(calls, []);
});

test("changes are given to the windows they name, in both generations, and nothing is asked", () => {
    for (const generation of [5, 6]) {
        const up = makeWindow();
        const down = makeWindow({ keepAbove: true });
        const other = makeWindow({ keepAbove: true });
        const { calls } = load({ generation, shortcuts: [], windows: [up, down, other],
                                 changes: [[up.internalId, true], [down.internalId, false],
                                           ["{gone}", true]] });
        assert.deepEqual([up.keepAbove, down.keepAbove, other.keepAbove], [true, false, true]);
        assert.deepEqual(calls, []);
    }
});

test("of two changes to one window the later one holds", () => {
    const w = makeWindow();
    load({ shortcuts: [], windows: [w], changes: [[w.internalId, true], [w.internalId, false]] });
    assert.equal(w.keepAbove, false);
});

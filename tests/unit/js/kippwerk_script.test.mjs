// Kippwerk's KWin script (src/kwin/kippwerk.js) run against stand-ins of
// KWin's scripting API: what it registers, what it asks Kippwerk, and that it
// flips only on Kippwerk's answer.
//     node --test tests/unit/js/kippwerk_script.test.mjs [path/to/kippwerk.js]

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

const scriptPath =
    process.env.KIPPWERK_SCRIPT ?? new URL("../../../src/kwin/kippwerk.js", import.meta.url);
const body = readFileSync(scriptPath, "utf8");

// A window as KWin hands it to scripts; `stubborn` keeps its state.
function makeWindow(props = {}, stubborn = false) {
    let above = props.keepAbove ?? false;
    const w = { resourceClass: "xterm", desktopWindow: false, dock: false, specialWindow: false, ...props };
    Object.defineProperty(w, "keepAbove", {
        get: () => above,
        set: (value) => { if (!stubborn) above = value; },
    });
    return w;
}

// Loads the script as KWin would, with the prelude Kippwerk writes before it.
function load({ active = null, shortcuts = [["Kippwerk 49236", "Ctrl+Alt+T"]], askAtOnce = false,
                answer = "above" } = {}) {
    const calls = [];
    const registered = new Map();
    const context = vm.createContext({
        workspace: { activeWindow: active },
        callDBus: (...args) => {
            calls.push(args.filter((a) => typeof a !== "function"));
            const reply = args.at(-1);
            if (typeof reply === "function") reply(answer);
        },
        registerShortcut: (name, text, keys, handler) => registered.set(name, { text, keys, handler }),
    });
    const prelude = "function kippwerkActiveWindow() { return workspace.activeWindow; }\n" +
        'var kippwerkCallee = ["org.kippwerk.Kippwerk", "/Kippwerk", "org.kippwerk.Kippwerk"];\n' +
        `var kippwerkShortcuts = ${JSON.stringify(shortcuts)};\n` +
        `var kippwerkAskAtOnce = ${askAtOnce};\n`;
    vm.runInContext(prelude + body, context, { filename: "kippwerk.js" });
    const press = (name = "Kippwerk 49236") => registered.get(name).handler();
    return { calls, registered, press };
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

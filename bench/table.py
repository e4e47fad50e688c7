#!/usr/bin/env python3
"""Turns the benchmark's result lines into one Markdown table.

usage: table.py RESULTS LOADS [--started ..] [--cpu ..] [--cores ..] [--kernel ..]
                [--qt ..] [--wine ..] [--xbindkeys ..] [--wmctrl ..]
"""

import argparse
import statistics


def fields(words):
    return dict(word.split("=", 1) for word in words if "=" in word)


def read(path):
    results, idle, memory, size, imports, errors, rss_parts = {}, {}, {}, {}, {}, [], []
    settings_file = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            kind = words[0]
            if kind == "result":
                results[(words[1], words[2])] = fields(words[3:])
            elif kind == "error":
                errors.append(line.strip()[len("error "):])
            elif kind == "idle":
                idle[words[1]] = fields(words[2:])
            elif kind == "memory":
                memory[words[1]] = fields(words[2:])
            elif kind == "rss-part":
                rss_parts.append((words[1], fields(words[2:])))
            elif kind == "size":
                size[words[1]] = fields(words[2:])
            elif kind == "imports":
                imports[words[1]] = fields(words[2:])
            elif kind == "settings-file":
                settings_file.update(fields(words[1:]))
            elif kind == "rules":
                settings_file["rules"] = fields(words[1:]).get("count", "?")
            elif kind == "wine-rules":
                settings_file["wine-rules"] = fields(words[1:]).get("count", "?")
    return results, idle, memory, size, imports, errors, rss_parts, settings_file


def ms(value):
    value = float(value)
    return f"{value:.3f}" if value < 1 else f"{value:.2f}" if value < 100 else f"{value:.0f}"


def spread(result):
    """median (min / p95 / max), or what went wrong."""
    if not result or result.get("n", "0") == "0":
        return "no figures"
    text = f"**{ms(result['median'])}** ({ms(result['min'])} / {ms(result['p95'])} / {ms(result['max'])})"
    return text


def count(result):
    if not result:
        return "–"
    return f"{result.get('n', '0')} ok, {result.get('errors', '?')} errors"


def ratio(a, b):
    try:
        return f"{float(a['median']) / float(b['median']):.3f}"
    except (KeyError, TypeError, ValueError, ZeroDivisionError):
        return "–"


def above_floor(result, floor):
    try:
        return ms(float(result["median"]) - float(floor["median"]))
    except (KeyError, TypeError, ValueError):
        return "–"


def ratio_above(a, b, floor):
    try:
        f = float(floor["median"])
        return f"{(float(a['median']) - f) / (float(b['median']) - f):.3f}"
    except (KeyError, TypeError, ValueError, ZeroDivisionError):
        return "–"


def mb(kb):
    return f"{int(kb) / 1024:.1f}" if kb else "–"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("loads")
    for option in ("started", "cpu", "cores", "kernel", "qt", "wine", "xbindkeys", "wmctrl"):
        parser.add_argument("--" + option, default="?")
    args = parser.parse_args()
    results, idle, memory, size, imports, errors, rss_parts, settings_file = read(args.results)
    with open(args.loads, encoding="utf-8") as lines:
        loads = [line.split() for line in lines if line.strip()]
    samples = [float(row[0]) for row in loads]

    kw = results.get(("latency", "kippwerk"))
    xb = results.get(("latency", "xbindkeys+wmctrl"))
    own = results.get(("stats", "kippwerk-own-share"))
    to_key = results.get(("stats", "kippwerk-to-key"))
    to_notify = results.get(("stats", "kippwerk-to-notify"))
    start = results.get(("startup", "kippwerk"))
    kw1 = results.get(("oneshot", "kippwerk"))
    wm1 = results.get(("oneshot", "wmctrl"))
    wine = results.get(("latency-wine", "kippwerk"))
    ik, ix = idle.get("kippwerk", {}), idle.get("xbindkeys", {})
    mk, mx = memory.get("kippwerk", {}), memory.get("xbindkeys", {})

    out = []
    out.append(f"## Benchmark {args.started}")
    out.append("")
    out.append(
        f"{args.cpu}, {args.cores} cores, Linux {args.kernel}; Qt {args.qt}, {args.wine}, "
        f"xbindkeys {args.xbindkeys}, wmctrl {args.wmctrl}; Xvfb + openbox + tint2. "
        f"Load average (1 min) at the start {loads[0][0]}, during the run mean "
        f"{statistics.mean(samples):.2f} and max {max(samples):.2f}, at the end {loads[-1][0]}."
    )
    out.append("")
    out.append("Times in ms as **median** (min / p95 / max).")
    out.append("")
    out.append("| Measure | Kippwerk | xbindkeys + wmctrl | Kippwerk ÷ other | Target |")
    out.append("|---|---|---|---|---|")
    out.append(
        f"| Hotkey latency, XTest press → PropertyNotify of `_NET_WM_STATE` "
        f"({kw.get('n', 0) if kw else 0} + {xb.get('n', 0) if xb else 0} presses, interleaved) "
        f"| {spread(kw)} | {spread(xb)} | {ratio(kw, xb)} | ≤ 0.1 |"
    )
    floor = results.get(("latency", "floor"))
    out.append(
        f"| Above the floor: median − {ms(floor['median']) if floor and 'median' in floor else '?'} ms, "
        f"the median of the same request sent by the measuring program itself without a key "
        f"(X server + openbox + event delivery; {spread(floor)}) "
        f"| {above_floor(kw, floor)} | {above_floor(xb, floor)} | {ratio_above(kw, xb, floor)} | |"
    )
    out.append(f"| Presses: toggled once / missed or doubled | {count(kw)} | {count(xb)} | | 0 errors |")
    out.append(f"| Kippwerk's press, part 1: XTest press sent → key event taken by Kippwerk (trace) | {spread(to_key)} | | | |")
    out.append(f"| part 2, own share: key event taken → request flushed (trace) | {spread(own)} | | | < 0.5 |")
    out.append(f"| part 3: request flushed → PropertyNotify received | {spread(to_notify)} | | | |")
    out.append(f"| Start-up, process start → hotkey grabbed and tray icon docked ({start.get('n', 0) if start else 0} runs) | {spread(start)} | | | |")
    out.append(
        f"| One-shot flip, start → exit (`/KippSetAndTerminate` vs. `wmctrl -r :ACTIVE: -b toggle,above`) "
        f"| {spread(kw1)} | {spread(wm1)} | {ratio(kw1, wm1)} | ≤ 2 |"
    )
    second = results.get(("second-start", "kippwerk"))
    out.append(f"| A second start beside the running Kippwerk, start → exit | {spread(second)} | | | |")
    ks, ws = results.get(("spawn", "kippwerk")), results.get(("spawn", "wmctrl"))
    out.append(
        f"| One-shot's floor: the same start with no X server to reach, so loading the program and its "
        f"libraries alone ({ks.get('n', 0) if ks else 0} runs each) | {spread(ks)} | {spread(ws)} "
        f"| {ratio(ks, ws)} | |"
    )
    kf1 = results.get(("oneshot-flip", "kippwerk"))
    wf1 = results.get(("oneshot-flip", "wmctrl"))
    out.append(f"| One-shot flip, start → PropertyNotify (the window flipped) | {spread(kf1)} | {spread(wf1)} | {ratio(kf1, wf1)} | |")
    out.append(f"| One-shot runs: toggled once / missed or doubled | {count(kw1)} | {count(wm1)} | | 0 errors |")
    mb_file = f"{int(settings_file['bytes']) / 1e6:.1f}" if "bytes" in settings_file else "?"
    large = f"Settings file of {mb_file} MB in {settings_file.get('sections', '?')} sections"
    sl = results.get(("startup-large", "kippwerk"))
    kl, wl = results.get(("oneshot-large", "kippwerk")), results.get(("oneshot-large", "wmctrl"))
    sr, ss = results.get(("settings-read", "kippwerk")), results.get(("settings-save", "kippwerk"))
    out.append(f"| {large}: start-up, process start → hotkey grabbed and tray icon docked ({sl.get('n', 0) if sl else 0} runs) | {spread(sl)} | | | < 500 |")
    out.append(f"| {large}: one-shot flip, start → exit | {spread(kl)} | {spread(wl)} | {ratio(kl, wl)} | |")
    out.append(f"| {large}: the first read of a start (file read, four keys found), in one process | {spread(sr)} | | | |")
    out.append(f"| {large}: a save (file read again, three keys set, written whole, fsync, rename, fsync of the folder), in one process | {spread(ss)} | | | < 200 |")
    rules = settings_file.get("rules", "?")
    rule = results.get(("rule", "kippwerk"))
    out.append(
        f"| Rule: a window of a ruled program mapped → PropertyNotify of `_NET_WM_STATE` showing it "
        f"on top ({rule.get('n', 0) if rule else 0} windows; {rules} rules in the settings file) "
        f"| {spread(rule)} | | | |"
    )
    rule_gnome = results.get(("rule-gnome", "kippwerk"))
    out.append(
        f"| Rule, GNOME way (headless GNOME Shell): a window of a ruled program created in the Shell → "
        f"kept above, by the Shell's clock ({rule_gnome.get('n', 0) if rule_gnome else 0} windows; "
        f"{rules} rules in the settings file) | {spread(rule_gnome)} | | | |"
    )
    rule_kwin = results.get(("rule-kwin", "kippwerk"))
    if rule_kwin:
        out.append(
            f"| Rule under headless KWin: a window of a ruled program added to the workspace → kept "
            f"above, as a script in KWin sees it, ms resolution ({rule_kwin.get('n', 0)} windows; "
            f"{rules} rules) | {spread(rule_kwin)} | | | |"
        )
    seconds = ik.get("seconds") or ix.get("seconds") or "60"
    out.append(
        f"| Idle {seconds} s (Kippwerk with {rules} rules): voluntary context switches, all threads (involuntary) "
        f"| {ik.get('voluntary', '–')} ({ik.get('involuntary', '–')}) "
        f"| {ix.get('voluntary', '–')} ({ix.get('involuntary', '–')}) | | 0 |"
    )
    out.append(f"| Idle {seconds} s: CPU ticks (user + system) | {ik.get('ticks', '–')} | {ix.get('ticks', '–')} | | 0 |")
    out.append(f"| Threads | {ik.get('threads', '–')} | {ix.get('threads', '–')} | | |")
    out.append(f"| Idle RSS, MB | {mb(mk.get('rss_kb'))} | {mb(mx.get('rss_kb'))} | | < 20 |")
    out.append(f"| Idle PSS, MB (shrinks when other Qt programs run) | {mb(mk.get('pss_kb'))} | {mb(mx.get('pss_kb'))} | | |")
    mq = memory.get("qtfloor", {})
    if mq:
        out.append(
            f"| For comparison: RSS of the smallest Qt tray program (QApplication + QSystemTrayIcon + "
            f"QMenu, nothing else), MB | {mb(mq.get('rss_kb'))} ({mb(mq.get('anon_kb'))} anonymous) | | | |"
        )
    for preset, label in (("windows-x64", "64-bit"), ("windows-x86", "32-bit")):
        s, i = size.get(preset, {}), imports.get(preset, {})
        kb = f"{int(s['bytes']) / 1024:.1f}" if "bytes" in s else "–"
        out.append(f"| `Kippwerk.exe` {label}, KB | {kb} | | | < 200 |")
        dlls = i.get("dlls", "–").replace(",", ", ")
        foreign = i.get("foreign") or "none"
        out.append(f"| `Kippwerk.exe` {label}, imported DLLs (not shipped with Windows) | {dlls} ({foreign}) | | | none |")
    out.append(
        f"| Wine: SendInput → `WS_EX_TOPMOST` changed, 64-bit "
        f"({wine.get('n', 0) if wine else 0} presses; {wine.get('errors', '?') if wine else '?'} errors) "
        f"| {spread(wine)} | | | |"
    )
    wine_rules = settings_file.get("wine-rules", "?")
    wine_rule = results.get(("rule-wine", "kippwerk"))
    out.append(
        f"| Wine: a ruled window created → moved into the topmost band, 64-bit "
        f"({wine_rule.get('n', 0) if wine_rule else 0} windows; "
        f"{wine_rule.get('errors', '?') if wine_rule else '?'} errors; {wine_rules} rules) "
        f"| {spread(wine_rule)} | | | |"
    )
    wi = idle.get("wine-rules", {})
    out.append(
        f"| Wine: idle {wi.get('seconds', '–')} s with {wine_rules} rules: voluntary context "
        f"switches, all threads (CPU ticks) "
        f"| {wi.get('voluntary', '–')} ({wi.get('ticks', '–')}) | | | 0 |"
    )
    out.append("")
    try:
        floor, total = float(ks["median"]), float(kw1["median"])
        flip = float(kf1["median"])
        out.append(
            f"Where the one-shot's time goes: of its median {ms(total)} ms, {ms(floor)} ms pass before "
            f"the program does anything, in loading it with its libraries (xcb, libcanberra, libstdc++; "
            f"the tray module with Qt is not loaded for a one-shot; wmctrl loads in {ms(ws['median'])} ms); "
            f"{ms(flip - floor)} ms more to the window flipped (the X connection with its atoms, the "
            f"settings file, the request and the window manager's work; wmctrl's window flips "
            f"{ms(float(wf1['median']))} ms after its start); the last {ms(total - flip)} ms are the "
            f"wait for the window manager's answer, the sound (libcanberra's try, then the X bell "
            f"where it has no device) and the round trip before the end."
        )
        out.append("")
    except (KeyError, TypeError, ValueError):
        pass
    if rss_parts:
        parts = ", ".join(f"{name} {mb(values.get('rss_kb'))}" for name, values in rss_parts)
        out.append(f"Kippwerk's idle RSS in MB by kind and by largest mapping: {parts}.")
        out.append("")
    if errors:
        out.append("Errors:")
        out.append("")
        out.extend(f"- {error}" for error in errors)
    else:
        out.append("No errors: every press and every one-shot run toggled the window exactly once.")
    print("\n".join(out))


if __name__ == "__main__":
    main()

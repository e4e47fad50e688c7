"""Programs kept on top by rule, the real Kippwerk under the headless GNOME
Shell with its extension: the rule made and ended from the tray menu as the
top bar shows it, the windows that rules put on top as they appear and at the
start, the list of the windows on top with its take-down and "Alle lösen",
titles and program names with access keys' marks shown as they are,
the program's item coming and going with the window in the foreground,
"Aktiv" off, a hand-written rule with a title pattern, a damaged rule line,
and a ruled window the user took down with the hotkey. Native windows carry
their program's name as the Wayland app_id, which the Shell gives as the
window's class."""

from __future__ import annotations

import re
import subprocess
import sys

import pytest
from gi.repository import GLib

import gnome_session as gs
from gnome_session import ALT_F4, CTRL_ALT_T, HERE, wait_for

pytestmark = pytest.mark.skipif(not gs.TRAY_INSTALLED,
                                reason="no tray host (gnome-shell-extension-appindicator)")

SECTION = "[Immer im Vordergrund]"
LIST = "Immer im Vordergrund"
QUOTE_OPEN, QUOTE_CLOSE, DASH = "\u201E", "\u201C", "\u2013"
# The menu as drawn goes to stderr; the last item of each drawing ends it.
DRAWN = "Kippwerk beenden"


def program_item(program: str) -> str:
    return f"{QUOTE_OPEN}{program}{QUOTE_CLOSE} immer im Vordergrund"


def open_window(gnome, title: str, program: str) -> None:
    """A native window of `program`; returns once the Shell has it (a window
    kept above may keep it from the focus)."""
    proc = gnome.start([sys.executable, HERE / "testwindow.py", title, program],
                       gnome.root / "testwindow.log", env={"GDK_BACKEND": "wayland"},
                       stdin=subprocess.PIPE)
    gnome.case_programs.append((proc, title))
    wait_for(f"'{title}' to open", lambda: gnome.window(title)[0])


def retitle(gnome, title: str, new: str) -> None:
    """The window's program gives it a new title (a browser switching tabs)."""
    index, proc = next((i, p) for i, (p, t) in enumerate(gnome.case_programs) if t == title)
    proc.stdin.write(f"{new}\n".encode())
    proc.stdin.flush()
    gnome.case_programs[index] = (proc, new)
    wait_for(f"'{title}' retitled '{new}'", lambda: gnome.window(new)[0])


def activate(gnome, title: str) -> None:
    """Gives the window the focus, as a click on it does; again while it has
    not taken it (a window not yet shown on the screen lets it pass)."""
    def focused():
        if gnome.window(title)[2]:
            return True
        assert gnome.probe("Activate", "(s)", (title,)), f"no window '{title}'"
        return False

    wait_for(f"'{title}' to have the focus", focused)


def up(gnome, title: str) -> None:
    wait_for(f"'{title}' on top", lambda: gnome.above(title))


def down(gnome, title: str) -> None:
    wait_for(f"'{title}' no longer on top", lambda: not gnome.above(title))


def rule_lines(program) -> list[str]:
    lines = program.settings_text().splitlines()
    if SECTION not in lines:
        return []
    rest = lines[lines.index(SECTION) + 1:]
    end = next((i for i, line in enumerate(rest) if line.startswith("[")), len(rest))
    return [line for line in rest[:end] if line.strip()]


class TrayMenu:
    """Kippwerk's tray menu as a person meets it: opened in the top bar by the
    tray host, its items as the Shell shows them, clicked as the host passes
    a click on (dbusmenu)."""

    def __init__(self, gnome, program):
        self.gnome = gnome
        self.program = program

    def start(self, settings: list[str] | None = None):
        if settings is not None:
            self.program.settings.write_text("\n".join(settings) + "\n")
        self.proc = self.program.start_ready(
            env={"QT_LOGGING_RULES": "kippwerk.menu.info=true"})
        return self.proc

    def _drawn(self) -> int:
        return sum(1 for line in self.program.stderr(self.proc).splitlines()
                   if line.endswith(DRAWN))

    def _layout(self):
        item = wait_for("Kippwerk's item in the tray host", self.program.tray_item)
        menu = self.program._property(*item, "org.kde.StatusNotifierItem", "Menu")
        _, layout = self.program._bus(item[0], menu, "com.canonical.dbusmenu", "GetLayout",
                                      "(iias)", (0, -1, []))
        return item, menu, layout

    def top_items(self) -> list[int]:
        """The ids of the menu's top level on the bus, hidden items too."""
        _, _, layout = self._layout()
        return [ident for ident, _, _ in layout[2]]

    @staticmethod
    def _visible(nodes) -> list:
        """The items a person sees of these: a host shows no hidden one."""
        return [node for node in nodes if node[1].get("visible", True)]

    @staticmethod
    def _label(props) -> str:
        """The label as the tray host in the top bar reads it: it drops the first
        "_" that stands before another character, its mark of an access key."""
        return re.sub(r"_([^_])", r"\1", props.get("label", ""), count=1)

    def _lines(self, layout) -> list[str]:
        """The items down to the first of the items of today: "[x]"/"[ ]" for
        a check box, ">>>" for a submenu, "(grau)" for a greyed one, a
        submenu's items indented by four blanks."""
        lines = []

        def line(props, indent):
            if props.get("type") == "separator":
                return f"{indent}---"
            mark = (">>>" if props.get("children-display") == "submenu"
                    else "   " if props.get("toggle-type", "") == ""
                    else "[x]" if props.get("toggle-state") == 1 else "[ ]")
            grey = "" if props.get("enabled", True) else " (grau)"
            return f"{indent}{mark} {self._label(props)}{grey}"

        for _, props, children in self._visible(layout[2]):
            if self._label(props) == "Aktiv":
                break
            lines.append(line(props, ""))
            for _, sub, _ in self._visible(children):
                lines.append(line(sub, "    "))
        return lines

    def head(self) -> list[str]:
        """Opens the menu in the top bar, returns its rules' items once the
        Shell shows what Kippwerk drew on this opening, and closes it again."""
        drawn = self._drawn()
        item = wait_for("Kippwerk's item in the tray host", self.program.tray_item)
        try:
            wait_for("the menu open in the top bar",
                     lambda: self.gnome.probe("TrayMenu", "(s)", (item[0],)))
            wait_for("Kippwerk to draw its menu", lambda: self._drawn() > drawn)

            seen = {}

            def settled():
                _, _, layout = self._layout()
                top = [self._label(p) for _, p, _ in self._visible(layout[2])
                       if p.get("type") != "separator"]
                shown = [x for x in self.gnome.probe("TrayMenu", "(s)", (item[0],)) if x]
                seen.update(drawn=top, shown=shown)
                return self._lines(layout) if shown == top else None

            try:
                return wait_for("the top bar to show the menu Kippwerk drew", settled)
            except AssertionError as e:
                raise AssertionError(f"{e}: drawn {seen.get('drawn')}, "
                                     f"shown {seen.get('shown')}") from None
        finally:
            self.gnome.probe("TrayMenu", "(s)", ("",))

    def submenu_shown(self, label: str) -> list[str]:
        """The labels the top bar shows in the submenu `label`, separators left out."""
        item = wait_for("Kippwerk's item in the tray host", self.program.tray_item)
        try:
            return [x for x in self.gnome.probe("TraySubmenu", "(ss)", (item[0], label)) if x]
        finally:
            self.gnome.probe("TrayMenu", "(s)", ("",))

    def click(self, label: str, within: str | None = None) -> None:
        """Opens the menu and clicks the item (in the submenu `within`)."""
        self.head()
        item, menu, layout = self._layout()
        nodes = self._visible(layout[2])
        if within is not None:
            nodes = self._visible(next(c for _, p, c in nodes if self._label(p) == within))
        ident = next((i for i, p, _ in nodes if self._label(p) == label), None)
        assert ident is not None, f"no menu item {label!r} in {self._lines(layout)}"
        self.program._bus(item[0], menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                          (ident, "clicked", GLib.Variant("i", 0), 0))


@pytest.fixture
def menu(gnome, program):
    return TrayMenu(gnome, program)


def test_rule_from_the_menu_then_new_windows_and_after_a_restart(gnome, program, menu):
    menu.start()
    open_window(gnome, "Rechner eins", "Rechner")
    activate(gnome, "Rechner eins")
    head = menu.head()
    assert head[:1] == [f"[ ] {program_item('Rechner')}"], head
    menu.click(head[0][4:])
    up(gnome, "Rechner eins")
    wait_for("the rule in the settings file", lambda: rule_lines(program) == ["Regel1=Rechner"])
    open_window(gnome, "Rechner zwei", "Rechner")
    up(gnome, "Rechner zwei")
    activate(gnome, "Rechner eins")
    assert menu.head()[0] == f"[x] {program_item('Rechner')}"
    assert program.sounds() == [], "a rule is applied without a sound"
    program.stop(menu.proc)

    menu.start()
    open_window(gnome, "Rechner drei", "Rechner")
    up(gnome, "Rechner drei")


def test_lines_written_by_hand_while_it_runs_are_kept(gnome, program, menu):
    """Rules written into the file by hand while Kippwerk runs: the menu's rule
    takes a number of its own, and the program's item neither ticks for a title
    pattern nor takes its line away."""
    menu.start(["[General]", SECTION, "Regel1=xclock"])
    by_hand = ["Regel1=xclock", "Regel4=Rechner", "Regel5=Viele | *Besprechung*"]
    program.settings.write_text("\n".join(["[General]", SECTION, *by_hand]) + "\n")
    open_window(gnome, "Viele Posteingang", "Viele")
    activate(gnome, "Viele Posteingang")
    head = menu.head()
    assert head[:1] == [f"[ ] {program_item('Viele')}"], head
    menu.click(head[0][4:])
    up(gnome, "Viele Posteingang")
    wait_for("the menu's rule in the settings file",
             lambda: rule_lines(program) == by_hand + ["Regel6=Viele"])
    assert menu.head()[0] == f"[x] {program_item('Viele')}"
    menu.click(program_item("Viele"))
    down(gnome, "Viele Posteingang")
    wait_for("only the item's own line gone", lambda: rule_lines(program) == by_hand)
    program.stop(menu.proc)
    assert rule_lines(program) == by_hand, "the end of the run kept them"


def test_the_rules_items_are_there_before_the_menu_opens(gnome, program, menu):
    """The top bar sizes the menu as it opens it: the program's item of the
    window in the foreground is there before, and opening adds nothing."""
    menu.start()
    for title, name in (("Rechner eins", "Rechner"),
                        ("zwei", "Programm-mit-einem-viel-laengeren-Namen")):
        open_window(gnome, title, name)
        activate(gnome, title)
        before = wait_for(f"the item for {name} before the menu opens",
                          lambda: (lines := menu._lines(menu._layout()[2]))[:1]
                          == [f"[ ] {program_item(name)}"] and lines)
        assert menu.head() == before, "the menu changed as it opened"
    program.stop(menu.proc)


def test_rule_removed_takes_the_programs_windows_down(gnome, program, menu):
    menu.start(["[General]", "Sound=0", SECTION, "Regel1=Rechner"])
    open_window(gnome, "Rechner", "Rechner")
    up(gnome, "Rechner")
    activate(gnome, "Rechner")
    assert menu.head()[0] == f"[x] {program_item('Rechner')}"
    menu.click(program_item("Rechner"))
    down(gnome, "Rechner")
    wait_for("the rule gone from the file", lambda: rule_lines(program) == [])
    assert "Sound=0" in program.settings_text(), "the file's other lines stay"
    # Removed, the rule no longer puts a new window up: the window after it is
    # the control that the first reached Kippwerk.
    open_window(gnome, "Rechner neu", "Rechner")
    open_window(gnome, "Anderes neu", "Anders")
    activate(gnome, "Anderes neu")
    assert menu.head()[0] == f"[ ] {program_item('Anders')}"
    assert not gnome.above("Rechner neu")


def test_rule_written_by_hand_while_it_runs(gnome, program, menu):
    """A rule written into the file while Kippwerk runs puts the program's
    windows up, and taken out by hand it takes them down; Kippwerk writes
    nothing back."""
    menu.start(["[General]"])
    open_window(gnome, "Rechner", "Rechner")
    program.settings.write_text(f"[General]\n{SECTION}\nRegel1=Rechner\n")
    up(gnome, "Rechner")
    open_window(gnome, "Rechner zwei", "Rechner")
    up(gnome, "Rechner zwei")
    activate(gnome, "Rechner")
    assert menu.head()[0] == f"[x] {program_item('Rechner')}"
    unruled = f"[General]\n{SECTION}\n"
    program.settings.write_text(unruled)
    down(gnome, "Rechner")
    down(gnome, "Rechner zwei")
    assert program.settings_text() == unruled, "Kippwerk wrote the file back"


def test_windows_open_at_the_start_and_a_title_pattern(gnome, program, menu):
    open_window(gnome, "Rechner Notiz", "Rechner")
    open_window(gnome, "Rechner Liste", "Rechner")
    menu.start([SECTION, "Regel1 = Rechner | *Notiz*"])
    up(gnome, "Rechner Notiz")
    open_window(gnome, "Zweite Notiz", "Rechner")
    up(gnome, "Zweite Notiz")
    assert not gnome.above("Rechner Liste"), "a window whose title does not match stays down"


def test_the_list_of_windows_on_top(gnome, program, menu):
    open_window(gnome, "Rechner", "Rechner")
    open_window(gnome, "Eigenes oben", "Fremd")
    assert gnome.probe("MakeAbove", "(s)", ("Eigenes oben",))
    open_window(gnome, "Unten", "Anders")
    menu.start([SECTION, "Regel1=Rechner"])
    up(gnome, "Rechner")
    activate(gnome, "Unten")
    head = menu.head()
    ruled_entry = f"Rechner {DASH} Rechner (per Regel)"
    assert head == [f"[ ] {program_item('Anders')}", f">>> {LIST}",
                    "        Alle lösen", "    ---", f"    [x] {ruled_entry}",
                    f"        Eigenes oben {DASH} Fremd", "---"], head
    menu.click(ruled_entry, within=LIST)
    down(gnome, "Rechner")
    # Taken down by the user, the ruled window stays down when activated.
    activate(gnome, "Rechner")
    activate(gnome, "Unten")
    head = menu.head()
    assert head[2:] == ["        Alle lösen", "    ---", f"        Eigenes oben {DASH} Fremd",
                        "---"], head
    menu.click("Alle lösen", within=LIST)
    down(gnome, "Eigenes oben")
    head = menu.head()
    assert head[1:] == [f">>> {LIST}", "        (keine) (grau)", "---"], head
    assert not gnome.above("Rechner"), "the ruled window stayed down"
    assert rule_lines(program) == ["Regel1=Rechner"], "the rule stays"


def test_the_list_shows_titles_and_programs_as_they_are(gnome, program, menu):
    """"&" and "_", which Qt and dbusmenu take for access keys' marks, in a
    title and in a program's name: the top bar shows them as they are."""
    title = "Tom & Jerry_1_2 & 3"
    open_window(gnome, title, "Editor")
    assert gnome.probe("MakeAbove", "(s)", (title,))
    open_window(gnome, "Unten", "a_b_c")
    menu.start()
    activate(gnome, "Unten")
    head = menu.head()
    entry = f"{title} {DASH} Editor"
    assert head == [f"[ ] {program_item('a_b_c')}", f">>> {LIST}", "        Alle lösen", "    ---",
                    f"        {entry}", "---"], head
    assert menu.submenu_shown(LIST) == ["Alle lösen", entry]
    menu.click(entry, within=LIST)
    down(gnome, title)


def test_the_program_item_comes_and_goes_with_the_window_in_the_foreground(gnome, program, menu):
    # Each opening checks the whole menu as the top bar shows it, in its order.
    # A tray host that builds its copy in pieces (AppIndicator 66) misplaces
    # items when the top level loses some and gains others in one change: the
    # top level on the bus keeps every item it had, here on every host.
    menu.start()
    empty_list = [f">>> {LIST}", "        (keine) (grau)", "---"]
    assert menu.head() == empty_list, "no window: no program to name"
    tops = [menu.top_items()]
    open_window(gnome, "Rechner", "Rechner")
    activate(gnome, "Rechner")
    head = menu.head()
    assert head == [f"[ ] {program_item('Rechner')}"] + empty_list, head
    tops.append(menu.top_items())
    gnome.tap(*ALT_F4)
    wait_for("'Rechner' to close", lambda: not gnome.window("Rechner")[0])
    head = menu.head()
    assert head == empty_list, head
    tops.append(menu.top_items())
    # The control: the next program in the foreground is named again, at the top.
    open_window(gnome, "Anders", "Anders")
    activate(gnome, "Anders")
    head = menu.head()
    assert head == [f"[ ] {program_item('Anders')}"] + empty_list, head
    tops.append(menu.top_items())
    for before, after in zip(tops, tops[1:]):
        assert [ident for ident in after if ident in before] == before, tops


def test_aktiv_off_applies_no_rule(gnome, program, menu):
    menu.start(["[General]", "Aktiv=0", SECTION, "Regel1=Rechner"])
    open_window(gnome, "Rechner", "Rechner")
    activate(gnome, "Rechner")
    # The menu's item names the window: its appearance reached Kippwerk.
    assert menu.head()[0] == f"[x] {program_item('Rechner')}"
    assert not gnome.above("Rechner"), "with Aktiv off no rule applies"
    program.menu_click("Aktiv")
    up(gnome, "Rechner")


def test_damaged_rule_line_is_told_and_kept(gnome, program, menu):
    menu.start([SECTION, "Regel1=| kaputt", "Regel2=Rechner"])
    told = f"Regel {QUOTE_OPEN}Regel1=| kaputt{QUOTE_CLOSE} nicht lesbar, übersprungen"
    wait_for("the damaged line in the tooltip", lambda: told in (program.tooltip() or ""))
    open_window(gnome, "Rechner", "Rechner")
    up(gnome, "Rechner")
    program.menu_click("Sound")
    wait_for("Sound=0 saved", lambda: "Sound=0" in program.settings_text())
    assert rule_lines(program) == ["Regel1=| kaputt", "Regel2=Rechner"], rule_lines(program)


def test_taken_down_with_the_hotkey_stays_down_while_new_ones_go_up(gnome, program, menu):
    menu.start([SECTION, "Regel1=Rechner"])
    open_window(gnome, "Rechner eins", "Rechner")
    up(gnome, "Rechner eins")
    activate(gnome, "Rechner eins")
    gnome.tap(*CTRL_ALT_T)
    down(gnome, "Rechner eins")
    open_window(gnome, "Anderes Fenster", "Anders")
    activate(gnome, "Anderes Fenster")
    activate(gnome, "Rechner eins")
    # A new window of the program goes up: the activation before it was seen.
    open_window(gnome, "Rechner zwei", "Rechner")
    up(gnome, "Rechner zwei")
    assert not gnome.above("Rechner eins"), "the window the user took down stays down"


def test_a_title_pattern_follows_the_title(gnome, program, menu):
    """A window whose title comes to match goes up, and down again when it
    stops matching; one the user put up by hand stays."""
    open_window(gnome, "Nachrichten", "Rechner")
    open_window(gnome, "Team-Besprechung", "Rechner")
    menu.start([SECTION, "Regel1=Rechner | *Besprechung*"])
    up(gnome, "Team-Besprechung")
    assert not gnome.above("Nachrichten"), "a window whose title does not match stays down"
    retitle(gnome, "Nachrichten", "Besprechung am Montag")
    up(gnome, "Besprechung am Montag")
    retitle(gnome, "Besprechung am Montag", "Nachrichten")
    down(gnome, "Nachrichten")
    # The user takes the ruled window down and puts it up again with the hotkey.
    activate(gnome, "Team-Besprechung")
    gnome.tap(*CTRL_ALT_T)
    down(gnome, "Team-Besprechung")
    gnome.tap(*CTRL_ALT_T)
    up(gnome, "Team-Besprechung")
    retitle(gnome, "Team-Besprechung", "Nachrichten zwei")
    # The positive control: a title change that must act, after the one that must not.
    retitle(gnome, "Nachrichten", "Besprechung am Dienstag")
    up(gnome, "Besprechung am Dienstag")
    assert gnome.above("Nachrichten zwei"), "the window the user put up stays up"


def test_taken_down_from_outside_stays_down_also_after_a_restart(gnome, program, menu):
    menu.start([SECTION, "Regel1=Rechner"])
    open_window(gnome, "Rechner eins", "Rechner")
    up(gnome, "Rechner eins")
    assert gnome.probe("UnmakeAbove", "(s)", ("Rechner eins",))
    down(gnome, "Rechner eins")
    open_window(gnome, "Anderes Fenster", "Anders")
    activate(gnome, "Anderes Fenster")
    activate(gnome, "Rechner eins")
    # A new window of the program goes up: the activation before it was seen.
    open_window(gnome, "Rechner zwei", "Rechner")
    up(gnome, "Rechner zwei")
    assert not gnome.above("Rechner eins"), "the window taken down from outside stays down"
    program.stop(menu.proc)

    menu.start()
    open_window(gnome, "Rechner drei", "Rechner")
    up(gnome, "Rechner drei")
    activate(gnome, "Rechner eins")
    open_window(gnome, "Rechner vier", "Rechner")
    up(gnome, "Rechner vier")
    assert not gnome.above("Rechner eins"), "after a restart it stays down too"


def test_the_extension_switched_off_and_on_reports_its_windows_anew(gnome, program, menu):
    menu.start([SECTION, "Regel1=Rechner"])
    open_window(gnome, "Rechner", "Rechner")
    up(gnome, "Rechner")
    shell = ("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions")
    assert gnome.bus.call(*shell, "DisableExtension", "(s)", (gs.EXTENSION_UUID,))
    wait_for("the tooltip to tell", lambda: "ausgeschaltet" in (program.tooltip() or ""))
    open_window(gnome, "Anders", "Anders")
    activate(gnome, "Anders")
    assert gnome.bus.call(*shell, "EnableExtension", "(s)", (gs.EXTENSION_UUID,))
    wait_for("the tooltip to clear", lambda: "ausgeschaltet" not in (program.tooltip() or ""))
    # Reported anew: the menu names the focused window, the list the ruled one.
    wait_for("the windows reported anew",
             lambda: menu.head()[:5] == [f"[ ] {program_item('Anders')}", f">>> {LIST}",
                                         "        Alle lösen", "    ---",
                                         f"    [x] Rechner {DASH} Rechner (per Regel)"])


def test_a_window_that_refuses_to_go_up_is_told_and_kippwerk_goes_on(gnome, program, menu):
    proc = menu.start()
    open_window(gnome, "Stur", "Stur")
    assert gnome.probe("Refuse", "(s)", ("Stur",))
    activate(gnome, "Stur")
    menu.click(program_item("Stur"))
    wait_for("the refusal on stderr",
             lambda: "die GNOME-Erweiterung konnte das Fenster nicht ändern" in program.stderr(proc))
    assert not gnome.above("Stur")
    # The rule holds all the same: a new window of the program goes up.
    open_window(gnome, "Stur zwei", "Stur")
    up(gnome, "Stur zwei")
    assert rule_lines(program) == ["Regel1=Stur"]

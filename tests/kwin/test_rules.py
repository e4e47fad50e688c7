"""Programs kept on top by rule under KWin: the rule made and ended from the
tray menu (read and clicked as the tray host does, over the bus), the windows
that rules put on top as they appear and at the start, the list of the
windows on top with its take-down and "Alle lösen", titles and program
names with access keys' marks shown as they are, "Aktiv" off, a
hand-written rule with a title pattern, a damaged rule line, and a ruled
window taken down with the hotkey. What counts is what KWin says of each
window's keep-above state, and the settings file."""

import shutil

import pytest

from kwin_session import TIMEOUT, wait_for

SECTION = "[Immer im Vordergrund]"
QUOTE_OPEN, QUOTE_CLOSE, DASH = "\u201E", "\u201C", "\u2013"


@pytest.fixture
def session(session):
    if not shutil.which("waybar"):
        pytest.skip("waybar is not installed")
    # Qt looks for a tray host once, when the icon is made.
    session.wait_for_tray_host()
    return session


def program_item(program: str, ruled: bool) -> str:
    return f"{'[x]' if ruled else '[ ]'} {QUOTE_OPEN}{program}{QUOTE_CLOSE} immer im Vordergrund"


def ini(*lines: str) -> str:
    return "\n".join(lines) + "\n"


def rule_lines(session) -> list[str]:
    lines = session.settings_text().splitlines()
    if SECTION not in lines:
        return []
    rest = lines[lines.index(SECTION) + 1:]
    end = next((i for i, line in enumerate(rest) if line.startswith("[")), len(rest))
    return [line for line in rest[:end] if line.strip()]


def above(session, caption) -> bool:
    return session.windows()[caption][0]


def wait_above(session, caption, wanted=True):
    wait_for(f"{caption} {'on top' if wanted else 'down'}",
             lambda: above(session, caption) == wanted)


def head_naming(session, program, ruled):
    """The menu's rules' items, once its first one names the program (the
    activation reached Kippwerk)."""
    return wait_for(f"the menu's item for {program}",
                    lambda: (head := session.menu_head())[:1] == [program_item(program, ruled)]
                    and head)


def exit_through_menu(session, proc):
    session.menu_choose("    Kippwerk beenden")
    assert proc.wait(TIMEOUT) == 0, "Kippwerk did not end cleanly"
    assert not session.script_loaded("kippwerk-windows"), "the windows' script stayed in KWin"


def test_rule_from_the_menu_then_new_windows_and_after_a_restart(session):
    session.settings.write_text(ini("[General]", "Sound=1"))
    proc = session.start_ready()
    session.open_program_window("Rechner eins", "Rechner")
    session.activate("Rechner eins")
    head = head_naming(session, "Rechner", False)
    sounds = len(session.sounds())
    session.menu_choose(head[0])
    wait_above(session, "Rechner eins")
    assert rule_lines(session) == ["Regel1=Rechner"]
    session.open_program_window("Rechner zwei", "Rechner")
    wait_above(session, "Rechner zwei")
    session.activate("Rechner eins")
    head_naming(session, "Rechner", True)
    # The control: a press sounds, and it is the only sound.
    session.activate("Rechner zwei")
    session.press()
    wait_above(session, "Rechner zwei", False)
    assert len(session.sounds_once_quiet(sounds + 1)) == sounds + 1, "a rule sounded"
    exit_through_menu(session, proc)

    proc = session.start_ready()
    session.open_program_window("Rechner drei", "Rechner")
    wait_above(session, "Rechner drei")
    exit_through_menu(session, proc)


def test_lines_written_by_hand_while_it_runs_are_kept(session):
    """Rules written into the file by hand while Kippwerk runs: the menu's rule
    takes a number of its own, and the program's item neither ticks for a title
    pattern nor takes its line away."""
    session.settings.write_text(ini("[General]", SECTION, "Regel1=xclock"))
    proc = session.start_ready()
    by_hand = ["Regel1=xclock", "Regel4=Rechner", "Regel5=Viele | *Besprechung*"]
    session.settings.write_text(ini("[General]", SECTION, *by_hand))
    session.open_program_window("Viele Posteingang", "Viele")
    session.activate("Viele Posteingang")
    head = head_naming(session, "Viele", False)
    session.menu_choose(head[0])
    wait_above(session, "Viele Posteingang")
    assert rule_lines(session) == by_hand + ["Regel6=Viele"]
    head = head_naming(session, "Viele", True)
    session.menu_choose(head[0])
    wait_above(session, "Viele Posteingang", False)
    assert rule_lines(session) == by_hand, "only the item's own line went"
    exit_through_menu(session, proc)
    assert rule_lines(session) == by_hand, "the end of the run kept them"


def test_the_rules_items_are_there_before_the_menu_opens(session):
    """A tray host sizes the menu as it opens it: the program's item of the
    window in the foreground is there before, and opening adds nothing."""
    proc = session.start_ready()
    for caption, program in (("Rechner eins", "Rechner"),
                             ("zwei", "Programm-mit-einem-viel-laengeren-Namen")):
        session.open_program_window(caption, program)
        session.activate(caption)
        before = wait_for(f"the item for {program} before the menu opens",
                          lambda: (lines := session.menu_unopened())[:1]
                          == [program_item(program, False)] and lines)
        assert session.menu() == before, "the menu changed as it opened"
    exit_through_menu(session, proc)


def test_rule_removed_takes_the_programs_windows_down(session):
    session.settings.write_text(ini("[General]", "Sound=0", SECTION, "Regel1=Rechner"))
    proc = session.start_ready()
    session.open_program_window("Rechner", "Rechner")
    wait_above(session, "Rechner")
    session.activate("Rechner")
    session.menu_choose(head_naming(session, "Rechner", True)[0])
    wait_above(session, "Rechner", False)
    assert rule_lines(session) == []
    assert "Sound=0" in session.settings_text(), "the file's other lines stay"
    exit_through_menu(session, proc)


def test_rule_written_by_hand_while_it_runs(session):
    """A rule written into the file while Kippwerk runs puts the program's
    windows up, and taken out by hand it takes them down; Kippwerk writes
    nothing back."""
    session.settings.write_text(ini("[General]"))
    proc = session.start_ready()
    session.open_program_window("Rechner", "Rechner")
    ruled = ini("[General]", SECTION, "Regel1=Rechner")
    session.settings.write_text(ruled)
    wait_above(session, "Rechner")
    session.open_program_window("Rechner zwei", "Rechner")
    wait_above(session, "Rechner zwei")
    unruled = ini("[General]", SECTION)
    session.settings.write_text(unruled)
    wait_above(session, "Rechner", False)
    wait_above(session, "Rechner zwei", False)
    assert session.settings_text() == unruled, "Kippwerk wrote the file back"
    exit_through_menu(session, proc)


def test_windows_open_at_the_start_and_a_title_pattern(session):
    session.settings.write_text(ini(SECTION, "Regel1 = Rechner | *Notiz*"))
    session.open_program_window("Rechner Notiz", "Rechner")
    session.open_program_window("Rechner Liste", "Rechner")
    proc = session.start_ready()
    wait_above(session, "Rechner Notiz")
    session.open_program_window("Zweite Notiz", "Rechner")
    wait_above(session, "Zweite Notiz")
    assert not above(session, "Rechner Liste"), "a window whose title does not match stays down"
    exit_through_menu(session, proc)


def test_the_list_of_windows_on_top(session):
    session.settings.write_text(ini(SECTION, "Regel1=Rechner"))
    session.open_program_window("Rechner", "Rechner")
    # Another program that keeps its window above by itself, under XWayland.
    session.open_program_window("Eigenes oben", "fremd", above=True)
    session.open_program_window("Unten", "Anders")
    proc = session.start_ready()
    wait_above(session, "Rechner")
    assert above(session, "Eigenes oben"), "the other program's window is on top by itself"
    session.activate("Unten")
    head = head_naming(session, "Anders", False)
    assert head == [program_item("Anders", False), ">>> Immer im Vordergrund",
                    "        Alle lösen", "    ---", f"    [x] Rechner {DASH} Rechner (per Regel)",
                    f"        Eigenes oben {DASH} fremd", "---"], \
        f"the list shows exactly the windows on top: {head}"
    session.menu_choose(head[4])
    wait_above(session, "Rechner", False)
    session.activate("Rechner")
    session.activate("Unten")
    head = session.menu_head()
    assert head[2:] == ["        Alle lösen", "    ---", f"        Eigenes oben {DASH} fremd",
                        "---"], \
        f"taken down by the user, the ruled window stays down: {head}"
    session.menu_choose("Alle lösen")
    wait_above(session, "Eigenes oben", False)
    head = session.menu_head()
    assert head[1:] == [">>> Immer im Vordergrund", "        (keine) (grau)", "---"], \
        f"an empty list: {head}"
    assert not above(session, "Rechner"), "the ruled window stayed down"
    assert rule_lines(session) == ["Regel1=Rechner"], "the rule stays"
    exit_through_menu(session, proc)


def test_the_list_shows_titles_and_programs_as_they_are(session):
    """"&" and "_" in a title and a program's name, which Qt and dbusmenu take
    for access keys' marks: the labels the tray host reads show them as they are."""
    session.open_program_window("Tom & Jerry_1", "a_b&c", above=True)
    proc = session.start_ready()
    session.activate("Tom & Jerry_1")
    head = head_naming(session, "a_b&c", False)
    assert head[1:] == [">>> Immer im Vordergrund", "        Alle lösen", "    ---",
                        f"        Tom & Jerry_1 {DASH} a_b&c", "---"], head
    session.menu_choose(head[4])
    wait_above(session, "Tom & Jerry_1", False)
    exit_through_menu(session, proc)


def test_aktiv_off_applies_no_rule(session):
    session.settings.write_text(ini("[General]", "Aktiv=0", SECTION, "Regel1=Rechner"))
    proc = session.start_ready()
    session.open_program_window("Rechner", "Rechner")
    session.activate("Rechner")
    # The menu's item names the window: its appearance reached Kippwerk.
    head_naming(session, "Rechner", True)
    assert not above(session, "Rechner"), "with Aktiv off no rule applies"
    session.menu_choose("[ ] Aktiv")
    wait_above(session, "Rechner")
    exit_through_menu(session, proc)


def test_damaged_rule_line_is_told_and_kept(session):
    session.settings.write_text(ini(SECTION, "Regel1=| kaputt", "Regel2=Rechner"))
    proc = session.start_ready()
    told = f"Kippwerk - Aktiv\nRegel {QUOTE_OPEN}Regel1=| kaputt{QUOTE_CLOSE} nicht lesbar, übersprungen"
    wait_for("the damaged rule told in the tooltip", lambda: session.tooltip() == told)
    session.open_program_window("Rechner", "Rechner")
    wait_above(session, "Rechner")
    session.menu_choose("[x] Sound")
    wait_for("the settings saved", lambda: "Sound=0" in session.settings_text())
    assert rule_lines(session) == ["Regel1=| kaputt", "Regel2=Rechner"], \
        "the damaged line stays in the file"
    exit_through_menu(session, proc)


def test_a_title_pattern_follows_the_title(session):
    """A window whose title comes to match goes up, and down again when it
    stops matching; one the user put up by hand, or one on top before, stays."""
    session.settings.write_text(ini(SECTION, "Regel1=Rechner | *Besprechung*"))
    session.open_program_window("Nachrichten", "Rechner")
    session.open_program_window("Team-Besprechung", "Rechner")
    session.open_program_window("Besprechung vorher", "Rechner", above=True)
    proc = session.start_ready()
    wait_above(session, "Team-Besprechung")
    assert not above(session, "Nachrichten"), "a window whose title does not match stays down"
    session.retitle("Nachrichten", "Besprechung am Montag")
    wait_above(session, "Besprechung am Montag")
    session.retitle("Besprechung am Montag", "Nachrichten")
    wait_above(session, "Nachrichten", False)
    # The user takes the ruled window down and puts it up again with the hotkey.
    session.activate("Team-Besprechung")
    for wanted in (False, True):
        session.press()
        wait_above(session, "Team-Besprechung", wanted)
    session.retitle("Team-Besprechung", "Nachrichten zwei")
    session.retitle("Besprechung vorher", "Nachrichten vorher")
    # The positive control: a title change that must act, after those that must not.
    session.retitle("Nachrichten", "Besprechung am Dienstag")
    wait_above(session, "Besprechung am Dienstag")
    assert above(session, "Nachrichten zwei"), "the window the user put up stays up"
    assert above(session, "Nachrichten vorher"), "the window on top before the rule stays up"
    exit_through_menu(session, proc)


def test_taken_down_with_the_hotkey_stays_down_until_closed(session):
    session.settings.write_text(ini(SECTION, "Regel1=Rechner"))
    proc = session.start_ready()
    session.open_program_window("Rechner eins", "Rechner")
    wait_above(session, "Rechner eins")
    session.activate("Rechner eins")
    session.press()
    wait_above(session, "Rechner eins", False)
    session.open_window("Anderes Fenster")
    session.activate("Rechner eins")
    # A new window of the program goes up: the activation before it was seen.
    session.open_program_window("Rechner zwei", "Rechner")
    wait_above(session, "Rechner zwei")
    assert not above(session, "Rechner eins"), "the window the user took down stays down"
    # Closed and opened again, the program's window is a new one: up it goes.
    session.close_window("Rechner eins")
    session.open_program_window("Rechner eins", "Rechner")
    wait_above(session, "Rechner eins")
    exit_through_menu(session, proc)


def test_taken_down_from_outside_stays_down_also_after_a_restart(session):
    session.settings.write_text(ini(SECTION, "Regel1=Rechner"))
    proc = session.start_ready()
    session.open_program_window("Rechner eins", "Rechner")
    wait_above(session, "Rechner eins")
    session.set_above("Rechner eins", False)
    session.open_window("Anderes Fenster")
    session.activate("Rechner eins")
    # A new window of the program goes up: the activation before it was seen.
    session.open_program_window("Rechner zwei", "Rechner")
    wait_above(session, "Rechner zwei")
    assert not above(session, "Rechner eins"), "the window taken down from outside stays down"
    exit_through_menu(session, proc)

    proc = session.start_ready()
    session.open_program_window("Rechner drei", "Rechner")
    wait_above(session, "Rechner drei")
    session.activate("Rechner eins")
    session.open_program_window("Rechner vier", "Rechner")
    wait_above(session, "Rechner vier")
    assert not above(session, "Rechner eins"), "after a restart it stays down too"
    exit_through_menu(session, proc)


def test_hotkey_script_loaded_anew_keeps_the_windows(session):
    # While another program holds the keys, each retry loads the hotkey's script anew.
    assert session.other_program_takes_ctrl_alt_t()
    session.settings.write_text(ini(SECTION, "Regel1=Rechner"))
    session.open_program_window("Rechner eins", "Rechner")
    proc = session.start_kippwerk(env={"KIPPWERK_RETRY_MS": "1000"})
    wait_for("the tooltip about the taken keys",
             lambda: session.tooltip() == "Kippwerk - Aktiv\nCtrl+Alt+T ist bereits belegt")
    wait_above(session, "Rechner eins")
    log = session.root / f"kippwerk-{session.starts}.log"
    wait_for("three tries for the keys",
             lambda: log.read_text(errors="replace").count("schon belegt") >= 3)
    session.open_program_window("Rechner zwei", "Rechner")
    wait_above(session, "Rechner zwei")
    session.open_window("Unten")
    session.activate("Unten")
    head = session.menu_head()
    assert head[1:6] == [">>> Immer im Vordergrund", "        Alle lösen", "    ---",
                         f"    [x] Rechner eins {DASH} Rechner (per Regel)",
                         f"    [x] Rechner zwei {DASH} Rechner (per Regel)"], \
        f"each window once in the list: {head}"
    # Once the keys are free, the next try takes them: a press flips.
    session.other_program_lets_go()
    wait_for("Kippwerk's keys in the system's shortcuts", session.kippwerk_holds_keys)
    session.activate("Rechner zwei")
    session.press()
    wait_above(session, "Rechner zwei", False)
    exit_through_menu(session, proc)

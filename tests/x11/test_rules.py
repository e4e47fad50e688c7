"""Programs kept on top by rule: the rule made and ended from the menu, the
windows that rules put on top as they appear and at the start, the list of the
windows on top with its take-down and "Alle lösen", its titles shown as they
are, "Aktiv" off, a hand-written rule with a title pattern and a damaged rule
line."""

import kippwerk_x11 as kx
from kippwerk_x11 import check, ini_lines, wait_for

SECTION = "[Immer im Vordergrund]"
QUOTE_OPEN, QUOTE_CLOSE, DASH = "\u201E", "\u201C", "\u2013"


def program_item(program: str, ruled: bool) -> str:
    return f"{'[x]' if ruled else '[ ]'} {QUOTE_OPEN}{program}{QUOTE_CLOSE} immer im Vordergrund"


def class_window(desktop, tree, program: str, title: str, above: bool = False,
                 title_form: str = "") -> tuple[int, kx.Helper]:
    """A window of the program `program` (its WM_CLASS class); its id and its
    helper. title_form "latin1" or "compound": the title only in WM_NAME, as
    older Xlib programs write it."""
    helper = desktop.start_helper(tree.root, "class-window", program, title,
                                  *(["above"] if above else []), *([title_form] if title_form else []))
    check(helper.ready, f"the window \"{title}\" did not open")
    return int(helper.lines()[0], 0), helper


def head_after_opening(kw, desktop, shot=None) -> list[str]:
    check(desktop.open_menu(), "the menu does not open")
    head = kw.last_head()
    if shot is not None:
        desktop.screenshot(shot)
    check(desktop.close_menu(), "the menu did not close")
    return head


def rule_lines(tree) -> list[str]:
    text = tree.ini_text() or ""
    lines = text.splitlines()
    if SECTION not in lines:
        return []
    rest = lines[lines.index(SECTION) + 1:]
    return [line for line in rest[:next((i for i, l in enumerate(rest) if l.startswith("[")),
                                        len(rest))] if line.strip()]


def test_rule_from_the_menu_then_new_windows_and_after_a_restart(kw, desktop, tree, bells, shots):
    kw.start()
    window, _ = class_window(desktop, tree, "Rechner", "Rechner eins")
    check(desktop.activate(window), "the window was not activated")
    head = head_after_opening(kw, desktop)
    check(head[:1] == [program_item("Rechner", False)], f"the menu's first item: {head}")
    b0 = bells.count()
    check(desktop.choose_menu_item(1), "the menu did not open or close for the rule")
    check(wait_for(lambda: desktop.is_above(window), 10), "the window is on top at once")
    check(rule_lines(tree) == ["Regel1=Rechner"], f"the rule as saved: {rule_lines(tree)}")
    check((tree.ini_text() or "").startswith("[General]"),
          f"a new settings file starts with its general section: {tree.ini_text()!r}")
    second, _ = class_window(desktop, tree, "Rechner", "Rechner zwei")
    check(wait_for(lambda: desktop.is_above(second), 10), "a new window of the program is on top")
    check(desktop.activate(window), "the window was not activated")
    head = head_after_opening(kw, desktop, shots / "rules-menu.png")
    check(head[0] == program_item("Rechner", True), f"the item is ticked: {head}")
    check(bells.count() == b0, "a rule is applied without a sound")
    kw.exit_through_menu()

    kw.start()
    third, _ = class_window(desktop, tree, "Rechner", "Rechner drei")
    check(wait_for(lambda: desktop.is_above(third), 10), "after a restart the rule still holds")
    kw.exit_through_menu()


def test_rule_removed_takes_the_programs_windows_down(kw, desktop, tree):
    tree.ini.write_text(ini_lines("[General]", "Sound=0", SECTION, "Regel1=Rechner"))
    kw.start()
    window, _ = class_window(desktop, tree, "Rechner", "Rechner")
    check(wait_for(lambda: desktop.is_above(window), 10), "the ruled window is on top")
    check(desktop.activate(window), "the window was not activated")
    check(head_after_opening(kw, desktop)[0] == program_item("Rechner", True),
          f"the item is ticked: {kw.last_head()}")
    check(desktop.choose_menu_item(1), "the menu did not open or close for the rule")
    check(wait_for(lambda: not desktop.is_above(window), 10), "unticked, the window comes down")
    check(rule_lines(tree) == [], f"the rule is gone from the file: {rule_lines(tree)}")
    check("Sound=0" in (tree.ini_text() or ""), "the file's other lines stay")
    kw.exit_through_menu()


def test_lines_written_by_hand_while_it_runs_are_kept(kw, desktop, tree):
    """Rules written into the file by hand while Kippwerk runs: the menu's rule
    takes a number of its own, and the program's item neither ticks for a title
    pattern nor takes its line away."""
    tree.ini.write_text(ini_lines("[General]", SECTION, "Regel1=xclock"))
    kw.start()
    by_hand = ["Regel1=xclock", "Regel4=Rechner", "Regel5=Viele | *Besprechung*"]
    tree.ini.write_text(ini_lines("[General]", SECTION, *by_hand))
    window, _ = class_window(desktop, tree, "Viele", "Viele Posteingang")
    check(desktop.activate(window), "the window was not activated")
    head = head_after_opening(kw, desktop)
    check(head[0] == program_item("Viele", False), f"a title pattern ticks no item: {head}")
    check(desktop.choose_menu_item(1), "the menu did not open or close for the rule")
    check(wait_for(lambda: desktop.is_above(window), 10), "ticked, the window goes up")
    check(rule_lines(tree) == by_hand + ["Regel6=Viele"], f"the rule as saved: {rule_lines(tree)}")

    check(desktop.activate(window), "the window was not activated")
    check(head_after_opening(kw, desktop)[0] == program_item("Viele", True),
          f"the item is ticked: {kw.last_head()}")
    check(desktop.choose_menu_item(1), "the menu did not open or close for the rule")
    check(wait_for(lambda: not desktop.is_above(window), 10), "unticked, the window comes down")
    check(rule_lines(tree) == by_hand, f"only the item's own line went: {rule_lines(tree)}")
    kw.exit_through_menu()
    check(rule_lines(tree) == by_hand, f"the end of the run kept them: {rule_lines(tree)}")


def test_windows_open_at_the_start_and_a_title_pattern(kw, desktop, tree):
    tree.ini.write_text(ini_lines(SECTION, "Regel1 = Rechner | *Notiz*"))
    notiz, _ = class_window(desktop, tree, "Rechner", "Rechner Notiz")
    liste, _ = class_window(desktop, tree, "Rechner", "Rechner Liste")
    kw.start()
    check(wait_for(lambda: desktop.is_above(notiz), 10), "the matching window goes up at the start")
    later, _ = class_window(desktop, tree, "Rechner", "Zweite Notiz")
    check(wait_for(lambda: desktop.is_above(later), 10), "a new matching window goes up")
    check(not desktop.is_above(liste), "a window whose title does not match stays down")
    kw.exit_through_menu()


def test_a_title_pattern_follows_the_title(kw, desktop, tree):
    """A window whose title comes to match goes up, and down again when it
    stops matching; one the user put up by hand, or one on top before, stays."""
    tree.ini.write_text(ini_lines(SECTION, "Regel1=Rechner | *Besprechung*"))
    tab, _ = class_window(desktop, tree, "Rechner", "Nachrichten")
    by_hand, _ = class_window(desktop, tree, "Rechner", "Team-Besprechung")
    before, _ = class_window(desktop, tree, "Rechner", "Besprechung vorher", above=True)
    kw.start()
    check(wait_for(lambda: desktop.is_above(by_hand), 10), "the matching window goes up")
    check(not desktop.is_above(tab), "a window whose title does not match stays down")
    check(desktop.retitle(tab, "Besprechung am Montag"), "the title did not change")
    check(wait_for(lambda: desktop.is_above(tab), 10), "a title that comes to match puts it up")
    check(desktop.retitle(tab, "Nachrichten"), "the title did not change")
    check(wait_for(lambda: not desktop.is_above(tab), 10), "a title that stops matching takes it down")
    # The user takes the ruled window down and puts it up again with the hotkey.
    for above in (False, True):
        check(desktop.flips(by_hand, "ctrl+alt+t"), "the hotkey did not flip the window")
        check(desktop.is_above(by_hand) == above, f"the hotkey flipped it the wrong way: {above}")
    for window in (by_hand, before):
        check(desktop.retitle(window, "Nachrichten"), "the title did not change")
    # The positive control: a title change that must act, after those that must not.
    check(desktop.retitle(tab, "Besprechung am Dienstag"), "the title did not change")
    check(wait_for(lambda: desktop.is_above(tab), 10), "the title came to match again")
    check(desktop.is_above(by_hand), "the window the user put up stays up")
    check(desktop.is_above(before), "the window on top before the rule stays up")
    kw.exit_through_menu()


def test_titles_written_the_old_way_read_right(kw, desktop, tree):
    """Xlib programs such as xterm write their title only in WM_NAME, as
    Latin-1 or as compound text: it matches a pattern and shows as written."""
    tree.ini.write_text(ini_lines(SECTION, "Regel1=XTerm | B\u00fcro ?"))
    latin1, _ = class_window(desktop, tree, "XTerm", "B\u00fcro 1", title_form="latin1")
    compound, _ = class_window(desktop, tree, "XTerm", "B\u00fcro 2", title_form="compound")
    kitchen, _ = class_window(desktop, tree, "XTerm", "K\u00fcche 1", title_form="latin1")
    kw.start()
    check(wait_for(lambda: desktop.is_above(latin1), 10), "the Latin-1 title matches the pattern")
    check(wait_for(lambda: desktop.is_above(compound), 10), "the compound title matches the pattern")
    check(not desktop.is_above(kitchen), "a title the pattern does not match stays down")
    check(desktop.activate(kitchen), "the window was not activated")
    head = head_after_opening(kw, desktop)
    check(head[4:6] == [f"    [x] B\u00fcro 1 {DASH} XTerm (per Regel)",
                        f"    [x] B\u00fcro 2 {DASH} XTerm (per Regel)"],
          f"the list shows the titles as written: {head}")
    kw.exit_through_menu()


def menus_open(desktop) -> int:
    return sum(1 for w in desktop.top_levels()
               if w.type != "_NET_WM_WINDOW_TYPE_TOOLTIP" and w.width > 64)


def test_the_list_of_windows_on_top(kw, desktop, tree, shots):
    tree.ini.write_text(ini_lines(SECTION, "Regel1=Rechner"))
    ruled, _ = class_window(desktop, tree, "Rechner", "Rechner")
    own, _ = class_window(desktop, tree, "Fremd", "Eigenes oben", above=True)
    plain, _ = class_window(desktop, tree, "Anders", "Unten")
    kw.start()
    check(wait_for(lambda: desktop.is_above(ruled), 10), "the ruled window is on top")
    check(desktop.is_above(own), "the other program's window is on top by itself")
    check(desktop.activate(plain), "the plain window was not activated")
    head = head_after_opening(kw, desktop)
    check(head == [program_item("Anders", False), ">>> Immer im Vordergrund",
                   "        Alle lösen", "    ---", f"    [x] Rechner {DASH} Rechner (per Regel)",
                   f"        Eigenes oben {DASH} Fremd", "---"],
          f"the list shows exactly the windows on top: {head}")
    # The first entry: the submenu is the second item, its first entry, after
    # "Alle lösen" and the separator, the ruled window.
    check(desktop.open_menu(), "the menu does not open")
    desktop.key("Down", "Down", "Right")
    check(wait_for(lambda: menus_open(desktop) == 2, 10), "the submenu does not open")
    desktop.screenshot(shots / "rules-list.png")
    desktop.key("Down", "Return")
    check(wait_for(lambda: not desktop.is_above(ruled), 10), "the chosen window comes down")
    check(desktop.activate(ruled), "the ruled window was not activated")
    check(desktop.activate(plain), "the plain window was not activated")
    head = head_after_opening(kw, desktop)
    check(head[2:] == ["        Alle lösen", "    ---", f"        Eigenes oben {DASH} Fremd",
                       "---"],
          f"taken down by the user, the ruled window stays down: {head}")
    # "Alle lösen" is the submenu's first item.
    check(desktop.open_menu(), "the menu does not open")
    desktop.key("Down", "Down", "Right", "Return")
    check(wait_for(lambda: not desktop.is_above(own), 10), "\"Alle lösen\" takes every window down")
    head = head_after_opening(kw, desktop)
    check(head[1:] == [">>> Immer im Vordergrund", "        (keine) (grau)", "---"],
          f"an empty list: {head}")
    check(not desktop.is_above(ruled), "and the ruled window stayed down")
    check(rule_lines(tree) == ["Regel1=Rechner"], "the rule stays")
    kw.exit_through_menu()


def test_the_list_shows_titles_as_they_are_and_tells_equal_ones_apart(kw, desktop, tree, shots):
    """"&" and "_" in a title are no access keys' marks in the drawn menu,
    equal titles are numbered in the list's order, and "Alle lösen" comes first."""
    marks, _ = class_window(desktop, tree, "Editor", "Tom & Jerry_1", above=True)
    first, _ = class_window(desktop, tree, "Editor", "Unbenannt", above=True)
    second, _ = class_window(desktop, tree, "Editor", "Unbenannt", above=True)
    plain, _ = class_window(desktop, tree, "Anders", "Unten")
    kw.start()
    check(desktop.activate(plain), "the plain window was not activated")
    head = head_after_opening(kw, desktop)
    check(head[1:] == [">>> Immer im Vordergrund", "        Alle lösen", "    ---",
                       f"        Tom & Jerry_1 {DASH} Editor", f"        Unbenannt {DASH} Editor",
                       f"        Unbenannt {DASH} Editor (2)", "---"],
          f"the list: {head}")
    check(desktop.open_menu(), "the menu does not open")
    menu = desktop.menu()
    desktop.key("Down", "Down", "Right")
    check(wait_for(lambda: menus_open(desktop) == 2, 10), "the submenu does not open")
    submenu = next(w for w in desktop.top_levels()
                   if w.type in kx.MENU_WINDOW_TYPES and w.width > 64 and w.id != menu.id)
    # The chosen line, drawn light on dark, is not read: the first "Unbenannt" is chosen.
    desktop.key("Down", "Down")
    lines = desktop.lines_on_screen(submenu, shots / "rules-list-marks.png",
                                    lambda read: any("Tom & Jerry_1" in line for line in read))
    tom = next((i for i, line in enumerate(lines) if "Tom & Jerry_1" in line), None)
    check(tom is not None, f"the drawn list shows the title as it is: {lines}")
    check(any(line.startswith("Alle") for line in lines[:tom]),
          f"\"Alle lösen\" is drawn above the entries: {lines}")
    # The numbered entry, the list's last, is one window of the two: it alone comes down.
    desktop.key("Down", "Return")
    check(wait_for(lambda: not desktop.is_above(first) or not desktop.is_above(second), 10),
          "the numbered entry took no window down")
    check(desktop.is_above(first) != desktop.is_above(second) and desktop.is_above(marks),
          "the numbered entry took more than one window down")
    kw.exit_through_menu()


def test_aktiv_off_applies_no_rule(kw, desktop, tree):
    tree.ini.write_text(ini_lines("[General]", "Aktiv=0", SECTION, "Regel1=Rechner"))
    kw.start()
    window, _ = class_window(desktop, tree, "Rechner", "Rechner")
    check(desktop.activate(window), "the window was not activated")
    # The menu's item names the window: its appearance reached Kippwerk.
    check(head_after_opening(kw, desktop)[0] == program_item("Rechner", True),
          f"the menu: {kw.last_head()}")
    check(not desktop.is_above(window), "with Aktiv off no rule applies")
    kw.choose(kx.MENU_AKTIV)
    check(wait_for(lambda: desktop.is_above(window), 10), "switched on, the rule applies")
    kw.exit_through_menu()


def test_damaged_rule_line_is_told_and_kept(kw, desktop, tree):
    tree.ini.write_text(ini_lines(SECTION, "Regel1=| kaputt", "Regel2=Rechner"))
    kw.start()
    kw.wait_tooltip("Kippwerk - Aktiv",
                    f"Regel {QUOTE_OPEN}Regel1=| kaputt{QUOTE_CLOSE} nicht lesbar, übersprungen")
    window, _ = class_window(desktop, tree, "Rechner", "Rechner")
    check(wait_for(lambda: desktop.is_above(window), 10), "the good rule still applies")
    kw.choose(kx.MENU_SOUND)
    check(rule_lines(tree) == ["Regel1=| kaputt", "Regel2=Rechner"],
          f"the damaged line stays in the file: {rule_lines(tree)}")
    kw.exit_through_menu()


def test_taken_down_with_the_hotkey_stays_down_until_closed(kw, desktop, tree, bells):
    tree.ini.write_text(ini_lines(SECTION, "Regel1=Rechner"))
    kw.start()
    window, _ = class_window(desktop, tree, "Rechner", "Rechner eins")
    check(wait_for(lambda: desktop.is_above(window), 10), "the ruled window is on top")
    check(desktop.activate(window), "the window was not activated")
    b0 = bells.count()
    desktop.press_hotkey()
    check(wait_for(lambda: not desktop.is_above(window), 10), "the hotkey takes it down")
    check(bells.are(b0 + 1), "the press sounded")
    other = desktop.open_test_window("Anderes Fenster")
    check(desktop.activate(window), "the window was not activated again")
    # A new window of the program goes up: the activation before it was seen.
    second, _ = class_window(desktop, tree, "Rechner", "Rechner zwei")
    check(wait_for(lambda: desktop.is_above(second), 10), "a new window of the program goes up")
    check(not desktop.is_above(window), "the window the user took down stays down")
    check(desktop.activate(other), "the other window was not activated")
    kw.exit_through_menu()


def test_taken_down_from_outside_stays_down_also_after_a_restart(kw, desktop, tree):
    """Taken down by another hand than Kippwerk's (wmctrl as a window manager's
    menu does it, a second start's /KippSet): activated again it stays down,
    also when Kippwerk starts anew; a new window of the program goes up."""
    tree.ini.write_text(ini_lines(SECTION, "Regel1=Rechner"))
    kw.start()
    first, _ = class_window(desktop, tree, "Rechner", "Rechner eins")
    check(wait_for(lambda: desktop.is_above(first), 10), "the ruled window is on top")
    desktop.run(["wmctrl", "-i", "-r", hex(first), "-b", "remove,above"])
    check(wait_for(lambda: not desktop.is_above(first), 10), "wmctrl takes it down")
    other = desktop.open_test_window("Anderes Fenster")
    check(desktop.activate(first), "the window was not activated")
    # Positive control: a new window goes up, and the activation before it was seen.
    second, _ = class_window(desktop, tree, "Rechner", "Rechner zwei")
    check(wait_for(lambda: desktop.is_above(second), 10), "a new window of the program goes up")
    check(not desktop.is_above(first), "the window taken down by wmctrl stays down")

    started = kw.proc
    check(desktop.activate(second), "the second window was not activated")
    kw.launch("/KippSetAndTerminate")
    kw.wait_exit(15)
    kw.proc = started
    check(wait_for(lambda: not desktop.is_above(second), 10), "the second start flips it down")
    check(desktop.activate(other), "the other window was not activated")
    check(desktop.activate(second), "the second window was not activated again")
    third, _ = class_window(desktop, tree, "Rechner", "Rechner drei")
    check(wait_for(lambda: desktop.is_above(third), 10), "a new window of the program goes up")
    check(not desktop.is_above(second), "the window the second start took down stays down")
    kw.exit_through_menu()

    kw.start()
    fourth, _ = class_window(desktop, tree, "Rechner", "Rechner vier")
    check(wait_for(lambda: desktop.is_above(fourth), 10), "after a restart a new window goes up")
    for window in (first, second):
        check(desktop.activate(window), "a taken-down window was not activated")
    fifth, _ = class_window(desktop, tree, "Rechner", "Rechner fünf")
    check(wait_for(lambda: desktop.is_above(fifth), 10), "and so does the next one")
    check(not desktop.is_above(first) and not desktop.is_above(second),
          "the windows taken down stay down after a restart")
    kw.exit_through_menu()


def test_a_window_manager_that_keeps_nothing_on_top(kw, own_desktop, tree):
    """A window manager that lists no above state (i3): the program's item is
    greyed with a line that says why, and rules in the file are told once."""
    desk = own_desktop(wm="plain")
    kw = kw.on(desk)
    tree.ini.write_text(ini_lines(SECTION, "Regel1=Rechner"))
    window, _ = class_window(desk, tree, "Rechner", "Rechner")
    kw.start()
    why = "Dieser Fenstermanager h\u00e4lt keine Fenster im Vordergrund"
    check(wait_for(kw.messages, 10), "nothing was told")
    check(kw.messages() == [f"Die Regeln wirken hier nicht: {why}."], f"told: {kw.messages()}")
    check(desk.xhelper("set-active", str(window)).returncode == 0, "the window was not activated")
    head = head_after_opening(kw, desk)
    check(head[:2] == [f"{program_item('Rechner', True)} (grau)", f"    {why} (grau)"],
          f"the item is greyed and says why: {head}")
    kw.proc.terminate()
    check(kw.wait_exit(30) == 0, "Kippwerk did not end well")
    check(len(kw.messages()) == 1, f"told once: {kw.messages()}")

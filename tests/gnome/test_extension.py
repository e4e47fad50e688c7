"""Kippwerk's GNOME Shell extension against a stand-in of Kippwerk: the keys
it grabs, what it asks on a press, and that it flips the focused window only
as Kippwerk answers."""

from __future__ import annotations

import pytest

from gnome_session import CTRL_ALT_T, CTRL_ALT_Y, wait_for

NAME = "Kippwerk 49236"
T, Y = "<Control><Alt>t", "<Control><Alt>y"


def grab(gnome, accelerator, name=NAME) -> bool:
    return gnome.extension("Grab", "(ss)", (name, accelerator))


def wait_above(gnome, kind, title, wanted: bool) -> None:
    """The state as the shell holds it and, for an X window, as X clients see it."""
    wait_for(f"'{title}' above={wanted}", lambda: gnome.above(title) == wanted)
    if kind == "xterm":
        wait_for(f"_NET_WM_STATE_ABOVE={wanted}", lambda: gnome.x_above(title) == wanted)


@pytest.mark.parametrize("kind", ["native", "xterm"])
def test_a_press_flips_the_focused_window_up_and_back(gnome, kippwerk, kind):
    assert grab(gnome, T)
    title = f"{kind} window"
    gnome.open(kind, title)
    gnome.tap(*CTRL_ALT_T)
    assert kippwerk.wait_calls(2) == [["Press", NAME, True, False], ["Flipped", True]]
    wait_above(gnome, kind, title, True)

    kippwerk.answer("normal")
    gnome.tap(*CTRL_ALT_T)
    assert kippwerk.wait_calls(4)[2:] == [["Press", NAME, True, True], ["Flipped", True]]
    wait_above(gnome, kind, title, False)


@pytest.mark.parametrize("answer", ["", "maybe", "!error"])
def test_any_other_answer_leaves_the_window_alone(gnome, kippwerk, answer):
    assert grab(gnome, T)
    gnome.open("native", "window")
    kippwerk.answer(answer)
    gnome.tap(*CTRL_ALT_T)
    kippwerk.wait_calls(1)
    # A press that must act: it still finds the window below, and only it is reported.
    kippwerk.answer("above")
    gnome.tap(*CTRL_ALT_T)
    assert kippwerk.wait_calls(3) == [["Press", NAME, True, False],
                                      ["Press", NAME, True, False], ["Flipped", True]]
    assert gnome.above("window")


@pytest.mark.parametrize("focused", [None, "Kippwerk"], ids=["no window", "Kippwerk's own"])
def test_a_press_without_a_window_to_flip_asks_with_none(gnome, kippwerk, focused):
    assert grab(gnome, T)
    if focused:
        gnome.open("native", "Kippwerk window", program=focused)
        assert gnome.focus()[1] == focused
    else:
        assert gnome.focus() == ("", "", False)
    gnome.tap(*CTRL_ALT_T)
    kippwerk.wait_calls(1)
    # A press that must act, on an ordinary window.
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_T)
    assert kippwerk.wait_calls(3) == [["Press", NAME, False, False],
                                      ["Press", NAME, True, False], ["Flipped", True]]
    assert gnome.above("window")
    if focused:
        assert not gnome.above("Kippwerk window")


def test_flip_now_flips_the_focused_window_once(gnome, kippwerk):
    gnome.open("native", "window")
    gnome.extension("FlipNow")
    assert kippwerk.wait_calls(2) == [["Press", "", True, False], ["Flipped", True]]
    assert gnome.above("window")


def test_a_combination_held_elsewhere_is_refused_and_taken_once_free(gnome, kippwerk):
    assert gnome.probe("Grab", "(s)", (Y,))
    assert not grab(gnome, Y)
    assert gnome.probe("Ungrab")
    assert grab(gnome, Y)
    gnome.open("native", "window")
    gnome.tap(*CTRL_ALT_Y)
    assert kippwerk.wait_calls(2) == [["Press", NAME, True, False], ["Flipped", True]]
    assert gnome.probe("Presses") == 0


def test_ungrab_and_a_new_grab_of_a_name_let_the_key_go(gnome, kippwerk):
    assert grab(gnome, T)
    assert grab(gnome, Y)
    # The first combination is free again; the new one works.
    assert gnome.probe("Grab", "(s)", (T,))
    gnome.tap(*CTRL_ALT_T)
    wait_for("the other holder's press", lambda: gnome.probe("Presses") == 1)
    gnome.tap(*CTRL_ALT_Y)
    assert kippwerk.wait_calls(1) == [["Press", NAME, False, False]]
    assert gnome.probe("Ungrab")

    assert gnome.extension("Ungrab", "(s)", (NAME,))
    assert not gnome.extension("Ungrab", "(s)", (NAME,))
    assert gnome.probe("Grab", "(s)", (Y,))


def test_kippwerk_gone_lets_every_key_go_for_the_next_one(gnome, kippwerk):
    assert grab(gnome, T)
    assert grab(gnome, Y, name="Kippwerk 49237")
    kippwerk.end()
    for accelerator in (T, Y):
        wait_for(f"{accelerator} to be free", lambda: gnome.probe("Grab", "(s)", (accelerator,)))
    gnome.tap(*CTRL_ALT_Y)
    wait_for("the other holder's press", lambda: gnome.probe("Presses") == 1)
    assert gnome.probe("Ungrab")

    # The next Kippwerk takes the keys over.
    following = gnome.stand_in("above")
    try:
        assert grab(gnome, T)
        gnome.open("native", "window")
        gnome.tap(*CTRL_ALT_T)
        assert following.wait_calls(2) == [["Press", NAME, True, False], ["Flipped", True]]
    finally:
        following.end()


@pytest.mark.parametrize("mode", ["LOCK_SCREEN", "UNLOCK_SCREEN", "LOGIN_SCREEN"])
def test_keys_do_nothing_on_the_lock_screen(gnome, kippwerk, mode):
    assert grab(gnome, T)
    # A combination held for all modes, pressed after Kippwerk's: once it
    # has arrived, so has Kippwerk's, before the modal grab ends.
    assert gnome.probe("Grab", "(s)", (Y,))
    gnome.open("native", "window")
    assert gnome.probe("PushModal", "(s)", (mode,))
    try:
        gnome.tap(*CTRL_ALT_T)
        gnome.tap(*CTRL_ALT_Y)
        wait_for("the press held for all modes", lambda: gnome.probe("Presses") == 1)
    finally:
        assert gnome.probe("PopModal")
    # A press that must act, back on the desktop: the only one that asks.
    wait_for("the window to have the focus again", lambda: gnome.window("window")[2])
    gnome.tap(*CTRL_ALT_T)
    assert kippwerk.wait_calls(2) == [["Press", NAME, True, False], ["Flipped", True]]


def test_keys_work_in_the_overview(gnome, kippwerk):
    assert grab(gnome, T)
    gnome.probe("ShowOverview", "(b)", (True,))
    try:
        wait_for("the overview", lambda: gnome.probe("Overview"))
        gnome.tap(*CTRL_ALT_T)
        assert kippwerk.wait_calls(1)[0][:2] == ["Press", NAME]
    finally:
        gnome.probe("ShowOverview", "(b)", (False,))
        wait_for("the overview to close", lambda: not gnome.probe("Overview"))


@pytest.mark.parametrize("kind", ["native", "xterm"])
def test_the_windows_are_reported_and_kippwerks_answers_applied(gnome, kippwerk, kind):
    title, program = f"{kind} window", {"native": "Rechner", "xterm": "XTerm"}[kind]
    kippwerk.window_answer("above")
    gnome.open(kind, title, program if kind == "native" else None)
    # The program's name is the window's class: a Wayland window's app_id, an X window's WM_CLASS.
    appeared = wait_for("the window reported",
                        lambda: next((r for r in kippwerk.windows()
                                      if r[0] == "WindowAppeared" and r[3] == title), None))
    ident = appeared[1]
    assert appeared == ["WindowAppeared", ident, program, title, False]
    wait_for("its activation reported", lambda: ["WindowActivated", ident] in kippwerk.windows())
    wait_above(gnome, kind, title, True)
    wait_for("the new state reported",
             lambda: ["WindowChanged", ident, title, True] in kippwerk.windows())
    assert gnome.extension("SetAbove", "(sb)", (ident, False))
    wait_above(gnome, kind, title, False)
    wait_for("the state reported again",
             lambda: kippwerk.windows()[-1] == ["WindowChanged", ident, title, False])
    gnome.end_case()
    wait_for("its end reported", lambda: kippwerk.windows()[-1] == ["WindowClosed", ident])
    assert not gnome.extension("SetAbove", "(sb)", (ident, True))


def test_windows_open_before_kippwerk_are_reported_when_it_comes(gnome):
    gnome.open("native", "first", "Rechner")
    gnome.open("native", "second", "Notizen")
    stand_in = gnome.stand_in("above")
    try:
        reports = wait_for("the windows reported",
                           lambda: r if len(r := stand_in.windows()) >= 3 else None)
        assert sorted(r[2:] for r in reports[:2]) == [["Notizen", "second", False],
                                                      ["Rechner", "first", False]], reports
        second = next(r[1] for r in reports if r[2] == "Notizen")
        assert reports[2] == ["WindowActivated", second], "the focused one last"
    finally:
        stand_in.end()

"""Sounds under KWin: one for each real change, the same each time; another
when the window keeps its state."""

from kwin_session import wait_for


def test_sound_follows_each_real_change_once(session):
    session.start_ready()
    caption = session.open_targets()[0]
    # Each press is the control of the one before: a second sound for that
    # one would have come before this one's.
    presses = 5
    for _ in range(presses):
        sounds = session.control_press(caption)
    assert session.above(caption), "an odd number of presses left the window as it was"
    assert len(sounds) == presses, f"{len(sounds)} sounds for {presses} flips"
    assert sounds[0] and all(s == sounds[0] for s in sounds), "the flips sound differently"


def test_window_that_keeps_its_state_sounds_the_failure(session):
    # A window rule of KWin's own that forbids keep-above for one window.
    (session.root / "home/.config/kwinrulesrc").write_text(
        "[General]\ncount=1\nrules=1\n\n"
        "[1]\nDescription=never above\nabove=false\naboverule=2\n"
        "title=refusing window\ntitlematch=1\nwmclassmatch=0\n"
    )
    assert session.gdbus("org.kde.KWin", "/KWin", "org.kde.KWin.reconfigure") is not None
    session.start_ready()
    caption = session.open_targets()[0]
    session.activate(caption)
    session.press()
    wait_for("the flip", lambda: session.above(caption))
    session.sounds_once_quiet(1)
    session.open_window("refusing window")
    session.activate("refusing window")
    session.press()
    session.sounds_once_quiet(2)
    # The control: the first window flips back and sounds as before, after
    # any late change of the refusing one.
    sounds = session.control_press(caption)
    assert not session.above("refusing window")
    assert len(sounds) == 3, f"{len(sounds)} sounds for two flips and a refusal"
    confirmation, failure, again = sounds
    assert failure and failure != confirmation, "the failure sounded like a flip"
    assert again == confirmation, "the flip after the failure sounded otherwise"

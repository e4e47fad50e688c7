"""Damaged and odd settings files: the start shows what can be read, the exit
writes exactly the expected bytes, keeps what it did not understand, and
leaves no temporary file behind."""

import os
import stat

import pytest

import damaged_files
import kippwerk_x11 as kx
from kippwerk_x11 import check

pytestmark = pytest.mark.faults


def expect_menu(kw, sound, aktiv, mode, what="the menu at start"):
    check(kw.last_menu() == kx.menu_lines(sound, aktiv, mode),
          f"{what} was not Sound={sound} Aktiv={aktiv} Autostart={mode}: {kw.last_menu()}")


def expect_no_litter(tree):
    left = [p.name for p in tree.config.glob(".Kippwerk.ini.tmp-*")]
    check(not left, f"temporary files left behind: {left[:3]}")


# Exits by the menu item and by SIGTERM take turns over the rows.
ROWS = [(name, "menu" if i % 2 == 0 else "SIGTERM")
        for i, name in enumerate(damaged_files.ROWS)]


@pytest.mark.parametrize("row, exit_by", ROWS, ids=[f"{r}-{e}" for r, e in ROWS])
def test_damaged_file(kw, tree, row, exit_by):
    """One click on "Sound" and an exit: the file holds the expected bytes."""
    before, shown, after = damaged_files.ROWS[row]
    tree.ini.write_bytes(before())
    kw.start()
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, *shown)
    if exit_by == "menu":
        kw.exit_through_menu()
    else:
        kw.exit_by_signal()
    got, want = tree.ini.read_bytes(), after()
    check(got == want, damaged_files.difference(got, want))
    expect_no_litter(tree)


def test_file_is_a_directory(kw, tree):
    tree.ini.mkdir()
    (tree.ini / "inside").write_text("keep\n")
    kw.start()
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, 1, 1, 0, "defaults shown")
    kw.exit_through_menu()
    check(tree.ini.is_dir() and os.listdir(tree.ini) == ["inside"] and
          (tree.ini / "inside").read_text() == "keep\n",
          "the directory is still there with its content")
    expect_no_litter(tree)


def test_dangling_symbolic_link(kw, tree):
    tree.ini.symlink_to("../elsewhere/real.ini")
    real = tree.root / "elsewhere" / "real.ini"
    kw.start()
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, 1, 1, 0, "defaults shown")
    kw.exit_by_signal()
    check(tree.ini.is_symlink(), "the link is still a link")
    check(real.exists() and real.read_text() ==
          kx.ini_lines("[General]", "Sound=0", "Aktiv=1", "Autostart=0"),
          "the file it names was written")
    # And a link that leads to a file: the file changes, the link stays.
    kw.start()
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, 0, 1, 0, "the next start, reading through the link,")
    kw.exit_through_menu()
    check(tree.ini.is_symlink(), "the link is still a link")
    check(real.read_text() == kx.ini_lines("[General]", "Sound=1", "Aktiv=1", "Autostart=0"),
          "the file it names was written again")


def test_no_right_to_read(kw, tree, run_as):
    """Write-only: the program could write the file but cannot read it, so it
    must not replace what it could not read."""
    tree.ini.write_text(kx.ini_lines("[General]", "Sound=0", "Aktiv=0", "Autostart=1",
                                     "[Other]", "A=1"))
    before = tree.ini.read_bytes()
    kx.give_to(run_as, tree.root)
    tree.ini.chmod(0o200)
    kw.start(run_as=run_as)
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, 1, 1, 0, "defaults shown for a file that cannot be read")
    # runuser stands between this harness and the program: the menu ends it.
    kw.exit_through_menu()
    check(stat.S_IMODE(tree.ini.stat().st_mode) == 0o200, "the file is still write-only")
    tree.ini.chmod(0o600)  # so that this harness can read it without root too
    check(tree.ini.read_bytes() == before, "and unchanged")
    expect_no_litter(tree)

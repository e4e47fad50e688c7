"""Damaged and odd settings files: the start shows what can be read, the exit
writes exactly the expected bytes, keeps what it did not understand, and
leaves no temporary file behind."""

import os
import stat
import subprocess

import pytest

import damaged_files
import kippwerk_x11 as kx
from kippwerk_x11 import check, wait_for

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
    # Told once, in the tooltip, as a tray message and on stderr.
    kw.wait_tooltip("Kippwerk - Aktiv", "Kippwerk.ini nicht lesbar, es gelten die Voreinstellungen")
    told = f"Die Einstellungen in {tree.ini} sind nicht lesbar; es gelten die Voreinstellungen."
    check(wait_for(lambda: kw.messages() == [told], 10), f"one message: {kw.messages()}")
    kw.choose(kx.MENU_SOUND)
    expect_menu(kw, 1, 1, 0, "defaults shown for a file that cannot be read")
    check(kw.messages()[1:] == ["Die Einstellungen konnten nicht gespeichert werden: "
                                f"{tree.ini} ist nicht lesbar und bleibt, wie sie ist."],
          f"the refused save says why: {kw.messages()}")
    # runuser stands between this harness and the program: the menu ends it.
    kw.exit_through_menu()
    check(stat.S_IMODE(tree.ini.stat().st_mode) == 0o200, "the file is still write-only")
    tree.ini.chmod(0o600)  # so that this harness can read it without root too
    check(tree.ini.read_bytes() == before, "and unchanged")
    expect_no_litter(tree)


# A refused save names its cause: the folder, the file, or the disk.
CAUSES = {
    "folder": (0o600, 0o500, "der Ordner {folder} ist nicht beschreibbar"),
    "file": (0o400, 0o700, "{ini} ist schreibgeschützt"),
}


@pytest.mark.parametrize("cause", CAUSES)
def test_refused_save_says_why(kw, tree, run_as, cause):
    if not run_as and os.geteuid() == 0:
        pytest.skip("permissions do not stop root")
    file_mode, folder_mode, text = CAUSES[cause]
    tree.ini.write_text(kx.ini_lines("[General]", "Sound=1", "Aktiv=1", "Autostart=0"))
    before = tree.ini.read_bytes()
    kx.give_to(run_as, tree.root)
    tree.ini.chmod(file_mode)
    tree.config.chmod(folder_mode)
    try:
        kw.start(run_as=run_as)
        kw.choose(kx.MENU_SOUND)
        kw.choose(kx.MENU_SOUND)  # a second refusal in a row is not told again
        kw.exit_through_menu()
    finally:
        tree.config.chmod(0o700)
        tree.ini.chmod(0o600)
    expected = text.format(folder=tree.config, ini=tree.ini)
    check(kw.messages() == [f"Die Einstellungen konnten nicht gespeichert werden: {expected}."],
          f"told once, with its cause: {kw.messages()}")
    check(tree.ini.read_bytes() == before, "the file is as it was")
    expect_no_litter(tree)


def test_full_disk_is_told(kw, tree):
    """The settings folder on a small file system that is full."""
    if os.geteuid() != 0:
        pytest.skip("mounting a small file system needs root")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs",
                       str(tree.config)], capture_output=True).returncode != 0:
        pytest.skip("no tmpfs can be mounted here")
    try:
        tree.ini.write_text(kx.ini_lines("[General]", "Sound=1", "Aktiv=1", "Autostart=0"))
        before = tree.ini.read_bytes()
        filler = tree.config / "filler"
        with open(filler, "wb", buffering=0) as out:
            try:
                while True:
                    out.write(b"\0" * 4096)
            except OSError:
                pass
        kw.start()
        kw.choose(kx.MENU_SOUND)
        kw.exit_through_menu()
        check(kw.messages() == ["Die Einstellungen konnten nicht gespeichert werden: auf dem "
                                f"Datenträger ist kein Platz mehr für {tree.ini}."],
              f"told with its cause: {kw.messages()}")
        check(tree.ini.read_bytes() == before, "the file is as it was")
        expect_no_litter(tree)
        # The positive control: with room again, the same click is saved.
        filler.unlink()
        kw.start()
        kw.choose(kx.MENU_SOUND)
        kw.exit_through_menu()
        check("Sound=1" not in tree.ini.read_text(), "saved once there is room")
    finally:
        subprocess.run(["umount", "-l", str(tree.config)], check=False)

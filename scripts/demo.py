"""Kippwerk at work on a virtual desktop: Xvfb, openbox and a tint2 panel as
tray host; a window, Ctrl+Alt+T, the tray menu. Prints what happened, leaves
screenshots in build/demo/ and ends all it started (scripts/demo.sh runs it)."""

import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "x11"))
import kippwerk_x11 as kx  # noqa: E402

DEMO = kx.BUILD / "demo"


class Stop(Exception):
    pass


def say(text: str) -> None:
    print(text, flush=True)


def state(desktop: kx.Desktop, window: int) -> str:
    atoms = desktop.state(window)
    shown = "always on top" if "_NET_WM_STATE_ABOVE" in atoms else "normal"
    return f"{shown} (_NET_WM_STATE: {', '.join(atoms) or 'nothing'})"


def demo(desktop: kx.Desktop, processes: kx.Processes) -> None:
    def shoot(name: str) -> None:
        if desktop.screenshot(DEMO / name):
            say(f"  screenshot: build/demo/{name}")

    say("No X display: starting a virtual desktop (Xvfb, openbox, tint2 as tray host).")
    desktop.start()
    tree = kx.UserTree(DEMO / "user")
    kippwerk = kx.Kippwerk(desktop, tree, kx.program_under_test(), processes, "")
    say(f"Starting Kippwerk on {desktop.display}, with its settings in build/demo/user/config.")
    kippwerk.start()
    icon = desktop.icon()
    say(f"  tray icon in the panel at x={icon.x} y={icon.y} ({icon.width}x{icon.height})")
    shoot("1-tray-icon.png")

    first = desktop.open_test_window("Ein Fenster")
    say("Opened the window \"Ein Fenster\"; it is active.")
    say(f"  before Ctrl+Alt+T: {state(desktop, first)}")
    desktop.press_hotkey()
    kx.wait_for(lambda: desktop.is_above(first), 10)
    say(f"  after Ctrl+Alt+T:  {state(desktop, first)}")
    desktop.open_test_window("Ein zweites Fenster", "300x120+250+190")
    say("Opened a second window over it; it is active now, yet the first stays on top.")
    shoot("2-window-on-top.png")
    desktop.activate(first)
    desktop.press_hotkey()
    kx.wait_for(lambda: not desktop.is_above(first), 10)
    say(f"  after a second Ctrl+Alt+T: {state(desktop, first)}")

    say("Right click on the tray icon opens the menu:")
    if not desktop.open_menu():
        raise Stop("the menu did not open")
    for line in kippwerk.last_menu():
        say(f"  | {line}")
    shoot("3-tray-menu.png")
    desktop.close_menu()

    say("Choosing \"Kippwerk beenden\":")
    if not desktop.choose_menu_item(kx.MENU_EXIT):
        raise Stop("could not choose the exit item")
    status = kippwerk.wait_exit(15)
    say(f"  Kippwerk ended with exit code {status} and wrote its settings:")
    for line in (tree.ini_text() or "").splitlines():
        say(f"  | {line}")
    shoot("4-after-exit.png")
    say("Done; the virtual desktop is closed again.")


def main() -> int:
    shutil.rmtree(DEMO, ignore_errors=True)
    DEMO.mkdir(parents=True)
    processes = kx.Processes()
    xhelper = kx.helper_build_dir(kx.program_under_test()) / "tests" / "x11" / "xhelper"
    try:
        demo(kx.Desktop(DEMO, xhelper, processes), processes)
        return 0
    except (Stop, kx.CaseFailure, RuntimeError, OSError) as error:
        print(f"demo stopped: {error}", file=sys.stderr)
        return 1
    finally:
        processes.end_all()


if __name__ == "__main__":
    sys.exit(main())

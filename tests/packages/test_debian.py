"""The Debian package in dist/, as a user gets it: lintian and AppStream find
nothing wrong, apt-get installs it, the installed program passes the Linux
end-to-end suite and writes autostart entries that start /usr/bin/kippwerk,
and apt-get remove and purge leave no file of the package behind.

The tests run in file order and share one installation: installing comes
first, removing last. Needs root (or sudo) for apt-get.
"""

import glob
import json
import os
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
# The package of another Debian release is checked inside that release's root.
DIST = Path(os.environ.get("KIPPWERK_DIST", REPO / "dist"))
# The end-to-end suites run against the installed program: this Debian's desktops.
SUITES = os.environ.get("KIPPWERK_PACKAGE_SUITES", "x11").split()
INSTALLED = "/usr/bin/kippwerk"
METAINFO = "usr/share/metainfo/local.kippwerk.Kippwerk.metainfo.xml"


def project_version():
    cache = REPO / "build" / "windows-x64" / "CMakeCache.txt"
    for line in cache.read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
            return line.split("=", 1)[1]
    pytest.fail("no project version in " + str(cache))


VERSION = project_version()
DEB = DIST / f"kippwerk_{VERSION}_amd64.deb"


def apt_get(*arguments):
    """apt-get as root, waiting while another apt-get or dpkg holds the lock."""
    command = ["apt-get", "-o", "DPkg::Lock::Timeout=600", *arguments]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(command if os.geteuid() == 0 else ["sudo", "-E", *command], env=env)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    """The package's files, unpacked without installing."""
    assert DEB.is_file(), f"{DEB.name} is missing: run scripts/package.sh"
    root = tmp_path_factory.mktemp("deb")
    subprocess.run(["dpkg-deb", "-x", str(DEB), str(root)], check=True)
    return root


def test_lintian_finds_no_error_and_no_warning():
    debs = sorted(glob.glob(str(DIST / f"kippwerk*_{VERSION}_amd64.deb")))
    result = run(["lintian", "--fail-on", "error,warning", "--display-level", ">=warning", *debs])
    assert result.returncode == 0, result.stdout + result.stderr


def test_debug_symbols_are_in_the_dbgsym_package(unpacked):
    assert (DIST / f"kippwerk-dbgsym_{VERSION}_amd64.deb").is_file()
    described = run(["file", str(unpacked / INSTALLED.lstrip("/"))]).stdout
    assert "stripped" in described and "not stripped" not in described, described


def test_appstream_accepts_the_metainfo(unpacked):
    result = run(["appstreamcli", "validate", "--no-net", str(unpacked / METAINFO)])
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("path", [
    "usr/bin/kippwerk",
    "usr/lib/x86_64-linux-gnu/kippwerk/kippwerk-tray.so",
    "usr/share/applications/kippwerk.desktop",
    METAINFO,
    "usr/share/man/man1/kippwerk.1.gz",
    "usr/share/doc/kippwerk/copyright",
    "usr/share/icons/hicolor/scalable/apps/kippwerk.svg",
    *[f"usr/share/icons/hicolor/{size}x{size}/apps/kippwerk.png"
      for size in (16, 22, 24, 32, 48, 64, 128, 256)],
])
def test_the_package_holds(unpacked, path):
    assert (unpacked / path).is_file(), path


@pytest.mark.parametrize("size", [16, 22, 24, 32, 48, 64, 128, 256])
def test_theme_icons_have_their_size_and_alpha(unpacked, size):
    icon = unpacked / f"usr/share/icons/hicolor/{size}x{size}/apps/kippwerk.png"
    header = icon.read_bytes()[:26]
    width, height = int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")
    colour_type = header[25]
    assert (width, height) == (size, size)
    assert colour_type == 6, "not RGBA"


def test_the_package_fields(unpacked):
    fields = run(["dpkg-deb", "-f", str(DEB), "Version", "Depends", "Recommends"]).stdout
    assert f"Version: {VERSION}\n" in fields
    assert "libqt6widgets6" in fields, fields  # computed by dh_shlibdeps
    assert "Recommends: sound-theme-freedesktop" in fields
    # GNOME shows tray icons only with it.
    assert "gnome-shell-extension-appindicator" in fields.split("Recommends:")[1], fields


def distribution_gnome_shell():
    """The major version of the distribution's GNOME Shell, from its package index."""
    shown = run(["apt-cache", "show", "--no-all-versions", "gnome-shell"]).stdout
    version = re.search(r"^Version: (?:\d+:)?(\d+)", shown, re.M)
    return version.group(1) if version else None


def test_the_package_holds_the_gnome_extension_for_the_distributions_shell(unpacked):
    folder = unpacked / "usr/share/gnome-shell/extensions/kippwerk@kippwerk.org"
    metadata = json.loads((folder / "metadata.json").read_text())
    assert metadata["uuid"] == "kippwerk@kippwerk.org"
    assert (folder / "extension.js").is_file()
    shell = distribution_gnome_shell()
    if shell is None:
        pytest.skip("the package index knows no gnome-shell")
    assert shell in metadata["shell-version"], metadata["shell-version"]


@pytest.fixture(scope="module")
def installed_files():
    """apt-get installs the package; the files it placed, as dpkg lists them."""
    result = apt_get("install", "-y", "--reinstall", str(DEB))
    assert result.returncode == 0, result.stdout[-2000:] + result.stderr[-2000:]
    listing = run(["dpkg", "-L", "kippwerk"]).stdout.splitlines()
    return [path for path in listing if path and not os.path.isdir(path)]


def test_apt_get_installs_the_package(installed_files):
    assert INSTALLED in installed_files
    assert os.access(INSTALLED, os.X_OK)


def test_installed_program_says_its_version(installed_files):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    result = run([INSTALLED, "--version"], env=env, timeout=30)
    assert result.returncode == 0, result.stderr
    assert VERSION in result.stdout


@pytest.fixture
def display(tmp_path):
    """A virtual X screen of its own."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    assert number, "Xvfb did not start"
    yield ":" + number
    xvfb.terminate()
    xvfb.wait(timeout=30)


def exec_program(entry):
    """The program that a desktop entry's Exec value runs, by the Desktop Entry rules."""
    value = next(line[len("Exec="):] for line in entry.read_text(encoding="utf-8").splitlines()
                 if line.startswith("Exec="))
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            text, i = text + escapes[value[i + 1]], i + 2
        else:
            text, i = text + value[i], i + 1
    if not text.startswith('"'):
        return text.split()[0]
    program, i = "", 1
    while text[i] != '"':
        if text[i] == "\\":
            i += 1
        program, i = program + text[i], i + 1
    return program


# Autostart mode as stored, and where the program writes its entry.
@pytest.mark.parametrize("mode, where", [(1, "config/autostart"), (2, "xdg/autostart")])
def test_installed_program_writes_autostart_entries_naming_it(installed_files, display, tmp_path,
                                                              mode, where):
    for folder in ("config", "xdg", "run"):
        (tmp_path / folder).mkdir()
    (tmp_path / "run").chmod(0o700)
    (tmp_path / "config" / "Kippwerk.ini").write_text(
        f"[General]\nSound=0\nAktiv=1\nAutostart={mode}\n")
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=str(tmp_path / "config"),
               XDG_CONFIG_DIRS=str(tmp_path / "xdg"), XDG_RUNTIME_DIR=str(tmp_path / "run"),
               QT_QPA_PLATFORM="xcb")
    entry = tmp_path / where / "Kippwerk.desktop"
    program = subprocess.Popen([INSTALLED], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        assert wait_for(entry.exists, 60), "no autostart entry " + str(entry)
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            _, errors = program.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            program.kill()
            pytest.fail("the installed program did not end on SIGTERM")
    assert program.returncode == 0, errors
    assert exec_program(entry) == INSTALLED
    result = run(["desktop-file-validate", str(entry)])
    assert result.returncode == 0 and not result.stdout.strip(), result.stdout


@pytest.mark.parametrize("suite", SUITES)
def test_installed_program_passes_the_end_to_end_suite(installed_files, suite):
    result = subprocess.run([str(REPO / "tests" / suite / "run-e2e.sh")],
                            env=dict(os.environ, KIPPWERK_BIN=INSTALLED), cwd=REPO,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(result.stdout)
    assert result.returncode == 0, "\n".join(
        line for line in result.stdout.splitlines() if "FAIL" in line)


@pytest.mark.parametrize("how", ["remove", "purge"])
def test_apt_get_leaves_no_file_of_the_package(installed_files, how):
    if how == "purge":
        # Purging after a plain remove, and purging an installed package.
        result = apt_get("install", "-y", str(DEB))
        assert result.returncode == 0, result.stderr[-2000:]
    result = apt_get(how, "-y", "kippwerk")
    assert result.returncode == 0, result.stdout[-2000:] + result.stderr[-2000:]
    left = [path for path in installed_files if os.path.lexists(path)]
    assert left == []
    status = run(["dpkg-query", "-W", "-f=${Status}", "kippwerk"]).stdout
    assert "installed" not in status.split()[-1:], status

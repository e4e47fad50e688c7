"""The portable Windows zip in dist/: both programs in their own folders, each
built for its processor, and the note that the settings file is kept beside
the program."""

import struct
import zipfile
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]


def project_version():
    cache = REPO / "build" / "windows-x64" / "CMakeCache.txt"
    for line in cache.read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
            return line.split("=", 1)[1]
    pytest.fail("no project version in " + str(cache))


VERSION = project_version()
TOP = f"Kippwerk-{VERSION}"


@pytest.fixture(scope="module")
def archive():
    path = REPO / "dist" / f"Kippwerk-{VERSION}-windows.zip"
    assert path.is_file(), f"{path.name} is missing: run scripts/package.sh"
    with zipfile.ZipFile(path) as opened:
        assert opened.testzip() is None
        yield opened


def machine(program):
    """The COFF machine field of a PE file."""
    assert program[:2] == b"MZ"
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    assert program[pe:pe + 4] == b"PE\0\0"
    return struct.unpack_from("<H", program, pe + 4)[0]


def test_holds_exactly_the_programs_and_the_note(archive):
    files = sorted(name for name in archive.namelist() if not name.endswith("/"))
    assert files == sorted([f"{TOP}/32-Bit/Kippwerk.exe", f"{TOP}/64-Bit/Kippwerk.exe",
                            f"{TOP}/LIESMICH.txt"])


# Folder, build, and the PE machine of its program.
@pytest.mark.parametrize("folder, preset, wanted", [
    ("64-Bit", "windows-x64", 0x8664),
    ("32-Bit", "windows-x86", 0x014C),
])
def test_each_folder_holds_the_build_for_its_processor(archive, folder, preset, wanted):
    program = archive.read(f"{TOP}/{folder}/Kippwerk.exe")
    assert machine(program) == wanted
    assert program == (REPO / "build" / preset / "Kippwerk.exe").read_bytes()


def test_the_note_says_where_the_settings_are(archive):
    note = archive.read(f"{TOP}/LIESMICH.txt").decode("utf-8")
    assert note.startswith("\ufeff")
    assert "Kippwerk.ini neben Kippwerk.exe" in note
    assert VERSION in note
    assert "\r\n" in note and "\n" not in note.replace("\r\n", "")

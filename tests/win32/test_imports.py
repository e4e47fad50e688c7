"""Both Windows builds need only DLLs that every supported Windows has: their
import tables, read with the cross toolchain's objdump."""

import subprocess
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
               "comctl32.dll", "msvcrt.dll"}


@pytest.mark.parametrize("preset, objdump", [("windows-x64", "x86_64-w64-mingw32-objdump"),
                                             ("windows-x86", "i686-w64-mingw32-objdump")])
def test_imports_only_system_dlls(preset, objdump):
    exe = REPO / "build" / preset / "Kippwerk.exe"
    assert exe.is_file(), f"{exe} is not built"
    headers = subprocess.run([objdump, "-p", str(exe)], check=True, capture_output=True,
                             text=True).stdout
    dlls = {line.split()[-1].lower() for line in headers.splitlines() if "DLL Name:" in line}
    assert dlls, "no import table found"
    assert dlls <= SYSTEM_DLLS, f"imports DLLs that Windows does not ship: {sorted(dlls - SYSTEM_DLLS)}"

#pragma once
// <windows.h> for this layer. It defines MOD_ALT, MOD_CONTROL, MOD_SHIFT,
// MOD_WIN and KLF_NOTELLSHELL as macros, which the core declares as constants
// of its own: the core's declarations are read first, so the macros cannot
// rewrite them. The character-set macros that would rename the core's
// keyboard-layout operations are dropped; this layer calls the W forms by name.

#include "HotKeyCode.h"
#include "HotKeyText.h"

#include <windows.h>

#undef MapVirtualKey
#undef MapVirtualKeyEx
#undef GetKeyNameText
#undef LoadKeyboardLayout

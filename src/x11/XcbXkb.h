#pragma once
// xcb's XKB header, which names a field "explicit", a keyword of C++.

#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

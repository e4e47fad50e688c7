#pragma once
// The Windows headers for this layer, in one place.

#include <windows.h>

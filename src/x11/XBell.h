#pragma once
// The X bell, standing in for a sound that the sound theme could not play.

#include "ThemeSound.h"
#include "XConnection.h"

namespace kippwerk {

// Rings the bell: the failure at full volume, the confirmation at the usual one.
SoundStandIn BellStandIn(XConnection& x);

}  // namespace kippwerk

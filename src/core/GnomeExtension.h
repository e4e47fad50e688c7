#pragma once
// Kippwerk's GNOME Shell extension, switched on at each start: what the
// Shell's answers mean, and what the user is told.

#include <optional>
#include <string>

#include "MessageKind.h"

namespace kippwerk {

inline constexpr const char* kGnomeExtensionUuid = "kippwerk@kippwerk.org";

// What the Shell said of the extension before it was asked to switch it on:
// its state number (ExtensionState), or nothing where it does not know the
// extension (a Shell on Wayland finds extensions only when it starts).
using GnomeExtensionStateBefore = std::optional<double>;

enum class GnomeExtensionOutcome {
    // Already on: nothing to tell.
    AlreadyOn,
    // Switched on now: told once.
    SwitchedOn,
    // The Shell does not know it yet: a new login is needed; the hotkey waits.
    NeedsLogin,
    // The Shell knows it but cannot run it (an error, a GNOME it was not made for).
    Broken,
    // The Shell did not answer.
    Unanswered,
};

// `before` nothing also where the Shell's answer could not be read.
// `enabled`: the answer to the request to switch it on; nothing when none came.
GnomeExtensionOutcome GnomeExtensionOutcomeOf(const GnomeExtensionStateBefore& before,
                                              std::optional<bool> enabled);

// What a state the Shell reports later means for the grabs: true when the
// extension runs (again), false when it stopped and took its grabs with it,
// nothing for a state on the way (enabling, disabling).
std::optional<bool> GnomeExtensionRunsIn(double state);

// The tooltip's line while the extension cannot work; nothing when it can.
std::optional<std::string> GnomeExtensionHintLine(GnomeExtensionOutcome outcome);

// The tooltip's line while the extension is switched off in the Shell's settings.
std::string GnomeExtensionOffLine();

// The tray message for the outcome; nothing where there is nothing to tell.
std::optional<std::string> GnomeExtensionMessage(GnomeExtensionOutcome outcome);

// The message's icon: news for an extension switched on, a warning otherwise.
MessageKind GnomeExtensionMessageKind(GnomeExtensionOutcome outcome);

}  // namespace kippwerk

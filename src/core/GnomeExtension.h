#pragma once
// Kippwerk's GNOME Shell extension, switched on at each start: what the
// Shell's answers mean, and what the user is told.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // The Shell does not know it yet, though its files are there: a new login
    // is needed; the hotkey waits.
    NeedsLogin,
    // Its files are in none of the Shell's extension folders: no login helps.
    NotInstalled,
    // Switched on, but GNOME's own switch keeps every user's extension off:
    // the hotkey waits until that switch is on.
    UserExtensionsOff,
    // The Shell knows it but cannot run it (an error, a GNOME it was not made for).
    Broken,
    // The Shell did not answer.
    Unanswered,
};

// `before` nothing also where the Shell's answer could not be read.
// `enabled`: the answer to the request to switch it on; nothing when none came.
// `userExtensionsOn`: GNOME's switch for every user's extensions.
// `filesThere`: the extension's files are in one of the Shell's folders.
GnomeExtensionOutcome GnomeExtensionOutcomeOf(const GnomeExtensionStateBefore& before,
                                              std::optional<bool> enabled,
                                              bool userExtensionsOn = true, bool filesThere = true);

// Whether the extension's object is on the bus once the outcome is known:
// true where it was on already, false where it cannot be, nothing while the
// Shell has yet to report it enabled. `reported` is the last state the Shell
// reported since the request began.
std::optional<bool> GnomeExtensionRunsAfter(GnomeExtensionOutcome outcome,
                                            std::optional<double> reported);

// The extension's folders where GNOME Shell looks for it, the user's first:
// from XDG_DATA_HOME (or HOME) and XDG_DATA_DIRS as the Shell reads them;
// null for an unset variable.
std::vector<std::filesystem::path> GnomeExtensionFolders(const char* dataHome, const char* home,
                                                         const char* dataDirs);

// How the extension gets installed, for the message: for a program run from
// its build folder (`buildFolder`, where CMakeCache.txt is), the install
// command; for an installed program, its package anew.
std::string GnomeExtensionInstallAdvice(const std::optional<std::filesystem::path>& buildFolder);

// What a state the Shell reports later means for the grabs: true when the
// extension runs (again), false when it stopped and took its grabs with it,
// nothing for a state on the way (enabling, disabling).
std::optional<bool> GnomeExtensionRunsIn(double state);

// The tooltip's line while the extension cannot work; nothing when it can.
std::optional<std::string> GnomeExtensionHintLine(GnomeExtensionOutcome outcome);

// The tooltip's line while the extension is switched off in the Shell's settings.
std::string GnomeExtensionOffLine();

// The tray message for the outcome; nothing where there is nothing to tell.
// `installAdvice` completes the message that the extension is not installed.
std::optional<std::string> GnomeExtensionMessage(GnomeExtensionOutcome outcome,
                                                 const std::string& installAdvice = {});

// The message's icon: news for an extension switched on, a warning otherwise.
MessageKind GnomeExtensionMessageKind(GnomeExtensionOutcome outcome);

}  // namespace kippwerk

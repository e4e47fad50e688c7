#include "GnomeExtension.h"

namespace kippwerk {
namespace {

// The Shell's ExtensionState numbers that matter here.
constexpr double kEnabled = 1;
constexpr double kError = 3;
constexpr double kOutOfDate = 4;
constexpr double kDisabling = 7;
constexpr double kEnabling = 8;

}  // namespace

GnomeExtensionOutcome GnomeExtensionOutcomeOf(const GnomeExtensionStateBefore& before,
                                              std::optional<bool> enabled) {
    if (!enabled) return GnomeExtensionOutcome::Unanswered;
    // The Shell refuses only an extension it does not know.
    if (!*enabled) return GnomeExtensionOutcome::NeedsLogin;
    // Known, in a state that was not told: nothing to say.
    if (!before) return GnomeExtensionOutcome::AlreadyOn;
    if (*before == kError || *before == kOutOfDate) return GnomeExtensionOutcome::Broken;
    return *before == kEnabled ? GnomeExtensionOutcome::AlreadyOn
                               : GnomeExtensionOutcome::SwitchedOn;
}

std::optional<bool> GnomeExtensionRunsIn(double state) {
    if (state == kEnabled) return true;
    if (state == kDisabling || state == kEnabling) return std::nullopt;
    return false;
}

std::optional<std::string> GnomeExtensionHintLine(GnomeExtensionOutcome outcome) {
    switch (outcome) {
        case GnomeExtensionOutcome::NeedsLogin:
            return "GNOME-Erweiterung: bitte ab- und wieder anmelden";
        case GnomeExtensionOutcome::Broken:
            return "GNOME-Erweiterung läuft nicht";
        default:
            break;
    }
    return std::nullopt;
}

std::string GnomeExtensionOffLine() {
    return "GNOME-Erweiterung ist ausgeschaltet";
}

std::optional<std::string> GnomeExtensionMessage(GnomeExtensionOutcome outcome) {
    switch (outcome) {
        case GnomeExtensionOutcome::SwitchedOn:
            return "Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.";
        case GnomeExtensionOutcome::NeedsLogin:
            return "Die GNOME-Erweiterung von Kippwerk ist neu: bitte einmal ab- und wieder "
                   "anmelden, damit GNOME sie lädt. Bis dahin wirkt der HotKey nicht.";
        case GnomeExtensionOutcome::Broken:
            return "Die GNOME-Erweiterung von Kippwerk läuft in dieser GNOME-Sitzung nicht (ein "
                   "Fehler, oder sie passt nicht zu dieser GNOME-Version); der HotKey wirkt nicht.";
        case GnomeExtensionOutcome::Unanswered:
            return "GNOME Shell antwortet nicht; ob die GNOME-Erweiterung von Kippwerk läuft, "
                   "bleibt offen.";
        case GnomeExtensionOutcome::AlreadyOn:
            break;
    }
    return std::nullopt;
}

MessageKind GnomeExtensionMessageKind(GnomeExtensionOutcome outcome) {
    return outcome == GnomeExtensionOutcome::SwitchedOn ? MessageKind::Information
                                                        : MessageKind::Warning;
}

}  // namespace kippwerk

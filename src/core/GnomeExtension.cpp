/*
 * Interprets what GNOME Shell answers about the extension and words it for the user; nothing here
 * calls the Shell or keeps state. GnomeExtensionOutcomeOf condenses the answers to one outcome,
 * from which the other functions derive whether the extension runs, the tooltip line, the message
 * and its icon. States reported later are judged by GnomeExtensionRunsIn without an outcome. A new
 * outcome has to be considered in each function that takes one.
 */
#include "GnomeExtension.h"

#include <algorithm>
#include <string_view>

namespace kippwerk {
namespace {

// The Shell's ExtensionState numbers that matter here.
constexpr double kEnabled = 1;
// States are compared with == although they are doubles, which works because small whole numbers
// are exact in a double.
constexpr double kError = 3;
constexpr double kOutOfDate = 4;
constexpr double kDisabling = 7;
constexpr double kEnabling = 8;

}  // namespace

// The first test that applies decides, so their order ranks the causes. With `before` 3, `enabled`
// true and the user extensions off, the result is Broken: turning GNOME's switch on would not cure
// the error.
GnomeExtensionOutcome GnomeExtensionOutcomeOf(const GnomeExtensionStateBefore& before,
                                              std::optional<bool> enabled, bool userExtensionsOn,
                                              bool filesThere) {
    if (!enabled) return GnomeExtensionOutcome::Unanswered;
    // The Shell refuses only an extension it does not know: one it has not
    // read since it started, or one that is not there at all.
    if (!*enabled)
        return filesThere ? GnomeExtensionOutcome::NeedsLogin : GnomeExtensionOutcome::NotInstalled;
    // `before` dates from before the request, so an error that arises only while switching on does
    // not show here.
    if (before && (*before == kError || *before == kOutOfDate))
        return GnomeExtensionOutcome::Broken;
    // The Shell takes the request, and keeps the extension off all the same.
    if (!userExtensionsOn) return GnomeExtensionOutcome::UserExtensionsOff;
    // Known, in a state that was not told: nothing to say.
    if (!before) return GnomeExtensionOutcome::AlreadyOn;
    // Each remaining state counts as switched on by this request, even one that was already on its
    // way (8).
    return *before == kEnabled ? GnomeExtensionOutcome::AlreadyOn
                               : GnomeExtensionOutcome::SwitchedOn;
}

std::optional<bool> GnomeExtensionRunsAfter(GnomeExtensionOutcome outcome,
                                            std::optional<double> reported) {
    switch (outcome) {
        // This includes a known extension whose earlier state was not told.
        case GnomeExtensionOutcome::AlreadyOn:
        // Nothing is known; the grabs are tried, and a refusal is told.
        case GnomeExtensionOutcome::Unanswered:
            return true;
        // For these three the answer is false whatever `reported` holds.
        case GnomeExtensionOutcome::NeedsLogin:
        case GnomeExtensionOutcome::NotInstalled:
        case GnomeExtensionOutcome::Broken:
            return false;
        // Both were accepted by the Shell but need not run yet, so the last reported state decides
        // below.
        case GnomeExtensionOutcome::SwitchedOn:
        case GnomeExtensionOutcome::UserExtensionsOff:
            break;
    }
    // The Shell may answer before the extension has put its object on the
    // bus; it reports the extension enabled once it has.
    if (reported && *reported == kEnabled) return true;
    // Another state, even an error, leaves the question open here; it does not turn into false.
    return std::nullopt;
}

// Null and empty variables are treated alike. The folders are only put together, not looked up on
// the disk, so some of them may not exist.
std::vector<std::filesystem::path> GnomeExtensionFolders(const char* dataHome, const char* home,
                                                         const char* dataDirs) {
    std::vector<std::filesystem::path> bases;
    // HOME is only the fallback for a missing data home, so there is at most one folder of the
    // user's own. With neither set, the list starts with the system's folders.
    if (dataHome && *dataHome)
        bases.emplace_back(dataHome);
    else if (home && *home)
        bases.push_back(std::filesystem::path(home) / ".local/share");
    // The default that the XDG base directory rules give for an unset or empty variable.
    const std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    // Splits at the colons and skips empty parts: "/a::/b" gives "/a" and "/b". Without a further
    // colon, find returns npos, which min cuts down to the length; `begin` then becomes one more
    // than the length and ends the loop.
    for (std::size_t begin = 0; begin <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', begin), dirs.size());
        if (end > begin) bases.emplace_back(dirs.substr(begin, end - begin));
        begin = end + 1;
    }
    std::vector<std::filesystem::path> folders;
    for (const auto& base : bases)
        folders.push_back(base / "gnome-shell/extensions" / kGnomeExtensionUuid);
    return folders;
}

// The text is meant as the end of the NotInstalled message in GnomeExtensionMessage, so it has to
// be whole sentences.
std::string GnomeExtensionInstallAdvice(const std::optional<std::filesystem::path>& buildFolder) {
    if (buildFolder)
        return "Installieren mit: cmake --install " + buildFolder->string() +
               " --component gnome-extension --prefix ~/.local – danach einmal ab- und wieder "
               "anmelden.";
    return "Bitte das Paket kippwerk neu installieren (sudo apt install --reinstall kippwerk) – "
           "danach einmal ab- und wieder anmelden.";
}

std::optional<bool> GnomeExtensionRunsIn(double state) {
    if (state == kEnabled) return true;
    if (state == kDisabling || state == kEnabling) return std::nullopt;
    // Everything else counts as stopped, numbers without a constant above included.
    return false;
}

std::optional<std::string> GnomeExtensionHintLine(GnomeExtensionOutcome outcome) {
    switch (outcome) {
        case GnomeExtensionOutcome::NeedsLogin:
            return "GNOME-Erweiterung: bitte ab- und wieder anmelden";
        case GnomeExtensionOutcome::NotInstalled:
            return "GNOME-Erweiterung ist nicht installiert";
        case GnomeExtensionOutcome::UserExtensionsOff:
            return "GNOME-Erweiterungen sind in GNOME ausgeschaltet";
        case GnomeExtensionOutcome::Broken:
            return "GNOME-Erweiterung läuft nicht";
        // AlreadyOn and SwitchedOn need no hint, and Unanswered gets none because it is not known
        // whether the extension works.
        default:
            break;
    }
    return std::nullopt;
}

// Belongs to no outcome: being switched off is a state of its own, so GnomeExtensionHintLine has
// no line for it.
std::string GnomeExtensionOffLine() {
    return "GNOME-Erweiterung ist ausgeschaltet";
}

// `installAdvice` is used for NotInstalled alone; the other outcomes ignore it. The switch has no
// default, so a compiler can warn when a new outcome lacks its case.
std::optional<std::string> GnomeExtensionMessage(GnomeExtensionOutcome outcome,
                                                 const std::string& installAdvice) {
    switch (outcome) {
        case GnomeExtensionOutcome::SwitchedOn:
            return "Die GNOME-Erweiterung von Kippwerk wurde eingeschaltet.";
        case GnomeExtensionOutcome::NeedsLogin:
            return "Die GNOME-Erweiterung von Kippwerk ist neu: bitte einmal ab- und wieder "
                   "anmelden, damit GNOME sie lädt. Bis dahin wirkt der HotKey nicht.";
        case GnomeExtensionOutcome::NotInstalled:
            return "Die GNOME-Erweiterung von Kippwerk ist nicht installiert; der HotKey wirkt "
                   "nicht. " +
                   installAdvice;
        case GnomeExtensionOutcome::UserExtensionsOff:
            return "Die Erweiterungen sind in GNOME ausgeschaltet (Anwendung „Erweiterungen“, "
                   "Schalter oben), auch die von Kippwerk: der HotKey wirkt, sobald sie wieder "
                   "eingeschaltet sind.";
        case GnomeExtensionOutcome::Broken:
            return "Die GNOME-Erweiterung von Kippwerk läuft in dieser GNOME-Sitzung nicht (ein "
                   "Fehler, oder sie passt nicht zu dieser GNOME-Version); der HotKey wirkt nicht.";
        case GnomeExtensionOutcome::Unanswered:
            return "GNOME Shell antwortet nicht; ob die GNOME-Erweiterung von Kippwerk läuft, "
                   "bleibt offen.";
        // The one outcome without a message, so a start that finds the extension running stays
        // quiet.
        case GnomeExtensionOutcome::AlreadyOn:
            break;
    }
    return std::nullopt;
}

// AlreadyOn gives a warning too, which does not matter as it has no message; ask
// GnomeExtensionMessage first.
MessageKind GnomeExtensionMessageKind(GnomeExtensionOutcome outcome) {
    return outcome == GnomeExtensionOutcome::SwitchedOn ? MessageKind::Information
                                                        : MessageKind::Warning;
}

}  // namespace kippwerk
